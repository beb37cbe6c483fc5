"""The page in a browser: one case in one engine per run, named on the command line.

Usage: page_test.py CASE ENGINE STATE SITE WINDOW_PIXELS
  ENGINE is chromium, firefox or webkit, and STATE the file in which engines.py noted the
  engine's running browser.
  SITE is the built page's folder (build-web/site), or "none" to skip with code 77.
  WINDOW_PIXELS is the native program that writes what the core paints at a size.
A case that the engine cannot be driven to play is skipped with code 77, and says why.

The page's pixels are compared with the native core's: the board view and the strip hold no
text, so at the same size and ratio they must match to the byte. Screenshots of failures are
left in the working directory, named web_<case>.<engine>.png.

The page is served with the tests' counters, which they read as window.quatrolle
(counters.py); the cases of a page that cannot run, and the one of the page that players
load, are served the built page as it is.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import app_cases
import counters
import device_cases
import engines
from browser import ELSEWHERE, Server, Unsupported

COLUMNS = 7
ROWS = 6
# The page's first size: the window as it was designed, and the ratios it is checked at.
WIDTH, HEIGHT = 688, 408


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Core:
    """What the native core paints at a size and ratio after some moves."""

    def __init__(self, program, width, height, ratio, moves):
        with tempfile.TemporaryDirectory() as folder:
            image = os.path.join(folder, "window.ppm")
            out = subprocess.run(
                [program, str(width), str(height), image, *moves], check=True, timeout=60,
                capture_output=True, text=True,
                env={**os.environ, "QUATROLLE_TEST_SCALE": str(ratio)}).stdout
            with open(image, "rb") as f:
                data = f.read()
        _, size, _, self.pixels = data.split(b"\n", 3)
        self.width, self.height = map(int, size.split())
        self.bounds = {}
        for line in out.splitlines():
            name, *numbers = line.split()
            self.bounds[name] = tuple(int(n) for n in numbers)

    def region(self, name):
        left, top, right, bottom = self.bounds[name]
        rows = []
        for y in range(top, bottom):
            start = (y * self.width + left) * 3
            rows.append(self.pixels[start:start + (right - left) * 3])
        return b"".join(rows)

    def pixel(self, x, y):
        start = (y * self.width + x) * 3
        return tuple(self.pixels[start:start + 3])

    def cell_centre(self, column, row):
        left, top, right, bottom = self.bounds["board"]
        return (left + (2 * column + 1) * (right - left) // (2 * COLUMNS),
                top + (2 * row + 1) * (bottom - top) // (2 * ROWS))


class Page:
    """The game's page in a browser, with the core's layout to point at it."""

    def __init__(self, browser, server, program, ratio=1, size=(WIDTH, HEIGHT)):
        self.browser = browser
        self.server = server
        self.program = program
        self.offset = 0
        browser.open(server.origin + "/", *size, ratio)
        self.resized(*size, ratio)

    def resized(self, width, height, ratio):
        """Follows a new viewport, of which the page made the window's size, where the
        canvas lies and the ratio the core paints at: the layout depends on the sizes the
        window had before."""
        self.fit = self.browser.evaluate("window.quatrolle.fit")
        if hasattr(self, "sizes"):
            self.sizes.append("s%dx%d" % (self.fit["width"], self.fit["height"]))
        else:
            self.first, self.sizes = (self.fit["width"], self.fit["height"]), []
        self.width, self.height, self.ratio = width, height, ratio
        self.core = self.expected([])

    def expected(self, moves):
        pixels = "d%dx%d" % tuple(self.fit["pixels"])
        return Core(self.program, *self.first, self.fit["ratio"],
                    self.sizes + [pixels] + list(moves))

    def to_page(self, x, y):
        """A point of the core's device pixels, which are the screen's, in the page's CSS
        pixels."""
        return (self.offset + self.fit["left"] + x / self.ratio,
                self.offset + self.fit["top"] + y / self.ratio)

    def strip_point(self, column):
        """A point over a column of the strip, in the page's CSS pixels."""
        left, top, right, bottom = self.core.bounds["strip"]
        return self.to_page(left + (2 * column + 1) * (right - left) / (2 * COLUMNS),
                            (top + bottom) / 2)

    def move(self, column):
        self.browser.move(*self.strip_point(column))

    def play(self, column, button="left"):
        self.browser.click(*self.strip_point(column), button)

    def frames(self):
        return self.browser.evaluate("window.quatrolle.frames")

    def settle(self, timeout=20):
        """Waits until the game's loop waits for input with nothing left to do, twice in a
        row with no frame between: a fall has ended."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            now = self.browser.evaluate("window.quatrolle.idle && window.quatrolle.frames")
            if now is not False and now == last:
                return
            check(time.monotonic() < deadline, "the game never came to rest")
            last = now
            time.sleep(0.05)

    def shown(self, name):
        return self.browser.canvas_pixels(*self.core.bounds[name])

    def shown_pixel(self, x, y):
        return tuple(self.browser.canvas_pixels(x, y, x + 1, y + 1))

    def box(self):
        return self.browser.evaluate(
            "(() => { const b = document.getElementById('box'); return b.open ? "
            "[document.getElementById('box-title').textContent, "
            "document.getElementById('box-text').textContent] : null; })()")

    def wait_for_box(self, timeout=20):
        return self.browser.wait_for(
            "document.getElementById('box').open && "
            "[document.getElementById('box-title').textContent, "
            "document.getElementById('box-text').textContent]", timeout)

    def matches(self, moves, *names):
        expected = self.expected(moves)
        return all(self.shown(name) == expected.region(name) for name in names)

    def click_element(self, id):
        """Clicks the middle of the element with the left button."""
        self.browser.click(*self.browser.evaluate(
            "(() => { const r = document.getElementById('%s').getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % id))

    def resize(self, width, height, ratio):
        """Gives the viewport a new size and ratio, and waits for the window to follow."""
        before = self.frames()
        self.browser.set_viewport(width, height, ratio)
        self.browser.wait_for("window.quatrolle.frames > %d" % before)
        self.settle()
        self.resized(width, height, ratio)


def play_moves(page, columns):
    for column in columns:
        page.play(column)
        page.settle()


# The cases.

def first_screen(page):
    check(page.browser.evaluate("document.title") == "Quatrolle 4: Par Tivor", "the page's title")
    check(page.matches([], "board", "strip"),
          "the first screen is not an empty board with the strip's disc over column 0")
    # "Joueur 1" is drawn in navy at the top right.
    left, top, right, bottom = page.core.bounds["strip"]
    turn = page.browser.canvas_pixels(right + 4, top, page.core.width, bottom)
    check(any(turn[i:i + 3] == bytes((0, 0, 128)) for i in range(0, len(turn), 3)),
          "no navy text in the turn panel")


def strip_follows_the_pointer(page):
    before = page.frames()
    page.move(3)
    page.browser.wait_for("window.quatrolle.frames > %d" % before)
    after_change = page.frames()
    # Moves within the column change nothing.
    x, y = page.strip_point(3)
    for dx in (-5, 0, 5):
        page.browser.move(x + dx, y)
    time.sleep(0.3)
    check(page.frames() == after_change, "the strip repainted without a change of column")
    check(after_change == before + 1, "a change of column presented %d frames"
          % (after_change - before))
    check(page.matches(["h3"], "strip"), "the strip's disc is not over column 3")


def fall(page):
    disc = page.expected(["p0"])
    empty_top = page.core.pixel(*page.core.cell_centre(0, 0))
    red = disc.pixel(*disc.cell_centre(0, 5))
    check(red != empty_top, "the landed disc looks like an empty cell")
    skipped = page.browser.evaluate("window.quatrolle.skipped")
    page.play(0)
    # The disc is seen in the air: in a row above the one it lands in. The column's line of
    # pixels through the cells' centres is read at once, so that a slow read on a busy
    # machine still catches one of the rows.
    x, top = page.core.cell_centre(0, 0)
    bottom = page.core.bounds["board"][3]
    in_air = set()
    deadline = time.monotonic() + 5
    while not in_air:
        check(time.monotonic() < deadline, "the disc was never seen in the air")
        line = page.browser.canvas_pixels(x, top, x + 1, bottom)
        in_air = {row for row in range(ROWS - 1)
                  if tuple(line[3 * (page.core.cell_centre(0, row)[1] - top):][:3]) == red}
    page.settle()
    check(page.matches(["p0"], "board", "strip"), "the board after the fall")
    check(page.browser.evaluate("window.quatrolle.skipped") == skipped,
          "a frame of the fall was replaced before the browser painted it")


def second_release_during_a_fall(page):
    page.play(0)
    time.sleep(0.1)
    page.play(3)
    page.settle()
    check(page.matches(["p0", "h3"], "board", "strip"),
          "a release during the fall was not ignored")


def win(page):
    play_moves(page, [0, 1, 0, 1, 0, 1])
    line_cell = page.core.cell_centre(0, 3)
    disc = page.shown_pixel(*line_cell)
    page.play(0)
    check(page.wait_for_box() == ["quatrolle", "le joueur: 1 à gagner"], "the box of a win")
    check(page.shown_pixel(*line_cell) != disc, "no line through the four")
    check(page.browser.evaluate("document.activeElement.id") == "box-ok",
          "the OK button has no focus")
    page.browser.key("Enter")
    page.browser.wait_for("!document.getElementById('box').open")
    page.settle()
    check(page.matches(["h0"], "board"), "no new game after OK")
    # Escape closes the box as well.
    play_moves(page, [0, 1, 0, 1, 0, 1])
    page.play(0)
    page.wait_for_box()
    page.browser.key("Escape")
    page.browser.wait_for("!document.getElementById('box').open")


# A full board without four of a colour in a row.
DRAW = [0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 2, 3, 2, 3, 2, 3, 3, 2, 3, 2, 3, 2,
        4, 5, 4, 5, 4, 5, 5, 4, 5, 4, 5, 4, 6, 6, 6, 6, 6, 6]


def draw(page):
    play_moves(page, DRAW[:-1])
    page.play(DRAW[-1])
    check(page.wait_for_box(timeout=30) == ["quatrolle", "égalité"], "the box of a draw")
    page.click_element("box-ok")
    page.browser.wait_for("!document.getElementById('box').open")
    page.settle()
    check(page.matches(["h6"], "board"), "no new game after the draw")


# A margin around the canvas, so that the pointer can leave it within the page.
MARGIN = 60


def leave_the_canvas(page):
    page.browser.evaluate("document.body.style.padding = '%dpx'" % MARGIN)
    page.offset = MARGIN


def left_button_captures(page):
    leave_the_canvas(page)
    x, y = page.strip_point(2)
    page.browser.move(x, y)
    page.browser.press(x, y, "left")
    # Off the canvas to the left: the strip follows to its first column.
    page.browser.move(MARGIN / 2, y)
    page.browser.release(MARGIN / 2, y, "left")
    page.settle()
    check(page.matches(["p0"], "board"), "the disc did not fall in the column last hovered")


def other_buttons_do_not_capture(page):
    leave_the_canvas(page)
    for button in ("right", "middle"):
        x, y = page.strip_point(2)
        page.browser.move(x, y)
        page.browser.press(x, y, button)
        page.browser.move(MARGIN / 2, y)
        page.browser.release(MARGIN / 2, y, button)
        page.settle()
        check(page.matches(["h2"], "board", "strip"),
              "a %s release off the canvas played" % button)
    # Over the strip, the right and the middle buttons play.
    page.play(4, "right")
    page.settle()
    page.play(5, "middle")
    page.settle()
    check(page.matches(["p4", "p5"], "board"), "the right and middle buttons do not play")


def side_buttons_play_nothing(page):
    url = page.browser.evaluate("location.href")
    for button in ("back", "forward"):
        x, y = page.strip_point(1)
        page.browser.press(x, y, button)
        page.browser.release(x, y, button)
    time.sleep(0.5)
    check(page.browser.evaluate("location.href") == url, "a side button left the page")
    check(page.matches(["h1"], "board"), "a side button played")


def follows_the_viewport(page):
    # Larger, then below the smallest size, where the window keeps it and is shown smaller:
    # the page never scrolls. WebKit's window is at least 447 pixels wide.
    for width, height in ((1000, 700), (460, 200)):
        page.resize(width, height, page.ratio)
        canvas = page.browser.evaluate(
            "[document.getElementById('window').width, document.getElementById('window').height]")
        check(canvas == [page.core.width, page.core.height],
              "at %dx%d the canvas is %s, the core's window %dx%d"
              % (width, height, canvas, page.core.width, page.core.height))
        check(page.matches([], "board", "strip"), "the layout at %dx%d" % (width, height))
        scrolls = page.browser.evaluate(
            "[document.scrollingElement.scrollWidth > innerWidth,"
            " document.scrollingElement.scrollHeight > innerHeight]")
        check(scrolls == [False, False], "the page scrolls at %dx%d" % (width, height))
    check(page.fit["width"] >= 492 and page.fit["height"] == 266,
          "below the smallest height the window is %s" % page.fit)


# The size each ratio is checked at after the first, beside the window's own.
SIZE_AT_RATIO = {1: (1280, 720), 1.5: (900, 500), 2: (700, 420)}


def pixels_match_the_core(page):
    """At the page's ratio, after a move at the first size and another at a second."""
    for plays, size in enumerate(((WIDTH, HEIGHT), SIZE_AT_RATIO[page.ratio]), start=1):
        if size != (page.width, page.height):
            page.resize(*size, page.ratio)
        page.play(3)
        page.settle()
        check(page.matches(["p3"] * plays, "board", "strip"),
              "the pixels at %dx%d and ratio %g" % (*size, page.ratio))


