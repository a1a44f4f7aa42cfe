# Shared by the real-window tests: waiting with a deadline, finding the window and its client
# area, and ending the program through "Power". Source it after setting `work` (a scratch
# directory) and, optionally, `artifacts` (where a failure's screenshot goes).

fail() {
  echo "e2e: FAIL: $*" >&2
  # What the servers and helpers said, when the test has any (see receiver_lib.sh).
  if declare -F describe_failure >/dev/null; then
    describe_failure >&2 || true
  fi
  if [ -n "${artifacts:-}" ] && [ -n "${DISPLAY:-}" ]; then
    mkdir -p "$artifacts"
    import -window root "$artifacts/failure.png" 2>/dev/null &&
      echo "e2e: screen at the failure: $artifacts/failure.png" >&2
  fi
  exit 1
}

# Under `set -e` a command that fails outside a check ends the script without a word; this
# names it first, with the failure's usual report. Only the script's own shell reports: a
# failure inside a command substitution or a pipeline is reported where its status lands.
report_failed_step() {
  [ "$BASHPID" = "$$" ] || return 0
  local where="${BASH_SOURCE[1]##*/} line $3" i
  for ((i = 1; i < ${#FUNCNAME[@]} - 1; i++)); do
    where+=", in ${FUNCNAME[i]} (called from ${BASH_SOURCE[i + 1]##*/} line ${BASH_LINENO[i]})"
  done
  fail "$where: '$2' failed with status $1"
}
set -o errtrace
trap 'report_failed_step $? "$BASH_COMMAND" "$LINENO"' ERR

# Polls a command until it succeeds, for at most the given seconds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no $what within $seconds s"
    sleep 0.05
  done
}

vornic_pid=""
# Stops a program still running at the end of the test.
stop_vornic() {
  if [ -n "$vornic_pid" ]; then
    kill "$vornic_pid" 2>/dev/null || true
    wait "$vornic_pid" 2>/dev/null || true
    vornic_pid=""
  fi
}

readonly main_title='Vornic电子琴1.1'
readonly box_title='Vornic'

# The visible windows of the program whose title is exactly $1. Windows are looked up by the
# program's pid and their titles compared as bytes: a --name pattern with Chinese characters
# depends on the locale (it finds nothing where LANG is unset).
windows_titled() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$vornic_pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w"
  done
  return 0
}

find_window() {
  window=$(windows_titled "$main_title" | head -n1)
  [ -n "$window" ]
}

window_gone() { [ -z "$(windows_titled "$main_title")" ]; }

# Waits for the window and sets `window`, `left` and `top` (the client area's corner). A box
# at start-up (titled with the application's name) would hold the test up, so it fails it.
await_window() {
  locate_window
  if [ -n "$(windows_titled "$box_title")" ]; then
    fail "a message box is open at start-up; program output: $(cat "$work/vornic.log" 2>/dev/null)"
  fi
  wait_for 15 "the end of start-up (a device named in the list, or a box)" start_up_done
}

# Waits for the window and sets left, top (the client area's corner) and width.
locate_window() {
  wait_for 15 "vornic window" find_window
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # With no window manager the window has no frame; the menu bar is the height above the
  # 228-pixel client area.
  left=$X
  top=$((Y + HEIGHT - 228))
  width=$WIDTH
}

# The device part of start-up runs once the window has shown its first frame. Until it has
# opened a device the device list (ComDevies, text from 960,645) is empty and takes no
# choice, and gestures are dropped. It is over once the list names the opened device, or a
# box says why none opened.
device_list_named() {
  local colours
  colours=$(import -window root -crop "80x12+$((left + 64))+$((top + 43))" miff:- 2>/dev/null |
    identify -format %k - 2>/dev/null) || return 1
  [ "${colours:-1}" -gt 1 ]
}
start_up_done() { device_list_named || [ -n "$(windows_titled "$box_title")" ]; }

# A place in the client area given in twips (15 twips a pixel), as xdotool's "x y".
at() { echo "$((left + $1 / 15)) $((top + $2 / 15))"; }

# A move that passes over the mute strip (240..9135 x 1020..1335 twips) mutes every key, and
# the window now sees every move. The tests' own moves between the keys and the controls
# above go round the strip's right end instead, to the height $1 in twips.
round_the_strip_to() {
  local here
  here=$(xdotool getmouselocation --shell | sed -n 's/^Y=//p')
  xdotool mousemove $((left + 9240 / 15)) "$here" mousemove $(at 9240 "$1")
}

# Clicks "Power" (5940,180 735x255) and waits for the program to end with status 0.
power_off() {
  round_the_strip_to 300
  xdotool mousemove $(at 6300 300) click 1
  local exited
  exited() { ! kill -0 "$vornic_pid" 2>/dev/null; }
  wait_for 10 "program to end after Power" exited
  local status=0
  wait "$vornic_pid" || status=$?
  vornic_pid=""
  [ "$status" -eq 0 ] || fail "vornic exited with status $status; output: $(cat "$work/vornic.log")"
}
