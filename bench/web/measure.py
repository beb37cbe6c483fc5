"""Measures the time to the first frame of the game's page and of the web floor; asserts nothing.

Usage: measure.py GAME_SITE FLOOR_SITE [LOADS] [RATIO] [ENGINE]
  Loads each page LOADS times (15 unless told), the two in turn, each time in a fresh tab
  with the browser's cache bypassed, from an address of its own so that no worker of an
  earlier load serves it: a first visit. The viewport has the game's client size (688 x 408)
  at device pixel ratio RATIO (1 unless told). ENGINE is chromium (unless told) or firefox,
  each headless. The time of a load runs from the navigation's start to the first frame put
  on the canvas: window.quatrolle.firstFrameAt for the game, from the tests' counters
  (tests/web/counters.js), which the browser runs before each page's own scripts, so that the
  game's page is the one players load; window.floorFirstFrame for the floor. Prints each
  page's median, and the game's over the floor's. performance.now() counts in steps of 0.1 ms
  in Chromium, and of 1 ms or less in Firefox.
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))

import engines  # noqa: E402
from browser import Browser, Server  # noqa: E402

WIDTH, HEIGHT = 688, 408
with open(os.path.join(os.path.dirname(os.path.abspath(engines.__file__)), "counters.js")) as f:
    COUNTERS = f.read()
PAGES = (("game", "window.quatrolle && window.quatrolle.firstFrameAt"),
         ("floor", "window.floorFirstFrame"))


def first_frame(browser, url, expression, ratio):
    """Opens the url in a new tab and returns when its first frame came, in ms."""
    if isinstance(browser, Browser):
        target = browser.send("Target.createTarget", session=False,
                              url="about:blank")["targetId"]
        browser.session = browser.send("Target.attachToTarget", session=False,
                                       targetId=target, flatten=True)["sessionId"]
        try:
            browser.send("Network.enable")
            browser.send("Network.setCacheDisabled", cacheDisabled=True)
            browser.set_viewport(WIDTH, HEIGHT, ratio)
            browser.send("Page.enable")
            browser.run_at_start(COUNTERS)
            browser.send("Page.navigate", url=url)
            return browser.wait_for(expression, timeout=30, interval=0.01)
        finally:
            browser.session = None
            browser.send("Target.closeTarget", session=False, targetId=target)
            browser.events.clear()
    browser.context = browser.send("browsingContext.create", type="tab")["context"]
    try:
        browser.set_viewport(WIDTH, HEIGHT, ratio)
        browser.run_at_start(COUNTERS)
        browser.navigate(url)
        return browser.wait_for(expression, timeout=30, interval=0.01)
    finally:
        browser.send("browsingContext.close", context=browser.context)


def main():
    if not 3 <= len(sys.argv) <= 6:
        print(__doc__, file=sys.stderr)
        return 2
    sites = dict(zip(("game", "floor"), sys.argv[1:3]))
    loads = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    ratio = float(sys.argv[4]) if len(sys.argv) > 4 else 1
    engine = sys.argv[5] if len(sys.argv) > 5 else "chromium"
    state = engines.start(engine)
    browser = None
    times = {name: [] for name in sites}
    try:
        browser = engines.attach(state)
        if engine == "firefox":
            browser.send("network.setCacheBehavior", cacheBehavior="bypass")

        def load(name, expression):
            server = Server(sites[name])
            try:
                return first_frame(browser, server.origin + "/index.html", expression, ratio)
            finally:
                server.close()

        # One load of each first, not counted, so that neither page is the one that finds the
        # browser's processes cold.
        for name, expression in PAGES:
            load(name, expression)
        for _ in range(loads):
            for name, expression in PAGES:
                times[name].append(load(name, expression))
    finally:
        if browser is not None and engine == "firefox":
            browser.end()
        engines.stop(state)
    medians = {}
    for name, _ in PAGES:
        medians[name] = statistics.median(times[name])
        print("%-5s first frame: median %6.1f ms, min %6.1f, max %6.1f (%d loads at ratio %g "
              "in %s)" % (name, medians[name], min(times[name]), max(times[name]), loads,
                          ratio, engine))
    print("game / floor: %.2f (goal in Chromium: at most 1.2)"
          % (medians["game"] / medians["floor"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
