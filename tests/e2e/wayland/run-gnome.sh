#!/usr/bin/env bash
# The ctest entry of the GNOME Wayland tests: runs TEST (a gtest binary) inside a
# private headless GNOME session (KDE's, kde-session.sh, with QUORVEL_WL_SESSION=kde).
# mutter, kwin and PipeWire refuse to run as root, so as root a throwaway user is
# made for the run and removed after it.
# Usage: run-gnome.sh MONITORS TEST [gtest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
monitors=$1; shift
session=$here/${QUORVEL_WL_SESSION:-gnome}-session.sh
if [ "$(id -u)" -ne 0 ]; then
    exec "$session" "$monitors" "$@"
fi
user=qwl$$
useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
trap 'userdel "$user" 2>/dev/null || true' EXIT
# a clean environment, but the sanitizers' settings of a sanitizer run
keep=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!v:-}" ] && keep+=("$v=${!v}")
done
status=0
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME=/nonexistent "${keep[@]}" \
    "$session" "$monitors" "$@" || status=$?
exit $status
