// The page after one visit: its service worker keeps the build's files, so the page opens and
// plays with no network at all, and a server caught halfway through putting up a new build
// never makes the worker mix two builds.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const h = require('./helpers');
const {serve} = require('./server');

const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const SITE = process.env.SOLITAIRE_SITE || path.join(__dirname, '../../build-web/site');
const WEB = path.join(__dirname, '../../web');

let run;
before(async () => { run = await h.start(); });
after(async () => { if (run) await run.stop(); });

const kept = (page) => page.waitForFunction(() => window.solitaire.offline);
const firstFrame = (page) => page.waitForFunction(() => window.solitaire.firstFrameMs !== null || window.solitaire.errors.length > 0);
const settled = (d) => d.klondike && !d.klondike.isMoving && d.klondike.lineCard.every((l, i) => l.length === i + 1);

test('after one visit the page opens and plays with no network', async () => {
  const {context, page, finger, problems} = await h.open(run, PHONE, '?seed=3&game=Klondike&mode=easy&scene=Scenes/Klondike/Game');
  try {
    await firstFrame(page);
    await kept(page);
    const asked = run.server.requests.length;
    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    let d = await h.until(page, 'the dealt table, offline', settled);
    let move = h.klondikeMove(d);
    for (let turns = 0; !move && turns < 24; turns++) {
      const shown = d.klondike.deckCardFront.length;
      await finger.tapOn('Deck/PileButton');
      d = await h.until(page, 'a turned card', (x) => !x.klondike.isMoving && x.klondike.deckCardFront.length !== shown);
      move = h.klondikeMove(d);
    }
    assert.ok(move, 'the deal offers a move');
    await finger.drag(await h.pointOf(page, move.card), await h.pointOf(page, move.onto, move.card));
    const pile = (x) => (move.pile === 'suit' ? x.klondike.suitCard[move.card[0]] : x.klondike.lineCard[move.pile]);
    d = await h.until(page, `${move.card} on ${move.onto}`, (x) => !x.klondike.isMoving && pile(x).includes(move.card));
    assert.ok(d.sounds.includes('cardMove'));
    await h.shot(page, 'phone', 'offline-moved');
    assert.equal(run.server.requests.length, asked, 'nothing reached the server once offline');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

// A copy of the page whose index.html says `mark`, with its worker made for it by the pack.
function build(dir, mark) {
  fs.rmSync(dir, {recursive: true, force: true});
  fs.cpSync(SITE, dir, {recursive: true});
  for (const name of fs.readdirSync(dir)) if (name.endsWith('.gz')) fs.rmSync(path.join(dir, name));
  const index = path.join(dir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', `<!-- ${mark} --><title>`));
  fs.rmSync(path.join(dir, 'sw.js'));
  execFileSync('/usr/bin/python3', ['-c', 'import sys; sys.path.insert(0, sys.argv[1]); import pack; pack.service_worker(sys.argv[1], sys.argv[2])',
                                     WEB, dir]);
}

const builds = (page) => page.evaluate(() => caches.keys());
const shownBuild = (page) => page.evaluate(() => (document.documentElement.outerHTML.match(/<!-- (build \w) -->/) || [])[1]);
// Asks the browser to look for a new worker now, and waits until it has been installed or refused.
const lookForUpdate = (page) => page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  await r.update().catch(() => {});
  const worker = r.installing;
  if (worker) {
    await new Promise((resolve) => {
      const settledWorker = () => { if (worker.state !== 'installing') resolve(); };
      worker.addEventListener('statechange', settledWorker);
      settledWorker();
    });
  }
  return {waiting: !!r.waiting};
});

// The context's workers as the browser keeps them, running or not, seen from a blank page that
// is no page of the site (so it holds no build open).
async function workers(context) {
  const blank = await context.newPage();
  const cdp = await context.newCDPSession(blank);
  const status = new Map();
  const changed = new Set();
  cdp.on('ServiceWorker.workerVersionUpdated', ({versions}) => {
    for (const v of versions) status.set(v.versionId, v.status);
    for (const f of changed) f();
  });
  await cdp.send('ServiceWorker.enable');
  const until = (ok) => new Promise((resolve) => {
    const check = () => { if (ok()) { changed.delete(check); resolve(); } };
    changed.add(check);
    check();
  });
  await until(() => status.size > 0);
  return {
    waiting: () => [...status].find(([, s]) => s === 'installed')?.[0],
    activated: (id) => until(() => status.get(id) === 'activated'),
  };
}

test('a new build replaces the old one whole, and a half-copied one is refused', async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'solitaire-builds-'));
  const [a, b, live] = ['a', 'b', 'live'].map((n) => path.join(tmp, n));
  build(a, 'build A');
  build(b, 'build B');
  fs.cpSync(a, live, {recursive: true});
  const server = await serve(live);
  const context = await run.browser.newContext(PHONE);
  try {
    let page = await context.newPage();
    await page.goto(server.url);
    await firstFrame(page);
    await kept(page);
    const [buildA] = await builds(page);

    // B's worker is up but index.html is still A's: B's install refuses it, A stays in charge.
    fs.copyFileSync(path.join(b, 'sw.js'), path.join(live, 'sw.js'));
    assert.deepEqual(await lookForUpdate(page), {waiting: false});
    assert.deepEqual(await builds(page), [buildA]);
    await context.setOffline(true);
    await page.reload();
    await firstFrame(page);
    assert.equal(await shownBuild(page), 'build A');
    await context.setOffline(false);

    // All of B is up: B installs beside A and waits while a page of A is open.
    fs.cpSync(b, live, {recursive: true});
    assert.deepEqual(await lookForUpdate(page), {waiting: true});
    await page.reload();
    assert.equal(await shownBuild(page), 'build A', 'an open page of A keeps getting A');

    // With no page of A left, the next visit is all B, and A's copy is gone. The browser hands
    // over to B a moment after it has seen the last page of A go, not as the page closes: the
    // visit waits for that, as a player's next visit would come after it.
    const watch = await workers(context);
    const newBuild = watch.waiting();
    assert.ok(newBuild, 'B waits');
    await page.close();
    await watch.activated(newBuild);
    page = await context.newPage();
    await page.goto(server.url);
    await firstFrame(page);
    await page.waitForFunction((old) => caches.keys().then((k) => k.length === 1 && k[0] !== old), buildA);
    assert.equal(await shownBuild(page), 'build B');
  } finally {
    await context.close();
    await server.close();
    fs.rmSync(tmp, {recursive: true, force: true});
  }
});
