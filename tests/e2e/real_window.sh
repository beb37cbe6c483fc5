#!/usr/bin/env bash
# Runs the real program in a real X window on a private Xvfb server and drives it with real
# pointer and key input from xdotool. Without a window manager, the window's position is the
# one the program asks for, focus is given explicitly, and the close request is sent the way
# a window manager sends it. With one (openbox), windows have frames, and the window manager
# places them and gives them focus.
#
# The same cases run against the Linux program and against the Windows program under Wine:
# Wine shows a Windows program's windows as X windows of their own and honours the window
# manager's close request, so one script drives both. The few checks that hold for one of
# them only say so where they are made.
#
# Usage: real_window.sh [--wine PREFIX] CASE PROGRAM SEND_CLOSE_REQUEST [window-manager]
#   CASE is one of: opens_and_closes, plays_a_game_to_a_win, closes_during_a_fall,
#   double_clicks, release_lost_to_the_box, maximised_and_restored (with a window manager),
#   plays_at_twice_the_size, ends_with_the_session and visible_frame_at_the_position (both
#   under Wine; the second with QUATROLLE_INVISIBLE_BORDERS_DWMAPI naming the stand-in
#   library of invisible_borders_dwmapi.c, which it puts into the prefix).
#   --wine PREFIX runs PROGRAM, a Windows program, with Wine in that prefix (made by
#   scripts/wine_prefix.sh); PROGRAM "none" then skips the case, with exit code 77.
# Screenshots and the program's output are left in the working directory, named e2e_*.

set -euo pipefail

