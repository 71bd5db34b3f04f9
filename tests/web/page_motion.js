// How the page moves on an emulated slow phone (390 × 844 at 3×, the processor four times
// slower): the animation frames it asks for while the home screen stands still, and a 5 s
// drag of a card on the dealt Klondike table, a finger move every 16 ms; then the same finger
// moves begun as Restart deals again, while its cards fly in (many cards moving under the finger).
// For each drag: the time between animation frames by the frame's own time (the timestamp
// the browser hands the callback: the vsync it belongs to), and the vsyncs that went by
// without a frame; the same by the clock at each callback's start (which also counts how
// late the page's thread came to it); the time each callback takes; and for each move, how
// many animation frames went by before the frame that drew it (0: the very next one, as the
// browser hands the move to the page just before it). Beside the drags, in the same run and
// the same emulation, a page that only animates a 4 × 4 canvas: what headless Chromium's own
// frame clock gives, before and after the game's runs.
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
    r.frames.push({ts, at: start, took: performance.now() - start, drew: r.draws > 0});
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
const VSYNC = 1000 / 60;

// Frames by their own time: the intervals, and the vsyncs that passed with no frame (an
// interval of two vsyncs is one missed).
function vsyncs(frames) {
  const intervals = frames.slice(1).map((f, i) => f.ts - frames[i].ts);
  const missed = intervals.reduce((n, dt) => n + Math.max(0, Math.round(dt / VSYNC) - 1), 0);
  return {interval: stats(intervals), missed, late: intervals.filter((dt) => dt > 1.5 * VSYNC).length};
}

