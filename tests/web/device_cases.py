"""The page on phones and tablets, at fractional ratios, and under fingers: the cases that
page_test.py runs beside its own, in each engine that can be driven to play them.

A phone's or a tablet's viewport is set with Chromium's mobile metrics, where the meta
viewport and touch apply as on the device, and with the viewport and ratio of the others.
Fingers are Chromium's touch events, and Firefox's pointers of type touch. A touch screen's
coarse pointer is Chromium's emulated one, and in Firefox that of a Firefox of its own whose
preference says so. With QUATROLLE_WEB_SHOTS naming a folder, the device cases leave a
screenshot of each screen there.
"""

import base64
import contextlib
import functools
import json
import os
import shutil
import tempfile
import time

import engines
import firefox
from browser import Browser, Unsupported
from firefox import Firefox

# The window's smallest client area.
SMALLEST = (492, 266)
# How much taller than wide a board's cell may be shown.
TALLEST_CELL = 1.5
# The CSS pixels a window shown smaller may leave of the viewport, to be a whole number of
# them high or wide.
SHORTENED = 16
# The page's background, which lies around the window where it does not fill the viewport.
BACKGROUND = (240, 240, 240)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def device(page, width, height, ratio):
    """Gives the viewport a device's size and ratio, upright or on its side, and waits for
    the window to follow."""
    before = page.frames()
    browser = page.browser
    if isinstance(browser, Browser):
        browser.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                     deviceScaleFactor=ratio, mobile=True, screenOrientation={
                         "type": "portraitPrimary" if height > width else "landscapePrimary",
                         "angle": 0 if height > width else 90})
    else:
        browser.set_viewport(width, height, ratio)
    browser.wait_for("window.quatrolle.frames > %d" % before)
    page.settle()
    page.resized(width, height, ratio)


def screen(page):
    """What the page shows: the viewport, the canvas's place and its pixels' count."""
    return page.browser.evaluate("""(() => {
        const canvas = document.getElementById('window');
        const r = canvas.getBoundingClientRect();
        const root = document.scrollingElement;
        return {viewport: [innerWidth, innerHeight], ratio: devicePixelRatio,
                canvas: [r.left, r.top, r.right, r.bottom],
                pixels: [canvas.width, canvas.height],
                scrolls: [root.scrollWidth > innerWidth, root.scrollHeight > innerHeight],
                zoom: window.visualViewport ? visualViewport.scale : 1};
    })()""")


def keep_shot(page, name):
    folder = os.environ.get("QUATROLLE_WEB_SHOTS")
    if folder:
        engine = {"Browser": "chromium"}.get(*[type(page.browser).__name__] * 2).lower()
        with open(os.path.join(folder, "%s-%s.png" % (engine, name)), "wb") as f:
            f.write(page.browser.screenshot())


def whole_window_seen(page):
    """Checks that the viewport shows the whole window, never scrolled or zoomed, one
    device pixel to a pixel of the core, and never with cells too tall."""
    width, height = page.width, page.height
    at = "at %dx%d and ratio %g" % (width, height, page.ratio)
    shown = screen(page)
    check(shown["scrolls"] == [False, False] and shown["zoom"] == 1,
          "the page scrolls or is zoomed %s: %s" % (at, shown))
    left, top, right, bottom = shown["canvas"]
    check(left >= 0 and top >= 0 and right <= width + 1e-3 and bottom <= height + 1e-3,
          "the window passes the viewport %s: %s" % (at, shown["canvas"]))
    check(shown["pixels"] == [page.core.width, page.core.height] and
          shown["pixels"] == [round((right - left) * page.ratio),
                              round((bottom - top) * page.ratio)],
          "the canvas holds %s pixels in %s CSS pixels %s, the core painted %dx%d"
          % (shown["pixels"], shown["canvas"], at, page.core.width, page.core.height))
    check(page.fit["width"] >= SMALLEST[0] and page.fit["height"] >= SMALLEST[1],
          "the window is smaller than its smallest size %s: %s" % (at, page.fit))
    board_left, board_top, board_right, board_bottom = page.core.bounds["board"]
    tallness = ((board_bottom - board_top) / 6) / ((board_right - board_left) / 7)
    # Within what rounding to device pixels adds.
    check(tallness <= TALLEST_CELL + 0.01, "the cells are %.3f times as tall as wide %s"
          % (tallness, at))
    if bottom - top < height - SHORTENED:
        # The window stands in the middle of a viewport too tall for it.
        check(tallness > TALLEST_CELL - 0.05, "the window is shorter than it may be %s" % at)
        check(abs(top - (height - bottom)) <= 1, "the window is not in the middle %s: %s"
              % (at, shown["canvas"]))
    check(page.matches([], "board", "strip"), "the board and the strip %s" % at)


