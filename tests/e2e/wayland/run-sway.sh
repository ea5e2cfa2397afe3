#!/usr/bin/env bash
# The ctest entry of the sway Wayland tests: runs TEST (a gtest binary) inside a
# private headless sway session. sway refuses to run as root, so as root a
# throwaway user is made for the run and removed after it.
# Usage: run-sway.sh OUTPUTS TEST [gtest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
outputs=$1; shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$here/sway-session.sh" "$outputs" "$@"
fi
user=qsw$$
useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
trap 'userdel "$user" 2>/dev/null || true' EXIT
# a clean environment, but the sanitizers' settings of a sanitizer run
keep=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!v:-}" ] && keep+=("$v=${!v}")
done
status=0
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME=/nonexistent "${keep[@]}" \
    "$here/sway-session.sh" "$outputs" "$@" || status=$?
exit $status
