// Driving the page as a finger would: touches through the browser's own input pipeline,
// aimed with the page's hook (window.solitaire), checked against its state dump.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const {execFileSync} = require('node:child_process');
const {chromium} = require('playwright-core');
const {serve} = require('./server');

const SITE = process.env.SOLITAIRE_SITE || path.join(__dirname, '../../build-web/site');

const SHOTS = path.join(__dirname, 'screenshots');

// Polls the state dump until `test` holds; fails naming `what` and showing the last dump's
// scene after `tries` polls (a stuck game, not a slow one, ends up here).
async function until(page, what, test, tries = 400) {
  let last = null;
  for (let i = 0; i < tries; i++) {
    last = await page.evaluate(() => window.solitaire.dump());
    if (last && test(last)) return last;
    await page.waitForTimeout(50);
  }
  throw new Error(`gave up waiting for ${what} (scene ${last && last.scene}, time ${last && last.time})`);
}

async function pointOf(page, target, ignoring) {
  const p = await page.evaluate(([t, i]) => window.solitaire.point(t, i), [target, ignoring || '']);
  if (p.error) throw new Error(`cannot aim at ${target}: ${p.error}`);
  return p;
}

// The page served on loopback and Debian's chromium, headless (the one on PATH).
async function start(site = SITE) {
  const server = await serve(site);
  const executablePath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  const browser = await chromium.launch({executablePath});
  return {server, browser, stop: async () => { await browser.close(); await server.close(); }};
}

// A fresh page in its own context; `problems` collects console errors and warnings (the
// runtime reports a sanitizer finding as a warning), page errors and failed requests.
async function open(run, device, query = '') {
  const context = await run.browser.newContext(device);
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`console.${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  await page.goto(run.server.url + query);
  const finger = new Finger(page, await context.newCDPSession(page));
  return {context, page, finger, problems};
}

class Finger {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
  }
  async touch(type, points) {
    await this.cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points.map((p) => ({x: p.x, y: p.y, id: 1}))});
  }
  // Press, move in steps about one frame apart, release.
  async drag(from, to, steps = 12) {
    await this.touch('touchStart', [from]);
    await this.page.waitForTimeout(30);
    for (let i = 1; i <= steps; i++) {
      const t = i / steps;
      await this.touch('touchMove', [{x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t}]);
      await this.page.waitForTimeout(16);
    }
    await this.page.waitForTimeout(30);
    await this.touch('touchEnd', []);
  }
  async tap(at) {
    await this.touch('touchStart', [at]);
    await this.page.waitForTimeout(40);
    await this.touch('touchEnd', []);
  }
  async tapOn(target) {
    await this.tap(await pointOf(this.page, target));
  }
}

async function shot(page, device, step) {
  fs.mkdirSync(SHOTS, {recursive: true});
  const file = path.join(SHOTS, `${device}-${step}.png`);
  await page.screenshot({path: file});
  return file;
}

// --- the rules the tests need to find a move -------------------------------------------

const RANKS = ['A', '2', '3', '4', '5', '6', '7', '8', '9', '10', 'J', 'Q', 'K'];
const rank = (card) => RANKS.indexOf(card.slice(1)) + 1;
const red = (card) => card[0] === 'D' || card[0] === 'H';

// The card objects the dump lists by path, found by name.
function objectOf(dump, name) {
  const key = Object.keys(dump.objects).find((k) => k === name || k.endsWith('/' + name));
  return key ? dump.objects[key] : null;
}

// A drag that the Klondike rules accept: a face-up card (with what lies on it) from a line or
// the waste onto a line's top card, a king onto an empty line, an ace onto its foundation.
function klondikeMove(dump) {
  const k = dump.klondike;
  const movers = [];
  if (k.deckCardFront.length) movers.push(k.deckCardFront[0]);
  k.lineCard.forEach((line) => line.forEach((c, i) => {
    if (dump.cards[c] && dump.cards[c].front && (i > 0 || c.slice(1) !== 'K')) movers.push(c);
  }));
  for (const card of movers) {
    const top = (card === k.deckCardFront[0]) || k.lineCard.some((l) => l[l.length - 1] === card);
    if (card.slice(1) === 'A' && top && k.suitCard[card[0]].length === 0) return {card, onto: `Suit/Suit${card[0]}`, pile: 'suit'};
    for (let j = 0; j < 7; j++) {
      const line = k.lineCard[j];
      if (line.includes(card)) continue;
      const last = line[line.length - 1];
      if (!last && card.slice(1) === 'K') return {card, onto: `Line/Line${j}`, pile: j};
      if (last && dump.cards[last].front && rank(last) === rank(card) + 1 && red(last) !== red(card))
        return {card, onto: last, pile: j};
    }
  }
  return null;
}

// A drop that the rules refuse: a face-up line top onto another line's top that does not take it.
function klondikeRefusedDrop(dump) {
  const lines = dump.klondike.lineCard;
  for (let i = 0; i < 7; i++) {
    const card = lines[i][lines[i].length - 1];
    if (!card) continue;
    for (let j = 0; j < 7; j++) {
      const last = lines[j][lines[j].length - 1];
      if (j === i || !last) continue;
      if (!(rank(last) === rank(card) + 1 && red(last) !== red(card))) return {card, onto: last, from: i};
    }
  }
  return null;
}

// Two free Pyramid cards that make 13 (the bottom row of a full pyramid, and the card beside
// the stock), or null.
function pyramidPair(dump) {
  const p = dump.pyramid;
  const free = [...p.pyramidCard[p.pyramidCard.length - 1]];
  if (p.deckCardFront.length) free.push(p.deckCardFront[0]);
  for (let i = 0; i < free.length; i++)
    for (let j = i + 1; j < free.length; j++)
      if (rank(free[i]) + rank(free[j]) === 13) return [free[i], free[j]];
  return null;
}

module.exports = {start, open, until, pointOf, Finger, shot, objectOf, klondikeMove, klondikeRefusedDrop, pyramidPair, rank};
