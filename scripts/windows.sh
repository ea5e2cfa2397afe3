#!/usr/bin/env bash
# Builds the native Windows program on Linux: installs what is missing, cross-builds
# build/windows/quorvel.exe with mingw-w64, runs the Windows tests under Wine (each
# run in a fresh, temporary Wine prefix that is removed afterwards); the build makes
# the installer and the ZIP beside the program. `windows.sh --no-tests` only builds.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=1
[ "${1:-}" = --no-tests ] && tests=0
scripts/deps.sh windows
jobs=${QUORVEL_JOBS:-4}
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON \
      -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build/windows -j "$jobs"
if [ "$tests" = 1 ]; then
    ctest --test-dir build/windows --output-on-failure -j "$jobs" --timeout 300
fi
ls build/windows/quorvel.exe build/windows/quorvel-*-setup.exe build/windows/quorvel-*-windows.zip
