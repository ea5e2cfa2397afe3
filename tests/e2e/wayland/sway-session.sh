#!/usr/bin/env bash
# Runs a command inside a private headless sway session (the wlroots compositor,
# software rendering, with its Xwayland) on a private session bus and runtime
# folder, all ended when the command ends. The command sees DISPLAY of sway's
# Xwayland, WAYLAND_DISPLAY, SWAYSOCK (for swaymsg) and QUORVEL_WL_MONITORS.
# Usage: sway-session.sh WxH[,WxH...] command...   (as a normal user)
set -euo pipefail
outputs=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session-common.sh"
private_runtime quorvel-sway sway
export QUORVEL_WL_MONITORS=$outputs
exec dbus-run-session -- "$here/sway-inner.sh" "$outputs" "$@"
