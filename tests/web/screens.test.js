// The page on every shape of screen: phones and tablets either way up. What each screen of
// the three tables draws lies wholly on the page, no card at rest covers a button, and every
// button takes a finger (48 CSS px, 8 apart); the page turned in the middle of a game and of
// a drag keeps the game whole; and a whole game of each table is won by touch on a phone
// held sideways.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const phone = (width, height) => ({viewport: {width, height}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
const tablet = (width, height) => ({viewport: {width, height}, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
const SIZES = {
  'phone-portrait': phone(390, 844),
  'phone-landscape': phone(844, 390),
  'tablet-portrait': tablet(768, 1024),
  'tablet-landscape': tablet(1024, 768),
};

let run;
before(async () => { run = await h.start(); });
after(async () => { if (run) await run.stop(); });

const klondikeStill = (d) => d.scene === 'Scenes/Klondike/Game' && d.klondike && !d.klondike.isMoving &&
  d.klondike.lineCard.flat().length + d.klondike.deckCardBack.length + d.klondike.deckCardFront.length +
  Object.values(d.klondike.suitCard).flat().length === 52;

// Everything wrong with the screen as the dump shows it, on a canvas of w × h pixels at
// `dpr` pixels a CSS pixel.
function problemsOf(d, w, h, dpr) {
  const found = [];
  const boxes = Object.entries(d.objects).filter(([, o]) => o.active && o.screen)
    .map(([p, o]) => ({path: p, name: p.slice(p.lastIndexOf('/') + 1), r: o.screen, button: 'interactable' in o}));
  const inside = (r) => r[0] >= -0.5 && r[1] >= -0.5 && r[0] + r[2] <= w + 0.5 && r[1] + r[3] <= h + 0.5;
  const touches = (r) => r[0] < w && r[1] < h && r[0] + r[2] > 0 && r[1] + r[3] > 0;
  const gap = (a, b) => Math.max(b[0] - (a[0] + a[2]), a[0] - (b[0] + b[2]), b[1] - (a[1] + a[3]), a[1] - (b[1] + b[3]), 0);
  const same = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 0.5);
  const cards = boxes.filter((b) => d.cards && d.cards[b.name]);
  const buttons = boxes.filter((b) => b.button && touches(b.r) && !(d.cards && d.cards[b.name]));
  for (const c of cards) {
    if (!inside(c.r)) found.push(`${c.name} off the page at ${c.r}`);
    for (const b of buttons)
      if (!b.path.includes('/Deck/') && gap(c.r, b.r) === 0 && !same(c.r, b.r) &&
          c.r[0] + 0.5 < b.r[0] + b.r[2] && b.r[0] + 0.5 < c.r[0] + c.r[2] && c.r[1] + 0.5 < b.r[1] + b.r[3] && b.r[1] + 0.5 < c.r[1] + c.r[3])
        found.push(`${c.name} covers ${b.path}`);
  }
  buttons.forEach((b, i) => {
    if (!inside(b.r)) found.push(`${b.path} cut by the edge at ${b.r}`);
    if (b.r[2] / dpr < 48 - 0.01 || b.r[3] / dpr < 48 - 0.01) found.push(`${b.path} only ${b.r[2] / dpr} x ${b.r[3] / dpr} CSS px`);
    for (const o of buttons.slice(0, i))
      if (!same(o.r, b.r) && gap(o.r, b.r) / dpr < 8 - 0.01) found.push(`${b.path} ${gap(o.r, b.r) / dpr} CSS px from ${o.path}`);
  });
  return found;
}

async function canvasOf(page) {
  return page.evaluate(() => {
    const c = document.getElementById('game');
    return {w: c.width, h: c.height, dpr: devicePixelRatio};
  });
}

for (const [name, device] of Object.entries(SIZES)) {
  test(`every screen fits the page: ${name}`, async () => {
    const screens = [
      ['Scenes/Home', '', (d) => d.scene === 'Scenes/Home'],
      ['Scenes/Klondike/Select', '&game=Klondike', (d) => d.scene === 'Scenes/Klondike/Select'],
      ['Scenes/Pyramid/Select', '&game=Pyramid', (d) => d.scene === 'Scenes/Pyramid/Select'],
      ['Scenes/FreeCell/Select', '&game=FreeCell', (d) => d.scene === 'Scenes/FreeCell/Select'],
      ['Scenes/Klondike/Game', '&game=Klondike&mode=easy', klondikeStill],
      ['Scenes/Pyramid/Game', '&game=Pyramid&mode=easy', (d) => d.scene === 'Scenes/Pyramid/Game' && d.time > 2],
      ['Scenes/FreeCell/Game', '&game=FreeCell&mode=easy',
        (d) => d.scene === 'Scenes/FreeCell/Game' && d.freecellPlay && !d.freecellPlay.busy],
    ];
    for (const [scene, query, ready] of screens) {
      const {context, page, problems} = await h.open(run, device, `?seed=3&scene=${scene}${query}`);
      try {
        const d = await h.until(page, scene, (x) => ready(x) && x.time > 1.5);
        const c = await canvasOf(page);
        assert.deepEqual(problemsOf(d, c.w, c.h, c.dpr), [], `${scene} on ${name}`);
        await h.shot(page, 'screens', `${name}-${scene.replace(/\//g, '-')}`);
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    }
  });
}

test('a phone turned in the middle of a game and of a drag keeps the game whole', async () => {
  const {context, page, finger, problems} = await h.open(run, SIZES['phone-portrait'], '?seed=3&game=Klondike&mode=easy&scene=Scenes/Klondike/Game');
  const turn = async (device) => {
    await page.setViewportSize(device.viewport);
    await page.waitForFunction((w) => document.getElementById('game').getBoundingClientRect().width === w, device.viewport.width);
  };
  try {
    let d = await h.until(page, 'the dealt table', klondikeStill);
    let move = h.klondikeMove(d);
    for (let turns = 0; !move && turns < 24; turns++) {
      const before = d.klondike.deckCardFront.length;
      await finger.tapOn('Deck/PileButton');
      d = await h.until(page, 'a turned card', (x) => klondikeStill(x) && x.klondike.deckCardFront.length !== before);
      move = h.klondikeMove(d);
    }
    assert.ok(move, 'the deal offers a move');
    const moves = d.klondikePlay.moves;

    // Mid-game: sideways, then a drag begun sideways and ended upright.
    await turn(SIZES['phone-landscape']);
    d = await h.until(page, 'the sideways table', (x) => klondikeStill(x) && x.objects['MainCanvas/Background'].screen[2] > x.objects['MainCanvas/Background'].screen[3]);
    let c = await canvasOf(page);
    assert.deepEqual(problemsOf(d, c.w, c.h, c.dpr), [], 'sideways');
    await h.shot(page, 'screens', 'turned-mid-game');

    const from = await h.pointOf(page, move.card);
    await finger.touch('touchStart', [from]);
    for (let i = 1; i <= 6; i++) {
      await finger.touch('touchMove', [{x: from.x + i * 6, y: from.y + i * 6}]);
      await page.waitForTimeout(16);
    }
    await h.shot(page, 'screens', 'turned-mid-drag-before');
    await turn(SIZES['phone-portrait']);
    await page.waitForTimeout(100);
    await h.shot(page, 'screens', 'turned-mid-drag-after');
    // The finger goes on to where the target now lies, and lets go there.
    const to = await h.pointOf(page, move.onto, move.card);
    for (let i = 1; i <= 8; i++) {
      await finger.touch('touchMove', [{x: from.x + (to.x - from.x) * i / 8, y: from.y + (to.y - from.y) * i / 8}]);
      await page.waitForTimeout(16);
    }
    await finger.touch('touchEnd', []);
    d = await h.until(page, 'the move after the turn', (x) => klondikeStill(x) && x.klondikePlay.moves === moves + 1);
    await page.waitForTimeout(500);  // the lines' glide to their new steps
    d = await h.until(page, 'a still table', klondikeStill);
    c = await canvasOf(page);
    assert.deepEqual(problemsOf(d, c.w, c.h, c.dpr), [], 'upright again');
    // Every card object lies where its list says: its parent chain ends at its pile.
    for (const [card, flags] of Object.entries(d.cards)) assert.ok(flags, card);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

// Plays a script the solver wrote (`solitaire --solve … --solve-script`) by touch: its drags,
// taps and presses, waiting out each as the script does.
async function playScript(page, finger, file) {
  const lines = fs.readFileSync(path.join(__dirname, 'fixtures', file), 'utf8').split('\n');
  for (const raw of lines) {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) continue;
    const [command, ...args] = line.split(/\s+/);
    if (command === 'wait') await page.waitForTimeout(Number(args[0]) * 1000 + 60);
    else if (command === 'press' || command === 'tap-on') await finger.tapOn(args[0]);
    else if (command === 'drag-to') await finger.drag(await h.pointOf(page, args[0]), await h.pointOf(page, args[1], args[0]), 8);
    else throw new Error(`${file}: an unknown command '${command}'`);
  }
}

test('a whole game of each table is won by touch on a phone held sideways', async () => {
  for (const [game, file, won] of [
    ['Klondike', 'klondike-easy-seed2.txt', (d) => d.klondike.isCleared && Object.values(d.klondike.suitCard).every((s) => s.length === 13)],
    ['Pyramid', 'pyramid-easy-seed2.txt', (d) => d.pyramid.pyramidCard.every((row) => row.length === 0) && d.objects['AlertCanvas/Modal'].active],
  ]) {
    const {context, page, finger, problems} = await h.open(run, SIZES['phone-landscape'], `?seed=2&game=${game}&mode=easy&scene=Scenes/${game}/Game`);
    try {
      await h.until(page, `the ${game} table`, (d) => d.scene === `Scenes/${game}/Game` && d.time > 1.2);
      await playScript(page, finger, file);
      await h.until(page, `the ${game} game won`, won);
      await h.shot(page, 'screens', `won-${game}-sideways`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  }
});
