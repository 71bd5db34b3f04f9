// What the page keeps in the browser's local storage: a setting changed on the home screen
// is still changed after a reload, and a kept document that cannot be trusted is set aside
// with one line on the console while the page plays on with the defaults.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers');

const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

let run;
before(async () => { run = await h.start(); });
after(async () => { if (run) await run.stop(); });

async function home(page) {
  await page.waitForFunction(() => window.solitaire && (window.solitaire.firstFrameMs !== null || window.solitaire.errors.length > 0));
  return h.until(page, 'the home scene', (x) => x.scene === 'Scenes/Home');
}

test('a setting changed on the home screen stays changed after a reload', async () => {
  const {context, page, finger, problems} = await h.open(run, PHONE);
  try {
    let d = await home(page);
    assert.deepEqual(d.settings, {soundOn: true, winnableOnly: false});
    await finger.tapOn('MainCanvas/SoundButton');
    await finger.tapOn('MainCanvas/WinnableButton');
    d = await h.until(page, 'both settings changed', (x) => !x.settings.soundOn && x.settings.winnableOnly);
    await page.reload();
    d = await home(page);
    assert.deepEqual(d.settings, {soundOn: false, winnableOnly: true});
    await h.shot(page, 'phone', 'home-settings-kept');
    const kept = JSON.parse(await page.evaluate(() => localStorage.getItem('solitaire/settings.json')));
    // The file holds every kept setting, FreeCell's cards going home by themselves too (untouched: on).
    assert.deepEqual(kept, {version: 1, sound: false, winnableOnly: true, autoMoveHome: true});
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('a kept document that cannot be trusted is set aside and the page plays on', async () => {
  const {context, page} = await h.open(run, PHONE);
  try {
    await home(page);
    await page.evaluate(() => localStorage.setItem('solitaire/settings.json', '{"version": 1, "sound": '));
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    await page.reload();
    const d = await home(page);
    assert.deepEqual(d.settings, {soundOn: true, winnableOnly: false});
    assert.equal(lines.filter((l) => l.includes('settings.json is set aside')).length, 1, lines.join('\n'));
    assert.equal(await page.evaluate(() => localStorage.getItem('solitaire/settings.json')), null);
    assert.equal(await page.evaluate(() => localStorage.getItem('solitaire/settings.json.bad')), '{"version": 1, "sound": ');
  } finally {
    await context.close();
  }
});

test('a game in progress resumes after a reload, with no deal and no sound', async () => {
  const {context, page, finger, problems} = await h.open(run, PHONE, '?seed=3&game=Klondike&mode=easy&scene=Scenes/Klondike/Game');
  try {
    await page.waitForFunction(() => window.solitaire && window.solitaire.firstFrameMs !== null);
    const dealt = (x) => x.klondike && !x.klondike.isMoving && x.klondike.lineCard.every((l, i) => l.length === i + 1);
    let d = await h.until(page, 'the dealt table', dealt);
    for (let turns = 0; turns < 3; turns++) {
      const shown = d.klondike.deckCardFront.length;
      await finger.tapOn('Deck/PileButton');
      d = await h.until(page, 'a turned card', (x) => !x.klondike.isMoving && x.klondike.deckCardFront.length !== shown);
    }
    const move = h.klondikeMove(d);
    if (move) {
      await finger.drag(await h.pointOf(page, move.card), await h.pointOf(page, move.onto, move.card));
      const pile = (x) => (move.pile === 'suit' ? x.klondike.suitCard[move.card[0]] : x.klondike.lineCard[move.pile]);
      d = await h.until(page, `${move.card} on ${move.onto}`, (x) => !x.klondike.isMoving && pile(x).includes(move.card));
    }
    const before = d;
    const saved = JSON.parse(await page.evaluate(() => localStorage.getItem('solitaire/klondike-easy.json')));
    assert.equal(saved.actions.length, before.klondikePlay.moves);
    await page.reload();
    await page.waitForFunction(() => window.solitaire && window.solitaire.firstFrameMs !== null);
    d = await h.until(page, 'the resumed table', (x) => x.klondike && x.klondike.lineCard.flat().length > 0);
    for (const key of ['lineCard', 'suitCard', 'deckCardFront', 'deckCardBack'])
      assert.deepEqual(d.klondike[key], before.klondike[key], key);
    assert.equal(d.klondikePlay.moves, before.klondikePlay.moves);
    assert.equal(d.klondikePlay.dealNumber, before.klondikePlay.dealNumber);
    assert.ok(!d.sounds.includes('cardMove') && !d.sounds.includes('cardTurn'), `resumed silently: ${d.sounds}`);
    await h.shot(page, 'phone', 'klondike-resumed');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});
