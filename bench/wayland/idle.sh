#!/usr/bin/env bash
# The magnifier's CPU at rest on a headless GNOME Wayland desktop: with the screen
# still (the reference) and with a client repainting 60 times a second beside the
# lens. Run inside the session: tests/e2e/wayland/run-gnome.sh 1280x720 \
#   bench/wayland/idle.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$1 seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
token=$(cat /proc/sys/kernel/random/uuid)
"$QUORVEL_WL_SEED" "$token"
mkdir -p "$XDG_CONFIG_HOME/quorvel"
echo "$token" >"$XDG_CONFIG_HOME/quorvel/restore-token"
QT_QPA_PLATFORM=xcb "$build/app/quorvel" & q=$!
ticks() { awk '{print $14 + $15}' "/proc/$q/stat"; }
# up once its lens is on the screen (bounded)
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
kill "$q"; wait "$q" 2>/dev/null || true
echo "CPU at rest, % of a core over ${seconds} s: still screen $still (reference), 60 Hz repainting client $busy"
