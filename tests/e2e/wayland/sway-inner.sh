#!/usr/bin/env bash
# The inside of sway-session.sh, on the private session bus.
set -euo pipefail
outputs=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
run=$XDG_RUNTIME_DIR
source "$here/session-common.sh"
trap end_session EXIT
# the outputs side by side from the left, as the GNOME session places its
# monitors; WxH*S is an output of W x H pixels at scale S, W/S logical pixels wide
config=$run/sway.config
cp "$here/sway.config" "$config"
IFS=, read -ra sizes <<<"$outputs"
left=0
for i in "${!sizes[@]}"; do
    mode=${sizes[i]%\**} scale=1
    [[ ${sizes[i]} == *\** ]] && scale=${sizes[i]#*\*}
    echo "output HEADLESS-$((i + 1)) mode $mode position $left 0 scale $scale" >>"$config"
    left=$((left + ${mode%x*} / scale))
done
# sway gives its Xwayland's display and its own socket to what it starts
echo "exec echo \"\$DISPLAY \$WAYLAND_DISPLAY\" >$run/displays" >>"$config"
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS=${#sizes[@]} \
    WLR_LIBINPUT_NO_DEVICES=1 sway ${QUORVEL_SWAY_DEBUG:-} --config "$config" >"$run/sway.log" 2>&1 &
pids+=($!)
# sway 1.7 crashes on its way out after serving X clients; nothing depends on how
# it ends, so the shell does not report it
disown "$!"
wait_for '[ -s "$run/displays" ]' 300 "$run/sway.log"
read -r DISPLAY WAYLAND_DISPLAY <"$run/displays"
SWAYSOCK=$(ls "$run"/sway-ipc.*.sock | head -1)
export DISPLAY WAYLAND_DISPLAY SWAYSOCK
# Xwayland starts on its first client
wait_for 'xdpyinfo >/dev/null 2>&1' 300 "$run/sway.log"
status=0
"$@" || status=$?
exit $status
