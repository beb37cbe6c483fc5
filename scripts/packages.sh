# Sourced by ./play and ./check: installs the Debian packages that are missing, and builds
# with one line for each stage and the build's own output kept out of sight unless it fails.
# apt-get update runs only when something is missing, so a ready machine stays fast.

# Prints one stage of the work, after the name of the script that does it.
say() {
    echo "${0##*/}: $*"
}

# Notes how long each stage of a run takes, in the file that QUATROLLE_STAGE_TIMES names when
# it names one, for .ci/run to print at its end: begin_stage ends the stage before it and
# starts the one named; end_stage ends the current one. The scripts run end_stage on exit as
# well, so that a stage that fails is noted too.
current_stage=''
begin_stage() {
    end_stage
    current_stage=$1
    stage_started=$SECONDS
}

end_stage() {
    if [ -n "$current_stage" ] && [ -n "${QUATROLLE_STAGE_TIMES:-}" ]; then
        printf '%s\t%d\n' "$current_stage" $((SECONDS - stage_started)) >>"$QUATROLLE_STAGE_TIMES"
    fi
    current_stage=''
}

# Prints the stages noted in a file, one line each, with minutes and seconds.
print_stage_times() {
    local name seconds
    [ -s "$1" ] || return 0
    say "time of each stage:"
    while IFS=$'\t' read -r name seconds; do
        printf '    %-52s %4d:%02d\n' "$name" $((seconds / 60)) $((seconds % 60))
    done <"$1"
}

# Runs a build in the background, beside the one in the foreground, its output kept until
# wait_for_build tells whether it succeeded; its time is noted as a stage of its own.
declare -A beside_pids=() beside_logs=()
build_beside() {
    local name=$1
    shift
    local log
    log=$(mktemp)
    (
        trap - EXIT
        current_stage=''
        begin_stage "$name"
        status=0
        "$@" >"$log" 2>&1 || status=$?
        end_stage
        exit "$status"
    ) &
    beside_pids[$name]=$!
    beside_logs[$name]=$log
}

# Waits for a build started by build_beside, and shows its output only when it failed.
wait_for_build() {
    local name=$1 what=$2 status=0
    wait "${beside_pids[$name]}" || status=$?
    unset "beside_pids[$name]"
    if ((status != 0)); then
        cat "${beside_logs[$name]}" >&2
        say "building $what failed (its output is above)" >&2
    fi
    rm -f "${beside_logs[$name]}"
    return "$status"
}

# Ends the builds still running beside, with everything they started, as when the build in the
# foreground has failed.
stop_builds_beside() {
    local pid
    for pid in "${beside_pids[@]}"; do
        end_process_tree "$pid"
    done
}

end_process_tree() {
    local child
    for child in $(pgrep -P "$1"); do
        end_process_tree "$child"
    done
    kill -TERM "$1" 2>/dev/null || true
}

# Runs the tests of a build tree, with any further options for CTest. Tests that compute take
# turns with the processors, through a resource of one slot for each that CTest shares out
# (tests/CMakeLists.txt), while those that mostly wait run beside them; the results are kept
# for note_test_times.
run_tests() {
    local tree=$1
    shift
    local processors
    processors=$(nproc)
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpu": [{"id": "0", "slots": %d}]}]}\n' \
        "$processors" >"$tree/cpu-resources.json"
    ctest --test-dir "$tree" --output-on-failure --parallel $((2 * processors)) \
        --resource-spec-file "$PWD/$tree/cpu-resources.json" \
        --output-junit "$PWD/$tree/test-results.xml" "$@"
}

# Notes the time the tests of a tree took, summed over each label, as stages of their own,
# their names after the prefix given.
note_test_times() {
    if [ -n "${QUATROLLE_STAGE_TIMES:-}" ] && [ -f "$1/test-results.xml" ]; then
        python3 scripts/test_times.py "$1" "$1/test-results.xml" | sed "s/^/${2:-}/" \
            >>"$QUATROLLE_STAGE_TIMES"
    fi
}

