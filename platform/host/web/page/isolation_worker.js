// The page's own service worker, for hosts that cannot send the two headers under which a
// browser gives a page shared memory between threads: it adds them to the site's own responses
// (within this worker's scope, on this origin) and does nothing else. Other requests are left
// to the browser untouched; nothing is cached or rewritten.
'use strict';

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

function isolated(response) {
  // Opaque answers (a redirect the browser follows itself) have no headers to add to.
  if (response.type === 'opaqueredirect' || response.status === 0) return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, {
    status: response.status, statusText: response.statusText, headers,
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (!request.url.startsWith(self.registration.scope)) return;
  // A request the browser may only answer from its cache is no fetch of ours to make.
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
  event.respondWith(fetch(request).then(isolated));
});
