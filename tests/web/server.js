// A static server for the built page on the loopback interface, with the types a browser
// insists on (WebAssembly is compiled while it streams in only as application/wasm), and the
// gzipped copy the pack keeps beside a file (FILE.gz) to a browser that takes gzip.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webp': 'image/webp',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};

// Resolves with {url, requests, close()} once listening on a free port of 127.0.0.1.
function serve(folder) {
  const root = path.resolve(folder);
  const requests = [];  // every path asked for, in order
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    requests.push(url.pathname);
    let file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    if (file === root || file.endsWith(path.sep)) file = path.join(file, 'index.html');
    const headers = {'content-type': TYPES[path.extname(file)] || 'application/octet-stream', 'cache-control': 'no-cache'};
    const gzipped = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz');
    if (gzipped) Object.assign(headers, {'content-encoding': 'gzip', vary: 'accept-encoding'});
    fs.readFile(gzipped ? file + '.gz' : file, (err, body) => {
      if (err) {
        res.writeHead(404, {'content-type': 'text/plain'}).end('not found');
        return;
      }
      res.writeHead(200, headers);
      res.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      resolve({url: `http://127.0.0.1:${port}/`, requests, close: () => new Promise((r) => server.close(r))});
    });
  });
}

module.exports = {serve};

if (require.main === module) {
  serve(process.argv[2] || path.join(__dirname, '../../build-web/site')).then((s) => console.log(s.url));
}
