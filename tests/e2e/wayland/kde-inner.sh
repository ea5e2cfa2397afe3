#!/usr/bin/env bash
# The inside of kde-session.sh, on the private session bus. kwin gives its
# Xwayland's DISPLAY only to the programs it starts, so the command runs as one
# (kde-apps.sh), with its output and status left in files for this script.
set -euo pipefail
monitors=$1; shift
run=$XDG_RUNTIME_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session-common.sh"
trap end_session EXIT
pipewire >"$run/pipewire.log" 2>&1 & pids+=($!)
wait_for '[ -S "$run/pipewire-0" ]' 100 "$run/pipewire.log"
wireplumber >"$run/wireplumber.log" 2>&1 & pids+=($!)
printf '%q ' "$@" >"$run/command"
width=${monitors%x*} height=${monitors#*x}
status=0
"$run/kwin_wayland" --virtual --xwayland --width "$width" --height "$height" \
    --socket wayland-q0 --no-lockscreen --exit-with-session "$here/kde-apps.sh" \
    >"$run/kwin.log" 2>&1 || status=$?
cat "$run/out" 2>/dev/null || true
if [ ! -f "$run/status" ]; then
    echo "kde-session: the command did not run (kwin ended with $status)" >&2
    tail -20 "$run/kwin.log" >&2
    exit 1
fi
exit "$(cat "$run/status")"
