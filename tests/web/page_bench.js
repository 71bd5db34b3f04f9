// The page's size and first frames, each beside its target, in one run: what a browser
// downloads (gzipped where the server sends it so), the first frame of a first visit and of
// a second one (the service worker's copy) with Chromium's emulation of a slow phone (the
// processor four times slower, a 10 Mbit/s link with 40 ms of latency), and the second visit
// with no network at all. Each first frame is from navigation to the first drawn frame of the
// home screen (window.solitaire.firstFrameMs); the median of RUNS runs, each in a new browser
// profile (nothing cached but what the run's own first visit kept).
//
// With --against OTHER (another build's site, e.g. main's) the runs alternate between the two
// sites in the same browser, so both carry the same load of the machine, and the figures of
// OTHER are printed beside.
//
//   node tests/web/page_bench.js SITE [RUNS] [--json FILE] [--against OTHER]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');
const {serve} = require('./server');

const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const SLOW = {cpu: 4, latency: 40, bytesPerSecond: 10e6 / 8};
// The opening the page aims at: half the time and two thirds of the bytes of the last round.
const TARGETS = {bytes: 450000, cold: 450, warm: 150};

// Waits until the page has drawn its first frame (or failed), asking it over the DevTools
// protocol every 25 ms: Playwright's waitForFunction would first put its own script into the
// page, which costs the slowed page's one thread tens of milliseconds just as it starts.
async function firstFrame(cdp) {
  for (let tries = 0; tries < 2400; tries++) {
    const {result} = await cdp.send('Runtime.evaluate', {
      expression: 'window.solitaire && (window.solitaire.firstFrameMs !== null || window.solitaire.errors.length > 0)',
      returnByValue: true});
    if (result.value) return;
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error('the page drew no frame in a minute');
}

async function throttled(context, page, offline) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: SLOW.cpu});
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: !!offline, latency: SLOW.latency, downloadThroughput: SLOW.bytesPerSecond, uploadThroughput: SLOW.bytesPerSecond});
  if (offline) await context.setOffline(true);
  return cdp;
}

// One visit: a new tab of `context`, throttled, to the first frame; with the bytes that came
// over the network for it.
async function visit(url, context, offline) {
  const page = await context.newPage();
  const cdp = await throttled(context, page, offline);
  let sent = 0;
  page.on('requestfinished', async (r) => {
    const response = await r.response().catch(() => null);
    const s = await r.sizes().catch(() => null);
    if (s && response && !response.fromServiceWorker()) sent += s.responseBodySize + s.responseHeadersSize;
  });
  await page.goto(url);
  await firstFrame(cdp);
  const {ms, errors} = await page.evaluate(() => ({ms: window.solitaire.firstFrameMs, errors: window.solitaire.errors}));
  if (errors.length) throw new Error('the page failed: ' + errors.join('; '));
  return {page, ms, sent};
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// Each file as a browser downloads it: its .gz copy when the pack kept one.
function pageBytes(site) {
  let total = 0;
  for (const name of fs.readdirSync(site)) {
    if (name.endsWith('.gz')) continue;
    const gz = path.join(site, name + '.gz');
    total += fs.statSync(fs.existsSync(gz) ? gz : path.join(site, name)).size;
  }
  return total;
}

// One run against the site served at `url`: the unthrottled reference, then a first, second
// and offline visit in one new profile.
async function measure(browser, url, into) {
  // Without throttling, for reference.
  const plain = await browser.newContext(PHONE);
  const p = await plain.newPage();
  const cdp = await plain.newCDPSession(p);
  await p.goto(url);
  await firstFrame(cdp);
  into.loopback.push(await p.evaluate(() => window.solitaire.firstFrameMs));
  await plain.close();

  const context = await browser.newContext(PHONE);
  const first = await visit(url, context, false);
  into.cold.push(first.ms);
  into.sent.push(first.sent);
  await first.page.waitForFunction(() => window.solitaire.offline, null, {timeout: 60000});
  await first.page.close();
  const second = await visit(url, context, false);
  into.warm.push(second.ms);
  await second.page.close();
  const third = await visit(url, context, true);
  into.offline.push(third.ms);
  await context.close();
}

const series = () => ({cold: [], warm: [], offline: [], loopback: [], sent: []});

function summary(site, s) {
  return {
    bytes: pageBytes(site), sentFirstVisit: median(s.sent),
    coldMs: median(s.cold), warmMs: median(s.warm), offlineMs: median(s.offline), loopbackMs: median(s.loopback),
    runs: {cold: s.cold, warm: s.warm, offline: s.offline, loopback: s.loopback},
  };
}

async function main() {
  const args = process.argv.slice(2);
  const option = (name) => (args.includes(name) ? args.splice(args.indexOf(name), 2)[1] : null);
  const json = option('--json');
  const against = option('--against');
  const site = path.resolve(args[0] || path.join(__dirname, '../../build-web/site'));
  const runs = Number(args[1] || 5);
  const run = await h.start(site);
  const other = against ? await serve(path.resolve(against)) : null;
  const ours = series(), theirs = series();
  try {
    for (let i = 0; i < runs; i++) {
      // Alternating which goes first, so neither always follows the other.
      const order = other ? (i % 2 ? [[other, theirs], [run.server, ours]] : [[run.server, ours], [other, theirs]])
                          : [[run.server, ours]];
      for (const [server, into] of order) await measure(run.browser, server.url, into);
    }
  } finally {
    await run.stop();
    if (other) await other.close();
  }
  const figures = summary(site, ours);
  const base = other ? summary(path.resolve(against), theirs) : null;
  if (json) fs.writeFileSync(json, JSON.stringify(base ? {...figures, against: base} : figures, null, 1));
  const kb = (b) => `${(b / 1000).toFixed(0)} KB`;
  const was = (key, unit) => (base ? ` [other: ${unit(base[key])}]` : '');
  const ms = (v) => `${v} ms`;
  const rows = [
    ['page: size as sent (gzip)', `${kb(figures.bytes)} (first visit took ${kb(figures.sentFirstVisit)} over the link)${was('bytes', kb)}`,
     `≤ ${kb(TARGETS.bytes)}`, figures.bytes <= TARGETS.bytes],
    ['page: first frame, first visit, slow phone', `${figures.coldMs} ms (runs ${ours.cold.join(', ')})${was('coldMs', ms)}`,
     `≤ ${TARGETS.cold} ms`, figures.coldMs <= TARGETS.cold],
    ['page: first frame, second visit, slow phone', `${figures.warmMs} ms (runs ${ours.warm.join(', ')})${was('warmMs', ms)}`,
     `≤ ${TARGETS.warm} ms`, figures.warmMs <= TARGETS.warm],
    ['page: first frame, second visit, no network', `${figures.offlineMs} ms (runs ${ours.offline.join(', ')})${was('offlineMs', ms)}`,
     `opens; ≤ ${TARGETS.warm} ms`, figures.offlineMs <= TARGETS.warm],
    ['page: first frame on loopback, no throttling', `${figures.loopbackMs} ms${was('loopbackMs', ms)}`, 'reference', null],
  ];
  if (base) console.log(`other site: ${against} (runs ${JSON.stringify(base.runs)})`);
  for (const [what, value, target, ok] of rows)
    console.log([what.padEnd(46), value.padEnd(52), target.padEnd(16), ok === null ? '' : ok ? 'yes' : 'NO'].join('  ').trimEnd());
  return rows.every((r) => r[3] !== false);
}

main().then((ok) => process.exit(ok ? 0 : 1), (e) => { console.error(`page_bench: ${e.message}`); process.exit(2); });
