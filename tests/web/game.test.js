// The whole game in Debian's chromium, headless, on an emulated phone and tablet: the home
// carousel, a difficulty, a Klondike drag that lands and one that snaps back, a Pyramid pair,
// and home again — by touch, with a screenshot of every step and no console errors.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers');

const SEED = 3;

const DEVICES = {
  phone: {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  tablet: {viewport: {width: 768, height: 1024}, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
};

let run;
before(async () => { run = await h.start(); });
after(async () => { if (run) await run.stop(); });

const settled = (d) => !d.klondike || (!d.klondike.isMoving && d.klondike.deckCardBack.length + d.klondike.deckCardFront.length > 0);

for (const device of Object.keys(DEVICES)) {
  test(`the game by touch on a ${device}`, async (t) => {
    const {context, page, finger, problems} = await h.open(run, DEVICES[device], `?seed=${SEED}`);
    const shot = (step) => h.shot(page, device, step);
    try {
      await t.test('the home screen appears', async () => {
        await page.waitForFunction(() => window.solitaire.firstFrameMs !== null);
        const d = await h.until(page, 'the home scene', (d) => d.scene === 'Scenes/Home');
        const canvas = await page.evaluate(() => {
          const c = document.getElementById('game');
          return {w: c.width, h: c.height, cssW: c.getBoundingClientRect().width, dpr: devicePixelRatio};
        });
        // Drawn at device resolution, and the game sees those pixels and that density.
        assert.equal(canvas.w, Math.round(canvas.cssW * canvas.dpr));
        assert.equal(d.global.Ratio, Math.fround(Math.fround(canvas.w / canvas.h) / 0.75));  // 32-bit, as the game works it out
        assert.equal(d.home.page, 0);
        // The house-ad list needs headers a page cannot send: the panel stays hidden, and says why.
        const panel = await h.until(page, 'the house-ad panel to give up', (x) =>
          x.log.some((l) => /^Not sent: .*'referer' header/.test(l)));
        assert.equal(h.objectOf(panel, 'HouseAdPanel').alpha, 0);
        assert.ok(await page.evaluate(() => document.getElementById('status').hidden), 'the loading note is gone');
        await shot('01-home');
      });

      await t.test('a swipe turns the carousel, and one back returns', async () => {
        const view = await h.pointOf(page, 'ScrollView');
        const width = DEVICES[device].viewport.width;
        await finger.drag({x: width * 0.8, y: view.y}, {x: width * 0.2, y: view.y});
        let d = await h.until(page, 'the Pyramid page', (d) => d.home.page === 1 && !d.pageViews.ScrollView.gliding);
        assert.equal(d.pageViews.ScrollView.currentPage, 1);
        await shot('02-swiped-to-pyramid');
        await finger.drag({x: width * 0.2, y: view.y}, {x: width * 0.8, y: view.y});
        d = await h.until(page, 'the Klondike page', (d) => d.home.page === 0 && !d.pageViews.ScrollView.gliding);
        assert.equal(d.pageViews.ScrollView.currentPage, 0);
      });

      await t.test('play, then easy, opens the Klondike table', async () => {
        await finger.tapOn('KlondikePage/PlayButton');
        let d = await h.until(page, 'the Klondike difficulty screen', (d) => d.scene === 'Scenes/Klondike/Select');
        assert.equal(d.global.Game, 'Klondike');
        await shot('03-klondike-select');
        await finger.tapOn('EasyButton');
        d = await h.until(page, 'the dealt Klondike table', (d) => d.scene === 'Scenes/Klondike/Game' && settled(d) &&
                          d.klondike.lineCard.every((l, i) => l.length === i + 1));
        assert.equal(d.global.Mode, 'EASY');
        await shot('04-klondike-dealt');
      });

      await t.test('a Klondike card dragged onto a fitting place moves there', async () => {
        let d = await h.until(page, 'a still table', settled);
        let move = h.klondikeMove(d);
        for (let turns = 0; !move && turns < 24; turns++) {
          // Nothing fits on the table yet: turn the stock until the waste offers a card.
          const before = d.klondike.deckCardFront.length;
          await finger.tapOn('Deck/PileButton');
          d = await h.until(page, 'a turned card', (x) => settled(x) && x.klondike.deckCardFront.length !== before);
          move = h.klondikeMove(d);
        }
        assert.ok(move, 'the deal offers a move');
        const from = await h.pointOf(page, move.card);
        const to = await h.pointOf(page, move.onto, move.card);
        await finger.drag(from, to);
        d = await h.until(page, `${move.card} on ${move.onto}`, (x) => settled(x) &&
          (move.pile === 'suit' ? x.klondike.suitCard[move.card[0]].includes(move.card)
                                : x.klondike.lineCard[move.pile].includes(move.card)));
        assert.ok(d.sounds.includes('cardMove'));
        await shot('05-klondike-moved');
      });

      await t.test('a Klondike card dropped where it does not fit snaps back', async () => {
        const d = await h.until(page, 'a still table', settled);
        const drop = h.klondikeRefusedDrop(d);
        assert.ok(drop, 'some line top does not fit another');
        const start = h.objectOf(d, drop.card).position;
        const from = await h.pointOf(page, drop.card);
        const to = await h.pointOf(page, drop.onto, drop.card);
        await finger.drag(from, to);
        const after = await h.until(page, `${drop.card} back in place`, (x) => settled(x) &&
          h.objectOf(x, drop.card).position.every((v, i) => Math.abs(v - start[i]) < 0.01));
        assert.deepEqual(after.klondike.lineCard, d.klondike.lineCard);
        await shot('06-klondike-snapped-back');
      });

      await t.test('the home button leads home', async () => {
        await finger.tapOn('HomeLeftButton');
        await h.until(page, 'the home scene', (d) => d.scene === 'Scenes/Home');
        await shot('07-home-again');
      });

      await t.test('a Pyramid pair that makes 13, tapped, is removed', async () => {
        const view = await h.pointOf(page, 'ScrollView');
        const width = DEVICES[device].viewport.width;
        await finger.drag({x: width * 0.8, y: view.y}, {x: width * 0.2, y: view.y});
        await h.until(page, 'the Pyramid page', (d) => d.home.page === 1 && !d.pageViews.ScrollView.gliding);
        await finger.tapOn('PyramidPage/PlayButton');
        await h.until(page, 'the Pyramid difficulty screen', (d) => d.scene === 'Scenes/Pyramid/Select');
        await finger.tapOn('EasyButton');
        let d = await h.until(page, 'the dealt pyramid', (d) => d.scene === 'Scenes/Pyramid/Game' &&
          d.pyramid.pyramidCard.flat().length === 28 && d.pyramid.pyramidCard[6].every((c) => d.cards && d.cards[c] && d.cards[c].front));
        await page.waitForTimeout(300);  // the last card's flight ends
        await shot('08-pyramid-dealt');
        let pair = h.pyramidPair(d);
        for (let turns = 0; !pair && turns < 24; turns++) {
          const before = d.pyramid.deckCardBack.length;
          await finger.tapOn('Deck/TurnButton');
          d = await h.until(page, 'a turned card', (x) => x.pyramid.deckCardBack.length !== before);
          pair = h.pyramidPair(d);
        }
        assert.ok(pair, 'the deal offers a pair');
        for (const card of pair) {
          await finger.tapOn(card);
          await page.waitForTimeout(100);
        }
        d = await h.until(page, `${pair.join(' and ')} removed`, (x) => pair.every((c) => !x.pyramid.pyramidCard.flat().includes(c) &&
          !x.pyramid.deckCardFront.includes(c)));
        for (const card of pair) assert.equal((d.cards || {})[card], undefined, `${card} is off the table`);
        await shot('09-pyramid-pair-removed');
      });

      await t.test('home again from the Pyramid table', async () => {
        await finger.tapOn('HomeLeftButton');
        const d = await h.until(page, 'the home scene', (x) => x.scene === 'Scenes/Home');
        assert.equal(d.global.Game, 'Pyramid');
        await shot('10-home-from-pyramid');
      });

      await t.test('no console errors or warnings', () => {
        assert.deepEqual(problems, []);
      });
    } finally {
      const timing = await page.evaluate(() => window.solitaire.firstFrameMs).catch(() => null);
      t.diagnostic(`first frame of the home screen ${timing} ms after navigation`);
      await context.close();
    }
  });
}
