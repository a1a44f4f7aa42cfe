#!/usr/bin/env bash
# The installed program: `cmake --install` into a scratch prefix, then bin/vornic (a link)
# started from an unrelated working directory must find its three data files (no message
# box at start-up), show its window, and end when "Power" is clicked.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   installed.sh <cmake> <build dir>
set -euo pipefail

cmake=$1
build=$2

fail() {
  echo "e2e: FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-install.XXXXXX")
vornic_pid=""
cleanup() {
  if [ -n "$vornic_pid" ]; then
    kill "$vornic_pid" 2>/dev/null || true
    wait "$vornic_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what within $seconds s"
    sleep 0.05
  done
}

"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
link="$work/prefix/bin/vornic"
[ -L "$link" ] || fail "bin/vornic is not a symbolic link"
target=$(readlink -f "$link")
dir=$(dirname "$target")
for file in tdhao.txt genmidi.txt haap.txt; do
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
find_window() { window=$(xdotool search --onlyvisible --name '^Vornic电子琴1\.1$' 2>/dev/null | head -n1); [ -n "$window" ]; }
wait_for 15 "vornic window" find_window
if xdotool search --onlyvisible --name '^Vornic$' >/dev/null 2>&1; then
  fail "a message box is open at start-up (a data file not found?)"
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((Y + HEIGHT - 228))
xdotool mousemove $((X + 6300 / 15)) $((top + 300 / 15)) click 1
exited() { ! kill -0 "$vornic_pid" 2>/dev/null; }
wait_for 10 "program to end after Power" exited
status=0
wait "$vornic_pid" || status=$?
vornic_pid=""
[ "$status" -eq 0 ] || fail "vornic exited with status $status: $(cat "$work/vornic.log")"
echo "e2e: PASS"
