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
# The product's own key under HKEY_CURRENT_USER, which holds the components' key paths.
PRODUCT_KEY = "Software\\Quatrolle"
# Every wait is bounded, generously, as the machine may be busy with other tests.
MSIEXEC_LIMIT = 180
WINDOW_LIMIT = 180
PREFIX_LIMIT = 240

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


def appstream_summary(source_dir, language):
    """The AppStream metadata's summary in a language, as xml:lang names it."""
    folder = os.path.join(source_dir, "desktop")
    [name] = [n for n in os.listdir(folder) if n.endswith(".metainfo.xml.in")]
    root = ElementTree.parse(os.path.join(folder, name)).getroot()
    language_attribute = "{http://www.w3.org/XML/1998/namespace}lang"
    [summary] = [s.text for s in root.findall("summary")
                 if s.get(language_attribute) == language]
    return summary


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


# Windows Installer's validation rules (ICE) that concern a package which installs into the
# user's profile, checked on its tables since no validator runs here. The folders of the
# profile are those the rules count as the user's: in a per-user installation the Start
# menu's are the user's too. Some stay the user's even in a per-machine one.
PROFILE_FOLDERS = {
    "AdminToolsFolder", "AppDataFolder", "DesktopFolder", "FavoritesFolder",
    "LocalAppDataFolder", "MyPicturesFolder", "NetHoodFolder", "PersonalFolder",
    "PrintHoodFolder", "ProgramMenuFolder", "RecentFolder", "SendToFolder", "StartMenuFolder",
    "StartupFolder", "TemplateFolder",
}
PER_USER_ONLY_FOLDERS = {
    "AppDataFolder", "FavoritesFolder", "LocalAppDataFolder", "MyPicturesFolder",
    "NetHoodFolder", "PersonalFolder", "PrintHoodFolder", "RecentFolder", "SendToFolder",
}
REGISTRY_KEY_PATH = 4  # msidbComponentAttributesRegistryKeyPath
HKCU, HKMU = "1", "-1"  # the Registry table's roots: HKMU is HKCU or HKLM, as ALLUSERS says
UNINSTALL = 2  # msidbRemoveFileInstallModeOnRemove


class Tables:
    """The tables the rules read, by their keys."""

    def __init__(self, package):
        # Each of these is keyed by its first column, named as the table is.
        for name in ("Component", "Directory", "Feature", "Property", "Registry"):
            setattr(self, name, {row[name]: row for row in package.table(name)})
        for name in ("File", "RemoveFile", "Shortcut"):
            setattr(self, name, package.table(name))

    def under(self, directory, folders):
        """Whether a folder of the Directory table is one of these folders or inside one."""
        while directory:
            if directory in folders:
                return True
            directory = self.Directory[directory]["Directory_Parent"]
        return False

    def in_profile(self, directory):
        return self.under(directory, PROFILE_FOLDERS)

    def advertised(self, shortcut):
        return shortcut["Target"] in self.Feature

    def hkcu_key_path_fault(self, name):
        """Why a component's key path is not a registry value of its own under HKCU, or None."""
        component = self.Component[name]
        key_path = component["KeyPath"]
        if not int(component["Attributes"]) & REGISTRY_KEY_PATH:
            return f"its key path is {key_path or 'its folder'}, not a registry value"
        value = self.Registry.get(key_path)
        if value is None:
            return f"its key path {key_path!r} is no row of the Registry table"
        if value["Root"] != HKCU:
            return f"its key path {key_path} is under the root {value['Root']}, not HKCU"
        if value["Component_"] != name:
            return f"its key path {key_path} belongs to {value['Component_']}"
        return None


def ice38(tables):
    """A component installed into the user's profile has a value under HKCU as its key path."""
    faults = {name: tables.hkcu_key_path_fault(name)
              for name, component in tables.Component.items()
              if tables.in_profile(component["Directory_"])}
    return [f"{name} installs into the profile, but {fault}"
            for name, fault in faults.items() if fault]


def ice43(tables):
    """A shortcut that is not advertised is in a component keyed by a value under HKCU."""
    faults = {(s["Shortcut"], s["Component_"]): tables.hkcu_key_path_fault(s["Component_"])
              for s in tables.Shortcut if not tables.advertised(s)}
    return [f"{shortcut} is in {component}, but {fault}"
            for (shortcut, component), fault in faults.items() if fault]


def ice57(tables):
    """No component mixes what is the user's with what is the machine's: its files, its
    registry values, its shortcuts and a folder as its key path each go to one or the other,
    or, under HKMU, to either."""
    def scope(in_profile):
        return "the user's" if in_profile else "the machine's"

    kinds = {name: set() for name in tables.Component}
    for name, component in tables.Component.items():
        if not component["KeyPath"]:
            kinds[name].add(("its folder", scope(tables.in_profile(component["Directory_"]))))
    for f in tables.File:
        directory = tables.Component[f["Component_"]]["Directory_"]
        kinds[f["Component_"]].add((f["File"], scope(tables.in_profile(directory))))
    for value in tables.Registry.values():
        where = {HKCU: "the user's", HKMU: "either"}.get(value["Root"], "the machine's")
        kinds[value["Component_"]].add((value["Registry"], where))
    for s in tables.Shortcut:
        if not tables.advertised(s):
            kinds[s["Component_"]].add((s["Shortcut"], scope(tables.in_profile(s["Directory_"]))))
    return [f"{name} mixes {sorted(found)}" for name, found in kinds.items()
            if len({where for _, where in found}) > 1]


