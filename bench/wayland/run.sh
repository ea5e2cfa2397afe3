#!/usr/bin/env bash
# The Wayland reader's figures, each beside its reference from the same run:
# the block read out of a mapped frame against a bare copy of the same block,
# CPU at rest with and without a 60 Hz repainting client, and lens move → view
# pixels, the last two on a private headless GNOME desktop (mutter, PipeWire,
# the portal; as a throwaway user when run as root). Writes
# bench/wayland/results.md and the Wayland section of bench/results.md.
#
#   bash bench/run.sh wayland      (or bash bench/wayland/run.sh)
#
# QUORVEL_BENCH_WAYLAND_BUILD (build directory, default /tmp/quorvel-bench-wayland),
# BENCH_IDLE_SECONDS (10), BENCH_MOVES (200) and BENCH_JOBS (build jobs, nproc) change the run.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUORVEL_BENCH_WAYLAND_BUILD:-/tmp/quorvel-bench-wayland}
seconds=${BENCH_IDLE_SECONDS:-10}
moves=${BENCH_MOVES:-200}
say() { printf '== %s\n' "$*" >&2; }

"$src/scripts/deps.sh" test
say "building (Release) in $build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON \
    -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}" --target quorvel bench_wayland_frame_read \
    bench_wayland_repaint_client bench_wayland_lens_move >&2
chmod -R a+rX "$build" # the session's throwaway user runs from it

tmp=$(mktemp -d /tmp/quorvel-bench-wl.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
results=$tmp/results.txt
say "block read out of a mapped frame, and a bare copy of the same block"
"$build/bench/wayland/bench_wayland_frame_read" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"?$/ { n = $1; gsub(/"/, "", n); sub(/_median$/, "", n);
                                 printf "RESULT %s_us %s\n", n, $4 / 1000 }' | tee -a "$results" >&2
say "CPU at rest over ${seconds} s twice, and ${moves} lens moves, on headless GNOME"
"$src/tests/e2e/wayland/run-gnome.sh" 1280x720 "$src/bench/wayland/session.sh" "$build" \
    "$seconds" "$moves" 2>"$tmp/session.log" | tee -a "$results" >&2 ||
    { tail -20 "$tmp/session.log" >&2; say "the session failed"; }

val() { awk -v k="$1" '$1 == "RESULT" && $2 == k { v = $3 } END { print (v == "" ? "n/a" : v) }' "$results"; }
num() { awk -v a="$1" -v f="$2" 'BEGIN { if (a == "n/a") print a; else printf f, a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "n/a" || b == "n/a" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
table=$tmp/table.md
{
    echo "| measure | Quorvel | reference (same run) | reference | ratio |"
    echo "|---|---|---|---|---|"
    ref=$(num "$(val reference/bare_copy_BGRx_us)" %.1f)
    for read in scale1_BGRx scale1_RGBx scale1.5_BGRx scale2_BGRx; do
        t=$(num "$(val "read/${read}_us")" %.1f)
        echo "| block read 650x550 out of a 1920x1080 frame, $read, median µs | $t | bare row copy of the same block (BGRx) | $ref | $(ratio "$t" "$ref")x |"
    done
    still=$(val wl_idle_still_pct) busy=$(val wl_idle_busy_pct)
    echo "| CPU at rest beside a 60 Hz repainting client, % of a core over $(val wl_idle_seconds) s | $busy | the same with the screen still | $still | – (goal ≤ 0.5 %) |"
    for p in 50 90 99; do
        v=$(num "$(val "wl_move_view_p${p}_ms")" %.1f) f=$(num "$(val "wl_move_frame_p${p}_ms")" %.1f)
        echo "| lens move → view pixels, p$p of $(val wl_move_count) moves, ms | $v | the move itself: the lens at its new place, p$p | $f | $(ratio "$v" "$f")x |"
    done
    echo "| moves whose view never came (2 s bound) | $(val wl_move_missed) | – | – | – |"
    echo "| one read of the view to check it (the move figures' resolution), median ms | $(num "$(val wl_move_poll_median_ms)" %.1f) | – | – | – |"
} >"$table"
{
    echo "# Wayland benchmark results"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), Release build;"
    echo "headless mutter 1280x720 (software rendering) with PipeWire and the GNOME portal;"
    echo "made by \`bash bench/run.sh wayland\`. Every reference was measured in this same run."
    echo
    cat "$table"
} >"$src/bench/wayland/results.md"
# the Wayland section of the main results, replaced whole
main=$src/bench/results.md
if [ -f "$main" ]; then
    awk '/^## Wayland$/ { exit } { print }' "$main" >"$tmp/main.md"
    { cat "$tmp/main.md"; echo "## Wayland"; echo; tail -n +3 "$src/bench/wayland/results.md"; } >"$main"
fi
echo
cat "$table"
