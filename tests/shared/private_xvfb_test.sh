#!/usr/bin/env bash
# start_private_xvfb (private_xvfb.sh) puts each server on a display number of its own, clear
# of the first 33 that a wlroots compositor's Xwayland searches, and draws again where the
# number it drew is held by a server already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=private_xvfb.sh
. "$here/private_xvfb.sh"
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
listens() { DISPLAY=$1 xdpyinfo >/dev/null 2>&1; }

# The number the first try will draw, held by a server of the test's own.
seed=$$
RANDOM=$seed
private_xvfb_draw
held=$private_xvfb_drawn
Xvfb ":$held" -nolisten tcp -displayfd 3 3>"$work/held" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 600); do
    grep -q . "$work/held" && break
    sleep 0.05
done
listens ":$held" || fail "the test's own server on :$held did not come up"

RANDOM=$seed
start_private_xvfb "$work/first" -nolisten tcp >/dev/null 2>&1 ||
    fail "no server came up while :$held was held"
pids+=("$private_xvfb_pid")
first=$private_xvfb_display
start_private_xvfb "$work/second" -nolisten tcp >/dev/null 2>&1 || fail "no second server came up"
pids+=("$private_xvfb_pid")
second=$private_xvfb_display

for display in "$first" "$second"; do
    [ "${display#:}" -gt 32 ] || fail "$display is one an Xwayland searches"
    [ "$display" != ":$held" ] || fail "$display was held by another server"
    listens "$display" || fail "nothing listens on $display"
done
[ "$first" != "$second" ] || fail "two servers on $first"
[ "$(head -n 1 "$work/first")" = "${first#:}" ] || fail "the number file does not name $first"
listens ":$held" || fail "the server that held :$held was disturbed"
echo "ok: :$held held; $first and $second"
