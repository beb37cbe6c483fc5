#!/usr/bin/env bash
# Measures the game against the floor (a bare Qt Widgets window of the same shape) on this
# machine: start-up to the window being mapped and to its first frame, peak resident
# memory, CPU used while idle, and the cost of one board-view repaint. Builds both in
# Release first, and prints a Markdown table with the ratios and the goals.
#
#   bench/measure.sh                 # from the repository root, or from anywhere
#   RUNS=30 IDLE_RUNS=3 BENCH_BUILD_DIR=build-bench bench/measure.sh
#   SCALE=2 bench/measure.sh         # both programs at 2 device pixels to a logical pixel
#
# Progress goes to standard error, the table to standard output, and the raw figures to
# the build folder's bench-results/.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${BENCH_BUILD_DIR:-$repo/build-bench}")
runs=${RUNS:-30}
idle_runs=${IDLE_RUNS:-3}
# A desktop's scale, which Qt takes from QT_SCALE_FACTOR; unset, both programs run at 1.
scale=${SCALE:-}
idle_seconds=10
# The longest any single program may take to show its window before the run is given up.
map_timeout=20

game_title="Quatrolle 4: Par Tivor"
floor_title="Quatrolle floor"

# The shared scripts come first, so that the say below, which writes to standard error,
# replaces theirs and also carries the progress of their package installation.
# shellcheck source=../scripts/packages.sh
source "$repo/scripts/packages.sh"
# shellcheck source=../scripts/private_xvfb.sh
source "$repo/scripts/private_xvfb.sh"

say() { echo "measure: $*" >&2; }
die() {
    say "$*"
    exit 1
}

tmp=$(mktemp -d /tmp/quatrolle-bench.XXXXXX)
xvfb_pid=""
declare -a started=()

cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
    done
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait_gone "$xvfb_pid" 5 || kill -KILL "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Waits for a process that is not our child, at most $2 seconds.
wait_gone() {
    local pid=$1 deadline=$((SECONDS + $2))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# ---------------------------------------------------------------------------------------
# Packages and build

ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev libx11-dev xvfb
for tool in cmake Xvfb; do
    command -v "$tool" >/dev/null || die "$tool is missing"
done

say "building in $build (Release)"
timeout 600 cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >"$tmp/configure.log" 2>&1 || {
    cat "$tmp/configure.log" >&2
    die "configuring failed"
}
timeout 1800 cmake --build "$build" --parallel "$(nproc)" \
    --target quatrolle floor frame_benchmark startup_probe >"$tmp/build.log" 2>&1 || {
    tail -40 "$tmp/build.log" >&2
    die "building failed"
}
game=$build/bin/quatrolle
floor=$build/bin/floor
probe=$build/bin/startup_probe
frames=$build/bin/frame_benchmark
results=$build/bench-results
mkdir -p "$results"
rm -f "$results"/*

# ---------------------------------------------------------------------------------------
# An X server of our own, started as every script starts one. Its root window is black,
# the X server's default, which is how the probe tells a window's first frame. The screen
# holds a window whose board view is 3840 × 2160.

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
start_private_xvfb "$tmp" 4096x2688 15 || die "Xvfb did not start: $(cat "$tmp/xvfb.log")"
say "Xvfb on $DISPLAY"

# Both programs run with the same clean environment: the X display, the private runtime
# folder that start_private_xvfb made, and nothing that would send Qt elsewhere.
run_env=(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR DISPLAY="$DISPLAY"
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" ${scale:+QT_SCALE_FACTOR=$scale})

# ---------------------------------------------------------------------------------------
# Process figures from /proc

# Clock ticks of user and system time of the whole process, dead threads included.
cpu_ticks() {
    local fields
    fields=$(sed 's/^.*) //' "/proc/$1/stat")
    # After the command name, utime and stime are the 12th and 13th fields.
    awk '{print $12 + $13}' <<<"$fields"
}

# Nanoseconds on the CPU of the live threads: finer than clock ticks, which are 10 ms.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'
}

# Context switches of the live threads: each wake-up of an idle program is one.
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(non)?voluntary_ctxt_switches:/ {s += $2} END {print s + 0}'
}

# One run: the time to the window's map and to its first frame in ms, VmHWM in KiB and the
# CPU time in ns one second after the first frame, and with an idle period also the CPU
# used in it (ticks, ns) and the wake-ups. Prints one line of those figures.
run_once() {
    local binary=$1 title=$2 idle=$3
    local out=$tmp/probe.out
    : >"$out"
    "${run_env[@]}" "$probe" "$map_timeout" "$title" "$binary" >"$out" 2>>"$tmp/programs.log" &
    local probe_pid=$!
    started+=("$probe_pid")
    local deadline=$((SECONDS + map_timeout + 5))
    until grep -q '^painted_ms ' "$out"; do
        if ! kill -0 "$probe_pid" 2>/dev/null; then
            tail -20 "$tmp/programs.log" >&2
            die "$binary did not show its window"
        fi
        [ "$SECONDS" -lt "$deadline" ] || die "the probe did not answer for $binary"
        sleep 0.02
    done
    local pid mapped painted
    pid=$(awk '$1 == "pid" {print $2}' "$out")
    mapped=$(awk '$1 == "mapped_ms" {print $2}' "$out")
    painted=$(awk '$1 == "painted_ms" {print $2}' "$out")
    started+=("$pid")

    sleep 1
    local hwm cpu line
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
    cpu=$(cpu_ns "$pid")
    line="$mapped $painted $hwm $cpu"
    if [ "$idle" -gt 0 ]; then
        local ticks0 ns0 sw0 ticks1 ns1 sw1
        ticks0=$(cpu_ticks "$pid")
        ns0=$(cpu_ns "$pid")
        sw0=$(switches "$pid")
        sleep "$idle"
        ticks1=$(cpu_ticks "$pid")
        ns1=$(cpu_ns "$pid")
        sw1=$(switches "$pid")
        line+=" $((ticks1 - ticks0)) $((ns1 - ns0)) $((sw1 - sw0))"
    fi

    kill -TERM "$pid" 2>/dev/null || true
    if ! wait_gone "$pid" 5; then
        kill -KILL "$pid" 2>/dev/null || true
        wait_gone "$pid" 5 || die "process $pid would not end"
    fi
    wait_gone "$probe_pid" 5 || kill -KILL "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
    started=()
    echo "$line"
}

# ---------------------------------------------------------------------------------------
# Runs. Game and floor alternate, and swap which goes first, so that neither gains from
# the other's warm caches or suffers more from whatever else runs on the machine.

say "warming the caches"
run_once "$game" "$game_title" 0 >/dev/null
run_once "$floor" "$floor_title" 0 >/dev/null

say "$runs start-up runs of each"
for ((i = 1; i <= runs; i++)); do
    if ((i % 2)); then order=(game floor); else order=(floor game); fi
    for which in "${order[@]}"; do
        if [ "$which" = game ]; then
            run_once "$game" "$game_title" 0 >>"$results/startup-game.txt"
        else
            run_once "$floor" "$floor_title" 0 >>"$results/startup-floor.txt"
        fi
    done
done

say "$idle_runs idle runs of $idle_seconds s each"
for ((i = 1; i <= idle_runs; i++)); do
    run_once "$game" "$game_title" "$idle_seconds" >>"$results/idle-game.txt"
    run_once "$floor" "$floor_title" "$idle_seconds" >>"$results/idle-floor.txt"
done

say "frame benchmark, off screen and on Xvfb"
# Interleaving the repetitions at random spreads whatever else the machine does evenly
# over game and floor; run one after the other, they differed by a third on a busy machine.
bench_args=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2
    --benchmark_out_format=csv)
timeout 600 env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$tmp/runtime" \
    ${scale:+QT_SCALE_FACTOR=$scale} "$frames" \
    "${bench_args[@]}" --benchmark_out="$results/frames-offscreen.csv" \
    >"$results/frames-offscreen.txt" 2>&1 || die "the frame benchmark failed off screen"
timeout 600 "${run_env[@]}" QT_QPA_PLATFORM=xcb "$frames" \
    "${bench_args[@]}" --benchmark_out="$results/frames-xvfb.csv" \
    >"$results/frames-xvfb.txt" 2>&1 || die "the frame benchmark failed on Xvfb"

# ---------------------------------------------------------------------------------------
# Statistics and the table

# Column $1 of a file: "median min max q1 q3" (quartiles interpolated).
summary() {
    awk -v c="$1" '{print $c}' "$2" | sort -g | awk '
        { v[NR] = $1 }
        function q(p,   pos, lo) {
            pos = 1 + (NR - 1) * p; lo = int(pos)
            return lo >= NR ? v[NR] : v[lo] + (v[lo + 1] - v[lo]) * (pos - lo)
        }
        END { printf "%.6g %.6g %.6g %.6g %.6g\n", q(0.5), v[1], v[NR], q(0.25), q(0.75) }'
}
worst() { summary "$1" "$2" | awk '{print $3}'; }

# The median time in µs of one benchmark, real ($3 = 3) or CPU ($3 = 4), from a CSV file
# of aggregates.
frame_us() {
    awk -F, -v n="\"$1_median\"" -v c="$3" '$1 == n {print $c}' "$2"
}

fmt() { awk -v v="$1" -v d="$2" 'BEGIN {printf "%." d "f", v}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a <= b)}'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a < b)}'; }
verdict() { if "$1" "$2" "$3"; then echo "met"; else echo "**not met**"; fi; }
mib() { fmt "$(awk -v k="$1" 'BEGIN {print k / 1024}')" 1; }

# One table row for a start-up column: median, then min–max and IQR below.
startup_rows() {
    local column=$1 label=$2 g_med g_min g_max g_q1 g_q3 f_med f_min f_max f_q1 f_q3
    read -r g_med g_min g_max g_q1 g_q3 < <(summary "$column" "$results/startup-game.txt")
    read -r f_med f_min f_max f_q1 f_q3 < <(summary "$column" "$results/startup-floor.txt")
    local r
    r=$(ratio "$g_med" "$f_med")
    echo "| $label, median of $runs (ms) | $(fmt "$g_med" 1) | $(fmt "$f_med" 1) | $r |" \
        "≤ 1.1 × floor | $(verdict at_most "$r" 1.1) |"
    echo "| — min–max; interquartile range (ms) |" \
        "$(fmt "$g_min" 0)–$(fmt "$g_max" 0); $(fmt "$g_q1" 0)–$(fmt "$g_q3" 0) |" \
        "$(fmt "$f_min" 0)–$(fmt "$f_max" 0); $(fmt "$f_q1" 0)–$(fmt "$f_q3" 0) | | | |"
}

gm_med=$(summary 3 "$results/startup-game.txt" | awk '{print $1}')
fm_med=$(summary 3 "$results/startup-floor.txt" | awk '{print $1}')
memory_ratio=$(ratio "$gm_med" "$fm_med")
# Idle figures: the worst of the runs, since one busy run is already a fault.
gi_ms=$(awk -v n="$(worst 6 "$results/idle-game.txt")" 'BEGIN {printf "%.3f", n / 1e6}')
fi_ms=$(awk -v n="$(worst 6 "$results/idle-floor.txt")" 'BEGIN {printf "%.3f", n / 1e6}')
gc_ms=$(summary 4 "$results/startup-game.txt" | awk '{printf "%.1f", $1 / 1e6}')
fc_ms=$(summary 4 "$results/startup-floor.txt" | awk '{printf "%.1f", $1 / 1e6}')
tick_ms=$(awk -v t="$(getconf CLK_TCK)" 'BEGIN {print 1000 / t}')

cpu_model=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)
memory_gib=$(awk '/^MemTotal:/ {printf "%d", $2 / 1048576 + 0.5}' /proc/meminfo)
qt_version=$(dpkg-query -W -f='${Version}' libqt6widgets6 2>/dev/null || echo unknown)

{
    echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) × $cpu_model, $memory_gib GiB," \
        "Linux $(uname -r), Qt $qt_version, Xvfb without a window manager," \
        "scale factor ${scale:-1}." \
        "Load average $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end."
    echo
    echo "| Measure | Game | Floor | Game / floor | Goal | |"
    echo "|---|---:|---:|---:|---|---|"
    startup_rows 1 "Start-up to window mapped"
    startup_rows 2 "Start-up to first frame on screen"
    echo "| CPU time of start-up (to 1 s after the first frame), median (ms) | $gc_ms |" \
        "$fc_ms | $(ratio "$gc_ms" "$fc_ms") | | |"
    echo "| Peak resident memory (VmHWM) 1 s after the first frame, median (MiB) |" \
        "$(mib "$gm_med") | $(mib "$fm_med") | $memory_ratio | ≤ 1.1 × floor |" \
        "$(verdict at_most "$memory_ratio" 1.1) |"
    echo "| CPU while idle for $idle_seconds s, worst of $idle_runs (ms) | $gi_ms | $fi_ms |" \
        "| < 10 ms | $(verdict below "$gi_ms" 10) |"
    echo "| — in clock ticks of $tick_ms ms, worst of $idle_runs |" \
        "$(worst 5 "$results/idle-game.txt") | $(worst 5 "$results/idle-floor.txt") | | | |"
    echo "| Wake-ups while idle for $idle_seconds s, worst of $idle_runs |" \
        "$(worst 7 "$results/idle-game.txt") | $(worst 7 "$results/idle-floor.txt") | | | |"
    for where in offscreen xvfb; do
        if [ "$where" = offscreen ]; then label="off screen"; else label="on Xvfb"; fi
        for size in 546/315 1280/720 1920/1080; do
            csv=$results/frames-$where.csv
            g=$(frame_us "GameRefresh/$size" "$csv" 3)
            f=$(frame_us "FloorRepaint/$size" "$csv" 3)
            g_cpu=$(frame_us "GameRefresh/$size" "$csv" 4)
            f_cpu=$(frame_us "FloorRepaint/$size" "$csv" 4)
            goal="" met=""
            if [ "$size" = 1920/1080 ]; then
                goal="< 2 ms"
                met=$(verdict below "$g" 2000)
            fi
            echo "| One board-view repaint ${size/\// × }, $label, median real (CPU) µs |" \
                "$(fmt "$g" 0) ($(fmt "$g_cpu" 0)) | $(fmt "$f" 0) ($(fmt "$f_cpu" 0)) |" \
                "$(ratio "$g" "$f") | $goal | $met |"
        done
    done
    # One frame of the fall repaints only the cell that changed; the floor repaints whole.
    for size in 546/315 1920/1080 3840/2160; do
        csv=$results/frames-xvfb.csv
        c=$(frame_us "FallFrame/$size" "$csv" 3)
        c_cpu=$(frame_us "FallFrame/$size" "$csv" 4)
        f=$(frame_us "FloorRepaint/$size" "$csv" 3)
        goal="" met=""
        case $size in
        1920/1080) goal="≤ 0.2 ms, ≤ 0.1 × floor" limit=200 ;;
        3840/2160) goal="≤ 0.5 ms, ≤ 0.1 × floor" limit=500 ;;
        *) goal="" limit=1000000 ;;
        esac
        r=$(ratio "$c" "$f")
        if [ -z "$goal" ]; then
            met=""
        elif at_most "$c" "$limit" && at_most "$r" 0.1; then
            met="met"
        else
            met="**not met**"
        fi
        echo "| One fall frame (a cell drawn, Refresh) ${size/\// × }, on Xvfb, median real (CPU) µs" \
            "| $(fmt "$c" 0) ($(fmt "$c_cpu" 0)) | $(fmt "$f" 0) | $r | $goal | $met |"
    done
    csv=$results/frames-xvfb.csv
    small=$(frame_us "GameFalls/688/408/iterations:3/process_time" "$csv" 4)
    large=$(frame_us "GameFalls/3840/2160/iterations:3/process_time" "$csv" 4)
    r=$(ratio "$large" "$small")
    echo "| CPU of a game's falls (10 moves), window 3840 × 2160 against 688 × 408, median ms |" \
        "$(fmt "$large" 1) | $(fmt "$small" 1) | $r | ≤ 2 | $(verdict at_most "$r" 2) |"
    small=$(frame_us "WholeFall/688/408/iterations:3/real_time" "$csv" 3)
    large=$(frame_us "WholeFall/3840/2160/iterations:3/real_time" "$csv" 3)
    r=$(ratio "$large" "$small")
    echo "| A fall to the bottom row, window 3840 × 2160 against 688 × 408, median ms |" \
        "$(fmt "$large" 1) | $(fmt "$small" 1) | $r | ≤ 1.05 | $(verdict at_most "$r" 1.05) |"
    # What a window above ratio 1 draws before its first frame.
    for finer in 2 3; do
        csv=$results/frames-offscreen.csv
        echo "| The pictures drawn $finer times finer (tile picture, board, selector)," \
            "off screen, median real (CPU) ms |" \
            "$(fmt "$(frame_us "FinerPictures/$finer" "$csv" 3)" 1)" \
            "($(fmt "$(frame_us "FinerPictures/$finer" "$csv" 4)" 1)) | | | | |"
    done
} | tee "$results/table.md"

say "raw figures in $results"
