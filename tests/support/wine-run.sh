#!/usr/bin/env bash
# Runs a Windows program of the build under wine, as CTest's emulator for the Windows tests.
# The wine prefix ($WINEPREFIX, else the build's own) is made on first use, once, even when
# several tests start together; it never asks to install Mono or Gecko, and needs no display.
set -euo pipefail

export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-tessary}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
            DISPLAY= wineboot --init > /dev/null 2>&1
            wineserver --wait
        fi
    ) 9> "$WINEPREFIX.lock"
fi

exec wine "$@"