# Installs the packages that are not installed yet. A name with -N- in it, such as
# libweston-N-dev, stands for the newest major version N that the distribution offers; one
# installed at any version will do.
ensure_packages() {
    # One query for every installed package: asking dpkg once per package would take a second.
    local -A installed=()
    local package status
    while IFS=' ' read -r package status; do
        [ "$status" = "installed" ] && installed[$package]=1
    done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' 2>/dev/null)
    local missing=()
    for package in "$@"; do
        if [[ $package == *-N-* ]]; then
            any_installed "$package" "${!installed[@]}" || missing+=("$package")
        else
            [ -n "${installed[$package]:-}" ] || missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        as_root=(sudo)
        ask_for_root "${missing[@]}" || exit 1
    fi
    run_quietly "${as_root[@]}" apt-get update -q
    resolve_versions missing
    [ ${#missing[@]} -eq 0 ] && return 0
    say "installing ${#missing[@]} packages: ${missing[*]} (a few minutes on a fresh machine)"
    # sudo resets the environment, so the front end is set in the command it runs.
    run_quietly "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
        --no-install-recommends "${missing[@]}"
}

# Succeeds when a package of the family PATTERN (a name with -N-) is among the given names.
any_installed() {
    local pattern=$1
    shift
    local name
    for name in "$@"; do
        [[ $name =~ ^${pattern%%-N-*}-[0-9]+-${pattern#*-N-}$ ]] && return 0
    done
    return 1
}

# Replaces each family in the named array by the newest version the package lists offer, or
# drops it with a word when none is offered: the tests that need it are then skipped.
resolve_versions() {
    local -n listed=$1
    local resolved=() package newest
    for package in "${listed[@]}"; do
        if [[ $package == *-N-* ]]; then
            newest=$(newest_offered "$package")
            if [ -z "$newest" ]; then
                say "this distribution offers no $package; the tests that need it will be skipped" >&2
                continue
            fi
            package=$newest
        fi
        resolved+=("$package")
    done
    listed=("${resolved[@]}")
}

newest_offered() {
    local pattern=$1
    apt-cache pkgnames "${pattern%%-N-*}-" 2>/dev/null |
        grep -xE "${pattern%%-N-*}-[0-9]+-${pattern#*-N-}" | sort -V | tail -n 1
}

# Makes sure sudo will run the installation, or says what to run instead. On a terminal sudo
# asks for the password there, once; without one nobody could answer, so unless sudo needs
# no password this stops at once, naming the command that installs the packages as root.
ask_for_root() {
    local reason
    if ! command -v sudo >/dev/null; then
        reason="sudo is not installed"
    elif sudo -n true 2>/dev/null; then
        return 0
    elif ! { : </dev/tty; } 2>/dev/null; then
        reason="there is no terminal on which sudo could ask for your password"
    else
        say "installing $# packages needs root: sudo asks for your password"
        sudo -v && return 0
        reason="sudo did not give root"
    fi
    # Where apt's package lists have not been read yet, the command itself finds the version.
    local packages=("$@") package
    resolve_versions packages 2>/dev/null
    for package in "$@"; do
        if [[ $package == *-N-* ]] && ! any_installed "$package" "${packages[@]}"; then
            packages+=("\$(apt-cache pkgnames ${package%%-N-*}- | grep -xE '${package%%-N-*}-[0-9]+-${package#*-N-}' | sort -V | tail -n 1)")
        fi
    done
    say "cannot install the missing packages: $reason. Run this as root, then ./${0##*/} again:" >&2
    echo "    apt-get update && apt-get install --no-install-recommends ${packages[*]}" >&2
    return 1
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
# A configure that failed leaves a cache without a build.ninja, so the tree is configured
# afresh then too.
configure_once() {
    local build_dir=$1
    shift
    if grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build_dir/CMakeCache.txt" 2>/dev/null &&
        [ -f "$build_dir/build.ninja" ]; then
        return 0
    fi
    say "configuring the build in $build_dir/"
    run_quietly cmake --fresh -G Ninja -S . -B "$build_dir" "$@"
}

# Builds the tree and shows how far the build has come, from the percentages the build
# prints; on a terminal the figure is updated in place. The build's output is shown only
# when it fails.
build_with_progress() {
    local build_dir=$1
    local log on_terminal=false status=0
    log=$(mktemp)
    [ -t 1 ] && on_terminal=true
    if $on_terminal; then
        printf '%s' "$(say "building 0%")"
    else
        say "building"
    fi
    # Ninja starts each line with the share of the build finished so far. The build's own
    # status is taken from the pipeline, so that a failure reaches the code that shows it.
    if ! NINJA_STATUS='[%p] ' cmake --build "$build_dir" --parallel "$(nproc)" 2>&1 |
        tee "$log" | show_progress $on_terminal; then
        local statuses=("${PIPESTATUS[@]}")
        status=${statuses[0]}
        ((status != 0)) || status=1
    fi
    # The last figure gives way to the word, whatever figure the build reached.
    if $on_terminal; then
        printf '\r%s\033[K\n' "$(say "built")"
    fi
    if ((status != 0)); then
        cat "$log" >&2
        say "the build failed (its output is above)" >&2
    elif ! $on_terminal; then
        say "built"
    fi
    rm -f "$log"
    return "$status"
}

# Reads the build's output and, on a terminal, shows the share finished. A build that CMake
# configures again starts counting anew; the figure never goes back.
show_progress() {
    local on_terminal=$1 shown=0 line
    while IFS= read -r line; do
        if $on_terminal && [[ $line =~ ^\[\ *([0-9]+)%\] ]] && ((BASH_REMATCH[1] > shown)); then
            shown=${BASH_REMATCH[1]}
            printf '\r%s' "$(say "building $shown%")"
        fi
    done
}

# What the game needs to build and run. Ninja makes a build with nothing to do take no time,
# zlib compresses the icons drawn at build time, and the Wayland plugin lets the game run on
# a Wayland desktop without X. Qt's CMake files look for some of Qt's own dependencies with
# pkg-config, which qt6-base-dev does not bring.
BUILD_PACKAGES=(cmake g++ make ninja-build pkgconf qt6-base-dev qt6-qpa-plugins qt6-wayland
    zlib1g-dev libgl-dev fonts-liberation)

# What the tests, the benchmarks and the desktop checks need on top of that: openbox is the
# window manager of some real-window tests; weston is the compositor of the Wayland tests,
# which build a small shell for it against whichever libweston the distribution offers,
# found through pkgconf; the Debian package is built with dpkg-dev and file, and checked
# with lintian. The Windows program is cross-compiled with MinGW-w64 (the posix flavour,
# whose C++ library has threads) and run under 64-bit Wine, with Wine's own fonts; Wine
# draws with the X extensions below, which it only recommends, so they are named here. Its
# installer package is made by wixl, and its tables are read back with msitools' msiinfo. The
# web page is built with Emscripten and tested in three browser engines: headless Chromium,
# driven through its DevTools protocol, and headless Firefox ESR, through the WebDriver BiDi
# it carries, both with the websocket client for Debian's Python; and WebKitGTK, whose
# webkit2gtk-driver brings WebKitWebDriver and MiniBrowser, which have no headless mode and
# show the page on Xvfb.
CHECK_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xauth
    xdotool x11-utils imagemagick desktop-file-utils appstream openbox weston libweston-N-dev
    dpkg-dev file lintian g++-mingw-w64-x86-64-posix wine wine64 fonts-wine libxrender1
    libxrandr2 libxi6 libxcursor1 libxcomposite1 libxinerama1 wixl msitools emscripten
    chromium python3-websocket firefox-esr webkit2gtk-driver)

# What .ci/run needs on top of ./check's packages: clang builds the whole tree a second time,
# with warnings as errors, so that code one compiler accepts and the other rejects is found
# before it lands.
CI_PACKAGES=(clang)

# What ./play web needs on top of the build's packages: Emscripten builds the page, and
# Python serves it.
WEB_PACKAGES=(cmake ninja-build emscripten python3 zlib1g-dev g++)
