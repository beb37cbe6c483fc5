"""WebKitGTK's MiniBrowser driven through WebKitWebDriver, W3C WebDriver over HTTP.

WebKitGTK has no headless mode: it runs on an X server of our own. It takes its device
pixel ratio only from GDK_SCALE, in whole numbers, as the driver starts, so a driver runs for
each ratio the tests need. Its window's rectangle includes the browser's frame, which the
page measures as its outer size less its inner one. The calls are those of browser.Driver.
"""

import base64
import json
import os
import random
import socket
import subprocess
import time
import urllib.error
import urllib.request

from browser import Driver, Unsupported, W3CInput

# The largest viewport the tests ask for, at the largest ratio, fits on this screen.
SCREEN = "2800x1800"
SCREEN_SIZE = tuple(int(side) for side in SCREEN.split("x"))
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
CAPABILITIES = {"capabilities": {"alwaysMatch": {
    # --automation-mode would hang the session's request.
    "webkitgtk:browserOptions": {"args": ["--automation"]},
    "unhandledPromptBehavior": "ignore"}}}


def start_xvfb(folder, wrapper=()):
    """Starts Xvfb on a display number of our own choosing; returns the process and the
    display. Xvfb's own choice of a free display (-displayfd alone) probes numbers in use by
    other servers and, doing so, removes their sockets; a number of our own is refused at
    once while another server holds it, and then another is tried."""
    for _ in range(20):
        number = random.randrange(100, 1000)
        read, write = os.pipe()
        process = subprocess.Popen(
            [*wrapper, "Xvfb", ":%d" % number, "-displayfd", str(write), "-screen", "0",
             SCREEN + "x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write)
        # Xvfb writes its number once it accepts connections, and nothing when it fails.
        with os.fdopen(read) as f:
            written = f.readline().strip()
        if written:
            return process, ":" + written
        process.wait(timeout=10)
    raise RuntimeError("no X display could be had for WebKit")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(url, method="GET", body=None, timeout=60):
    request = urllib.request.Request(
        url, method=method, headers={"Content-Type": "application/json"},
        data=None if body is None else json.dumps(body).encode())
    try:
        with urllib.request.urlopen(request, timeout=timeout) as reply:
            return json.loads(reply.read())["value"]
    except urllib.error.HTTPError as error:
        value = json.loads(error.read())["value"]
        raise RuntimeError("%s %s: %s: %s" % (method, url, value.get("error"),
                                              value.get("message")))


def launch_driver(display, runtime, ratio, wrapper=()):
    """Starts WebKitWebDriver at the ratio and opens a session with MiniBrowser; returns
    the process, the driver's address and the session's."""
    port = free_port()
    environment = {**os.environ, "DISPLAY": display, "GDK_SCALE": str(ratio),
                   "XDG_RUNTIME_DIR": runtime}
    process = subprocess.Popen(
        [*wrapper, "WebKitWebDriver", "--port=%d" % port], env=environment,
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    address = "http://127.0.0.1:%d" % port
    deadline = time.monotonic() + 30
    while True:
        try:
            call(address + "/status", timeout=5)
            break
        except (OSError, RuntimeError):
            if time.monotonic() > deadline or process.poll() is not None:
                process.kill()
                raise RuntimeError("WebKitWebDriver did not answer")
            time.sleep(0.05)
    session = call(address + "/session", "POST", CAPABILITIES)["sessionId"]
    return process, address, session


class WebKit(W3CInput, Driver):
    """A window of its own in a MiniBrowser that runs already, at the ratio it was started
    with; the window is closed on close, and the browser's first window stays."""

    def __init__(self, address, session, ratio):
        self.base = "%s/session/%s" % (address, session)
        self.ratio = ratio
        self.first = self.command("window")
        self.window = self.command("window/new", "POST", {"type": "window"})["handle"]
        self.command("window", "POST", {"handle": self.window})
        self.command("actions", "DELETE")
        self.frame = None

    @classmethod
    def attach(cls, state, ratio=1):
        if str(ratio) not in state["drivers"]:
            raise Unsupported("WebKitGTK takes its ratio only from GDK_SCALE as it starts, in "
                              "whole numbers; the tests start it at %s"
                              % " and ".join(sorted(state["drivers"])))
        address, session = state["drivers"][str(ratio)]
        return cls(address, session, ratio)

    def command(self, path, method="GET", body=None):
        if method == "POST" and body is None:
            body = {}
        return call("%s/%s" % (self.base, path), method, body)

    def close(self):
        if self.window:
            self.command("window", "DELETE")
            self.window = None
        self.command("window", "POST", {"handle": self.first})

    def evaluate(self, expression):
        # A promise that the script returns is waited for.
        return self.command("execute/sync", "POST",
                            {"script": "return (%s);" % expression, "args": []})

    def run_at_start(self, source):
        raise Unsupported("WebKitWebDriver runs no script before the page's own")

    def without_scripts(self):
        raise Unsupported("WebKitWebDriver cannot turn a page's scripts off")

    def set_viewport(self, width, height, ratio):
        if ratio != self.ratio:
            raise Unsupported("WebKitGTK keeps the ratio it started with, from GDK_SCALE, "
                              "while a page runs")
        if width * ratio > SCREEN_SIZE[0] or height * ratio > SCREEN_SIZE[1]:
            raise Unsupported("WebKitGTK's window stays within its X screen, of %s pixels"
                              % SCREEN)
        if self.frame is None:
            self.frame = self.evaluate("[outerWidth - innerWidth, outerHeight - innerHeight]")
        self.command("window/rect", "POST",
                     {"width": width + self.frame[0], "height": height + self.frame[1]})
        self.wait_for("innerWidth == %d && innerHeight == %d" % (width, height))

    def navigate(self, url):
        self.command("url", "POST", {"url": url})

    def back(self):
        self.command("back", "POST")

    def act(self, source):
        self.command("actions", "POST", {"actions": [source]})

    def press(self, x, y, button="left"):
        # Seen with WebKitGTK 2.50: a right press is never released, and every other
        # release arrives as the left button's.
        if button != "left":
            raise Unsupported("WebKitWebDriver releases only the left button as such")
        super().press(x, y, button)

    def screenshot(self, clip=None):
        if clip is not None:
            raise Unsupported("WebKitWebDriver takes no screenshot of a part of the viewport")
        return base64.b64decode(self.command("screenshot"))

    def has_role(self, selector, role, name=None):
        try:
            element = self.command("element", "POST",
                                   {"using": "css selector", "value": selector})[ELEMENT]
        except RuntimeError:
            return False
        return (self.command("element/%s/computedrole" % element) == role and
                name in (None, self.command("element/%s/computedlabel" % element)))

    def close_page(self):
        self.command("window", "DELETE")
        self.window = None
        self.command("window", "POST", {"handle": self.first})
        try:
            text = self.command("alert/text")
        except RuntimeError:
            return []
        return [text]
