#!/usr/bin/env bash
# The ctest entry of the sway Wayland tests: runs TEST (a gtest binary) inside a
# private headless sway session (as a throwaway user when run as root).
# Usage: run-sway.sh OUTPUTS TEST [gtest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/as-throwaway-user.sh" qsw "$here/sway-session.sh" "$@"
