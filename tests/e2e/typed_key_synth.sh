#!/usr/bin/env bash
# The real program in a real X server with its built-in synthesizer on the sound server's
# PulseAudio face (PulseAudio itself, or PipeWire's pipewire-pulse): its stream rests corked
# while nothing sounds, a typed "1" is heard at the sink's monitor at its pitch (F3, MIDI
# note 53, on the instrument of start-up), and once the mute strip has stopped the note the
# stream corks again. Then "Power" ends the program.
# Usage (under scripts/with-xvfb.sh and scripts/with-pulse.sh or scripts/with-pipewire.sh):
#   typed_key_synth.sh <vornic executable> <note_pitch executable> [<artifact dir>]
set -euo pipefail

vornic=$1
note_pitch=$2
artifacts=${3:-}
rate=48000
seconds=2

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-typed.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
recorder=""
stop_recorder() {
  if [ -n "$recorder" ]; then
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
  fi
}
trap 'stop_recorder; stop_vornic; rm -rf "$work"' EXIT

describe_failure() {
  echo "e2e: the program's streams:"
  pactl list sink-inputs 2>&1 | grep -E 'Sink Input|application.name|Corked|Latency' |
    sed 's/^/    /'
  if [ -s "$work/vornic.log" ]; then
    echo "e2e: vornic said:"
    tail -n 15 "$work/vornic.log" | sed 's/^/    /'
  fi
}

"$vornic" >"$work/vornic.log" 2>&1 &
vornic_pid=$!
await_window

# The one stream playing into the server, corked or not.
stream_corked() { [ "$(pactl list sink-inputs 2>/dev/null | grep -c 'Corked: yes')" -eq 1 ]; }
stream_playing() { [ "$(pactl list sink-inputs 2>/dev/null | grep -c 'Corked: no')" -eq 1 ]; }
wait_for 10 "corked stream from vornic with nothing played" stream_corked

# A fixed length from just before the key: parec loses its tail when interrupted.
timeout 30 parec --latency-msec=20 -d "$VORNIC_PULSE_SINK.monitor" --raw --format=s16le \
  --rate=$rate --channels=2 2>"$work/parec.err" |
  head -c $((rate * 4 * seconds)) >"$work/key.raw" &
recorder=$!
recording() { [ -s "$work/key.raw" ]; }
wait_for 10 "audio from the sink's monitor" recording

# Typed with the pointer resting over a white key (no window manager gives the focus), reached
# from below, so that it never passes over the mute strip.
xdotool mousemove $(at 700 2300)
xdotool key 1
wait_for 10 "uncorked stream with the note sounding" stream_playing
recorded() { ! kill -0 "$recorder" 2>/dev/null; }
wait_for $((seconds + 10)) "end of the recording" recorded
recorder=""
[ "$(stat -c %s "$work/key.raw")" -eq $((rate * 4 * seconds)) ] ||
  fail "recorded $(stat -c %s "$work/key.raw") bytes; parec said: $(cat "$work/parec.err")"
if [ -n "$artifacts" ]; then
  mkdir -p "$artifacts" && cp "$work/key.raw" "$artifacts/typed_key.raw"
fi
"$note_pitch" "$work/key.raw" $rate 174.61 || fail "the typed key was not heard at its pitch"

# Onto the mute strip (240..9135 x 1020..1335 twips): every key stops, and once the release
# has died away nothing sounds.
xdotool mousemove $(at 4000 1170)
wait_for 10 "corked stream after the mute strip stopped the note" stream_corked
echo "e2e: the stream corked again after the note"

power_off
echo "e2e: PASS"
