#!/usr/bin/env bash
# The top row played by place under another keyboard layout: the 17 places (by X11 key
# code) pressed one after another must play the notes that a US keyboard plays there,
# read from the scale table beside the program, at a JACK receiver.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   top_row_places_jack.sh <xkb layout> <vornic executable> <jack_midi_receiver executable>
#                          [<artifact dir>]
set -euo pipefail

layout=$1
vornic=$2
receiver=$3
artifacts=${4:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-places.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
trap 'stop_vornic; stop_receiver; rm -rf "$work"' EXIT

setxkbmap "$layout" || fail "setxkbmap $layout failed"
echo "e2e: keyboard layout $(setxkbmap -query | awk '$1 == "layout:" { print $2 }')"

# The places in the row's order, as key codes: Esc, the key left of 1, 1 .. 0, the two keys
# right of 0, the key above (or left of) Enter, Backspace, Enter. With the start-up layout
# of the row's end (Backspace before \) and range 1, they play table entries 1 .. 14, 16,
# 15 and 17. xdotool takes a number as a key code, except a single digit, which it takes as
# the character: Esc (code 9) goes by its name, which is the same on every layout.
codes=(Escape 49 10 11 12 13 14 15 16 17 18 19 20 21 51 22 36)
entries=(1 2 3 4 5 6 7 8 9 10 11 12 13 14 16 15 17)
read -r -a table <<<"$(tr ',\r\n' '   ' <"$(dirname "$vornic")/tdhao.txt")"
expected=$'B0 00 00\nC0 2C'
previous=36  # the first key stops value 0 at transposition 36
for entry in "${entries[@]}"; do
  note=$((table[entry] + 36))
  expected+=$(printf '\n80 %02X 00\n90 %02X 3F' "$previous" "$note")
  previous=$note
done

start_receiver "$receiver"
start_vornic_on_receiver "$vornic"
# The pointer rests over the window (above the strip), which gives it the keys with no
# window manager.
xdotool mousemove $(at 4000 200)
for code in "${codes[@]}"; do
  xdotool key "$code"
done
count=$(echo "$expected" | wc -l)
await_messages "$count"
power_off
expect_record "$expected"
echo "e2e: the 17 places played the US keyboard's $((count - 2)) messages under layout $layout"
echo "e2e: PASS"
