#!/usr/bin/env bash
# Stores TOKEN in the portal's permission store as GNOME's answer "share the
# virtual monitors", so that a ScreenCast session with this restore token starts
# without the dialog. Usage: seed-token.sh TOKEN [MONITORS]
set -euo pipefail
token=$1 count=${2:-1}
now=$(($(date +%s) * 1000000))
mons=()
for ((i = 0; i < count; i++)); do
    mons+=("(uint32 $i, uint32 1, <'MetaVendor:MetaVirtualMonitor:0x0$i'>)")
done
list=$(IFS=,; echo "${mons[*]}")
store=(--session --dest org.freedesktop.impl.portal.PermissionStore
       --object-path /org/freedesktop/impl/portal/PermissionStore)
gdbus call "${store[@]}" --method org.freedesktop.impl.portal.PermissionStore.SetValue \
    screencast true "$token" "<('GNOME', uint32 1, <(int64 $now, int64 $now, [$list])>)>" >/dev/null
gdbus call "${store[@]}" --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
    screencast true "$token" "" "['yes']" >/dev/null
