#!/usr/bin/env bash
# The program played for a while with random gestures, as a restless user would: drags across
# the keys, characters typed on the top row, choices in the four lists (the device list holds
# the built-in synthesizer and a JACK receiver's port), clicks and drags on the two scroll
# bars, sweeps over the mute strip, and the song, started and left to run under the rest.
# Boxes that come up are closed with Return and counted by the gesture that brought them up;
# the first few are kept as pictures beside the other artifacts. It passes when the program
# never died, answered to the end, ended through Power with status 0, printed no sanitizer
# report, and its memory at the end is within 10% of what it was after the warm-up (the first
# minute, or the first third of a shorter run): its resident anonymous memory, or in a
# sanitizer build the heap it holds, as ASan counts it.
# The gestures come from a seed, printed at the start; the same seed plays the same gestures.
# Usage (under scripts/with-xvfb.sh and scripts/with-jack.sh):
#   soak.sh <seconds> <seed|random> <vornic executable> <jack_midi_receiver executable>
#           [<artifact dir>]
set -euo pipefail

duration=$1
seed=$2
vornic=$3
receiver=$4
artifacts=${5:+$5/soak}

[[ $duration =~ ^[0-9]+$ ]] && [ "$duration" -ge 3 ] || { echo "soak: <seconds> must be >= 3" >&2; exit 2; }
if [ "$seed" = random ]; then
  seed=$(($(date +%s%N) / 1000 % 1000000))
fi
[[ $seed =~ ^[0-9]+$ ]] || { echo "soak: <seed> must be a whole number or 'random'" >&2; exit 2; }
warmup=$((duration >= 180 ? 60 : duration / 3))
sample_every=$((duration >= 180 ? 30 : 5))

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-soak.XXXXXX")
rss_kib() { awk '/^RssAnon:/ {print $2}' "/proc/$vornic_pid/status"; }
# In a sanitizer build the resident memory is mostly ASan's: its allocator keeps the pages it
# once gave to blocks of each size for that size, and the sizes its quarantine holds shift
# with the gestures, so it climbed 14% in ten minutes while the heap grew 2%.
# There the measure is the heap the program holds, as ASan counts it: with VORNIC_HEAP_FIGURE
# set, such a build says it on standard error when it gets SIGUSR2
# (ui/heap_figure_on_signal.cpp).
if [[ "$(ldd "$vornic" 2>/dev/null)" == *libasan* ]]; then
  memory_measure="live heap"
  export VORNIC_HEAP_FIGURE=1
  heap_figures() { grep -c '^vornic: heap [0-9]* bytes$' "$work/vornic.log" || true; }
  memory_kib() {
    local before
    before=$(heap_figures)
    heap_figure_said() { [ "$(heap_figures)" -gt "$before" ]; }
    kill -USR2 "$vornic_pid"
    wait_for 10 "heap figure on the program's standard error after SIGUSR2" heap_figure_said
    awk '/^vornic: heap [0-9]+ bytes$/ { kib = int($3 / 1024) } END { print kib }' \
      "$work/vornic.log"
  }
  memory_beside() { echo " (RssAnon $(rss_kib) kB)"; }
else
  memory_measure="RssAnon"
  memory_kib() { rss_kib; }
  memory_beside() { :; }
fi
echo "e2e: soak for $duration s with seed $seed (replay: the same seed as the second argument)"

source "$(dirname "$0")/window_lib.sh"
source "$(dirname "$0")/receiver_lib.sh"
source "$(dirname "$0")/fault_lib.sh"
trap 'xdotool mouseup 1 2>/dev/null || true; stop_vornic; stop_receiver; rm -rf "$work"' EXIT

# What a sanitizer prints when it finds something (ASan, LSan, UBSan).
sanitizer_report() {
  grep -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer' \
    "$work/vornic.log" || true
}
describe_soak() {
  local boxes="$boxes_closed box(es) closed"
  [ "$boxes_closed" -eq 0 ] || boxes+=" (after: $(boxes_tally))"
  echo "e2e: seed $seed, $gestures gestures played ($(gesture_tally)), $boxes"
}
died() {
  local status=0
  wait "$vornic_pid" || status=$?
  vornic_pid=""
  fail "vornic died with status $status during gesture $gestures ($last_gesture); $(describe_soak)
$(tail -n 40 "$work/vornic.log")"
}

