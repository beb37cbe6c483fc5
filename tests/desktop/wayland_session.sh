#!/usr/bin/env bash
# Starts the program under a private headless Wayland compositor, with no X display and no
# platform forced on Qt, as a Wayland-only desktop session would. Checks from the client's
# protocol trace that the window is a Wayland toplevel carrying the application id and the
# caption, then that the program ends with exit status 0 in the way the case names:
#   ends_on_sigterm        it shows its whole window, the strip under the title bar that Qt
#                          draws, and keeps running until it is sent SIGTERM;
#   ends_on_close_request  the compositor's shell asks the toplevel to close a second after
#                          it first shows, as a user closing the window does.
#
# WESTON is the compositor that CLOSE_REQUESTING_SHELL was built for.
#
# Usage: wayland_session.sh CASE PROGRAM APP_ID WESTON CLOSE_REQUESTING_SHELL

set -euo pipefail

if (($# != 5)); then
    echo "usage: $0 CASE PROGRAM APP_ID WESTON CLOSE_REQUESTING_SHELL" >&2
    exit 2
fi
readonly CASE=$1 PROGRAM=$2 APP_ID=$3 WESTON=$4 CLOSE_REQUESTING_SHELL=$5
readonly CAPTION='Quatrolle 4: Par Tivor'
readonly SOCKET=quatrolle-test
# Every wait is bounded; the limits are generous because the program may run with sanitizers
# and other tests may share the machine.
readonly START_LIMIT=30 EXIT_LIMIT=15 RUNNING_FOR=1
# The blue of the strip and the board, and the strip's height: in a screenshot of the window,
# most of the strip's columns hold that blue for its whole height, as no column of the board
# does, where it is broken by the holes.
readonly STRIP_BLUE=0029e0 STRIP_HEIGHT=47 STRIP_COLUMNS=300

work=$(mktemp -d)
weston_pid=''
app_pid=''

fail() {
    echo "FAIL ($CASE): $*" >&2
    for log in program weston; do
        if [[ -s $work/$log.log ]]; then
            echo "--- last lines of the $log's output ---" >&2
            tail -n 40 "$work/$log.log" >&2
        fi
    done
    exit 1
}

cleanup() {
    local status=$?
    trap - EXIT
    for pid in "$app_pid" "$weston_pid"; do
        if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to LIMIT seconds for COMMAND to succeed.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

traced() {
    grep -qF "$1" "$work/program.log"
}

# libwayland writes an object as interface@id up to version 1.22 and as interface#id since.
traced_toplevel() {
    grep -qE 'xdg_toplevel[@#][0-9]+' "$work/program.log"
}

# The number of the screen's columns in which the strip shows whole, in a picture of the
# compositor's screen taken now, which is kept in the working directory.
strip_columns() {
    rm -f "$work"/wayland-screenshot*.png
    (cd "$work" && WAYLAND_DISPLAY=$SOCKET timeout 10 weston-screenshooter) >/dev/null 2>&1 ||
        return 1
    local shot
    shot=$(find "$work" -maxdepth 1 -name 'wayland-screenshot*.png' | head -n 1)
    [[ -n $shot ]] || return 1
    cp "$shot" "wayland_${CASE}_screen.png"
    convert "$shot" "$work/screen.ppm"
    python3 - "$work/screen.ppm" "$STRIP_BLUE" "$STRIP_HEIGHT" <<'EOF_PY'
import sys
data = open(sys.argv[1], "rb").read()
_, size, _, pixels = data.split(b"\n", 3)
width, height = map(int, size.split())
blue, tall = bytes.fromhex(sys.argv[2]), int(sys.argv[3])
columns = 0
for x in range(width):
    run = longest = 0
    for y in range(height):
        at = 3 * (y * width + x)
        run = run + 1 if pixels[at:at + 3] == blue else 0
        longest = max(longest, run)
    columns += longest >= tall
print(columns)
EOF_PY
}

# Fails unless the strip shows whole before long, as the window's first frame must show it.
expect_whole_strip() {
    local deadline=$((SECONDS + START_LIMIT)) columns=''
    until columns=$(strip_columns) && ((columns >= STRIP_COLUMNS)); do
        ((SECONDS < deadline)) ||
            fail "the strip shows whole in ${columns:-no} columns of the screen, not" \
                "$STRIP_COLUMNS: its top lies hidden (wayland_${CASE}_screen.png)"
        sleep 0.5
    done
    echo "The strip shows whole in $columns columns of the screen"
}

program_ended() {
    ! kill -0 "$app_pid" 2>/dev/null
}

expect_clean_exit() {
    wait_for "$EXIT_LIMIT" program_ended || fail "the program did not end within $EXIT_LIMIT s $1"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=''
    ((status == 0)) || fail "the program ended with status $status $1"
    echo "The program ran on Wayland and ended with status 0 $1"
}

# The screen is drawn, on the CPU, only where a case looks at it, and only a compositor
# started with --debug lets a client take a picture of it. Weston 12 renamed the option that
# chooses the renderer.
renderer=(--use-pixman)
if "$WESTON" --help 2>&1 | grep -q -- '--renderer'; then renderer=(--renderer=pixman); fi
case $CASE in
    ends_on_sigterm) shell=(--shell=desktop-shell.so "${renderer[@]}" --debug) ;;
    ends_on_close_request) shell=(--shell="$CLOSE_REQUESTING_SHELL") ;;
    *) fail "unknown case" ;;
esac
[[ -x $WESTON ]] || fail "$WESTON is missing: install the Debian package weston"

# The compositor and the program share a private runtime folder, so that neither meets a
# compositor of the session the test runs in.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE

"$WESTON" --backend=headless-backend.so "${shell[@]}" --socket="$SOCKET" --idle-time=0 \
    --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_for "$START_LIMIT" test -S "$XDG_RUNTIME_DIR/$SOCKET" ||
    fail "weston did not open its socket within $START_LIMIT s"

# The compositor's socket is all the program is told, so Qt finds Wayland by itself.
WAYLAND_DISPLAY=$SOCKET WAYLAND_DEBUG=client "$PROGRAM" >"$work/program.log" 2>&1 &
app_pid=$!

wait_for "$START_LIMIT" traced_toplevel ||
    fail "the program made no Wayland toplevel within $START_LIMIT s"
wait_for "$START_LIMIT" traced ".set_app_id(\"$APP_ID\")" ||
    fail "the toplevel was not given the application id $APP_ID"
wait_for "$START_LIMIT" traced ".set_title(\"$CAPTION\")" ||
    fail "the toplevel was not given the caption '$CAPTION'"
grep -E 'xdg_toplevel[@#][0-9]+\.set_(app_id|title)\(' "$work/program.log" | sort -u

case $CASE in
    ends_on_sigterm)
        sleep "$RUNNING_FOR"
        expect_whole_strip
        program_ended && fail "the program ended by itself"
        kill -TERM "$app_pid"
        expect_clean_exit "on SIGTERM"
        ;;
    ends_on_close_request)
        expect_clean_exit "when asked to close"
        grep -E 'xdg_toplevel[@#][0-9]+\.close\(\)' "$work/program.log" ||
            fail "the program ended without being asked to close"
        ;;
esac
