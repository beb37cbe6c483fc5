"""The page as an app: installable, played without the network after one visit, and updated
whole on the next visit: the cases that page_test.py runs beside its own, in each engine that
can be driven to play them.

The network is taken away by stopping the test's server, so that the page and its worker both
meet a refused connection at the page's address, as without any network. Another version of
the site is the one served with a mark added to each file the page loads, and its page and
worker written again by the build's own script (counters.write); the server then serves it at
the same address.
"""

import os
import shutil
import tempfile
import time

import counters
from browser import Browser, Unsupported

class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def worker_keeps_the_site(page, timeout=30):
    """Waits until the site's worker is active, its files kept."""
    if not page.browser.evaluate("'serviceWorker' in navigator && isSecureContext"):
        raise Unsupported("this browser runs no service worker for the page")
    try:
        page.browser.wait_for(
            "Promise.race([navigator.serviceWorker.ready.then(() => true),"
            " new Promise((resolve) => setTimeout(() => resolve(false), 200))])", timeout)
    except TimeoutError:
        raise Failure("the site's worker did not become active")


# Every URL that the page's origin keeps in its caches.
KEPT = """(async () => {
    const urls = [];
    for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) {
            urls.push(name + ' ' + request.url);
        }
    }
    return urls;
})()"""


def next_visit(page):
    """Opens the page again in the same tab."""
    return type(page)(page.browser, page.server, page.program)


def kept(page):
    return page.browser.evaluate(KEPT)


# The maskable icon that the manifest names: its size, its pixels that are not opaque, and
# those more than a pixel beyond the safe zone, the circle whose radius is two fifths of the
# side, that are not of the colour there.
MASKABLE = """(async () => {
    const manifest = await (await fetch('manifest.webmanifest')).json();
    const icon = manifest.icons.find((i) => i.purpose == 'maskable');
    if (!icon) {
        return null;
    }
    const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
    const size = bitmap.width;
    const context = new OffscreenCanvas(size, bitmap.height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const pixels = context.getImageData(0, 0, size, bitmap.height).data;
    const safe = 0.4 * size + 1;
    let beyond = null, other = 0, transparent = 0;
    for (let y = 0; y < bitmap.height; y++) {
        for (let x = 0; x < size; x++) {
            const at = 4 * (y * size + x);
            transparent += pixels[at + 3] != 255;
            const dx = x + 0.5 - size / 2, dy = y + 0.5 - bitmap.height / 2;
            if (dx * dx + dy * dy > safe * safe) {
                const colour = pixels.slice(at, at + 3).join();
                beyond = beyond || colour;
                other += colour != beyond;
            }
        }
    }
    return {sizes: icon.sizes, size: [size, bitmap.height], transparent: transparent,
            other: other};
})()"""


def installable(page):
    """Chromium finds nothing that keeps the page from being installed, and the home screen's
    icon keeps whatever lies beyond its safe zone plain."""
    browser = page.browser
    if not isinstance(browser, Browser):
        raise Unsupported("only Chromium tells whether a page can be installed")
    worker_keeps_the_site(page)
    errors = browser.send("Page.getInstallabilityErrors")["installabilityErrors"]
    check(errors == [], "the page cannot be installed: %s" % errors)
    icon = browser.evaluate(MASKABLE)
    check(icon is not None, "the manifest names no maskable icon")
    check(icon["transparent"] == 0 and icon["other"] == 0 and
          icon["sizes"] == "%dx%d" % tuple(icon["size"]),
          "the maskable icon is not opaque and plain beyond its safe zone: %s" % icon)


def plays_offline_after_one_visit(page):
    """After one visit, the page opens again without the network, and plays."""
    worker_keeps_the_site(page)
    page.server.close()
    page = next_visit(page)
    check(page.browser.evaluate("navigator.serviceWorker.controller !== null"),
          "the site's worker does not serve the page")
    page.play(3)
    page.settle()
    check(page.matches(["p3"], "board", "strip"), "no move plays without the network")


# What marks each file of another version, how it is added to the file, and how the page
# reads it: the module is compiled anew from what the worker serves the page, and holds the
# mark as a custom section of its own.
SECTION = b"site-version"
MARKS = {
    "index.html": (lambda data: data.replace(b"<head>", b'<head>\n<meta name="site-version" '
                                                       b'content="2">', 1),
                   "document.querySelector('meta[name=\"site-version\"]')?.content"),
    "quatrolle.css": (lambda data: data + b"\n:root { --site-version: 2; }\n",
                      "getComputedStyle(document.documentElement)"
                      ".getPropertyValue('--site-version').trim()"),
    "quatrolle.js": (lambda data: data + b"\nwindow.siteVersion = '2';\n",
                     "window.siteVersion"),
    "quatrolle.wasm": (lambda data: data + bytes([0, len(SECTION) + 2, len(SECTION)]) +
                       SECTION + b"2",
                       "(async () => new TextDecoder().decode(WebAssembly.Module.customSections("
                       "await WebAssembly.compile(await (await fetch('quatrolle.wasm'))"
                       ".arrayBuffer()), 'site-version')[0]))()"),
}


def another_version(site, folder):
    """Writes the site with a mark in each file the page loads, and its page and worker
    written anew for them, each file with the time of the one it replaces, as a copy that
    keeps those times would: a server that goes by them then calls every file unchanged.
    Returns the new version."""
    version = counters.write(site, folder,
                             lambda name, data: MARKS[name][0](data) if name in MARKS else data)
    for name in os.listdir(folder):
        if os.path.exists(os.path.join(site, name)):
            written = os.stat(os.path.join(site, name))
            os.utime(os.path.join(folder, name), ns=(written.st_atime_ns, written.st_mtime_ns))
    return version


# Whether the browser has installed a newer worker, which waits to take over.
NEWER_WORKER = "navigator.serviceWorker.getRegistration().then((r) => r.waiting !== null)"


def an_update_is_served_whole_on_the_next_visit(page):
    """Rebuilt with other files, the site is served whole in its new version on the next
    visit; once the new version's worker has taken over, the older version's files are no
    longer kept."""
    worker_keeps_the_site(page)
    check(not any(page.browser.evaluate(read) for _, read in MARKS.values()),
          "the first version carries a mark already")
    folder = tempfile.mkdtemp(prefix="quatrolle-site-")
    try:
        version = another_version(page.server.folder, folder)
        page.server.serve(folder)
        page = next_visit(page)
        for name, (_, read) in MARKS.items():
            check(page.browser.evaluate(read) == "2", "%s is not of the new version" % name)
        page.play(2)
        page.settle()
        check(page.matches(["p2"], "board", "strip"), "no move plays in the new version")
        # The browser installs the new worker after the visit; it takes over once no page of
        # the older one is left, at the latest when the site is opened again.
        page.browser.wait_for(NEWER_WORKER, timeout=30)
        page.browser.navigate("about:blank")
        page.browser.wait_for("location.href == 'about:blank'")
        page = next_visit(page)
        deadline = time.monotonic() + 10
        while {entry.split()[0] for entry in kept(page)} != {"quatrolle-" + version}:
            check(time.monotonic() < deadline, "the caches hold %s" % kept(page))
            time.sleep(0.1)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


CASES = {f.__name__: f for f in (
    installable, plays_offline_after_one_visit, an_update_is_served_whole_on_the_next_visit)}
