#!/usr/bin/env bash
# Installs every Debian package Veltrana needs to build, test and benchmark.
# Quick when everything is already there: apt is only called for what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6
    libxlsxwriter-dev mdbtools libmdb3 mdbtools-dev
    zlib1g-dev libisal-dev libdeflate-dev libexpat1-dev libgsf-1-dev libuchardet-dev
    libopencc-dev
    nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-cjk xvfb xauth unzip
)
if [ "${1:-}" = "--bench" ]; then
    packages+=(python3-pandas python3-openpyxl python3-psutil python3-levenshtein time)
fi
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
