#!/usr/bin/env bash
# shellcheck shell=bash
# A private Wine prefix for running the Windows program on this machine: made once in the
# given folder, without a dialog, with the fonts the program asks for, and no Wine server
# left running afterwards. Works as a normal user; nothing outside the folder is touched.
#
#   scripts/wine_prefix.sh DIR [COPY...]   # makes DIR unless it is already made, and each
#                                          # COPY as a copy of it unless that is made
#
# Sourced, it defines use_wine_prefix DIR, which exports the environment every run of the
# program in that prefix needs, and prepare_wine_prefix DIR and copy_wine_prefix DIR COPY,
# which the command runs. A copy is made before anything runs in DIR, and holds what a prefix
# made afresh would: making one takes a second or two where wineboot takes half a minute.

# Everything Wine does is kept quiet and inside the prefix: no debug output, no Mono or
# Gecko installer (mscoree, mshtml), no menu entries or file associations written into the
# user's home (winemenubuilder), and 64-bit only, which needs no i386 packages.
use_wine_prefix() {
    export WINEPREFIX=$1
    export WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
}

# What the prefix holds besides Wine's defaults. The number changes whenever this script
# changes what it puts in, so that a prefix made by an older version is made again.
readonly WINE_PREFIX_CONTENTS=2
readonly WINE_PREFIX_BOOT_LIMIT=180 WINE_PREFIX_STEP_LIMIT=60

# Runs a Wine command with a bound, its output kept in the prefix's log.
wine_prefix_step() {
    local limit=$1
    shift
    timeout "$limit" "$@" >>"$WINEPREFIX.log" 2>&1
}

prepare_wine_prefix() {
    local prefix
    prefix=$(realpath -m "$1")
    local stamp=$prefix/.quatrolle-prefix
    local wanted
    wanted="$WINE_PREFIX_CONTENTS $(wine --version 2>/dev/null)"
    if [[ -f $stamp && $(cat "$stamp") == "$wanted" ]]; then
        return 0
    fi
    if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
        echo "wine_prefix: Wine is missing: install the Debian packages wine and wine64" >&2
        return 1
    fi
    mkdir -p "$(dirname "$prefix")"
    (
        # Two runs that want the same prefix at once take turns; the second finds it made.
        exec 9>"$prefix.lock"
        flock 9
        [[ -f $stamp && $(cat "$stamp") == "$wanted" ]] && exit 0
        use_wine_prefix "$prefix"
        # The prefix is made without any display, so that nothing can appear on the user's
        # desktop, and a Wayland session is not tried either.
        unset DISPLAY WAYLAND_DISPLAY
        rm -rf "$prefix"
        # Wine makes a missing prefix only in a folder of the user's own, and a build tree
        # that another user configured first is not; a folder made here is.
        mkdir "$prefix"
        : >"$prefix.log"
        # shellcheck disable=SC2317 # the trap runs it
        finish() {
            timeout 10 wineserver -k >/dev/null 2>&1 || true
        }
        trap finish EXIT
        wine_prefix_step "$WINE_PREFIX_BOOT_LIMIT" wineboot -i || {
            echo "wine_prefix: wineboot failed or took over $WINE_PREFIX_BOOT_LIMIT s (see $prefix.log)" >&2
            exit 1
        }
        # Wine's own Tahoma stands in for the system font, Marlett draws the caption
        # buttons, and the fonts the program names are mapped to the Liberation fonts.
        cp /usr/share/wine/fonts/tahoma*.ttf /usr/share/wine/fonts/marlett.ttf \
            "$prefix/drive_c/windows/Fonts/" 2>>"$prefix.log" || {
            echo "wine_prefix: Wine's fonts are missing: install the Debian package fonts-wine" >&2
            exit 1
        }
        local font replacement
        for font in 'Times New Roman=Liberation Serif' 'MS Sans Serif=Liberation Sans' \
            'Microsoft Sans Serif=Liberation Sans'; do
            replacement=${font#*=}
            font=${font%%=*}
            wine_prefix_step "$WINE_PREFIX_STEP_LIMIT" wine reg add \
                'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /t REG_SZ /d "$replacement" /f || {
                echo "wine_prefix: could not map the font $font (see $prefix.log)" >&2
                exit 1
            }
        done
        # The registry reaches the disk when the server ends.
        wine_prefix_step "$WINE_PREFIX_STEP_LIMIT" wineserver -w || true
        echo "$wanted" >"$stamp"
    )
}

# Sets the display's resolution that the programs of the prefix DIR take as they start
# (LogPixels: 96 at 100 %, 192 at 200 %), as `wine reg add 'HKCU\Control Panel\Desktop' /v
# LogPixels` would, but in the registry's file itself, without starting a Wine session for it.
# The prefix's Wine server must not be running, as it writes the registry back when it ends.
set_wine_dpi() {
    local user_registry=$1/user.reg
    local value
    value=$(printf '"LogPixels"=dword:%08x' "$2")
    awk -v value="$value" '
        /^\[/ { inside = index($0, "[Control Panel\\\\Desktop]") == 1 }
        inside && /^"LogPixels"=/ { if (!done) { print value; done = 1 } next }
        inside && /^$/ && !done { print value; done = 1 }
        { print }
        END {
            if (inside && !done) { print value; done = 1 }
            if (!done) { print ""; print "[Control Panel\\\\Desktop]"; print value }
        }
    ' "$user_registry" >"$user_registry.new" && mv "$user_registry.new" "$user_registry"
}

# Makes COPY a copy of the prefix DIR, unless it is one of the same contents already. The
# copy is made beside the prefix and put in place when whole, so that an interrupted copy is
# never taken for one.
copy_wine_prefix() {
    local prefix copy
    prefix=$(realpath -m "$1")
    copy=$(realpath -m "$2")
    local wanted
    wanted=$(cat "$prefix/.quatrolle-prefix")
    if [[ -f $copy/.quatrolle-prefix && $(cat "$copy/.quatrolle-prefix") == "$wanted" ]]; then
        return 0
    fi
    (
        exec 9>"$copy.lock"
        flock 9
        [[ -f $copy/.quatrolle-prefix && $(cat "$copy/.quatrolle-prefix") == "$wanted" ]] && exit 0
        rm -rf "$copy" "$copy.partial"
        cp -a "$prefix" "$copy.partial"
        mv "$copy.partial" "$copy"
    )
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    if (($# < 1)); then
        echo "usage: $0 DIR [COPY...]" >&2
        exit 2
    fi
    prepare_wine_prefix "$1"
    for copy in "${@:2}"; do
        copy_wine_prefix "$1" "$copy"
    done
fi
