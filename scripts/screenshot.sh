#!/usr/bin/env bash
# Makes the two pictures of the game that docs/ keeps:
#   screenshot.png         the top of the README: a game in mid-play, with three red discs in
#                          a row and the fourth caught on its way down;
#   screenshot-framed.png  the software centres' picture, which the AppStream metadata
#                          names: the same game before that last disc, the window in the frame
#                          of a window manager (openbox), as a desktop shows it.
# Builds the game if needed, runs it on a private Xvfb server, plays the moves with xdotool
# and captures the window with ImageMagick's import.
#
# Usage: scripts/screenshot.sh [FOLDER]     (FOLDER defaults to docs/)

set -euo pipefail

folder=$(realpath -m "${1:-$(dirname "$0")/../docs}")
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/private_xvfb.sh

readonly CAPTION='Quatrolle 4: Par Tivor'
readonly SCREEN_SIZE=1024x768

# The window at its first size: the strip of seven 78-pixel columns at the top, its middle
# 23 pixels down, and below it from y = 52 the board of six rows of 52.5 pixels.
readonly COLUMN_WIDTH=78 STRIP_Y=23 BOARD_TOP=52 ROW_HEIGHT_TWICE=105

# The discs played before the picture, in turn from player 1 (red), and the column the
# last red disc falls into. The picture is taken while it falls.
readonly MOVES=(3 3 4 2 2 4 5 3)
readonly FALLING_COLUMN=6

readonly ATTEMPTS=3 SHOTS_PER_FALL=12 START_LIMIT=30 MOVE_LIMIT=20

work=$(mktemp -d "${TMPDIR:-/tmp}/quatrolle-screenshot.XXXXXX")
xvfb_pid=''
wm_pid=''
app_pid=''

cleanup() {
    local status=$?
    stop_game
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [[ -n $pid ]]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "screenshot: $*" >&2
    exit 1
}

# Builds in build/, configured as ./play configures it when the tree is new.
build_game() {
    ensure_packages "${BUILD_PACKAGES[@]}" xvfb xdotool x11-utils imagemagick openbox
    configure_once build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
    run_quietly cmake --build build --target quatrolle --parallel "$(nproc)"
}

start_xvfb() {
    start_private_xvfb "$work" "$SCREEN_SIZE" "$START_LIMIT" ||
        fail "no display for Xvfb: $(cat "$work/xvfb.log")"
    export QT_QPA_PLATFORM=xcb
}

# Starts openbox and waits until it manages the screen, so that the next window gets a frame.
start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    local deadline=$((SECONDS + START_LIMIT))
    until timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
        ((SECONDS < deadline)) || fail "openbox did not manage the screen within $START_LIMIT s"
        sleep 0.1
    done
}

# Starts the game and waits until its window is shown.
window=''
start_game() {
    build/bin/quatrolle >"$work/game.log" 2>&1 &
    app_pid=$!
    window=''
    local deadline=$((SECONDS + START_LIMIT))
    until [[ -n $window ]]; do
        ((SECONDS < deadline)) || fail "the window did not appear: $(cat "$work/game.log")"
        sleep 0.1
        window=$(timeout 10 xdotool search --onlyvisible --name "^${CAPTION}\$" 2>/dev/null |
            head -n 1) || true
    done
}

stop_game() {
    if [[ -n $app_pid ]]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
        app_pid=''
    fi
}

window_origin() {
    timeout 10 xwininfo -id "$1" |
        awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
                 END { print x + 0, y + 0 }'
}

release_over_column() {
    local column=$1 x=$2 y=$3
    timeout 10 xdotool mousemove $((x + COLUMN_WIDTH * column + COLUMN_WIDTH / 2)) \
        $((y + STRIP_Y)) click 1
}

# Prints the colour of the disc in the strip over the column in a picture of the window:
# red, amber, or none.
strip_disc() {
    local shot=$1 column=$2
    local point="$((COLUMN_WIDTH * column + COLUMN_WIDTH / 2)),$STRIP_Y"
    timeout 20 convert "$shot" \
        -format "%[fx:int(255*p{$point}.r+0.5)] %[fx:int(255*p{$point}.g+0.5)]" info: |
        awk '{ print ($1 > 200 && $2 < 60 ? "red" : $1 > 200 && $2 > 120 ? "amber" : "none") }'
}

# Waits until the strip shows the next player's disc over the column again, which it does
# once the move is over.
wait_for_the_move() {
    local column=$1 next=$2
    local deadline=$((SECONDS + MOVE_LIMIT))
    until timeout 10 import -window "$window" "$work/move.png" &&
        [[ $(strip_disc "$work/move.png" "$column") == "$next" ]]; do
        ((SECONDS < deadline)) || fail "a move did not end within $MOVE_LIMIT s"
        sleep 0.1
    done
}

