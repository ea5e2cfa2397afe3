#!/usr/bin/env bash
# Benchmarks of the Windows program under Wine, each beside its reference measured in
# the same run, on a private Xvfb with openbox and a fresh Wine prefix (removed after):
#   - the capture tick of quorvel.exe's own engine against a bare GetDC + BitBlt +
#     doubling loop (in process, QueryPerformanceCounter, medians of rounds);
#   - idle CPU at rest, Wine's processes and the X server together, of quorvel.exe
#     against a bare Win32 program running the same three timers.
#
#   bash bench/wine/run.sh
#
# QUORVEL_WINE_BENCH_BUILD (default /tmp/quorvel-wine-bench-build), BENCH_IDLE_SECONDS
# (10), ROUNDS (9) and TICKS (200) change the run.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEL_WINE_BENCH_BUILD:-/tmp/quorvel-wine-bench-build}
idle_seconds=${BENCH_IDLE_SECONDS:-10}
# shellcheck source=../../tests/shared/private_xvfb.sh
. "$src/tests/shared/private_xvfb.sh"
say() { printf '== %s\n' "$*" >&2; }

"$src/scripts/deps.sh" windows
say "building (Release) in $build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DQUORVEL_WINE_BENCH=ON -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchains/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" -j 4 --target quorvel bench_wine_capture bench_wine_bare_timers >&2

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    "$src/tests/win32/wine_prefix.sh" remove "$WINEPREFIX"
    rm -rf "$work"
}
trap cleanup EXIT
say "making a fresh Wine prefix"
"$src/tests/win32/wine_prefix.sh" make "$WINEPREFIX"

start_private_xvfb "$work/display" -screen 0 1280x1024x24 -nolisten tcp -noreset \
    >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
xvfb=$private_xvfb_pid
export DISPLAY=$private_xvfb_display
openbox >/dev/null 2>&1 &
wm=$!

# CPU ticks (user + system) of the X server and of every process of this Wine prefix.
cpu_ticks() {
    local total=0 pid fields
    for pid in $xvfb $(grep -lsz "^WINEPREFIX=$WINEPREFIX\$" /proc/[0-9]*/environ | cut -d/ -f3); do
        fields=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
        set -- $fields
        total=$((total + ${12} + ${13}))
    done
    echo $total
}

# Starts a program, waits (bounded) for its window, lets start-up settle, then
# measures CPU over idle_seconds; prints percent of one core.
idle_of() {
    local title=$1; shift
    wine "$@" >/dev/null 2>&1 &
    local up=0
    for _ in $(seq 300); do
        xwininfo -root -tree 2>/dev/null | grep -q "\"$title\"" && { up=1; break; }
        sleep 0.1
    done
    [ $up = 1 ] || { echo "$title did not appear" >&2; exit 1; }
    sleep 2 # start-up done before the measurement starts
    local hz before after
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks)
    sleep "$idle_seconds"
    after=$(cpu_ticks)
    wineserver -k
    wineserver -w
    awk -v t=$((after - before)) -v hz="$hz" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

say "capture tick"
capture=$(wine "$build/bench/wine/bench_wine_capture.exe" | tr -d '\r')
wineserver -k; wineserver -w
say "idle: quorvel.exe"
idle_program=$(idle_of "Quorvel" "$build/quorvel.exe")
say "idle: bare Win32 timers"
idle_bare=$(idle_of "Bare Win32 timers" "$build/bench/wine/bench_wine_bare_timers.exe")
ratio=$(awk -v a="$idle_program" -v b="$idle_bare" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')

echo "| measure | quorvel.exe | reference | ratio |"
echo "|---|---|---|---|"
echo "$capture" | awk '{ printf "| %s %s %s | %s us | %s us (bare BitBlt + doubling) | %s |\n", $1, $2, $3 " " $4, $6, $12, $15 }'
echo "| idle CPU, ${idle_seconds} s, Wine + X server | ${idle_program} % | ${idle_bare} % (bare Win32 program, 3 timers) | ${ratio} |"
