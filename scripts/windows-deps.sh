#!/usr/bin/env bash
# Cross-builds the libraries that the Windows build needs and Debian ships no MinGW build of:
# libpng and libjpeg-turbo (JUCE's image loaders; Debian's JUCE leaves out its bundled copies)
# and GoogleTest (the test binaries). Each comes from Debian's own source package (`apt-get
# source`, with Debian's patches applied), is built with the MinGW-w64 compiler into static
# libraries, and is installed under one prefix. The sources and the installed libraries stay in
# the cache folder, so a rebuild fetches and compiles nothing again.
#
#   scripts/windows-deps.sh CACHE_DIR      prints nothing more when all is already there
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=$(mkdir -p "${1:?cache folder}" && cd "$1" && pwd)
prefix="$cache/x86_64-w64-mingw32"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
jobs=${JOBS:-$(nproc)}

# The newest version the source lists offer; when a mirror lacks its files (an update listed
# before its files arrive), the next one listed.
fetch_source() {
    local package=$1 version
    (cd "$cache/src" && apt-get source -qq "$package" > /dev/null 2>&1) && return 0
    for version in $(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p'); do
        (cd "$cache/src" && apt-get source -qq "$package=$version" > /dev/null 2>&1) && return 0
    done
    echo "could not fetch the Debian source of $package" >&2
    return 1
}

# package name, folder glob of its unpacked source, extra CMake options
build_one() {
    local package=$1 pattern=$2
    shift 2
    local stamp="$prefix/.built-$package"
    [[ -f "$stamp" ]] && return 0

    mkdir -p "$cache/src"
    local source
    source=$(find "$cache/src" -maxdepth 1 -type d -name "$pattern" | head -n 1)
    if [[ -z "$source" ]]; then
        echo "Fetching the Debian source of $package"
        fetch_source "$package"
        source=$(find "$cache/src" -maxdepth 1 -type d -name "$pattern" | head -n 1)
    fi
    [[ -n "$source" ]] || { echo "no source folder for $package in $cache/src" >&2; exit 1; }

    echo "Cross-building $package"
    local build="$cache/build/$package"
    rm -rf "$build"
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DTESSARY_WINDOWS_DEPS="$prefix" "$@" > "$cache/build-$package.log" 2>&1
    cmake --build "$build" -j "$jobs" >> "$cache/build-$package.log"
    cmake --install "$build" >> "$cache/build-$package.log"
    # Installed beside the public headers as Debian's own packages install them.
    local header
    for header in $EXTRA_HEADERS; do
        cp "$source/$header" "$prefix/include/"
    done
    rm -rf "$build"
    touch "$stamp"
}

EXTRA_HEADERS= build_one libpng1.6 'libpng1.6-*' -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
# No SIMD: it would need nasm, and JUCE decodes only the program's own small pictures.
# JUCE reads libjpeg's private declarations too (jpegint.h), as Debian's libjpeg-dev ships them.
EXTRA_HEADERS=jpegint.h build_one libjpeg-turbo 'libjpeg-turbo-*' -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF
EXTRA_HEADERS= build_one googletest 'googletest-*' -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON
