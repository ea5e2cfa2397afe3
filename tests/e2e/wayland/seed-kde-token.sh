#!/usr/bin/env bash
# Stores TOKEN in the portal's permission store as KDE's answer "share the output
# at 0x0", so that a ScreenCast session with this restore token starts without the
# dialog. KDE keeps its choice as ('KDE', 1, <bytes>), the bytes a Qt data stream
# of the map {"outputs": [the output's place, "XxY"]}.
# Usage: seed-kde-token.sh TOKEN [MONITORS]   (one output only)
set -euo pipefail
token=$1
be32() { printf '0x%02x, 0x%02x, 0x%02x, 0x%02x, ' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) \
    $(($1 >> 8 & 255)) $(($1 & 255)); }
# a string: its length in bytes, then UTF-16 big-endian (ASCII here)
text() { be32 $((${#1} * 2)); for ((i = 0; i < ${#1}; i++)); do printf '0x00, 0x%02x, ' "'${1:i:1}"; done; }
typeList=9 typeString=10 # the variant types' numbers in the stream
bytes="$(be32 1)$(text outputs)$(be32 $typeList)0x00, $(be32 1)$(be32 $typeString)0x00, $(text 0x0)"
store=(--session --dest org.freedesktop.impl.portal.PermissionStore
       --object-path /org/freedesktop/impl/portal/PermissionStore)
gdbus call "${store[@]}" --method org.freedesktop.impl.portal.PermissionStore.SetValue \
    screencast true "$token" "<('KDE', uint32 1, <@ay [${bytes%, }]>)>" >/dev/null
gdbus call "${store[@]}" --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
    screencast true "$token" "" "['yes']" >/dev/null
