# Sourced by the bench scripts. start_xvfb DIR starts a private Xvfb (1920x1200, 24
# bits, no TCP, no reset when a client leaves) whose display number lands in DIR/display
# and its log in DIR/xvfb.log, and sets xvfb_pid; it returns 1, with the server's log on
# stderr, when the server never tells its number.
start_xvfb() {
    local dir=$1
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$dir/display" \
        2>"$dir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 200); do
        grep -q . "$dir/display" 2>/dev/null && break
        sleep 0.05
    done
    grep -q . "$dir/display" || { cat "$dir/xvfb.log" >&2; return 1; }
}
