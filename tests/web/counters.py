"""The page that the page's tests load: the built site with the tests' own counters.

counters.js, which keeps what the tests read of the program as window.quatrolle, is put in
the site's page before the program's script, and the site's worker is written again for it by
the build's own script (web/Versions.cmake), as it lists every file it keeps. The program's
script and module are the built ones, byte for byte: the tests play the module that players
load, whose page has no counters.
"""

import contextlib
import os
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WEB_SOURCE = os.path.join(HERE, "..", "..", "web")
WORKER = "service-worker.js"
SCRIPT = "counters.js"
PROGRAM = b'<script src="quatrolle.js"></script>'


def digests_of(site):
    """The files the site's worker keeps, and their digests, as the build wrote them in."""
    with open(os.path.join(site, WORKER)) as f:
        worker = f.read()
    version = re.search(r"const version = '([0-9a-f]+)';", worker).group(1)
    return version, dict(re.findall(r'"([^"]+)": "([0-9a-f]{64})"', worker))


def write(site, folder, change=lambda name, data: data):
    """Writes the site into the folder with the counters in its page, each file first passed
    through change(name, data), and its page and worker written anew for them; returns the
    version."""
    _, digests = digests_of(site)
    kept = [name for name in digests if name != SCRIPT] + [SCRIPT]
    for name in set(os.listdir(site)) | {SCRIPT}:
        if name == WORKER:
            continue
        # The page is written again from its template.
        source = {"index.html": WEB_SOURCE, SCRIPT: HERE}.get(name, site)
        with open(os.path.join(source, name), "rb") as f:
            data = f.read()
        if name == "index.html":
            data = data.replace(PROGRAM, b'<script src="%s"></script>\n' % SCRIPT.encode() +
                                PROGRAM, 1)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(change(name, data))
    subprocess.run([shutil.which("cmake") or "cmake", "-DSITE=" + folder,
                    "-DPAGE=" + os.path.join(folder, "index.html"),
                    "-DWORKER=" + os.path.join(WEB_SOURCE, WORKER), "-DFILES=" + ";".join(kept),
                    "-P", os.path.join(WEB_SOURCE, "Versions.cmake")],
                   check=True, timeout=60)
    return digests_of(folder)[0]


@contextlib.contextmanager
def counted(site):
    """The site with the counters, in a folder of its own for as long as it is used."""
    folder = tempfile.mkdtemp(prefix="quatrolle-site-")
    try:
        write(site, folder)
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)
