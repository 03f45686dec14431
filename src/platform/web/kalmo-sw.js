// The page's service worker: the site's files are cached when it is first
// visited, and every request is answered from the network while there is
// one (refreshing the copy), else from the copy, so that the editor starts
// and works with the network gone. A file is kept once, under its address
// without the query: `?font=NAME` names a font, not another page.
'use strict';

const CACHE = 'kalmo';
const FILES = ['./', 'index.html', 'kalmo-page.js', 'kalmo.js', 'kalmo.wasm', 'kalmo.webmanifest',
               'kalmo-48.png', 'kalmo-256.png', 'manual.txt'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

// Copies kept under an address with a query (by a worker before this one)
// are let go: the page is kept once.
self.addEventListener('activate', (event) => event.waitUntil(caches.open(CACHE)
  .then((cache) => cache.keys().then((requests) => Promise.all(
    requests.filter((request) => new URL(request.url).search).map((request) => cache.delete(request)))))
  .then(() => self.clients.claim())));

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const address = new URL(event.request.url);
  address.search = '';
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(address.href, copy)));
    }
    return response;
  }).catch(() => caches.match(address.href).then((cached) => cached || Response.error())));
});
