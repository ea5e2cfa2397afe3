#!/usr/bin/env bash
# The X11 magnifiers packaged in Debian measured beside Quorvel: installs them, then
# runs each alone on a fresh Xvfb + openbox (the coordinate pattern on the root), the
# order rotated from round to round, first on a quiet machine and then with every
# core kept busy by a load this script starts and ends itself. Writes the medians of
# the rounds, each beside Quorvel's from the same rounds, to bench/peers/results.md.
#
#   bash bench/peers/run.sh
#
# QUORVEL_BENCH_BUILD (build directory, default /tmp/quorvel-bench-build),
# PEERS_ROUNDS (3), PEERS_MOVES (100), PEERS_CHANGES (10), PEERS_IDLE_SECONDS (5),
# PEERS_JOBS (build jobs, 4), PEERS_LOAD (busy processes, default nproc) and PEERS_PROGRAMS
# (which of them, default all: quorvel kmag kmag-window vmg xzoom magnus xmag; a part of them
# prints its table without writing results.md) change the run.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
source "$src/bench/support/xvfb.sh"
build=${QUORVEL_BENCH_BUILD:-/tmp/quorvel-bench-build}
rounds=${PEERS_ROUNDS:-3}
moves=${PEERS_MOVES:-100}
changes=${PEERS_CHANGES:-10}
idle_seconds=${PEERS_IDLE_SECONDS:-5}
jobs=${PEERS_JOBS:-4}
load_procs=${PEERS_LOAD:-$(nproc)}
read -r -a programs <<<"${PEERS_PROGRAMS:-quorvel kmag kmag-window vmg xzoom magnus xmag}"
say() { printf '== %s\n' "$*" >&2; }

# The peers are installed here and not by scripts/deps.sh: no test needs them.
peer_packages=(xzoom x11-apps kmag magnus vmg)
missing=()
for p in "${peer_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    say "installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >&2
fi
"$src/scripts/deps.sh" test
say "building (Release) in $build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target quorvel bench_paint_root bench_peers \
    bench_peers_reader_check >&2
quorvel=$build/app/quorvel
say "the reader of magnified pictures, on pictures made in memory"
"$build/bench/peers/bench_peers_reader_check" >&2

tmp=$(mktemp -d /tmp/quorvel-peers.XXXXXX)
xvfb_pid=
wm_pid=
load_pids=()
stop_session() {
    local pid
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then wait "$pid" 2>/dev/null || true; fi
    done
    wm_pid=
    xvfb_pid=
}
stop_load() {
    local pid
    for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    load_pids=()
}
cleanup() {
    stop_load
    stop_session
    rm -rf "$tmp"
}
trap cleanup EXIT
all=$tmp/all.txt
: >"$all"

# A fresh X server, window manager and home for one program: nothing one of them
# leaves (a setting, a grab, a background) reaches the next.
start_session() {
    local run=$1
    mkdir -p "$run/home" "$run/config" "$run/cache" "$run/runtime"
    chmod 700 "$run/runtime"
    start_xvfb "$run" || return 1
    DISPLAY=:$(head -n1 "$run/display") openbox >"$run/openbox.log" 2>&1 &
    wm_pid=$!
    DISPLAY=:$(head -n1 "$run/display") "$build/bench/bench_paint_root" # waits for openbox
}

# Runs one program's measurement; a failure leaves its figures out of that round.
measure() {
    local condition=$1 round=$2 program=$3 run
    run=$tmp/$condition-$round-$program
    mkdir -p "$run"
    say "$condition, round $round: $program"
    if [ "$program" = kmag-window ]; then # its selection window mode, the selection clear of its window
        mkdir -p "$run/config"
        printf '[General Options]\nMode=selectionwindow\nSelRect=%s\nZoomIndex=4\n' \
            "200,150,223,161" >"$run/config/kmagrc"
    fi
    if start_session "$run"; then
        if ! env DISPLAY=":$(head -n1 "$run/display")" HOME="$run/home" \
            XDG_CONFIG_HOME="$run/config" XDG_CACHE_HOME="$run/cache" \
            XDG_RUNTIME_DIR="$run/runtime" \
            "$build/bench/peers/bench_peers" "$program" "$xvfb_pid" "$idle_seconds" "$moves" \
            "$changes" "$quorvel" >"$run/out.txt" 2>"$run/err.txt"; then
            say "$program failed: $(grep bench_peers "$run/err.txt" | tail -n1)"
        fi
        grep -h 'no picture' "$run/err.txt" | head -n3 >&2 || true
        awk -v c="$condition" -v r="$round" -v p="$program" \
            '{ sub(/.*RESULT /, "RESULT ") } $1 == "RESULT" { print c, r, p, $2, $3 }' "$run/out.txt" >>"$all"
    fi
    stop_session
}