def phones_see_the_whole_window(page):
    """Upright, on its side and upright again: below the window's smallest width it is
    shown smaller, and a turn of the phone lays it out again."""
    for width, height in ((390, 844), (844, 390), (390, 844)):
        device(page, width, height, 3)
        whole_window_seen(page)
        keep_shot(page, "%dx%d-at-3" % (width, height))
    # The pointer still finds its column where the window is shown smaller.
    page.move(5)
    page.settle()
    check(page.matches(["h5"], "strip"), "the strip's disc is not over column 5")


def tablets_see_the_whole_window(page):
    for width, height in ((768, 1024), (1180, 820), (768, 1024)):
        device(page, width, height, 2)
        whole_window_seen(page)
        keep_shot(page, "%dx%d-at-2" % (width, height))


# Compares, in the page, a screenshot with the canvas's own pixels where the canvas lies, and
# with the page's background elsewhere; counts the canvas's pixels under the shot that the
# core left transparent. The shot is of the viewport, or of a part of it whose top left corner
# lies at the device pixel given.
COMPARE = """(async () => {
    const bytes = Uint8Array.from(atob('%s'), (c) => c.charCodeAt(0));
    const shot = await createImageBitmap(new Blob([bytes], {type: 'image/png'}));
    const copy = new OffscreenCanvas(shot.width, shot.height).getContext('2d');
    copy.drawImage(shot, 0, 0);
    const seen = copy.getImageData(0, 0, shot.width, shot.height).data;
    const canvas = document.getElementById('window');
    const r = canvas.getBoundingClientRect();
    const left = Math.round(r.left * devicePixelRatio) - %d;
    const top = Math.round(r.top * devicePixelRatio) - %d;
    const under = [Math.max(0, -left), Math.max(0, -top), Math.min(canvas.width, shot.width - left),
                   Math.min(canvas.height, shot.height - top)];
    const across = Math.max(1, under[2] - under[0]), down = Math.max(1, under[3] - under[1]);
    const own = canvas.getContext('2d').getImageData(under[0], under[1], across, down).data;
    const background = [%d, %d, %d];
    const result = {shot: [shot.width, shot.height], place: [left, top],
                    size: [canvas.width, canvas.height], differ: 0, beside: 0, transparent: 0,
                    first: null};
    for (let y = 0; y < shot.height; y++) {
        for (let x = 0; x < shot.width; x++) {
            const at = 4 * (y * shot.width + x);
            const cx = x - left, cy = y - top;
            const inside = cx >= 0 && cy >= 0 && cx < canvas.width && cy < canvas.height;
            const expected = inside ?
                own.subarray(4 * ((cy - under[1]) * across + cx - under[0])) : background;
            if (seen[at] != expected[0] || seen[at + 1] != expected[1] ||
                seen[at + 2] != expected[2]) {
                inside ? result.differ++ : result.beside++;
                result.first = result.first || [x, y, inside];
            }
        }
    }
    for (let i = 3; i < own.length; i += 4) {
        result.transparent += own[i] != 255;
    }
    return JSON.stringify(result);
})()"""


def one_for_one(result, where):
    """Checks a comparison: the canvas lies within the viewport and spans its width or its
    height to the last device pixel, the screen shows the canvas's pixels where it lies and
    the page's background elsewhere, and the core painted every pixel of the canvas."""
    (width, height), (left, top), (across, down) = result["shot"], result["place"], result["size"]
    check(left + across <= width and top + down <= height,
          "%s the canvas passes the viewport: %s" % (where, result))
    check(left + across == width or top + down == height,
          "%s the canvas spans neither the viewport's width nor its height: %s"
          % (where, result))
    check(result["differ"] == result["beside"] == result["transparent"] == 0,
          "%s the screen and the canvas differ: %s" % (where, result))


