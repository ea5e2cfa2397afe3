#!/usr/bin/env bash
# Packs the current build tree as the Debian package, checks what the package holds and
# declares, unpacks it into an empty tree and runs the program from there on a private X
# server: the help opened from the menu must be the one the package installed. On a private
# Wayland desktop the program from that tree must load the Wayland module the package
# installed.
#
# usage: package_test.sh BUILD_DIR [CPACK]
set -euo pipefail

build=$(cd "$1" && pwd)
cpack=${2:-cpack}

# shellcheck source=session.sh
. "$(dirname "$0")/session.sh"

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
# What a Wayland desktop needs to share its screen, which an X11 session does without.
recommends=$(field Recommends)
for dep in 'xdg-desktop-portal' 'pipewire'; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$recommends" || fail "Recommends lacks $dep: $recommends"
done

# No maintainer scripts: installing and removing the package touches only its own files.
dpkg-deb -e "$deb" "$tmp/control"
extra=$(cd "$tmp/control" && ls | grep -vxE 'control|md5sums' || true)
[ -z "$extra" ] || fail "control area holds more than control and md5sums: $extra"

# ---- what the package holds: exactly these files, all under /usr
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's#/$##' | sort >"$tmp/listed"
module=usr/lib/quorvel/modules/quorvel-wayland.so
expected=(usr/bin/quorvel "$module" usr/share/quorvel/Quorvel.hlp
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
start_session
start_program "$root/usr/bin/quorvel"
open_help
close_program

# ---- it writes no files: its tree is as installed, and nothing came where it was started,
# nor in its home or runtime directory
(cd "$root" && find . -mindepth 1 | sort) >"$tmp/after"
diff -u "$tmp/extracted" "$tmp/after" >"$tmp/diff.log" || fail "the program changed its installed tree"
for dir in "$elsewhere" "$home" "$runtime"; do
    written=$(cd "$dir" && find . -mindepth 1)
    [ -z "$written" ] || fail "the program wrote into $dir: $written"
done

# ---- on a Wayland desktop, the module from the package's library directory; a tree without
# it is told so (the session runs as a user of its own, who reads both trees)
cp -a "$root" "$tmp/without" && rm "$tmp/without/$module"
chmod 755 "$tmp"
here=$(cd "$(dirname "$0")" && pwd)
"$here/../e2e/wayland/run-sway.sh" 1280x720 "$here/wayland_module_check.sh" \
    "$root/usr/bin/quorvel" "$root/$module" "$tmp/without/usr/bin/quorvel" >"$tmp/wayland.log" 2>&1 ||
    fail "the installed program and its Wayland module on a Wayland desktop"
echo "package test: ${deb##*/} checked and run"
