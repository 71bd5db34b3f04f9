// The page as `web/build.sh --serve` serves it to a phone: over https with the certificate
// made on first use, trusted by the browser as a phone's owner would trust it, the page is
// kept after one visit and plays with no network; over plain http from another machine it
// says that it cannot be kept.
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const net = require('node:net');
const path = require('node:path');
const {execFileSync, spawn} = require('node:child_process');
const {chromium} = require('playwright-core');

const SITE = process.env.SOLITAIRE_SITE || path.join(__dirname, '../../build-web/site');
const WEB = path.join(__dirname, '../../web');
const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

const freePort = () => new Promise((resolve) => {
  const s = net.createServer().listen(0, '127.0.0.1', () => { const {port} = s.address(); s.close(() => resolve(port)); });
});
const listening = async (port) => {
  for (let i = 0; i < 200; i++) {
    const up = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1', () => { c.end(); resolve(true); }).on('error', () => resolve(false));
    });
    if (up) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`nothing listens on ${port}`);
};
// This machine's first address that is not loopback: where a phone on the network finds it.
const lanAddress = () => Object.values(os.networkInterfaces()).flat()
  .find((a) => a && a.family === 'IPv4' && !a.internal);

let server, browser, certs, httpPort, httpsPort, fingerprint;
before(async () => {
  certs = fs.mkdtempSync(path.join(os.tmpdir(), 'solitaire-https-'));
  fingerprint = execFileSync(path.join(WEB, 'cert.sh'), [certs], {encoding: 'utf8'}).trim();
  // The key's hash is what the browser is told to trust, as a phone trusts the certificate.
  const spki = execFileSync('sh', ['-c',
    `openssl x509 -in "$1" -pubkey -noout | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64`,
    'sh', path.join(certs, 'cert.pem')], {encoding: 'utf8'}).trim();
  httpPort = await freePort();
  httpsPort = await freePort();
  server = spawn('python3', [path.join(WEB, 'serve.py'), SITE, '--port', String(httpPort), '--https-port', String(httpsPort),
                             '--cert', path.join(certs, 'cert.pem'), '--key', path.join(certs, 'key.pem'), '--bind', '0.0.0.0'],
                 {stdio: 'ignore'});
  await listening(httpPort);
  await listening(httpsPort);
  const executablePath = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  browser = await chromium.launch({executablePath, args: [`--ignore-certificate-errors-spki-list=${spki}`]});
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  if (certs) fs.rmSync(certs, {recursive: true, force: true});
});

test('the certificate is made once and keeps its fingerprint', () => {
  assert.match(fingerprint, /^([0-9A-F]{2}:){31}[0-9A-F]{2}$/);
  assert.equal(execFileSync(path.join(WEB, 'cert.sh'), [certs], {encoding: 'utf8'}).trim(), fingerprint);
});

test('over https the page is kept after one visit and plays with no network', async () => {
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    await page.goto(`https://localhost:${httpsPort}/?seed=3&game=Klondike&mode=easy&scene=Scenes/Klondike/Game`);
    await page.waitForFunction(() => window.solitaire.firstFrameMs !== null);
    assert.equal(await page.evaluate(() => location.protocol + window.isSecureContext), 'https:true');
    await page.waitForFunction(() => window.solitaire.offline);
    assert.equal(await page.evaluate(() => window.solitaire.offlineNote), null);
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.solitaire.firstFrameMs !== null);
    await page.waitForFunction(() => {
      const d = window.solitaire.dump();
      return d && d.klondike && !d.klondike.isMoving && d.klondike.lineCard.every((l, i) => l.length === i + 1);
    });
  } finally {
    await context.close();
  }
});

test('over plain http from another machine the page says it cannot be kept', async (t) => {
  const lan = lanAddress();
  if (!lan) {
    t.skip('this machine has no address but loopback');
    return;
  }
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    await page.goto(`http://${lan.address}:${httpPort}/?seed=3&scene=Scenes/Klondike/Game&game=Klondike&mode=easy`);
    await page.waitForFunction(() => window.solitaire.firstFrameMs !== null);
    assert.equal(await page.evaluate(() => window.isSecureContext), false);
    const note = await page.evaluate(() => window.solitaire.offlineNote);
    assert.match(note, /plain http.*cannot be kept for offline play/);
    assert.equal(await page.isVisible('#note'), true);
    fs.mkdirSync(path.join(__dirname, 'screenshots'), {recursive: true});
    await page.screenshot({path: path.join(__dirname, 'screenshots', 'phone-http-note.png')});
  } finally {
    await context.close();
  }
});
