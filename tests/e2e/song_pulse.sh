#!/usr/bin/env bash
# The real program in a real X server playing through the built-in synthesizer into a
# PulseAudio null sink: a click on "演奏家Selka" must sound the first notes of haap.txt at
# the song's transposition, as recorded from the sink's monitor.
# Usage (under scripts/with-xvfb.sh and scripts/with-pulse.sh):
#   song_pulse.sh <vornic executable> <note_follow executable> <soundfont> [<artifact dir>]
set -euo pipefail

vornic=$1
note_follow=$2
soundfont=$3
artifacts=${4:-}
rate=48000

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-song.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
trap 'stop_vornic; rm -rf "$work"' EXIT

"$vornic" >"$work/vornic.log" 2>&1 &
vornic_pid=$!
await_window

# The synthesizer's stream is open from start-up, so the monitor already delivers audio.
stream_playing() { pactl list short sink-inputs 2>/dev/null | grep -q .; }
wait_for 10 "audio stream from vornic" stream_playing

# Seven seconds from just before the click: E E F G G F E D C, a beat being 600 ms.
seconds=7
parec --latency-msec=20 -d "$VORNIC_PULSE_SINK.monitor" --raw --format=s16le --rate=$rate \
  --channels=2 2>"$work/parec.err" | head -c $((rate * 4 * seconds)) >"$work/song.raw" &
recorder=$!
# Click only once the recording runs, so the first notes are in it.
recording() { [ -s "$work/song.raw" ]; }
wait_for 10 "audio from the sink's monitor" recording
# Command2: left 4440, top 180, 1455 x 255 twips.
xdotool mousemove $(at 5160 300) click 1
wait_for $((seconds + 10)) "end of the recording" bash -c "! kill -0 $recorder 2>/dev/null"
[ "$(stat -c %s "$work/song.raw")" -eq $((rate * 4 * seconds)) ] ||
  fail "recorded $(stat -c %s "$work/song.raw") bytes; parec said: $(cat "$work/parec.err")"
if [ -n "$artifacts" ]; then
  mkdir -p "$artifacts" && cp "$work/song.raw" "$artifacts/song.raw"
fi

# The song's first values 13 13 14 16 16 14 13 11 9 sound keys v + 31 at transposition 32,
# MIDI notes v + 63, on the song's instrument, program 9.
"$note_follow" "$work/song.raw" $rate "$soundfont" 9 76 76 77 79 79 77 76 74 72 ||
  fail "the song's notes were not heard"

# The button is greyed while the song plays; Power still ends the program.
power_off
echo "e2e: PASS"
