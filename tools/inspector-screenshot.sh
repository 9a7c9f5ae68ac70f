#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/inspector.png: the editor with the typical example open, the shader graph and the
# Inspector showing three selected samplers, on a private Xvfb server.
# Usage: bash tools/inspector-screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing: run bash tools/install-deps.sh" >&2
    exit 1
fi
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
    "$build/app/glazewright-screenshot" --inspector examples/typical._xmat docs/inspector.png
echo "Wrote docs/inspector.png"
