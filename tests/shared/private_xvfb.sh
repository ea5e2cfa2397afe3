# shellcheck shell=bash
# Sourced by the scripts that need an X server of their own (the package tests, the Windows
# tests under Wine, the benches). start_private_xvfb FILE [XVFB ARGUMENTS...] starts Xvfb on a
# display number of its own and returns once the server listens, with its pid in
# private_xvfb_pid, its display (":N") in private_xvfb_display and the number in FILE; it
# returns 1 when no server came up. The server's output goes where the caller's does.
#
# The number is taken at random above 99, as the end-to-end harness does (XSession): left to
# pick, every Xvfb takes the lowest free number, and with dozens of sessions at once the first
# 33, the only ones a wlroots compositor's Xwayland tries, are all taken. A number another server
# holds makes this one end at once, and another is tried.

private_xvfb_tries=20
private_xvfb_bound=60 # seconds for one server to listen; far above a loaded machine's start

# The number a try asks for, in private_xvfb_drawn: at random, from 100 to 29999.
private_xvfb_draw() {
    private_xvfb_drawn=$(((RANDOM << 15 | RANDOM) % 29900 + 100))
}

# A child that has ended stays a zombie until it is waited for, and kill -0 still reaches it.
private_xvfb_ended() {
    local state
    state=$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = Z ]
}

start_private_xvfb() {
    local file=$1 try deadline
    shift
    for ((try = 0; try < private_xvfb_tries; try++)); do
        private_xvfb_draw
        : >"$file"
        # -displayfd: the server writes its number there once it listens.
        Xvfb ":$private_xvfb_drawn" -displayfd 3 "$@" 3>"$file" &
        private_xvfb_pid=$!
        deadline=$((SECONDS + private_xvfb_bound))
        until grep -q '^[0-9][0-9]*$' "$file" || private_xvfb_ended "$private_xvfb_pid" ||
            [ "$SECONDS" -ge "$deadline" ]; do
            sleep 0.05
        done
        if grep -q '^[0-9][0-9]*$' "$file"; then
            private_xvfb_display=:$(head -n 1 "$file")
            return 0
        fi
        kill -KILL "$private_xvfb_pid" 2>/dev/null || true
        wait "$private_xvfb_pid" 2>/dev/null || true
    done
    private_xvfb_pid=''
    return 1
}
