#!/usr/bin/env bash
# Run inside a Wayland session (tests/e2e/wayland/sway-session.sh): the installed program
# reads the screen through the module its package installed, loaded from the package's
# library directory; a program whose module is missing says so and shows nothing else,
# even with a module where it is started and on the library search path.
#
# usage: wayland_module_check.sh PROGRAM MODULE PROGRAM_WITHOUT_MODULE
set -euo pipefail

program=$1 module=$2 without=$3
tenths=900
scratch=$(mktemp -d "$XDG_RUNTIME_DIR/module-check.XXXXXX")
log=$scratch/quorvel.log
pid=''
finish() {
    if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap finish EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$log" ] && sed 's/^/quorvel: /' "$log" >&2
    exit 1
}
running() { [ -d "/proc/$pid" ] && [ "$(cut -d ' ' -f 3 "/proc/$pid/stat")" != Z ]; }
shown() { xdotool search --onlyvisible --name '^Quorvel$' >/dev/null 2>&1; }
loaded() { grep -qF " $module" "/proc/$pid/maps" 2>/dev/null; }
told() { grep -qF 'quorvel-wayland.so) cannot be loaded' "$log"; }
until_true() { # COMMAND...: up to the bound, while the program runs
    local i
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        running || return 1
        sleep 0.1
    done
    return 1
}
start() { # PROGRAM: from the scratch directory, with it on the library search path
    (cd "$scratch" && LD_LIBRARY_PATH=$scratch exec "$1") >"$log" 2>&1 &
    pid=$!
}
stop() {
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=''
}

# A module where the program is started and on the search path, which must never be the
# one loaded.
cp "$module" "$scratch/quorvel-wayland.so"

start "$program"
until_true loaded || fail "the program did not load $module"
until_true shown || fail "the program's windows did not appear"
grep -qF "$scratch/" "/proc/$pid/maps" && fail "the program loaded a module from where it started"
stop

start "$without"
until_true told || fail "the program without its module did not say so"
until_true shown || fail "no message box told the missing module"
grep -qF 'quorvel-wayland.so' "/proc/$pid/maps" && fail "the program without its module loaded one"
stop
echo "the installed program loads its Wayland module from $module"
