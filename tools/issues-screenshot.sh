#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/issues.png: examples/typical._xmat open with two of its three textures in a
# data folder, so the Issues dock, the marks and the thumbnails show; on a private Xvfb
# server. Usage: bash tools/issues-screenshot.sh [BUILD_DIR]  (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
for target in app/glazewright-screenshot tools/texgen; do
    if [ ! -x "$build/$target" ]; then
        cmake --build "$build" --target "$(basename "$target")"
    fi
done
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/tools/texgen" --size 256 --mips "$data/Textures/Stone_Quarry_Diffuse.dds" dxt5
"$build/tools/texgen" --size 256 --mips "$data/Textures/Stone_Quarry_Normal.dds" bc5
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
    "$build/app/glazewright-screenshot" examples/typical._xmat docs/issues.png "$data"
echo "Wrote docs/issues.png"
