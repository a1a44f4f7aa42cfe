#!/usr/bin/env bash
# Quick passes over the mute strip with no button held, in a real window: a note struck,
# then 20 passes that rest on the strip and go straight back to the key (two movements in
# one xdotool command, no pause: the window system queues them together), then flicks
# from the key past the strip to the lists in one jump and back. Every pass and every flick
# must send the 65 note-offs at a JACK receiver, however the movements arrive.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   strip_passes_jack.sh <vornic executable> <jack_midi_receiver executable> [<artifact dir>]
set -euo pipefail

vornic=$1
receiver=$2
artifacts=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-strip.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
trap 'stop_vornic; stop_receiver; rm -rf "$work"' EXIT

start_receiver "$receiver"
start_vornic_on_receiver "$vornic"

# Key 12 (C, 1800..2055 twips) low on the white key; the strip (240..9135 x 1020..1335);
# the lists' frame above it (240..6675 x 420..975).
key=$(at 1900 2300)
strip=$(at 4000 1150)
lists=$(at 3000 700)
mute=""
for note in $(seq 36 100); do
  mute+=$(printf '\n80 %02X 00' "$note")
done

# The pointer comes in from outside the window straight onto the key: nothing crossed.
xdotool mousemove $key
xdotool click 1
expected=$'B0 00 00\nC0 2C\n80 24 00\n90 30 3F'
await_messages 4

# Each pass must bring its own 65: a short count names the pass that sent none.
received_at_least() { [ "$(received_lines | wc -l)" -ge "$1" ]; }
passes=20
for pass in $(seq "$passes"); do
  xdotool mousemove $strip mousemove $key
  expected+=$mute
  wait_for 10 "65 note-offs from pass $pass of $passes" received_at_least $((4 + 65 * pass))
done
echo "e2e: $passes passes strip-then-key each sent the 65 note-offs"

# Flicks in one jump: key to lists, lists to key, key to lists (where Power is reached
# without crossing the strip again).
for place in "$lists" "$key" "$lists"; do
  xdotool mousemove $place
  expected+=$mute
done
count=$(echo "$expected" | wc -l)
await_messages "$count"
power_off
expect_record "$expected"
echo "e2e: three flicks across the strip each sent them too; $count messages in all, in order"
echo "e2e: PASS"
