"""Measures the page in headless Chromium; asserts nothing.

Usage: measure.py SITE WINDOW_PIXELS
  Prints the page's transfer (its HTML, CSS, script and module, compressed with gzip as a
  server would send them, and apart the worker that the page fetches once it has loaded),
  and for several viewports the time of a fall to the bottom row (35 pauses of 15 ms:
  525 ms) and the work of each frame of the fall (from the program's waking to its pixels on
  the canvas), read from the tests' counters (counters.py). performance.now() counts in steps
  of 0.1 ms here.
"""

import gzip
import json
import os
import sys
import time

from browser import Browser, Server
from counters import counted
from page_test import Page

VIEWPORTS = ((688, 408, 1), (1920, 1080, 1), (3840, 2160, 1), (1920, 1080, 2))


def gzipped(site, name):
    with open(os.path.join(site, name), "rb") as f:
        return len(gzip.compress(f.read(), 9))


def transfer(site):
    total = 0
    for name in ("index.html", "quatrolle.css", "quatrolle.js", "quatrolle.wasm"):
        size = gzipped(site, name)
        print("%-16s %7.1f KB gzipped" % (name, size / 1000))
        total += size
    print("%-16s %7.1f KB gzipped" % ("page", total / 1000))
    # Fetched once the page has loaded, to keep the site's files.
    worker = gzipped(site, "service-worker.js")
    print("%-16s %7.1f KB gzipped, after the page" % ("worker", worker / 1000))
    print("%-16s %7.1f KB gzipped" % ("page and worker", (total + worker) / 1000))


def falls(page, width, height, ratio):
    browser = page.browser
    browser.set_viewport(width, height, ratio)
    time.sleep(1)
    page.resized(width, height, ratio)
    durations, costs = [], []
    for column in range(7):
        before = browser.evaluate("window.quatrolle.frames")
        page.play(column)
        page.settle()
        count, times, work = json.loads(browser.evaluate(
            "JSON.stringify([window.quatrolle.frames, window.quatrolle.times,"
            " window.quatrolle.costs])"))
        times, work = times[before - count:], work[before - count:]
        # After the release: the strip's disc erased, the 11 frames of the fall, then the
        # move counter, the turn and the strip's disc for the next player.
        start = len(times) - 15
        durations.append(round(times[start + 12] - times[start]))
        costs += work[start + 1:start + 12]
    costs.sort()
    print("%4dx%-4d at ratio %g: falls %s ms; frame work median %.1f ms, 90th %.1f ms, "
          "max %.1f ms (%d frames)" % (width, height, ratio, durations,
                                       costs[len(costs) // 2], costs[len(costs) * 9 // 10],
                                       costs[-1], len(costs)))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    site, program = sys.argv[1:]
    transfer(site)
    with counted(site) as folder:
        server = Server(folder)
        browser = Browser()
        try:
            for width, height, ratio in VIEWPORTS:
                page = Page(browser, server, program)
                falls(page, width, height, ratio)
        finally:
            browser.close()
            server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