def every_device_pixel_painted(page, viewports):
    """Where the canvas lies, the screen shows its pixels one for one, all painted by the
    core; around it, the page's background alone."""
    for width, height in viewports:
        if (width, height) != (page.width, page.height):
            page.resize(width, height, page.ratio)
        shot = base64.b64encode(page.browser.screenshot()).decode()
        result = json.loads(page.browser.evaluate(COMPARE % (shot, 0, 0, *BACKGROUND)))
        one_for_one(result, "at %dx%d and ratio %g" % (width, height, page.ratio))


# Viewports of odd numbers of device pixels at each ratio, one below the window's smallest
# size and one much taller than wide.
ODD_VIEWPORTS = {
    1.25: ((692, 412), (604, 1000), (400, 300)),
    1.75: ((692, 412), (604, 1000), (400, 300)),
    2.5: ((690, 410), (602, 1000), (400, 302)),
}


# Sizes of a Chromium window, whose viewports are fractional numbers of CSS pixels at the
# ratios above; the last is narrower than the window's smallest width.
WINDOWS = ((689, 409), (697, 415), (705, 421), (713, 601), (400, 500))


def at_the_screens_own_ratio(page):
    """Chromium at a screen's own scale factor, where the viewport is a whole number of
    device pixels and a fractional number of CSS pixels, as on a laptop at 125 %: the device
    emulation of the other cases gives whole CSS pixels and fractional device pixels."""
    own = Browser(flags=["--force-device-scale-factor=%g" % page.ratio])
    try:
        own.navigate(page.server.origin + "/")
        own.wait_for("window.quatrolle && window.quatrolle.frames > 0", timeout=30)
        window = own.send("Browser.getWindowForTarget", session=False,
                          targetId=own.target)["windowId"]
        for width, height in WINDOWS:
            own.send("Browser.setWindowBounds", session=False, windowId=window,
                     bounds={"width": width, "height": height})
            # The window follows at once, or stays as it was where the viewport's size did
            # not change.
            time.sleep(0.5)
            shot = base64.b64encode(own.screenshot()).decode()
            result = json.loads(own.evaluate(COMPARE % (shot, 0, 0, *BACKGROUND)))
            viewport = own.evaluate("[document.body.getBoundingClientRect().width,"
                                    " document.body.getBoundingClientRect().height]")
            one_for_one(result, "in a viewport of %s CSS pixels at ratio %g"
                        % (viewport, page.ratio))
    finally:
        own.close()


def every_device_pixel(page):
    every_device_pixel_painted(page, ODD_VIEWPORTS[page.ratio])
    if isinstance(page.browser, Browser):
        at_the_screens_own_ratio(page)


# Viewports beyond the window's largest size, 16384 logical pixels either way, each a case of
# its own, and the column clicked there: a 5K or 8K screen zoomed out to a quarter, a very
# wide screen at 1 and a very tall one zoomed out.
BEYOND_THE_LARGEST = {
    "beyond_the_largest_size_17000x9000_at_0.25": ((17000, 9000, 0.25), 5),
    "beyond_the_largest_size_16500x4000_at_1": ((16500, 4000, 1), 1),
    "beyond_the_largest_size_12000x20000_at_0.25": ((12000, 20000, 0.25), 3),
}
LARGEST = 16384
# The CSS pixels of the page's background and of the window that a screenshot takes around
# the window's top left corner: a screenshot of a whole viewport this large takes long.
BESIDE, WITHIN = 40, 200