# ASan keeps every freed block in a quarantine of 256 MB before reusing it, so resident
# memory climbs for minutes whatever the program does; a small one still catches a use of
# what was freed moments before, and leaves memory to the program.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16"
start_receiver "$receiver"
"$vornic" >"$work/vornic.log" 2>&1 &
vornic_pid=$!
await_window
start=$SECONDS

# RANDOM is bash's own generator: seeded, it repeats its sequence. It is only read in this
# shell (a subshell's draws would not advance it), through pick.
RANDOM=$seed
pick() { picked=$((RANDOM % $1)); }
picked=0
gestures=0
boxes_closed=0
last_gesture=""
declare -A tally=()
gesture_tally() {
  local kind out=""
  for kind in "${!tally[@]}"; do out+="$kind ${tally[$kind]}, "; done
  echo "${out%, }"
}

# The boxes are counted by what brought them up, and the first few are kept as pictures
# (their text is drawn, so xdotool cannot read it): a run tells what its boxes said.
readonly boxes_pictured=8
declare -A boxes_after=()
box_cause=""
close_boxes() {
  local cause=${box_cause:-$last_gesture}
  while box_open; do
    boxes_closed=$((boxes_closed + 1))
    boxes_after[$cause]=$((${boxes_after[$cause]:-0} + 1))
    if [ -n "$artifacts" ] && [ "$boxes_closed" -le "$boxes_pictured" ]; then
      mkdir -p "$artifacts"
      import -window root "$artifacts/box-$boxes_closed-${cause// /-}.png" 2>/dev/null || true
    fi
    close_box
  done
}
boxes_tally() {
  local cause out=""
  for cause in "${!boxes_after[@]}"; do out+="$cause ${boxes_after[$cause]}, "; done
  echo "${out%, }"
}

# Places in the client area, in twips.
y_keys_top=1400 y_keys_bottom=2400
strip_y_top=1040 strip_y_bottom=1320
random_key_point() {
  pick $((9255 - 120)); local x=$((120 + picked))
  pick $((y_keys_bottom - y_keys_top)); local y=$((y_keys_top + picked))
  point=$(at $x $y)
}

drag() {
  random_key_point
  xdotool mousemove $point mousedown 1
  pick 6
  local moves=$((picked + 1)) i
  for ((i = 0; i < moves; i++)); do
    random_key_point
    xdotool mousemove $point
  done
  xdotool mouseup 1
}

readonly typed_keys=(Escape grave 1 2 3 4 5 6 7 8 9 0 minus equal backslash BackSpace Return
                     KP_Enter asterisk)
type_keys() {
  # No window manager gives the focus: the pointer over the window does.
  random_key_point
  xdotool mousemove $point
  pick 5
  local count=$((picked + 1)) i keys=()
  for ((i = 0; i < count; i++)); do
    pick ${#typed_keys[@]}
    keys+=("${typed_keys[$picked]}")
  done
  xdotool key --delay 20 "${keys[@]}"
}

# The lists, by their middle in twips: device, instrument, layout, range.
readonly list_points=("2400 750" "5600 750" "4800 2685" "4800 3090")
readonly list_names=(device instrument layout range)
choose_in_list() {
  pick ${#list_points[@]}
  local which=$picked
  box_cause=${list_names[$which]}
  xdotool mousemove $(at ${list_points[$which]}) click 1
  wait_for 10 "${list_names[$which]} list popup, or a box (the window does not answer)" popup_or_box
  if box_open; then
    close_boxes
    return
  fi
  # A step or two up or down, sometimes a page, then Return; now and then Escape instead.
  local keys=() steps direction i
  pick 4; steps=$picked
  pick 2; direction=Up
  [ $picked -eq 0 ] || direction=Down
  for ((i = 0; i < steps; i++)); do keys+=("$direction"); done
  pick 8
  case $picked in
    0) keys+=(Escape) ;;
    1) keys+=(Next Return) ;;
    *) keys+=(Return) ;;
  esac
  xdotool key --delay 20 "${keys[@]}"
  settled() { only_main_window || box_open; }
  wait_for 10 "${list_names[$which]} list popup to close" settled
  tally[${list_names[$which]}]=$((${tally[${list_names[$which]}]:-0} + 1))
}

