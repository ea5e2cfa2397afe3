#!/usr/bin/env bash
# The magnifier's CPU at rest on a headless GNOME Wayland desktop: with the screen
# still (the reference) and with a client repainting 60 times a second beside the
# lens, so the compositor sends frames all the time. Run inside the session (as
# bench/wayland/session.sh does): bench/wayland/idle.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$1 seconds=${2:-10}
token=$(cat /proc/sys/kernel/random/uuid)
"$QUORVEL_WL_SEED" "$token"
mkdir -p "$XDG_CONFIG_HOME/quorvel"
echo "$token" >"$XDG_CONFIG_HOME/quorvel/restore-token"
QT_QPA_PLATFORM=xcb "$build/app/quorvel" & q=$!
trap 'kill "$q" 2>/dev/null || true' EXIT
# nanoseconds on a CPU, all of the program's threads (the PipeWire loop's included)
oncpu() { cat /proc/"$q"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'; }
# up once its lens is on the screen (bounded)
for _ in $(seq 300); do xwininfo -root -tree | grep -q '" Quorvel"' && break; sleep 0.1; done
sleep 2 # let the start-up's own work end before measuring rest
measure() {
    local a b
    a=$(oncpu); sleep "$seconds"; b=$(oncpu)
    awk -v a="$a" -v b="$b" -v s="$seconds" 'BEGIN { printf "%.4f", 100 * (b - a) / 1e9 / s }'
}
echo "RESULT wl_idle_seconds $seconds"
echo "RESULT wl_idle_still_pct $(measure)"
"$build/bench/wayland/bench_wayland_repaint_client" 900 400 & r=$!
sleep 1
echo "RESULT wl_idle_busy_pct $(measure)"
kill "$r"; wait "$r" 2>/dev/null || true
