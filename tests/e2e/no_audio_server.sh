#!/usr/bin/env bash
# No audio server at all: PulseAudio, JACK and ALSA all point at nothing (a PulseAudio server
# does run beside the test, so the program must really go where its environment says). The
# built-in synthesizer then cannot sound: start-up shows exactly one box saying so before the
# window first shows, the window is there once it is closed, no second box follows, and Power
# ends the program.
# Usage (under scripts/with-xvfb.sh and scripts/with-pulse.sh):
#   no_audio_server.sh <vornic executable> [<artifact dir>]
set -euo pipefail

vornic=$1
artifacts=${2:+$2/no_audio_server}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-noaudio.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/fault_lib.sh"
trap 'stop_vornic; rm -rf "$work"' EXIT

# An empty ALSA configuration defines no "default" device (nor a sequencer): this holds on a
# machine with a sound card too. libpulse does not spawn a server for an explicit address.
: >"$work/alsa.conf"
env PULSE_SERVER="unix:$work/no-such-socket" \
  JACK_DEFAULT_SERVER="vornic-none-$$" JACK_NO_START_SERVER=1 \
  ALSA_CONFIG_PATH="$work/alsa.conf" \
  "$vornic" >"$work/vornic.log" 2>&1 &
vornic_pid=$!

wait_for 15 "start-up box saying the synthesizer has no audio output" box_open
# Start-up runs before the window first shows: the box is the only window to be seen.
[ -z "$(windows_titled "$main_title")" ] ||
  fail "the main window is visible while the start-up box is open"
close_the_only_box "start-up"
await_window
# Start-up has said it once; nothing more is open once the window takes a click.
expect_no_box
echo "e2e: one box at start-up, before the window, then the window"
power_off
echo "e2e: PASS"
