#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a private Xvfb server with Qt's X11 platform. Exits 77 (CTest's
# skip) when Xvfb or xdotool is not installed.
set -u
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "SKIP: xvfb-run or xdotool is not installed"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@"
