#!/bin/bash
# Installs what is missing, builds Glazewright and starts the editor.
# Any arguments are passed on to the editor (for example "log").
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target glazewright
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Glazewright is built (build/app/glazewright), but there is no display to show its" >&2
    echo "window on: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop" >&2
    echo "session, or try it on a virtual screen: xvfb-run build/app/glazewright" >&2
    exit 2
fi
exec build/app/glazewright "$@"
