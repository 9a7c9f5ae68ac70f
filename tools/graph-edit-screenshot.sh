#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/graph-editing.png: examples/typical._xmat open with its shader graph being
# edited (two nodes selected, a link dragged from an output toward an input), on a private
# Xvfb server. Usage: bash tools/graph-edit-screenshot.sh [BUILD_DIR]  (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -x "$build/app/glazewright-screenshot" ]; then
    cmake --build "$build" --target glazewright-screenshot
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing: run bash tools/install-deps.sh" >&2
    exit 1
fi
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
    "$build/app/glazewright-screenshot" --graph-editing examples/typical._xmat docs/graph-editing.png
echo "Wrote docs/graph-editing.png"
