#!/usr/bin/env bash
# The real program in a real X server, driven with xdotool: choose a JACK receiver's port
# in the device list, drag across three keys and type a digit; the receiver must get
# exactly the expected messages. Then "Power" must hide the window at once and end the
# program promptly.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   window_jack.sh <vornic executable> <jack_midi_receiver executable> [<artifact dir>]
set -euo pipefail

vornic=$1
receiver=$2
artifacts=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-e2e.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
trap 'stop_vornic; stop_receiver; rm -rf "$work"' EXIT

start_receiver "$receiver"

# Started from another working directory: the data files must be found beside the program.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec "$vornic") >"$work/vornic.log" 2>&1 &
vornic_pid=$!

await_window
echo "e2e: window $window at $X,$Y size ${WIDTH}x$HEIGHT; client area at $left,$top"
[ "$width" -eq 623 ] || fail "window is $WIDTH pixels wide, not 623"

choose_receiver_port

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
await_messages 8
[ "$(received_lines | head -n 8)" = "$expected" ] ||
  fail "the receiver got:
$(received_lines)
expected:
$expected"
echo "e2e: the receiver got the 8 expected messages"
if [ -n "$artifacts" ]; then
  mkdir -p "$artifacts"
  import -window root "$artifacts/window_jack.png" && echo "e2e: screenshot $artifacts/window_jack.png"
fi

# "Power" (5940,180 735x255) closes the window and ends the program. The window goes from
# the screen before the device is closed, which may take the audio server a while.
round_the_strip_to 300
start_ns=$(date +%s%N)
xdotool mousemove $(at 6300 300) click 1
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
[ "$hidden_ms" -le 1000 ] || fail "the window took $hidden_ms ms to hide after Power (at most 1000)"
# Nothing more was sent on the way out.
expect_record "$expected"
echo "e2e: PASS"
