#!/usr/bin/env bash
# The installer in the run's Wine prefix, as a user meets it:
#   installer_test.sh install SETUP.exe    silent install (/S); every file, the Start-menu
#                                          shortcut and the uninstall entry are there
#   installer_test.sh run E2E_TESTS        the installed program starts and finds its help
#   installer_test.sh uninstall            silent uninstall; nothing it made is left
set -euo pipefail
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel'
shortcut_name='Quorvel 画面拡大鏡.lnk'

fail() { echo "FAIL: $*" >&2; exit 1; }

install_dir() {
    local win
    win=$(wine reg query "$key" /v InstallLocation 2>/dev/null | tr -d '\r' |
          sed -n 's/^ *InstallLocation *REG_SZ *//p')
    [ -n "$win" ] || return 1
    winepath -u "$win" 2>/dev/null
}

start_menu() {
    local win
    win=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')
    echo "$(winepath -u "$win")/Microsoft/Windows/Start Menu/Programs"
}

case $1 in
install)
    wine "$2" /S
    wineserver -w
    dir=$(install_dir) || fail "no uninstall entry in the registry"
    for f in quorvel.exe Quorvel.hlp uninstall.exe; do
        [ -f "$dir/$f" ] || fail "$f not installed in $dir"
    done
    [ -f "$(start_menu)/$shortcut_name" ] || fail "no Start-menu shortcut $shortcut_name"
    for v in DisplayName DisplayVersion UninstallString; do
        wine reg query "$key" /v "$v" >/dev/null 2>&1 || fail "uninstall entry lacks $v"
    done
    echo "installed in $dir"
    ;;
run)
    dir=$(install_dir) || fail "not installed"
    QUORVEL_INSTALLED_EXE="$dir/quorvel.exe" "$2" --gtest_filter='WineInstalled.*'
    ;;
uninstall)
    dir=$(install_dir) || fail "not installed"
    menu=$(start_menu)
    wine "$dir/uninstall.exe" /S
    wineserver -w # the uninstaller runs on from a copy of itself; wait for it
    [ ! -e "$dir" ] || fail "left behind: $(find "$dir")"
    [ ! -e "$menu/$shortcut_name" ] || fail "the shortcut is left"
    if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is left"; fi
    echo "nothing left"
    ;;
*)
    echo "usage: $0 install SETUP | run E2E_TESTS | uninstall" >&2
    exit 2
    ;;
esac
