"""The Windows program's packages: one case per run, named on the command line.

Usage: packages_test.py CASE WINDOWS_BUILD VERSION SOURCE_DIR SEND_CLOSE_REQUEST
  WINDOWS_BUILD is the tree that `cmake --workflow --preset windows` built, or "none" to
  skip with code 77. VERSION is the project's version, as in the packages' file names.

msi_tables and zip_texts read the installer package and the ZIP file. The cases under Wine
install the package with msiexec, without any interface, in a Wine prefix made afresh in the
working directory and removed at the end; what they find is written to files named
windows_*.txt in the working directory.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import uuid
import xml.etree.ElementTree as ElementTree
import zipfile

# The code that names the game in Windows Installer, whatever its version: an upgrade finds
# the installed game by it, so it never changes.
UPGRADE_CODE = "{527870BA-9B8A-4E88-B75E-B74D27A6C215}"
# Every wait is bounded, generously, as the machine may be busy with other tests.
MSIEXEC_LIMIT = 180
WINDOW_LIMIT = 180
PREFIX_LIMIT = 400

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
REAL_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e",
                           "real_window.sh")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def msi_version(version):
    """Windows Installer compares three fields of a version; a missing third is 0."""
    fields = (version.split(".") + ["0", "0"])[:3]
    return ".".join(fields)


def product_code(version):
    """Each version's product code, derived from the upgrade code and the version."""
    return "{%s}" % str(uuid.uuid5(uuid.UUID(UPGRADE_CODE), msi_version(version))).upper()


def packed(guid):
    """A code as Windows Installer writes it in the registry: its first three groups read
    backwards, and the two digits of each of its last eight bytes swapped."""
    digits = guid.strip("{}").replace("-", "")
    return (digits[7::-1] + digits[11:7:-1] + digits[15:11:-1] +
            "".join(digits[i + 1] + digits[i] for i in range(16, 32, 2)))


def appstream_homepage(source_dir):
    """The homepage that the AppStream metadata gives."""
    folder = os.path.join(source_dir, "desktop")
    [name] = [n for n in os.listdir(folder) if n.endswith(".metainfo.xml.in")]
    root = ElementTree.parse(os.path.join(folder, name)).getroot()
    return root.find("url[@type='homepage']").text


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


class Package:
    """The installer package's tables and summary, as msiinfo reads them."""

    def __init__(self, path):
        self.path = path

    def msiinfo(self, command, *args):
        return subprocess.run(["msiinfo", command, self.path, *args], check=True, timeout=60,
                              capture_output=True).stdout

    def table(self, name):
        lines = self.msiinfo("export", name).decode().splitlines()
        columns = lines[0].split("\t")
        return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]

    def summary(self):
        fields = {}
        for line in self.msiinfo("suminfo").decode().splitlines():
            name, _, value = line.partition(": ")
            fields[name] = value
        return fields

    def stream(self, name):
        return self.msiinfo("extract", name)


def directory_path(directories, name):
    """A folder of the Directory table as a path from the root's child, e.g. A\\B."""
    parts = []
    while directories[name]["Directory_Parent"]:
        default = directories[name]["DefaultDir"].split("|")[-1]
        parts.append(name if default == "." else default)
        name = directories[name]["Directory_Parent"]
    return "\\".join(reversed(parts))