# Transposition (7440..8475) and velocity (7440..9015) bars, 255 twips high: a click
# anywhere on one (an arrow or the trough), or a drag of the pointer along it.
move_scroll_bar() {
  local y left right
  pick 2
  if [ $picked -eq 0 ]; then y=420 left=7440 right=8475; else y=780 left=7440 right=9015; fi
  pick $((right - left)); local x=$((left + picked))
  pick 3
  if [ $picked -eq 0 ]; then
    pick $((right - left)); local x2=$((left + picked))
    xdotool mousemove $(at $x $y) mousedown 1 mousemove $(at $(((x + x2) / 2)) $y) \
      mousemove $(at $x2 $y) mouseup 1
  else
    xdotool mousemove $(at $x $y) click 1
  fi
}

sweep_mute_strip() {
  pick 3
  local moves=$((picked + 1)) i
  for ((i = 0; i < moves; i++)); do
    pick 8800; local x=$((300 + picked))
    pick $((strip_y_bottom - strip_y_top)); local y=$((strip_y_top + picked))
    xdotool mousemove $(at $x $y)
  done
}

start_song() { xdotool mousemove $(at 5160 300) click 1; }

# The pointer rests off the window for a moment: the song, if any, plays on alone.
rest() {
  park_pointer
  pick 5
  sleep "0.$((picked * 2))"
}

readonly kinds=(drag drag drag drag drag type type type type list list list list list
                scroll scroll scroll mute mute song rest)
# The first entry of a list, chosen as a user would.
choose_first() {
  xdotool mousemove $(at $1) click 1
  wait_for 10 "list popup, or a box (the window does not answer)" popup_or_box
  box_open && return 0
  xdotool key Home Return
  settled() { only_main_window || box_open; }
  wait_for 10 "list popup to close" settled
}
# The synthesizer holds the samples of its instrument only, a few MB that differ from one
# instrument to the next: each sample is taken with the same one, the piano, on the built-in
# synthesizer.
memory_state() {
  box_cause="memory sample"
  choose_first "${list_points[0]}"
  choose_first "${list_points[1]}"
  close_boxes
}
samples=()
next_sample=$sample_every
baseline=""
kib=0
sample_memory() {
  memory_state
  kib=$(memory_kib)
  [[ $kib =~ ^[0-9]+$ ]] || fail "could not read the program's $memory_measure at $1 s"
  samples+=("$1 s: $kib kB$(memory_beside)")
  echo "e2e: memory at $1 s: $memory_measure $kib kB"
}
sample_memory 0

while [ $((SECONDS - start)) -lt "$duration" ]; do
  pick ${#kinds[@]}
  last_gesture=${kinds[$picked]}
  box_cause=""
  case $last_gesture in
    drag) drag ;;
    type) type_keys ;;
    list) choose_in_list ;;
    scroll) move_scroll_bar ;;
    mute) sweep_mute_strip ;;
    song) start_song ;;
    rest) rest ;;
  esac
  gestures=$((gestures + 1))
  [ "$last_gesture" = list ] || tally[$last_gesture]=$((${tally[$last_gesture]:-0} + 1))
  kill -0 "$vornic_pid" 2>/dev/null || died
  close_boxes
  elapsed=$((SECONDS - start))
  if [ "$elapsed" -ge "$next_sample" ]; then
    sample_memory "$elapsed"
    if [ -z "$baseline" ] && [ "$elapsed" -ge "$warmup" ]; then
      baseline=$kib
      echo "e2e: warm-up over: $baseline kB is the reference"
    fi
    next_sample=$((next_sample + sample_every))
  fi
done

# The program still answers, and holds no box.
close_boxes
park_pointer
expect_no_box
sample_memory "$((SECONDS - start))"
final=$kib
if [ -n "$artifacts" ]; then
  mkdir -p "$artifacts"
  import -window root "$artifacts/end.png" 2>/dev/null || true
fi
describe_soak
echo "e2e: memory samples ($memory_measure, each on the built-in synthesizer's piano):"
printf 'e2e:   %s\n' "${samples[@]}"
echo "e2e: the receiver got $(received_lines | wc -l) messages"
power_off
report=$(sanitizer_report)
[ -z "$report" ] || fail "sanitizer findings:
$report
$(describe_soak)"
[ -n "$baseline" ] || baseline=$final
echo "e2e: $memory_measure: $baseline kB after the warm-up, $final kB at the end" \
  "($(awk -v a="$baseline" -v b="$final" 'BEGIN { printf "%+.1f%%", (b - a) * 100 / a }'))"
awk -v a="$baseline" -v b="$final" 'BEGIN { exit !(b <= a * 1.10) }' ||
  fail "memory grew by more than 10% after the warm-up: $baseline kB -> $final kB"
echo "e2e: PASS"