# Whether a picture of the window shows the disc in the air: no disc left in the strip over
# the column and the bottom cell still empty, but a red disc in a cell above it.
shows_disc_in_the_air() {
    local shot=$1 column=$2 format='' point
    local x=$((COLUMN_WIDTH * column + COLUMN_WIDTH / 2))
    local points=("$x,$STRIP_Y")
    for row in 0 1 2 3 4 5; do
        points+=("$x,$((BOARD_TOP + ROW_HEIGHT_TWICE * row / 2 + ROW_HEIGHT_TWICE / 4))")
    done
    for point in "${points[@]}"; do
        format+="%[fx:int(255*p{${point}}.r+0.5)],%[fx:int(255*p{${point}}.g+0.5)] "
    done
    # Red is 255,0; the strip's blue and the board's grey have little red or much green.
    timeout 20 convert "$shot" -format "$format" info: | awk '
        function red(cell) { split(cell, c, ","); return c[1] > 200 && c[2] < 60 }
        {
            above = 0
            for (i = 2; i <= 6; i++) above += red($i)
            exit !(!red($1) && above == 1 && !red($7))
        }'
}

# Plays the moves from the start of a game; the window's origin is left in origin.
origin=()
play_the_moves() {
    local column next=amber
    read -r -a origin < <(window_origin "$window")
    for column in "${MOVES[@]}"; do
        release_over_column "$column" "${origin[@]}"
        wait_for_the_move "$column" "$next"
        if [[ $next == amber ]]; then next=red; else next=amber; fi
    done
}

# Plays the moves, then releases over the falling column and takes pictures until one
# catches the disc in the air.
catch_the_fall() {
    local shot
    start_game
    play_the_moves
    release_over_column "$FALLING_COLUMN" "${origin[@]}"
    for shot in $(seq 1 "$SHOTS_PER_FALL"); do
        timeout 10 import -window "$window" "$work/shot.png" || fail "import could not capture"
        if shows_disc_in_the_air "$work/shot.png" "$FALLING_COLUMN"; then
            stop_game
            return 0
        fi
    done
    stop_game
    return 1
}

# Prints the rectangle of the screen that the window covers with its frame, as
# WIDTHxHEIGHT+X+Y, from the window's own geometry and the frame the window manager
# announces around it.
framed_geometry() {
    local left right top bottom
    read -r left right top bottom < <(timeout 10 xprop -id "$window" _NET_FRAME_EXTENTS |
        sed -n 's/.* = //p' | tr -d ,)
    [[ -n $bottom ]] || fail "the window manager announced no frame around the window"
    timeout 10 xwininfo -id "$window" | awk -v l="$left" -v r="$right" -v t="$top" -v b="$bottom" '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { printf "%dx%d+%d+%d\n", w + l + r, h + t + b, x - l, y - t }'
}

# Plays the moves under openbox, points at the falling column so that the red disc waits
# over it, and captures the screen where the framed window is.
capture_the_framed_window() {
    start_window_manager
    start_game
    play_the_moves
    timeout 10 xdotool mousemove \
        $((origin[0] + COLUMN_WIDTH * FALLING_COLUMN + COLUMN_WIDTH / 2)) $((origin[1] + STRIP_Y))
    local deadline=$((SECONDS + MOVE_LIMIT))
    until timeout 10 import -window "$window" "$work/move.png" &&
        [[ $(strip_disc "$work/move.png" "$FALLING_COLUMN") == red ]]; do
        ((SECONDS < deadline)) || fail "the disc did not follow the pointer within $MOVE_LIMIT s"
        sleep 0.1
    done
    timeout 10 import -window root -crop "$(framed_geometry)" +repage "$work/framed.png" ||
        fail "import could not capture the screen"
    stop_game
}

# A palette of 256 colours keeps a picture small and looks the same. Without dithering, the
# gradients of the frame stay smooth instead of speckled.
save() {
    convert "$1" -strip +dither -colors 256 "PNG8:$folder/$2"
    echo "screenshot: wrote $folder/$2"
}

build_game
start_xvfb
mkdir -p "$folder"
caught=false
for attempt in $(seq 1 "$ATTEMPTS"); do
    if catch_the_fall; then
        caught=true
        break
    fi
    echo "screenshot: the fall was missed on attempt $attempt, trying again" >&2
done
$caught || fail "the disc was never caught in the air"
save "$work/shot.png" screenshot.png
capture_the_framed_window
save "$work/framed.png" screenshot-framed.png
