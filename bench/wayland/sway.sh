#!/usr/bin/env bash
# The magnifier on a headless sway desktop, copying the screen from the
# compositor: CPU at rest with a still screen (the reference) and beside a client
# repainting 60 times a second, and the time from a capture's request to its
# copied frame while the lens is dragged, beside the output's refresh period (the
# copy is of the compositor's next frame, so that period is its floor). Run inside
# the session:
#   tests/e2e/wayland/run-sway.sh 1280x720 bench/wayland/sway.sh BUILD_DIR [SECONDS]
# (BUILD_DIR configured with -DQUORVEL_BENCH=ON -DBUILD_TESTING=ON)
set -euo pipefail
build=$1 seconds=${2:-10}
log=$XDG_RUNTIME_DIR/quorvel-wayland.log
WAYLAND_DEBUG=1 QT_QPA_PLATFORM=xcb "$build/app/quorvel" 2>"$log" & q=$!
ticks() { awk '{print $14 + $15}' "/proc/$q/stat"; }
for _ in $(seq 300); do xwininfo -root -tree | grep -q '" Quorvel"' && break; sleep 0.1; done
sleep 2 # let the start-up's own work end before measuring rest
hz=$(getconf CLK_TCK)
measure() {
    local a b
    a=$(ticks); sleep "$seconds"; b=$(ticks)
    awk -v t=$((b - a)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}
still=$(measure)
"$build/bench/wayland/bench_wayland_repaint_client" 900 400 & r=$!
sleep 1
busy=$(measure)
kill "$r"; wait "$r" 2>/dev/null || true
echo "CPU at rest, % of a core over ${seconds} s: still screen $still (reference), 60 Hz repainting client $busy"
# drags of the lens by its title bar, back and forth
: >"$log"
lens=$(xwininfo -name " Quorvel" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
read -r lx ly <<<"$lens"
for i in $(seq 20); do
    dx=$(( i % 2 ? 120 : -120 ))
    "$build/tests/e2e/wayland/wl_pointer" 1280 720 $((lx + 10)) $((ly - 5)) $((lx + 10 + dx)) $((ly - 5))
    lx=$((lx + dx))
done
kill "$q"; wait "$q" 2>/dev/null || true
# WAYLAND_DEBUG stamps every message in milliseconds: request -> ready of each copy
awk '
    function stamp(line) { sub(/^\[ */, "", line); sub(/\].*/, "", line); return line }
    /capture_output_region\(new id zwlr_screencopy_frame_v1@/ {
        match($0, /frame_v1@[0-9]+/); id = substr($0, RSTART, RLENGTH)
        start[id] = stamp($0) }
    /zwlr_screencopy_frame_v1@[0-9]+\.ready/ {
        match($0, /frame_v1@[0-9]+/); id = substr($0, RSTART, RLENGTH)
        t = stamp($0)
        if (id in start) { print t - start[id]; delete start[id] } }
' "$log" | sort -n >"$log.ms"
n=$(wc -l <"$log.ms")
[ "$n" -gt 0 ] || { echo "no copies were made" >&2; exit 1; }
p50=$(awk -v n="$n" 'NR == int((n + 1) * 0.5) {print}' "$log.ms")
p99=$(awk -v n="$n" 'NR == int((n - 1) * 0.99) + 1 {print}' "$log.ms")
awk -v n="$n" -v p50="$p50" -v p99="$p99" 'BEGIN {
    printf "capture request -> copied frame over %d copies while dragging: p50 %.2f ms (%.2fx the 16.67 ms refresh), p99 %.2f ms (%.2fx)\n",
        n, p50, p50 / 16.667, p99, p99 / 16.667 }'
