# Shared by the package tests (sourced, not run): a private X server with openbox, the
# installed program started on it from an unrelated directory, its help opened from the
# menu with the keyboard, and the program closed as a person closes it. Sourcing it
# makes the scratch directory $tmp, removed with every process started here when the
# test ends.

# shellcheck source=../shared/private_xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../shared/private_xvfb.sh"

bound=90 # seconds for anything to happen; far above what it takes on a loaded 2-core machine
program_pid='' wm_pid='' server_pid=''
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-${0##*/}.XXXXXX")
cleanup() {
    stop_session
    rm -rf "$tmp"
}
trap cleanup EXIT

# A child that has ended (a zombie until it is waited for, which kill -0 still reaches).
ended() { private_xvfb_ended "$1"; }
stop() { # pid: SIGTERM, and SIGKILL if it is still there after the bound
    local pid=$1 i
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < bound * 10; i++)); do
        ended "$pid" && break
        sleep 0.1
    done
    ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
stop_session() {
    # The window manager before the server it talks to; the server by SIGTERM so that it
    # takes its socket and lock file with it.
    stop "$program_pid"
    stop "$wm_pid"
    stop "$server_pid"
}

fail() {
    echo "FAIL: $*" >&2
    for log in "$tmp"/*.log; do
        [ -s "$log" ] && { echo "--- ${log##*/}" >&2; tail -n 40 "$log" >&2; }
    done
    exit 1
}

# Runs the command again and again until it succeeds or the bound has passed.
eventually() {
    local deadline=$((SECONDS + bound))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Xvfb and openbox; the program gets a home and a runtime directory of its own
# ($home, $runtime), and $elsewhere to start in, so that what it writes shows.
start_session() {
    home=$tmp/home runtime=$tmp/runtime elsewhere=$tmp/elsewhere
    mkdir -p "$home" "$runtime" "$elsewhere" "$tmp/wm-home"
    chmod 700 "$runtime"
    session_env=(env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8
        XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
        XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$runtime"
        XAUTHORITY="$home/.Xauthority" DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb)

    # -noreset: it would otherwise reset whenever its last client leaves.
    start_private_xvfb "$tmp/display" -nolisten tcp -noreset -screen 0 1280x1024x24 \
        >"$tmp/xvfb.log" 2>&1 || fail "Xvfb did not come up"
    server_pid=$private_xvfb_pid
    display=$private_xvfb_display

    # openbox runs its --startup command only once it manages windows. It keeps a log in
    # its home, which is not the program's.
    x HOME="$tmp/wm-home" XDG_CACHE_HOME="$tmp/wm-home/.cache" \
        XDG_CONFIG_HOME="$tmp/wm-home/.config" \
        openbox --sm-disable --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
    wm_pid=$!
    eventually test -e "$tmp/wm-ready" || fail "openbox did not come up"
}
x() { "${session_env[@]}" DISPLAY="$display" "$@"; }

window() { # the first mapped window whose name matches
    local ids
    ids=$(x xdotool search --onlyvisible --name "$1") && [ -n "$ids" ] || return 1
    echo "${ids%%$'\n'*}"
}
activate() { # windowactivate --sync waits for good if the window manager never obliges
    timeout "$bound" "${session_env[@]}" DISPLAY="$display" xdotool windowactivate --sync "$1"
}

# From a directory that has nothing to do with the program's tree: what the program
# finds, it must find from its own place in the tree. Sets $main to its main window.
start_program() { # path
    (cd "$elsewhere" && exec "${session_env[@]}" DISPLAY="$display" "$1") \
        >"$tmp/quorvel.log" 2>&1 &
    program_pid=$!
    eventually window '^Quorvel$' || fail "the main window did not appear"
    main=$(window '^Quorvel$')
}

# Either the help window, or the program's message box (also named Quorvel) saying it
# could not find or read the help file.
help_or_complaint() {
    window '^Quorvel ヘルプ$' && return 0
    local ids
    ids=$(x xdotool search --onlyvisible --name '^Quorvel$') || return 1
    grep -vxF "$main" <<<"$ids" | grep -q .
}
# ヘルプ > トピックの検索; fails unless the help window is what came.
open_help() {
    # The menu has to be open before its item's key arrives; a press that came too early
    # is undone with Escape and the whole sequence tried again.
    local attempt
    for attempt in 1 2; do
        activate "$main" || fail "the main window could not be activated"
        x xdotool key alt+h
        x xdotool key h
        eventually help_or_complaint && break
        [ "$attempt" -lt 2 ] || fail "ヘルプ > トピックの検索 did not open the help window"
        x xdotool key Escape Escape
    done
    window '^Quorvel ヘルプ$' >/dev/null || fail "the program did not find its installed help file"
}

# Closed as a person would: the window manager's close on the main window.
close_program() {
    local status=0
    activate "$main" || fail "the main window could not be activated to close it"
    x xdotool key alt+F4
    eventually ended "$program_pid" || fail "the program did not end when its main window closed"
    wait "$program_pid" || status=$?
    program_pid=''
    [ "$status" -eq 0 ] || fail "the program exited with status $status"
}
