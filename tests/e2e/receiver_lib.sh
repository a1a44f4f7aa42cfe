# Shared by the real-window tests that listen at a JACK receiver: start it, choose its port
# in the device list, read what it got, and stop it so that its record is complete. Source
# it after window_lib.sh; it sets `client` unless the test has.

client=${client:-vornic-e2e}
receiver_pid=""

# Starts the receiver; it runs until its stdin (a FIFO held open on fd 3) ends.
start_receiver() {
  local receiver=$1
  mkfifo "$work/receiver.in"
  "$receiver" "$client" <"$work/receiver.in" >"$work/received" 2>"$work/receiver.err" &
  receiver_pid=$!
  exec 3>"$work/receiver.in"
  wait_for 10 "'ready' from the receiver" grep -qx ready "$work/received"
}

# Starts the program with the receiver's port named at start-up (--device), and waits for
# its window and for start-up's bank select and program change at the receiver.
start_vornic_on_receiver() {
  local vornic=$1
  "$vornic" --device "$client:in" >"$work/vornic.log" 2>&1 &
  vornic_pid=$!
  await_window
  await_messages 2
}

# Ends the receiver and waits for it: it prints what arrived before it stopped, so the
# record is complete afterwards.
stop_receiver() {
  { exec 3>&-; } 2>/dev/null || true
  if [ -n "$receiver_pid" ]; then
    local deadline=$((SECONDS + 10))
    while kill -0 "$receiver_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.02
    done
    kill "$receiver_pid" 2>/dev/null || true
    wait "$receiver_pid" 2>/dev/null || true
    receiver_pid=""
  fi
}

describe_failure() {
  if [ -s "$work/receiver.err" ]; then
    echo "e2e: the receiver said:"
    sed 's/^/    /' "$work/receiver.err"
  fi
  if [ -n "${VORNIC_JACK_LOG:-}" ] && [ -s "$VORNIC_JACK_LOG" ]; then
    echo "e2e: end of the JACK server's log:"
    tail -n 15 "$VORNIC_JACK_LOG" | sed 's/^/    /'
  fi
  if [ -s "$work/vornic.log" ]; then
    echo "e2e: vornic said:"
    tail -n 15 "$work/vornic.log" | sed 's/^/    /'
  fi
}

received_lines() { grep -vx ready "$work/received" || true; }

# Chooses the receiver's port: open ComDevies (Frame1 240,420 + 660,180) and type its name.
# The popup takes the keys, so they play nothing.
popup_open() { [ "$(xdotool search --onlyvisible --pid "$vornic_pid" 2>/dev/null | wc -l)" -gt 1 ]; }
popup_closed() { ! popup_open; }
choose_receiver_port() {
  xdotool mousemove $(at $((240 + 660 + 1500)) $((420 + 180 + 150))) click 1
  wait_for 5 "device list popup" popup_open
  xdotool type --delay 30 "$client"
  xdotool key Return
  wait_for 5 "device list popup to close" popup_closed
  [ -z "$(received_lines)" ] || fail "choosing a device sent messages: $(received_lines)"
  # Down to the keys' height without passing over the mute strip.
  round_the_strip_to 2300
}

# Waits until the receiver holds at least $1 messages.
await_messages() {
  local count=$1 deadline=$((SECONDS + 10))
  until [ "$(received_lines | wc -l)" -ge "$count" ]; do
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "no $count messages at the receiver within 10 s (got: $(received_lines | tr '\n' ','))"
    sleep 0.05
  done
}

# After the program has ended: the receiver's whole record must be exactly $1.
expect_record() {
  stop_receiver
  if [ "$(received_lines)" != "$1" ]; then
    fail "the receiver got:
$(received_lines)
expected:
$1"
  fi
}
