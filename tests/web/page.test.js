// What the browser backend does beyond the game's own rules: HTTP through fetch, the box the
// game is drawn in on any window, a screen whose density the page cannot know, sound after
// the first touch, and a scene that cannot load.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const net = require('node:net');
const zlib = require('node:zlib');
const h = require('./helpers');

// A loopback port that nothing listens on.
function closedPort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => resolve(port));
    });
  });
}

const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const DESKTOP = {viewport: {width: 1280, height: 720}, deviceScaleFactor: 1};

let run;
before(async () => { run = await h.start(); });
after(async () => { if (run) await run.stop(); });

async function started(device, query = '') {
  const opened = await h.open(run, device, query);
  await opened.page.waitForFunction(() => window.solitaire.firstFrameMs !== null || window.solitaire.errors.length > 0);
  return opened;
}

test('requests go through fetch and come back as the game expects', async (t) => {
  const {context, page, problems} = await started(PHONE);
  const base = run.server.url;
  const nobody = `http://127.0.0.1:${await closedPort()}/sp/ad_system/link.php`;
  const cases = [
    {name: 'a text answer', url: `${base}manifest.webmanifest`,
     check: (r) => { assert.equal(r.responseCode, 200); assert.match(r.text, /"short_name": "Solitaire"/); assert.ok(!r.isNetworkError && !r.isHttpError); }},
    {name: 'a missing file is an HTTP error', url: `${base}no-such-file.txt`,
     check: (r) => { assert.equal(r.responseCode, 404); assert.ok(r.isHttpError && !r.isNetworkError); assert.match(r.error, /404/); }},
    {name: 'a picture decodes into RGBA pixels', url: `${base}icon192.png`, texture: true,
     check: (r) => {
       assert.ok(!r.isNetworkError && !r.isHttpError, r.error);
       assert.deepEqual([r.texture.width, r.texture.height, r.texture.bytes], [192, 192, 192 * 192 * 4]);
       assert.equal(r.texture.centre[3], 255, 'the middle of the icon is opaque');
     }},
    {name: 'bytes that are not a picture fail the request', url: `${base}manifest.webmanifest`, texture: true,
     check: (r) => { assert.ok(r.isNetworkError); assert.match(r.error, /not a picture the game shows/); assert.equal(r.texture, undefined); }},
    {name: 'no server on the port is a network error', url: nobody,
     check: (r) => { assert.ok(r.isNetworkError); assert.ok(r.error.startsWith(`No answer from ${nobody}`), r.error); }},
    {name: 'only http and https leave the game', url: 'file:///etc/passwd',
     check: (r) => { assert.ok(r.isNetworkError); assert.match(r.error, /not an http or https URL/); }},
    // The house-ad list names the game in "referer" and the platform in "user-agent"; a page
    // cannot set either, so the request would reach the server misread: it is not sent.
    {name: 'a request that needs a header a page cannot set is not sent', url: `${base}sp/ad_system/link.php`,
     headers: {referer: 'solitaire', 'user-agent': ''},
     check: (r) => {
       assert.ok(r.isNetworkError);
       assert.match(r.error, /does not let a page set the 'referer' header/);
       assert.ok(!run.server.requests.includes('/sp/ad_system/link.php'), 'nothing reached the server');
     }},
  ];
  try {
    for (const c of cases) {
      await t.test(c.name, async () => {
        const r = await page.evaluate(([url, headers, texture]) => window.solitaire.fetch(url, headers, texture),
                                      [c.url, c.headers || {}, !!c.texture]);
        c.check(r);
      });
    }
    // The browser itself reports the missing file and the closed port; nothing else.
    assert.deepEqual(problems.map((p) => p.replace(/:.*? (status of 404|net::ERR_CONNECTION_REFUSED).*/, ': $1')).sort(),
                     ['console.error: net::ERR_CONNECTION_REFUSED', 'console.error: status of 404', `request failed: ${nobody}`]);
  } finally {
    await context.close();
  }
});

