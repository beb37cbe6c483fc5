# shellcheck shell=bash
# Sourced by the scripts that show the game on an X server of their own.

# Starts Xvfb with a screen of SIZE (such as 1024x768) on a display number of our own
# choosing, waiting at most LIMIT seconds for it, and exports DISPLAY and a private runtime
# folder in FOLDER, which Qt wants. Sets xvfb_pid; returns 1 when no display could be had,
# with Xvfb's last words in FOLDER/xvfb.log.
#
# Xvfb's own choice of a free display (-displayfd alone) probes numbers in use by other
# servers and, doing so, removes their sockets, so scripts running side by side would break
# each other's displays. A number of our own is safe: Xvfb refuses it at once, touching
# nothing, while another server holds it, and then another number is tried. The server
# does not reset when its last client leaves, since a client that connects during a reset
# is turned away, and the tools that drive the game come and go all the time.
start_private_xvfb() {
    local folder=$1 size=$2 limit=$3 number deadline
    for _ in $(seq 1 20); do
        number=$((100 + RANDOM % 900))
        : >"$folder/display"
        Xvfb ":$number" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
            3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
        xvfb_pid=$!
        deadline=$((SECONDS + limit))
        # Xvfb writes its number once it accepts connections.
        while kill -0 "$xvfb_pid" 2>/dev/null && ((SECONDS < deadline)); do
            if [[ -s $folder/display ]]; then
                export DISPLAY=":$number"
                [[ -d $folder/runtime ]] || mkdir -m 0700 "$folder/runtime"
                export XDG_RUNTIME_DIR=$folder/runtime
                return 0
            fi
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=''
    done
    return 1
}