def beyond_the_largest_size(page, viewport, column):
    """Beyond the largest size the window keeps it and stands in the middle of the page, as
    on a phone: the screen shows the core's pixels and the page's background around them, and
    a click plays where it clicks."""
    width, height, ratio = viewport
    at = "at %dx%d and ratio %g" % viewport
    # The page opened anew at that size, so that the core's pixels to compare with are
    # painted at that size alone, which takes seconds already.
    page = type(page)(page.browser, page.server, page.program, ratio, (width, height))
    check(max(page.fit["width"], page.fit["height"]) == LARGEST,
          "the window is not at the largest size %s: %s" % (at, page.fit))
    shown = screen(page)
    left, top, right, bottom = shown["canvas"]
    check(shown["scrolls"] == [False, False], "the page scrolls %s" % at)
    check(shown["pixels"] == [page.core.width, page.core.height],
          "the canvas holds %s pixels %s, the core painted %dx%d"
          % (shown["pixels"], at, page.core.width, page.core.height))
    for before, after in ((left, width - right), (top, height - bottom)):
        check(before >= 0 and after >= 0 and abs(before - after) < 8,
              "the window does not stand in the middle %s: %s" % (at, shown["canvas"]))
    corner = (max(0, left - BESIDE), max(0, top - BESIDE))
    clip = (*corner, left - corner[0] + WITHIN, top - corner[1] + WITHIN)
    shot = base64.b64encode(page.browser.screenshot(clip)).decode()
    origin = [round(c * ratio) for c in corner]
    result = json.loads(page.browser.evaluate(COMPARE % (shot, *origin, *BACKGROUND)))
    check(result["differ"] == result["beside"] == result["transparent"] == 0,
          "the screen does not show the window's pixels %s: %s" % (at, result))
    # The bottom row of the board, through its cells' centres, as the core paints it empty;
    # the strip shows player 1's disc over the first column.
    strip = page.core.bounds["strip"]
    red = page.core.pixel((strip[0] + strip[2]) // 14, (strip[1] + strip[3]) // 2)
    board = page.core.bounds["board"]
    y = page.core.cell_centre(0, 5)[1]
    row = y * page.core.width
    empty = page.core.pixels[(row + board[0]) * 3:(row + board[2]) * 3]
    check(page.browser.canvas_pixels(board[0], y, board[2], y + 1) == empty,
          "the board's bottom row is not as the core paints it %s" % at)
    page.play(column)
    page.settle()
    line = page.browser.canvas_pixels(board[0], y, board[2], y + 1)
    for shown_column in range(7):
        x = page.core.cell_centre(shown_column, 5)[0] - board[0]
        pixel = tuple(line[3 * x:3 * x + 3])
        wanted = red if shown_column == column else tuple(empty[3 * x:3 * x + 3])
        check(pixel == wanted, "after a click over column %d %s, the bottom cell of column %d "
              "shows %s rather than %s" % (column, at, shown_column, pixel, wanted))


# Fingers. A step is a finger's action: ("down", finger, x, y), ("move", finger, x, y),
# ("up", finger), ("cancel", finger) or ("hold", seconds).

def chromium_touches(browser, steps):
    touching = {}
    for step in steps:
        action, finger = step[0], step[1]
        if action == "hold":
            time.sleep(finger)
            continue
        if action in ("down", "move"):
            touching[finger] = {"x": step[2], "y": step[3], "id": finger}
        else:
            touching.pop(finger)
        kind = {"down": "touchStart", "move": "touchMove", "up": "touchEnd",
                "cancel": "touchCancel"}[action]
        browser.send("Input.dispatchTouchEvent", type=kind,
                     touchPoints=[] if action == "cancel" else list(touching.values()))


def firefox_touches(browser, steps):
    fingers = sorted({step[1] for step in steps if step[0] != "hold"})
    actions = {finger: [] for finger in fingers}
    for step in steps:
        action = step[0]
        if action == "cancel":
            raise Unsupported("WebDriver's actions cannot cancel a touch")
        for finger in fingers:
            if action == "hold":
                tick = [{"type": "pause", "duration": int(step[1] * 1000)}]
            elif finger != step[1]:
                tick = [{"type": "pause"}] * (2 if action == "down" else 1)
            elif action == "down":
                tick = [{"type": "pointerMove", "x": round(step[2]), "y": round(step[3])},
                        {"type": "pointerDown", "button": 0}]
            elif action == "move":
                tick = [{"type": "pointerMove", "x": round(step[2]), "y": round(step[3])}]
            else:
                tick = [{"type": "pointerUp", "button": 0}]
            actions[finger] += tick
    browser.send("input.performActions", context=browser.context, actions=[
        {"type": "pointer", "id": "finger%d" % finger, "parameters": {"pointerType": "touch"},
         "actions": actions[finger]} for finger in fingers])


def touch(page, steps):
    if isinstance(page.browser, Browser):
        chromium_touches(page.browser, steps)
    elif isinstance(page.browser, Firefox):
        firefox_touches(page.browser, steps)
    else:
        raise Unsupported("WebKitWebDriver takes no touch")


def on_a_phone(page):
    device(page, 390, 844, 3)


def a_tap_plays_where_it_touches(page):
    on_a_phone(page)
    touch(page, [("down", 1, *page.strip_point(5)), ("up", 1)])
    page.settle()
    check(page.matches(["p5"], "board"), "the tap over column 5 played elsewhere")


def a_cancelled_touch_plays_nothing(page):
    on_a_phone(page)
    touch(page, [("down", 1, *page.strip_point(5)), ("cancel", 1)])
    time.sleep(0.5)
    page.settle()
    check(page.matches([], "board"), "a cancelled touch played")


def a_second_finger_is_ignored(page):
    on_a_phone(page)
    touch(page, [("down", 1, *page.strip_point(2)), ("down", 2, *page.strip_point(5)),
                 ("up", 2), ("move", 1, *page.strip_point(2)), ("up", 1)])
    page.settle()
    check(page.matches(["p2"], "board"), "the second finger played, or the first did not")


def board_point(page, column):
    """A point over a column of the board, in its third row, in the page's CSS pixels."""
    return page.to_page(*page.core.cell_centre(column, 2))


def a_tap_on_the_board_plays_its_column(page):
    """A finger plays on the board as on the strip above it; the mouse plays on the strip
    alone, so that its click on the board first plays nothing and moves nothing."""
    on_a_phone(page)
    at = board_point(page, 2)
    page.browser.click(*at)
    time.sleep(0.5)
    page.settle()
    check(page.matches([], "board", "strip"), "a click on the board played or moved the disc")
    touch(page, [("down", 1, *board_point(page, 5)), ("up", 1)])
    page.settle()
    check(page.matches(["p5"], "board", "strip"), "the tap on the board over column 5 did not "
          "play there")


# The menu event a long press brings on a touch screen, where the finger lies: whether the
# page refused the browser its menu. Chromium and Firefox under automation send none
# themselves.
LONG_PRESS_MENU = """(() => {
    const event = new PointerEvent('contextmenu', {bubbles: true, cancelable: true,
                                                   pointerType: 'touch', clientX: %g,
                                                   clientY: %g});
    document.elementFromPoint(%g, %g).dispatchEvent(event);
    return event.defaultPrevented;
})()"""


def a_long_press_opens_no_menu(page):
    on_a_phone(page)
    at = page.strip_point(4)
    touch(page, [("down", 1, *at), ("hold", 1.5), ("up", 1)])
    page.settle()
    check(page.browser.evaluate("String(getSelection())") == "", "a long press selected text")
    check(page.matches(["p4"], "board"), "the long press did not play where it touched")
    check(page.browser.evaluate(LONG_PRESS_MENU % (*at, *at)),
          "the page lets a long press open the browser's menu")


# Player 1 lines four up in column 5.
WIN_IN_COLUMN_5 = [5, 1, 5, 1, 5, 1, 5]


def a_click_without_moving_plays_where_the_disc_is_shown(page):
    """The mouse keeps its rule: after a new game the disc is shown over column 0, and a click
    without moving drops it there, wherever the pointer stands."""
    disc = page.expected(["p0"])
    red = disc.pixel(*disc.cell_centre(0, 5))
    for column in WIN_IN_COLUMN_5[:-1]:
        page.play(column)
        page.settle()
    page.play(WIN_IN_COLUMN_5[-1])
    page.wait_for_box()
    page.browser.key("Enter")
    page.browser.wait_for("!document.getElementById('box').open")
    page.settle()
    x, y = page.strip_point(5)
    page.browser.press(x, y)
    page.browser.release(x, y)
    page.settle()
    check(page.shown_pixel(*page.core.cell_centre(0, 5)) == red,
          "the click without moving did not play column 0")
    check(page.shown_pixel(*page.core.cell_centre(5, 5)) != red, "it played column 5")


# The size of the box's OK button, in CSS pixels, and whether the page's primary pointer is
# coarse.
OK_BUTTON = """(() => {
    const r = document.getElementById('box-ok').getBoundingClientRect();
    return {size: [r.width, r.height], coarse: matchMedia('(pointer: coarse)').matches};
})()"""
# Touch guidelines ask for targets at least this large, in CSS pixels.
FINGER = 44


def box_of_a_win(page, play):
    """Plays player 1's win with `play`, which takes a column; returns the OK button as the
    box shows it."""
    for column in WIN_IN_COLUMN_5[:-1]:
        play(column)
        page.settle()
    play(WIN_IN_COLUMN_5[-1])
    page.wait_for_box()
    return page.browser.evaluate(OK_BUTTON)


# Firefox's own preference for the kind of its primary pointer: 1 is a coarse one that does
# not hover, as a finger.
FIREFOX_FINGER = 'user_pref("ui.primaryPointerCapabilities", 1);\n'


@contextlib.contextmanager
def on_a_touch_screen(page):
    """The game on a phone whose primary pointer is a finger: in Chromium the same page, with
    its touch screen emulated; in Firefox, whose BiDi emulates none, a page in a Firefox of
    its own, whose preference makes its pointer a finger."""
    if isinstance(page.browser, Browser):
        on_a_phone(page)
        yield page
    elif isinstance(page.browser, Firefox):
        profile = tempfile.mkdtemp(prefix="quatrolle-firefox-")
        try:
            process, endpoint = firefox.launch(profile, engines.LIFETIME, [FIREFOX_FINGER])
            try:
                own = Firefox(endpoint)
                try:
                    finger = type(page)(own, page.server, page.program)
                    on_a_phone(finger)
                    yield finger
                finally:
                    own.close()
            finally:
                engines.end_group(process.pid)
        finally:
            shutil.rmtree(profile, ignore_errors=True)
    else:
        raise Unsupported("WebKitGTK takes its pointer's kind from the machine's devices, and "
                          "WebKitWebDriver emulates no touch screen")


def the_ok_button_fits_a_finger(page):
    """On a touch screen the box's button is as large as touch guidelines ask, and a tap on it
    closes the box; where the pointer is no finger it keeps the desktop's look."""
    elsewhere = box_of_a_win(page, page.play)
    check(not elsewhere["coarse"], "the browser's own pointer is a coarse one")
    check(elsewhere["size"][1] < FINGER, "where the pointer is no finger the OK button is %gx%g "
          "CSS pixels, not the desktop's" % tuple(elsewhere["size"]))
    page.browser.key("Enter")
    page.browser.wait_for("!document.getElementById('box').open")
    with on_a_touch_screen(page) as phone:
        with_a_finger = box_of_a_win(
            phone, lambda column: touch(phone, [("down", 1, *phone.strip_point(column)),
                                                ("up", 1)]))
        check(with_a_finger["coarse"], "the touch screen's pointer is no coarse one")
        width, height = with_a_finger["size"]
        check(width >= FINGER and height >= FINGER, "on a touch screen the OK button is "
              "%gx%g CSS pixels" % (width, height))
        ok = phone.browser.evaluate(
            "(() => { const r = document.getElementById('box-ok').getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
        touch(phone, [("down", 1, *ok), ("up", 1)])
        phone.browser.wait_for("!document.getElementById('box').open")


CASES = {f.__name__: f for f in (
    phones_see_the_whole_window, tablets_see_the_whole_window, a_tap_plays_where_it_touches,
    a_cancelled_touch_plays_nothing, a_second_finger_is_ignored, a_long_press_opens_no_menu,
    a_click_without_moving_plays_where_the_disc_is_shown, a_tap_on_the_board_plays_its_column,
    the_ok_button_fits_a_finger)}
CASES.update({"every_device_pixel_at_ratio_%g" % r: every_device_pixel for r in ODD_VIEWPORTS})
CASES.update({name: functools.partial(beyond_the_largest_size, viewport=viewport, column=column)
              for name, (viewport, column) in BEYOND_THE_LARGEST.items()})
# The ratio each case's page opens at, where it is not 1.
RATIOS = {"phones_see_the_whole_window": 3, "tablets_see_the_whole_window": 2,
          "a_tap_plays_where_it_touches": 3, "a_cancelled_touch_plays_nothing": 3,
          "a_second_finger_is_ignored": 3, "a_long_press_opens_no_menu": 3,
          "a_tap_on_the_board_plays_its_column": 3}
RATIOS.update({"every_device_pixel_at_ratio_%g" % r: r for r in ODD_VIEWPORTS})
