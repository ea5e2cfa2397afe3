#!/usr/bin/env bash
# Builds the program with an install layout of its own (the Debian games layout:
# programs in games/, data in share/games/), installs it into an empty prefix and runs it
# from there on a private X server: the help opened from the menu must be found where
# that layout put it.
#
# usage: install_layout_test.sh SOURCE_DIR [CMAKE [GENERATOR]]
set -euo pipefail

src=$(cd "$1" && pwd)
cmake=${2:-cmake}
generator=${3:-Ninja}

# shellcheck source=session.sh
. "$(dirname "$0")/session.sh"

"$cmake" -S "$src" -B "$tmp/build" -G "$generator" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games >"$tmp/configure.log" 2>&1 ||
    fail "configure failed"
"$cmake" --build "$tmp/build" -j 2 >"$tmp/build.log" 2>&1 || fail "build failed"
prefix=$tmp/prefix
"$cmake" --install "$tmp/build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || fail "install failed"
[ -x "$prefix/games/quorvel" ] || fail "no $prefix/games/quorvel"
[ -f "$prefix/share/games/quorvel/Quorvel.hlp" ] || fail "the help file is not in share/games/quorvel"
[ -f "$prefix/lib/quorvel/modules/quorvel-wayland.so" ] || fail "the Wayland module is not in lib/quorvel/modules"
# Nothing of the build tree's is left where the program was installed.
[ ! -e "$prefix/games/Quorvel.hlp" ] || fail "a help file was installed beside the program"
[ ! -e "$prefix/games/quorvel-wayland.so" ] || fail "the Wayland module was installed beside the program"
[ ! -e "$prefix/games/quorvel-build-tree" ] || fail "the build tree's marker was installed"
# The same sources built in another folder make the same program (Qt's string literals are
# UTF-16, hence both encodings).
if { strings -a "$prefix/games/quorvel"; strings -a -el "$prefix/games/quorvel"; } |
    grep -qF "$tmp/build"; then
    fail "the program carries its build tree's path"
fi

start_session
start_program "$prefix/games/quorvel"
open_help
close_program
echo "install layout test: the help found in $prefix/share/games/quorvel"
