#!/usr/bin/env bash
# Makes the Windows installer (NSIS) and the portable .zip from a Windows build folder.
#   make-packages.sh BUILD_DIR VERSION
# Both land in BUILD_DIR: Tessary-VERSION-win64.exe and Tessary-VERSION-win64-portable.zip.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
version=$2

icon=$(find "$build" -name icon.ico -path '*JuceLibraryCode*' | head -n 1)
[[ -n "$icon" ]] || { echo "no icon.ico in $build (build the Windows programs first)" >&2; exit 1; }

stage="$build/package-stage"
rm -rf "$stage"
mkdir -p "$stage/Tessary"
# The programs carry their own runtime (linked statically); strip only their symbols.
x86_64-w64-mingw32-strip -o "$stage/Tessary/Tessary.exe" "$build/Tessary.exe"
x86_64-w64-mingw32-strip -o "$stage/Tessary/tessary-cli.exe" "$build/tessary-cli.exe"
cp "$icon" "$stage/Tessary/Tessary.ico"
# Windows' editors want CRLF line ends.
sed 's/$/\r/' "$repo/packaging/copyright" > "$stage/Tessary/copyright.txt"
sed 's/$/\r/' "$repo/resources/fonts-LICENSE.txt" > "$stage/Tessary/fonts-LICENSE.txt"

installer="$build/Tessary-$version-win64.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage/Tessary" -DICON="$stage/Tessary/Tessary.ico" \
    -DOUTFILE="$installer" "$here/tessary.nsi"

portable="$build/Tessary-$version-win64-portable.zip"
rm -f "$portable"
(cd "$stage" && zip -qr -X "$portable" Tessary)
echo "$installer"
echo "$portable"
