#!/usr/bin/env bash
# Installs the system packages that building, running and testing Tessary need, only when one
# is missing. Runs apt-get as root, or through sudo.
#   scripts/bootstrap.sh            the Linux build and its tests
#   scripts/bootstrap.sh windows    also the Windows cross build, its tests under wine and its
#                                   installer, and the source lists `apt-get source` needs
set -euo pipefail

packages=(
    cmake ninja-build ccache g++ make pkg-config
    juce-modules-source
    libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libxcomposite-dev libxrender-dev libfreetype-dev libfontconfig1-dev
    xvfb xauth
    # the window tests type the keys a window cannot be handed directly through the X server
    libxtst-dev
    libglib2.0-dev
    libgtest-dev libbenchmark-dev
    clang libclang-rt-14-dev
    # make package (CPack, dpkg-shlibdeps) and the checks of the package it makes
    dpkg-dev binutils desktop-file-utils libxml2-utils shared-mime-info man-db bsdextrautils
)
if [[ "${1:-}" == windows ]]; then
    packages+=(
        # MinGW-w64 with posix threads (std::thread), Debian's zlib built for it
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        libz-mingw-w64-dev
        # the tests run under wine; the installer and the portable archive
        wine wine64 nsis zip
    )
fi

if [[ $(id -u) -eq 0 ]]; then
    run_as_root=()
elif command -v sudo >/dev/null 2>&1; then
    run_as_root=(sudo)
else
    run_as_root=(false)
fi

# libpng, libjpeg-turbo and GoogleTest are cross-built from Debian's source packages: that needs
# a deb-src line for the archive the machine already uses.
needs_update=0
if [[ "${1:-}" == windows ]] && ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "Adding the Debian source lists (deb-src) for the archive in use"
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${run_as_root[@]}" tee /etc/apt/sources.list.d/tessary-deb-src.sources > /dev/null
    else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
            "${run_as_root[@]}" tee /etc/apt/sources.list.d/tessary-deb-src.list > /dev/null
    fi
    needs_update=1
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    if [[ $needs_update -eq 1 ]]; then
        "${run_as_root[@]}" apt-get update -qq
    fi
    exit 0
fi

echo "Installing: ${missing[*]}"
if [[ "${run_as_root[*]}" == false ]]; then
    echo "Missing packages and no way to install them (not root, no sudo): ${missing[*]}" >&2
    exit 1
fi

"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
