#!/usr/bin/env bash
# Runs ./check on a fresh Debian 13 (trixie), as a newcomer would meet it: makes a root file
# system with mmdebstrap from the Debian mirror this machine uses, puts the committed tree
# in it (what lands is what is tested, never what happens to lie in the work tree), and
# there
#   1. a normal user whose sudo asks for a password runs ./check without a terminal, and
#      must be stopped at once with the command to run as root;
#   2. root installs only the game's own build dependencies, and a packager's plain build
#      with the tests off builds and installs the game, while step 3 goes on beside it;
#   3. the same user runs ./check on a terminal and types the password at sudo's prompt,
#      which installs the rest of the packages; the run is interrupted once it configures;
#   4. root runs ./check, which builds everything and runs every test.
# The root is made anew on every run and removed at the end, with the download cache in it,
# so nothing can go stale between runs. Its mounts live in a mount namespace of their own
# and vanish with it, however the run ends.
#
# Usage: scripts/debian13_check.sh [COMMIT]              all of it (HEAD when none is given)
#        scripts/debian13_check.sh --prepare DIR [COMMIT]   makes the root in DIR, a new
#                                                       folder, and runs steps 1 to 3 there
#        scripts/debian13_check.sh --finish DIR         runs step 4 in the root that
#                                                       --prepare made, then removes DIR
#        scripts/debian13_check.sh --discard DIR        removes DIR, as after a failure
# Run it as root. The steps up to 3 mostly download and install, so .ci/run prepares the root
# while it builds other things, and finishes it last. QUATROLLE_WORK_DIR chooses where the
# root is made when no DIR is given (by default a new folder in /var/tmp). When
# QUATROLLE_STAGE_TIMES names a file, the time of each stage is noted there (packages.sh).

set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=packages.sh
source scripts/packages.sh