usage() {
    echo "usage: $0 [--wine PREFIX] CASE PROGRAM SEND_CLOSE_REQUEST [window-manager]" >&2
    exit 2
}
WINE_PREFIX=''
if [[ ${1:-} == --wine ]]; then
    (($# >= 2)) || usage
    WINE_PREFIX=$2
    shift 2
fi
readonly WINE_PREFIX
if (($# < 3 || $# > 4)) || [[ $# == 4 && $4 != window-manager ]]; then
    usage
fi
readonly CASE=$1 PROGRAM=$2 SEND_CLOSE_REQUEST=$3
WITH_WM=''
if [[ ${4:-} == window-manager ]]; then WITH_WM=yes; fi
readonly WITH_WM
readonly SHOT_PREFIX="e2e_${CASE}${WITH_WM:+_wm}${WINE_PREFIX:+_wine}"
SCRIPTS="$(dirname "${BASH_SOURCE[0]}")/../../scripts"
readonly SCRIPTS
# shellcheck source=../../scripts/private_xvfb.sh
source "$SCRIPTS/private_xvfb.sh"

if [[ -n $WINE_PREFIX && $PROGRAM == none ]]; then
    echo "SKIP ($CASE): no Windows program was given; configure with" \
        "-DQUATROLLE_WINDOWS_PROGRAM=build-windows/bin/quatrolle.exe, as ./check does"
    exit 77
fi
# The program's window and its device pixels are this many times its logical size: the
# desktop's scale is 200 %, which Qt takes from QT_SCALE_FACTOR and Wine from the display's
# resolution in its registry (LogPixels, 96 at 100 %).
SCALE=1
if [[ $CASE == plays_at_twice_the_size ]]; then SCALE=2; fi
readonly SCALE

readonly CAPTION='Quatrolle 4: Par Tivor'
readonly BOX_CAPTION='quatrolle'
# Maximising and restoring the window matters most on a large screen.
SCREEN_WIDTH=1024 SCREEN_HEIGHT=768
if [[ $CASE == maximised_and_restored ]]; then SCREEN_WIDTH=3840 SCREEN_HEIGHT=2160; fi
if ((SCALE == 2)); then SCREEN_WIDTH=2048 SCREEN_HEIGHT=1536; fi
readonly SCREEN_WIDTH SCREEN_HEIGHT

# The window's client area: the strip of seven 78-pixel columns on top, the board of six
# rows of 52.5 pixels below it from y = 52.
readonly COLUMNS=7 ROWS=6 COLUMN_WIDTH=78
# Positions below are in device pixels, the logical ones times the scale.
readonly STRIP_Y=$((23 * SCALE))

# Every wait is bounded; the limits are generous because the program runs with sanitizers
# and other tests may share the machine.
readonly START_LIMIT=30 SETTLE_LIMIT=10 EXIT_LIMIT=15

work=''
xvfb_pid=''
wm_pid=''
app_pid=''
main_window=''
origin_x=0 origin_y=0
program_log=''
wine_started=''
LAUNCHER=()

fail() {
    echo "FAIL ($CASE): $*" >&2
    exit 1
}

cleanup() {
    local status=$?
    trap - EXIT
    if [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; then
        kill -KILL "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    stop_wine
    if [[ -n $wm_pid ]]; then
        kill -TERM "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    if ((status != 0)) && [[ -n $program_log && -s $program_log ]]; then
        echo "--- output of the program ($program_log) ---" >&2
        cat "$program_log" >&2
    fi
    if ((status != 0)) && [[ -n $work && -s $work/xvfb.log ]]; then
        echo "--- output of Xvfb (display :$(head -n 1 "$work/display" 2>/dev/null)) ---" >&2
        cat "$work/xvfb.log" >&2
        ls -la /tmp/.X11-unix/ /tmp/.X*-lock >&2 2>/dev/null || true
    fi
    if [[ -n $work ]]; then
        rm -rf "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

require_tools() {
    local tool package
    for tool in Xvfb:xvfb xdotool:xdotool xwininfo:x11-utils xprop:x11-utils xdpyinfo:x11-utils \
        import:imagemagick convert:imagemagick timeout:coreutils; do
        package=${tool#*:}
        tool=${tool%%:*}
        command -v "$tool" >/dev/null || fail "$tool is missing: install the Debian package $package"
    done
    if [[ -n $WITH_WM ]]; then
        command -v openbox >/dev/null || fail "openbox is missing: install the Debian package openbox"
    fi
    if [[ -n $WINE_PREFIX ]]; then
        for tool in wine:wine wineserver:wine; do
            package=${tool#*:}
            tool=${tool%%:*}
            command -v "$tool" >/dev/null || fail "$tool is missing: install the Debian package $package"
        done
        [[ -f $PROGRAM ]] || fail "the program $PROGRAM is not a file"
        [[ -f $WINE_PREFIX/.quatrolle-prefix ]] ||
            fail "$WINE_PREFIX is no prefix made by scripts/wine_prefix.sh"
    else
        [[ -x $PROGRAM ]] || fail "the program $PROGRAM is not an executable file"
    fi
    [[ -x $SEND_CLOSE_REQUEST ]] || fail "the tool $SEND_CLOSE_REQUEST is not an executable file"
}

# Runs xdotool with a bound, so that a stuck X call cannot hang the test.
xdo() {
    timeout 10 xdotool "$@"
}

# Repeats a check every tenth of a second until it succeeds or the limit (in seconds) passes.
wait_until() {
    local limit=$1 what=$2
    shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out after ${limit} s waiting for $what"
        sleep 0.1
    done
}

# Like wait_until, but gives up at once, with the exit code, when the program has ended.
wait_for_program() {
    local limit=$1 what=$2
    shift 2
    local deadline=$((SECONDS + limit))
    until "$@"; do
        if ! kill -0 "$app_pid" 2>/dev/null; then
            local code=0
            wait "$app_pid" || code=$?
            app_pid=''
            fail "the program ended with code $code while waiting for $what"
        fi
        ((SECONDS < deadline)) || fail "timed out after ${limit} s waiting for $what"
        sleep 0.1
    done
}

start_xvfb() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/quatrolle-e2e.XXXXXX")
    start_private_xvfb "$work" "${SCREEN_WIDTH}x${SCREEN_HEIGHT}" "$START_LIMIT" ||
        fail "no free display for Xvfb: $(cat "$work/xvfb.log")"
    export QT_QPA_PLATFORM=xcb
    if ((SCALE != 1)); then export QT_SCALE_FACTOR=$SCALE; fi
    timeout 10 xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY refused a client"
}

# Starts openbox on the display and waits until it manages the screen.
start_window_manager() {
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_until "$START_LIMIT" "openbox to manage the screen" window_manager_runs
}

window_manager_runs() {
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
    timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Prints the frame a window manager has put around a window, as "left right top bottom";
# all 0 without one.
frame_extents() {
    local extents
    extents=$(timeout 10 xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p')
    if [[ -z $extents ]]; then
        echo "0 0 0 0"
    else
        echo "${extents//,/}"
    fi
}

find_main_window() {
    main_window=$(xdo search --onlyvisible --name "^${CAPTION}\$" 2>/dev/null | head -n 1) || true
    [[ -n $main_window ]]
}

# Prints the visible top-level window captioned like the message box, if there is one.
visible_box() {
    xdo search --onlyvisible --name "^${BOX_CAPTION}\$" 2>/dev/null | head -n 1 || true
}

box_is_open() {
    [[ -n $(visible_box) ]]
}

box_is_closed() {
    [[ -z $(visible_box) ]]
}

# Prints one xwininfo field of a window, e.g. "Absolute upper-left X".
window_field() {
    timeout 10 xwininfo -id "$1" | sed -n "s/^ *$2: *//p"
}

# Under Wine, the program's process is the one `wine` becomes, which passes the program's
# exit code on. Wine's server and the processes it starts for the session (explorer.exe
# draws nothing without a window manager but keeps the X connection) outlive the program;
# they are ended with the case, so that the next case, on another display, starts afresh.
start_wine() {
    # shellcheck source=../../scripts/wine_prefix.sh
    source "$SCRIPTS/wine_prefix.sh"
    use_wine_prefix "$WINE_PREFIX"
    LAUNCHER=(wine)
    wine_started=yes
    stop_wine
    set_wine_dpi "$WINE_PREFIX" $((96 * SCALE)) ||
        fail "could not set the display's resolution in the prefix $WINE_PREFIX"
}

stop_wine() {
    if [[ -n $wine_started ]]; then
        timeout 10 wineserver -k >/dev/null 2>&1 || true
        timeout 10 wineserver -w >/dev/null 2>&1 || true
    fi
}

start_program() {
    program_log="${SHOT_PREFIX}_program${1:-}.log"
    "${LAUNCHER[@]}" "$PROGRAM" >"$program_log" 2>&1 &
    app_pid=$!
    wait_for_program "$START_LIMIT" "a visible window captioned \"$CAPTION\"" find_main_window
    origin_x=$(window_field "$main_window" 'Absolute upper-left X')
    origin_y=$(window_field "$main_window" 'Absolute upper-left Y')
}

program_has_ended() {
    ! kill -0 "$app_pid" 2>/dev/null
}

close_window() {
    "$SEND_CLOSE_REQUEST" "$main_window" || fail "could not send the close request"
}

expect_exit_code_zero() {
    local why=$1
    local deadline=$((SECONDS + EXIT_LIMIT))
    until program_has_ended; do
        if ((SECONDS >= deadline)); then
            local shot="${SHOT_PREFIX}_not_ended.png" state='no message box is open'
            shoot "$shot"
            box_is_closed || state='a message box is open'
            fail "the program did not exit within ${EXIT_LIMIT} s $why; $state (see $shot)"
        fi
        sleep 0.1
    done
    local code=0
    wait "$app_pid" || code=$?
    app_pid=''
    ((code == 0)) || fail "the program exited with code $code $why, expected 0"
}

column_x() {
    echo $((origin_x + $(cell_x "$1")))
}

# Moves the pointer over a column of the strip and releases a button there.
drop_in_column() {
    local column=$1 button=$2
    xdo mousemove "$(column_x "$column")" $((origin_y + STRIP_Y)) click "$button"
}

# Takes a screenshot of the whole screen; the file appears only once it is complete.
shoot() {
    timeout 10 import -window root "$work/shot.png" || fail "could not take the screenshot $1"
    mv -f "$work/shot.png" "$1"
}

# Client coordinates of the centre of a board cell.
cell_x() { echo $((SCALE * (COLUMN_WIDTH * $1 + COLUMN_WIDTH / 2))); }
cell_y() { echo $((SCALE * (2 * 52 + 105 * $1 + 2 * 26) / 2)); }

# Prints the colour names of client points ("x,y" each) of a screenshot, one a line.
# Colours within a small distance of a known one take its name; others print as r,g,b.
colour_names() {
    local shot=$1
    shift
    local format='' point x y
    for point in "$@"; do
        x=$((origin_x + ${point%,*}))
        y=$((origin_y + ${point#*,}))
        format+="%[fx:int(255*p{$x,$y}.r+0.5)] %[fx:int(255*p{$x,$y}.g+0.5)] "
        format+="%[fx:int(255*p{$x,$y}.b+0.5)]\n"
    done
    timeout 20 convert "$shot" -format "$format" info: | awk '
        function near(r, g, b, R, G, B) {
            return (r - R) ^ 2 + (g - G) ^ 2 + (b - B) ^ 2 <= 24 ^ 2
        }
        {
            if (near($1, $2, $3, 200, 208, 212)) print "grey"
            else if (near($1, $2, $3, 0, 41, 224)) print "blue"
            else if (near($1, $2, $3, 255, 0, 0)) print "red"
            else if (near($1, $2, $3, 255, 174, 0)) print "amber"
            else if (near($1, $2, $3, 0, 0, 0)) print "black"
            else print $1 "," $2 "," $3
        }'
}

# The board in a screenshot as six lines of seven letters, top row first: "." an empty
# cell, "R" red, "A" amber, "#" black (the line struck through a four), "?" anything else.
board_picture() {
    local points=() row column
    for ((row = 0; row < ROWS; row++)); do
        for ((column = 0; column < COLUMNS; column++)); do
            points+=("$(cell_x "$column"),$(cell_y "$row")")
        done
    done
    colour_names "$1" "${points[@]}" | awk -v columns="$COLUMNS" '
        {
            c = $0 == "grey" ? "." : $0 == "red" ? "R" : $0 == "amber" ? "A" : $0 == "black" ? "#" : "?"
            line = line c
            if (NR % columns == 0) { print line; line = "" }
        }'
}

# Marks with "_" the cells of a board picture on standard input whose centre lies in a
# rectangle "left top right bottom" (client coordinates), where another window hides them.
hide_cells() {
    local row=0 column x y rectangle=() line cells
    read -r -a rectangle <<<"$1"
    while read -r cells; do
        line=''
        for ((column = 0; column < COLUMNS; column++)); do
            x=$(cell_x "$column")
            y=$(cell_y "$row")
            if ((x >= rectangle[0] && x <= rectangle[2] && y >= rectangle[1] && y <= rectangle[3])); then
                line+=_
            else
                line+=${cells:column:1}
            fi
        done
        echo "$line"
        row=$((row + 1))
    done
}

# The strip in a screenshot as seven letters: "-" no disc, "R" red, "A" amber, "?" other.
strip_picture() {
    local points=() column
    for ((column = 0; column < COLUMNS; column++)); do
        points+=("$(cell_x "$column"),$STRIP_Y")
    done
    colour_names "$1" "${points[@]}" | awk '
        { c = $0 == "blue" ? "-" : $0 == "red" ? "R" : $0 == "amber" ? "A" : "?"; s = s c }
        END { print s }'
}

# Succeeds when the screen shows the expected board and strip; the screenshot stays in the
# named file, and what it showed in $seen_board and $seen_strip for the failure message.
seen_board='' seen_strip=''
screen_shows() {
    local shot=$1 board=$2 strip=$3
    shoot "$shot"
    seen_board=$(board_picture "$shot")
    seen_strip=$(strip_picture "$shot")
    [[ $seen_board == "$board" && $seen_strip == "$strip" ]]
}

wait_for_screen() {
    local shot=$1 board=$2 strip=$3 what=$4
    local deadline=$((SECONDS + SETTLE_LIMIT))
    until screen_shows "$shot" "$board" "$strip"; do
        if ((SECONDS >= deadline)); then
            fail "timed out after ${SETTLE_LIMIT} s waiting for $what (see $shot)
expected strip $strip and board:
$board
last seen strip $seen_strip and board:
$seen_board"
        fi
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for $what"
        sleep 0.1
    done
}

# The board as the moves so far have filled it, in the form board_picture prints.
expected_cells=()
clear_expected_board() {
    expected_cells=()
    local i
    for ((i = 0; i < ROWS * COLUMNS; i++)); do expected_cells+=("."); done
}
expected_board() {
    local row column line
    for ((row = 0; row < ROWS; row++)); do
        line=''
        for ((column = 0; column < COLUMNS; column++)); do
            line+=${expected_cells[row * COLUMNS + column]}
        done
        echo "$line"
    done
}
# Lets a disc of the given letter settle on the lowest empty cell of a column.
expect_disc() {
    local column=$1 letter=$2 row
    for ((row = ROWS - 1; row >= 0; row--)); do
        if [[ ${expected_cells[row * COLUMNS + column]} == . ]]; then
            expected_cells[row * COLUMNS + column]=$letter
            return 0
        fi
    done
    fail "the test itself overfilled column $column"
}
strip_with_disc() {
    local column=$1 letter=$2 strip='' i
    for ((i = 0; i < COLUMNS; i++)); do
        if ((i == column)); then strip+=$letter; else strip+=-; fi
    done
    echo "$strip"
}

# Plays one move and waits until its disc has landed and the turn has passed, which the
# strip shows by the next player's disc under the pointer.
play_move() {
    local player=$1 column=$2 button=$3
    local letter=R next=A
    if ((player == 2)); then letter=A next=R; fi
    drop_in_column "$column" "$button"
    look_for_falling_disc "$column"
    expect_disc "$column" "$letter"
    wait_for_screen "${SHOT_PREFIX}_settled.png" "$(expected_board)" \
        "$(strip_with_disc "$column" "$next")" "player $player's disc to land in column $column"
}

# The fall must be seen on screen: a screenshot taken just after a release has to catch a
# disc above the cell where it lands. One screenshot per move is taken until one does, so
# that a slow machine, on which a screenshot may outlast a fall, has every move's chance.
fall_seen=''
look_for_falling_disc() {
    local column=$1 cells landing_row=-1 row
    [[ -z $fall_seen ]] || return 0
    for ((row = ROWS - 1; row >= 0; row--)); do
        if [[ ${expected_cells[row * COLUMNS + column]} == . ]]; then
            landing_row=$row
            break
        fi
    done
    shoot "${SHOT_PREFIX}_mid_fall.png"
    # A screenshot that cannot be read counts as one that caught nothing.
    if cells=$(board_picture "${SHOT_PREFIX}_mid_fall.png" | cut -c$((column + 1)) | tr -d '\n') &&
        [[ ${cells:0:landing_row} == *[RA]* ]]; then
        fall_seen=yes
    fi
}

# --- The cases ---

case_opens_and_closes() {
    start_program
    # The window's outer bounds, frame included, are where the program asks for them.
    local geometry left right top bottom
    read -r left right top bottom <<<"$(frame_extents "$main_window")"
    if [[ -n $WITH_WM ]] && ((top == 0)); then
        fail "the window manager put no frame around the window"
    fi
    geometry=$(window_field "$main_window" Width)x$(window_field "$main_window" Height)
    if [[ -n $WINE_PREFIX ]]; then
        # Wine puts the client area where Windows would, inside the frame Windows draws
        # around it, and a window manager then frames that place again. Windows' frame is
        # not an X window, so only its bounds are known: a border and a caption bar, each
        # less than 16 and 48 pixels thick.
        local border=$((origin_x - 123)) caption=$((origin_y - 127))
        if [[ $geometry != 688x408 ]] ||
            ! ((border > 0 && border < 16 && caption > border && caption < 48)); then
            fail "the window's client area is ${geometry}+${origin_x}+${origin_y}, expected 688x408 inside a Windows frame whose corner is at 123,127"
        fi
    else
        geometry+=+$((origin_x - left))+$((origin_y - top))
        [[ $geometry == 688x408+123+127 ]] ||
            fail "the window's client area is $geometry with its frame's corner, expected 688x408+123+127"
    fi
    # The desktop entry finds the Linux program's window by its class. Wine names a window's
    # class after the program's file, which no desktop entry of ours names.
    if [[ -z $WINE_PREFIX ]]; then
        local class
        class=$(timeout 10 xprop -id "$main_window" WM_CLASS)
        [[ $class == *'= "quatrolle", "quatrolle"' ]] || fail "unexpected class: $class"
    fi
    clear_expected_board
    wait_for_screen "${SHOT_PREFIX}_first_screen.png" "$(expected_board)" "$(strip_with_disc 0 R)" \
        "the first screen: an empty board and player 1's disc over the first column"
    close_window
    expect_exit_code_zero "after the close request"
}

case_plays_a_game_to_a_win() {
    start_program
    clear_expected_board
    wait_for_screen "${SHOT_PREFIX}_settled.png" "$(expected_board)" "$(strip_with_disc 0 R)" \
        "the first game to show an empty board and player 1's disc"

    # Player 1's first move is followed at once by a release over column 4. One xdotool
    # call sends both, so the second surely comes while the disc falls and must be ignored.
    xdo mousemove "$(column_x 0)" $((origin_y + STRIP_Y)) click 1 \
        mousemove "$(column_x 4)" $((origin_y + STRIP_Y)) click 1
    look_for_falling_disc 0
    expect_disc 0 R
    wait_for_screen "${SHOT_PREFIX}_settled.png" "$(expected_board)" "$(strip_with_disc 4 A)" \
        "player 1's disc to land in column 0, with the release during its fall ignored"

    # Releasing any button drops a disc; the players alternate from here.
    local move column button player=2
    for move in "1 3" "0 2" "1 1" "0 3" "1 2"; do
        read -r column button <<<"$move"
        play_move "$player" "$column" "$button"
        player=$((3 - player))
    done
    [[ -n $fall_seen ]] || fail "no screenshot caught a disc on its way down (${SHOT_PREFIX}_mid_fall.png)"

    # The fourth red disc in column 0 wins.
    drop_in_column 0 1
    wait_for_program "$SETTLE_LIMIT" "the win message box to open" box_is_open
    local box
    box=$(visible_box)
    [[ $box != "$main_window" ]] || fail "the box is the main window"
    # A window manager puts the box in a frame of its own.
    if [[ -z $WITH_WM ]]; then
        timeout 10 xwininfo -id "$box" -tree | grep -q '^ *Parent window id: .*(the root window)' ||
            fail "the message box is not a top-level window"
    fi
    # Wine keeps a box modal by disabling its owner, as Windows does, and does not tell the
    # window manager; the click on the main window below shows that it takes no input.
    if [[ -z $WINE_PREFIX ]]; then
        timeout 10 xprop -id "$box" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL ||
            fail "the box is not marked modal for the window manager"
    fi
    # The box belongs to the game's window, so that window managers keep it above that window
    # and list it under the game.
    local owner
    owner=$(timeout 10 xprop -id "$box" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true)
    ((owner == main_window)) ||
        fail "the box is transient for ${owner:-no window}, not for the game's window $main_window"
    # The box is centred as a whole window, frame included.
    local box_x box_y box_width box_height left right top bottom
    box_x=$(window_field "$box" 'Absolute upper-left X')
    box_y=$(window_field "$box" 'Absolute upper-left Y')
    box_width=$(window_field "$box" Width)
    box_height=$(window_field "$box" Height)
    read -r left right top bottom <<<"$(frame_extents "$box")"
    # Under Wine the box is centred with the frame Windows draws, which X does not see: its
    # client area lies where Windows puts it, centred across and below the middle by the
    # caption bar less the border, and a window manager frames it there.
    local least_off_y=-2 most_off_y=2 centred=("$left" "$right" "$top" "$bottom")
    if [[ -n $WINE_PREFIX ]]; then
        least_off_y=1 most_off_y=48 centred=(0 0 0 0)
    fi
    local off_x=$((2 * (box_x - centred[0]) + box_width + centred[0] + centred[1] - SCREEN_WIDTH))
    local off_y=$((2 * (box_y - centred[2]) + box_height + centred[2] + centred[3] - SCREEN_HEIGHT))
    ((off_x >= -2 && off_x <= 2 && off_y >= least_off_y && off_y <= most_off_y)) ||
        fail "the box (${box_width}x${box_height}+${box_x}+${box_y}, frame $left $right $top $bottom) is not centred on the screen"

    # The board behind the box shows the four struck through: the black line covers the
    # centres of the top four cells of column 0. Cells the box hides are "_".
    expect_disc 0 R
    shoot "${SHOT_PREFIX}_win_box_open.png"
    local hidden="$((box_x - left - origin_x)) $((box_y - top - origin_y))"
    hidden+=" $((box_x - origin_x + box_width + right)) $((box_y - origin_y + box_height + bottom))"
    local expected seen
    expected=$(expected_board | sed '3,6s/^R/#/' | hide_cells "$hidden")
    seen=$(board_picture "${SHOT_PREFIX}_win_box_open.png" | hide_cells "$hidden")
    [[ $seen == "$expected" ]] ||
        fail "with the box open the board should be (see ${SHOT_PREFIX}_win_box_open.png):
$expected
but is:
$seen"

    if [[ -n $WITH_WM ]]; then
        # The main window takes no pointer input while the box is open: a click on it leaves
        # the box in front with the focus, so Enter still reaches the box.
        drop_in_column 5 1
        sleep 0.3
        box_is_open || fail "the box closed when the main window was clicked"
        [[ $(xdo getwindowfocus) == "$box" ]] ||
            fail "a click on the main window took the focus from the box"
    else
        # Without a window manager nothing gives the box focus.
        xdo windowfocus --sync "$box" || fail "could not give the box the focus"
    fi
    xdo key Return
    wait_for_program "$SETTLE_LIMIT" "the message box to close after Enter" box_is_closed

    clear_expected_board
    wait_for_screen "${SHOT_PREFIX}_new_game.png" "$(expected_board)" "$(strip_with_disc 0 R)" \
        "a new game: an empty board and player 1's disc over column 0"

    close_window
    expect_exit_code_zero "after the close request"
}

# Each row: a name, the moves (column and button) played first, and the column of the move
# whose fall the close request interrupts. Both interrupted discs fall the whole column,
# which takes about half a second.
readonly CLOSE_DURING_FALL_ROWS=(
    "an ordinary fall||3"
    "the fall that completes four in the bottom row|0 1;0 1;1 1;1 1;2 1;2 1|3"
)

# Clicks a column and sends the close request about a tenth of a second later. The sending
# tool is started and connected beforehand; the request follows the release through the
# same X server, so the program sees the release first.
drop_and_close() {
    local column=$1
    coproc sender { timeout 20 "$SEND_CLOSE_REQUEST" --when-told "$main_window"; }
    # shellcheck disable=SC2154  # bash sets sender_PID for the coproc
    local sender_pid=$sender_PID ready=''
    read -r -t 10 -u "${sender[0]}" ready || true
    [[ $ready == ready ]] || fail "the close request tool did not get ready"
    drop_in_column "$column" 1
    sleep 0.1
    echo send >&"${sender[1]}" || fail "the close request tool ended before it was told to send"
    local code=0
    wait "$sender_pid" || code=$?
    ((code == 0)) || fail "the close request tool failed with code $code"
}

case_closes_during_a_fall() {
    local row name moves column move move_list=() move_column button player instance=0
    for row in "${CLOSE_DURING_FALL_ROWS[@]}"; do
        IFS='|' read -r name moves column <<<"$row"
        echo "row: close during $name"
        instance=$((instance + 1))
        start_program "_$instance"
        clear_expected_board
        player=1
        if [[ -n $moves ]]; then
            IFS=';' read -r -a move_list <<<"$moves"
            for move in "${move_list[@]}"; do
                read -r move_column button <<<"$move"
                play_move "$player" "$move_column" "$button"
                player=$((3 - player))
            done
        fi
        drop_and_close "$column"
        # Nothing presses a key: a box that would open after the request must close by itself.
        expect_exit_code_zero "after a close request during $name"
    done
}

# Each row: a name, the moves (column and button) played first, and what is under way when
# the session ends: nothing, the fall of a disc dropped into a column, or the box of the win
# that a disc dropped into a column completes.
readonly SESSION_END_ROWS=(
    "a game at rest||"
    "a fall||fall 3"
    "the win box|0 1;1 1;0 1;1 1;0 1;1 1|box 0"
)

# Ends the session as logging off does: Wine's wineboot sends every window
# WM_QUERYENDSESSION and WM_ENDSESSION, and, as Windows does, ends every process that is still
# there once its windows have answered. The program must end before it answers, and so
# before anything could end it.
end_session() {
    local trace="$work/wineboot.log" code=0
    WINEDEBUG=trace+wineboot timeout 60 wineboot --end-session >"$trace" 2>&1 || code=$?
    ((code == 0)) || fail "wineboot --end-session failed with code $code: $(cat "$trace")"
    if grep 'terminating process' "$trace" >&2; then
        fail "the session's end had to end a process that was still running after it answered"
    fi
}

case_ends_with_the_session() {
    [[ -n $WINE_PREFIX ]] || fail "this case runs the Windows program under Wine"
    local row name moves under_way move move_list=() column button player instance=0
    for row in "${SESSION_END_ROWS[@]}"; do
        IFS='|' read -r name moves under_way <<<"$row"
        echo "row: the session ends with $name"
        instance=$((instance + 1))
        start_program "_$instance"
        clear_expected_board
        player=1
        if [[ -n $moves ]]; then
            IFS=';' read -r -a move_list <<<"$moves"
            for move in "${move_list[@]}"; do
                read -r column button <<<"$move"
                play_move "$player" "$column" "$button"
                player=$((3 - player))
            done
        fi
        if [[ -n $under_way ]]; then
            drop_in_column "${under_way#* }" 1
        fi
        if [[ $under_way == box* ]]; then
            wait_for_program "$SETTLE_LIMIT" "the win message box to open" box_is_open
        fi
        end_session
        expect_exit_code_zero "after the session ended with $name"
    done
}

# On Windows 10 and 11 the frame the user sees lies inside the window's rectangle, whose
# resize borders are invisible; the frame's corner is what belongs at the window's position.
# Wine has no such borders, and a stand-in for the window manager's library that tells of
# borders 7 pixels wide on the left, right and bottom must move the window left by as much,
# and not down. The stand-in tells of them only once the window is shown, so the window is
# moved after it is shown; the user must not see that, so the window is cloaked before it is
# first shown and uncloaked after its last move, as the stand-in's record of its calls and of
# the window's moves shows.
case_visible_frame_at_the_position() {
    [[ -n $WINE_PREFIX ]] || fail "this case runs the Windows program under Wine"
    local library=${QUATROLLE_INVISIBLE_BORDERS_DWMAPI:-} border=7
    [[ -f $library ]] || fail "QUATROLLE_INVISIBLE_BORDERS_DWMAPI names no file: '$library'"
    cp "$library" "$WINE_PREFIX/drive_c/windows/system32/dwmapi.dll" ||
        fail "could not put the stand-in library into the prefix"
    # Wine prefers a library of Windows' own to its own dwmapi, which tells nothing, where
    # one is there; which of the two is loaded is chosen for each run.
    local wines_overrides=$WINEDLLOVERRIDES
    WINEDLLOVERRIDES="$wines_overrides;dwmapi=b"
    start_program _with_wines_library
    local plain_x=$origin_x plain_y=$origin_y
    close_window
    expect_exit_code_zero "after the close request"
    WINEDLLOVERRIDES="$wines_overrides;dwmapi=n"
    local record=dwmapi_record.txt
    rm -f "$WINE_PREFIX/drive_c/$record"
    export QUATROLLE_DWMAPI_RECORD="C:\\$record"
    start_program _with_invisible_borders
    # Wine shows no cloak, so its window may still be seen where it was first put.
    local deadline=$((SECONDS + SETTLE_LIMIT))
    until ((origin_x == plain_x - border && origin_y == plain_y)); do
        ((SECONDS < deadline)) ||
            fail "with invisible borders the client area is at $origin_x,$origin_y, expected $((plain_x - border)),$plain_y (without them $plain_x,$plain_y)"
        sleep 0.1
        origin_x=$(window_field "$main_window" 'Absolute upper-left X')
        origin_y=$(window_field "$main_window" 'Absolute upper-left Y')
    done
    close_window
    expect_exit_code_zero "after the close request"
    cp "$WINE_PREFIX/drive_c/$record" "${SHOT_PREFIX}_$record" 2>/dev/null ||
        fail "the stand-in library kept no record of the window"
    local fault
    fault=$(unseen_placement_fault <"${SHOT_PREFIX}_$record")
    [[ -z $fault ]] || fail "$fault (see ${SHOT_PREFIX}_$record)"
}

# Reads the stand-in library's record and prints what the user would have seen of the first
# window shown while it was placed, or nothing: it must be cloaked before it is first shown,
# and uncloaked, for good, after its last move.
unseen_placement_fault() {
    awk '
        { event[NR] = $1; window[NR] = $2; visible[NR] = $3; place[NR] = $4 " " $5 " " $6 " " $7 }
        END {
            for (i = 1; i <= NR && shown_window == ""; i++) {
                if (event[i] == "placed" && visible[i] == 1) shown_window = window[i]
            }
            if (shown_window == "") { print "the record shows no window shown"; exit }
            cloaked = 0; shown = 0; last = ""; moved = 0; uncloaked = 0
            for (i = 1; i <= NR; i++) {
                if (window[i] != shown_window) continue
                if (event[i] == "cloak") { cloaked = 1; continue }
                if (event[i] == "uncloak") { cloaked = 0; uncloaked = i; continue }
                if (visible[i] == 1 && !shown) {
                    shown = 1
                    if (!cloaked) { print "the window was first shown uncloaked, at " place[i]; exit }
                }
                if (last != "" && place[i] != last) moved = i
                last = place[i]
            }
            if (cloaked || !uncloaked) print "the window was left cloaked"
            else if (moved > uncloaked) print "the window moved to " place[moved] " after it was uncloaked"
        }'
}

# The screen must show the board and the strip now, after the program had a moment to react.
expect_screen_now() {
    local what=$1 board=$2 strip=$3
    sleep 0.3
    screen_shows "${SHOT_PREFIX}_now.png" "$board" "$strip" ||
        fail "$what (see ${SHOT_PREFIX}_now.png)
expected strip $strip and board:
$board
but saw strip $seen_strip and board:
$seen_board"
}

board_point() {
    echo "$((origin_x + $(cell_x "$1"))) $((origin_y + $(cell_y "$2")))"
}

strip_point() {
    echo "$(column_x "$1") $((origin_y + STRIP_Y))"
}

# The second press of a double click captures the pointer like the first: for the board
# view when it is made there, for the strip when it is made there.
case_double_clicks() {
    start_program
    clear_expected_board
    wait_for_screen "${SHOT_PREFIX}_settled.png" "$(expected_board)" "$(strip_with_disc 0 R)" \
        "the first screen"

    # A double click on the board view, its second press held and dragged onto the strip.
    # shellcheck disable=SC2046  # the points are two words each
    xdo mousemove $(board_point 1 3) click 1 mousedown 1 mousemove $(strip_point 4)
    expect_screen_now "the strip followed a drag that began on the board view" \
        "$(expected_board)" "$(strip_with_disc 0 R)"
    xdo mouseup 1
    # Had that release played, this move would be player 2's and the board would show two.
    play_move 1 6 1

    # A double click on the strip: the first click plays column 2, and the second press,
    # held and dragged over the board, is followed there and plays on its release.
    # shellcheck disable=SC2046
    xdo mousemove $(strip_point 2) click 1 mousedown 1 mousemove $(board_point 5 2)
    expect_disc 2 A
    wait_for_screen "${SHOT_PREFIX}_settled.png" "$(expected_board)" "$(strip_with_disc 5 R)" \
        "player 2's disc to land in column 2, with the strip following the held press to column 5"
    xdo mouseup 1
    expect_disc 5 R
    wait_for_screen "${SHOT_PREFIX}_settled.png" "$(expected_board)" "$(strip_with_disc 5 A)" \
        "the release over the board to play column 5"

    close_window
    expect_exit_code_zero "after the close request"
}

# A left press on the strip whose release goes to the win box must not leave the strip
# following the pointer once the box has closed.
case_release_lost_to_the_box() {
    start_program
    clear_expected_board
    local move player=1
    for move in 0 0 1 1 2 2; do
        play_move "$player" "$move" 1
        player=$((3 - player))
    done

    # The winning disc falls the whole column; a second press, away from the first so that
    # it is no double click, is held until the box has opened and released there.
    local x y
    read -r x y <<<"$(strip_point 3)"
    xdo mousemove "$x" "$y" click 1 mousemove $((x + 20)) "$y" mousedown 1
    wait_for_program "$SETTLE_LIMIT" "the win message box to open" box_is_open
    local box
    box=$(visible_box)
    xdo mouseup 1
    if [[ -z $WITH_WM ]]; then
        xdo windowfocus --sync "$box" || fail "could not give the box the focus"
    fi
    xdo key Return
    wait_for_program "$SETTLE_LIMIT" "the message box to close after Enter" box_is_closed
    clear_expected_board
    wait_for_screen "${SHOT_PREFIX}_new_game.png" "$(expected_board)" "$(strip_with_disc 0 R)" \
        "a new game after the win"

    # shellcheck disable=SC2046
    xdo mousemove $(board_point 4 3)
    expect_screen_now "the strip followed the pointer over the board with no button held" \
        "$(expected_board)" "$(strip_with_disc 0 R)"
    xdo click 3
    # Had the right click over the board played, this move would be player 2's.
    play_move 1 6 1

    close_window
    expect_exit_code_zero "after the close request"
}

client_width() {
    window_field "$main_window" Width
}

# Maximising the window on a large screen and restoring it leaves a strip to point at: the
# window manager maximises and restores a window when its title bar is double-clicked.
case_maximised_and_restored() {
    [[ -n $WITH_WM ]] || fail "this case needs the window manager"
    start_program
    clear_expected_board
    wait_for_screen "${SHOT_PREFIX}_settled.png" "$(expected_board)" "$(strip_with_disc 0 R)" \
        "the first screen"
    local title_bar_x=$((origin_x + 300)) top
    read -r _ _ top _ <<<"$(frame_extents "$main_window")"
    local title_bar_y=$((origin_y - top / 2))
    xdo mousemove "$title_bar_x" "$title_bar_y" click --repeat 2 --delay 80 1
    wait_until "$SETTLE_LIMIT" "the window to be maximised" \
        eval '(($(client_width) == SCREEN_WIDTH))'
    read -r _ _ top _ <<<"$(frame_extents "$main_window")"
    xdo mousemove "$title_bar_x" "$((top / 2))" click --repeat 2 --delay 80 1
    wait_until "$SETTLE_LIMIT" "the window to be restored" eval '(($(client_width) == 688))'
    origin_x=$(window_field "$main_window" 'Absolute upper-left X')
    origin_y=$(window_field "$main_window" 'Absolute upper-left Y')
    wait_for_screen "${SHOT_PREFIX}_restored.png" "$(expected_board)" "$(strip_with_disc 0 R)" \
        "the restored window to show the strip with player 1's disc over column 0"
    play_move 1 3 1

    close_window
    expect_exit_code_zero "after the close request"
}

# At a desktop scale of 200 % the window opens at twice its logical size, with every
# device pixel of it drawn, and plays as it does at 100 %.
case_plays_at_twice_the_size() {
    start_program
    local size
    size=$(window_field "$main_window" Width)x$(window_field "$main_window" Height)
    [[ $size == $((688 * SCALE))x$((408 * SCALE)) ]] ||
        fail "the window's client area is $size, expected $((688 * SCALE))x$((408 * SCALE))"
    clear_expected_board
    wait_for_screen "${SHOT_PREFIX}_first_screen.png" "$(expected_board)" "$(strip_with_disc 0 R)" \
        "the first screen: an empty board and player 1's disc over the first column"
    play_move 1 3 1
    play_move 2 3 3
    close_window
    expect_exit_code_zero "after the close request"
}

require_tools
start_xvfb
if [[ -n $WINE_PREFIX ]]; then
    start_wine
fi
if [[ -n $WITH_WM ]]; then
    start_window_manager
fi
case $CASE in
    opens_and_closes) case_opens_and_closes ;;
    plays_a_game_to_a_win) case_plays_a_game_to_a_win ;;
    closes_during_a_fall) case_closes_during_a_fall ;;
    ends_with_the_session) case_ends_with_the_session ;;
    visible_frame_at_the_position) case_visible_frame_at_the_position ;;
    double_clicks) case_double_clicks ;;
    release_lost_to_the_box) case_release_lost_to_the_box ;;
    maximised_and_restored) case_maximised_and_restored ;;
    plays_at_twice_the_size) case_plays_at_twice_the_size ;;
    *) fail "unknown case $CASE" ;;
esac
echo "PASS ($CASE)"
