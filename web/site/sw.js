// Offline play that keeps a build whole. Each build has a cache of its own, filled at install and
// holding its page only once every file the page names is in: that is what "whole" means, and
// the worker of a build is active only once its cache is whole. What the network answers is
// never trusted over that copy:
// - a file whose name carries its content's hash comes from any cache first; a missing one is
//   fetched once and kept only if it is that file (status, type, length and the hash itself);
// - the page comes from the network within a few seconds when the answer is a good page, else
//   from this build's cache; it is never stored outside the install;
// - the poster, the icons and the manifest come from the cache, refreshed by the next build's
//   install.
// An older build's cache goes once no open page reports that build (an open page of it may still
// be streaming its pack from it).
"use strict";
const BUILD = "@VERSION@";
const CACHE = "trelvask-" + BUILD;
const PAGE = "./";
const FILES = @FILES@;
// build_site.py names a file NAME.HASH.EXT, HASH the first digits of its content's SHA-256.
const HASHED = /\.([0-9a-f]{@HASH_DIGITS@})\.[a-z]+$/;
const PAGE_MS = 3000; // the network's page, past which the cached one is served
const ASK_MS = 2000; // an open page that does not say its build in this time keeps every cache

const TYPES = [
  [/\.js$/, /javascript/],
  [/\.wasm$/, /^application\/wasm/],
  [/\.png$/, /^image\/png/],
  [/\.webmanifest$/, /json/],
  // The game's data and pack carry their hash: any type but a host's page.
  [/\.(data|pack)$/, /^(?!text\/html)/],
];

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

/// The answer kept as the page sees it: the body as a whole, its real length, no transfer
/// encoding (the body is already decoded, so the transfer's own headers would lie about it).
function kept(response, body) {
  const headers = new Headers(response.headers);
  headers.delete("Content-Encoding");
  headers.set("Content-Length", String(body.byteLength));
  return new Response(body, { status: response.status, statusText: response.statusText, headers });
}

/// `response` as a copy to keep if it is the file `name` names, else throws saying why. A page
/// must be the game's; `build`, when given, the build it must name.
async function intact(name, response, build) {
  if (response.status !== 200) throw new Error(name + ": " + response.status);
  const type = response.headers.get("Content-Type") || "";
  const page = name === PAGE || name.endsWith("index.html");
  const expected = page ? /^text\/html/ : (TYPES.find(([file]) => file.test(name)) || [null, /^/])[1];
  if (!expected.test(type)) throw new Error(name + ": answered as " + (type || "no type"));
  const body = await response.arrayBuffer(); // a connection cut short throws here
  const length = response.headers.get("Content-Length");
  if (length !== null && !response.headers.get("Content-Encoding") && Number(length) !== body.byteLength) {
    throw new Error(name + ": " + body.byteLength + " of " + length + " bytes");
  }
  const hash = HASHED.exec(name);
  if (hash && !hex(await crypto.subtle.digest("SHA-256", body)).startsWith(hash[1])) {
    throw new Error(name + ": its bytes are not the file its name says");
  }
  // The game's page names its build (a host's own page of 200 is not the game).
  if (page && !new TextDecoder().decode(body).includes('window.trelvaskBuild = {"id": "' + (build || ""))) {
    throw new Error(name + (build ? ": not the page of build " + build : ": not the game's page"));
  }
  return kept(response, body);
}

const fetchFresh = (name) => fetch(name, { cache: "no-cache" });

/// A copy of `name` to keep: a hashed file from another build's cache when it holds it whole (an
/// earlier worker may have kept anything), else the network's.
async function copyOf(name) {
  const elsewhere = HASHED.test(name) ? await caches.match(name) : undefined;
  const copy = elsewhere && await intact(name, elsewhere).catch(() => null);
  return copy || intact(name, await fetchFresh(name));
}

/// This build's copy, filled where an earlier attempt stopped. The page goes in last.
async function fill() {
  const cache = await caches.open(CACHE);
  await Promise.all(FILES.filter((f) => f !== PAGE).map(async (name) => {
    if (!(await cache.match(name))) await cache.put(name, await copyOf(name));
  }));
  await cache.put(PAGE, await intact(PAGE, await fetchFresh(PAGE), BUILD));
}

self.addEventListener("install", (event) => {
  // A failed install leaves the worker that was there, and this build's cache unwhole.
  event.waitUntil(fill().then(() => self.skipWaiting()));
});

/// The build an open page says it runs, or undefined when it does not say in time.
function buildOf(client) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    const timer = setTimeout(resolve, ASK_MS);
    channel.port1.onmessage = (e) => { clearTimeout(timer); resolve(e.data && e.data.build); };
    client.postMessage({ ask: "build" }, [channel.port2]);
  });
}

/// Deletes the other builds' caches no open page runs on (`leaving` is a page on its way out).
async function sweep(leaving) {
  const reg = self.registration;
  if (reg.installing || reg.waiting) return; // a newer build is filling its cache: not now
  const pages = (await self.clients.matchAll({ type: "window", includeUncontrolled: true })).filter((c) => c.id !== leaving);
  const open = await Promise.all(pages.map(buildOf));
  if (open.includes(undefined)) return; // a page that did not say: asked again at the next
  const stale = (await caches.keys()).filter((k) => k.startsWith("trelvask-") && k !== CACHE && !open.includes(k.slice(9)));
  await Promise.all(stale.map((k) => caches.delete(k)));
}

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim()
    .then(() => self.clients.matchAll({ type: "window", includeUncontrolled: true }))
    .then((pages) => pages.forEach((p) => p.postMessage({ offline: BUILD })))
    .then(() => sweep()));
});

// A page says which build it runs when it opens and when it goes for good.
self.addEventListener("message", (event) => {
  const m = event.data || {};
  if (m.opened || m.closed) event.waitUntil(sweep(m.closed && event.source ? event.source.id : undefined));
});

const wait = (ms) => new Promise((resolve) => setTimeout(() => resolve(null), ms));

/// The network's page when it comes within PAGE_MS and is a good page, else the cached one;
/// with none cached, whatever the network answers.
async function page(request) {
  const cached = await caches.open(CACHE).then((c) => c.match(PAGE));
  const network = fetch(request).then((r) => intact(PAGE, r.clone()).catch(() => {
    if (cached) return null;
    return r; // nothing better to show
  }));
  if (!cached) return network;
  const answer = await Promise.race([network.catch(() => null), wait(PAGE_MS)]);
  return answer || cached;
}

/// A file that never changes: from a cache, else fetched once and kept only when whole.
async function hashed(event, name) {
  const hit = await caches.match(event.request, { ignoreSearch: true });
  if (hit) return hit;
  const response = await fetch(event.request);
  const copy = response.clone();
  event.waitUntil(intact(name, copy).then((c) => caches.open(CACHE).then((cache) => cache.put(name, c)), () => {}));
  return response;
}

/// The poster, the icons, the manifest: this build's copy, else another's, else the network.
async function ownFile(request, name) {
  const hit = (await caches.open(CACHE).then((c) => c.match(name))) || (await caches.match(request, { ignoreSearch: true }));
  return hit || fetch(request);
}

const OWN = new Set(FILES);
self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (request.method !== "GET" || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = url.pathname.slice(scope.pathname.length);
  if (name === "" || name === "index.html") event.respondWith(page(request));
  else if (HASHED.test(name)) event.respondWith(hashed(event, name));
  else if (OWN.has(name)) event.respondWith(ownFile(request, name));
  // Anything else (a test's script, the worker itself) is the network's alone.
});
