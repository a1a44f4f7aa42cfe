#!/usr/bin/env bash
# The installed program: `cmake --install` into a scratch prefix, then bin/vornic (a link)
# started from an unrelated working directory must find its three data files (no message
# box at start-up), show its window, and end when "Power" is clicked.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   installed.sh <cmake> <build dir>
set -euo pipefail

cmake=$1
build=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-install.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
trap 'stop_vornic; rm -rf "$work"' EXIT

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
link="$work/prefix/bin/vornic"
[ -L "$link" ] || fail "bin/vornic is not a symbolic link"
target=$(readlink -f "$link")
dir=$(dirname "$target")
for file in tdhao.txt genmidi.txt haap.txt libvornic_devices.so; do
  [ -f "$dir/$file" ] || fail "$file is not installed beside the executable ($dir)"
done
for file in share/applications/vornic.desktop share/icons/hicolor/scalable/apps/vornic.svg \
            share/icons/hicolor/64x64/apps/vornic.png; do
  [ -f "$work/prefix/$file" ] || fail "$file is not installed"
done
grep -qx 'Exec=vornic' "$work/prefix/share/applications/vornic.desktop" ||
  fail "the desktop entry does not start vornic"

mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec "$link") >"$work/vornic.log" 2>&1 &
vornic_pid=$!
await_window
power_off
echo "e2e: PASS"
