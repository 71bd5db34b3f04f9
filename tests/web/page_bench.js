// The page's size and first frames, each beside its target, in one run: what a browser
// downloads (gzipped where the server sends it so), the first frame of a first visit and of
// a second one (the service worker's copy) with Chromium's emulation of a slow phone (the
// processor four times slower, a 10 Mbit/s link with 40 ms of latency), and the second visit
// with no network at all. Each first frame is from navigation to the first drawn frame of the
// home screen (window.solitaire.firstFrameMs); the median of RUNS runs, each in a new browser
// profile (nothing cached but what the run's own first visit kept).
//
//   node tests/web/page_bench.js SITE [RUNS] [--json FILE]
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const SLOW = {cpu: 4, latency: 40, bytesPerSecond: 10e6 / 8};
const TARGETS = {bytes: 700000, cold: 1000, warm: 400};

async function throttled(context, page, offline) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: SLOW.cpu});
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: !!offline, latency: SLOW.latency, downloadThroughput: SLOW.bytesPerSecond, uploadThroughput: SLOW.bytesPerSecond});
  if (offline) await context.setOffline(true);
}

// One visit: a new tab of `context`, throttled, to the first frame; with the bytes that came
// over the network for it.
async function visit(run, context, offline) {
  const page = await context.newPage();
  await throttled(context, page, offline);
  let sent = 0;
  page.on('requestfinished', async (r) => {
    const response = await r.response().catch(() => null);
    const s = await r.sizes().catch(() => null);
    if (s && response && !response.fromServiceWorker()) sent += s.responseBodySize + s.responseHeadersSize;
  });
  await page.goto(run.server.url);
  await page.waitForFunction(() => window.solitaire.firstFrameMs !== null || window.solitaire.errors.length > 0,
                             null, {timeout: 60000});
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

async function main() {
  const args = process.argv.slice(2);
  const json = args.includes('--json') ? args.splice(args.indexOf('--json'), 2)[1] : null;
  const site = path.resolve(args[0] || path.join(__dirname, '../../build-web/site'));
  const runs = Number(args[1] || 5);
  const run = await h.start(site);
  const cold = [], warm = [], offline = [], loopback = [], sent = [];
  try {
    for (let i = 0; i < runs; i++) {
      // Without throttling, for reference.
      const plain = await run.browser.newContext(PHONE);
      const p = await plain.newPage();
      await p.goto(run.server.url);
      await p.waitForFunction(() => window.solitaire.firstFrameMs !== null, null, {timeout: 60000});
      loopback.push(await p.evaluate(() => window.solitaire.firstFrameMs));
      await plain.close();

      const context = await run.browser.newContext(PHONE);
      const first = await visit(run, context, false);
      cold.push(first.ms);
      sent.push(first.sent);
      await first.page.waitForFunction(() => window.solitaire.offline, null, {timeout: 60000});
      await first.page.close();
      const second = await visit(run, context, false);
      warm.push(second.ms);
      await second.page.close();
      const third = await visit(run, context, true);
      offline.push(third.ms);
      await context.close();
    }
  } finally {
    await run.stop();
  }
  const figures = {
    bytes: pageBytes(site), sentFirstVisit: median(sent),
    coldMs: median(cold), warmMs: median(warm), offlineMs: median(offline), loopbackMs: median(loopback),
    runs: {cold, warm, offline, loopback},
  };
  if (json) fs.writeFileSync(json, JSON.stringify(figures, null, 1));
  const kb = (b) => `${(b / 1000).toFixed(0)} KB`;
  const rows = [
    ['page: size as sent (gzip)', `${kb(figures.bytes)} (first visit took ${kb(figures.sentFirstVisit)} over the link)`,
     `≤ ${kb(TARGETS.bytes)}`, figures.bytes <= TARGETS.bytes],
    ['page: first frame, first visit, slow phone', `${figures.coldMs} ms (runs ${cold.join(', ')})`, `≤ ${TARGETS.cold} ms`,
     figures.coldMs <= TARGETS.cold],
    ['page: first frame, second visit, slow phone', `${figures.warmMs} ms (runs ${warm.join(', ')})`, `≤ ${TARGETS.warm} ms`,
     figures.warmMs <= TARGETS.warm],
    ['page: first frame, second visit, no network', `${figures.offlineMs} ms (runs ${offline.join(', ')})`,
     `opens; ≤ ${TARGETS.warm} ms`, figures.offlineMs <= TARGETS.warm],
    ['page: first frame on loopback, no throttling', `${figures.loopbackMs} ms`, 'reference', null],
  ];
  for (const [what, value, target, ok] of rows)
    console.log([what.padEnd(46), value.padEnd(52), target.padEnd(16), ok === null ? '' : ok ? 'yes' : 'NO'].join('  ').trimEnd());
  return rows.every((r) => r[3] !== false);
}

main().then((ok) => process.exit(ok ? 0 : 1), (e) => { console.error(`page_bench: ${e.message}`); process.exit(2); });
