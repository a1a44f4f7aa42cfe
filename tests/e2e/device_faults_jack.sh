#!/usr/bin/env bash
# The JACK server dies (SIGKILL, as in a crash) while the program sends to a receiver's port:
#   drag            in the middle of a drag across the keys;
#   mute_strip      while the pointer sweeps over the mute strip, 65 note-offs a move;
#   stalled_server  after it stopped (SIGSTOP), while such sweeps go on until RtMidi's buffer
#                   is full: the port stops waiting for room after a moment and refuses them;
#                   the server dies afterwards, under the box.
# The refused gesture shows exactly one box, whatever number of its messages were refused; the
# window still answers, the built-in synthesizer chosen afterwards is heard at a PulseAudio
# null sink, and Power ends the program with status 0.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh; the script starts its own
# PulseAudio through the given with-pulse.sh, inside JACK's wrapper, so that JACK's wrapper
# stays the one that reaps the killed server):
#   device_faults_jack.sh drag|mute_strip|stalled_server <with-pulse.sh> <vornic executable>
#                         <jack_midi_receiver executable> [<artifact dir>]
set -euo pipefail

case_name=$1
with_pulse=$2
if [ -z "${VORNIC_PULSE_SINK:-}" ]; then
  exec "$with_pulse" "$0" "$@"
fi
vornic=$3
receiver=$4
artifacts=${5:+$5/device_faults_jack_$case_name}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-faults.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
source "$(dirname "$0")/fault_lib.sh"
mover_pid=""
# The mover ends after its current xdotool command, so no move of it comes later.
stop_mover() {
  rm -f "$work/moving"
  if [ -n "$mover_pid" ]; then
    wait "$mover_pid" 2>/dev/null || true
    mover_pid=""
  fi
}
trap 'stop_mover; xdotool mouseup 1 2>/dev/null || true; stop_vornic; stop_receiver; rm -rf "$work"' EXIT

jackd_pid=$(jack_server_pid)
start_receiver "$receiver"
# Start-up's bank select and program change arrive: the port is open and carries messages.
start_vornic_on_receiver "$vornic"

# The receiver, a JACK client like the program's port, leaves once libjack has told it that
# the server went away; the program's own client hears it at the same moment.
server_gone_for_clients() { ! kill -0 "$receiver_pid" 2>/dev/null; }

y_keys=2300       # low on the white keys
y_strip=1170      # the mute strip: 240,1020, 8895 x 315 twips
white_key_x() { echo $((120 + 240 * $1 + 120)); }

case $case_name in
  drag)
    # Press on key 4 (E) and move to key 5 (F): two strikes reach the receiver.
    xdotool mousemove $(at "$(white_key_x 2)" $y_keys) mousedown 1
    xdotool mousemove $(at "$(white_key_x 3)" $y_keys)
    await_messages 6
    kill_server "$jackd_pid"
    wait_for 10 "word from the receiver that the server died" server_gone_for_clients
    # Go on dragging over the next white keys: each key reached is a gesture whose note-off
    # and note-on are refused. The first refused one shows its box.
    ordinal=4
    until box_open; do
      [ $ordinal -lt 30 ] || fail "no box after dragging over $((ordinal - 4)) keys past the server's death"
      xdotool mousemove $(at "$(white_key_x $ordinal)" $y_keys)
      ordinal=$((ordinal + 1))
      deadline=$((SECONDS + 2))
      until box_open || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
    done
    echo "e2e: a box after dragging over $((ordinal - 4)) key(s) past the server's death"
    # The box is modal: more moves and the release reach no key.
    xdotool mousemove $(at "$(white_key_x $ordinal)" $y_keys)
    xdotool mousemove $(at "$(white_key_x $((ordinal + 1)))" $y_keys)
    xdotool mouseup 1
    ;;
  mute_strip)
    # Each move over the strip sends 65 note-offs; a mover sweeps to and fro without pause,
    # and the server dies in the middle of that stream.
    xdotool mousemove $(at 2000 $y_strip)
    await_messages $((2 + 65))
    touch "$work/moving"
    (
      while [ -e "$work/moving" ]; do
        xdotool mousemove $(at 3000 $y_strip) mousemove $(at 6000 $y_strip)
      done
    ) &
    mover_pid=$!
    await_messages $((2 + 65 * 4))
    kill_server "$jackd_pid"
    wait_for 10 "word from the receiver that the server died" server_gone_for_clients
    await_refusal_box "the refused note-offs"
    stop_mover
    received=$(received_lines | wc -l)
    echo "e2e: a box after $(((received - 2) / 65)) whole sweep(s) over the strip reached the receiver"
    ;;
  stalled_server)
    # A stopped server drains nothing: some 2300 note-offs (36 moves) fill RtMidi's buffer
    # of 16 KiB, and RtMidi's JACK client would wait for room without end. The port waits for
    # room no more than a moment, so the box comes while the server is still stopped. The
    # sweeps go on until it does: Qt merges moves that arrive back to back, and of a hundred
    # moves a busy sanitizer build took 41 as its own, so no fixed number of them is sure to
    # fill the buffer.
    xdotool mousemove $(at 2000 $y_strip)
    await_messages $((2 + 65))
    kill -STOP "$jackd_pid"
    sweeps=0
    deadline=$((SECONDS + 20))
    until box_open || [ $SECONDS -ge $deadline ]; do
      xdotool mousemove $(at 3000 $y_strip) mousemove $(at 6000 $y_strip)
      sweeps=$((sweeps + 1))
    done
    await_refusal_box "the note-offs that waited for the stopped server ($sweeps sweeps)"
    echo "e2e: a box after $sweeps sweep(s) over the strip with the server stopped"
    kill_server "$jackd_pid"
    wait_for 10 "word from the receiver that the server died" server_gone_for_clients
    ;;
  *)
    echo "usage: $0 drag|mute_strip|stalled_server <with-pulse.sh> <vornic> <receiver> [<artifact dir>]" >&2
    exit 2
    ;;
esac

close_the_only_box "one refused gesture"
# The refused gesture's other messages (up to 64 more note-offs) went on after the box had
# closed; a second box from them would be open before the window takes the next click.
expect_no_box
echo "e2e: one box for the refused gesture; the window answers"

# The built-in synthesizer: closing the dead port and opening the synthesizer is no fault.
choose_builtin_synth
expect_no_box
expect_synth_heard "after the JACK server died"
power_off
echo "e2e: PASS"
