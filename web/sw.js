// The page's service worker: offline play and the install. The build writes its version (a hash
// of the page's files) and the list of those files below.
//
// - The page's files (page, script, worker, wasm, data with the first song, manifest, icons) are
//   copied into a cache named after the build when it installs; a new build is a new worker
//   with a new cache, and the caches of older builds are deleted once it takes over.
// - Each level file that downloads is kept in the levels cache, which outlives builds: a song
//   bought once plays offline. A level that never downloaded fails offline as any download
//   without a connection does, and the game says so.
// - Online, every request goes to the server first (a file the browser has costs a 304), so a
//   page never mixes the files of two builds; the caches answer when the server cannot.
'use strict';

const VERSION = '@VT_WEB_VERSION@';
const PRECACHE = [@VT_WEB_PRECACHE@];
const PREFIX = 'velotunnel-';
const PAGE_CACHE = PREFIX + 'page-' + VERSION;
const LEVEL_CACHE = PREFIX + 'levels-1';
const LEVEL = /^\/datalevel_[A-Za-z0-9_-]+$/;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(PAGE_CACHE);
    // Revalidated, not refetched: the browser's HTTP cache has them from the page's own load.
    await cache.addAll(PRECACHE.map((url) => new Request(url, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== PAGE_CACHE && name !== LEVEL_CACHE)
        await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function fromPageCache(request) {
  const cache = await caches.open(PAGE_CACHE);
  // The page is one document, whatever its address says after the path (automation, options).
  if (request.mode === 'navigate') return cache.match('./');
  return cache.match(request, { ignoreSearch: true });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const level = LEVEL.test(url.pathname);
  event.respondWith((async () => {
    try {
      const response = await fetch(request);
      if (level && response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(LEVEL_CACHE).then((c) => c.put(url.pathname, copy)));
      }
      return response;
    } catch (offline) {
      const kept = level ? await caches.match(url.pathname, { cacheName: LEVEL_CACHE })
                         : await fromPageCache(request);
      if (kept) return kept;
      throw offline;  // what the page would have seen without this worker
    }
  })());
});
