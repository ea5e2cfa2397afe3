#!/usr/bin/env bash
# Configures the source in throw-away build trees and checks what each set of options
# asks of the machine and which targets it makes: a release without tests needs no
# GoogleTest, benchmarks come only when asked for, and then need Google Benchmark.
#
# usage: build_options_test.sh SOURCE_DIR [CMAKE [GENERATOR]]
set -euo pipefail

src=$(cd "$1" && pwd)
cmake=${2:-cmake}
generator=${3:-Ninja}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-options.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$tmp/configure.log" ] && tail -n 30 "$tmp/configure.log" >&2
    exit 1
}

tree=0
configure() { # options...: configures a fresh tree, whose path it leaves in $dir
    tree=$((tree + 1))
    dir=$tmp/tree$tree
    "$cmake" -S "$src" -B "$dir" -G "$generator" "$@" >"$tmp/configure.log" 2>&1
}
targets() { # the compiled targets of $dir, one a line: each has a CMakeFiles/NAME.dir
    find "$dir" -type d -path '*/CMakeFiles/*.dir' -prune | sed -E 's#.*/##; s#\.dir$##'
}
has() { targets | grep -qx "$1"; }
has_like() { targets | grep -qE "$1"; }

# GoogleTest and Google Benchmark made unfindable: a release build without tests must
# still configure, and make the program and nothing of the tests' or benchmarks'.
configure -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON ||
    fail "a release build without tests does not configure without GoogleTest"
has quorvel || fail "the release build has no quorvel target"
! has_like '^(unit_tests|e2e_.*|bench_.*)$' || fail "the release build still makes tests or benchmarks"
! grep -q '^GTest_DIR:PATH=/' "$dir/CMakeCache.txt" || fail "the release build looked GoogleTest up"

# The default: tests on, benchmarks off even where Google Benchmark is installed.
configure || fail "the default build does not configure"
has unit_tests || fail "the default build has no unit_tests target"
! has_like '^bench_' || fail "the default build makes benchmarks"

# Asked for, the benchmarks are built, and a missing Google Benchmark is an error, not
# a silent leaving out.
configure -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DQUORVEL_BENCH=ON ||
    fail "the benchmarks do not configure when asked for"
has bench_startup || fail "QUORVEL_BENCH=ON makes no bench_startup target"
if configure -DBUILD_TESTING=OFF -DQUORVEL_BENCH=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON; then
    fail "QUORVEL_BENCH=ON configures without Google Benchmark"
fi
echo "build options: checked in $tree trees"
