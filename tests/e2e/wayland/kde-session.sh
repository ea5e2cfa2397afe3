#!/usr/bin/env bash
# Runs a command inside a private headless KDE Plasma Wayland session: kwin_wayland
# on a virtual output with its Xwayland, PipeWire and WirePlumber, the desktop
# portal and its KDE backend, all on a private session bus and runtime folder, all
# ended when the command ends. The command sees DISPLAY of kwin's Xwayland and
# QUORVEL_WL_SEED, a helper that stores a restore token in the portal's permission
# store the way KDE stores a returning user's choice.
# Usage: kde-session.sh WxH command...   (as a normal user; one output)
set -euo pipefail
monitors=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session-common.sh"
private_runtime quorvel-kde KDE
export QUORVEL_WL_SEED=$here/seed-kde-token.sh QUORVEL_WL_MONITORS=$monitors
# Debian's kwin_wayland carries cap_sys_resource, which a container may refuse to
# grant ("Operation not permitted"); a copy has no file capabilities and runs.
cp /usr/bin/kwin_wayland "$run/kwin_wayland"
exec dbus-run-session -- "$here/kde-inner.sh" "$monitors" "$@"
