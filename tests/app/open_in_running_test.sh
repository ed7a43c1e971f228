#!/usr/bin/env bash
# The built app, started a second time with preset files, hands them to the window already open
# and ends at once instead of opening a second window. Runs on a display of its own.
# Usage: open_in_running_test.sh <Tessary>
set -uo pipefail

app=$1
work=$(mktemp -d)
first=""
cleanup() {
    [[ -n $first ]] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL (open in running): $*" >&2
    exit 1
}

# A home and runtime folder of the test's own: settings, library and the socket stay in here.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
socket="$XDG_RUNTIME_DIR/Tessary/demo"
printf '\xf0\x00\xf7' >"$work/Pad.syx"

"$app" --demo >"$work/first.log" 2>&1 &
first=$!

# The first program listens once its window is being made.
for ((tries = 0; tries < 600; tries++)); do
    [[ -S $socket ]] && break
    kill -0 "$first" 2>/dev/null || fail "the first program ended: $(cat "$work/first.log")"
    sleep 0.1
done
[[ -S $socket ]] || fail "the first program never listened at $socket"

# The second hands the file over and ends by itself, with success.
(cd "$work" && timeout 60 "$app" --demo Pad.syx >"$work/second.log" 2>&1)
status=$?
[[ $status -eq 0 ]] || fail "the second program ended with status $status: $(cat "$work/second.log")"
kill -0 "$first" 2>/dev/null || fail "the first program ended: $(cat "$work/first.log")"
echo "ok (open in running)"
