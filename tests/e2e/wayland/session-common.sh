# Sourced by the Wayland session scripts (never run): what every private session
# starts with and ends with.

# private_runtime PREFIX DESKTOP: a fresh runtime folder, only the user's own, that
# is also the session's home and XDG folders, so nothing reaches the user's own.
private_runtime() {
    run=$(mktemp -d "/tmp/$1.XXXXXX")
    chmod 0700 "$run"
    export XDG_RUNTIME_DIR=$run XDG_CURRENT_DESKTOP=$2 XDG_SESSION_TYPE=wayland
    export XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_STATE_HOME=$run/state
    export XDG_CACHE_HOME=$run/cache HOME=$run
}

# The daemons the session starts (each added with `pids+=($!)`) end, last first,
# each given 5 s before it is killed, and the runtime folder $run goes with them.
pids=()
end_session() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for p in "${pids[@]}"; do
        for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$p" 2>/dev/null || true
    done
    rm -rf "$run"
}

# wait_for COMMAND TENTHS [LOG]: waits up to TENTHS tenths of a second for COMMAND to
# succeed; if it never does, the end of LOG (the daemon's that should have made it) says why
wait_for() {
    for _ in $(seq "$2"); do eval "$1" && return 0; sleep 0.1; done
    echo "$(basename "$0"): gave up waiting for: $1" >&2
    if [ -n "${3:-}" ]; then tail -n 30 "$3" | sed "s|^|$(basename "$3"): |" >&2 || true; fi
    return 1
}
