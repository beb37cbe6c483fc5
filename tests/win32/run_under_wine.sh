#!/usr/bin/env bash
# Runs the Win32 backend's test program under Wine, at one of Windows' scales, on an Xvfb
# server of its own, in a prefix made by scripts/wine_prefix.sh. Wine reads the scale from
# the display's resolution in its registry (LogPixels): 96 at 100 %, 120 at 125 %, 240 at
# 250 %. The prefix's Wine server is ended before and after, as the Wine cases of
# tests/e2e/real_window.sh do, so that a run on another display starts afresh.
#
# Usage: run_under_wine.sh PREFIX DPI PROGRAM [ARGUMENT...]
#   PROGRAM "none" skips the run, with exit code 77; the arguments go to the program.

set -euo pipefail
if (($# < 3)); then
    echo "usage: $0 PREFIX DPI PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
readonly PREFIX=$1 DPI=$2 PROGRAM=$3
shift 3
if [[ $PROGRAM == none ]]; then
    echo "SKIP: no Windows program was given; configure with" \
        "-DQUATROLLE_WINDOWS_PROGRAM=build-windows/bin/quatrolle.exe, as ./check does"
    exit 77
fi
SCRIPTS="$(dirname "${BASH_SOURCE[0]}")/../../scripts"
# shellcheck source=../../scripts/private_xvfb.sh
source "$SCRIPTS/private_xvfb.sh"
# shellcheck source=../../scripts/wine_prefix.sh
source "$SCRIPTS/wine_prefix.sh"

# Every wait is bounded: the program's tests take a few seconds at each scale.
readonly START_LIMIT=30 RUN_LIMIT=240
work=''
xvfb_pid=''

stop_wine() {
    timeout 10 wineserver -k >/dev/null 2>&1 || true
    timeout 10 wineserver -w >/dev/null 2>&1 || true
}

cleanup() {
    local status=$?
    trap - EXIT
    stop_wine
    if [[ -n $xvfb_pid ]]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if [[ -n $work ]]; then
        rm -rf "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

[[ -f $PROGRAM ]] || { echo "FAIL: the program $PROGRAM is not a file" >&2; exit 1; }
[[ -f $PREFIX/.quatrolle-prefix ]] ||
    { echo "FAIL: $PREFIX is no prefix made by scripts/wine_prefix.sh" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/quatrolle-win32-test.XXXXXX")
# Room for the window at 250 % and then some.
start_private_xvfb "$work" 2560x1600 "$START_LIMIT" ||
    { echo "FAIL: no free display for Xvfb: $(cat "$work/xvfb.log")" >&2; exit 1; }
use_wine_prefix "$PREFIX"
stop_wine
set_wine_dpi "$PREFIX" "$DPI" ||
    { echo "FAIL: could not set the display's resolution in the prefix $PREFIX" >&2; exit 1; }
timeout "$RUN_LIMIT" wine "$PROGRAM" "$@"
