#!/usr/bin/env bash
# Installs the system packages that building, running and testing Tessary need, only when one
# is missing. Runs apt-get as root, or through sudo.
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

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$package")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    run_as_root=()
elif command -v sudo >/dev/null 2>&1; then
    run_as_root=(sudo)
else
    echo "Missing packages and no way to install them (not root, no sudo): ${missing[*]}" >&2
    exit 1
fi

"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
