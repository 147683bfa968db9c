// Keeps the site, so that the game plays with no network once it has been
// visited. The version is the site's own (a digest of its files, written
// here when the site is made): a new site is a new worker, which keeps the
// new files and drops the old ones, and the next load is the new site.
'use strict';

var VERSION = '@VERSION@';
var FILES = [@FILES@];
var CACHE = 'versie4_oef4-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(
    caches
      .open(CACHE)
      .then(function (cache) {
        return cache.addAll(FILES);
      })
      .then(function () {
        return self.skipWaiting();
      })
  );
});

self.addEventListener('activate', function (event) {
  event.waitUntil(
    caches
      .keys()
      .then(function (names) {
        return Promise.all(
          names
            .filter(function (name) {
              return name.indexOf('versie4_oef4-') === 0 && name !== CACHE;
            })
            .map(function (name) {
              return caches.delete(name);
            })
        );
      })
      .then(function () {
        return self.clients.claim();
      })
  );
});

// The site's own files from what is kept; anything else as the network
// has it.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches.open(CACHE).then(function (cache) {
      return cache.match(event.request, { ignoreSearch: true }).then(function (kept) {
        return kept || fetch(event.request);
      });
    })
  );
});
