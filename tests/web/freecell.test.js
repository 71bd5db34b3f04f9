// FreeCell in Debian's chromium, headless, on an emulated phone: the third page of the home
// carousel, the easy table of deal 1, and the game won by touch to its clear dialog — every
// move a drag of a finger, the cards that can no longer be needed going home by themselves.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers');

const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// A winning line of deal 1 as `solitaire --solve --game FreeCell --mode easy --seed 1` finds it:
// each card dragged onto a cell, an empty line, a foundation's top card or a line's top card.
const DEAL_1_WIN = [
  ['D3', 'Cell0'], ['C2', 'Cell1'], ['C8', 'Cell1'], ['HJ', 'CQ'], ['D4', 'Cell2'], ['CQ', 'HK'],
  ['S6', 'H7'], ['C10', 'HJ'], ['D7', 'Cell3'], ['S7', 'D8'], ['C3', 'C2'], ['H3', 'H2'],
  ['H5', 'S6'], ['D8', 'C9'], ['D6', 'S7'], ['D3', 'S4'], ['S3', 'Cell0'], ['C4', 'H5'],
  ['S3', 'S2'], ['D7', 'Line7'], ['C6', 'D7'], ['H8', 'Cell0'], ['C4', 'C3'], ['H5', 'H4'],
  ['H6', 'H5'], ['SQ', 'DK'], ['H10', 'SJ'], ['SJ', 'HQ'], ['D5', 'C6'], ['C9', 'H10'],
  ['DK', 'Line4'], ['DJ', 'SQ'], ['S4', 'D5'], ['S10', 'DJ'], ['S8', 'D9'], ['H7', 'S8'],
  ['D10', 'Cell3'], ['C5', 'C4'], ['D9', 'S10'], ['H8', 'S9'], ['SK', 'Cell0'], ['CK', 'Line0'],
  ['HQ', 'CK'], ['DQ', 'Cell2'], ['HK', 'Line1'],
];

let run;
before(async () => { run = await h.start(); });
after(async () => { if (run) await run.stop(); });

const still = (d) => d.freecellPlay && !d.freecellPlay.busy;

test('a FreeCell game won by touch on a phone', async (t) => {
  const {context, page, finger, problems} = await h.open(run, PHONE, '?seed=1');
  const shot = (step) => h.shot(page, 'phone', step);
  try {
    await page.waitForFunction(() => window.solitaire.firstFrameMs !== null);
    await h.until(page, 'the home scene', (d) => d.scene === 'Scenes/Home');
    await t.test('the third page of the carousel plays FreeCell', async () => {
      for (const page_ of [1, 2]) {
        await finger.tapOn('ScrollRightButton');
        // A press during the button's own scroll is ignored: the next waits for its end.
        await h.until(page, `page ${page_}`, (d) => d.home.page === page_ && !d.home.isScroll &&
          !d.pageViews.ScrollView.gliding);
      }
      await shot('20-freecell-page');
      await finger.tapOn('FreeCellPage/PlayButton');
      await h.until(page, 'the FreeCell difficulty screen', (d) => d.scene === 'Scenes/FreeCell/Select');
      await finger.tapOn('EasyButton');
      const d = await h.until(page, 'the dealt table', (d) => d.scene === 'Scenes/FreeCell/Game' && still(d) &&
        d.freecell.lineCard.flat().length === 52);
      assert.equal(d.freecellPlay.dealNumber, '1');
      assert.deepEqual(d.freecell.lineCard[0].slice(0, 1), ['DJ']);
      await shot('21-freecell-dealt');
    });

    await t.test('deal 1 is won move by move to the clear dialog', async () => {
      for (const [i, [card, onto]] of DEAL_1_WIN.entries()) {
        const from = await h.pointOf(page, card);
        const to = await h.pointOf(page, onto, card);
        await finger.drag(from, to);
        await h.until(page, `move ${i + 1}: ${card} onto ${onto}`, (x) => still(x) && x.freecellPlay.moves === i + 1);
        if (i === 20) await shot('22-freecell-mid-game');
      }
      const d = await h.until(page, 'the clear dialog', (x) => x.freecell.won && h.objectOf(x, 'Modal') &&
        h.objectOf(x, 'Modal').active && x.objects['AlertCanvas/Modal/Panel'] &&
        Math.abs(x.objects['AlertCanvas/Modal/Panel'].scale[0] - 1) < 0.01);
      assert.ok(d.freecell.suitCard.every((home) => home.length === 13));
      assert.ok(d.sounds.includes('gameClear'));
      await shot('23-freecell-cleared');
    });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
