"""What the page's tests ask of a browser, the server that gives it the page, and headless
Chromium driven through the DevTools protocol.

Each engine has a small client of our own over websocket-client or the standard library
(Browser here for Chromium, Firefox in firefox.py, WebKit in webkit.py), and each offers the
same calls: open, set_viewport, evaluate, wait_for, move, press, release, key, back,
screenshot, accessible and close_page. Positions are the viewport's CSS pixels, buttons are
named "left", "middle", "right", "back" and "forward". Every wait is bounded.
"""

import base64
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
    "--disable-component-update", "--no-first-run", "--disable-sync",
    "--disable-dev-shm-usage", "--remote-debugging-port=0", "--hide-scrollbars",
]

# A page of the server's own, for the tests that leave the game's page and come back.
ELSEWHERE = "/elsewhere.html"
ELSEWHERE_PAGE = b"<!doctype html><title>Ailleurs</title><p>Ailleurs</p>"


class Unsupported(Exception):
    """What an engine cannot be asked to do; the case that needs it is skipped."""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, request, address, server):
        super().__init__(request, address, server, directory=server.folder)

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Browsers check every file with the server before they use it again, so that a page
        # opened without the network comes from the site's worker, not from their cache.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        # A browser may open a connection long before it asks for anything on it.
        self.directory = self.server.folder
        self.server.requests.append(self.path)
        if self.path == ELSEWHERE:
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(ELSEWHERE_PAGE)))
            self.end_headers()
            self.wfile.write(ELSEWHERE_PAGE)
        elif self.path.split("?")[0].lstrip("/") in self.server.missing:
            self.send_error(404)
        else:
            super().do_GET()


class Server:
    """Serves a folder on 127.0.0.1 at a free port, as python3 -m http.server does, and
    notes every path asked for. The files named in `missing` are answered 404, as a server
    that lost them would. `serve` makes it serve another folder at the same address."""

    def __init__(self, folder, missing=()):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), QuietHandler)
        self.serve(folder)
        self.httpd.requests = self.requests = []
        self.httpd.missing = set(missing)
        self.origin = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def serve(self, folder):
        self.folder = self.httpd.folder = folder

    def close(self):
        """Stops serving: the address refuses connections from now on, as without a
        network. Closing it again does nothing."""
        self.httpd.shutdown()
        self.httpd.server_close()


class Driver:
    """What every engine's client shares: the calls made of evaluate."""

    def wait_for(self, expression, timeout=10, interval=0.02):
        """Waits until the expression is true in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("waited %g s for %s" % (timeout, expression))
            time.sleep(interval)

    def canvas_pixels(self, left, top, right, bottom):
        """The canvas's device pixels in the rectangle, as bytes of RGB rows."""
        data = self.evaluate(
            """(() => {
                const c = document.getElementById('window');
                const d = c.getContext('2d').getImageData(%d, %d, %d, %d).data;
                let s = '';
                for (let i = 0; i < d.length; i += 4) {
                    s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
                }
                return btoa(s);
            })()""" % (left, top, right - left, bottom - top))
        return base64.b64decode(data)

    def open(self, url, width, height, ratio=1):
        self.set_viewport(width, height, ratio)
        # Some engines return from navigate before the tab's document is replaced, so that
        # the page shown before would still answer.
        self.evaluate("window.replaced = true")
        self.navigate(url)
        self.wait_for("!window.replaced && window.quatrolle && window.quatrolle.frames > 0",
                      timeout=30)

    def click(self, x, y, button="left"):
        self.move(x, y)
        self.press(x, y, button)
        self.release(x, y, button)


# The W3C numbers of the buttons, and the keys' code points, for WebDriver's actions.
W3C_BUTTONS = {"left": 0, "middle": 1, "right": 2, "back": 3, "forward": 4}
W3C_KEYS = {"Enter": "\ue007", "Escape": "\ue00c"}


class W3CInput:
    """Pointer and keys through WebDriver's actions, which BiDi and classic WebDriver share;
    a client gives `act`, which performs one input source's actions."""

    pointer = None

    def pointer_actions(self, actions, kind="mouse"):
        """Performs pointer actions with a pointer of that kind: mouse, pen or touch."""
        self.act({"type": "pointer", "id": kind, "parameters": {"pointerType": kind},
                  "actions": actions})

    def move(self, x, y):
        point = (round(x), round(y))
        moves = [{"type": "pointerMove", "x": point[0], "y": point[1]}]
        # A move to the point the pointer holds already sends nothing, which the page would
        # see as no move at all; a step aside and back makes it one.
        if point == self.pointer:
            moves.insert(0, {"type": "pointerMove", "x": point[0] + 1, "y": point[1]})
        self.pointer_actions(moves)
        self.pointer = point

    def press(self, x, y, button="left"):
        if (round(x), round(y)) != self.pointer:
            self.move(x, y)
        self.pointer_actions([{"type": "pointerDown", "button": W3C_BUTTONS[button]}])

    def release(self, x, y, button="left"):
        if (round(x), round(y)) != self.pointer:
            self.move(x, y)
        self.pointer_actions([{"type": "pointerUp", "button": W3C_BUTTONS[button]}])

    def key(self, name):
        """Presses and releases a key: "Enter" or "Escape"."""
        self.act({"type": "key", "id": "keyboard",
                  "actions": [{"type": "keyDown", "value": W3C_KEYS[name]},
                              {"type": "keyUp", "value": W3C_KEYS[name]}]})


# The DevTools protocol names the buttons as the page does, and counts those held in a mask.
CDP_BUTTONS = {"left": 1, "right": 2, "middle": 4, "back": 8, "forward": 16}
CDP_KEYS = {"Enter": (13, "\r"), "Escape": (27, "")}


