#!/usr/bin/env bash
# Measures the Windows program against the Windows floor (a bare Win32 window of the same
# shape, built with the same toolchain and flags), both under Wine on a private Xvfb server:
# start-up to the window being mapped and to its first frame, and peak resident memory of
# the program's process. Then times, in the game's own window, one frame of the falling disc
# and one whole repaint of the board view at 1920 × 1080 and at 3840 × 2160
# (frame_timing.cpp). Prints Markdown tables of medians.
#
#   bench/win32/measure.sh                 # from the repository root, or from anywhere
#   RUNS=15 bench/win32/measure.sh
#   RUNS=0 bench/win32/measure.sh          # the frame timing alone
#
# The game comes from the Windows tree (cmake --workflow --preset windows); the floor, and
# the frame timing with the game's libraries, are built beside it in build-windows-bench/,
# where the Wine prefix and the raw figures stay.
# Wine's own server is started once and kept for every run, as it is on a desktop where a
# Windows program has run before: the figures are those of a warm start.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath -m "${BENCH_BUILD_DIR:-$repo/build-windows-bench}")
runs=${RUNS:-15}
map_timeout=30
game_title="Quatrolle 4: Par Tivor"
floor_title="Quatrolle floor"

# shellcheck source=../../scripts/packages.sh
source "$repo/scripts/packages.sh"
# shellcheck source=../../scripts/private_xvfb.sh
source "$repo/scripts/private_xvfb.sh"
# shellcheck source=../../scripts/wine_prefix.sh
source "$repo/scripts/wine_prefix.sh"

say() { echo "measure: $*" >&2; }
die() {
    say "$*"
    exit 1
}

tmp=$(mktemp -d /tmp/quatrolle-bench-windows.XXXXXX)
xvfb_pid=""
wine_running=""
declare -a started=()

cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    if [ -n "$wine_running" ]; then
        timeout 10 wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

wait_gone() {
    local pid=$1 deadline=$((SECONDS + $2))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# ---------------------------------------------------------------------------------------
# Packages and builds

ensure_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64-posix wine wine64 fonts-wine \
    libx11-dev xvfb
mkdir -p "$build"
cd "$repo"
say "building the Windows program (cmake --workflow --preset windows)"
run_quietly timeout 1800 cmake --workflow --preset windows || die "building the game failed"
game=$repo/build-windows/bin/quatrolle.exe
toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$repo/build-windows/CMakeCache.txt")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$repo/build-windows/CMakeCache.txt")
say "building the floor with the game's toolchain ($build_type)"
run_quietly timeout 600 cmake -S "$repo/bench/win32" -B "$build/floor" -G Ninja \
    --toolchain "$toolchain" -DCMAKE_BUILD_TYPE="$build_type" || die "configuring the floor failed"
run_quietly timeout 600 cmake --build "$build/floor" || die "building the floor failed"
floor=$build/floor/floor.exe
# The frame timing links the game's libraries, so it is built in a Windows tree of its own
# with the game's toolchain and build type, which leaves build-windows and its ZIP as they are.
say "building the frame timing with the game's libraries ($build_type)"
run_quietly timeout 1800 cmake -S "$repo" -B "$build/frames" -G Ninja --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE="$build_type" -DQUATROLLE_WINDOWS_BENCH=ON ||
    die "configuring the frame timing failed"
run_quietly timeout 1800 cmake --build "$build/frames" --parallel "$(nproc)" --target frame_timing ||
    die "building the frame timing failed"
frames=$build/frames/bin/frame_timing.exe
# The probe is the one that times the Linux program; it needs nothing but Xlib.
probe=$build/startup_probe
run_quietly g++ -std=c++20 -O2 -o "$probe" "$repo/bench/startup_probe.cpp" -lX11 ||
    die "building the start-up probe failed"

say "preparing the Wine prefix in $build/wine-prefix"
prepare_wine_prefix "$build/wine-prefix" || die "the Wine prefix could not be made"
use_wine_prefix "$build/wine-prefix"

