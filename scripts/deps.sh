#!/usr/bin/env bash
# Installs what the project needs on Debian 12: `deps.sh build` for building and
# running the magnifier, `deps.sh test` for that plus everything the tests use,
# `deps.sh windows` for the cross-built Windows program and its tests under Wine
# (also part of `test`).
set -euo pipefail
what=${1:-build}
build=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libxcb-shm0-dev libxcb-render0-dev libxcb-sync-dev
       libfontconfig-dev
       libx11-dev fonts-ipafont-gothic qt6-translations-l10n libpipewire-0.3-dev
       libwayland-dev wayland-protocols)
test=(libgtest-dev libgmock-dev xvfb xauth openbox xdotool xclip x11-utils x11-xserver-utils
      libbenchmark-dev libxcb-xfixes0-dev clang-14 libclang-rt-14-dev dpkg-dev file desktop-file-utils appstream man-db
      strace weston xwayland util-linux
      dbus-daemon xfwm4 mutter metacity marco mate-settings-daemon-common kwin-x11 kwin-style-breeze icewm fluxbox fvwm i3-wm # the window managers of the e2e matrix (kwin with its own decoration)
      pipewire wireplumber xdg-desktop-portal xdg-desktop-portal-gnome dbus dbus-bin libglib2.0-bin # Wayland e2e
      sway # Wayland e2e on wlroots
      kwin-wayland xdg-desktop-portal-kde qtwayland5 kwayland-integration) # its KDE part
windows=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64 nsis zip
         fonts-ipafont-gothic g++ pkg-config libxcb1-dev libxcb-shm0-dev libgtest-dev
         xvfb xauth openbox xdotool xclip x11-utils)
pkgs=("${build[@]}")
[ "$what" = windows ] && pkgs=("${windows[@]}")
[ "$what" = test ] && pkgs+=("${test[@]}" "${windows[@]}")
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
