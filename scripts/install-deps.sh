#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with.
# Only what is missing is installed; `apt-get update` runs once, and only when something must be installed.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git ccache ninja-build
    libgtest-dev libgmock-dev libbenchmark-dev
    zlib1g-dev libxml2-dev uthash-dev libmuparserx-dev
    libsdl2-dev libsdl2-mixer-dev
    libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    libpng-dev libjpeg-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei
    clang libclang-rt-14-dev lld
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
