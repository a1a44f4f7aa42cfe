#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The measuring half of scripts/bench.sh, run inside tests/e2e/private_shm.sh so that the JACK
# servers it starts have a registry of their own. Its settings come from BENCH_* variables
# (scripts/bench.sh sets them all); it writes raw numbers into $BENCH_RESULTS, one file per
# figure and program, and what went wrong into $BENCH_RESULTS/notes. A figure that cannot be
# measured leaves a note and the others go on.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bench_build=$BENCH_BUILD
results=$BENCH_RESULTS
bench_work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-bench.XXXXXX")
export XDG_RUNTIME_DIR=$bench_work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

source "$here/servers.sh"
source "$here/programs.sh"
source "$here/measure.sh"

busy_pids=()
# Every core kept busy by a loop at the same priority as the rest of the bench.
start_busy_loops() {
  local _
  for _ in $(seq "$(nproc)"); do
    bash -c 'while :; do :; done' &
    busy_pids+=($!)
  done
}
stop_busy_loops() {
  local pid
  for pid in "${busy_pids[@]}"; do
    stop_pid "$pid"
  done
  busy_pids=()
}
tone_pid=""
keeper_pid=""
cleanup() {
  stop_pid "$prog_pid"
  stop_pid "$tone_pid"
  stop_pid "$keeper_pid"
  stop_busy_loops
  stop_servers
  rm -rf "$bench_work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

programs=(vornic)
[ "$BENCH_PEER" = 1 ] && programs+=(vmpk)

progress() { echo "bench: $*" >&2; }
note() {
  printf '%s\t%s\n' "$1" "$2" >>"$results/notes"
  echo "bench: $1: $2" >&2
}
wants() { [[ ",$BENCH_FIGURES," == *",$1,"* ]]; }

# Instructions from the window-system event to the platform's send, under callgrind, and of
# those the program's own handler's share (inclusive).
figure_cost() {
  if ! command -v valgrind >/dev/null || ! command -v callgrind_annotate >/dev/null; then
    note cost "valgrind is not installed"
    return
  fi
  if [ ! -x "$bench_build/bench/window/event_cost" ]; then
    note cost "event_cost was not built (it needs valgrind's header and Qt6 Test)"
    return
  fi
  local kind handler out log total own
  for kind in strike burst; do
    handler=$([ "$kind" = strike ] && echo "KeysWidget::mousePressEvent(" ||
      echo "StripWatch::eventFilter(")
    progress "cost of a $kind under callgrind ($BENCH_COST_EVENTS events)"
    out=$bench_work/callgrind.$kind
    log=$bench_work/event_cost.$kind.log
    if ! timeout 900 valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" \
      "$bench_build/bench/window/event_cost" "$kind" "$BENCH_COST_EVENTS" "$bench_build/ui" \
      >"$log" 2>&1; then
      note "cost.$kind" "event_cost failed: $(grep -v '^==' "$log" | tail -n 3 | tr '\n' ' ')"
      continue
    fi
    total=$(awk '/^totals:/ { print $2 }' "$out")
    own=$(callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
      awk -v f="$handler" 'index($0, f) { gsub(",", "", $1); print $1; exit }')
    echo "$BENCH_COST_EVENTS ${total:-0} ${own:-0}" >"$results/cost.$kind"
  done
}

# The song's step errors through the real event loop, idle and with both cores kept busy.
figure_song() {
  local load out
  for load in idle loaded; do
    [ "$load" = loaded ] && start_busy_loops
    progress "song timing, $load: $BENCH_SONG_STEPS steps"
    out=$bench_work/song.$load
    if ! timeout $((BENCH_SONG_STEPS * 15 / 100 + 60)) "$bench_build/bench/window/song_timing" \
      "$bench_build/ui" "$BENCH_SONG_STEPS" >"$out" 2>"$out.err"; then
      note "song.$load" "song_timing failed: $(tail -n 2 "$out.err" | tr '\n' ' ')"
    else
      awk '/^step / { print $3 }' "$out" >>"$results/song.$load"
      awk '/^drift_us / { print $2 }' "$out" >>"$results/drift.$load"
    fi
    stop_busy_loops
  done
}

# Exec to first map of vornic, the bare Qt window and the peer, in turn, under PulseAudio;
# round 0 warms the file cache and is not kept.
figure_first_frame() {
  if ! start_pulse; then
    note first_frame "PulseAudio did not start"
    return
  fi
  local round name command out ms
  local names=(vornic bare "${programs[@]:1}")
  for round in $(seq 0 "$BENCH_FRAME_ROUNDS"); do
    progress "first frame, round $round of $BENCH_FRAME_ROUNDS (0 warms up)"
    for name in "${names[@]}"; do
      mapfile -t command < <(program_command "$name" pulse)
      out=$(timeout 60 "$bench_build/bench/tools/first_frame" --timeout 30 -- "${command[@]}" \
        2>>"$bench_work/first_frame.log")
      ms=$(awk '/^map_ms / { print $2 }' <<<"$out")
      if [ -z "$ms" ]; then
        note "frame.$name" "no map: $(tail -n 1 "$bench_work/first_frame.log")"
      elif [ "$round" -gt 0 ]; then
        echo "$ms" >>"$results/frame.$name"
      fi
      # Let the server see the killed client go before the next one comes.
      sleep 0.5
    done
  done
  stop_pulse
}

# Exec to playable: vornic and the peer in turn, under PulseAudio and under JACK (128 frames),
# each pressing a key every 5 ms from the moment its window maps until the first sound; the
# bare Qt window's exec to map beside them, under PulseAudio. Round 0 warms up.
figure_playable() {
  local audio kind listen round name command out
  for audio in pulse jack128; do
    if [ "$audio" = pulse ]; then
      start_pulse || { note "playable.$audio" "PulseAudio did not start"; continue; }
      kind=pulse listen="pulse:$bench_sink.monitor"
      # A null sink that nobody has asked for a latency renders in blocks of 2 s, and a stream
      # that comes meanwhile waits for the block's end: up to 2 s that no sound card costs.
      # A record stream asking 5 ms, open throughout and given the first block's time, keeps
      # it waking as a sound card's period would.
      parec --latency-msec=5 -d "$bench_sink.monitor" >/dev/null 2>&1 &
      keeper_pid=$!
      sleep 2.5
    else
      start_jack 128 || { note "playable.$audio" "jackd did not start"; continue; }
      kind=jack listen=jack
    fi
    for round in $(seq 0 "$BENCH_FRAME_ROUNDS"); do
      progress "exec to playable, $audio, round $round of $BENCH_FRAME_ROUNDS (0 warms up)"
      for name in "${programs[@]}" $([ "$kind" = pulse ] && echo bare); do
        mapfile -t command < <(program_command "$name" "$kind")
        if [ "$name" = bare ]; then
          out=$(timeout 60 "$bench_build/bench/tools/first_frame" --timeout 30 -- \
            "${command[@]}" 2>>"$bench_work/playable.log")
        else
          out=$(timeout 60 "$bench_build/bench/tools/exec_to_playable" --audio "$listen" \
            --key "$(playable_key "$name")" --timeout 30 -- "${command[@]}" \
            2>>"$bench_work/playable.log")
        fi
        if ! grep -q '^map_ms ' <<<"$out"; then
          note "playable.$audio.$name" "$(tail -n 1 "$bench_work/playable.log")"
        elif [ "$round" -gt 0 ]; then
          awk '/^map_ms / { print $2 }' <<<"$out" >>"$results/playmap.$audio.$name"
          [ "$name" = bare ] ||
            awk '/^playable_ms / { print $2 }' <<<"$out" >>"$results/playable.$audio.$name"
        fi
        # Let the server see the killed client go before the next one comes.
        sleep 0.5
      done
    done
    stop_pid "$keeper_pid"
    keeper_pid=""
    if [ "$kind" = jack ]; then stop_jack; else stop_pulse; fi
  done
}

record_memory() {
  local tag=$1 stage=$2 sample
  sample=$(memory_kib "$prog_pid")
  [ -n "$sample" ] && echo "$stage $sample" >>"$results/memory.$tag"
}

# One run of one program under one audio set-up: start, memory, idle CPU, the presses,
# (vornic's song and) memory again, close.
session() {
  local audio=$1 kind=$2 name=$3 round=$4 server=$5 presses=$6
  local tag=$audio.$name failure=""
  local memory=no
  wants memory && [ "$round" = 1 ] && memory=yes
  progress "$audio, round $round: $name"
  start_program "$name" "$kind"
  if ! await_program_window || ! await_program_audio "$kind"; then
    note "$tag" "$failure"
    stop_pid "$prog_pid"
    prog_pid=""
    return
  fi
  sleep 2
  [ "$memory" = yes ] && record_memory "$tag" start
  if wants idle; then
    idle_cpu "$BENCH_IDLE_SECONDS" "$prog_pid" "$server" >>"$results/idle.$tag"
  fi
  if wants latency; then
    local listen=jack rest=() out=$bench_work/key_to_sound.out
    [ "$kind" = pulse ] && listen="pulse:$bench_sink.monitor"
    read_window_geometry
    [ -n "$(rest_point)" ] && rest=(--rest "$(rest_point)")
    if ! timeout $((presses * 20 + 60)) "$bench_build/bench/tools/key_to_sound" --audio "$listen" \
      --key "$(key_point)" "${rest[@]}" --presses "$presses" >"$out" 2>"$out.err"; then
      note "latency.$tag" "key_to_sound failed: $(tail -n 1 "$out.err")"
    fi
    awk '/^latency_us / { print $2 }' "$out" >>"$results/latency.$tag"
    grep -c '^miss' "$out" >>"$results/misses.$tag"
    grep -q 'still sounding' "$out.err" && note "latency.$tag" "$(grep 'still sounding' "$out.err")"
  fi
  # The song comes last: it leaves the song's instrument chosen, and every run's presses
  # sound the instrument of start-up.
  if [ "$memory" = yes ] && [ "$name" = vornic ]; then
    play_vornic_song
    record_memory "$tag" song
  fi
  [ "$memory" = yes ] && record_memory "$tag" close
  close_program || note "$tag" "vornic had not ended 15 s after Power was clicked"
}

# What vornic writes to standard error each time its synthesizer's buffer changes.
readonly buffer_line="the synthesizer's buffer is now"

# One program's notes after silence for the holes figure: each pressed in the real window and
# held 0.6 s, after at least 1.2 s of quiet, heard at the sink's monitor. The program's log
# (vornic says there when its buffer changes) is read along, note by note.
holes_session() {
  local name=$1 load=$2
  local tag=holes.$load.$name out=$bench_work/holes.$load.$name.out rest=()
  progress "holes, $load: $name, $BENCH_NOTES notes"
  start_program "$name" pulse
  if ! await_program_window || ! await_program_audio pulse; then
    note "$tag" "$failure"
    stop_pid "$prog_pid"
    prog_pid=""
    return
  fi
  sleep 2
  [ "$load" = busy ] && start_busy_loops
  read_window_geometry
  [ -n "$(rest_point)" ] && rest=(--rest "$(rest_point)")
  if ! timeout $((BENCH_NOTES * 20 + 60)) "$bench_build/bench/tools/key_to_sound" \
    --audio "pulse:$bench_sink.monitor" --key "$(key_point)" "${rest[@]}" \
    --presses "$BENCH_NOTES" --quiet-ms 1200 --hold-ms 600 \
    --log "$prog_log" --log-match "$buffer_line" >"$out" 2>"$out.err"; then
    note "$tag" "key_to_sound failed: $(tail -n 1 "$out.err")"
  fi
  stop_busy_loops
  grep -E '^(latency_us|miss|note|hole) ' "$out" >"$results/$tag"
  grep -F "$buffer_line" "$prog_log" >"$results/$tag.buffer"
  grep -q 'record stream itself: [1-9]' "$out.err" &&
    note "$tag" "$(grep 'record stream itself' "$out.err" | tail -n 1 | sed 's/.*; //')"
  close_program || note "$tag" "vornic had not ended 15 s after Power was clicked"
}
# A steady tone played by pacat at the given latency, counted for holes over some seconds
# at the sink's monitor. Prints hole_count's lines (nothing when it failed, with a note).
tone_holes() {
  local latency=$1 seconds=$2 tag=$3 out=$bench_work/tone.out
  pacat --file-format --latency-msec="$latency" --client-name=vornic-bench-tone \
    "$bench_work/tone.wav" >"$bench_work/pacat.log" 2>&1 &
  tone_pid=$!
  if ! timeout $((seconds + 40)) "$bench_build/bench/tools/hole_count" \
    --audio "pulse:$bench_sink.monitor" --seconds "$seconds" >"$out" 2>"$out.err"; then
    note "$tag" "hole_count failed: $(tail -n 1 "$out.err")"
    : >"$out"
  fi
  stop_pid "$tone_pid"
  tone_pid=""
  # Let the server see the stream go before the next one comes.
  sleep 0.5
  cat "$out"
}

# Holes in notes after silence, idle and with every core busy: vornic, VMPK with its own
# buffer and with vornic's first one, and pacat's steady tone at 5 ms as a control; then
# the machine's own limit, the smallest pacat latency that plays a steady tone without a hole.
figure_holes() {
  if ! command -v sox >/dev/null || ! command -v pacat >/dev/null; then
    note holes "sox and pacat (pulseaudio-utils) are needed for the tone"
    return
  fi
  local control_seconds=$(((BENCH_NOTES * 6 + 9) / 10))
  local longest=$((control_seconds > BENCH_LIMIT_SECONDS ? control_seconds : BENCH_LIMIT_SECONDS))
  if ! sox -q -n -r 48000 -e floating-point -b 32 -c 2 "$bench_work/tone.wav" \
    synth $((longest + 10)) sine 440 vol 0.3; then
    note holes "sox could not make the tone"
    return
  fi
  if ! start_pulse; then
    note holes "PulseAudio did not start"
    return
  fi
  local load latency
  for load in idle busy; do
    holes_session vornic "$load"
    if [ "$BENCH_PEER" = 1 ]; then
      holes_session vmpk-default "$load"
      holes_session vmpk "$load"
    fi
    [ "$load" = busy ] && start_busy_loops
    progress "holes, $load: pacat's tone at 5 ms for $control_seconds s"
    tone_holes 5 "$control_seconds" "holes.$load.control" >"$results/holes.$load.control"
    : >"$results/limit.$load"
    for latency in 5 10 20 40 80 160; do
      progress "machine's limit, $load: pacat at $latency ms for $BENCH_LIMIT_SECONDS s"
      local found
      found=$(tone_holes "$latency" "$BENCH_LIMIT_SECONDS" "limit.$load" |
        awk '/^holes / { h = $2 } /^silence_us / { s = $2 } END { if (h != "") print h, s }')
      [ -n "$found" ] || continue
      echo "$latency $found" >>"$results/limit.$load"
      [ "${found%% *}" = 0 ] && break
    done
    stop_busy_loops
  done
  stop_pulse
}

figure_sessions() {
  local per_session=$(((BENCH_PRESSES + BENCH_ROUNDS - 1) / BENCH_ROUNDS))
  local audio kind server round name
  for audio in ${BENCH_AUDIO//,/ }; do
    case $audio in
      jack64 | jack128)
        start_jack "${audio#jack}" || { note "$audio" "jackd did not start"; continue; }
        kind=jack server=$jack_pid
        ;;
      pulse)
        start_pulse || { note "$audio" "PulseAudio did not start"; continue; }
        kind=pulse server=$pulse_pid
        ;;
      pipewire)
        # The programs meet PipeWire through its PulseAudio face, as on a desktop.
        start_pipewire || { note "$audio" "PipeWire did not start"; continue; }
        kind=pulse server="${pipewire_server_pids[*]}"
        ;;
      *)
        note "$audio" "unknown audio set-up (jack64, jack128, pulse, pipewire)"
        continue
        ;;
    esac
    echo "$server" >"$results/server.$audio"
    for round in $(seq "$BENCH_ROUNDS"); do
      # Run by run, the programs take turns.
      for name in "${programs[@]}"; do
        session "$audio" "$kind" "$name" "$round" "$server" "$per_session"
      done
    done
    case $audio in
      jack*) stop_jack ;;
      pulse) stop_pulse ;;
      pipewire) stop_pipewire ;;
    esac
  done
}

wants cost && figure_cost
wants song && figure_song
if wants firstframe || wants playable || wants latency || wants idle || wants memory ||
  wants holes; then
  if ! start_xvfb; then
    note display "Xvfb did not start: no figure of the real window"
    exit 0
  fi
  wants firstframe && figure_first_frame
  wants playable && figure_playable
  wants holes && figure_holes
  if wants latency || wants idle || wants memory; then
    figure_sessions
  fi
fi
exit 0
