// Keeps the page and the programs for use without the network: installed at the first visit,
// it stores every file of the page under the build's version, and from then on answers from
// that store, the network only for what it does not hold. A new build has a new version: the
// browser installs it beside the old one, which it removes once the new one has taken over.
"use strict";

const VERSION = "@PC_WEB_VERSION@";
const FILES = [@PC_WEB_FILES@];
const STORE = "pc-web-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(STORE).then((cache) => cache.addAll(["./", ...FILES]))
                      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
      names.filter((n) => n.startsWith("pc-web-") && n !== STORE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // index.html?run=NAME&keys=... is the page itself.
  const ignoreSearch = request.mode === "navigate";
  event.respondWith(caches.open(STORE)
      .then((cache) => cache.match(request, { ignoreSearch }))
      .then((stored) => stored || fetch(request)));
});
