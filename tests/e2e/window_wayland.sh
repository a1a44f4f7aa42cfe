#!/usr/bin/env bash
# The real program as a native Wayland client of a private Weston. It must show (its surface
# mapped in the compositor's scene graph), keep its fixed size (the smallest and largest size
# it asks for are its size), draw its own title bar with a minimise and a close button and no
# maximise button, and say no Wayland protocol error. Where Weston has a seat (nested in an X
# server), a key typed into the window must reach a JACK receiver, a double click on the
# title bar must leave the size, a drag from it must move the window, and "Power" must end
# the program with status 0.
# Headless Weston has no seat at all, so nothing can be typed or clicked there: that run
# checks the window and its frame, then ends the program with SIGTERM.
# Usage (under scripts/with-weston.sh [--nested] and scripts/with-jack.sh):
#   window_wayland.sh <vornic executable> <jack_midi_receiver executable> [<artifact dir>]
set -euo pipefail

vornic=$1
receiver=$2
artifacts=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-wayland.XXXXXX")
source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
proto_pid=""
stop_proto() {
  if [ -n "$proto_pid" ]; then
    kill "$proto_pid" 2>/dev/null || true
    wait "$proto_pid" 2>/dev/null || true
    proto_pid=""
  fi
}
trap 'stop_vornic; stop_receiver; stop_proto; rm -rf "$work"' EXIT

[ -n "${WAYLAND_DISPLAY:-}" ] || fail "no WAYLAND_DISPLAY: run this under scripts/with-weston.sh"
backend=${VORNIC_WESTON_BACKEND:-headless}
bar_height=28

# What Weston said, beside the servers' and the program's words.
describe_wayland() {
  describe_failure
  if [ -n "${VORNIC_WESTON_LOG:-}" ] && [ -s "$VORNIC_WESTON_LOG" ]; then
    echo "e2e: end of Weston's log:"
    tail -n 15 "$VORNIC_WESTON_LOG" | sed 's/^/    /'
  fi
}
fail() {
  echo "e2e: FAIL: $*" >&2
  describe_wayland >&2 || true
  if [ -n "$artifacts" ]; then
    mkdir -p "$artifacts"
    if [ -s "$work/screen.png" ]; then
      cp "$work/screen.png" "$artifacts/window_wayland_${backend}_failure.png" &&
        echo "e2e: screen at the last look: $artifacts/window_wayland_${backend}_failure.png" >&2
    fi
    # What the program and Weston said to each other, to read the failure from.
    if [ -s "$work/proto.log" ]; then
      cp "$work/proto.log" "$artifacts/window_wayland_${backend}_failure_protocol.log" &&
        echo "e2e: Weston's protocol log: $artifacts/window_wayland_${backend}_failure_protocol.log" >&2
    fi
  fi
  exit 1
}

# The place of the program's window in Weston's scene graph as "left top right bottom";
# nothing while it is not mapped. The view is matched by the program's pid, its role and its
# caption, compared as bytes.
window_place() {
  weston-debug scene-graph 2>/dev/null |
    awk -v who="role xdg_toplevel, PID $vornic_pid," -v caption="top-level window '$main_title'" '
      /^\tView / { ours = index($0, who) > 0 && index($0, caption) > 0; next }
      ours && /position:/ { gsub(/[(),]/, " "); print $2, $3, $5, $6; exit }'
}
window_mapped() {
  place=$(window_place)
  [ -n "$place" ]
}
window_unmapped() { [ -z "$(window_place)" ]; }

