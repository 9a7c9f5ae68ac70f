#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and testing Glazewright needs, from Debian's packages only.
# Does nothing when everything is present already.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
    qt6-l10n-tools qt6-translations-l10n qt6-svg-dev libgl-dev
    qt6-base-private-dev qt6-declarative-dev qt6-declarative-private-dev qt6-quick3d-dev
    qt6-shadertools-dev qml6-module-quick3d qml6-module-qtquick qml6-module-qtquick-window
    qml6-module-qtqml-workerscript mesa-vulkan-drivers libgl1-mesa-dri libvulkan1
    clang libclang-rt-14-dev
    xvfb xauth xdotool x11-apps
    desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl dpkg-dev
    groff-base
    libsquish-dev qt6-image-formats-plugins
    libgraphviz-dev
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
