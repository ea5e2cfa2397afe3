#!/usr/bin/env bash
# Builds the geometry fuzz target with clang's libFuzzer (and the sanitizers) and
# runs it for a bounded time: usage run_fuzz.sh SOURCE_DIR WORK_DIR SECONDS
set -euo pipefail
src=$1 work=$2 seconds=$3
mkdir -p "$work/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$src" "$src/tests/fuzz/geometry_fuzz.cpp" "$src/platform/Units.cpp" \
    "$src/core/Geometry.cpp" -o "$work/geometry_fuzz"
"$work/geometry_fuzz" -max_total_time="$seconds" -print_final_stats=1 "$work/corpus" 2>&1 | tail -n 12
