#!/usr/bin/env bash
# Runs a command inside a private headless GNOME Wayland session: mutter with its
# Xwayland, PipeWire and WirePlumber, the desktop portal and its GNOME backend, all
# on a private session bus and runtime folder, all ended when the command ends.
# The command sees DISPLAY and XAUTHORITY of mutter's Xwayland and
# QUORVEL_WL_SEED, a helper that stores a restore token in the portal's
# permission store the way a returning user's choice is stored.
# Usage: gnome-session.sh WxH[,WxH...] command...   (as a normal user)
set -euo pipefail
monitors=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session-common.sh"
private_runtime quorvel-wl GNOME
export QUORVEL_WL_SEED=$here/seed-token.sh QUORVEL_WL_MONITORS=$monitors
exec dbus-run-session -- "$here/gnome-inner.sh" "$monitors" "$@"