mode=all
work=''
case ${1:-} in
--prepare | --finish | --discard)
    mode=${1#--}
    (($# >= 2)) || { say "usage: $0 $1 DIR${1/--prepare/ [COMMIT]}" >&2; exit 2; }
    work=$2
    shift 2
    ;;
esac
readonly mode
readonly COMMIT=${1:-HEAD}
readonly SUITE=trixie USER_NAME=newcomer USER_PASSWORD=quatrolle-newcomer
# What every Debian installation adds to the bare system (user accounts and sudo), and the
# terminal that the newcomer's run needs.
readonly ROOT_PACKAGES=passwd,sudo,tmux
readonly PROMPT_LIMIT=60 INSTALL_LIMIT=1200 STOP_LIMIT=10

if [ "$(id -u)" -ne 0 ]; then
    say "run this as root: mmdebstrap and the mounts of the root need it" >&2
    exit 1
fi

# The root is removed however the run ends, but for a root that --prepare has made whole,
# which --finish or --discard removes.
keep_work=''
cleanup() {
    local status=$?
    trap - EXIT
    end_stage
    copy_stage_times
    # The mounts belonged to the namespace, which is gone; --one-file-system keeps rm away
    # from anything that might still be mounted all the same.
    if [ -n "$work" ] && [ -z "$keep_work" ]; then
        rm -rf --one-file-system "$work"
    fi
    exit "$status"
}
trap 'exit 130' INT
trap 'exit 143' TERM

# The stages ./check noted in the root join this run's, under the release's name.
copy_stage_times() {
    if [ -n "${QUATROLLE_STAGE_TIMES:-}" ] && [ -n "$work" ] && [ -s "$work/root/stage-times" ]; then
        sed 's/^/Debian 13: /' "$work/root/stage-times" >>"$QUATROLLE_STAGE_TIMES"
        : >"$work/root/stage-times"
    fi
}

# Runs a script of the root in it, as root: the root gets its own /proc, /dev/shm and /tmp,
# and the host's /dev and /sys, in a mount and PID namespace of its own: Xvfb, weston, the
# sanitizers and tmux need them. The shell that mounts them stays the namespace's first
# process, which reaps whatever is orphaned. The file of the stages is the host's; ./check in
# the root notes its own in the root.
run_in_root() {
    # shellcheck disable=SC2016 # the script runs in the namespace, with its own arguments
    env -u QUATROLLE_STAGE_TIMES unshare --mount --pid --fork --kill-child -- bash -c '
        set -e
        root=$1
        mount --rbind /dev "$root/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
        mount -t proc proc "$root/proc"
        mount --rbind /sys "$root/sys"
        mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
        chroot "$root" "$2"
    ' mount-root "$work/root" "$1"
}

if [ "$mode" = discard ]; then
    trap cleanup EXIT
    exit 0
fi
if [ "$mode" = finish ]; then
    [ -x "$work/root/finish-checks" ] || { say "$work holds no root that --prepare made" >&2; exit 1; }
    trap cleanup EXIT
    begin_stage "Debian 13: step 4, root's ./check"
    say "running ./check in the root"
    run_in_root /finish-checks
    end_stage
    say "Debian 13: every check passed"
    exit 0
fi

tree=$(git rev-parse --verify "$COMMIT^{tree}")
begin_stage "Debian 13: making the root"
say "checking packages"
ensure_packages mmdebstrap

# The mirror this machine takes Debian from, or Debian's own redirector.
debian_mirror() {
    local mirror
    # shellcheck disable=SC2016 # the fields are apt's, not the shell's
    mirror=$(apt-get indextargets --format '$(LABEL) $(REPO_URI)' 2>/dev/null |
        awk '$1 == "Debian" { print $2; exit }')
    echo "${mirror:-http://deb.debian.org/debian/}"
}

if [ -n "$work" ]; then
    mkdir "$work"
else
    work=$(mktemp -d "${QUATROLLE_WORK_DIR:-/var/tmp}/quatrolle-debian13.XXXXXX")
fi
trap cleanup EXIT
# apt downloads as its own user, who must reach the root.
chmod 755 "$work"
root=$work/root

mirror=$(debian_mirror)
say "making a Debian 13 root from $mirror (about a minute)"
run_quietly mmdebstrap --variant=apt --include="$ROOT_PACKAGES" \
    "$SUITE" "$root" "deb $mirror $SUITE main"
# From now on packages are deleted once installed, so the root keeps no cache of them.
echo 'APT::Keep-Downloaded-Packages "false";' >"$root/etc/apt/apt.conf.d/90no-cache"
# The root shares the machine's name, which sudo looks up, as an installed system would.
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$root/etc/hosts"

say "putting commit $(git rev-parse --short "$COMMIT") in the root"
git archive --format=tar --prefix=quatrolle/ -o "$root/quatrolle.tar" "$tree"

# Run in the root, as root: everything above is on the host.
cat >"$root/prepare-checks" <<EOF
#!/bin/bash
set -euo pipefail
readonly USER_NAME=$USER_NAME USER_PASSWORD=$USER_PASSWORD
readonly PROMPT_LIMIT=$PROMPT_LIMIT INSTALL_LIMIT=$INSTALL_LIMIT STOP_LIMIT=$STOP_LIMIT
EOF
cat >>"$root/prepare-checks" <<'EOF'
readonly SOURCE=/home/$USER_NAME/quatrolle
say() { echo "debian13: $*"; }
fail() { say "FAIL: $*" >&2; exit 1; }

# A user like any made by the installer: in the sudo group, whose sudo asks for a password.
# The tree is theirs, as a clone of their own would be.
useradd --create-home --shell /bin/bash --groups sudo "$USER_NAME"
echo "$USER_NAME:$USER_PASSWORD" | chpasswd
runuser -u "$USER_NAME" -- tar -x -C "/home/$USER_NAME" -f /quatrolle.tar
as_user() { runuser -u "$USER_NAME" -- env -C "$SOURCE" HOME="/home/$USER_NAME" "$@"; }

say "1. $USER_NAME runs ./check without a terminal"
status=0 started=$SECONDS
setsid --wait runuser -u "$USER_NAME" -- env -C "$SOURCE" ./check </dev/null \
    >/tmp/no-terminal.log 2>&1 || status=$?
sed 's/^/    | /' /tmp/no-terminal.log
((status != 0)) || fail "./check went on without a terminal to ask for the password"
say "./check stopped with status $status after $((SECONDS - started)) s"
grep -q 'apt-get update && apt-get install --no-install-recommends .*qt6-base-dev' \
    /tmp/no-terminal.log || fail "./check did not name the command to run as root"

say "2. a packager builds and installs the game alone, with only its own build dependencies"
(cd "$SOURCE" && bash -c 'source scripts/packages.sh && ensure_packages "${BUILD_PACKAGES[@]}"' debian13)
# The build computes while step 3 mostly downloads and installs, so the two go on together.
{
    cmake -S "$SOURCE" -B /tmp/plain -G Ninja -DBUILD_TESTING=OFF &&
        cmake --build /tmp/plain &&
        DESTDIR=/tmp/staged cmake --install /tmp/plain
} >/tmp/plain.log 2>&1 &
plain_build=$!

say "3. $USER_NAME runs ./check on a terminal and answers sudo's prompt"
pane() { as_user tmux capture-pane -p -t first -S - 2>/dev/null || true; }
ended() { [[ $(as_user tmux display-message -p -t first '#{pane_dead}') == 1 ]]; }
wait_for_pane() {
    local limit=$1 text=$2 deadline=$((SECONDS + $1))
    until pane | grep -qF "$text"; do
        if ((SECONDS >= deadline)) || ended; then
            pane | sed 's/^/    | /'
            fail "the terminal did not show '$text' within $limit s"
        fi
        sleep 1
    done
}
# The pane stays when ./check ends, so that what it showed can be read.
as_user tmux new-session -d -s first -x 150 -y 40 ./check \; set-option -t first remain-on-exit on
wait_for_pane "$PROMPT_LIMIT" "[sudo] password for $USER_NAME:"
as_user tmux send-keys -t first "$USER_PASSWORD" Enter
wait_for_pane "$INSTALL_LIMIT" "check: configuring the build"
# Interrupted as a user would with Ctrl+C: the packages are in, and root goes on from here.
as_user tmux send-keys -t first C-c
sleep "$STOP_LIMIT"
pane | sed -e '/^$/d' -e 's/^/    | /'
as_user tmux kill-server

say "2. the packager's build, once it has ended"
wait "$plain_build" || {
    cat /tmp/plain.log
    fail "the plain build with the tests off failed"
}
[[ -x /tmp/staged/usr/local/bin/quatrolle ]] || fail "the plain install holds no bin/quatrolle"
say "the plain build installed $(find /tmp/staged -type f | wc -l) files"
rm -rf /tmp/plain /tmp/staged
EOF
cat >"$root/finish-checks" <<'EOF'
#!/bin/bash
set -euo pipefail
echo "debian13: 4. root runs ./check, for the tests that depend on the versions of the release"
cd /home/newcomer/quatrolle
QUATROLLE_STAGE_TIMES=/stage-times ./check -LE '^core$'
EOF
chmod +x "$root/prepare-checks" "$root/finish-checks"

begin_stage "Debian 13: steps 1 to 3, first runs and the packager's build"
say "running the first runs in the root"
run_in_root /prepare-checks
end_stage
if [ "$mode" = prepare ]; then
    keep_work=yes
    say "the Debian 13 root is ready in $work"
    exit 0
fi
begin_stage "Debian 13: step 4, root's ./check"
say "running ./check in the root"
run_in_root /finish-checks
end_stage
say "Debian 13: every check passed"
