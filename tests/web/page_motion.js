// How the page moves on an emulated slow phone (390 × 844 at 3×, the processor four times
// slower): the animation frames it asks for while the home screen stands still, and a 5 s
// drag of a card on the dealt Klondike table, a finger move every 16 ms. For the drag: the
// time between animation frames and the time each frame's callback takes (p50, p95, worst),
// and for each move, how many animation frames went by before the frame that drew it (0: the
// very next one, as the browser hands the move to the page just before it).
//
//   node tests/web/page_motion.js SITE [--json FILE]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// Put into the page before its scripts: every animation frame's callback timed, the canvas
// calls counted per frame (a frame that draws nothing costs no canvas call), and each finger
// move tagged with the number of the last frame before it.
const RECORDER = `(() => {
  const r = window.__motion = {frames: [], moves: [], frame: 0, draws: 0};
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((ts) => {
    const start = performance.now();
    r.draws = 0;
    cb(ts);
    r.frames.push({at: start, took: performance.now() - start, drew: r.draws > 0});
    r.frame++;
  });
  const proto = CanvasRenderingContext2D.prototype;
  for (const name of ['fillRect', 'drawImage', 'fillText']) {
    const original = proto[name];
    proto[name] = function(...args) { r.draws++; return original.apply(this, args); };
  }
  window.addEventListener('pointermove', () => r.moves.push(r.frame), true);
})();`;

const pct = (v, q) => (v.length ? [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.round(q * (v.length - 1)))] : null);
const stats = (v) => ({p50: pct(v, 0.5), p95: pct(v, 0.95), worst: pct(v, 1), n: v.length});
const fixed = (s) => `p50 ${s.p50.toFixed(1)}, p95 ${s.p95.toFixed(1)}, worst ${s.worst.toFixed(1)} ms (${s.n})`;

async function page(run, query) {
  const context = await run.browser.newContext(PHONE);
  await context.addInitScript(RECORDER);
  const p = await context.newPage();
  const cdp = await context.newCDPSession(p);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  await p.goto(run.server.url + query);
  await p.waitForFunction(() => window.solitaire && window.solitaire.firstFrameMs !== null, null, {timeout: 60000});
  return {context, p, cdp};
}

async function idle(run) {
  const {context, p} = await page(run, '');
  await p.waitForTimeout(3000);  // the opening glide and the pictures decoding are over
  const before = await p.evaluate(() => window.__motion.frames.length);
  await p.waitForTimeout(5000);
  const after = await p.evaluate(() => window.__motion.frames.length);
  await context.close();
  return after - before;
}

async function drag(run) {
  const {context, p, cdp} = await page(run, '?scene=Scenes/Klondike/Game&seed=3');
  const dump = await h.until(p, 'the deal', (d) => d.klondike && !d.klondike.isMoving && d.cards && d.klondike.lineCard.length === 7 && d.klondike.lineCard.every((l, i) => l.length === i + 1 && d.cards[l[i]] && d.cards[l[i]].front));
  const lines = dump.klondike.lineCard;
  const card = lines[lines.length - 1][lines[lines.length - 1].length - 1];
  const from = await h.pointOf(p, card);  // page pixels
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const start = {x: from.x, y: from.y, id: 1};
  await touch('touchStart', [start]);
  const first = await p.evaluate(() => ({frames: window.__motion.frames.length, moves: window.__motion.moves.length}));
  // Round and round a circle of 100 page pixels, a turn a second, a move every 16 ms; the
  // moves are sent without waiting for the page, as a finger does not wait.
  const sent = [];
  const began = Date.now();
  while (Date.now() - began < 5000) {
    const a = ((Date.now() - began) / 1000) * 2 * Math.PI;
    sent.push(touch('touchMove', [{x: start.x - 100 + 100 * Math.cos(a), y: start.y + 150 + 100 * Math.sin(a), id: 1}]));
    await new Promise((resolve) => setTimeout(resolve, 16));
  }
  await Promise.all(sent);
  await touch('touchEnd', []);
  await p.waitForTimeout(500);
  const m = await p.evaluate(() => window.__motion);
  await context.close();
  const frames = m.frames.slice(first.frames);
  const intervals = frames.slice(1).map((f, i) => f.at - frames[i].at);
  // A move tagged with frame k is drawn by the first drawing frame from k on.
  const late = [];
  for (const k of m.moves.slice(first.moves)) {
    let j = k;
    while (j < m.frames.length && !m.frames[j].drew) j++;
    if (j < m.frames.length) late.push(j - k);
  }
  if (process.env.MOTION_DEBUG) console.log(JSON.stringify(frames.slice(0, 40).map((f, i) => [i + first.frames, f.drew ? 1 : 0, +f.took.toFixed(1)])), JSON.stringify(m.moves.slice(first.moves, first.moves + 20)));
  return {interval: stats(intervals), callback: stats(frames.map((f) => f.took)),
          nextFrame: late.filter((x) => x === 0).length / Math.max(1, late.length), moves: late.length};
}

async function main() {
  const args = process.argv.slice(2);
  const json = args.includes('--json') ? args.splice(args.indexOf('--json'), 2)[1] : null;
  const site = path.resolve(args[0] || path.join(__dirname, '../../build-web/site'));
  const run = await h.start(site);
  let figures;
  try {
    figures = {idleFrames5s: await idle(run), drag: await drag(run)};
  } finally {
    await run.stop();
  }
  if (json) fs.writeFileSync(json, JSON.stringify(figures, null, 1));
  const d = figures.drag;
  console.log(`page: animation frames in 5 s of the home screen standing still: ${figures.idleFrames5s}`);
  console.log(`page: 5 s drag at CPU x4, time between frames: ${fixed(d.interval)}`);
  console.log(`page: 5 s drag at CPU x4, frame callback: ${fixed(d.callback)}`);
  console.log(`page: moves drawn in the next animation frame: ${(100 * d.nextFrame).toFixed(1)} % of ${d.moves}`);
}

main().catch((e) => { console.error(`page_motion: ${e.message}`); process.exit(2); });
