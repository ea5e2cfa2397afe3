#!/usr/bin/env bash
# Builds the magnifier and its benchmarks (Release), starts a private X server with
# a window manager, paints the coordinate pattern on the root and runs every
# benchmark against it; prints one table (each figure beside its reference from the
# same run) and writes it to bench/results.md.
#
#   bash bench/run.sh
#
# QUORVEL_BENCH_BUILD (build directory, default /tmp/quorvel-bench-build),
# BENCH_IDLE_SECONDS (10), BENCH_MOVES (200), BENCH_ROUNDS (9) and BENCH_BUILD_JOBS (nproc)
# change the run.
set -euo pipefail
# `bash bench/run.sh peers` measures the other magnifiers instead (bench/peers/run.sh).
if [ "${1:-}" = peers ]; then exec bash "$(dirname "$0")/peers/run.sh"; fi
# `bash bench/run.sh wayland` measures the Wayland reader on headless GNOME (bench/wayland/run.sh).
if [ "${1:-}" = wayland ]; then exec bash "$(dirname "$0")/wayland/run.sh"; fi
# `bash bench/run.sh startup` runs the start-up phase alone and prints its rows only;
# `bash bench/run.sh capture` the capture phase alone, whose rows it prints and puts in
# place of the capture rows of bench/results.md.
only=${1:-}
src=$(cd "$(dirname "$0")/.." && pwd)
source "$src/bench/support/xvfb.sh"
build=${QUORVEL_BENCH_BUILD:-/tmp/quorvel-bench-build}
idle_seconds=${BENCH_IDLE_SECONDS:-10}
moves=${BENCH_MOVES:-200}
rounds=${BENCH_ROUNDS:-9}
jobs=$(nproc)
build_jobs=${BENCH_BUILD_JOBS:-$jobs}
say() { printf '== %s\n' "$*" >&2; }

"$src/scripts/deps.sh" test
say "building (Release) in $build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON \
    -DBUILD_TESTING=ON >/dev/null
if [ "$only" = startup ]; then
    cmake --build "$build" -j "$build_jobs" --target quorvel bench_paint_root bench_startup \
        bench_bare_window >&2
elif [ "$only" = capture ]; then
    cmake --build "$build" -j "$build_jobs" --target quorvel bench_paint_root bench_capture >&2
else
cmake --build "$build" -j "$build_jobs" --target quorvel bench_paint_root bench_stretch_check \
    bench_capture bench_startup bench_idle bench_lens_move bench_bare_window bench_idle_timers >&2
clipboard_built=1 # needs the end-to-end harness
cmake --build "$build" -j "$build_jobs" --target bench_clipboard_exit >"$build/clipboard_build.log" 2>&1 ||
    clipboard_built=0
unit_built=1
cmake --build "$build" -j "$build_jobs" --target unit_tests >"$build/unit_build.log" 2>&1 || unit_built=0
fi
bin=$build/bench
quorvel=$build/app/quorvel

