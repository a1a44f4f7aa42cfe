#!/usr/bin/env bash
# The real program in a real X server, driven with xdotool: choose a JACK receiver's port
# in the device list, drag across three keys and type a digit; the receiver must get
# exactly the expected messages. Then "Power" must end the program promptly.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   window_jack.sh <vornic executable> <jack_midi_receiver executable> [<artifact dir>]
set -euo pipefail

vornic=$1
receiver=$2
artifacts=${3:-}
client=vornic-e2e

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-e2e.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
receiver_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  stop_vornic
  if [ -n "$receiver_pid" ]; then
    kill "$receiver_pid" 2>/dev/null || true
    wait "$receiver_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The receiver runs until its stdin ends: a FIFO held open on fd 3.
mkfifo "$work/receiver.in"
"$receiver" "$client" <"$work/receiver.in" >"$work/received" 2>"$work/receiver.err" &
receiver_pid=$!
exec 3>"$work/receiver.in"
wait_for 10 "'ready' from the receiver" grep -qx ready "$work/received"

# Started from another working directory: the data files must be found beside the program.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec "$vornic") >"$work/vornic.log" 2>&1 &
vornic_pid=$!

await_window
echo "e2e: window $window at $X,$Y size ${WIDTH}x$HEIGHT; client area at $left,$top"
[ "$width" -eq 623 ] || fail "window is $WIDTH pixels wide, not 623"

received_lines() { grep -vx ready "$work/received" || true; }

# Choose the receiver's port: open ComDevies (Frame1 240,420 + 660,180) and type its name.
# The popup takes the keys, so they play nothing.
xdotool mousemove $(at $((240 + 660 + 1500)) $((420 + 180 + 150))) click 1
popup_open() { [ "$(xdotool search --onlyvisible --class vornic 2>/dev/null | wc -l)" -gt 1 ]; }
wait_for 5 "device list popup" popup_open
xdotool type --delay 30 "$client"
xdotool key Return
popup_closed() { ! popup_open; }
wait_for 5 "device list popup to close" popup_closed
[ -z "$(received_lines)" ] || fail "choosing a device sent messages: $(received_lines)"

# Drag from key 4 (E) over key 5 (F) to key 7 (G), low on the white keys.
y=2300
xdotool mousemove $(at 700 $y) mousedown 1
xdotool mousemove $(at 950 $y)
xdotool mousemove $(at 1190 $y)
xdotool mouseup 1
# A digit typed into the window (the pointer stays over it: no window manager gives focus).
xdotool key 1

expected='80 24 00
90 28 3F
80 28 00
90 29 3F
80 29 00
90 2B 3F
80 24 00
90 35 3F'
count_reached() { [ "$(received_lines | wc -l)" -ge 8 ]; }
wait_for 5 "8 messages at the receiver (got: $(received_lines | tr '\n' ','))" count_reached
sleep 0.2  # anything extra would arrive right behind
if [ "$(received_lines)" != "$expected" ]; then
  fail "the receiver got:
$(received_lines)
expected:
$expected"
fi
echo "e2e: the receiver got the 8 expected messages"
if [ -n "$artifacts" ]; then
  mkdir -p "$artifacts"
  import -window root "$artifacts/window_jack.png" && echo "e2e: screenshot $artifacts/window_jack.png"
fi

# "Power" (5940,180 735x255) closes the window and ends the program.
start_ns=$(date +%s%N)
xdotool mousemove $(at 6300 300) click 1
window_gone() { ! xdotool search --onlyvisible --name '^Vornic电子琴1\.1$' >/dev/null 2>&1; }
wait_for 5 "window to close" window_gone
hidden_ms=$((($(date +%s%N) - start_ns) / 1000000))
exited() { ! kill -0 "$vornic_pid" 2>/dev/null; }
wait_for 10 "program to end" exited
status=0
wait "$vornic_pid" || status=$?
vornic_pid=""
ended_ms=$((($(date +%s%N) - start_ns) / 1000000))
echo "e2e: window hidden ${hidden_ms} ms and program ended ${ended_ms} ms after the click on Power"
[ "$status" -eq 0 ] || fail "vornic exited with status $status; output: $(cat "$work/vornic.log")"
[ -z "$(received_lines | tail -n +9)" ] || fail "messages after the gestures: $(received_lines | tail -n +9)"
echo "e2e: PASS"