// While nothing moves the page asks for no animation frames, also with a request out: the
// answer, when it comes, starts them again and reaches the game.
test('the page sleeps while a request is out and its answer wakes it', async () => {
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  let asked = 0;
  const server = http.createServer(async (req, res) => {
    asked++;
    await held;
    res.writeHead(200, {'content-type': 'text/plain', 'access-control-allow-origin': '*'}).end('late');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const context = await run.browser.newContext(PHONE);
  await context.addInitScript(() => {
    window.__frames = 0;
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((ts) => { window.__frames++; cb(ts); });
  });
  try {
    const page = await context.newPage();
    await page.goto(run.server.url);
    await page.waitForFunction(() => window.solitaire && window.solitaire.firstFrameMs !== null);
    await page.waitForTimeout(3000);  // the opening glide and the pictures are done
    const url = `http://127.0.0.1:${server.address().port}/list`;
    const answer = page.evaluate((u) => window.solitaire.fetch(u, {}, false), url);
    for (let i = 0; i < 200 && asked === 0; i++) await page.waitForTimeout(20);
    assert.equal(asked, 1);
    const before = await page.evaluate(() => window.__frames);
    await page.waitForTimeout(1000);
    const during = await page.evaluate(() => window.__frames) - before;
    assert.ok(during <= 2, `${during} animation frames in a second with nothing moving but a request out`);
    release();
    const r = await answer;
    assert.equal(r.responseCode, 200);
    assert.equal(r.text, 'late');
  } finally {
    release();
    await context.close();
    await new Promise((resolve) => server.close(resolve));
  }
});

// A GIF of `width` × `height` with one frame as large and a single pixel's data: a few dozen
// bytes that a browser's decoder would make width × height × 4 bytes of.
function gif(width, height) {
  const le16 = (n) => [n & 0xff, n >> 8];
  return Buffer.from([
    ...Buffer.from('GIF89a'), ...le16(width), ...le16(height), 0x80, 0, 0, 0x0a, 0x14, 0x1e, 0xff, 0xff, 0xff,
    0x2c, 0, 0, 0, 0, ...le16(width), ...le16(height), 0,
    0x02, 2, 0x44, 0x01, 0,  // clear, colour 0, end, in 3-bit codes
    0x3b]);
}

// An RGBA PNG of one colour.
function png(width, height, rgba) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type), data]);
    const frame = Buffer.alloc(8);
    frame.writeUInt32BE(data.length, 0);
    frame.writeUInt32BE(zlib.crc32(body), 4);
    return Buffer.concat([frame.subarray(0, 4), body, frame.subarray(4)]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  const row = Buffer.from([0, ...Array(width).fill(rgba).flat()]);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(Buffer.concat(Array(height).fill(row)))), chunk('IEND', Buffer.alloc(0))]);
}

// Another host on loopback, as the house-ad list names them, that lets the page read its answers.
function pictureHost(files) {
  const server = http.createServer((req, res) => {
    const file = files[req.url];
    if (!file) return res.writeHead(404, {'access-control-allow-origin': '*'}).end();
    res.writeHead(200, {'content-type': file.type, 'access-control-allow-origin': '*'}).end(file.bytes);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r))})));
}

