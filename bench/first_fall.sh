#!/usr/bin/env bash
# Measures whether the first fall after start keeps the pace of the later ones: runs
# first_fall_probe, which starts the game, waits half a second as a player would, and drops a
# disc into each column in turn, each to the bottom row, at Qt scale factors 1, 2 and 3 on an
# X server of its own, and prints a Markdown table of the first fall against the six after it.
#
#   bench/first_fall.sh                    # 9 runs at each scale; about five minutes
#   RUNS=15 SCALES="2 3" bench/first_fall.sh
#   BENCH_BUILD_DIR=build-bench bench/first_fall.sh
#   PROBE=/tmp/first_fall_probe bench/first_fall.sh   # a probe built before, to compare
#
# It builds first_fall_probe in Release in build-bench/ (as bench/measure.sh does, with the
# benchmark packages installed) unless PROBE names one, keeps each run's figures in
# bench-results/first_fall/ there, and asserts nothing.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${BENCH_BUILD_DIR:-$repo/build-bench}")
runs=${RUNS:-9}
scales=${SCALES:-1 2 3}
# Every run ends within this many seconds, or it is given up.
run_limit=30

# shellcheck source=../scripts/packages.sh
source "$repo/scripts/packages.sh"
# shellcheck source=../scripts/private_xvfb.sh
source "$repo/scripts/private_xvfb.sh"

say() { echo "first_fall: $*" >&2; }
die() {
    say "$*"
    exit 1
}

tmp=$(mktemp -d /tmp/quatrolle-first-fall.XXXXXX)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev libx11-dev xvfb
probe=${PROBE:-$build/bin/first_fall_probe}
if [ -z "${PROBE:-}" ]; then
    say "building first_fall_probe in $build (Release)"
    timeout 600 cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        >"$tmp/configure.log" 2>&1 || {
        cat "$tmp/configure.log" >&2
        die "configuring failed"
    }
    timeout 1800 cmake --build "$build" --parallel "$(nproc)" --target first_fall_probe \
        >"$tmp/build.log" 2>&1 || {
        tail -40 "$tmp/build.log" >&2
        die "building failed"
    }
fi
results=$build/bench-results/first_fall
mkdir -p "$results"
rm -f "$results"/*

start_private_xvfb "$tmp" 4096x2688 15 || die "Xvfb did not start: $(cat "$tmp/xvfb.log")"
say "Xvfb on $DISPLAY"

# The median of the numbers on standard input.
median() {
    sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# The least and the most of the numbers on standard input.
range() {
    sort -g | awk 'NR == 1 {least = $1} {most = $1} END {print least "–" most}'
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "| Ratio | First fall, median (ms) | min–max | Later falls, median (ms) | min–max | First / later | Processor time of the first, median (ms) | Of the later (ms) |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|"
for scale in $scales; do
    for run in $(seq 1 "$runs"); do
        out="$results/scale-$scale-run-$run.txt"
        env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$DISPLAY" \
            XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" QT_SCALE_FACTOR="$scale" \
            timeout "$run_limit" "$probe" >"$out" 2>"$tmp/probe.log" ||
            die "the probe failed at scale $scale: $(tail -5 "$tmp/probe.log")"
        [ "$(wc -l <"$out")" -eq 7 ] || die "the probe gave no seven falls at scale $scale"
        say "scale $scale, run $run: $(awk '{printf "%s (%s) ", $3, $4}' "$out")"
    done
    # Field 3 is the time a fall took, field 4 the processor time spent on it.
    falls() { cat "$results"/scale-"$scale"-run-*.txt | awk -v which="$1" -v field="$2" \
        '(which == "first") == ($2 == 1) {print $field}'; }
    first_median=$(falls first 3 | median)
    later_median=$(falls later 3 | median)
    echo "| $scale | $first_median | $(falls first 3 | range) | $later_median |" \
        "$(falls later 3 | range) |" \
        "$(awk -v f="$first_median" -v l="$later_median" 'BEGIN {printf "%.2f", f / l}') |" \
        "$(falls first 4 | median) | $(falls later 4 | median) |"
done
say "load average $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
