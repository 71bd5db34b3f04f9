// A whole Klondike game and a whole Pyramid game won by keys alone on a phone-sized page: the
// browser's own key presses, from the scripts the headless key player wrote (the KeyPlay tests
// in tests/app; the fixtures' heads say how to write them again), to the clear dialog.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const h = require('./helpers');

// A phone of the headless player's screen (1080 by 1920 pixels): the arrows find their way
// by where the piles lie, so the table is laid out as it was when the keys were written.
const PHONE = {viewport: {width: 360, height: 640}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// The script's key names as the browser's keyboard calls them.
const KEYS = {Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown', Enter: 'Enter', Space: 'Space'};

let run;
before(async () => { run = await h.start(); });
after(async () => { if (run) await run.stop(); });

const nextFrame = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));

// Plays a key script: each key pressed and a frame let by (as the headless player gives each
// key a frame), each wait waited out. The script's last wait is left to `until` instead.
async function playKeys(page, file) {
  const lines = fs.readFileSync(path.join(__dirname, 'fixtures', file), 'utf8').split('\n')
    .map((raw) => raw.replace(/#.*/, '').trim()).filter((line) => line);
  let keys = 0;
  for (const [i, line] of lines.entries()) {
    const [command, arg] = line.split(/\s+/);
    if (command === 'key') {
      assert.ok(KEYS[arg], `${file}: a key the page test does not know: '${arg}'`);
      await page.keyboard.press(KEYS[arg]);
      await nextFrame(page);
      keys++;
    } else if (command === 'wait') {
      if (i < lines.length - 1) await page.waitForTimeout(Number(arg) * 1000 + 40);
    } else {
      throw new Error(`${file}: a command that is not a key or a wait: '${command}'`);
    }
  }
  return keys;
}

const clearDialog = (d) => h.objectOf(d, 'Modal') && h.objectOf(d, 'Modal').active && d.objects['AlertCanvas/Modal/Panel'] &&
  Math.abs(d.objects['AlertCanvas/Modal/Panel'].scale[0] - 1) < 0.01;

const GAMES = [
  ['Klondike', 'klondike-easy-keys.txt', (d) => d.klondike.isCleared && Object.values(d.klondike.suitCard).every((s) => s.length === 13)],
  ['Pyramid', 'pyramid-easy-keys.txt', (d) => d.pyramid.pyramidCard.every((row) => row.length === 0)],
];

// The two games play side by side, each on its own page.
test('a whole game of each table is won by keys alone on a phone', async () => {
  await Promise.all(GAMES.map(async ([game, file, won]) => {
    const seed = /seed (\d+)/.exec(fs.readFileSync(path.join(__dirname, 'fixtures', file), 'utf8'))[1];
    const {context, page, problems} = await h.open(run, PHONE, `?seed=${seed}&game=${game}&mode=easy&scene=Scenes/${game}/Game`);
    try {
      await h.until(page, `the ${game} table`, (d) => d.scene === `Scenes/${game}/Game` && d.time > 0.1);
      const keys = await playKeys(page, file);
      const d = await h.until(page, `the ${game} game won, with the clear dialog`, (x) => won(x) && clearDialog(x));
      assert.ok(keys > 100, `${file} presses ${keys} keys`);
      assert.ok(d.sounds.includes('gameClear'));
      await h.shot(page, 'phone', `won-${game}-by-keys`);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
    }
  }));
});