def case_msi_tables(build, version, source_dir, log):
    package = Package(os.path.join(build, f"quatrolle-{version}-windows-x86_64.msi"))
    homepage = appstream_homepage(source_dir)

    summary = package.summary()
    log.append(f"summary: {summary}")
    check(summary.get("Template") == "x64;1033",
          f"the package is not for 64-bit Windows in US English: {summary.get('Template')}")
    # Bit 3 of the word count marks a package that installs without elevated rights, so
    # that Windows asks for no administrator.
    word_count = int(summary.get("Source", "0").split()[0])
    check(word_count & 8, f"the package asks for elevated rights (word count {word_count})")

    properties = {row["Property"]: row["Value"] for row in package.table("Property")}
    log.append(f"Property: {properties}")
    expected = {
        "ProductName": "Quatrolle",
        "Manufacturer": "Quatrolle",
        "ProductVersion": msi_version(version),
        "ProductCode": product_code(version),
        "UpgradeCode": UPGRADE_CODE,
        "ARPPRODUCTICON": "quatrolle.ico",
        "ARPURLINFOABOUT": homepage,
        "ARPNOMODIFY": "1",
    }
    for name, value in expected.items():
        check(properties.get(name) == value,
              f"the property {name} is {properties.get(name)!r}, expected {value!r}")
    # Without ALLUSERS every installation is a per-user one; MSIINSTALLPERUSER would only
    # matter with ALLUSERS=2, which lets an administrator's installation be a machine's.
    for name in ("ALLUSERS", "MSIINSTALLPERUSER"):
        check(name not in properties, f"the property {name} is set: {properties.get(name)!r}")

    # Nothing runs but Windows Installer's own actions, and nothing besides its own records
    # goes into the registry.
    for name in ("CustomAction", "ServiceInstall", "ServiceControl", "Registry"):
        rows = package.table(name)
        log.append(f"{name}: {rows}")
        check(not rows, f"the table {name} has rows: {rows}")

    directories = {row["Directory"]: row for row in package.table("Directory")}
    files = package.table("File")
    components = {row["Component"]: row for row in package.table("Component")}
    log.append(f"Directory: {list(directories.values())}")
    log.append(f"File: {files}")
    log.append(f"Component: {list(components.values())}")
    placed = sorted((directory_path(directories, components[f["Component_"]]["Directory_"]),
                     f["FileName"]) for f in files)
    folder = "LocalAppDataFolder\\Programs\\Quatrolle"
    check(placed == [(folder, "LICENSE.txt"), (folder, "quatrolle.exe")],
          f"the files go elsewhere: {placed}")

    shortcuts = package.table("Shortcut")
    log.append(f"Shortcut: {shortcuts}")
    check([(s["Name"], s["Directory_"], s["Target"], s["Icon_"]) for s in shortcuts] ==
          [("Quatrolle", "ProgramMenuFolder", "[#quatrolle.exe]", "quatrolle.ico")],
          f"the Start menu's shortcut is not the one expected: {shortcuts}")
    check(package.stream("Icon.quatrolle.ico") ==
          read_file(os.path.join(build, "assets", "quatrolle.ico")),
          "the package's icon is not the program's")


def case_zip_texts(build, version, source_dir, log):
    folder = f"quatrolle-{version}-windows-x86_64"
    with zipfile.ZipFile(os.path.join(build, folder + ".zip")) as archive:
        contents = {name.removeprefix(folder + "/"): archive.read(name)
                    for name in archive.namelist()}
    log.append(f"ZIP: {sorted(contents)}")
    check(sorted(contents) == ["LICENSE.txt", "README.txt", "quatrolle.exe"],
          f"the ZIP file holds {sorted(contents)}")
    for name in ("LICENSE.txt", "README.txt"):
        text = contents[name]
        check(text.count(b"\n") > 1 and text.count(b"\n") == text.count(b"\r\n"),
              f"{name} has lines that do not end with CR LF")
    licence = read_file(os.path.join(source_dir, "LICENSE")).replace(b"\r\n", b"\n")
    check(contents["LICENSE.txt"] == licence.replace(b"\n", b"\r\n"),
          "LICENSE.txt is not the project's licence")
    check(b"LICENSE.txt" in contents["README.txt"], "README.txt does not name LICENSE.txt")


def parse_registry(text):
    """Wine's registry file as {key: {value name: value}}, names in lower case, string
    values unescaped and every other value as written."""
    keys = {}
    values = None
    for line in text.splitlines():
        if line.startswith("["):
            name = line[1:line.rindex("]")].replace("\\\\", "\\").lower()
            values = keys.setdefault(name, {})
        elif values is not None:
            found = re.match(r'^(?:"((?:[^"\\]|\\.)*)"|@)=(.*)$', line)
            if found:
                name = (found.group(1) or "").replace("\\\\", "\\").lower()
                value = found.group(2)
                if value.startswith('"') or value.startswith('str(2):"'):
                    value = value[value.index('"') + 1:-1].replace('\\"', '"')
                    value = value.replace("\\\\", "\\")
                values[name] = value
    return keys


def read_shortcut(data):
    """The target, the working folder and the icon of a shell link (.lnk) file."""
    flags, = struct.unpack_from("<I", data, 0x14)
    has_id_list, has_link_info, has_name, has_relative_path = 1, 2, 4, 8
    has_working_dir, has_arguments, has_icon, is_unicode = 0x10, 0x20, 0x40, 0x80
    offset = 0x4C
    if flags & has_id_list:
        size, = struct.unpack_from("<H", data, offset)
        offset += 2 + size
    target = None
    if flags & has_link_info:
        size, = struct.unpack_from("<I", data, offset)
        info_flags, _, base_path = struct.unpack_from("<III", data, offset + 8)
        if info_flags & 1:
            end = data.index(b"\0", offset + base_path)
            target = data[offset + base_path:end].decode("latin-1")
        offset += size
    strings = {}
    for flag in (has_name, has_relative_path, has_working_dir, has_arguments, has_icon):
        if flags & flag:
            count, = struct.unpack_from("<H", data, offset)
            offset += 2
            width = 2 if flags & is_unicode else 1
            raw = data[offset:offset + count * width]
            # Wine counts the string's closing NUL as well.
            strings[flag] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            offset += count * width
    return target, strings.get(has_working_dir), strings.get(has_icon)


