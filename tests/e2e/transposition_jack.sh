#!/usr/bin/env bash
# A moved transposition leaves nothing sounding, in a real window: a key clicked and a
# digit typed, the transposition bar moved one step by its right arrow, another key
# clicked and another digit typed. Each second note-off must name the note that sounds,
# at a JACK receiver. The pointer goes round the mute strip's right end, so it mutes nothing.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   transposition_jack.sh <vornic executable> <jack_midi_receiver executable> [<artifact dir>]
set -euo pipefail

vornic=$1
receiver=$2
artifacts=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-transposition.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
trap 'stop_vornic; stop_receiver; rm -rf "$work"' EXIT

start_receiver "$receiver"
start_vornic_on_receiver "$vornic"

# Key 4 (E, 600..855 twips) clicked, then the key of 1 typed: table entry 3, value 17.
xdotool mousemove $(at 700 2300) click 1
xdotool key 10
await_messages 6
# The transposition bar (7440..8475 x 300..555 twips): its right arrow, one step to 37.
round_the_strip_to 600
xdotool mousemove $(at 8400 427) click 1
round_the_strip_to 2300
# Key 7 (G, 1080..1335) clicked, then the key of 2 typed: entry 4, value 19.
xdotool mousemove $(at 1200 2300) click 1
xdotool key 11
expected='B0 00 00
C0 2C
80 24 00
90 28 3F
80 24 00
90 35 3F
80 28 00
90 2C 3F
80 35 00
90 38 3F'
await_messages 10
power_off
expect_record "$expected"
echo "e2e: after the bar moved a step, each path stopped the note it had sounded"
echo "e2e: PASS"
