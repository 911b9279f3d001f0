// The page's service worker: it keeps the page, its code and its data in one cache named after
// the build, so that the game starts without the network after the first visit. A new build
// has a new name (scripts/build-web.sh writes it and the list of files below): the browser then
// installs it at the next visit, it fetches every file of the new build into a cache of its
// own, takes over at once and removes the old cache, and the page reloads once on the new build.
'use strict';

const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'barrowdeep-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Checked with the server, never taken unasked from the browser's HTTP cache: a file the
    // page has just downloaded costs a 304 answer, one of an older build comes anew.
    await cache.addAll(FILES.map((name) => new Request(name, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('barrowdeep-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The build's own files from its cache (the page's address without a file name is index.html);
// anything else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length) || 'index.html';
  if (!FILES.includes(name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(name);
    return hit || fetch(request);
  })());
});
