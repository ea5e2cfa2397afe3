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
# A name of this run's own: the pid alone comes round again on a busy machine, and a run
# that was killed outright left its user behind; many runs at once may also find the user
# files locked for a moment.
user=
for _ in $(seq 20); do
    candidate=$prefix$$r$RANDOM
    if useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        "$candidate" 2>/dev/null; then
        user=$candidate
        break
    fi
    sleep 0.1
done
if [ -z "$user" ]; then
    echo "$(basename "$0"): could not make a user for the run" >&2
    exit 1
fi
# What the session left running as the user (a service its bus started, say) ends with it;
# a user with a process left is not removed, and a later run given its uid would meet it.
uid=$(id -u "$user")
remove_user() {
    pkill -KILL -U "$uid" 2>/dev/null || true
    for _ in $(seq 50); do
        ! pgrep -U "$uid" >/dev/null && userdel "$user" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "$(basename "$0"): could not remove the run's user $user" >&2
}
trap remove_user EXIT
keep=()
for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!v:-}" ] && keep+=("$v=${!v}")
done
status=0
runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME=/nonexistent "${keep[@]}" "$@" || status=$?
exit $status
