#!/usr/bin/env bash
# The ctest entry of the GNOME Wayland tests: runs TEST (a gtest binary) inside a
# private headless GNOME session (KDE's, kde-session.sh, with QUORVEL_WL_SESSION=kde),
# as a throwaway user when run as root.
# Usage: run-gnome.sh MONITORS TEST [gtest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/as-throwaway-user.sh" qwl "$here/${QUORVEL_WL_SESSION:-gnome}-session.sh" "$@"
