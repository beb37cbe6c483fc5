"""Headless Chromium driven through the DevTools protocol, and the page served to it.

A small client over websocket-client: it starts Chromium with a fresh profile, serves a
folder on 127.0.0.1, and sends commands to the one page while keeping the events that
arrive. Every wait is bounded.
"""

import base64
import functools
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


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Server:
    """Serves a folder on 127.0.0.1 at a free port, as python3 -m http.server does."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = "http://127.0.0.1:%d" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    def __init__(self, chromium="chromium"):
        self.profile = tempfile.mkdtemp(prefix="quatrolle-chromium-")
        self.process = subprocess.Popen(
            [chromium, *CHROMIUM_FLAGS, "--user-data-dir=" + self.profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.events = []
        self.next_id = 0
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError("Chromium did not open its DevTools port")
            time.sleep(0.05)
        port = open(port_file).read().split()[0]
        browser = websocket.create_connection(
            "ws://127.0.0.1:%s%s" % (port, open(port_file).read().split()[1]), timeout=30)
        self.socket = browser
        target = self.send("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.send("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]

    def close(self):
        """Ends Chromium and removes its profile. Asked to close, Chromium ends its helper
        processes as well, which would otherwise still be writing into the profile."""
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
        if session and getattr(self, "session", None):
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

    def set_viewport(self, width, height, ratio):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=False)

    def open(self, url, width, height, ratio=1):
        self.set_viewport(width, height, ratio)
        self.send("Page.enable")
        self.send("Page.navigate", url=url)
        self.wait_for("window.quatrolle && window.quatrolle.frames > 0", timeout=30)

    def mouse(self, kind, x, y, button="none", buttons=0, clicks=1):
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                  buttons=buttons, clickCount=clicks)

    def key(self, name):
        """Presses and releases a key: "Enter" or "Escape"."""
        number, text = {"Enter": (13, "\r"), "Escape": (27, "")}[name]
        self.send("Input.dispatchKeyEvent", type="keyDown", key=name, code=name,
                  windowsVirtualKeyCode=number, text=text)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=name, code=name,
                  windowsVirtualKeyCode=number)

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
