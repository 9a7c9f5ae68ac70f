#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Batch figures of glazewright-cli on a mod-sized set of materials, made here from the
# example descriptions: `check` of the whole set in one call beside `cat` of the same
# files to /dev/null, then `export` of the set and `import` of every JSON file.
#
#     bash bench/exchange/bench_batch.sh [BUILD_DIR] [COUNT]     # defaults: build 10000
#
# Needs the targets glazewright-cli and xmatgen in BUILD_DIR. Prints seconds; asserts
# nothing. Goal: the check under 10 s and within three times the cat time.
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

# One of each example, then copies spread over folders of 500, as a mod keeps them.
mkdir -p "$work/seed" "$work/mod"
examples=("$source_dir"/examples/*.xmatgen)
for description in "${examples[@]}"; do
    "$xmatgen" "$description" "$work/seed/$(basename "$description" .xmatgen)._xmat"
done
seeds=("$work"/seed/*._xmat)
for ((i = 0; i < count; ++i)); do
    folder=$work/mod/part$((i / 500))
    [[ -d $folder ]] || mkdir -p "$folder"
    cp "${seeds[i % ${#seeds[@]}]}" "$folder/material$i._xmat"
done
bytes=$(du -sb "$work/mod" | cut -f1)
echo "set: $count files, $bytes bytes, $(nproc) cores"

# Warm the page cache so both reads see the same cache.
cat "$work"/mod/*/*._xmat > /dev/null
echo "cat to /dev/null:   $(seconds bash -c "cat '$work'/mod/*/*._xmat > /dev/null") s"
echo "check (one call):   $(seconds "$cli" check "$work/mod") s"
echo "check --jobs 1:     $(seconds "$cli" check --jobs 1 "$work/mod") s"
echo "export (one call):  $(seconds "$cli" export "$work/mod") s"
echo "import (one call):  $(seconds "$cli" import "$work/mod") s"
