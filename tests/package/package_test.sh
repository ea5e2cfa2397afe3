#!/usr/bin/env bash
# Packs the current build tree as the Debian package, checks what the package holds and
# declares, unpacks it into an empty tree and runs the program from there on a private X
# server: the help opened from the menu must be the one the package installed.
#
# usage: package_test.sh BUILD_DIR [CPACK]
set -euo pipefail

build=$(cd "$1" && pwd)
cpack=${2:-cpack}
bound=90 # seconds for anything to happen; far above what it takes on a loaded 2-core machine

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-package.XXXXXX")
program_pid='' wm_pid='' server_pid=''

# A child that has ended stays a zombie until it is waited for, and kill -0 still reaches it.
ended() {
    local state
    state=$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null) || return 0
    [ "$state" = Z ]
}
stop() { # pid: SIGTERM, and SIGKILL if it is still there after the bound
    local pid=$1 i
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < bound * 10; i++)); do
        ended "$pid" && break
        sleep 0.1
    done
    ended "$pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
cleanup() {
    # The window manager before the server it talks to; the server by SIGTERM so that it
    # takes its socket and lock file with it.
    stop "$program_pid"
    stop "$wm_pid"
    stop "$server_pid"
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for log in "$tmp"/*.log; do
        [ -s "$log" ] && { echo "--- ${log##*/}" >&2; tail -n 40 "$log" >&2; }
    done
    exit 1
}

