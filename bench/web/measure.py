"""Measures the time to the first frame of the game's page and of the web floor; asserts nothing.

Usage: measure.py GAME_SITE FLOOR_SITE [LOADS] [RATIO]
  Loads each page LOADS times (15 unless told), the two in turn, each time in a fresh tab
  with the browser's cache disabled, in a viewport of the game's client size (688 x 408) at
  device pixel ratio RATIO (1 unless told). The time of a load runs from the navigation's
  start to the first frame put on the canvas: window.quatrolle.firstFrameAt for the game,
  window.floorFirstFrame for the floor. Prints each page's median, and the game's over the
  floor's. performance.now() counts in steps of 0.1 ms here.
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))

from browser import Browser, Server  # noqa: E402

WIDTH, HEIGHT = 688, 408
PAGES = (("game", "window.quatrolle && window.quatrolle.firstFrameAt"),
         ("floor", "window.floorFirstFrame"))


def first_frame(browser, url, expression, ratio):
    """Opens the url in a new tab and returns when its first frame came, in ms."""
    target = browser.send("Target.createTarget", session=False, url="about:blank")["targetId"]
    browser.session = browser.send("Target.attachToTarget", session=False, targetId=target,
                                   flatten=True)["sessionId"]
    try:
        browser.send("Network.enable")
        browser.send("Network.setCacheDisabled", cacheDisabled=True)
        browser.set_viewport(WIDTH, HEIGHT, ratio)
        browser.send("Page.enable")
        browser.send("Page.navigate", url=url)
        return browser.wait_for(expression, timeout=30, interval=0.01)
    finally:
        browser.session = None
        browser.send("Target.closeTarget", session=False, targetId=target)
        browser.events.clear()


def main():
    if not 3 <= len(sys.argv) <= 5:
        print(__doc__, file=sys.stderr)
        return 2
    sites = dict(zip(("game", "floor"), sys.argv[1:3]))
    loads = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    ratio = float(sys.argv[4]) if len(sys.argv) > 4 else 1
    servers = {name: Server(folder) for name, folder in sites.items()}
    browser = Browser("/usr/bin/chromium")
    times = {name: [] for name in sites}
    try:
        # One load of each first, not counted, so that neither page is the one that finds the
        # browser's processes cold.
        for name, expression in PAGES:
            first_frame(browser, servers[name].origin + "/index.html", expression, ratio)
        for _ in range(loads):
            for name, expression in PAGES:
                times[name].append(first_frame(
                    browser, servers[name].origin + "/index.html", expression, ratio))
    finally:
        browser.close()
        for server in servers.values():
            server.close()
    medians = {}
    for name, _ in PAGES:
        medians[name] = statistics.median(times[name])
        print("%-5s first frame: median %6.1f ms, min %6.1f, max %6.1f (%d loads at ratio %g)"
              % (name, medians[name], min(times[name]), max(times[name]), loads, ratio))
    print("game / floor: %.2f (goal: at most 1.2)" % (medians["game"] / medians["floor"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