class Prefix:
    """A Wine prefix made afresh, in which msiexec and the program run."""

    def __init__(self, path):
        self.path = os.path.abspath(path)
        self.remove()
        subprocess.run(["bash", os.path.join(SCRIPTS, "wine_prefix.sh"), self.path],
                       check=True, timeout=PREFIX_LIMIT)
        users = [u for u in os.listdir(self.unix("C:\\users")) if u != "Public"]
        check(len(users) == 1, f"the prefix has users {users}")
        self.user = users[0]

    def remove(self):
        if os.path.exists(self.path):
            self.run(["wineserver", "-k"], timeout=20, must_succeed=False)
            shutil.rmtree(self.path)

    def run(self, command, timeout, must_succeed=True):
        """A command in the prefix's environment, without any display."""
        script = ('source "$1"; use_wine_prefix "$2"; unset DISPLAY WAYLAND_DISPLAY; '
                  'shift 2; exec "$@"')
        return subprocess.run(["bash", "-c", script, "bash", os.path.join(SCRIPTS,
                               "wine_prefix.sh"), self.path, *command],
                              check=must_succeed, timeout=timeout, capture_output=True)

    def msiexec(self, *args):
        """Runs msiexec and waits for the prefix's processes to end, which writes the
        registry to its files; gives msiexec's exit code."""
        code = self.run(["wine", "msiexec", *args], MSIEXEC_LIMIT, must_succeed=False).returncode
        self.run(["wineserver", "-w"], 60)
        return code

    def unix(self, windows_path):
        drive, _, rest = windows_path.partition(":\\")
        check(drive.upper() == "C", f"{windows_path} is not on drive C")
        return os.path.join(self.path, "drive_c", *rest.split("\\"))

    def local_app_data(self):
        return f"C:\\users\\{self.user}\\AppData\\Local"

    def start_menu(self):
        return f"C:\\users\\{self.user}\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"

    def snapshot(self):
        drive = os.path.join(self.path, "drive_c")
        files = set()
        for folder, subfolders, names in os.walk(drive):
            relative = os.path.relpath(folder, drive)
            files.update(os.path.normpath(os.path.join(relative, n)) + "/" for n in subfolders)
            files.update(os.path.normpath(os.path.join(relative, n)) for n in names)
        registry = {hive: parse_registry(read_file(os.path.join(self.path, hive)).decode(
            "utf-8", "replace")) for hive in ("system.reg", "user.reg")}
        return files, registry


def installer_file(build, version):
    return os.path.join(build, f"quatrolle-{version}-windows-x86_64.msi")


def build_later_package(build, version, folder):
    """The same package as a later version: the third field of the version one up."""
    major, minor, third = msi_version(version).split(".")
    later = f"{major}.{minor}.{int(third) + 1}"
    path = os.path.abspath(os.path.join(folder, "later.msi"))
    subprocess.run(["wixl", "--arch", "x64", "--define", f"Version={later}", "--define",
                    f"ProductCode={product_code(later)}", "--output", path,
                    os.path.join("windows", "quatrolle.wxs")],
                   cwd=build, check=True, timeout=120, capture_output=True)
    return path, later


def uninstall_entries(registry):
    """The list of installed programs' entries that belong to the game, by product code,
    in whichever hive Wine wrote them."""
    entries = {}
    prefix = "software\\microsoft\\windows\\currentversion\\uninstall\\"
    for hive, keys in registry.items():
        for key, values in keys.items():
            if key.startswith(prefix) and values.get("displayname") == "Quatrolle":
                entries[key[len(prefix):].upper()] = (hive, values)
    return entries


def log_changes(what, before, after, log):
    """Writes down the files added and gone, and the registry keys added, between two
    snapshots."""
    (files_before, registry_before), (files_after, registry_after) = before, after
    keys_before = {f"{h}: {k}" for h, keys in registry_before.items() for k in keys}
    keys_after = {f"{h}: {k}" for h, keys in registry_after.items() for k in keys}
    log.append(f"{what}, files added: {sorted(files_after - files_before)}")
    log.append(f"{what}, files gone: {sorted(files_before - files_after)}")
    # Wine's files leave out keys that hold nothing but other keys, so only added keys tell.
    log.append(f"{what}, registry keys added: {sorted(keys_after - keys_before)}")


