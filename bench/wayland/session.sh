#!/usr/bin/env bash
# The figures taken inside one headless GNOME session (run by bench/wayland/run.sh
# through tests/e2e/wayland/run-gnome.sh): CPU at rest with and without a 60 Hz
# repainting client, then lens move → view pixels.
# Usage: session.sh BUILD_DIR IDLE_SECONDS MOVES
set -euo pipefail
build=$1 seconds=$2 moves=$3
here=$(cd "$(dirname "$0")" && pwd)
"$here/idle.sh" "$build" "$seconds"
token=$(cat /proc/sys/kernel/random/uuid)
"$QUORVEL_WL_SEED" "$token"
echo "$token" >"$XDG_CONFIG_HOME/quorvel/restore-token"
"$build/bench/wayland/bench_wayland_lens_move" "$build/app/quorvel" "$moves"
