#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Glazewright twice and runs the whole suite in both:
# a regular g++ build (warnings are errors) and a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer, which also runs the bounded fuzz sessions.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Regular build (g++) =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLAZEWRIGHT_WERROR=ON
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== Sanitizer build (clang, ASan + UBSan) =="
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DGLAZEWRIGHT_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
cd build-sanitize && ctest --output-on-failure -j"$jobs"