def check_installed(prefix, build, version, source_dir, log):
    """The game as the package installs it: the program and its licence in the user's
    programs folder, the Start menu's shortcut, and the entry in the list of programs."""
    homepage = appstream_homepage(source_dir)
    folder = prefix.local_app_data() + "\\Programs\\Quatrolle"
    program = folder + "\\quatrolle.exe"
    check(sorted(os.listdir(prefix.unix(folder))) == ["LICENSE.txt", "quatrolle.exe"],
          f"{folder} holds {sorted(os.listdir(prefix.unix(folder)))}")
    check(read_file(prefix.unix(program)) == read_file(os.path.join(build, "bin",
                                                                    "quatrolle.exe")),
          f"{program} is not the program built")
    log.append(f"files in {folder}: {sorted(os.listdir(prefix.unix(folder)))}")

    icon = read_file(os.path.join(build, "assets", "quatrolle.ico"))
    link = prefix.start_menu() + "\\Quatrolle.lnk"
    check(os.path.exists(prefix.unix(link)), f"there is no shortcut {link}")
    target, working_dir, icon_location = read_shortcut(read_file(prefix.unix(link)))
    log.append(f"shortcut {link}: target {target}, working folder {working_dir}, "
               f"icon {icon_location}")
    check(target == program, f"the shortcut points at {target}, not at {program}")
    check(working_dir and working_dir.rstrip("\\") == folder,
          f"the shortcut starts the program in {working_dir}")
    check(icon_location and read_file(prefix.unix(icon_location)) == icon,
          f"the shortcut's icon {icon_location} is not the program's")

    _, registry = prefix.snapshot()
    code = product_code(version)
    entries = uninstall_entries(registry)
    check(list(entries) == [code], f"the list of programs holds {list(entries)}, expected {code}")
    hive, values = entries[code]
    log.append(f"uninstall entry in {hive}: {values}")
    expected = {"displayversion": msi_version(version), "publisher": "Quatrolle",
                "urlinfoabout": homepage}
    for name, value in expected.items():
        check(values.get(name) == value, f"the entry's {name} is {values.get(name)!r}")
    # Windows computes the size of what was installed; Wine writes 0.
    check("estimatedsize" in values, "the entry has no size")
    # A per-user installation is registered in the user's hive, icon included.
    product = registry["user.reg"].get("software\\microsoft\\installer\\products\\" +
                                       packed(code).lower())
    check(product is not None, "the game is not registered for the user who installed it")
    log.append(f"user's product registration: {product}")
    check(product.get("productname") == "Quatrolle" and
          read_file(prefix.unix(product["producticon"])) == icon,
          f"the list of programs shows no icon of the program: {product}")


def identifiers(*codes):
    """What the package's traces in the registry would name."""
    names = ["quatrolle", packed(UPGRADE_CODE).lower()]
    for code in codes:
        names += [code.lower(), packed(code).lower()]
    return names


def check_nothing_left(before, after, prefix, codes, log):
    """Removal leaves the prefix's files as they were before the installation, but for
    Windows Installer's own empty folders, and nothing in the registry that names the game."""
    files_before, _ = before
    files_after, registry = after
    log_changes("after removal, since before the installation", before, after, log)
    own = {"windows/Installer/",
           f"users/{prefix.user}/AppData/Roaming/Microsoft/Installer/"}
    added = sorted(files_after - files_before - own)
    gone = sorted(files_before - files_after)
    check(not added and not gone, f"after removal, files added: {added}, files gone: {gone}")
    names = identifiers(*codes)
    traces = []
    for hive, keys in registry.items():
        for key, values in keys.items():
            lines = [key] + [f"{n}={v}" for n, v in values.items()]
            traces += [f"{hive}: {line}" for line in lines
                       if any(name in line.lower() for name in names)]
    log.append(f"registry entries naming the game after removal: {traces}")
    check(not traces, "after removal the registry still names the game:\n" + "\n".join(traces))


