#!/usr/bin/env bash
# Makes or removes the Wine prefix that one test run uses: `wine_prefix.sh make DIR`
# builds a fresh one (with the Japanese font substitutes a Japanese Windows has),
# `wine_prefix.sh remove DIR` stops its server and deletes it, leaving nothing behind.
set -euo pipefail
what=$1
prefix=$2
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case $what in
make)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    # no display: the prefix is made without any window
    env -u DISPLAY wineboot -i >/dev/null 2>&1
    subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    for face in "MS Shell Dlg" "MS Shell Dlg 2" "MS UI Gothic" "ＭＳ Ｐゴシック" "MS PGothic" \
                "ＭＳ ゴシック" "MS Gothic" "Meiryo UI" "Yu Gothic UI" "Segoe UI" "Tahoma"; do
        env -u DISPLAY wine reg add "$subst" /v "$face" /t REG_SZ /d "IPAPGothic" /f >/dev/null 2>&1
    done
    env -u DISPLAY wineserver -w
    ;;
remove)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    ;;
*)
    echo "usage: $0 make|remove DIR" >&2
    exit 2
    ;;
esac