def ratio_changes(page):
    """The ratio changes as the page is zoomed, or moves to another monitor."""
    for plays, ratio in enumerate((2, 1.5), start=1):
        page.resize(*SIZE_AT_RATIO[ratio], ratio)
        page.play(3)
        page.settle()
        check(page.matches(["p3"] * plays, "board", "strip"),
              "the pixels after the ratio became %g" % ratio)


# Counts the violations of the page's policy, by a listener the policy does not govern.
COUNT_VIOLATIONS = ("window.addEventListener('securitypolicyviolation', () => {"
                    " window.policyViolations = (window.policyViolations || 0) + 1; })")


def privacy(page):
    browser = page.browser
    # The site's worker fetches the site's files once, to keep them.
    worker = browser.evaluate("'serviceWorker' in navigator && isSecureContext")
    if worker:
        app_cases.worker_keeps_the_site(page)
    asked = len(page.server.requests)
    loaded = browser.evaluate("performance.getEntriesByType('resource').length")
    play_moves(page, [0, 1, 2])
    check(page.server.requests[asked:] == [], "requests during the game: %s"
          % page.server.requests[asked:])
    check(browser.evaluate("performance.getEntriesByType('resource').length") == loaded,
          "the page fetched something during the game")
    check(browser.evaluate("document.cookie") == "", "a cookie was set")
    check(browser.evaluate("localStorage.length + sessionStorage.length") == 0,
          "something was stored")
    # The caches hold the site's own files, and nothing else.
    version, digests = counters.digests_of(page.server.folder)
    kept = sorted(app_cases.kept(page))
    check(kept == sorted("quatrolle-%s %s/%s" % (version, page.server.origin, name)
                         for name in [*digests, counters.WORKER] if worker),
          "the caches hold %s" % kept)
    origin = browser.evaluate("location.origin")
    fetched = browser.evaluate(
        "[...document.scripts].map((s) => s.src).concat("
        "performance.getEntriesByType('resource').map((e) => e.name))")
    check(fetched and all(s.startswith(origin + "/") for s in fetched),
          "something from elsewhere: %s" % fetched)
    policy = browser.evaluate(
        "document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
    check(policy == "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'",
          "the page's policy is %r" % policy)
    check(browser.evaluate("window.policyViolations || 0") == 0, "the policy was violated")


def back_and_forward(page):
    """Back to the page from another: the game goes on where it stood."""
    browser = page.browser
    play_moves(page, [0])
    # Only a page the browser kept, rather than loaded anew, still holds this mark.
    browser.evaluate("window.kept = true")
    browser.navigate(page.server.origin + ELSEWHERE)
    browser.wait_for("location.pathname == '%s' && document.readyState == 'complete'"
                     % ELSEWHERE)
    browser.back()
    browser.wait_for("location.pathname == '/' && document.readyState == 'complete'")
    check(browser.evaluate("window.kept === true"),
          "the browser loaded the page anew instead of showing the one it kept")
    check(page.matches(["p0"], "board"), "the board did not come back as it stood")
    page.play(1)
    page.settle()
    check(page.matches(["p0", "p1"], "board", "strip"), "no move plays after Back")


def leaving_for_good_ends_the_game(page):
    """A page left for good, not kept for Back, closes the window, and asks nothing."""
    play_moves(page, [0])
    page.browser.evaluate(
        "window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: false}))")
    page.browser.wait_for("document.getElementById('window').hidden")
    check(page.browser.close_page() == [], "closing the page asked to stay")


# Where a player may click while the box is open, and the key that then closes it.
CLICKS_IN_THE_BOX = (("box-text", "Enter"), ("box-title", "Escape"), ("beside", "Enter"))


def box_keeps_its_keys(page):
    for clicked, key in CLICKS_IN_THE_BOX:
        play_moves(page, [0, 1, 0, 1, 0, 1])
        page.play(0)
        page.wait_for_box()
        if clicked == "beside":
            page.browser.click(20, HEIGHT - 20)
        else:
            page.click_element(clicked)
        time.sleep(0.1)
        check(page.browser.evaluate("document.activeElement.id") == "box-ok",
              "a click on %s took the focus from OK" % clicked)
        page.browser.key(key)
        try:
            page.browser.wait_for("!document.getElementById('box').open", timeout=3)
        except TimeoutError:
            raise Failure("%s did not close the box after a click on %s" % (key, clicked))
        page.settle()
        check(page.matches(["h0"], "board"), "no new game after %s" % key)


def names_for_assistive_technology(page):
    browser = page.browser
    # The role img of the page, as the engines name it.
    check(browser.has_role("#window", "image", "Quatrolle 4: Par Tivor"),
          "the canvas is no picture named after the window")
    check(browser.has_role("#text-Panel3", "status"), "the player to move is no status")
    check(browser.evaluate("document.getElementById('window').getAttribute('aria-describedby')")
          == "text-Panel3", "the player to move does not describe the canvas")
    turn = "document.getElementById('text-Panel3').textContent"
    check(browser.evaluate(turn) == "Joueur 1", "the first player to move is not read")
    page.play(0)
    page.settle()
    check(browser.evaluate(turn) == "Joueur 2", "the second player to move is not read")


CASES = {f.__name__: f for f in (
    first_screen, strip_follows_the_pointer, fall, second_release_during_a_fall, win, draw,
    left_button_captures, other_buttons_do_not_capture, side_buttons_play_nothing,
    follows_the_viewport, ratio_changes, privacy, back_and_forward,
    leaving_for_good_ends_the_game, box_keeps_its_keys, names_for_assistive_technology)}
# The pixels are compared at each of these ratios, in cases of their own.
RATIOS = {"pixels_match_the_core_at_ratio_%g" % r: r for r in SIZE_AT_RATIO}
CASES.update({name: pixels_match_the_core for name in RATIOS})
# Phones, tablets, fractional ratios and fingers, in a module of their own.
CASES.update(device_cases.CASES)
RATIOS.update(device_cases.RATIOS)
# Installing, playing without the network and updating.
CASES.update(app_cases.CASES)


# Pages that cannot run: what is taken from them, and the line they show.
CANNOT_RUN = {
    "says_so_without_its_module": (
        "the module is missing", "Le jeu n’a pas pu se charger\u00a0: rechargez la page."),
    "says_so_without_webassembly": (
        "WebAssembly is missing", "Ce jeu a besoin de WebAssembly, que ce navigateur n’offre pas."),
    "says_so_without_scripts": (
        "scripts are off", "Ce jeu a besoin de JavaScript, que ce navigateur n’exécute pas ici."),
}


def says_so(case, browser, site):
    """Opens a page that cannot run; the line that says so is shown, the canvas is not."""
    missing, line = CANNOT_RUN[case]
    server = Server(site, ["quatrolle.wasm"] if missing == "the module is missing" else ())
    try:
        if missing == "WebAssembly is missing":
            browser.run_at_start("delete window.WebAssembly;")
        browser.set_viewport(WIDTH, HEIGHT, 1)
        if missing == "scripts are off":
            browser.without_scripts()
        browser.navigate(server.origin + "/")
        browser.wait_for("document.readyState == 'complete'")
        shown = ("[...document.querySelectorAll('.cannot-run')]"
                 ".filter((p) => p.offsetHeight > 0).map((p) => p.textContent)")
        try:
            browser.wait_for(shown + ".length > 0", timeout=10)
        except TimeoutError:
            raise Failure("nothing said so when %s" % missing)
        check(browser.evaluate(shown) == [line], "when %s the page says %s"
              % (missing, browser.evaluate(shown)))
        check(browser.evaluate("document.getElementById('window').hidden"),
              "the canvas shows when %s" % missing)
    finally:
        server.close()


def the_players_page_plays(browser, site, program):
    """The page as players load it, without the tests' counters, plays a move: the player to
    move changes."""
    server = Server(site)
    try:
        browser.set_viewport(WIDTH, HEIGHT, 1)
        browser.navigate(server.origin + "/")
        browser.wait_for("document.getElementById('window') &&"
                         " !document.getElementById('window').hidden", timeout=30)
        check(browser.evaluate("window.quatrolle === undefined && !('observer' in Module)"),
              "the players' page carries the tests' counters")
        left, top, right, bottom = Core(program, WIDTH, HEIGHT, 1, []).bounds["strip"]
        corner = browser.evaluate(
            "(() => { const r = document.getElementById('window').getBoundingClientRect();"
            " return [r.left, r.top]; })()")
        browser.click(corner[0] + left + (right - left) / (2 * COLUMNS),
                      corner[1] + (top + bottom) / 2)
        try:
            browser.wait_for("document.getElementById('text-Panel3').textContent == 'Joueur 2'")
        except TimeoutError:
            raise Failure("a click over the strip played nothing")
    finally:
        server.close()


def run(case, engine, state, site, program):
    """Runs the case; returns its exit code."""
    try:
        browser = engines.attach(state, RATIOS.get(case, 1))
    except Unsupported as reason:
        print("SKIP (%s in %s): %s" % (case, engine, reason))
        return 77
    folder = tempfile.mkdtemp(prefix="quatrolle-site-")
    counters.write(site, folder)
    server = Server(folder)
    try:
        try:
            browser.run_at_start(COUNT_VIOLATIONS)
        except Unsupported:
            browser.counts_late = True
        if case in CANNOT_RUN:
            says_so(case, browser, site)
        elif case == "the_players_page_plays":
            the_players_page_plays(browser, site, program)
        else:
            page = Page(browser, server, program, RATIOS.get(case, 1))
            if getattr(browser, "counts_late", False):
                # Without a script run before the page's own, violations count from its load.
                browser.evaluate(COUNT_VIOLATIONS)
            CASES[case](page)
    except Unsupported as reason:
        print("SKIP (%s in %s): %s" % (case, engine, reason))
        return 77
    except (Failure, device_cases.Failure, app_cases.Failure, TimeoutError) as failure:
        name = "web_%s.%s.png" % (case, engine)
        with open(name, "wb") as f:
            f.write(browser.screenshot())
        print("FAIL (%s in %s): %s; the page is in %s" % (case, engine, failure, name))
        return 1
    finally:
        browser.close()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)
    print("PASS (%s in %s)" % (case, engine))
    return 0


def main():
    if (len(sys.argv) != 6 or
            sys.argv[1] not in {**CASES, **CANNOT_RUN, "the_players_page_plays": None} or
            sys.argv[2] not in engines.ENGINES):
        print(__doc__, file=sys.stderr)
        return 2
    case, engine, state, site, program = sys.argv[1:]
    if site == "none":
        print("SKIP (%s): no page was given; configure with "
              "-DQUATROLLE_WEB_SITE=build-web/site, as ./check does" % case)
        return 77
    with open(state) as f:
        return run(case, engine, json.load(f), site, program)


if __name__ == "__main__":
    sys.exit(main())
