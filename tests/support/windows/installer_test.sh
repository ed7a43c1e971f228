#!/usr/bin/env bash
# The Windows installer under wine: it installs silently, the installed tessary-cli.exe lists the
# simulated instruments, the Start menu entry, the .syx association and the uninstaller are in
# place, and the uninstaller takes all of it away again. The portable archive holds both programs.
# Usage: installer_test.sh BUILD_DIR VERSION
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$1
version=$2
wine_run="$here/../wine-run.sh"

fail() {
    echo "FAIL (installer): $*" >&2
    exit 1
}

packages=$("$here/../../../packaging/windows/make-packages.sh" "$build" "$version") || fail "packaging failed"
installer=$(sed -n 1p <<<"$packages")
portable=$(sed -n 2p <<<"$packages")

listing=$(unzip -l "$portable") || fail "the portable archive cannot be read"
for file in Tessary/Tessary.exe Tessary/tessary-cli.exe Tessary/copyright.txt; do
    grep -qF "$file" <<<"$listing" || fail "$file is not in the portable archive"
done

# A prefix of its own: installing writes to the machine's part of the registry.
export WINEPREFIX=$(mktemp -d)/prefix
trap 'wineserver -k 2>/dev/null; rm -rf "$(dirname "$WINEPREFIX")"' EXIT

"$wine_run" "$installer" /S || fail "the installer failed"
wineserver --wait
program_files=$("$wine_run" cmd /c echo %ProgramW6432% | tr -d '\r')
installed=$(WINEDEBUG=-all winepath -u "$program_files\\Tessary")
[[ -f "$installed/Tessary.exe" && -f "$installed/Uninstall.exe" ]] || fail "not installed in $installed"

list=$("$wine_run" "$installed/tessary-cli.exe" --demo list | tr -d '\r') || fail "the installed tessary-cli failed"
grep -qE '^Halvorn +Halvorn ' <<<"$list" || fail "no Halvorn in: $list"
grep -qE '^Delva +Delva ' <<<"$list" || fail "no Delva in: $list"

association=$("$wine_run" reg query 'HKLM\Software\Classes\Tessary.syx\shell\open\command' /ve | tr -d '\r')
grep -qF 'Tessary.exe" "%1"' <<<"$association" || fail ".syx does not open with Tessary: $association"
start_menu=$(WINEDEBUG=-all winepath -u "$("$wine_run" cmd /c echo %ProgramData% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs")
[[ -f "$start_menu/Tessary.lnk" ]] || fail "no Start menu entry in $start_menu"

"$wine_run" "$installed/Uninstall.exe" /S || fail "the uninstaller failed"
# The uninstaller finishes in a copy of itself that it starts and leaves running.
wineserver --wait
[[ ! -e "$installed/Tessary.exe" && ! -e "$installed/Uninstall.exe" ]] || fail "files left in $installed"
[[ ! -e "$start_menu/Tessary.lnk" ]] || fail "the Start menu entry is left"
"$wine_run" reg query 'HKLM\Software\Classes\Tessary.syx' >/dev/null 2>&1 && fail "the .syx file type is left"
echo "installer: installed, listed both instruments, uninstalled"