// The game reads a picture's header before the browser decodes anything: a host that the
// house-ad list names cannot make a phone's browser decode a tiny file into gigabytes.
test('a picture is refused by its header before the browser decodes it, and a banner still decodes', async (t) => {
  const host = await pictureHost({
    '/bomb.gif': {type: 'image/gif', bytes: gif(16384, 16384)},
    '/bomb.svg': {type: 'image/svg+xml', bytes: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000"/>')},
    '/banner.png': {type: 'image/png', bytes: png(64, 10, [200, 40, 30, 255])},
    '/dot.gif': {type: 'image/gif', bytes: gif(1, 1)},
  });
  const {context, page, problems} = await started(PHONE);
  // Every decode the page asks of the browser, counted.
  await page.evaluate(() => {
    const decode = window.createImageBitmap;
    window.decodes = 0;
    window.createImageBitmap = function() { window.decodes++; return decode.apply(this, arguments); };
  });
  const cases = [
    {file: '/bomb.gif', refused: /larger than the limit of 1048576 pixels: 16384 x 16384/},
    {file: '/bomb.svg', refused: /an SVG picture, which the game does not show/},
    {file: '/banner.png', size: [64, 10], centre: [200, 40, 30, 255]},
    {file: '/dot.gif', size: [1, 1], centre: [0x0a, 0x14, 0x1e, 255]},
  ];
  try {
    for (const c of cases) {
      await t.test(c.file, async () => {
        const before = await page.evaluate(() => window.decodes);
        const r = await page.evaluate((url) => window.solitaire.fetch(url, {}, true), host.url + c.file);
        const decodes = await page.evaluate(() => window.decodes) - before;
        if (c.refused) {
          assert.ok(r.isNetworkError && !r.isHttpError);
          assert.match(r.error, c.refused);
          assert.ok(r.error.includes(host.url + c.file), r.error);
          assert.equal(r.texture, undefined);
          assert.equal(decodes, 0, 'the browser never saw the bytes as a picture');
        } else {
          assert.ok(!r.isNetworkError && !r.isHttpError, r.error);
          assert.deepEqual([r.texture.width, r.texture.height, r.texture.bytes], [...c.size, c.size[0] * c.size[1] * 4]);
          assert.deepEqual(r.texture.centre, c.centre);
          assert.equal(decodes, 1);
        }
      });
    }
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    await host.close();
  }
});

test('a landscape window is filled by the game, sharp, and the game refits when the window is resized', async () => {
  const {context, page, problems} = await started(DESKTOP, '?seed=5');
  try {
    const box = () => page.evaluate(() => {
      const c = document.getElementById('game');
      const r = c.getBoundingClientRect();
      return {x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height, vw: innerWidth, vh: innerHeight};
    });
    let b = await box();
    assert.deepEqual([b.x, b.y, b.w, b.h], [0, 0, b.vw, b.vh], 'the whole window');
    assert.deepEqual([b.pw, b.ph], [Math.round(b.w), Math.round(b.h)]);
    let d = await h.until(page, 'the home scene', (x) => x.scene === 'Scenes/Home');
    const ratio = d.global.Ratio;
    assert.equal(ratio, Math.fround(Math.fround(1280 / 720) / 0.75));
    // Home shows its whole height: the play button lies inside the window.
    const play = d.objects['MainCanvas/ScrollView/Content/KlondikePage/PlayButton'].screen;
    assert.ok(play[1] >= 0 && play[1] + play[3] <= b.ph, `play at ${play}`);
    await h.shot(page, 'desktop', 'landscape-home');

    await page.setViewportSize({width: 700, height: 1000});
    await page.waitForFunction(() => document.getElementById('game').getBoundingClientRect().width === 700);
    b = await box();
    assert.deepEqual([b.w, b.h], [700, 1000]);
    d = await h.until(page, 'the home scene refitted', (x) => x.objects['MainCanvas/ScrollView'].screen[2] === 700);
    // The finger still lands where the button is drawn.
    await page.mouse.click(...Object.values(await h.pointOf(page, 'KlondikePage/PlayButton')));
    d = await h.until(page, 'the Klondike difficulty screen', (x) => x.scene === 'Scenes/Klondike/Select');
    assert.equal(d.global.Ratio, ratio, 'worked out once');
    await h.shot(page, 'desktop', 'resized-select');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

// How far below the top of the screen an object's top edge is drawn, in world units: the
// camera sees 512 / Ratio units above and below its centre.
function gapAbove(dump, path, halfHeight) {
  return 512 / dump.global.Ratio - (dump.objects[path].position[1] + halfHeight);
}

// A page cannot learn a screen's physical density: the game is told it is unknown, so no
// room is kept at the top for a banner the page never shows, while a finger's jitter on a
// dense phone screen still counts as a tap, not a drag.
test('a phone page keeps no band at the top and takes a jittery tap as a tap', async () => {
  const {context, page, finger, problems} = await started(PHONE, '?seed=3&game=Klondike&scene=Scenes/Klondike/Select');
  try {
    let d = await h.until(page, 'the difficulty screen', (x) => x.scene === 'Scenes/Klondike/Select');
    assert.equal(d.global.PaddingTop, 0);
    // The design puts the home button's top 18 units and the top row's 12 units below the edge.
    assert.ok(Math.abs(gapAbove(d, 'MainCanvas/HomeLeftButton', 38) - 18) < 0.5, `home button ${gapAbove(d, 'MainCanvas/HomeLeftButton', 38)} units down`);
    await finger.tapOn('EasyButton');
    // Dealt to the end: every line's top card turned up.
    const settled = (x) => x.scene === 'Scenes/Klondike/Game' && x.klondike && !x.klondike.isMoving && x.cards &&
      x.klondike.lineCard.every((l, i) => l.length === i + 1 && x.cards[l[i]] && x.cards[l[i]].front);
    d = await h.until(page, 'the dealt Klondike table', settled);
    const slot = 'MainCanvas/Wrapper/Suit/SuitS';
    assert.ok(Math.abs(gapAbove(d, slot, 70) - 12) < 0.5, `the top row ${gapAbove(d, slot, 70)} units down`);
    await h.shot(page, 'phone', 'klondike-table-top');

    // A tap whose finger wanders 7 page pixels (21 device pixels) on the way: easy mode
    // moves the card or shakes it, each with its sound; a drag would drop it back silently.
    const card = d.klondike.lineCard[6][6];
    const at = await h.pointOf(page, card);
    const sounds = d.sounds.length;
    await finger.touch('touchStart', [at]);
    await page.waitForTimeout(20);
    await finger.touch('touchMove', [{x: at.x + 6, y: at.y + 4}]);
    await page.waitForTimeout(20);
    await finger.touch('touchMove', [{x: at.x + 3, y: at.y - 2}]);
    await page.waitForTimeout(20);
    await finger.touch('touchEnd', []);
    d = await h.until(page, `the tap on ${card} to be answered`, (x) => x.sounds.length > sounds && !x.klondike.isMoving, 60);
    assert.ok(['cardMove', 'error'].includes(d.sounds[sounds]), `a tap's sound, not ${d.sounds[sounds]}`);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('a table left by hiding or closing the page keeps its game with the time played', async (t) => {
  for (const c of [{name: 'the page hidden', event: 'visibilitychange'}, {name: 'the page closed', event: 'pagehide'}]) {
    await t.test(c.name, async () => {
      const {context, page, finger, problems} =
        await started(DESKTOP, '?seed=3&game=Klondike&mode=easy&scene=Scenes/Klondike/Game');
      try {
        await h.until(page, 'the dealt table', (x) => x.klondike && !x.klondike.isMoving && x.klondikePlay);
        await finger.tapOn('Deck/PileButton');
        await h.until(page, 'the turn to be kept', (x) => x.klondikePlay.moves === 1);
        await page.waitForTimeout(2000);
        // The browser may run no frame after this: what is kept must be kept by the event.
        const kept = await page.evaluate((event) => {
          if (event === 'visibilitychange') {
            Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});
            document.dispatchEvent(new Event('visibilitychange'));
          } else {
            window.dispatchEvent(new Event('pagehide'));
          }
          return JSON.parse(window.localStorage.getItem('solitaire/klondike-easy.json'));
        }, c.event);
        assert.deepEqual(kept.actions, ['turn']);
        assert.ok(kept.seconds >= 1.5, `${kept.seconds} s kept`);
        assert.deepEqual(problems, []);
      } finally {
        await context.close();
      }
    });
  }
});

test('sound starts with the first touch', async () => {
  const {context, page, finger, problems} = await started(PHONE);
  try {
    await h.until(page, 'the home scene', (x) => x.scene === 'Scenes/Home');
    assert.equal(await page.evaluate(() => window.solitaire.soundsStarted()), 0);
    await finger.tapOn('KlondikePage/PlayButton');
    const d = await h.until(page, 'the difficulty screen', (x) => x.scene === 'Scenes/Klondike/Select');
    assert.ok(d.sounds.includes('button'));
    await page.waitForFunction(() => window.solitaire.soundsStarted() > 0);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('a scene that cannot load is said on the page, not a blank screen', async () => {
  const {context, page, problems} = await started(PHONE, '?scene=Scenes/NoSuchScene');
  try {
    const note = await page.locator('#status');
    await page.waitForFunction(() => !document.getElementById('status').hidden &&
      /could not be loaded/.test(document.getElementById('status').textContent));
    assert.match(await note.textContent(), /The game stopped: The scene 'Scenes\/NoSuchScene' could not be loaded/);
    assert.equal(problems.length, 1, problems.join("\n"));
    assert.match(problems[0], /console\.error: The scene 'Scenes\/NoSuchScene' could not be loaded/);
  } finally {
    await context.close();
  }
});

// The page's start in its parts (the module compiled and the home screen's sheet decoded in a
// worker, the packed data fetched in the head): a part that fails falls back where it can, and
// says what is wrong where it cannot. `helper` goes before the worker's own code.
test('the page opens without its worker or with a worker that fails, and names a broken module or data file', async (t) => {
  const cases = [
    {name: 'no workers', noWorkers: true, opens: true},
    {name: 'a worker that cannot decode pictures (the page decodes the sheet)', helper: 'self.createImageBitmap = undefined;', opens: true},
    {name: 'a worker that cannot download the module (the page compiles it)',
     helper: 'self.fetch = () => Promise.reject(new TypeError("Failed to fetch"));', opens: true},
    {name: 'a module that is not one', file: 'solitaire.wasm', answer: {status: 200, contentType: 'application/wasm', body: 'not a module'},
     note: /The game stopped: the game could not be loaded \(CompileError: WebAssembly\.compile\(\): expected magic word/},
    {name: 'a data file of another build', file: 'solitaire.data', answer: {status: 200, body: Buffer.alloc(1000)},
     note: /The game stopped: the game could not be loaded \(Error: solitaire.data is not of this build \(1000 bytes, not \d+\)\)/},
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const context = await run.browser.newContext(PHONE);
      try {
        if (c.noWorkers) await context.addInitScript(() => { window.Worker = function() { throw new Error('no workers here'); }; });
        if (c.helper) {
          // The page makes its worker from a script of this type.
          await context.addInitScript((line) => {
            const Original = window.Blob;
            window.Blob = function(parts, options) {
              return new Original(options && options.type === 'text/javascript' ? [line + '\n', ...parts] : parts, options);
            };
          }, c.helper);
        }
        if (c.file) await context.route(`**/${c.file}`, (route) => route.fulfill(c.answer));
        const page = await context.newPage();
        await page.goto(run.server.url);
        if (c.opens) {
          await page.waitForFunction(() => window.solitaire.firstFrameMs !== null || window.solitaire.errors.length > 0);
          assert.deepEqual(await page.evaluate(() => window.solitaire.errors), []);
          await h.until(page, 'the home scene', (x) => x.scene === 'Scenes/Home');
        } else {
          await page.waitForFunction(() => !document.getElementById('status').hidden &&
            /The game stopped/.test(document.getElementById('status').textContent));
          assert.match(await page.locator('#status').textContent(), c.note);
          assert.equal(await page.evaluate(() => window.solitaire.ready), false, 'the game never started');
        }
      } finally {
        await context.close();
      }
    });
  }
});

// The page opens with the home screen's files alone; the tables' scenes, cards and sounds come
// once it is up. A table asked for before they are in waits for them on the home screen, says
// so when it waits long, and opens with its cards drawn once they come; a failed download is
// tried again.
test('a table asked for before its files came opens once they are in, and a failed download is tried again', async () => {
  const context = await run.browser.newContext(PHONE);
  let asked = 0, release;
  const released = new Promise((resolve) => { release = resolve; });
  await context.route('**/solitaire-later.data', async (route) => {
    if (route.request().serviceWorker()) return route.continue();  // the offline copy's own download
    if (++asked <= 2) return route.abort('failed');
    await released;
    return route.continue();
  });
  const page = await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') problems.push(m.text()); });
  try {
    await page.goto(run.server.url + '?seed=3');
    await page.waitForFunction(() => window.solitaire.firstFrameMs !== null && window.solitaire.later === 'failed');
    const finger = new h.Finger(page, await context.newCDPSession(page));
    await finger.tapOn('KlondikePage/PlayButton');
    // The second try fails while the player waits: said over the home screen, which stays.
    await page.waitForFunction(() => !document.getElementById('status').hidden &&
      /The cards are still on their way/.test(document.getElementById('status').textContent));
    await page.waitForFunction(() => window.solitaire.later === 'loading');
    assert.equal((await page.evaluate(() => window.solitaire.dump())).scene, 'Scenes/Home');
    release();
    await h.until(page, 'the Klondike difficulty screen', (d) => d.scene === 'Scenes/Klondike/Select');
    assert.ok(await page.evaluate(() => document.getElementById('status').hidden), 'the note is gone');
    await finger.tapOn('EasyButton');
    await h.until(page, 'the dealt Klondike table', (d) => d.scene === 'Scenes/Klondike/Game' &&
                  d.klondike && d.klondike.lineCard.every((l, i) => l.length === i + 1));
    assert.equal(asked, 3);
    // The two failed tries, said, and no picture missing or undecoded.
    const said = problems.filter((p) => /later files could not be downloaded/.test(p));
    assert.equal(said.length, 2, problems.join('\n'));
    assert.deepEqual(problems.filter((p) => !said.includes(p) && !/Failed to load resource: net::ERR_FAILED/.test(p)), []);
    await h.shot(page, 'phone', 'later-files-table');
  } finally {
    await context.close();
  }
});

test('a table drawn again only where it changed shows what a whole frame shows, and stops drawing when still', async () => {
  const {context, page, finger, problems} = await started(PHONE, '?seed=3&scene=Scenes/Klondike/Game');
  try {
    const d = await h.until(page, 'the dealt table', (x) => x.klondike && !x.klondike.isMoving && x.cards && x.klondike.lineCard.length === 7 && x.klondike.lineCard.every((l, i) => l.length === i + 1 && x.cards[l[i]] && x.cards[l[i]].front));
    // Cards dragged away and dropped back, one dropped where it may go, the stock turned.
    for (const line of [6, 5, 3]) {
      const card = d.klondike.lineCard[line][line];
      const from = await h.pointOf(page, card);
      await finger.drag(from, {x: from.x - 120, y: from.y + 200}, 16);
      await page.waitForTimeout(600);
    }
    await finger.tapOn('Deck/PileButton');
    await page.waitForTimeout(1200);
    // The canvas now, then after a resize there and back has drawn it whole; only the time
    // played may differ between the two.
    const pixels = () => page.evaluate(() => {
      const c = document.getElementById('game');
      return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.filter((_, i) => i % 4 !== 3));
    });
    const parts = await pixels();
    const frames = await page.evaluate(() => Browser.mainLoop.currentFrameNumber);
    await page.waitForTimeout(400);
    assert.ok(await page.evaluate(() => Browser.mainLoop.currentFrameNumber) - frames < 5, 'the page stops drawing when still');
    await page.setViewportSize({width: 300, height: 700});
    await page.waitForTimeout(300);
    await page.setViewportSize(PHONE.viewport);
    await page.waitForTimeout(600);
    const whole = await pixels();
    assert.equal(parts.length, whole.length);
    let differ = 0;
    for (let i = 0; i < parts.length; i++) differ += Math.abs(parts[i] - whole[i]) > 8;
    assert.ok(differ < 3000, `${differ} channel values differ from the whole frame`);
    // (Chromium's advice on reading a canvas back twice is the test's, not the page's.)
    assert.deepEqual(problems.filter((p) => !p.includes('willReadFrequently')), []);
  } finally {
    await context.close();
  }
});
