#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test: unit
# tests on the simulated desktop and end-to-end tests of the real program on private
# X servers (each test starts its own, so no display is needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300
