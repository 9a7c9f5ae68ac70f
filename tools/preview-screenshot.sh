#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/preview.png: the editor with the typical example open, the shader graph with its
# node previews and the Preview dock shown, on a private Xvfb server (Mesa's llvmpipe draws
# the preview). The
# preview is a window of its own inside the editor's, so the picture is taken by the X
# server (xwd) rather than by Qt.
# Usage: bash tools/preview-screenshot.sh [BUILD_DIR] [MATERIAL]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
material=${2:-examples/typical._xmat}
program="$build/app/glazewright"
for tool in Xvfb xdotool xwd python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing: run bash tools/install-deps.sh" >&2
        exit 1
    fi
done
settings=$(mktemp -d)
dump=$(mktemp)
cleanup() {
    [ -n "${editor:-}" ] && kill "$editor" 2>/dev/null || true
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
    rm -rf "$settings" "$dump"
}
trap cleanup EXIT
mkdir -p "$settings/Fennwick"
printf '[GraphDock]\nvisible=true\nnodePreviews=true\n[PreviewDock]\nvisible=true\n[MainWindow]\npos=@Point(0 0)\nsize=@Size(1280 800)\n' \
    >"$settings/Fennwick/Glazewright Varor.conf"
# The material beside made-up textures of its names, so the preview has pictures to show.
mkdir -p "$settings/data/Textures"
cp "$material" "$settings/data/"
python3 tools/xwd2png.py --stone "$settings/data/Textures/Stone_Quarry_Diffuse.dds" \
    "$settings/data/Textures/Stone_Quarry_Normal.dds" "$settings/data/Textures/Stone_Quarry_Specular.dds"
material="$settings/data/$(basename "$material")"
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
server=$!
sleep 1
DISPLAY=$display XDG_CONFIG_HOME=$settings QT_QPA_PLATFORM=xcb "$program" "$material" &
editor=$!
window=""
for _ in $(seq 1 60); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name "Glazewright" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.5
done
if [ -z "$window" ]; then
    echo "the editor's window did not appear" >&2
    exit 1
fi
sleep 6
# Room for the graph and the preview: the docks' separators dragged (the tree narrower, the
# Issues dock lower, the graph taller), then the graph fitted to its view (F).
drag() {
    local x=$1 y=$2 to_x=$3 to_y=$4
    DISPLAY=$display xdotool mousemove "$x" "$y" sleep 0.3 mousedown 1 sleep 0.3
    for step in 1 2 3 4 5 6; do
        DISPLAY=$display xdotool mousemove $((x + (to_x - x) * step / 6)) \
            $((y + (to_y - y) * step / 6)) sleep 0.2
    done
    DISPLAY=$display xdotool mouseup 1
    sleep 1
}
drag 955 300 560 300
drag 640 532 640 700
drag 920 247 920 400
DISPLAY=$display xdotool mousemove 1100 390 click 1 key f
# Time for the layout, the first frames and Qt Quick 3D's shader compilation.
sleep 5
# The whole screen, which the window fills: its Qt Quick window is a child window of its own.
DISPLAY=$display xwd -silent -root >"$dump"
mkdir -p docs
python3 tools/xwd2png.py "$dump" docs/preview.png
echo "Wrote docs/preview.png"
