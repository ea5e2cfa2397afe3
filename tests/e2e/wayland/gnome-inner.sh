#!/usr/bin/env bash
# The inside of gnome-session.sh, on the private session bus.
set -euo pipefail
monitors=$1; shift
run=$XDG_RUNTIME_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session-common.sh"
trap end_session EXIT
pipewire >"$run/pipewire.log" 2>&1 & pids+=($!)
export QUORVEL_WL_PIPEWIRE_PID=$! # a test may end it, as a broken installation has it
wait_for '[ -S "$run/pipewire-0" ]' 100 "$run/pipewire.log"
wireplumber >"$run/wireplumber.log" 2>&1 & pids+=($!)
export QUORVEL_WL_WIREPLUMBER_PID=$! # without it no stream is linked: no frame comes
args=()
IFS=, read -ra sizes <<<"$monitors"
for s in "${sizes[@]}"; do args+=(--virtual-monitor "$s"); done
mutter --headless "${args[@]}" --wayland --wayland-display=wayland-q0 >"$run/mutter.log" 2>&1 &
pids+=($!)
wait_for 'grep -q "Using public X11 display" "$run/mutter.log"' 300 "$run/mutter.log"
DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$run/mutter.log" | head -1)
export DISPLAY WAYLAND_DISPLAY=wayland-q0
wait_for 'ls "$run"/.mutter-Xwaylandauth.* >/dev/null 2>&1' 100
XAUTHORITY=$(ls "$run"/.mutter-Xwaylandauth.* | head -1)
export XAUTHORITY
# as a desktop session does, so services the bus starts on demand (the portal's
# backend again after it ended) find the compositor
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP \
    XDG_SESSION_TYPE XDG_RUNTIME_DIR
/usr/libexec/xdg-desktop-portal-gnome -r >"$run/portal-gnome.log" 2>&1 & pids+=($!)
export QUORVEL_WL_PORTAL_BACKEND_PID=$! # a test may end it, as a desktop's restart does
/usr/libexec/xdg-desktop-portal -r >"$run/portal.log" 2>&1 & pids+=($!)
wait_for 'gdbus introspect --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop 2>/dev/null | grep -q ScreenCast' 200
status=0
"$@" || status=$?
exit $status
