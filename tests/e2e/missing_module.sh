#!/usr/bin/env bash
# The program without its sound module beside it (a broken install): the window still opens,
# start-up shows exactly one box (the no-device box, with the loader's reason), no second
# box follows, and Power ends the program.
# Usage (under scripts/with-xvfb.sh and scripts/with-pulse.sh):
#   missing_module.sh <vornic executable> [<artifact dir>]
set -euo pipefail

vornic=$1
artifacts=${2:+$2/missing_module}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-nomodule.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/fault_lib.sh"
trap 'stop_vornic; rm -rf "$work"' EXIT

# The executable and its data files, and nothing else.
dir=$(dirname "$vornic")
cp "$vornic" "$dir/tdhao.txt" "$dir/genmidi.txt" "$dir/haap.txt" "$work/"
[ ! -e "$work/libvornic_devices.so" ] || fail "the module was copied too"
"$work/vornic" >"$work/vornic.log" 2>&1 &
vornic_pid=$!

wait_for 15 "start-up box saying no device was found" box_open
close_the_only_box "start-up"
locate_window
# The device list is empty and opens no popup: the instrument list's shows that the window
# answers, and that no box came after the first.
xdotool mousemove $(at $((240 + 4500 + 900)) $((420 + 180 + 150))) click 1
wait_for 10 "instrument list popup (the window does not answer)" popup_or_box
box_open && fail "a second box: $(box_count) open"
xdotool key Escape
wait_for 5 "instrument list popup to close" only_main_window
echo "e2e: one box at start-up, then the window"
power_off
echo "e2e: PASS"
