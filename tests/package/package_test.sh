#!/usr/bin/env bash
# The Debian package as a user's system would receive it, checked without installing it: CPack
# builds it from this build folder, dpkg-deb unpacks it into a private root, and each scenario
# checks one side of it there.
# Usage: package_test.sh <build-dir> build|contents|control|desktop|mime|cli|manpage|completion
set -uo pipefail

build=$1
scenario=$2
out="$build/package-test"
root="$out/root"
app_id=app.tessary.Tessary
icon_sizes=(16 22 24 32 48 64 128 256 512)

fail() {
    echo "FAIL (package $scenario): $*" >&2
    exit 1
}

deb() {
    local debs=("$out"/tessary_*.deb)
    [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package in $out: ${debs[*]}"
    echo "${debs[0]}"
}

# Width and height of a PNG, from its header.
png_size() {
    local bytes
    read -r -a bytes < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((bytes[0] << 24) + (bytes[1] << 16) + (bytes[2] << 8) + bytes[3]))x$(((bytes[4] << 24) + (bytes[5] << 16) + (bytes[6] << 8) + bytes[7]))"
}

desktop_value() {
    sed -n "s/^$1=//p" "$root/usr/share/applications/$app_id.desktop"
}

case $scenario in
    build)
        rm -rf "$out"
        mkdir -p "$out"
        cpack -G DEB -B "$out" --config "$build/CPackConfig.cmake" >"$out/cpack.log" 2>&1 ||
            fail "cpack: $(tail -20 "$out/cpack.log")"
        dpkg-deb -x "$(deb)" "$root" || fail "dpkg-deb -x failed"
        ;;

    contents)
        dpkg-deb -c "$(deb)" >"$out/list" || fail "dpkg-deb -c failed"
        if awk '{ print $6 }' "$out/list" | grep -vE '^\./(usr(/.*)?)?$'; then fail "files outside /usr"; fi
        for file in usr/bin/Tessary usr/bin/tessary-cli; do
            [[ -x $root/$file ]] || fail "$file missing or not executable"
            ! readelf -S "$root/$file" | grep -q '\.debug_info' || fail "$file is not stripped"
        done
        for file in "usr/share/applications/$app_id.desktop" usr/share/mime/packages/tessary.xml \
            usr/share/man/man1/tessary-cli.1.gz usr/share/bash-completion/completions/tessary-cli \
            usr/share/doc/tessary/copyright usr/share/doc/tessary/fonts-LICENSE.txt \
            "usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
            [[ -s $root/$file ]] || fail "$file missing or empty"
        done
        for size in "${icon_sizes[@]}"; do
            icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
            [[ -f $icon ]] || fail "no ${size}x${size} icon"
            [[ $(png_size "$icon") == "${size}x${size}" ]] || fail "${size}x${size} icon is $(png_size "$icon")"
        done
        ;;

    control)
        fields=$(dpkg-deb -f "$(deb)") || fail "dpkg-deb -f failed"
        grep -qx 'Package: tessary' <<<"$fields" || fail "package name: $fields"
        grep -qx "Architecture: $(dpkg --print-architecture)" <<<"$fields" || fail "architecture: $fields"
        depends=$(sed -n 's/^Depends: //p' <<<"$fields")
        # libc6 and libasound2 are named by nobody but dpkg-shlibdeps; the X11 libraries, which JUCE
        # opens at run time, by the build.
        for package in libc6 libasound2 libfreetype6 libx11-6 libxrandr2; do
            grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
        done
        ;;

    desktop)
        file="$root/usr/share/applications/$app_id.desktop"
        report=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate: $report"
        [[ -z $report ]] || fail "desktop-file-validate: $report"
        exec_line=$(desktop_value Exec)
        read -r program field <<<"$exec_line"
        [[ -x $root/usr/bin/$program ]] || fail "Exec runs '$program', which the package does not hold"
        [[ $field == %F ]] || fail "Exec does not take files: $exec_line"
        icon=$(desktop_value Icon)
        [[ -f $root/usr/share/icons/hicolor/48x48/apps/$icon.png ]] || fail "no icon named '$icon'"
        grep -q '^Categories=.*Audio;Midi;Music;' "$file" || fail "categories: $(desktop_value Categories)"
        for type in $(desktop_value MimeType | tr ';' ' '); do
            grep -qF "type=\"$type\"" "$root/usr/share/mime/packages/tessary.xml" ||
                [[ -n $(find /usr/share/mime -path "*/$type.xml" -print -quit) ]] ||
                fail "MimeType '$type' is defined neither by the package nor by the system"
        done
        ;;

    mime)
        file="$root/usr/share/mime/packages/tessary.xml"
        xmllint --noout "$file" || fail "xmllint rejects $file"
        # Ours only while the system has no type for .syx of its own.
        if grep -qiE 'x-sysex|\*\.syx' /usr/share/mime/packages/freedesktop.org.xml; then
            fail "the system's shared-mime-info now defines .syx: drop packaging/tessary.xml"
        fi
        # The database that update-mime-database makes from the entry maps .syx to the type.
        database="$out/mime"
        rm -rf "$database"
        mkdir -p "$database/packages"
        cp "$file" "$database/packages/"
        report=$(XDG_DATA_DIRS="$out" update-mime-database "$database" 2>&1) || fail "update-mime-database: $report"
        [[ -z $report ]] || fail "update-mime-database: $report"
        grep -qE '^[0-9]+:application/x-sysex:\*\.syx$' "$database/globs2" ||
            fail "no .syx glob in the database: $(cat "$database/globs2")"
        [[ -f $database/application/x-sysex.xml ]] || fail "no application/x-sysex in the database"
        ;;

    cli)
        "$root/usr/bin/tessary-cli" --demo list >"$out/list.out" 2>"$out/list.err" </dev/null ||
            fail "tessary-cli --demo list: $(cat "$out/list.err")"
        grep -qE '^Halvorn +Halvorn ' "$out/list.out" || fail "no Halvorn: $(cat "$out/list.out")"
        grep -qE '^Delva +Delva ' "$out/list.out" || fail "no Delva: $(cat "$out/list.out")"
        ;;

    manpage)
        rendered=$(LC_ALL=C MANWIDTH=100 man -l "$root/usr/share/man/man1/tessary-cli.1.gz" 2>"$out/man.err") ||
            fail "man -l: $(cat "$out/man.err")"
        [[ ! -s $out/man.err ]] || fail "man -l warned: $(cat "$out/man.err")"
        for heading in NAME SYNOPSIS DESCRIPTION COMMANDS OPTIONS "EXIT STATUS"; do
            grep -qx "$heading" <<<"$rendered" || fail "no $heading section"
        done
        ;;

    completion)
        file="$root/usr/share/bash-completion/completions/tessary-cli"
        bash -n "$file" || fail "the completion is not valid bash"
        registered=$(bash -c 'source "$1" && complete -p tessary-cli' _ "$file") || fail "nothing registered"
        [[ $registered == *"-F _tessary_cli tessary-cli" ]] || fail "registered: $registered"
        ;;

    *)
        fail "unknown scenario"
        ;;
esac
echo "ok (package $scenario)"
