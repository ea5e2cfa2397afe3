#!/usr/bin/env bash
# Runs one Windows test program under Wine on a private Xvfb of its own, for a test
# that reads the screen: `on_private_display.sh PROGRAM.exe ARGS...`. The prefix's
# Wine processes are ended before and after, so the desktop is this display's.
set -euo pipefail
# shellcheck source=../shared/private_xvfb.sh
. "$(dirname "$0")/../shared/private_xvfb.sh"
work=$(mktemp -d)
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
start_private_xvfb "$work/display" -screen 0 640x480x24 -nolisten tcp -noreset \
    >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
xvfb=$private_xvfb_pid
export DISPLAY=$private_xvfb_display
wine "$@"
