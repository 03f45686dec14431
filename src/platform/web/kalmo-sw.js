// The page's service worker: the site's files are cached when it is first
// visited, and every request is answered from the network while there is
// one (refreshing the copy), else from the copy, so that the editor starts
// and works with the network gone.
'use strict';

const CACHE = 'kalmo';
const FILES = ['./', 'index.html', 'kalmo-page.js', 'kalmo.js', 'kalmo.wasm', 'kalmo.webmanifest',
               'kalmo-48.png', 'kalmo-256.png', 'manual.txt'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(event.request, copy)));
    }
    return response;
  }).catch(() => caches.match(event.request, { ignoreSearch: true }).then((cached) => cached || Response.error())));
});
