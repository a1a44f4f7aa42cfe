#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Usage: scripts/install-deps.sh [run|test]   (test adds the servers the real tests start)
set -euo pipefail

mode=${1:-test}

build_pkgs=(cmake ninja-build pkg-config g++ clang-format
  qt6-base-dev libfluidsynth-dev librtmidi-dev libjack-jackd2-dev libpulse-dev
  libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev)
# qt6-wayland: on a Wayland desktop the window is a native Wayland client, not one of XWayland.
run_pkgs=(fluid-soundfont-gm fonts-wqy-microhei qt6-wayland)
# PipeWire as Debian 12's desktop runs it (scripts/with-pipewire.sh); its session manager
# needs a D-Bus session bus, which dbus-daemon gives.
test_pkgs=(jackd2 pulseaudio pulseaudio-utils xvfb xauth xdotool x11-utils imagemagick sox libqt6test6
  dpkg-dev file appstream desktop-file-utils x11-xkb-utils weston
  pipewire wireplumber pipewire-pulse pipewire-jack dbus-daemon)

pkgs=("${build_pkgs[@]}" "${run_pkgs[@]}")
[ "$mode" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