# Runs the command again and again until it succeeds or the bound has passed.
eventually() {
    local deadline=$((SECONDS + bound))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# ---- pack what is built; the package lands in the temporary directory, not the build tree
mkdir "$tmp/out"
(cd "$tmp" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") \
    >"$tmp/cpack.log" 2>&1 || fail "cpack failed"
deb=$tmp/out/quorvel_1.00_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no ${deb##*/}; cpack made: $(ls "$tmp/out")"

# ---- what the package declares
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvel ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.00 ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# Computed from the program's libraries, plus the data it loads that no linker can see.
for dep in 'libqt6widgets6' 'libqt6gui6' 'libqt6core6' 'libxcb1' 'libxcb-shm0' \
    'fonts-ipafont-gothic' 'qt6-translations-l10n'; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# No maintainer scripts: installing and removing the package touches only its own files.
dpkg-deb -e "$deb" "$tmp/control"
extra=$(cd "$tmp/control" && ls | grep -vxE 'control|md5sums' || true)
[ -z "$extra" ] || fail "control area holds more than control and md5sums: $extra"

# ---- what the package holds: exactly these files, all under /usr
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's#/$##' | sort >"$tmp/listed"
expected=(usr/bin/quorvel usr/share/quorvel/Quorvel.hlp
    usr/share/applications/quorvel.desktop
    usr/share/metainfo/io.github.quorvel.quorvel.metainfo.xml
    usr/share/man/man1/quorvel.1.gz)
for size in 16 32 48 64 128; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quorvel.png")
done
for path in "${expected[@]}"; do
    grep -qxF "./$path" "$tmp/listed" || fail "package lacks /$path"
done
outside=$(grep -vE '^\.(/usr(/.*)?)?$' "$tmp/listed" || true)
[ -z "$outside" ] || fail "package installs outside /usr: $outside"
files=$(dpkg-deb -c "$deb" | grep -c '^-' || true)
[ "$files" -eq "${#expected[@]}" ] || fail "package holds $files files, not ${#expected[@]}"

# ---- into a clean prefix, and what it installed there
root=$tmp/root
dpkg-deb -x "$deb" "$root"
(cd "$root" && find . -mindepth 1 | sort) >"$tmp/extracted"
diff -u "$tmp/listed" "$tmp/extracted" >"$tmp/diff.log" || fail "extracted tree differs from the listing"

for size in 16 32 48 64 128; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/quorvel.png
    # PNG signature, then IHDR: width and height as big-endian 32-bit numbers.
    read -r -a b < <(od -An -tu1 -N24 -w24 "$png")
    [ "${b[1]}${b[2]}${b[3]}" = 807871 ] || fail "$size: not a PNG"
    w=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))
    h=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
    [ "$w.$h" = "$size.$size" ] || fail "${size}x${size} icon is ${w}x${h}"
done

desktop-file-validate "$root/usr/share/applications/quorvel.desktop" >"$tmp/desktop.log" 2>&1 ||
    fail "desktop-file-validate rejects the desktop entry"
# The tree check also sees that the metainfo's launchable names a desktop file that is there.
appstreamcli validate-tree --no-net --strict --pedantic --explain "$root" >"$tmp/appstream.log" 2>&1 ||
    fail "appstreamcli rejects the installed tree"
if command -v man >/dev/null; then
    # Every warning groff has about the page, as Debian's checks ask for it.
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
        "$root/usr/share/man/man1/quorvel.1.gz" >/dev/null 2>"$tmp/man.log" || fail "man cannot render the page"
    [ ! -s "$tmp/man.log" ] || fail "the manual page has warnings"
fi

# ---- run the installed program on a private display
# The program gets a home and a runtime directory of its own, so that what it writes shows.
home=$tmp/home runtime=$tmp/runtime elsewhere=$tmp/elsewhere
mkdir -p "$home" "$runtime" "$elsewhere" "$tmp/wm-home"
chmod 700 "$runtime"
session_env=(env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8
    XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
    XDG_RUNTIME_DIR="$runtime" XAUTHORITY="$home/.Xauthority" DBUS_SESSION_BUS_ADDRESS=disabled:
    QT_QPA_PLATFORM=xcb)

# -displayfd: the server picks a free display and writes its number once it listens.
# -noreset: it would otherwise reset whenever its last client leaves.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$tmp/display" \
    >"$tmp/xvfb.log" 2>&1 &
server_pid=$!
eventually grep -q '^[0-9][0-9]*$' "$tmp/display" || fail "Xvfb did not come up"
display=:$(head -n 1 "$tmp/display")
x() { "${session_env[@]}" DISPLAY="$display" "$@"; }

# openbox runs its --startup command only once it manages windows. It keeps a log in its
# home, which is not the program's.
x HOME="$tmp/wm-home" XDG_CACHE_HOME="$tmp/wm-home/.cache" XDG_CONFIG_HOME="$tmp/wm-home/.config" \
    openbox --sm-disable --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
wm_pid=$!
eventually test -e "$tmp/wm-ready" || fail "openbox did not come up"

# From a directory that has nothing to do with the package: what the program finds, it
# must find from its own place in the tree.
(cd "$elsewhere" && exec "${session_env[@]}" DISPLAY="$display" "$root/usr/bin/quorvel") \
    >"$tmp/quorvel.log" 2>&1 &
program_pid=$!

window() { # the first mapped window whose name matches
    local ids
    ids=$(x xdotool search --onlyvisible --name "$1") && [ -n "$ids" ] || return 1
    echo "${ids%%$'\n'*}"
}
activate() { # windowactivate --sync waits for good if the window manager never obliges
    timeout "$bound" "${session_env[@]}" DISPLAY="$display" xdotool windowactivate --sync "$1"
}
eventually window '^Quorvel$' || fail "the main window did not appear"
main=$(window '^Quorvel$')

# Either the help window, or the program's message box (also named Quorvel) saying it
# could not find or read the help file.
help_or_complaint() {
    window '^Quorvel ヘルプ$' && return 0
    local ids
    ids=$(x xdotool search --onlyvisible --name '^Quorvel$') || return 1
    grep -vxF "$main" <<<"$ids" | grep -q .
}
# The menu has to be open before its item's key arrives; a press that came too early is
# undone with Escape and the whole sequence tried again.
for attempt in 1 2; do
    activate "$main" || fail "the main window could not be activated"
    x xdotool key alt+h
    x xdotool key h
    eventually help_or_complaint && break
    [ "$attempt" -lt 2 ] || fail "ヘルプ > トピックの検索 did not open the help window"
    x xdotool key Escape Escape
done
window '^Quorvel ヘルプ$' >/dev/null || fail "the program did not find its installed help file"

# Closed as a person would: the window manager's close on the main window.
activate "$main" || fail "the main window could not be activated to close it"
x xdotool key alt+F4
eventually ended "$program_pid" || fail "the program did not end when its main window closed"
status=0
wait "$program_pid" || status=$?
program_pid=''
[ "$status" -eq 0 ] || fail "the program exited with status $status"

# ---- it writes no files: its tree is as installed, and nothing came where it was started,
# nor in its home or runtime directory
(cd "$root" && find . -mindepth 1 | sort) >"$tmp/after"
diff -u "$tmp/extracted" "$tmp/after" >"$tmp/diff.log" || fail "the program changed its installed tree"
for dir in "$elsewhere" "$home" "$runtime"; do
    written=$(cd "$dir" && find . -mindepth 1)
    [ -z "$written" ] || fail "the program wrote into $dir: $written"
done
echo "package test: ${deb##*/} checked and run"