def case_installs_runs_and_removes(build, version, source_dir, send_close_request, log):
    msi = installer_file(build, version)
    prefix = Prefix("windows_installs_runs_and_removes.prefix")
    try:
        before = prefix.snapshot()
        code = prefix.msiexec("/i", msi, "/qn")
        check(code == 0, f"msiexec /i failed with code {code}")
        installed = prefix.snapshot()
        log_changes("after installation", before, installed, log)
        check_installed(prefix, build, version, source_dir, log)

        program = prefix.local_app_data() + "\\Programs\\Quatrolle\\quatrolle.exe"
        shown = subprocess.run(["bash", REAL_WINDOW, "--wine", prefix.path, "opens_and_closes",
                                prefix.unix(program), send_close_request],
                               timeout=WINDOW_LIMIT, capture_output=True, text=True)
        check(shown.returncode == 0, "the installed program did not open its window:\n" +
              shown.stdout + shown.stderr)
        # The program writes nothing: no file, and no registry key of its own.
        prefix.run(["wineserver", "-w"], 60)
        ran = prefix.snapshot()
        log_changes("after the program ran", installed, ran, log)
        check(ran[0] == installed[0], "the program changed the files: "
              f"{sorted(ran[0] ^ installed[0])}")
        keys = [key for key in ran[1]["user.reg"].keys() - installed[1]["user.reg"].keys()
                if "quatrolle" in key]
        keys += [key for key in ran[1]["system.reg"].keys() - installed[1]["system.reg"].keys()
                 if "quatrolle" in key]
        check(not keys, f"the program wrote the registry keys {keys}")

        code = prefix.msiexec("/x", msi, "/qn")
        check(code == 0, f"msiexec /x failed with code {code}")
        check_nothing_left(before, prefix.snapshot(), prefix, [product_code(version)], log)
    finally:
        prefix.remove()


def case_later_version_replaces_the_earlier(build, version, source_dir, log):
    msi = installer_file(build, version)
    prefix = Prefix("windows_later_version_replaces_the_earlier.prefix")
    try:
        later_msi, later = build_later_package(build, version, prefix.path)
        before = prefix.snapshot()
        code = prefix.msiexec("/i", msi, "/qn")
        check(code == 0, f"msiexec /i of {version} failed with code {code}")
        code = prefix.msiexec("/i", later_msi, "/qn")
        check(code == 0, f"msiexec /i of {later} over {version} failed with code {code}")
        log.append(f"{later} installed over {msi_version(version)}")
        check_installed(prefix, build, later, source_dir, log)
        shortcuts = [n for n in os.listdir(prefix.unix(prefix.start_menu()))
                     if "quatrolle" in n.lower()]
        check(shortcuts == ["Quatrolle.lnk"], f"the Start menu holds {shortcuts}")
        earlier = [product_code(version).lower(), packed(product_code(version)).lower()]
        traces = [f"{hive}: {key}" for hive, keys in prefix.snapshot()[1].items()
                  for key in keys if any(code in key for code in earlier)]
        check(not traces, f"the registry still holds {version}:\n" + "\n".join(traces))

        # An earlier version is refused where a later one is installed, and changes nothing.
        code = prefix.msiexec("/i", msi, "/qn")
        # Wine passes on msiexec's code modulo 256: 1603, a fatal error, comes as 67.
        log.append(f"msiexec /i of {version} over {later} gave code {code}")
        check(code != 0, f"{version} was installed over {later}")
        check(list(uninstall_entries(prefix.snapshot()[1])) == [product_code(later)],
              f"installing {version} over {later} changed the list of programs")

        code = prefix.msiexec("/x", later_msi, "/qn")
        check(code == 0, f"msiexec /x failed with code {code}")
        check_nothing_left(before, prefix.snapshot(), prefix,
                           [product_code(version), product_code(later)], log)
    finally:
        prefix.remove()


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    case, build, version, source_dir, send_close_request = sys.argv[1:]
    if build == "none":
        print(f"SKIP ({case}): no Windows build was given; configure with "
              "-DQUATROLLE_WINDOWS_PROGRAM=build-windows/bin/quatrolle.exe, as ./check does")
        return 77
    cases = {
        "msi_tables": lambda log: case_msi_tables(build, version, source_dir, log),
        "zip_texts": lambda log: case_zip_texts(build, version, source_dir, log),
        "installs_runs_and_removes": lambda log: case_installs_runs_and_removes(
            build, version, source_dir, send_close_request, log),
        "later_version_replaces_the_earlier": lambda log: case_later_version_replaces_the_earlier(
            build, version, source_dir, log),
    }
    if case not in cases:
        print(f"unknown case {case}", file=sys.stderr)
        return 2
    log = []
    try:
        cases[case](log)
        outcome = f"PASS ({case})"
    except Failure as failure:
        outcome = f"FAIL ({case}): {failure}"
    with open(f"windows_{case}.txt", "w") as f:
        f.write("\n".join(log + [outcome]) + "\n")
    print(outcome)
    return 0 if outcome.startswith("PASS") else 1


if __name__ == "__main__":
    sys.exit(main())
