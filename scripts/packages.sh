# Sourced by ./play and ./check: installs the Debian packages that are missing, and builds
# with one line for each stage and the build's own output kept out of sight unless it fails.
# apt-get update runs only when something is missing, so a ready machine stays fast.

# Prints one stage of the work, after the name of the script that does it.
say() {
    echo "${0##*/}: $*"
}

ensure_packages() {
    # One query for every package: asking dpkg once per package would take a second.
    local -A installed=()
    local package status
    while IFS=' ' read -r package status; do
        [ "$status" = "installed" ] && installed[$package]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null)
    local missing=()
    for package in "$@"; do
        [ -n "${installed[$package]:-}" ] || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo -n)
    say "installing ${#missing[@]} packages: ${missing[*]} (a few minutes on a fresh machine)"
    run_quietly "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive run_quietly "${sudo[@]}" apt-get install -y -q \
        --no-install-recommends "${missing[@]}"
}

# Runs a command silently and shows its output only when it fails.
run_quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}

# Configures the build tree unless it already is: once configured, building runs CMake again
# by itself whenever a CMakeLists.txt has changed. Ninja finds nothing to do in a tenth of a
# second where make takes seconds, so a tree made for another generator is configured afresh.
configure_once() {
    local build_dir=$1
    shift
    grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build_dir/CMakeCache.txt" 2>/dev/null && return 0
    say "configuring the build in $build_dir/"
    run_quietly cmake --fresh -G Ninja -S . -B "$build_dir" "$@"
}

# Builds the tree and shows how far the build has come, from the percentages the build
# prints; on a terminal the figure is updated in place. The build's output is shown only
# when it fails.
build_with_progress() {
    local build_dir=$1
    local log status_file on_terminal=false
    log=$(mktemp)
    status_file=$(mktemp)
    [ -t 1 ] && on_terminal=true
    if $on_terminal; then
        printf '%s' "$(say "building 0%")"
    else
        say "building"
    fi
    {
        # Ninja starts each line with the share of the build finished so far.
        NINJA_STATUS='[%p] ' cmake --build "$build_dir" --parallel "$(nproc)" 2>&1
        echo $? >"$status_file"
    } | tee "$log" | {
        # A build that CMake configures again starts counting anew; the figure never goes back.
        local shown=0
        while IFS= read -r line; do
            if $on_terminal && [[ $line =~ ^\[\ *([0-9]+)%\] ]] &&
                ((BASH_REMATCH[1] > shown)); then
                shown=${BASH_REMATCH[1]}
                printf '\r%s' "$(say "building $shown%")"
            fi
        done
    }
    # The last figure gives way to the word, whatever figure the build reached.
    $on_terminal && printf '\r%s\033[K\n' "$(say "built")"
    local status
    status=$(cat "$status_file")
    if [ "${status:-1}" -ne 0 ]; then
        cat "$log" >&2
        say "the build failed (its output is above)" >&2
    elif ! $on_terminal; then
        say "built"
    fi
    rm -f "$log" "$status_file"
    [ "${status:-1}" -eq 0 ]
}

# What the game needs to build and run. Ninja makes a build with nothing to do take no time,
# zlib compresses the icons drawn at build time, and the Wayland plugin lets the game run on
# a Wayland desktop without X.
BUILD_PACKAGES=(cmake g++ make ninja-build qt6-base-dev qt6-qpa-plugins qt6-wayland zlib1g-dev
    libgl-dev fonts-liberation)

# What the tests, the benchmarks and the desktop checks need on top of that: openbox is the
# window manager of some real-window tests; weston is the compositor of the Wayland test,
# which builds a small shell for it against libweston found through pkgconf; the Debian
# package is built with dpkg-dev and file, and checked with lintian.
CHECK_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xauth
    xdotool x11-utils imagemagick desktop-file-utils appstream openbox weston libweston-10-dev
    pkgconf dpkg-dev file lintian)
