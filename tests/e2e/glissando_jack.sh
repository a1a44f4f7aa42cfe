#!/usr/bin/env bash
# A fast glissando in the real program: the pointer pressed on key 4 and thrown to key 16 in
# big jumps, with no pause between the movements, low on the white keys. Every white key
# from 4 to 16 must sound at a JACK receiver in order, each once, however the movements
# arrive (one by one, or merged by a busy machine).
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   glissando_jack.sh <vornic executable> <jack_midi_receiver executable> [<artifact dir>]
set -euo pipefail

vornic=$1
receiver=$2
artifacts=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-glissando.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
trap 'stop_vornic; stop_receiver; rm -rf "$work"' EXIT

start_receiver "$receiver"
"$vornic" >"$work/vornic.log" 2>&1 &
vornic_pid=$!
await_window
choose_receiver_port

# Key 4 (E) lies at 600..855 twips, key 16 (E an octave up) at 2280..2535; jumps of 400 to
# 600 twips pass over two or three keys each. One xdotool command: no pause between them.
y=2300
xdotool mousemove $(at 700 $y) mousedown 1 \
  mousemove $(at 1300 $y) mousemove $(at 1700 $y) mousemove $(at 2200 $y) \
  mousemove $(at 2400 $y) mouseup 1

# The first strike's note-off is for key 0 (nothing sounded yet); transposition 36.
expected="80 24 00
90 28 3F"
previous=$((4 + 36))
for key in 5 7 9 11 12 14 16; do
  expected+=$(printf '\n80 %02X 00\n90 %02X 3F' "$previous" $((key + 36)))
  previous=$((key + 36))
done
count=$(echo "$expected" | wc -l)
await_messages "$count"
power_off
expect_record "$expected"
echo "e2e: all $count messages of the glissando from key 4 to key 16, in order"
echo "e2e: PASS"
