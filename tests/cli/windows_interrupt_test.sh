#!/usr/bin/env bash
# Ctrl+C in a Windows console stops tessary-cli.exe's backup part of the way, as on Linux: exit
# status 130, the folder says it is incomplete, and the same command goes on from there.
# wine turns a SIGINT sent to the program's process into the console's Ctrl+C event, which reaches
# the program's console control handler.
# Usage: windows_interrupt_test.sh <tessary-cli.exe>
set -uo pipefail

cli=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The demo Halvorn holds 292 presets.
halvorn_presets=292
folder="Z:${work//\//\\}\\b"

fail() {
    echo "FAIL (interrupted-backup): $*" >&2
    exit 1
}

# wine-run.sh ends in exec: the process started here is the program's own.
"$here/../support/wine-run.sh" "$cli" backup --demo --device Halvorn --pause 50 "$folder" \
    >"$work/out" 2>"$work/err" </dev/null &
pid=$!
for _ in $(seq 1 600); do
    grep -qE 'Backing up Halvorn: [1-9][0-9]*/' "$work/err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
grep -qE 'Backing up Halvorn: [1-9][0-9]*/' "$work/err" || fail "the backup did not start: $(cat "$work/err")"
kill -INT "$pid"
wait "$pid"
status=$?

[[ $status -eq 130 ]] || fail "exit status $status, expected 130; stderr: $(cat "$work/err")"
grep -qF "Backup stopped - saved" "$work/out" || fail "no stop summary: $(cat "$work/out")"
grep -qF "To continue where it stopped, run the same command again" "$work/out" || fail "no hint: $(cat "$work/out")"
[[ -f "$work/b/INCOMPLETE.txt" ]] || fail "no note in the stopped backup's folder"
saved=$(find "$work/b" -name '*.syx' | wc -l)
[[ $saved -ge 1 && $saved -lt $halvorn_presets ]] || fail "$saved presets saved: not stopped part of the way"

# The same command goes on from there.
"$here/../support/wine-run.sh" "$cli" backup --demo --device Halvorn "$folder" >"$work/out" 2>"$work/err" </dev/null
status=$?
[[ $status -eq 0 ]] || fail "the second run ended with $status: $(cat "$work/err")"
grep -qF "$((halvorn_presets - saved)) presets still to back up" "$work/out" || fail "not continued: $(cat "$work/out")"
[[ $(find "$work/b" -name '*.syx' | wc -l) -eq $halvorn_presets ]] || fail "not every preset is in the folder"
[[ ! -e "$work/b/INCOMPLETE.txt" ]] || fail "the note stayed after the backup completed"
echo "interrupted-backup: ok"
