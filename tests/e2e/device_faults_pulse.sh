#!/usr/bin/env bash
# The PulseAudio server dies (SIGKILL, as in a crash) while the built-in synthesizer plays the
# song through it. No box interrupts the song, and the window keeps answering. Then:
#   alone      (no JACK server) the song plays on to its end, when its button is enabled
#              again; choosing the built-in synthesizer once more shows exactly one box,
#              which says why nothing can sound;
#   with_jack  (a JACK server runs) choosing the built-in synthesizer during the song finds
#              JACK: its client appears, connected to the server's playback ports, with no
#              box; Power during the song ends the program promptly.
# Power always ends the program with status 0.
# Usage (under scripts/with-xvfb.sh and scripts/with-pulse.sh for alone; under with-xvfb.sh
# and with-jack.sh for with_jack, where the script starts its own PulseAudio through the
# given with-pulse.sh, so that the killed server is that wrapper's to reap):
#   device_faults_pulse.sh alone|with_jack <with-pulse.sh> <vornic executable> [<artifact dir>]
set -euo pipefail

case_name=$1
with_pulse=$2
if [ -z "${VORNIC_PULSE_SINK:-}" ]; then
  exec "$with_pulse" "$0" "$@"
fi
vornic=$3
artifacts=${4:+$4/device_faults_pulse_$case_name}

case $case_name in
  alone) [ -z "${JACK_DEFAULT_SERVER:-}" ] || { echo "alone runs without JACK" >&2; exit 2; } ;;
  with_jack) [ -n "${JACK_DEFAULT_SERVER:-}" ] || { echo "with_jack needs with-jack.sh" >&2; exit 2; } ;;
  *) echo "usage: $0 alone|with_jack <with-pulse.sh> <vornic> [<artifact dir>]" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-pulsefault.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/fault_lib.sh"
trap 'stop_vornic; rm -rf "$work"' EXIT

song_lines=$(grep -c . "$(dirname "$vornic")/haap.txt")
pulse_pid=$(pulse_server_pid)
"$vornic" >"$work/vornic.log" 2>&1 &
vornic_pid=$!
await_window
park_pointer

# The song button (Command2: 4440,180, 1455 x 255 twips) as pixels, to tell when it is
# greyed: the song plays from the click until the button is enabled again.
song_button_face() {
  import -window root -crop "97x17+$((left + 296))+$((top + 12))" rgb:- 2>/dev/null | md5sum
}
enabled_face=$(song_button_face)
song_playing() { [ "$(song_button_face)" != "$enabled_face" ]; }
song_over() { ! song_playing; }

xdotool mousemove $(at 5160 300) click 1
song_start=$SECONDS
park_pointer
wait_for 10 "greyed song button after the click" song_playing
# The song is heard before its server dies.
expect_synth_heard "the song, before PulseAudio died"
kill_server "$pulse_pid"
echo "e2e: PulseAudio killed during the song"
expect_no_box

case $case_name in
  alone)
    # One line every 150 ms: the song's whole length, and time to spare.
    wait_for $((song_lines * 150 / 1000 + 20)) "end of the song ($song_lines lines)" song_over
    echo "e2e: the song played on to its end, $((SECONDS - song_start)) s after its start"
    choose_builtin_synth
    wait_for 10 "box saying why the built-in synthesizer cannot sound" box_open
    close_the_only_box "one device choice"
    expect_no_box
    echo "e2e: one box for the built-in synthesizer with no audio server"
    power_off
    ;;
  with_jack)
    choose_builtin_synth
    # The synthesizer's JACK client is named after the program; its ports connect themselves.
    synth_on_jack() {
      local ports
      ports=$(jack_lsp -c 2>/dev/null) || return 1
      grep -A1 '^vornic:' <<<"$ports" | grep -q 'system:playback'
    }
    wait_for 10 "JACK client of the built-in synthesizer, connected to playback" synth_on_jack
    expect_no_box
    song_playing || fail "the song ended early"
    echo "e2e: the built-in synthesizer found JACK during the song"
    start_ns=$(date +%s%N)
    power_off
    echo "e2e: Power during the song ended the program in $((($(date +%s%N) - start_ns) / 1000000)) ms"
    ;;
esac
echo "e2e: PASS"