def ice64(tables):
    """Every folder the package makes in the profile is removed on uninstall."""
    removed = {r["DirProperty"] for r in tables.RemoveFile
               if not r["FileName"] and int(r["InstallMode"]) & UNINSTALL}
    return [f"the folder {name} in the profile is not removed on uninstall"
            for name in tables.Directory
            if name not in PROFILE_FOLDERS and tables.in_profile(name) and name not in removed]


def ice91(tables):
    """Files and shortcuts in folders that stay the user's whatever ALLUSERS says are for a
    package that installs for one user only; ICE91 warns of them all, harmlessly then."""
    if "ALLUSERS" not in tables.Property:
        return []
    folders = [(f["File"], tables.Component[f["Component_"]]["Directory_"]) for f in tables.File]
    folders += [(s["Shortcut"], s["Directory_"]) for s in tables.Shortcut]
    return [f"{name} goes to the user's own {directory}, while ALLUSERS is set"
            for name, directory in folders if tables.under(directory, PER_USER_ONLY_FOLDERS)]


ICE_RULES = [("ICE38", ice38), ("ICE43", ice43), ("ICE57", ice57), ("ICE64", ice64),
             ("ICE91", ice91)]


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

    # Nothing runs but Windows Installer's own actions.
    for name in ("CustomAction", "ServiceInstall", "ServiceControl"):
        rows = package.table(name)
        log.append(f"{name}: {rows}")
        check(not rows, f"the table {name} has rows: {rows}")

    tables = Tables(package)
    for name in ("Directory", "Component", "Registry"):
        log.append(f"{name}: {list(getattr(tables, name).values())}")
    for name in ("File", "RemoveFile", "Shortcut"):
        log.append(f"{name}: {getattr(tables, name)}")
    findings = [f"{rule}: {finding}" for rule, findings_of in ICE_RULES
                for finding in findings_of(tables)]
    log.append(f"findings of {', '.join(rule for rule, _ in ICE_RULES)}: {findings}")
    check(not findings, "the tables break Windows Installer's rules:\n" + "\n".join(findings))

    # The registry gets the key paths of the components, in the product's key, and nothing
    # else.
    key_paths = {c["KeyPath"] for c in tables.Component.values()
                 if int(c["Attributes"]) & REGISTRY_KEY_PATH}
    written = [(r["Registry"], r["Root"], r["Key"]) for r in tables.Registry.values()]
    check(sorted(written) == sorted((k, HKCU, PRODUCT_KEY) for k in key_paths),
          f"the registry gets {written}, beyond the key paths {sorted(key_paths)} in "
          f"HKCU\\{PRODUCT_KEY}")

    placed = sorted((directory_path(tables.Directory,
                                    tables.Component[f["Component_"]]["Directory_"]),
                     f["FileName"]) for f in tables.File)
    folder = "LocalAppDataFolder\\Programs\\Quatrolle"
    check(placed == [(folder, "LICENSE.txt"), (folder, "quatrolle.exe")],
          f"the files go elsewhere: {placed}")

    # The texts a player may see are French, as the game's are.
    description = appstream_summary(source_dir, "fr")
    check(summary.get("Comments") == description,
          f"the package's comments are {summary.get('Comments')!r}, expected {description!r}")
    shortcuts = tables.Shortcut
    check([(s["Name"], s["Directory_"], s["Target"], s["Icon_"], s["Description"])
           for s in shortcuts] ==
          [("Quatrolle", "ProgramMenuFolder", "[#quatrolle.exe]", "quatrolle.ico", description)],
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
    """The target, the working folder, the icon and the description of a shell link (.lnk)
    file."""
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
    return target, strings.get(has_working_dir), strings.get(has_icon), strings.get(has_name)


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
    target, working_dir, icon_location, description = read_shortcut(
        read_file(prefix.unix(link)))
    log.append(f"shortcut {link}: target {target}, working folder {working_dir}, "
               f"icon {icon_location}, description {description}")
    check(target == program, f"the shortcut points at {target}, not at {program}")
    check(working_dir and working_dir.rstrip("\\") == folder,
          f"the shortcut starts the program in {working_dir}")
    check(icon_location and read_file(prefix.unix(icon_location)) == icon,
          f"the shortcut's icon {icon_location} is not the program's")
    check(description == appstream_summary(source_dir, "fr"),
          f"the shortcut's description is {description!r}")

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
    # Beside Windows Installer's own records, the registry holds the product's key in the
    # user's hive, with the key paths of the two components.
    keys = [f"{hive}: {key}" for hive, hive_keys in registry.items() for key in hive_keys
            if "quatrolle" in key]
    check(keys == [f"user.reg: {PRODUCT_KEY.lower()}"],
          f"the keys that name the game are {keys}, expected only HKCU\\{PRODUCT_KEY}")
    values = registry["user.reg"][PRODUCT_KEY.lower()]
    log.append(f"HKCU\\{PRODUCT_KEY}: {values}")
    check(values == {"program": "dword:00000001", "userprograms": "dword:00000001"},
          f"HKCU\\{PRODUCT_KEY} holds {values}")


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
