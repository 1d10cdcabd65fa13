// Offline play: every file of the page is cached at install; the network is asked first (so a
// new build shows at once) and the cache answers when there is no network.
"use strict";
const CACHE = "trelvask-@VERSION@";
const FILES = @FILES@;

// Kept as the page sees it: the body is already decoded, so the transfer's own headers
// (compression, compressed length) would lie about it when the cache answers.
function plain(response) {
  const headers = new Headers(response.headers);
  headers.delete("Content-Encoding");
  headers.delete("Content-Length");
  return response.blob().then((body) => new Response(body, { status: response.status, statusText: response.statusText, headers }));
}

function keep(cache, request, response) {
  return plain(response).then((copy) => cache.put(request, copy));
}

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(FILES.map((file) => fetch(file, { cache: "no-cache" }).then((response) => {
      if (!response.ok) throw new Error(file + ": " + response.status);
      return keep(cache, file, response);
    }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("trelvask-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok && response.type === "basic") {
          const copy = response.clone();
          caches.open(CACHE).then((c) => keep(c, request, copy));
        }
        return response;
      })
      .catch(() => caches.match(request, { ignoreSearch: true })
        .then((hit) => hit || Promise.reject(new Error("offline and not cached: " + request.url)))));
});
