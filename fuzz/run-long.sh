#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A long fuzz session of every target, one after another or side by side:
#
#     bash fuzz/run-long.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Builds the sanitizer build (build-sanitize/, clang, ASan + UBSan) if needed, then runs
# each target (default: all six, 3600 s each, in parallel on as many cores as there are)
# over a corpus kept in build-sanitize/fuzz/long/TARGET, which grows from one session to
# the next. Crash files land in build-sanitize/fuzz/long/TARGET-findings; the logs, with
# libFuzzer's figures at the end, in build-sanitize/fuzz/long/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_xmat fuzz_rows fuzz_guid fuzz_filestream fuzz_cli fuzz_open)
fi

if [ ! -f build-sanitize/CMakeCache.txt ]; then
    CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DGLAZEWRIGHT_SANITIZE=ON
fi
cmake --build build-sanitize -j"$(nproc)" --target "${targets[@]}"

long=build-sanitize/fuzz/long
mkdir -p "$long"
export QT_QPA_PLATFORM=offscreen
pids=()
for target in "${targets[@]}"; do
    corpus=$long/$target
    mkdir -p "$corpus" "$corpus-findings"
    dictionary=()
    case $target in
    fuzz_xmat | fuzz_rows | fuzz_open)
        cp -n examples/*._xmat tests/material/data/*._xmat fuzz/seeds/* "$corpus"/
        dictionary=(-dict=fuzz/dictionaries/xmat.dict) ;;
    fuzz_guid)
        cp -n fuzz/seeds-guid/* "$corpus"/
        dictionary=(-dict=fuzz/dictionaries/guid.dict) ;;
    fuzz_filestream)
        cp -n fuzz/seeds-filestream/* "$corpus"/ ;;
    fuzz_cli)
        cp -n fuzz/seeds-cli/* "$corpus"/
        dictionary=(-dict=fuzz/dictionaries/cli.dict) ;;
    esac
    echo "== $target for $seconds s, log in $long/$target.log"
    build-sanitize/fuzz/$target "${dictionary[@]}" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
        -artifact_prefix="$corpus-findings/" "$corpus" >"$long/$target.log" 2>&1 &
    pids+=($!)
done
status=0
for index in "${!pids[@]}"; do
    if ! wait "${pids[$index]}"; then
        echo "${targets[$index]} found a fault; see $long/${targets[$index]}.log"
        status=1
    fi
done
for target in "${targets[@]}"; do
    echo "== $target"
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done" "$long/$target.log" || true
    tail -n 50 "$long/$target.log" | grep -E "cov: " | tail -n 1 || true
done
exit $status
