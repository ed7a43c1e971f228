#!/usr/bin/env bash
# tessary-cli.exe ($TESSARY_CLI_EXE) under wine, run as tests/cli/demo_test.sh runs a command-line
# program, so that the same scenarios check the Windows build. What a user's Windows console
# would give differently is translated, nothing else: absolute Unix paths in the arguments become
# the Windows paths wine maps them to (Z:\...), the folders the test gives through the XDG
# variables become %APPDATA% and %LOCALAPPDATA% (and the data folder stays in $XDG_DATA_HOME, where
# the kept device changes are looked for today), and in the output Windows paths are read back as
# Unix paths and CRLF line ends as LF. The exit status is the program's.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)

windows_path() {
    local path=$1
    echo "Z:${path//\//\\}"
}

arguments=()
for argument in "$@"; do
    if [[ $argument == /* ]]; then
        arguments+=("$(windows_path "$argument")")
    else
        arguments+=("$argument")
    fi
done

# wine puts the folders of the prefix's user in place of %APPDATA% and %LOCALAPPDATA% when a
# program starts from Linux: they are set by a Windows process that starts the program
# ($TESSARY_WITH_ENVIRONMENT_EXE, tests/support/windows/WithEnvironment.cpp).
folders=()
if [[ -n ${XDG_CONFIG_HOME:-} ]]; then
    folders+=("APPDATA=$(windows_path "$XDG_CONFIG_HOME")")
fi
if [[ -n ${XDG_DATA_HOME:-} ]]; then
    folders+=("LOCALAPPDATA=$(windows_path "$XDG_DATA_HOME")")
    # Linux's variables reach a Windows program under wine unchanged: one given as a Windows
    # path is taken as it is.
    folders+=("XDG_DATA_HOME=$(windows_path "$XDG_DATA_HOME")")
fi

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

"$here/../wine-run.sh" "$TESSARY_WITH_ENVIRONMENT_EXE" "${folders[@]}" -- "$(windows_path "$TESSARY_CLI_EXE")" "${arguments[@]}" \
    >"$out" 2>"$err"
status=$?

# Lines naming a Windows path get forward slashes throughout.
unix_output() {
    sed -e 's/\r$//' -e '/Z:\\/{s/Z:\\/\//g; s/\\/\//g}' "$1"
}
unix_output "$out"
unix_output "$err" >&2
exit $status
