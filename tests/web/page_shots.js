// Screenshots of the page for judging its pictures by eye: the home screen and both dealt
// tables on a 3× phone and a 1536 × 2048 tablet, and a 540 × 960 window.
//
//   node tests/web/page_shots.js SITE OUT_DIR
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./helpers');

const DEVICES = {
  phone: {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  tablet: {viewport: {width: 768, height: 1024}, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
  window: {viewport: {width: 540, height: 960}, deviceScaleFactor: 1},
};
const VIEWS = {
  home: {query: '?seed=3', ready: (d) => d.scene === 'Scenes/Home' && !d.pageViews.ScrollView.gliding},
  klondike: {query: '?seed=3&game=Klondike&mode=easy&scene=Scenes/Klondike/Game',
             ready: (d) => d.klondike && !d.klondike.isMoving && (d.klondike.lineCard[6] || []).length === 7},
  pyramid: {query: '?seed=3&game=Pyramid&mode=hard&scene=Scenes/Pyramid/Game',
            ready: (d) => d.pyramid && d.pyramid.pyramidCard.flat().length === 28 && d.time > 3},
};

async function main() {
  const [site, out] = process.argv.slice(2);
  if (!site || !out) throw new Error('usage: node tests/web/page_shots.js SITE OUT_DIR');
  process.env.SOLITAIRE_SITE = site;
  fs.mkdirSync(out, {recursive: true});
  const run = await h.start(site);
  try {
    for (const [device, options] of Object.entries(DEVICES)) {
      for (const [view, {query, ready}] of Object.entries(VIEWS)) {
        const {context, page} = await h.open(run, options, query);
        await h.until(page, `${view} on a ${device}`, ready);
        await page.waitForTimeout(300);
        const file = path.join(out, `${device}-${view}.png`);
        await page.screenshot({path: file});
        console.log(file);
        await context.close();
      }
    }
  } finally {
    await run.stop();
  }
}

main().catch((e) => { console.error(e.message); process.exit(1); });
