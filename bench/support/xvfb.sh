# Sourced by the bench scripts. start_xvfb DIR starts a private Xvfb (1920x1200, 24
# bits, no TCP, no reset when a client leaves) whose display number lands in DIR/display
# and its log in DIR/xvfb.log, and sets xvfb_pid; it returns 1, with the server's log on
# stderr, when the server never tells its number.
# shellcheck source=../../tests/shared/private_xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/shared/private_xvfb.sh"
start_xvfb() {
    local dir=$1
    start_private_xvfb "$dir/display" -screen 0 1920x1200x24 -nolisten tcp -noreset \
        2>"$dir/xvfb.log" || { cat "$dir/xvfb.log" >&2; return 1; }
    xvfb_pid=$private_xvfb_pid
}
