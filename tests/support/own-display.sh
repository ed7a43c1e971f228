#!/usr/bin/env bash
# Runs one test process on an X display of its own.
#
# Window tests run two at a time. On a shared display, a window that another test process maps
# takes the input focus; our process then stops being the active application, and the framework
# closes its open pop-up menus and alerts in the middle of a test. A private Xvfb per process
# removes that interference. Xvfb picks a free display number itself (-displayfd), so parallel
# starts cannot race for one.
set -euo pipefail

if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessary-display.XXXXXX")
ready="$work/display"
mkfifo "$ready"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$ready" 2>"$work/xvfb.log" &
xvfb=$!

cleanup() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb writes the display number once it accepts connections; it closes the pipe if it fails.
if ! read -r -t 60 number <"$ready" || [[ -z "$number" ]]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$number"
unset XAUTHORITY
"$@"
