#!/usr/bin/env bash
# Runs a command inside a private headless sway session (the wlroots compositor,
# software rendering, with its Xwayland) on a private session bus and runtime
# folder, all ended when the command ends. The command sees DISPLAY of sway's
# Xwayland, WAYLAND_DISPLAY, SWAYSOCK (for swaymsg) and QUORVEL_WL_MONITORS.
# Usage: sway-session.sh WxH[,WxH...] command...   (as a normal user)
set -euo pipefail
outputs=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
run=$(mktemp -d /tmp/quorvel-sway.XXXXXX)
chmod 0700 "$run"
export XDG_RUNTIME_DIR=$run XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
export XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_STATE_HOME=$run/state
export XDG_CACHE_HOME=$run/cache HOME=$run
export QUORVEL_WL_MONITORS=$outputs
exec dbus-run-session -- "$here/sway-inner.sh" "$outputs" "$@"