# The whole output, as Weston composed it.
take_screen() {
  rm -rf "$work/shot"
  mkdir "$work/shot"
  (cd "$work/shot" && timeout 10 weston-screenshooter >/dev/null 2>&1) ||
    fail "weston-screenshooter failed"
  mv "$work/shot"/*.png "$work/screen.png" || fail "weston-screenshooter saved no picture"
}

# How many marks (runs of dark columns) the right end of the title bar shows: one for each
# button there. The strip's own darkest and lightest set the threshold, so that pale marks
# count too (Qt's own Wayland frame draws its three in grey while the window is inactive).
title_bar_buttons() {
  convert "$work/screen.png" -crop "90x20+$((left + width - 90))+$((window_top + 4))" +repage \
    -colorspace Gray -normalize -threshold 50% -negate -scale 90x1! -threshold 0 txt:- |
    awk -F'[,:]' 'NR > 1 { dark = index($0, "white") > 0 || index($0, "#FFFFFF") > 0
                           if (dark && !last) runs++; last = dark }
                  END { print runs + 0 }'
}

# The size requests of the program's Wayland client, from Weston's protocol log: the client
# is the one that set the window's caption.
our_client() {
  grep -F "set_title(\"$main_title\")" "$work/proto.log" | head -n1 | awk '{print $3, $4}'
}
size_requests() {
  local client
  client=$(our_client)
  [ -n "$client" ] || return 0
  grep -F "$client rq" "$work/proto.log" | grep -oE 'set_(min|max)_size\([0-9]+, [0-9]+\)' |
    tail -n 2
}
protocol_errors() {
  grep -F 'wl_display@1.error' "$work/proto.log" || true
  grep -iE 'protocol error|wayland connection|wl_display@' "$work/vornic.log" || true
}

start_receiver "$receiver"
# Everything the clients and Weston say to each other, from before the program starts.
weston-debug proto -o "$work/proto.log" &
proto_pid=$!
# The log is live once another client's requests show in it.
proto_log_live() {
  weston-debug --list >/dev/null 2>&1 || return 1
  grep -q ' rq ' "$work/proto.log" 2>/dev/null
}
wait_for 5 "Weston's protocol log" proto_log_live

# In a sanitizer build: Debian's Wayland libraries keep no frame pointers, so the quick
# unwinder's stacks of what Qt's Wayland platform leaves at exit stop inside them, where no
# suppression can tell them from the program's own; the full unwinder reaches Qt's frames.
QT_QPA_PLATFORM=wayland ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
  "$vornic" --device "$client:in" >"$work/vornic.log" 2>&1 &
vornic_pid=$!
wait_for 15 "window of vornic (pid $vornic_pid) in Weston's scene graph" window_mapped
read -r left window_top right bottom <<<"$place"
width=$((right - left))
height=$((bottom - window_top))
# The client area is the window's bottom part, under the title bar and the menu bar.
top=$((bottom - 228))
echo "e2e: Wayland window at $left,$window_top size ${width}x$height ($backend Weston)"
[ "$width" -eq 623 ] || fail "the window is $width pixels wide, not 623 (a frame around it?)"
[ "$height" -gt $((bar_height + 228)) ] ||
  fail "the window is $height pixels high: no room for the title bar, the menu and the client area"
await_messages 2

expected_sizes="set_min_size($width, $height)
set_max_size($width, $height)"
[ "$(size_requests)" = "$expected_sizes" ] ||
  fail "the window's last size requests are:
$(size_requests)
expected:
$expected_sizes"
echo "e2e: it asks for exactly its own size as its smallest and largest"

take_screen
[ -z "$artifacts" ] || { mkdir -p "$artifacts" && cp "$work/screen.png" "$artifacts/window_wayland_$backend.png"; }
colours=$(convert "$work/screen.png" -crop "${width}x228+$left+$top" +repage -format %k info:)
[ "$colours" -gt 1 ] || fail "the client area is one flat colour: nothing drawn"
buttons=$(title_bar_buttons)
[ "$buttons" -eq 2 ] ||
  fail "the title bar's right end shows $buttons buttons, not 2 (minimise and close)"
echo "e2e: its title bar shows two buttons, minimise and close"

if [ "$backend" = headless ]; then
  echo "e2e: headless Weston has no seat (wayland-info lists no wl_seat): nothing to type or" \
    "click, so the typed key and Power are checked on the nested Weston"
  [ -z "$(protocol_errors)" ] || fail "Wayland protocol errors: $(protocol_errors)"
  kill -TERM "$vornic_pid"
  wait "$vornic_pid" 2>/dev/null || true
  vornic_pid=""
  wait_for 5 "window to leave the scene graph" window_unmapped
  expect_record $'B0 00 00\nC0 2C'
  echo "e2e: PASS"
  exit 0
fi

# The pointer rests over the client area, above the strip; Weston gave the new window the
# keyboard when it mapped it.
xdotool mousemove $(at 4000 200)
xdotool key 1
expected=$'B0 00 00\nC0 2C\n80 24 00\n90 35 3F'
await_messages 4
[ "$(received_lines)" = "$expected" ] || fail "the receiver got:
$(received_lines)
expected:
$expected"
echo "e2e: the typed key reached the program through Weston's seat and played"

# A double click on the title bar maximises on many desktops; this window stays as it is.
# A key typed after it plays only once the program has handled the double click, and the
# request to maximise would have gone to Weston before the key's note.
xdotool mousemove $((left + width / 3)) $((window_top + bar_height / 2)) click --repeat 2 1
xdotool mousemove $(at 4000 200)
xdotool key 2
expected+=$'\n80 35 00\n90 37 3F'
await_messages 6
[ "$(received_lines)" = "$expected" ] || fail "the receiver got:
$(received_lines)
expected:
$expected"
! grep -F "$(our_client) rq" "$work/proto.log" | grep -q 'set_maximized' ||
  fail "the program asked Weston to maximise its window"
[ "$(window_place)" = "$place" ] ||
  fail "after a double click on the title bar the window is at $(window_place), not $place"
echo "e2e: a double click on the title bar left its place and size"

# A drag from the title bar hands the window to Weston to move: the window then keeps under
# the pointer the point that the button went down on, and the clicks after it still reach
# the program.
grab_x=$((left + width / 3))
grab_y=$((window_top + bar_height / 2))
xdotool mousemove "$grab_x" "$grab_y" mousedown 1 mousemove $((grab_x + 20)) "$grab_y"
move_asked() { grep -F "$(our_client) rq" "$work/proto.log" | grep -q 'xdg_toplevel@[0-9]*\.move('; }
wait_for 5 "request to move the window after a drag from its title bar" move_asked
xdotool mousemove $((grab_x + 60)) $((grab_y + 40))
moved_place="$((left + 60)) $((window_top + 40)) $((right + 60)) $((bottom + 40))"
moved() { [ "$(window_place)" = "$moved_place" ]; }
wait_for 5 "window moved by the drag to $moved_place" moved
xdotool mouseup 1
read -r left window_top right bottom <<<"$moved_place"
top=$((bottom - 228))
echo "e2e: a drag from the title bar moved the window to $left,$window_top"

round_the_strip_to 300
xdotool mousemove $(at 6300 300) click 1
exited() { ! kill -0 "$vornic_pid" 2>/dev/null; }
wait_for 10 "program to end after Power" exited
status=0
wait "$vornic_pid" || status=$?
vornic_pid=""
[ "$status" -eq 0 ] || fail "vornic exited with status $status"
wait_for 5 "window to leave the scene graph" window_unmapped
[ -z "$(protocol_errors)" ] || fail "Wayland protocol errors: $(protocol_errors)"
expect_record "$expected"
echo "e2e: Power ended it with status 0 and no protocol error"
echo "e2e: PASS"