# ---------------------------------------------------------------------------------------
# The X server, with a black root window, which is how the probe tells the first frame,
# and Wine's server, kept for the whole run.

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
start_private_xvfb "$tmp" 1920x1080 15 || die "Xvfb did not start: $(cat "$tmp/xvfb.log")"
say "Xvfb on $DISPLAY"
wine_running=yes
timeout 10 wineserver -k >/dev/null 2>&1 || true
wineserver -p
run_env=(env -u WAYLAND_DISPLAY DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")

# One run: the time to the window's map and to its first frame in ms, and the VmHWM in KiB
# of the program's process one second after the first frame.
run_once() {
    local program=$1 title=$2
    local out=$tmp/probe.out
    : >"$out"
    "${run_env[@]}" "$probe" "$map_timeout" "$title" wine "$program" >"$out" 2>>"$tmp/programs.log" &
    local probe_pid=$!
    started+=("$probe_pid")
    local deadline=$((SECONDS + map_timeout + 5))
    until grep -q '^painted_ms ' "$out"; do
        if ! kill -0 "$probe_pid" 2>/dev/null; then
            tail -20 "$tmp/programs.log" >&2
            die "$program did not show its window"
        fi
        [ "$SECONDS" -lt "$deadline" ] || die "the probe did not answer for $program"
        sleep 0.02
    done
    local pid mapped painted
    pid=$(awk '$1 == "pid" {print $2}' "$out")
    mapped=$(awk '$1 == "mapped_ms" {print $2}' "$out")
    painted=$(awk '$1 == "painted_ms" {print $2}' "$out")
    started+=("$pid")
    sleep 1
    local hwm
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    kill -TERM "$pid" 2>/dev/null || true
    if ! wait_gone "$pid" 5; then
        kill -KILL "$pid" 2>/dev/null || true
        wait_gone "$pid" 5 || die "process $pid would not end"
    fi
    wait_gone "$probe_pid" 5 || kill -KILL "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    started=()
    echo "$mapped $painted $hwm"
}

results=$build/bench-results
mkdir -p "$results"
rm -f "$results"/*

# ---------------------------------------------------------------------------------------
# The tables

# Column $1 of a file, divided by $3: "median min max".
summary() {
    awk -v c="$1" -v d="$3" '{print $c / d}' "$2" | sort -g | awk '
        { v[NR] = $1 }
        END {
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf "%.6g %.6g %.6g\n", m, v[1], v[NR]
        }'
}
fmt() { awk -v v="$1" 'BEGIN {printf "%.1f", v}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }

# One row of the table: column $1 of the runs, divided by $3, under the label $2.
row() {
    local column=$1 label=$2 divisor=$3 g_med g_min g_max f_med f_min f_max
    read -r g_med g_min g_max < <(summary "$column" "$results/startup-game.txt" "$divisor")
    read -r f_med f_min f_max < <(summary "$column" "$results/startup-floor.txt" "$divisor")
    echo "| $label | $(fmt "$g_med") ($(fmt "$g_min")–$(fmt "$g_max"))" \
        "| $(fmt "$f_med") ($(fmt "$f_min")–$(fmt "$f_max")) | $(ratio "$g_med" "$f_med") |"
}

# One row: the median and least of one measure, from the lines "what WxH median_us M min_us N".
frame_row() {
    local what=$1 size=$2 label=$3
    awk -v w="$what" -v s="$size" -v l="$label" '$1 == w && $2 == s {
        printf "| %s | %.0f | %.0f |\n", l, $4, $6
    }' "$results/frames.txt"
}

cpu_model=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)

# ---------------------------------------------------------------------------------------
# Start-up and memory, unless RUNS is 0

if ((runs > 0)); then
    say "warming the caches"
    run_once "$game" "$game_title" >/dev/null
    run_once "$floor" "$floor_title" >/dev/null

    # Game and floor alternate, and swap which goes first, so that neither gains from the
    # other's warm caches or suffers more from whatever else runs on the machine.
    say "$runs start-up runs of each"
    for ((i = 1; i <= runs; i++)); do
        if ((i % 2)); then order=(game floor); else order=(floor game); fi
        for which in "${order[@]}"; do
            if [ "$which" = game ]; then
                run_once "$game" "$game_title" >>"$results/startup-game.txt"
            else
                run_once "$floor" "$floor_title" >>"$results/startup-floor.txt"
            fi
        done
    done

    {
        echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) × $cpu_model, Linux $(uname -r)," \
            "$(wine --version 2>/dev/null), Xvfb without a window manager, Wine's server kept" \
            "running. Load average $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end."
        echo
        echo "| Measure, median of $runs (min–max) | Game | Floor | Game / floor |"
        echo "|---|---:|---:|---:|"
        row 1 "Start-up to window mapped (ms)" 1
        row 2 "Start-up to first frame on screen (ms)" 1
        row 3 "Peak resident memory of the process (VmHWM), 1 s after the first frame (MiB)" 1024
        echo
    } | tee "$results/table.md"
fi

# ---------------------------------------------------------------------------------------
# The frame timing, on a screen that holds the whole window where its definition places it
# (123, 127) with a board view of 3840 × 2160: about 4000 × 2600 pixels with its frame.

timeout 10 wineserver -k >/dev/null 2>&1 || true
kill -TERM "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
start_private_xvfb "$tmp" 4224x2816 15 || die "Xvfb did not start: $(cat "$tmp/xvfb.log")"
say "Xvfb on $DISPLAY for the frame timing"
wineserver -p
run_env=(env -u WAYLAND_DISPLAY DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
say "timing the frames"
"${run_env[@]}" timeout 300 wine "$frames" >"$results/frames.txt" 2>>"$tmp/programs.log" || {
    tail -20 "$tmp/programs.log" >&2
    die "the frame timing failed"
}

{
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) × $cpu_model, Linux $(uname -r)," \
        "$(wine --version 2>/dev/null), Xvfb 4224 × 2816 without a window manager. Load" \
        "average $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end."
    echo
    echo "| Measure, board view in the game's window, 300 repetitions | Median (µs) | Least (µs) |"
    echo "|---|---:|---:|"
    for size in 1920x1080 3840x2160; do
        shown=${size/x/ × }
        frame_row fall_frame "$size" "One fall frame (a cell drawn, Refresh), $shown"
        frame_row fall_frame_with_events "$size" "— and the events dispatched after it, $shown"
        frame_row events_alone "$size" "The events dispatched with nothing drawn, $shown"
    done
    for size in 1920x1080 3840x2160; do
        shown=${size/x/ × }
        frame_row whole_repaint "$size" "One whole repaint of the board view, $shown"
        frame_row whole_repaint_with_events "$size" "— and the events dispatched after it, $shown"
    done
} | tee -a "$results/table.md"
say "raw figures in $results"
