#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png: the editor with an example open, on a private Xvfb server.
# Usage: bash tools/screenshot.sh [BUILD_DIR] [MATERIAL]  (defaults: build, examples/typical._xmat)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
material=${2:-examples/typical._xmat}
program="$build/app/glazewright-screenshot"
if [ ! -x "$program" ]; then
    echo "Building $program first"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target glazewright-screenshot
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing: run bash tools/install-deps.sh" >&2
    exit 1
fi
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$program" "$material" docs/screenshot.png
echo "Wrote docs/screenshot.png"
