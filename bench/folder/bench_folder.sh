#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Figures of find and replace over a mod-sized folder: COUNT typical materials made from
# examples/typical.xmatgen, each with texture names of its own, spread over folders of 500.
#
#     bash bench/folder/bench_folder.sh [BUILD_DIR] [COUNT]     # defaults: build 10000
#
# Needs glazewright-cli, xmatgen and bench_index in BUILD_DIR. Prints seconds and the ratios the goals
# are stated in; asserts nothing. Goals: find of a texture path within 2x `grep -r` of the
# same literal, replace --dry-run within 3x check, a second Find in Folder of the window
# session (through its index) under 1 s.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=${1:-$source_dir/build}
count=${2:-10000}
cli=$build/cli/glazewright-cli
xmatgen=$build/tools/xmatgen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds() { # the wall time of a command in seconds
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}

# A hundred distinct materials (texture names differ, so sizes differ), copied round.
mkdir -p "$work/seed"
for ((i = 0; i < 100; ++i)); do
    sed "s/Stone_Quarry/Set$i\/Stone_Quarry_$i/g" "$source_dir/examples/typical.xmatgen" \
        > "$work/seed/m$i.xmatgen"
    "$xmatgen" "$work/seed/m$i.xmatgen" "$work/seed/m$i._xmat"
done
for ((i = 0; i < count; ++i)); do
    folder=$work/mod/part$((i / 500))
    [[ -d $folder ]] || mkdir -p "$folder"
    cp "$work/seed/m$((i % 100))._xmat" "$folder/material$i._xmat"
done
bytes=$(du -sb "$work/mod" | cut -f1)
echo "folder: $count files, $bytes bytes, $(nproc) cores"

cat "$work"/mod/*/*._xmat > /dev/null
grep_s=$(seconds grep -r -F "Set42/Stone_Quarry_42_Diffuse" "$work/mod")
find_s=$(seconds "$cli" find --value "Set42/Stone_Quarry_42_Diffuse" "**/ImageFilePath" "$work/mod")
find1_s=$(seconds "$cli" find --jobs 1 --value "Set42/Stone_Quarry_42_Diffuse" "**/ImageFilePath" "$work/mod")
# Every file holds "Textures/": each is read as a material, none passed over by its bytes.
grepall_s=$(seconds grep -r -F "Textures/" "$work/mod")
findall_s=$(seconds "$cli" find --value "Textures/" "**/ImageFilePath" "$work/mod")
check_s=$(seconds "$cli" check "$work/mod")
replace_s=$(seconds "$cli" replace --dry-run "**/ImageFilePath" Textures/ Textures/HD/ "$work/mod")
echo "grep -r -F literal:       $grep_s s"
echo "find texture pattern:     $find_s s   ($(echo "scale=2; $find_s / $grep_s" | bc) x grep; goal 2)"
echo "  the same, --jobs 1:     $find1_s s   ($(echo "scale=2; $find1_s / $grep_s" | bc) x grep)"
echo "grep -r -F in every file: $grepall_s s"
echo "find in every file:       $findall_s s   ($(echo "scale=2; $findall_s / $grepall_s" | bc) x grep)"
echo "check:                    $check_s s"
echo "replace --dry-run:        $replace_s s   ($(echo "scale=2; $replace_s / $check_s" | bc) x check; goal 3)"
# Find in Folder as the window runs it (one thread), first and second search of a session.
"$build/bench/folder/bench_index" "$work/mod"
