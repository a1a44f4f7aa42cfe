# Shared by the tests that take a sound server away under the running program: finding the
# server of this test, the program's message boxes (counted and closed), proof that no box
# is open while the window still answers, choosing the built-in synthesizer, and hearing it
# at the PulseAudio null sink. Source it after window_lib.sh.

# The pid of the test's own server: a process of that name with an argument that is exactly
# (or, with "part", contains) the given text. The test's servers carry names and sockets of
# their own, so no other server on the machine matches.
server_pid() {
  local command=$1 how=$2 text=$3 proc args found=""
  for proc in /proc/[0-9]*; do
    [ "$(cat "$proc/comm" 2>/dev/null)" = "$command" ] || continue
    # Read whole before matching: grep -q leaving early would break the pipe.
    args=$(tr '\0' '\n' <"$proc/cmdline" 2>/dev/null) || continue
    if [ "$how" = exact ]; then
      grep -qxF -- "$text" <<<"$args" || continue
    else
      grep -qF -- "$text" <<<"$args" || continue
    fi
    found="$found ${proc#/proc/}"
  done
  # shellcheck disable=SC2086
  set -- $found
  [ $# -eq 1 ] || fail "found $# processes '$command' with '$text' (pids:$found), not one"
  echo "$1"
}

jack_server_pid() { server_pid jackd exact "$JACK_DEFAULT_SERVER"; }
pulse_server_pid() { server_pid pulseaudio part "socket=${PULSE_SERVER#unix:}"; }

# SIGKILL, as a crash would end it; the wrapper that started it reaps it.
kill_server() {
  local pid=$1
  kill -KILL "$pid"
  gone() { [ ! -e "/proc/$pid" ] || [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ]; }
  wait_for 5 "death of server $pid" gone
}

# The program's message boxes: the list popups carry the application's name as their title
# too, but only a box is a dialog.
boxes() {
  local w
  for w in $(windows_titled "$box_title"); do
    [[ "$(xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null)" == *_NET_WM_WINDOW_TYPE_DIALOG* ]] &&
      echo "$w"
  done
  return 0
}
box_count() { boxes | wc -l; }
box_open() { [ "$(box_count)" -gt 0 ]; }

# The pointer leaves the window first: when a box closes, Qt may give the widget under the
# pointer a move of its own, which over a key or the mute strip would be a new gesture.
park_pointer() { xdotool mousemove 900 700; }

# Closes the one open box with Return; fails when more than one is open.
close_box() {
  local open
  open=$(boxes)
  [ "$(grep -c . <<<"$open")" -eq 1 ] || fail "$(grep -c . <<<"$open") boxes are open at once"
  park_pointer
  xdotool windowfocus --sync "$open" key Return
  closed() { ! grep -qx "$open" <<<"$(windows_titled "$box_title")"; }
  wait_for 5 "box to close after Return" closed
}

# Waits for the box of a refused gesture. When none comes, a click on the device list tells a
# program that hangs (no popup: its one thread is held somewhere) from one that said nothing.
await_refusal_box() {
  local what=$1 deadline=$((SECONDS + 10))
  until box_open; do
    if [ $SECONDS -ge $deadline ]; then
      local main_thread answered=no
      main_thread=$(awk '{print "state " $3 ", " $14 " ticks in user mode"}' \
        "/proc/$vornic_pid/task/$vornic_pid/stat" 2>/dev/null)
      xdotool mousemove $(at $device_list_at) click 1
      deadline=$((SECONDS + 5))
      until [ $SECONDS -ge $deadline ]; do
        popup_or_box && { answered=yes; break; }
        sleep 0.05
      done
      [ $answered = yes ] || fail "no box for $what within 10 s, and no answer to a click in" \
        "5 s more: the program hangs (its main thread: $main_thread)"
      fail "no box for $what within 10 s; the window answers"
    fi
    sleep 0.05
  done
}

# Device list (ComDevies: Frame1 240,420 + 660,180, 2835 x 300 twips).
readonly device_list_at="$((240 + 660 + 1500)) $((420 + 180 + 150))"

# Beside the window: a list's popup or a box.
visible_windows() { xdotool search --onlyvisible --pid "$vornic_pid" 2>/dev/null | wc -l; }
popup_or_box() { [ "$(visible_windows)" -gt 1 ]; }
only_main_window() { [ "$(visible_windows)" -eq 1 ]; }

# Opens the device list's popup. Input is handled in order, so whatever the handlers before
# the click were going to show is on the screen before the popup can open: a box then
# instead of the popup is one more box than the test allows.
open_device_list() {
  xdotool mousemove $(at $device_list_at) click 1
  wait_for 10 "device list popup (the window does not answer)" popup_or_box
  box_open && fail "a message box is open where none may be: $(box_count) box(es)"
  return 0
}

# Proves the window answers and that no box is open, then leaves it as it was.
expect_no_box() {
  open_device_list
  xdotool key Escape
  wait_for 5 "device list popup to close" only_main_window
  park_pointer
}

# Chooses the list's first entry, the built-in synthesizer, as a user would: the popup takes
# Home and Return. Returns once the popup has closed; a box the choice shows may come a moment
# later, so a caller that allows none then calls expect_no_box.
choose_builtin_synth() {
  open_device_list
  xdotool key Home Return
  settled() { only_main_window || box_open; }
  wait_for 10 "device list popup to close" settled
}

# Holds key 12 (C) down while 1.5 s of the null sink's monitor is recorded, and fails unless
# the recording holds sound: the built-in synthesizer is heard. The monitor only delivers
# while a stream plays (and a stream may rest until a note comes), so the key goes down
# first; a synthesizer that opened no stream fails at the deadline.
expect_synth_heard() {
  local what=$1 rate=48000 bytes=$((48000 * 4 * 3 / 2))
  rm -f "$work/heard.raw"
  timeout 15 parec --latency-msec=20 -d "$VORNIC_PULSE_SINK.monitor" --raw --format=s16le \
    --rate=$rate --channels=2 2>"$work/parec.err" | head -c $bytes >"$work/heard.raw" &
  local recorder=$!
  xdotool mousemove $(at 2990 2300) mousedown 1
  recorded() { ! kill -0 "$recorder" 2>/dev/null; }
  wait_for 10 "1.5 s of audio at the null sink's monitor ($what)" recorded
  xdotool mouseup 1
  park_pointer
  [ "$(stat -c %s "$work/heard.raw")" -eq $bytes ] ||
    fail "recorded $(stat -c %s "$work/heard.raw") bytes ($what); parec said: $(cat "$work/parec.err")"
  local peak
  peak=$(sox -t raw -r $rate -e signed -b 16 -c 2 "$work/heard.raw" -n stat 2>&1 |
    awk '/^Maximum amplitude/ {print $3}')
  [ -n "$peak" ] || fail "sox could not read the recording ($what)"
  # Silence is 0 here, or a bit or two of dither; a note is hundreds of times more.
  awk -v p="$peak" 'BEGIN { exit !(p >= 0.003) }' ||
    fail "the built-in synthesizer was not heard ($what): peak $peak"
  echo "e2e: the built-in synthesizer was heard ($what): peak $peak"
}

# Keeps a picture of the open box among the artifacts, checks that it is the only one, and
# closes it. Usage: close_the_only_box "what brought it up"
close_the_only_box() {
  if [ -n "$artifacts" ]; then
    mkdir -p "$artifacts"
    import -window root "$artifacts/box.png" 2>/dev/null || true
  fi
  [ "$(box_count)" -eq 1 ] || fail "$(box_count) boxes for $1"
  close_box
}