class Browser(Driver):
    """Headless Chromium. Made with a program, it starts one of its own, with a fresh profile,
    and ends it on close; made with `attach`, it opens a tab in one that runs already and
    closes only that tab."""

    def __init__(self, chromium="chromium", endpoint=None, flags=()):
        self.events = []
        self.next_id = 0
        self.session = None
        self.held = 0
        self.profile = None
        if endpoint is None:
            self.profile = tempfile.mkdtemp(prefix="quatrolle-chromium-")
            self.process, endpoint = launch_chromium(chromium, self.profile, flags=flags)
        self.socket = websocket.create_connection(endpoint, timeout=30)
        self.target = self.send("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.send("Target.attachToTarget", targetId=self.target,
                                 flatten=True)["sessionId"]

    @classmethod
    def attach(cls, state):
        return cls(endpoint=state["endpoint"])

    def close(self):
        """Closes the tab; a Chromium of its own is asked to close, which ends its helper
        processes as well, which would otherwise still be writing into the profile."""
        if self.profile is None:
            try:
                if self.target:
                    self.send("Target.closeTarget", session=False, targetId=self.target)
            finally:
                self.socket.close()
            return
        try:
            self.send("Browser.close", session=False)
            self.process.wait(timeout=10)
        except Exception:
            self.process.kill()
            self.process.wait(timeout=30)
        shutil.rmtree(self.profile, ignore_errors=True)

    def send(self, method, session=True, **params):
        """Sends a command to the page (or to the browser) and returns its result."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        self.socket.send(json.dumps(message))
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply["result"]
            if "method" in reply:
                self.events.append(reply)
        raise TimeoutError(method)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def run_at_start(self, source):
        """Runs the script in every page the tab opens from now on, before the page's own."""
        self.send("Page.addScriptToEvaluateOnNewDocument", source=source)

    def set_viewport(self, width, height, ratio):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=False)

    def navigate(self, url):
        self.send("Page.enable")
        self.send("Page.navigate", url=url)

    def back(self):
        history = self.send("Page.getNavigationHistory")
        entry = history["entries"][history["currentIndex"] - 1]
        self.send("Page.navigateToHistoryEntry", entryId=entry["id"])

    def without_scripts(self):
        self.send("Emulation.setScriptExecutionDisabled", value=True)

    def mouse(self, kind, x, y, button="none", clicks=1):
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                  buttons=self.held, clickCount=clicks)

    def move(self, x, y):
        # Chromium drags only when a move names a button held.
        held = [name for name, bit in CDP_BUTTONS.items() if self.held & bit]
        self.mouse("mouseMoved", x, y, held[0] if held else "none")

    def press(self, x, y, button="left"):
        self.held |= CDP_BUTTONS[button]
        self.mouse("mousePressed", x, y, button)

    def release(self, x, y, button="left"):
        self.held &= ~CDP_BUTTONS[button]
        self.mouse("mouseReleased", x, y, button)

    def key(self, name):
        """Presses and releases a key: "Enter" or "Escape"."""
        number, text = CDP_KEYS[name]
        self.send("Input.dispatchKeyEvent", type="keyDown", key=name, code=name,
                  windowsVirtualKeyCode=number, text=text)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=name, code=name,
                  windowsVirtualKeyCode=number)

    def screenshot(self, clip=None):
        """The viewport, or the part of it given as (left, top, width, height) in CSS pixels,
        at its device pixels."""
        if clip is None:
            return base64.b64decode(self.send("Page.captureScreenshot")["data"])
        left, top, width, height = clip
        return base64.b64decode(self.send("Page.captureScreenshot", clip={
            "x": left, "y": top, "width": width, "height": height, "scale": 1})["data"])

    def has_role(self, selector, role, name=None):
        """Whether the accessibility tree gives the element the role, and the name unless
        none is given."""
        document = self.send("DOM.getDocument")["root"]["nodeId"]
        node = self.send("DOM.querySelector", nodeId=document, selector=selector)["nodeId"]
        if not node:
            return False
        found = self.send("Accessibility.getPartialAXTree", nodeId=node,
                          fetchRelatives=False)["nodes"][0]
        return (found["role"]["value"] == role and
                name in (None, found.get("name", {}).get("value", "")))

    def close_page(self):
        """Closes the tab as its close button does; returns the texts of any prompt that
        asked to stay."""
        self.send("Page.enable")
        self.events.clear()
        self.send("Page.close")
        deadline = time.monotonic() + 10
        prompts = []
        while time.monotonic() < deadline:
            targets = self.send("Target.getTargets", session=False)["targetInfos"]
            prompts = [e["params"]["message"] for e in self.events
                       if e["method"] == "Page.javascriptDialogOpening"]
            if prompts or all(t["targetId"] != self.target for t in targets):
                self.target = self.session = None
                return prompts
            time.sleep(0.05)
        raise TimeoutError("the tab did not close")


def launch_chromium(chromium, profile, wrapper=(), flags=()):
    """Starts Chromium on the profile, with the flags beside its usual ones, within the
    wrapper command when one is given, in a session of its own; returns the process and its
    DevTools endpoint."""
    process = subprocess.Popen(
        [*wrapper, chromium, *CHROMIUM_FLAGS, *flags, "--user-data-dir=" + profile,
         "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=bool(wrapper))
    port_file = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + 30
    while not os.path.exists(port_file) or len(open(port_file).read().split()) < 2:
        if time.monotonic() > deadline or process.poll() is not None:
            process.kill()
            raise RuntimeError("Chromium did not open its DevTools port")
        time.sleep(0.05)
    port, path = open(port_file).read().split()[:2]
    return process, "ws://127.0.0.1:%s%s" % (port, path)
