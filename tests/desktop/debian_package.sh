#!/usr/bin/env bash
# Builds the Debian package from a Release build of its own, with Debian's build flags, then
# checks it with lintian, lists it, unpacks it into a scratch folder and starts the unpacked
# program on a private Xvfb server until its window shows.
#
# Usage: debian_package.sh SOURCE_DIR WORK_DIR
# WORK_DIR keeps the build, the package, lintian's report and the package's file list, so
# that a second run only rebuilds what changed.

set -euo pipefail

if (($# != 2)); then
    echo "usage: $0 SOURCE_DIR WORK_DIR" >&2
    exit 2
fi
readonly SOURCE_DIR=$1 WORK_DIR=$2
readonly CAPTION='Quatrolle 4: Par Tivor'
readonly START_LIMIT=30 EXIT_LIMIT=15
# shellcheck source=../../scripts/private_xvfb.sh
source "$SOURCE_DIR/scripts/private_xvfb.sh"

build=$WORK_DIR/build
unpacked=$WORK_DIR/unpacked
xvfb_pid=''
app_pid=''

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cleanup() {
    local status=$?
    trap - EXIT
    for pid in "$app_pid" "$xvfb_pid"; do
        if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a step quietly, keeping its output in WORK_DIR and showing it only when it fails.
quietly() {
    local log=$WORK_DIR/$1.log
    shift
    "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        fail "$* failed"
    }
}

for tool in cpack:cmake dpkg-buildflags:dpkg-dev dpkg-shlibdeps:dpkg-dev file:file \
    lintian:lintian Xvfb:xvfb xdotool:xdotool; do
    command -v "${tool%%:*}" >/dev/null ||
        fail "${tool%%:*} is missing: install the Debian package ${tool#*:}"
done

mkdir -p "$WORK_DIR"
# The package is built as Debian builds its own: optimised, hardened, without sanitizers.
# The benchmarks are left out, since the package does not hold them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
quietly configure cmake -S "$SOURCE_DIR" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DQUATROLLE_PROGRAM_DIR=games \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
quietly build cmake --build "$build" --parallel 2
rm -f "$build"/quatrolle_*.deb

# Without dpkg-shlibdeps the package would lack its library dependencies, so cpack must stop.
# CMake looks for programs in the system's folders as well as on the PATH, so those folders
# are ignored and the PATH holds only `file`.
no_shlibdeps=$WORK_DIR/path-without-dpkg-shlibdeps
rm -rf "$no_shlibdeps" && mkdir -p "$no_shlibdeps"
ln -s "$(command -v file)" "$no_shlibdeps/file"
cpack_program=$(command -v cpack)
system_folders='/usr/local/sbin;/usr/local/bin;/usr/sbin;/usr/bin;/sbin;/bin'
if (cd "$build" && PATH=$no_shlibdeps "$cpack_program" -G DEB -D "CMAKE_IGNORE_PATH=$system_folders" \
    >"$WORK_DIR/no-shlibdeps.log" 2>&1); then
    fail "cpack made a package without dpkg-shlibdeps"
fi
grep -q 'install the Debian package dpkg-dev' "$WORK_DIR/no-shlibdeps.log" ||
    fail "cpack failed without dpkg-shlibdeps but did not say what to install: $(cat "$WORK_DIR/no-shlibdeps.log")"
rm -f "$build"/quatrolle_*.deb

(cd "$build" && quietly package cpack -G DEB)

architecture=$(dpkg --print-architecture)
packages=("$build"/quatrolle_*_"$architecture".deb)
((${#packages[@]} == 1)) && [[ -f ${packages[0]} ]] ||
    fail "cpack made no quatrolle_<version>_$architecture.deb"
package=${packages[0]}
echo "Package: $(basename "$package")"
dpkg-deb --field "$package" Package Version Architecture Depends
dpkg-deb --field "$package" Depends | grep -q 'libqt6widgets6' ||
    fail "the package does not depend on the Qt libraries the program links"

# The package ships no lintian overrides: every warning has been fixed, so lintian must
# report nothing above the informational level.
lintian --allow-root --tag-display-limit 0 "$package" >"$WORK_DIR/lintian.txt" 2>&1 || true
cat "$WORK_DIR/lintian.txt"
if grep -qE '^[EW]: ' "$WORK_DIR/lintian.txt"; then
    fail "lintian reports errors or warnings (above)"
fi

dpkg-deb -c "$package" >"$WORK_DIR/contents.txt"
rm -rf "$unpacked"
dpkg-deb -x "$package" "$unpacked"
program=$unpacked/usr/games/quatrolle
[[ -x $program ]] || fail "the package holds no usr/games/quatrolle"

start_private_xvfb "$WORK_DIR" 1024x768 "$START_LIMIT" ||
    fail "Xvfb did not start: $(cat "$WORK_DIR/xvfb.log")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

"$program" >"$WORK_DIR/program.log" 2>&1 &
app_pid=$!
timeout "$START_LIMIT" xdotool search --sync --onlyvisible --name "^$CAPTION\$" >/dev/null ||
    fail "the unpacked program showed no window titled '$CAPTION' within $START_LIMIT s"
echo "The unpacked program shows its window"

kill -TERM "$app_pid"
status=0
timeout "$EXIT_LIMIT" tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
wait "$app_pid" || status=$?
app_pid=''
((status == 0)) || fail "the unpacked program ended with status $status on SIGTERM"
