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
    assert.deepEqual(kept, {version: 1, sound: false, winnableOnly: true});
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