tmp=$(mktemp -d /tmp/quorvel-bench.XXXXXX)
xvfb_pid=
wm_pid=
load_pids=()
start_load() {
    for _ in $(seq "$jobs"); do
        sh -c 'while :; do :; done' &
        load_pids+=($!)
    done
}
stop_load() {
    if [ ${#load_pids[@]} -gt 0 ]; then kill "${load_pids[@]}" 2>/dev/null || true; fi
    load_pids=()
}
cleanup() {
    local pid
    stop_load
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
results=$tmp/results.txt
: >"$results"
mkdir -p "$tmp/home" "$tmp/config" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/runtime

say "private X server and window manager"
start_xvfb "$tmp" || exit 1
export DISPLAY=:$(head -n1 "$tmp/display")
wm_restarts=0
start_wm() {
    openbox >>"$tmp/openbox.log" 2>&1 &
    wm_pid=$!
    "$bin/bench_paint_root" # waits until the window manager is up
}
# The window manager has been seen to vanish without a word (something outside
# ending it); a phase that fails while it is gone is run again with a new one.
wm_alive() { kill -0 "$wm_pid" 2>/dev/null; }
start_wm

put() { echo "RESULT $1 $2" | tee -a "$results" >&2; }
# Runs one benchmark program with its output shown as it comes; a failure leaves its
# figures n/a in the table instead of ending the run.
run() {
    local name=$1 attempt
    shift
    for attempt in 1 2; do
        if ! wm_alive; then
            say "the window manager is gone; starting it again"
            wm_restarts=$((wm_restarts + 1))
            start_wm
        fi
        if "$@" 2>&1 | tee "$tmp/$name.log" >&2; then break; fi
        say "$name failed"
        wm_alive && break
    done
    grep '^RESULT ' "$tmp/$name.log" >>"$results" || true
}

# Quiet, the X server and the capture bench each on a core of its own, the same ones in
# every round (where the set of cores allowed has two), so that a request and its reply
# cross between the same two cores every time instead of wherever the scheduler put each.
# Under the load they are left to the scheduler: pinned beside a busy loop each, they
# were slowed by it more than anywhere it could move them.
capture_bench() {
    local allowed cpus status=0
    allowed=$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status)
    read -r -a cpus <<<"$(echo "$allowed" | tr ',' '\n' |
        awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) printf "%d ", c }')"
    if [ ${#cpus[@]} -lt 2 ]; then
        "$bin/bench_capture" "$@"
        return
    fi
    taskset -apc "${cpus[0]}" "$xvfb_pid" >/dev/null
    taskset -c "${cpus[1]}" "$bin/bench_capture" "$@" || status=$?
    taskset -apc "$allowed" "$xvfb_pid" >/dev/null
    return $status
}
capture_phase() {
    say "capture tick (in-process) and its references"
    run capture capture_bench
    say "the same with every core kept busy by a load started and ended here"
    start_load
    "$bin/bench_capture" --no_alloc_count 2>&1 | tee "$tmp/capture_loaded.log" >&2 ||
        say "capture under load failed"
    stop_load
    sed -n 's/^RESULT /RESULT loaded_/p' "$tmp/capture_loaded.log" >>"$results"
}

[ "$only" = capture ] && capture_phase
if [ -z "$only" ]; then
say "doubling loop: vectorised, and identical to its definition"
stretch=$src/platform/Stretch.cpp
first=$(grep -n '^void doubleRow' "$stretch" | cut -d: -f1)
last=$(awk -v s="$first" 'NR > s && /^}/ { print NR; exit }' "$stretch")
for level in O2 O3; do
    n=$(g++ -std=c++20 "-$level" -I"$src" -fopt-info-vec-optimized -c "$stretch" -o /dev/null 2>&1 |
        awk -F: -v s="$first" -v e="$last" '$2 >= s && $2 <= e && /vectorized/' | wc -l)
    put "vec_${level}" "$n"
done
object=$(find "$build/platform" -name 'Stretch.cpp.o' | head -n1)
put vec_release_shuffles "$(objdump -d --no-show-raw-insn "$object" |
    grep -cE 'pshufd|punpck[lh]dq|unpck[lh]ps|shufps' || true)"
run stretch "$bin/bench_stretch_check"
if [ "$unit_built" = 1 ] && ctest --test-dir "$build" -L unit >"$tmp/unit.log" 2>&1; then
    put unit_tests_pass 1
else
    put unit_tests_pass 0
fi
put unit_tests "$(grep -Eo 'out of [0-9]+' "$tmp/unit.log" 2>/dev/null | awk '{ print $3 }')"

capture_phase
say "idle cost over ${idle_seconds} s"
run idle "$bin/bench_idle" "$quorvel" "$bin/bench_idle_timers" "$xvfb_pid" "$idle_seconds"
say "lens move to pixels (${moves} moves)"
run lens_move "$bin/bench_lens_move" "$quorvel" "$moves"
fi
if [ "$only" != capture ]; then
say "start-up and peak memory (${rounds} rounds after a warm-up)"
run startup "$bin/bench_startup" "$quorvel" "$bin/bench_bare_window" "$rounds"
say "the same with every core kept busy"
start_load
"$bin/bench_startup" "$quorvel" "$bin/bench_bare_window" "$rounds" 2>&1 |
    tee "$tmp/startup_loaded.log" >&2 || say "start-up under load failed"
stop_load
sed -n 's/^RESULT /RESULT loaded_/p' "$tmp/startup_loaded.log" >>"$results"
fi
if [ -z "$only" ]; then
say "exit after a copy, with and without a clipboard manager (${rounds} rounds, own X servers)"
[ "$clipboard_built" = 1 ] && run clipboard_exit "$bin/bench_clipboard_exit" "$rounds"
fi
put wm_restarts "$wm_restarts"

# ---- the table ------------------------------------------------------------------
val() { awk -v k="$1" '$1 == "RESULT" && $2 == k { v = $3 } END { print (v == "" ? "n/a" : v) }' "$results"; }
calc() { awk "BEGIN { $1 }" </dev/null; }
num() { # value, printf format
    calc "a = \"$1\"; if (a == \"n/a\") print a; else printf \"$2\", a"
}
ratio() { # a / b with 2 decimals
    calc "a = \"$1\"; b = \"$2\"; if (a == \"n/a\" || b == \"n/a\" || b + 0 == 0) print \"n/a\"; else printf \"%.2f\", a / b"
}
check() { # value, operator, goal
    calc "a = \"$1\"; g = $3; if (a == \"n/a\") print \"n/a\"; else if ((\"$2\" == \"<=\" && a + 0 <= g) || (\"$2\" == \">=\" && a + 0 >= g) || (\"$2\" == \"==\" && a + 0 == g)) print \"met\"; else print \"**not met**\""
}
spread() { # the quartiles of a per-round ratio, "(a-b)"
    calc "a = \"$(val "$1_p25")\"; b = \"$(val "$1_p75")\"; if (a == \"n/a\" || b == \"n/a\") print \"\"; else printf \"(%.2f-%.2f)\", a, b"
}
row() { printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$@"; }

table=$tmp/table.md
{
    row "Figure" "Quorvel" "Reference" "Reference value" "Ratio" "Goal" "Verdict"
    row "---" "---:" "---" "---:" "---:" "---" "---"
    for layout in default large; do
        tick=$(val "${layout}_tick_us")
        floor=$(val "${layout}_floor_us")
        plain=$(val "${layout}_get_image_us")
        repaint=$(val "${layout}_tick+repaint_us")
        shape="$(val "${layout}_buffer_w")x$(val "${layout}_buffer_h") → view $(val "${layout}_view_w")x$(val "${layout}_view_h")"
        for loaded in "" loaded_; do
            cond=quiet goal=1.15
            [ -n "$loaded" ] && cond="every core busy" goal=1.3
            t=$(val "${loaded}${layout}_tick_us")
            f=$(val "${loaded}${layout}_floor_us")
            g=$(val "${loaded}${layout}_grab_us")
            r=$(num "$(val "${loaded}${layout}_tick_per_floor")" %.2f)
            row "a. capture tick, $layout ($shape), $cond, median µs" "$(num "$t" %.1f)" \
                "floor: MIT-SHM GetImage + plain 2x loop" "$(num "$f" %.1f)" \
                "${r}x $(spread "${loaded}${layout}_tick_per_floor")" \
                "≤ ${goal}x floor" "$(check "$r" "<=" "$goal")"
            r=$(num "$(val "${loaded}${layout}_grab_per_tick")" %.2f)
            row "a. capture tick, $layout, $cond, median µs" "$(num "$t" %.1f)" \
                "QScreen::grabWindow + QPainter::drawImage 2x" "$(num "$g" %.1f)" \
                "${r}x faster $(spread "${loaded}${layout}_grab_per_tick")" "≥ 3x faster" \
                "$(check "$r" ">=" 3)"
        done
        row "a. capture tick, $layout, median µs" "$(num "$tick" %.1f)" \
            "plain xcb_get_image + plain 2x loop" "$(num "$plain" %.1f)" \
            "$(num "$(val "${layout}_tick_per_get_image")" %.2f)x" "–" "(for information)"
        shared=$(val "${layout}_floor_qt_connection_us")
        row "a. floor on the toolkit's connection (its event thread reads the socket), $layout, µs" \
            "$(num "$shared" %.1f)" "floor on a connection of its own" "$(num "$floor" %.1f)" \
            "$(num "$(val "${layout}_floor_qt_per_floor")" %.2f)x" "–" "(for information)"
        row "a. the tick's screen read alone (into the buffer, opaque), $layout, median µs" \
            "$(num "$(val "${layout}_read_us")" %.1f)" \
            "the floor's GetImage alone (its pixels never looked at)" \
            "$(num "$(val "${layout}_floor_read_us")" %.1f)" \
            "$(num "$(val "${layout}_read_per_floor_read")" %.2f)x $(spread "${layout}_read_per_floor_read")" \
            "–" "(for information)"
        row "a. tick + repaint of the view (events delivered), $layout, median µs" \
            "$(num "$repaint" %.1f)" "floor" "$(num "$floor" %.1f)" \
            "$(num "$(val "${layout}_repaint_per_floor")" %.2f)x" "–" "(for information)"
    done
    q=$(val idle_quorvel_pct)
    t=$(val idle_timers_pct)
    row "b. idle CPU over $(num "$(val idle_seconds)" %.1f) s, % of one core" "$(num "$q" %.4f)" \
        "bare Qt program, 2 x 1 ms + 100 ms timers, same seconds" "$(num "$t" %.3f)" \
        "$(ratio "$q" "$t")x" "≤ 0.2 %" "$(check "$q" "<=" 0.2)"
    row "b. idle CPU from utime+stime (10 ms ticks), %" "$(num "$(val idle_quorvel_ticks_pct)" %.3f)" \
        "bare Qt program, same" "$(num "$(val idle_timers_ticks_pct)" %.3f)" \
        "$(ratio "$(val idle_quorvel_ticks_pct)" "$(val idle_timers_ticks_pct)")x" "–" "(cross-check)"
    row "b. X server CPU over the same seconds, %" "$(num "$(val idle_xserver_pct)" %.4f)" \
        "–" "–" "–" "–" "(for information)"
    for p in 50 90 99; do
        px=$(val "move_pixels_p${p}_ms")
        fr=$(val "move_frame_p${p}_ms")
        goal="–"
        verdict="(for information)"
        if [ "$p" = 99 ]; then
            goal="≤ 16 ms"
            verdict=$(check "$px" "<=" 16)
        fi
        row "c. lens move → view pixels on screen, p$p of $(val move_count) moves, ms" \
            "$(num "$px" %.2f)" "the move itself: frame at its new place, p$p" \
            "$(num "$fr" %.2f)" "$(ratio "$px" "$fr")x" "$goal" "$verdict"
    done
    row "c. moves whose picture never came (2 s bound) / frame not where asked" \
        "$(val move_missed) / $(val move_misplaced)" "–" "–" "–" "0" "$(check "$(val move_missed)" "==" 0)"
    for loaded in "" loaded_; do
        cond=quiet
        [ -n "$loaded" ] && cond="every core busy"
        q=$(val "${loaded}startup_quorvel_ms")
        b=$(val "${loaded}startup_bare_ms")
        r=$(ratio "$q" "$b")
        row "d. start-up, $cond: exec → first doubled picture on screen, median of $(val "${loaded}startup_rounds"), ms" \
            "$(num "$q" %.1f)" "bare Qt window with a QMenuBar (2 menus): exec → painted on screen" \
            "$(num "$b" %.1f)" "${r}x" "≤ 1.0x" "$(check "$r" "<=" 1.0)"
    done
    q=$(val rss_quorvel_mib)
    b=$(val rss_bare_mib)
    r=$(ratio "$q" "$b")
    row "d. peak RSS (VmHWM), median, MiB" "$(num "$q" %.1f)" "the same bare window" \
        "$(num "$b" %.1f)" "${r}x" "≤ 1.2x" "$(check "$r" "<=" 1.2)"
    for layout in default large; do
        n=$(val "${layout}_alloc_ticks")
        news=$(val "${layout}_alloc_new")
        mallocs=$(val "${layout}_alloc_malloc")
        others=$(val "${layout}_alloc_other_threads")
        per() { ratio "$(val "$1")" "$n"; }
        row "e. operator new per capture tick, $layout ($news in $n warm ticks)" \
            "$(ratio "$news" "$n")" "–" "–" "–" "0" "$(check "$news" "==" 0)"
        floor_all=$(calc "print \"$(val "${layout}_floor_alloc_malloc")\" + \"$(val "${layout}_floor_alloc_other_threads")\"")
        row "e. malloc/calloc/realloc per capture tick, $layout: main thread + toolkit threads" \
            "$(ratio "$mallocs" "$n") + $(ratio "$others" "$n")" \
            "floor, xcb alone per GetImage (its reply and the reply's list entry): own connection / toolkit's" \
            "$(per "${layout}_floor_alloc_malloc") + $(per "${layout}_floor_alloc_other_threads") / $(per "${layout}_floor_qt_alloc_malloc") + $(per "${layout}_floor_qt_alloc_other_threads")" \
            "–" "≤ floor" "$(check "$(calc "print \"$mallocs\" + \"$others\"")" "<=" "$floor_all")"
    done
    o2=$(val vec_O2)
    o3=$(val vec_O3)
    both=$(calc "print (\"$o2\" + 0 > 0 && \"$o3\" + 0 > 0) ? 1 : 0")
    row "f. doubleRow vectorised: statements GCC reports vectorised at -O2 / -O3" "$o2 / $o3" \
        "packed shuffles in the Release Stretch.cpp.o" "$(val vec_release_shuffles)" "–" \
        "vectorised" "$(check "$both" "==" 1)"
    row "f. doubling identical to its definition: failures in $(val stretch_cases) cases" \
        "$(val stretch_failures)" "unit tests (ctest -L unit) passed, of $(val unit_tests)" \
        "$(val unit_tests_pass)" "–" "0 / 1" "$(check "$(calc "print (\"$(val stretch_failures)\" == \"0\" && \"$(val unit_tests_pass)\" == \"1\") ? 1 : 0")" "==" 1)"
    n=$(val exit_no_manager_ms)
    for kind in saves never; do
        e=$(val "exit_manager_${kind}_ms")
        what="a clipboard manager that saves on request"
        [ "$kind" = never ] && what="a clipboard manager that never answers the hand-over"
        row "g. exit after a copy under $what: close key → process gone, median, ms" \
            "$(num "$e" %.1f)" "the same exit with no clipboard manager" "$(num "$n" %.1f)" \
            "$(ratio "$e" "$n")x" "–" "(for information)"
    done
}>"$table"
if [ "$only" = startup ]; then
    head -n2 "$table"
    grep '^| d\. start-up' "$table"
    exit 0
fi
if [ "$only" = capture ]; then
    head -n2 "$table"
    grep -E '^\| [ae]\. ' "$table" | tee "$tmp/capture_rows.md"
    # the capture rows of bench/results.md replaced, each block where it stood
    awk -v rows="$tmp/capture_rows.md" '
        /^\| a\. / || /^\| e\. / {
            kind = substr($0, 3, 1)
            if (!done[kind]++) while ((getline line < rows) > 0) if (substr(line, 3, 1) == kind) print line
            close(rows)
            next
        }
        { print }' "$src/bench/results.md" >"$tmp/results.md" && cp "$tmp/results.md" "$src/bench/results.md"
    exit 0
fi

{
    echo "# Benchmark results"
    echo
    echo "$(date -u '+%Y-%m-%d %H:%M UTC'), nproc $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"
    echo "Xvfb 1920x1200x24 with openbox, Release build; made by \`bash bench/run.sh\`."
    echo "Window manager restarts during the run: $(val wm_restarts)."
    echo "Ratios are Quorvel / reference, except \"faster\" (reference / Quorvel); every"
    echo "reference was measured in this same run, on the same X server. A capture tick's"
    echo "ratio is taken round by round (each round runs every path once, in random order,"
    echo "for about 20 ms each, so both figures of a ratio share the round's load); the table"
    echo "gives the median of the rounds' ratios and, in parentheses, their quartiles."
    echo
    cat "$table"
    echo
    echo "The other X11 magnifiers packaged in Debian, measured beside Quorvel by"
    echo "\`bash bench/peers/run.sh\`: [peers/results.md](peers/results.md)."
    # the Wayland figures come from their own run (bash bench/run.sh wayland)
    if [ -f "$src/bench/wayland/results.md" ]; then
        echo
        echo "## Wayland"
        echo
        tail -n +3 "$src/bench/wayland/results.md"
    fi
} >"$src/bench/results.md"
echo
cat "$table"
