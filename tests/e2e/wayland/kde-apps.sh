#!/usr/bin/env bash
# Started by kwin_wayland (kde-inner.sh): the portal and its KDE backend, then the
# command kde-inner.sh left in $XDG_RUNTIME_DIR/command, whose output and status
# go to files there. kwin ends the session when this ends.
run=$XDG_RUNTIME_DIR
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP \
    XDG_SESSION_TYPE XDG_RUNTIME_DIR
QT_QPA_PLATFORM=wayland /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde \
    >"$run/portal-kde.log" 2>&1 &
backend=$!
/usr/libexec/xdg-desktop-portal -r >"$run/portal.log" 2>&1 &
portal=$!
for _ in $(seq 200); do
    gdbus introspect --session --dest org.freedesktop.portal.Desktop \
        --object-path /org/freedesktop/portal/desktop 2>/dev/null | grep -q ScreenCast && break
    sleep 0.1
done
status=0
eval "$(cat "$run/command")" >"$run/out" 2>&1 || status=$?
echo "$status" >"$run/status"
kill "$portal" "$backend" 2>/dev/null || true