// The compositor's own count of the frames it dropped (the timeline's "DroppedFrame": a
// vsync whose frame was not shown whole) while `during` runs, from a trace of the frame
// categories alone.
async function droppedFrames(run, during) {
  const cdp = await run.browser.newBrowserCDPSession();
  let dropped = 0;
  cdp.on('Tracing.dataCollected', (e) => { dropped += e.value.filter((x) => x.name === 'DroppedFrame').length; });
  const complete = new Promise((resolve) => cdp.on('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {traceConfig: {includedCategories: ['disabled-by-default-devtools.timeline.frame']}, transferMode: 'ReportEvents'});
  try {
    await during();
  } finally {
    await cdp.send('Tracing.end');
    await complete;
    await cdp.detach();
  }
  return dropped;
}

// The yardstick: a page of nothing but a 4 × 4 canvas whose colour changes every animation
// frame, for 5 s, under the same emulation as the game.
const EMPTY = `<!doctype html><canvas width="4" height="4"></canvas><script>
  const c = document.querySelector('canvas').getContext('2d');
  let n = 0;
  const step = () => { c.fillStyle = n++ % 2 ? '#fff' : '#000'; c.fillRect(0, 0, 4, 4); requestAnimationFrame(step); };
  requestAnimationFrame(step);
</script>`;

async function empty(run) {
  const context = await run.browser.newContext(PHONE);
  await context.addInitScript(RECORDER);
  const p = await context.newPage();
  const cdp = await context.newCDPSession(p);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  await p.setContent(EMPTY);
  await p.waitForTimeout(500);
  const first = await p.evaluate(() => window.__motion.frames.length);
  const dropped = await droppedFrames(run, () => p.waitForTimeout(5000));
  const m = await p.evaluate(() => window.__motion);
  await context.close();
  return {...vsyncs(m.frames.slice(first)), dropped};
}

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

async function drag(run, {flight = false} = {}) {
  const {context, p, cdp} = await page(run, '?scene=Scenes/Klondike/Game&seed=3');
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const dealt = (d) => d.klondike && !d.klondike.isMoving && d.cards && d.klondike.lineCard.length === 7 &&
      d.klondike.lineCard.every((l, i) => l.length === i + 1 && d.cards[l[i]] && d.cards[l[i]].front);
  let start;
  if (flight) {
    // Once the table has opened and dealt, Restart deals again: the finger goes down on the
    // last line's place as the new deal begins and circles over the table while its 28 cards
    // fly in (the table picks no card up until they have landed).
    await h.until(p, 'the deal', dealt);
    const restart = await h.pointOf(p, 'RestartBottomButton');
    await touch('touchStart', [{x: restart.x, y: restart.y, id: 1}]);
    await p.waitForTimeout(40);
    await touch('touchEnd', []);
    const dump = await h.until(p, 'the new deal begun', (d) => d.klondike && d.klondike.isMoving && d.cards && Object.keys(d.cards).length < 28, 2000);
    const at = await h.pointOf(p, 'Line/Line6');
    start = {x: at.x, y: at.y, id: 1};
    start.flying = 28 - Object.keys(dump.cards).length;
  } else {
    const dump = await h.until(p, 'the deal', dealt);
    const lines = dump.klondike.lineCard;
    const card = lines[lines.length - 1][lines[lines.length - 1].length - 1];
    const from = await h.pointOf(p, card);  // page pixels
    start = {x: from.x, y: from.y, id: 1};
  }
  const flying = start.flying || 0;
  delete start.flying;
  await touch('touchStart', [start]);
  const first = await p.evaluate(() => ({frames: window.__motion.frames.length, moves: window.__motion.moves.length}));
  // Round and round a circle of 100 page pixels, a turn a second, a move every 16 ms; the
  // moves are sent without waiting for the page, as a finger does not wait.
  const sent = [];
  let lifted = 0;
  const dropped = await droppedFrames(run, async () => {
    const began = Date.now();
    while (Date.now() - began < 5000) {
      const a = ((Date.now() - began) / 1000) * 2 * Math.PI;
      sent.push(touch('touchMove', [{x: start.x - 100 + 100 * Math.cos(a), y: start.y + 150 + 100 * Math.sin(a), id: 1}]));
      await new Promise((resolve) => setTimeout(resolve, 16));
    }
    await Promise.all(sent);
    lifted = await p.evaluate(() => performance.now());
  });
  await touch('touchEnd', []);
  await p.waitForTimeout(500);
  const m = await p.evaluate(() => window.__motion);
  await context.close();
  // The frames while the finger is down: once it lifts and the cards are still, the page
  // stops its animation frames on purpose.
  const frames = m.frames.slice(first.frames).filter((f) => f.at <= lifted);
  const intervals = frames.slice(1).map((f, i) => f.at - frames[i].at);
  const own = vsyncs(frames);
  // A move tagged with frame k is drawn by the first drawing frame from k on.
  const late = [];
  for (const k of m.moves.slice(first.moves)) {
    let j = k;
    while (j < m.frames.length && !m.frames[j].drew) j++;
    if (j < m.frames.length) late.push(j - k);
  }
  if (process.env.MOTION_DEBUG) frames.forEach((f, i) => { if (i && f.ts - frames[i - 1].ts > 1.5 * VSYNC) console.log(JSON.stringify({i, gap: f.ts - frames[i - 1].ts, before: frames.slice(Math.max(0, i - 3), i + 2).map((g) => [+g.ts.toFixed(1), +g.took.toFixed(1), g.drew ? 1 : 0])})); });
  return {frameTime: own.interval, missedVsyncs: own.missed, lateFrames: own.late, dropped, interval: stats(intervals),
          callback: stats(frames.map((f) => f.took)), flying,
          nextFrame: late.filter((x) => x === 0).length / Math.max(1, late.length), moves: late.length};
}

async function main() {
  const args = process.argv.slice(2);
  const json = args.includes('--json') ? args.splice(args.indexOf('--json'), 2)[1] : null;
  const site = path.resolve(args[0] || path.join(__dirname, '../../build-web/site'));
  const run = await h.start(site);
  let figures;
  try {
    // The yardstick before and after, so that a change of the machine's load shows.
    const before = await empty(run);
    figures = {idleFrames5s: await idle(run), drag: await drag(run), flightDrag: await drag(run, {flight: true})};
    figures.empty = [before, await empty(run)];
  } finally {
    await run.stop();
  }
  if (json) fs.writeFileSync(json, JSON.stringify(figures, null, 1));
  console.log(`page: animation frames in 5 s of the home screen standing still: ${figures.idleFrames5s}`);
  for (const [name, d] of [['5 s drag', figures.drag], [`5 s drag begun with ${figures.flightDrag.flying} cards still to fly in`, figures.flightDrag]]) {
    console.log(`page: ${name} at CPU x4, frame to frame by their own time: ${fixed(d.frameTime)}; vsyncs missed ${d.missedVsyncs}, frames over 1.5 vsyncs ${d.lateFrames}; frames the compositor dropped ${d.dropped}`);
    console.log(`page: ${name} at CPU x4, frame to frame by the callbacks' start: ${fixed(d.interval)}`);
    console.log(`page: ${name} at CPU x4, frame callback: ${fixed(d.callback)}`);
    // While the deal flies in the table picks no card up: there is no card to follow.
    if (d === figures.drag) console.log(`page: ${name}: moves drawn in the next animation frame: ${(100 * d.nextFrame).toFixed(1)} % of ${d.moves}`);
  }
  figures.empty.forEach((e, i) => console.log(`page: empty 4 x 4 canvas ${i ? 'after' : 'before'}, frame to frame by their own time: ${fixed(e.interval)}; vsyncs missed ${e.missed}, frames over 1.5 vsyncs ${e.late}; frames the compositor dropped ${e.dropped}`));
}

main().catch((e) => { console.error(`page_motion: ${e.message}`); process.exit(2); });
