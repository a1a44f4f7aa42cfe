#!/usr/bin/env bash
# The program's options on the real binary: --version and --help answer without a display;
# --device opens a JACK receiver's port at start-up, so the start-up messages reach it;
# an unknown --device name shows one box, and the window then opens on the first entry;
# arguments it does not know are named on standard error, and the window opens as without them.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   command_line.sh <vornic executable> <jack_midi_receiver executable> <version> [<artifact dir>]
set -euo pipefail

vornic=$1
receiver=$2
version=$3
artifacts=${4:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-e2e.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
trap 'stop_vornic; stop_receiver; rm -rf "$work"' EXIT

# No display at all: these two must not need one.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$vornic" --version 2>&1) || fail "--version failed: $out"
[ "$out" = "Vornic $version" ] || fail "--version printed '$out', not 'Vornic $version'"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$vornic" --help 2>&1) || fail "--help failed: $out"
grep -q -- '--device <NAME>' <<<"$out" || fail "--help does not describe --device: $out"
echo "e2e: --version and --help answer without a display"

start_receiver "$receiver"
port="$client:in"

# Named at start-up: the receiver gets start-up's bank select and program change, and
# nothing is chosen by hand.
start_vornic_on_receiver "$vornic"
[ "$(received_lines)" = $'B0 00 00\nC0 2C' ] ||
  fail "start-up with --device sent: $(received_lines | tr '\n' ',')"
power_off
expect_record $'B0 00 00\nC0 2C'
echo "e2e: --device \"$port\" opened the port at start-up"

# An unknown name: one box before the window shows; once it is closed, the window opens on
# the list's first entry (the built-in synthesizer), so the receiver gets nothing.
rm -f "$work/receiver.in" "$work/received"
start_receiver "$receiver"
"$vornic" --device "no such device" >"$work/vornic.log" 2>&1 &
vornic_pid=$!
box_open() { [ -n "$(windows_titled "$box_title")" ]; }
wait_for 15 "box for the unknown device name" box_open
box=$(windows_titled "$box_title" | head -n1)
xdotool windowfocus --sync "$box" key Return
box_closed() { ! box_open; }
wait_for 5 "box to close" box_closed
await_window
power_off
expect_record ""
echo "e2e: an unknown --device name gave one box and the first entry"

# What a launcher may pass: named in one line, and start-up goes on as without it, on the
# list's first entry.
rm -f "$work/receiver.in" "$work/received"
start_receiver "$receiver"
"$vornic" --some-flag -x %U file.mid >"$work/vornic.log" 2>&1 &
vornic_pid=$!
await_window
power_off
expect_record ""
grep -qx 'vornic: ignoring what it does not know: --some-flag -x %U file.mid' "$work/vornic.log" ||
  fail "the unknown arguments were not named as expected: $(cat "$work/vornic.log")"
echo "e2e: arguments it does not know were named and left"
echo "e2e: PASS"