for condition in quiet load; do
    if [ "$condition" = load ]; then
        say "load: $load_procs busy processes"
        for _ in $(seq "$load_procs"); do
            (while :; do :; done) &
            load_pids+=($!)
        done
    fi
    for round in $(seq "$rounds"); do
        n=${#programs[@]}
        for k in $(seq 0 $((n - 1))); do
            measure "$condition" "$round" "${programs[$(((k + round - 1) % n))]}"
        done
    done
    stop_load
done

# ---- the table ------------------------------------------------------------------
table=$tmp/table.md
awk -v rounds="$rounds" -f "$src/bench/peers/table.awk" "$all" >"$table"
if [ -n "${PEERS_PROGRAMS:-}" ]; then # a part of the table: printed, results.md kept
    cat "$table"
    exit 0
fi
{
    echo "# The peers: X11 magnifiers packaged in Debian 12, measured beside Quorvel"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"
    echo "Release build of Quorvel; made by \`bash bench/peers/run.sh\` (rounds $rounds,"
    echo "moves $moves, screen changes $changes, rest ${idle_seconds} s)."
    echo
    cat "$table"
    cat <<'NOTES'
How each figure is taken (bench/peers/peers_bench.cpp):

- Each program runs alone on a fresh Xvfb 1920x1200x24 with openbox and a fresh home
  directory; the order of the programs turns by one each round. A figure is the median
  of the rounds; a ratio is the program's median over Quorvel's median from the same
  rounds and the same condition (above 1: slower or larger than Quorvel).
- Every picture is read back off the screen by the bench, a separate X client (MIT-SHM
  GetImage of the root). The root shows a pattern whose every pixel spells its own
  coordinates, so the bench finds the magnified view in any window and tells which
  block of the screen it shows, and at which scale, without knowing the program.
- Move → pixels: Quorvel's lens is moved through the window manager
  (`_NET_MOVERESIZE_WINDOW`); for kmag, vmg and magnus the pointer is moved; xzoom's
  source follows the pointer only while the first button is held down in its window,
  so the button is pressed there first. kmag's selection window mode (set in its
  settings: `Mode=selectionwindow`) shows no window of its own for the selection on
  this X server, only the selection's frame drawn into its view; its selection is moved
  as its handbook says, by dragging inside the view with the first button held, which
  moves the source half as far the other way (the bench lets go and takes hold again
  where the pointer runs out of room). Timed from the move until the view shows,
  doubled, the block at the new place (to within a pixel, on 95 % of every third
  pixel each way: a torn or stale frame does not count); random places clear of the
  program's windows, with a random rest of 20-120 ms between moves.
- Screen change under a still source: the root's pattern is replaced by the same
  pattern moved 37 pixels, and the view is watched until it shows the moved one (2 s
  bound; a program that does not show the first change is not asked again).
- CPU at rest: the scheduler's run time of all the program's threads, and of the X
  server, over the same seconds with nothing moving, after the start has settled.
- Exec → first magnified frame: from the spawn to the first read in which some window
  shows a doubled picture of the screen at least 64x64 pixels.
- Peak RSS: VmHWM of the program's process at the end of its run.
- Exact nearest-neighbour 2x: the share of the view's pixels equal to the screen pixel
  an exact doubling puts there. Over the pattern's smooth runs a smoothing scaler
  rounds to the same pixels as a doubling, so the verdict (yes from 99 %) is taken
  within two pixels of the pattern's jumps (every 256th column and row): the view is
  moved so that a jump crosses it a quarter of the way in on both axes (xmag is given
  such a place), clear of a pointer drawn in its middle.
- Before measuring, `bench_peers_reader_check` tries the reader on pictures made in
  memory (an exact and a smoothed doubling, a toolbar above the view, a drawn pointer,
  the screen unmagnified, three times, a blank window, a torn frame).

What the programs do, as seen here:

- vmg covers the whole screen with a still picture it takes when it starts and draws
  its glass on that picture: it never shows a change of the screen (and hides the live
  screen while it runs).
- magnus reads the screen only when the pointer has moved; xmag takes one picture.
- kmag draws the pointer into its view: that is the part of its view that is not an
  exact doubling. It reads the screen all the time, hence its CPU at rest.
- xzoom draws a rectangle around its source on the screen while its source is dragged.

When the machine is shared with other builds and tests while this runs,
the "quiet" figures are not from an idle machine, and that load adds to theirs.
NOTES
} >"$src/bench/peers/results.md"
echo
cat "$table"
