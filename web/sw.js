// The page's offline copy. The pack writes the build's files into FILES, each with the
// SHA-256 of its bytes, and BUILD, a hash of that list: a new build is a new worker with its
// own cache. A worker fills its cache only with the files of its own build (a file whose
// bytes do not match fails the install, and the worker before it stays in charge), answers
// only from that cache, and takes over from an older worker only once no page of the old
// build is open, so a page never gets files of two builds.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'solitaire-' + BUILD;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// A file fetched from the server, the server's own answer for the cache, or an error when its
// bytes are not this build's. (The server's answer, not one made here: the browser keeps the
// compiled code of the scripts the worker puts into its cache as it installs, only for
// answers that came from an address, and the next visits start without compiling them.)
async function fetchOwn(name) {
  const response = await fetch(name, {cache: 'no-cache'});
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const body = await response.clone().arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== FILES[name])
    throw new Error(name + ' on the server is not the file of build ' + BUILD);
  return response;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(Object.keys(FILES).map(async (name) => cache.put(name, await fetchOwn(name))));
    } catch (e) {
      await caches.delete(CACHE);
      throw e;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) =>
    Promise.all(names.filter((n) => n.startsWith('solitaire-') && n !== CACHE).map((n) => caches.delete(n)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // Any address of the page (a query holds the game's choices) is the page.
  const name = request.mode === 'navigate' ? 'index.html' : url.pathname.slice(scope.pathname.length);
  if (!(name in FILES)) return;  // not a file of the page: the network, as without a worker
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(name);
    if (hit) return hit;
    // The browser dropped the copy: the server's file, when it is still this build's.
    try {
      const fresh = await fetchOwn(name);
      cache.put(name, fresh.clone());
      return fresh;
    } catch (e) {
      return new Response(String(e.message || e), {status: 503, headers: {'content-type': 'text/plain'}});
    }
  })());
});
