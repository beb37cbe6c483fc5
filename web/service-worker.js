// Keeps the site's own files, as one build made them, so that the game opens and plays without
// the network; nothing else is kept, and nothing about the player. The build writes in each
// file's SHA-256 digest and a version named after them all, so that each build has a worker
// of its own, which the browser installs as an update.
//
// Each version keeps its files in a cache of its own, named after it, from files checked
// against their digests, so that a server or a proxy that still hands out a file of another
// version keeps the version from being kept at all. A cache is whole once it holds the
// version's own worker script, put in last with the time it was kept, which lists the rest.
//
// A page is served from one version alone: the newest kept whole when the page is opened.
// Opening it first asks the server for its worker script, and keeps a newer version that the
// server names there, so that an update is served on the next visit, whole, even before the
// browser has installed its worker; without the network, or with one too slow, the newest
// version at hand serves. A newer worker takes over once no page of this one is left, or at
// the next opening of the page when none is; it then removes the caches of older versions.

const version = '@SITE_VERSION@';
const digests = @SITE_DIGESTS@;
const cacheName = 'quatrolle-' + version;
const script = 'service-worker.js';

// How long opening the page waits for the server's worker script, and then for a newer
// version's files.
const checkWait = 2000;
const keepWait = 10000;

// The cache each page opened by this worker is served from, by the page's client id.
const servedFrom = new Map();

const hex = (bytes) =>
    Array.from(new Uint8Array(bytes), (b) => b.toString(16).padStart(2, '0')).join('');

const within = (promise, milliseconds) => Promise.race([
    promise,
    new Promise((resolve, reject) => setTimeout(() => reject(new Error('late')), milliseconds))
]);

// The version and the files that a worker script names, as the build writes them in.
function versionOf(text) {
    const named = /^const version = '([0-9a-f]+)';$/m.exec(text);
    const files = /^const digests = (\{[^}]*\});$/m.exec(text);
    return named && files ? {version: named[1], digests: JSON.parse(files[1])} : null;
}

// Keeps a version's files in its cache: those it lacks are fetched from the server and
// checked, all of them before any is put in, and its worker script last, unless the version
// was kept whole before.
async function keep(text) {
    const kept = versionOf(text);
    const cache = await caches.open('quatrolle-' + kept.version);
    const lacking = [];
    for (const name of Object.keys(kept.digests)) {
        if (!(await cache.match(name))) {
            lacking.push(name);
        }
    }
    const fetched = await Promise.all(lacking.map(async (name) => {
        // Asked of the server whole, not checked with it against the browser's cache: that
        // may hold the file of another version, which a server that goes by the time a file
        // was written calls unchanged when both were written within the same second.
        const response = await fetch(name, {cache: 'reload'});
        const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
        if (!response.ok || hex(digest) != kept.digests[name]) {
            throw new Error(name + ' is not the file of version ' + kept.version);
        }
        return [name, response];
    }));
    await Promise.all(fetched.map(([name, response]) => cache.put(name, response)));
    if (!(await cache.match(script))) {
        await cache.put(script, new Response(text, {
            headers: {'Content-Type': 'text/javascript', 'Kept-At': String(Date.now())}
        }));
    }
}

// The names of the caches kept whole, in the order they were kept.
async function wholeCaches() {
    const whole = [];
    for (const name of (await caches.keys()).filter((n) => n.startsWith('quatrolle-'))) {
        const cache = await caches.open(name);
        const listed = await cache.match(script);
        const kept = listed && versionOf(await listed.clone().text());
        if (kept && name == 'quatrolle-' + kept.version) {
            const found = await Promise.all(Object.keys(kept.digests).map((f) => cache.match(f)));
            if (found.every((response) => response)) {
                whole.push({name: name, at: Number(listed.headers.get('Kept-At'))});
            }
        }
    }
    return whole.sort((a, b) => a.at - b.at).map((cache) => cache.name);
}

self.addEventListener('install', (event) => event.waitUntil((async () => {
    const response = await fetch(script, {cache: 'reload'});
    const text = await response.text();
    if (versionOf(text)?.version != version) {
        throw new Error('the server names another version than ' + version);
    }
    await keep(text);
})()));

// The versions kept before this one go; those that a page kept since stay.
self.addEventListener('activate', (event) => event.waitUntil((async () => {
    const whole = await wholeCaches();
    for (const name of whole.slice(0, Math.max(0, whole.indexOf(cacheName)))) {
        await caches.delete(name);
    }
})()));

self.addEventListener('message', (event) => {
    if (event.data == 'take over') {
        self.skipWaiting();
    }
});

// The cache that a page opened now is served from: the version the server names, once it is
// kept whole, else the newest kept.
async function newestCache() {
    let offered = null;
    try {
        const response = await within(fetch(script, {cache: 'reload'}), checkWait);
        const text = response.ok ? await within(response.text(), checkWait) : '';
        offered = versionOf(text);
        if (offered && offered.version != version) {
            await within(keep(text), keepWait);
        }
    } catch {
        // Without the network, or with one too slow, the versions kept serve.
    }
    // A newer worker waits while pages of this one are left, which may still be loading
    // their files from this one; with none left it takes over now.
    const waiting = self.registration.waiting;
    if (waiting && (await self.clients.matchAll()).length == 0) {
        waiting.postMessage('take over');
    }
    const whole = await wholeCaches();
    if (offered && whole.includes('quatrolle-' + offered.version)) {
        return 'quatrolle-' + offered.version;
    }
    return whole.length > 0 ? whole[whole.length - 1] : cacheName;
}

async function serve(event, name) {
    let from = servedFrom.get(event.clientId);
    if (event.request.mode == 'navigate') {
        from = await newestCache();
        for (const id of servedFrom.keys()) {
            if (!(await self.clients.get(id))) {
                servedFrom.delete(id);
            }
        }
        servedFrom.set(event.resultingClientId, from);
    } else if (!from) {
        const whole = await wholeCaches();
        from = whole.length > 0 ? whole[whole.length - 1] : cacheName;
    }
    const kept = await (await caches.open(from)).match(name);
    return kept || fetch(event.request);
}

self.addEventListener('fetch', (event) => {
    const scope = self.registration.scope;
    const url = new URL(event.request.url);
    const path = url.origin + url.pathname;
    if (event.request.method != 'GET' || !path.startsWith(scope)) {
        return;
    }
    const name = path.slice(scope.length) || 'index.html';
    // Only the site's page is opened from what is kept; any other page of the server comes
    // from the network, as without the worker.
    if (event.request.mode == 'navigate' && name != 'index.html') {
        return;
    }
    event.respondWith(serve(event, name).catch(() => fetch(event.request)));
});
