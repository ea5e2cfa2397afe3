#!/usr/bin/env bash
# Runs COMMAND [arguments]: as it is, or as root as a throwaway user made for the run and
# removed after it, since the compositors and PipeWire refuse to run as root. The
# environment is a clean one, but for the sanitizers' settings of a sanitizer run.
# Usage: as-throwaway-user.sh NAME-PREFIX COMMAND [arguments]
set -euo pipefail
prefix=$1; shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
user=$prefix$$
useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
trap 'userdel "$user" 2>/dev/null || true' EXIT
keep=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!v:-}" ] && keep+=("$v=${!v}")
done
status=0
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME=/nonexistent "${keep[@]}" "$@" || status=$?
exit $status
