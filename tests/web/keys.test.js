// Keys in the page, through the browser's own keyboard: the arrows show the table's cursor,
// Enter on the stock turns a card, Ctrl+Z takes it back, Ctrl+Y gives it back, Escape leads
// home, and Tab with Enter presses a button on the difficulty screen.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers');

const LAPTOP = {viewport: {width: 768, height: 1024}, deviceScaleFactor: 1};

let run;
before(async () => { run = await h.start(); });
after(async () => { if (run) await run.stop(); });

test('the table and the buttons by keys', async () => {
  const {context, page, problems} = await h.open(run, LAPTOP, '?seed=3&game=Klondike&mode=easy&scene=Scenes/Klondike/Game');
  try {
    let d = await h.until(page, 'the dealt table', (x) => x.klondike && !x.klondike.isMoving && x.klondike.lineCard.length === 7 && x.klondike.lineCard.every((l, i) => l.length === i + 1));
    await page.keyboard.press('ArrowDown');
    d = await h.until(page, 'the cursor', (x) => x.klondikePlay.cursor !== '');
    // Up to the top row, then right to the stock.
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowUp');
    for (let i = 0; i < 8; i++) await page.keyboard.press('ArrowRight');
    d = await h.until(page, 'the cursor on the stock', (x) => x.klondikePlay.cursor === 'PileButton');
    await h.shot(page, 'laptop', 'keys-cursor-on-stock');
    await page.keyboard.press('Enter');
    d = await h.until(page, 'a turned card', (x) => x.klondike.deckCardFront.length === 1 && !x.klondike.isMoving);
    await page.keyboard.press('Control+z');
    d = await h.until(page, 'the turn taken back', (x) => x.klondike.deckCardFront.length === 0 && !x.klondike.isMoving);
    await page.keyboard.press('Control+y');
    d = await h.until(page, 'the turn given back', (x) => x.klondike.deckCardFront.length === 1 && !x.klondike.isMoving);
    await page.keyboard.press('Escape');
    await h.until(page, 'the home screen', (x) => x.scene === 'Scenes/Home');
    await page.goto(run.server.url + '?game=Klondike&scene=Scenes/Klondike/Select');
    await h.until(page, 'the difficulty screen', (x) => x.scene === 'Scenes/Klondike/Select');
    // Tab goes round the buttons from the top: home, then easy.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await h.shot(page, 'laptop', 'keys-focus-on-easy');
    await page.keyboard.press('Enter');
    d = await h.until(page, 'the easy table', (x) => x.scene === 'Scenes/Klondike/Game');
    assert.equal(d.global.Mode, 'EASY');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
