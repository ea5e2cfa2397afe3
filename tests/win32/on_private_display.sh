#!/usr/bin/env bash
# Runs one Windows test program under Wine on a private Xvfb of its own, for a test
# that reads the screen: `on_private_display.sh PROGRAM.exe ARGS...`. The prefix's
# Wine processes are ended before and after, so the desktop is this display's.
set -euo pipefail
work=$(mktemp -d)
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
number=
for _ in $(seq 100); do
    number=$(head -n1 "$work/displayfd" 2>/dev/null || true)
    [ -n "$number" ] && break
    sleep 0.1
done
[ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
wine "$@"
