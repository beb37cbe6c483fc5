"""Headless Firefox driven through WebDriver BiDi, which Firefox ESR carries itself.

Firefox takes one BiDi session at a time and refuses the next until the last has ended, so
every client ends its session, whatever happened. The calls are those of browser.Driver.
"""

import base64
import json
import os
import subprocess
import time

import websocket

from browser import Driver, Unsupported, W3CInput

# BiDi is the only remote protocol wanted; the remote agent sets the preferences that keep
# an automated Firefox quiet (no updates, no first-run pages) by itself.
USER_PREFERENCES = 'user_pref("remote.active-protocols", 1);\n'

def launch(profile, wrapper=(), preferences=()):
    """Starts Firefox on a fresh profile within the wrapper command, in a session of its
    own, with more lines of user.js when given; returns the process and the BiDi endpoint."""
    with open(os.path.join(profile, "user.js"), "w") as f:
        f.write(USER_PREFERENCES + "".join(preferences))
    process = subprocess.Popen(
        [*wrapper, "firefox-esr", "--headless", "--remote-debugging-port=0", "--profile",
         profile, "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    server = os.path.join(profile, "WebDriverBiDiServer.json")
    deadline = time.monotonic() + 60
    while True:
        try:
            with open(server) as f:
                port = json.load(f)["ws_port"]
            return process, "ws://127.0.0.1:%d/session" % port
        except (OSError, ValueError, KeyError):
            pass
        if time.monotonic() > deadline or process.poll() is not None:
            process.kill()
            raise RuntimeError("Firefox did not open its BiDi port")
        time.sleep(0.05)


def plain(value):
    """A BiDi remote value as the Python value JSON would give."""
    kind = value["type"]
    if kind in ("undefined", "null"):
        return None
    if kind == "array":
        return [plain(v) for v in value["value"]]
    if kind == "object":
        return {k if isinstance(k, str) else plain(k): plain(v) for k, v in value["value"]}
    if kind == "number" and isinstance(value["value"], str):
        return float(value["value"].replace("Infinity", "inf"))
    return value.get("value")


class Firefox(W3CInput, Driver):
    """A tab of its own in a Firefox that runs already, in a BiDi session of its own."""

    def __init__(self, endpoint):
        # Firefox turns away a websocket that names an origin.
        self.socket = websocket.create_connection(endpoint, timeout=30, suppress_origin=True)
        self.events = []
        self.next_id = 0
        self.send("session.new", capabilities={})
        try:
            self.send("session.subscribe", events=["browsingContext.userPromptOpened",
                                                   "browsingContext.contextDestroyed"])
            self.context = self.send("browsingContext.create", type="tab")["context"]
        except Exception:
            self.end()
            raise

    @classmethod
    def attach(cls, state):
        return cls(state["endpoint"])

    def end(self):
        try:
            self.send("session.end")
        finally:
            self.socket.close()

    def close(self):
        try:
            if self.context:
                self.send("browsingContext.close", context=self.context)
        finally:
            self.end()

    def send(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == self.next_id:
                if reply["type"] == "error":
                    raise RuntimeError("%s: %s: %s" % (method, reply["error"],
                                                       reply.get("message")))
                return reply["result"]
            if reply.get("type") == "event":
                self.events.append(reply)
        raise TimeoutError(method)

    def evaluate(self, expression):
        result = self.send("script.evaluate", expression=expression, awaitPromise=True,
                           target={"context": self.context})
        if result["type"] == "exception":
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]["text"]))
        return plain(result["result"])

    def run_at_start(self, source):
        self.send("script.addPreloadScript", functionDeclaration="() => {%s}" % source,
                  contexts=[self.context])

    def set_viewport(self, width, height, ratio):
        self.send("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=ratio)

    def navigate(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="none")

    def back(self):
        self.send("browsingContext.traverseHistory", context=self.context, delta=-1)

    def without_scripts(self):
        raise Unsupported("this Firefox's BiDi has no command that turns a page's scripts off")

    def act(self, source):
        self.send("input.performActions", context=self.context, actions=[source])

    def screenshot(self, clip=None):
        if clip is None:
            return base64.b64decode(
                self.send("browsingContext.captureScreenshot", context=self.context)["data"])
        left, top, width, height = clip
        return base64.b64decode(self.send(
            "browsingContext.captureScreenshot", context=self.context,
            clip={"type": "box", "x": left, "y": top, "width": width, "height": height})["data"])

    def located(self, locator):
        return [node["sharedId"] for node in self.send(
            "browsingContext.locateNodes", context=self.context, locator=locator)["nodes"]]

    def has_role(self, selector, role, name=None):
        element = self.located({"type": "css", "value": selector})
        wanted = {"role": role} if name is None else {"role": role, "name": name}
        found = self.located({"type": "accessibility", "value": wanted})
        return bool(element) and element[0] in found

    def close_page(self):
        self.events.clear()
        self.send("browsingContext.close", context=self.context, promptUnload=True)
        closing, self.context = self.context, None
        prompts = [e["params"].get("message", "") for e in self.events
                   if e["method"] == "browsingContext.userPromptOpened"]
        if not prompts and not any(e["method"] == "browsingContext.contextDestroyed" and
                                   e["params"]["context"] == closing for e in self.events):
            raise RuntimeError("the tab did not close")
        return prompts
