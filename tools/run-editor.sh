#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Glazewright and starts the editor.
# Any arguments are passed on to the editor (for example "log").
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target glazewright
# Platforms that draw without a display server need none; every other one does.
case "${QT_QPA_PLATFORM:-}" in
offscreen* | minimal* | vnc* | eglfs* | linuxfb*) ;;
*)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "Glazewright is built (build/app/glazewright), but there is no display to show its" >&2
        echo "window on: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it from a desktop" >&2
        echo "session, or on a virtual screen: xvfb-run build/app/glazewright" >&2
        exit 2
    fi
    ;;
esac
status=0
build/app/glazewright "$@" || status=$?
if [ "$status" -eq 134 ]; then
    echo "The editor could not open its window: Qt could not start its display platform" >&2
    echo "(see Qt's message above). Check DISPLAY / WAYLAND_DISPLAY or QT_QPA_PLATFORM." >&2
fi
exit "$status"
