#!/usr/bin/env bash
# as-throwaway-user.sh leaves no user and no process behind, also where the command
# leaves one running (as a session bus's service can), and two runs never share a user.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "runs as root only: the script makes no user otherwise"
    exit 0
fi
fail() { echo "FAIL: $*" >&2; exit 1; }
names=()
for _ in 1 2; do
    out=$("$here/as-throwaway-user.sh" qtu sh -c 'sleep 300 >/dev/null 2>&1 & echo "$(id -un) $(id -u)"')
    read -r name uid <<<"$out"
    names+=("$name")
    [[ $name == qtu* ]] || fail "the command did not run as a throwaway user: $name"
    ! getent passwd "$name" >/dev/null || fail "user $name is left behind"
    ! pgrep -U "$uid" >/dev/null || fail "a process of $name (uid $uid) is left running"
done
[ "${names[0]}" != "${names[1]}" ] || fail "two runs shared the user ${names[0]}"
echo "ok: ${names[*]} made and removed"
