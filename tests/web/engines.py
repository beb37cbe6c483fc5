"""One browser of each engine, shared by the page's cases.

Usage: engines.py start ENGINE STATE     starts the engine's browser, notes it in STATE
       engines.py stop STATE             ends it and removes what it left

CTest starts each engine's browser before that engine's first case and stops it after the
last; a case attaches to it and opens a tab or window of its own. Every process runs within
`timeout`, so that a browser whose run was cut short ends by itself.
"""

import json
import os
import shutil
import signal
import sys
import tempfile
import time

import browser
import firefox
import webkit

ENGINES = ("chromium", "firefox", "webkit")
# Longer than any run of the whole suite.
LIFETIME = ["timeout", "3600"]
# The ratios WebKit runs at: it cannot change one as it runs.
WEBKIT_RATIOS = (1, 2)


def start(engine):
    folder = tempfile.mkdtemp(prefix="quatrolle-%s-" % engine)
    state = {"engine": engine, "folder": folder, "groups": []}
    try:
        if engine == "chromium":
            process, state["endpoint"] = browser.launch_chromium("chromium", folder, LIFETIME)
            state["groups"].append(process.pid)
        elif engine == "firefox":
            process, state["endpoint"] = firefox.launch(folder, LIFETIME)
            state["groups"].append(process.pid)
        else:
            process, display = webkit.start_xvfb(folder, LIFETIME)
            state["groups"].append(process.pid)
            runtime = os.path.join(folder, "runtime")
            os.mkdir(runtime, 0o700)
            state["drivers"] = {}
            for ratio in WEBKIT_RATIOS:
                process, address, session = webkit.launch_driver(display, runtime, ratio,
                                                                 LIFETIME)
                state["groups"].append(process.pid)
                state["drivers"][str(ratio)] = (address, session)
    except BaseException:
        stop(state)
        raise
    return state


def stop(state):
    if state["engine"] == "chromium" and "endpoint" in state:
        # Asked to close, Chromium ends its helper processes before its profile goes.
        try:
            browser.Browser.attach(state).send("Browser.close", session=False)
        except Exception:
            pass
    for session in state.get("drivers", {}).values():
        try:
            webkit.call("%s/session/%s" % session, "DELETE", timeout=10)
        except Exception:
            pass
    for group in reversed(state["groups"]):
        end_group(group)
    shutil.rmtree(state["folder"], ignore_errors=True)


def end_group(group):
    """Ends a process group: politely, then at once if it lingers."""
    for sent in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(group, sent)
        except ProcessLookupError:
            break
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                # The group's leader is our child only in the process that started it.
                os.waitpid(group, os.WNOHANG)
            except ChildProcessError:
                pass
            try:
                os.killpg(group, 0)
            except ProcessLookupError:
                return
            time.sleep(0.05)


def attach(state, ratio=1):
    """A driver of the engine's browser with a tab or window of its own."""
    engine = state["engine"]
    if engine == "chromium":
        return browser.Browser.attach(state)
    if engine == "firefox":
        return firefox.Firefox.attach(state)
    return webkit.WebKit.attach(state, ratio)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "start" and sys.argv[2] in ENGINES:
        state = start(sys.argv[2])
        with open(sys.argv[3], "w") as f:
            json.dump(state, f)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "stop":
        try:
            with open(sys.argv[2]) as f:
                state = json.load(f)
        except FileNotFoundError:
            return 0
        stop(state)
        os.remove(sys.argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
