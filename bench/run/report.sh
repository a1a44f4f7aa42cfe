#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The report half of scripts/bench.sh: reads the raw numbers figures.sh left in RESULTS and
# prints one markdown table, vornic beside the peer, each figure with its target and whether
# vornic met it (reported, never enforced), then the notes of anything that went wrong.
# Usage: report.sh RESULTS   (with the BENCH_* settings in the environment)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
results=$1
source "$here/stats.sh"

peer=${BENCH_PEER:-0}
wants() { [[ ",$BENCH_FIGURES," == *",$1,"* ]]; }
calc() { awk "BEGIN { $1 }"; }

row() {
  local figure=$1 ours=$2 theirs=$3 target=$4 met=$5
  if [ "$peer" = 1 ]; then
    echo "| $figure | $ours | $theirs | $target | $met |"
  else
    echo "| $figure | $ours | $target | $met |"
  fi
}

# "yes"/"no" for a comparison of two numbers, or "-" when either is missing.
verdict() {
  local value=$1 op=$2 limit=$3
  [ -n "$value" ] && [ -n "$limit" ] || { echo "-"; return; }
  calc "print (($value $op $limit) ? \"yes\" : \"**no**\")"
}

audio_name() {
  case $1 in
    jack64) echo "JACK, 64 frames" ;;
    jack128) echo "JACK, 128 frames" ;;
    pulse) echo "PulseAudio" ;;
    pipewire) echo "PipeWire (its PulseAudio face)" ;;
    *) echo "$1" ;;
  esac
}

# p50 / p90 / max in ms of a file of microseconds, with the count and the misses.
latency_cell() {
  local file=$results/latency.$1 misses
  [ -s "$file" ] || { echo "-"; return; }
  misses=$(awk '{ m += $1 } END { print m + 0 }' "$results/misses.$1" 2>/dev/null)
  local missed=""
  [ "${misses:-0}" -gt 0 ] && missed=", $misses not heard"
  read -r n p50 p90 max <<<"$(percentiles 50 90 max <"$file")"
  calc "printf \"%.2f / %.2f / %.2f ms (n=%d%s)\", $p50 / 1000, $p90 / 1000, $max / 1000, $n, \"$missed\""
}
latency_p90_ms() {
  local file=$results/latency.$1
  [ -s "$file" ] || return 0
  read -r _ p90 <<<"$(percentiles 90 <"$file")"
  calc "printf \"%.3f\", $p90 / 1000"
}

# Medians over the runs of program and server CPU, in % of one core.
idle_cell() {
  local file=$results/idle.$1
  [ -s "$file" ] || { echo "-"; return; }
  local program server
  read -r _ program <<<"$(awk '{ print $1 }' "$file" | percentiles 50)"
  read -r _ server <<<"$(awk '{ print $2 }' "$file" | percentiles 50)"
  calc "printf \"%.2f + %.2f = %.2f %% (runs: %d)\", $program, $server, $program + $server, $(wc -l <"$file")"
}
idle_total() {
  local file=$results/idle.$1
  [ -s "$file" ] || return 0
  awk '{ print $1 + $2 }' "$file" | percentiles 50 | awk '{ print $2 }'
}

# Usage: timing_cell FILE: "p50 / p90 ms (n=N)" of a file of milliseconds, or "-".
timing_cell() {
  [ -s "$1" ] || { echo "-"; return; }
  read -r n p50 p90 <<<"$(percentiles 50 90 <"$1")"
  calc "printf \"%.1f / %.1f ms (n=%d)\", $p50, $p90, $n"
}
timing_median() {
  [ -s "$1" ] || return 0
  percentiles 50 <"$1" | awk '{ print $2 }'
}
frame_cell() { timing_cell "$results/frame.$1"; }
frame_median() { timing_median "$results/frame.$1"; }

cost_cell() {
  local file=$results/cost.$1
  [ -s "$file" ] || { echo "-"; return; }
  read -r events total own <"$file"
  calc "printf \"%.1fk instructions (the program's handler: %.1fk; %d events)\", $total / $events / 1000, $own / $events / 1000, $events"
}
cost_per_event() {
  [ -s "$results/cost.$1" ] || return 0
  read -r events total _ <"$results/cost.$1"
  calc "printf \"%.0f\", $total / $events"
}

song_cell() {
  local file=$results/song.$1
  [ -s "$file" ] || { echo "-"; return; }
  read -r n p50 p99 max <<<"$(percentiles 50 99 max <"$file")"
  local drift
  drift=$(awk '{ d = $1 < 0 ? -$1 : $1; if (d > m) m = d } END { print m + 0 }' "$results/drift.$1")
  calc "printf \"%.2f / %.2f / %.2f ms; drift %.2f ms (steps: %d)\", $p50 / 1000, $p99 / 1000, $max / 1000, $drift / 1000, $n"
}
song_met() {
  local file=$results/song.$1 limit_ms=$2
  [ -s "$file" ] || { echo "-"; return; }
  read -r _ p99 <<<"$(percentiles 99 <"$file")"
  local drift
  drift=$(awk '{ d = $1 < 0 ? -$1 : $1; if (d > m) m = d } END { print m + 0 }' "$results/drift.$1")
  calc "print (($p99 <= $limit_ms * 1000 && $drift <= 1000) ? \"yes\" : \"**no**\")"
}

# One memory measure (column 2 private, 3 pss, 4 rss_anon, 5 shm pss; 7 private dirty, shown
# in brackets after the private total when dirty_column is given) at the three stages, in MiB.
memory_cell() {
  local file=$results/memory.$1 column=$2 dirty_column=${3:-}
  [ -s "$file" ] || { echo "-"; return; }
  local stage out=""
  for stage in start song close; do
    local value
    value=$(awk -v s="$stage" -v c="$column" -v d="$dirty_column" '
      $1 == s { printf "%.1f", $c / 1024; if (d != "") printf " (%.1f)", $d / 1024; exit }' "$file")
    out+="${out:+ / }${value:--}"
  done
  echo "$out MiB"
}
# The largest private dirty size over the stages: the verdict's measure, since the clean
# private pages come and go with what else maps the same files.
memory_dirty_max_mib() {
  [ -s "$results/memory.$1" ] || return 0
  awk '{ if ($7 > m) m = $7 } END { printf "%.1f", m / 1024 }' "$results/memory.$1"
}

# The holes figure. A run's file holds, per press, "latency_us N" or "miss", then
# "note HOLES SILENCE_US BUFFER_LINES" (the lines vornic wrote about its buffer by the note's end,
# since the note before) and "hole AT_US LENGTH_US" per hole. Prints: notes, heard, holes, silence_us, the first and the last
# note with a buffer line (0: none), holes in the notes after the first one that have no
# buffer line themselves (all holes when there was none: the program never noticed them), the
# buffer lines in all, and the holes in all the notes after the first one with a line.
holes_summary() {
  awk '
    /^latency_us / { heard++ }
    /^note / {
      n++; h += $2; s += $3
      if (first) strict += $2
      if ($4 > 0) { if (!first) first = n; last = n; lines += $4 }
      else if (first) after += $2
    }
    END {
      print n + 0, heard + 0, h + 0, s + 0, first + 0, last + 0, (first ? after + 0 : h + 0),
        lines + 0, (first ? strict + 0 : h + 0)
    }
  ' "$1"
}
# The key-to-sound times (us) of the notes after the last one with a buffer line: the
# latency the program settled on.
settled_latencies() {
  awk '
    /^latency_us / { pending = $2 }
    /^miss/ { pending = "" }
    /^note / { n++; if ($4 > 0) last = n; if (pending != "") lat[n] = pending; pending = "" }
    END { for (i = last + 1; i <= n; i++) if (i in lat) print lat[i] }
  ' "$1"
}

holes_cell() {
  local file=$results/holes.$1
  [ -s "$file" ] || { echo "-"; return; }
  read -r notes heard holes silence first _ after _ strict <<<"$(holes_summary "$file")"
  local cell
  cell=$(calc "printf \"%d hole%s (%.1f ms silent), %d of %d notes heard\", $holes, ($holes == 1 ? \"\" : \"s\"), $silence / 1000, $heard, $notes")
  local early
  early=$(awk '/^hole / { n++; if ($2 < 100000) e++ } END { if (n) print e + 0 }' "$file")
  [ -n "$early" ] && cell+=" ($early of them begin in a note's first 100 ms)"
  if [ "${1#*.}" = vornic ]; then
    if [ "$first" -gt 0 ]; then
      cell+="; after the buffer first grew (note $first): $after in notes where it did not grow"
      cell+=" again, $strict in all"
    else
      cell+="; the buffer never grew"
    fi
  fi
  echo "$cell"
}
holes_after_growth() {
  [ -s "$results/holes.$1" ] || return 0
  holes_summary "$results/holes.$1" | awk '{ print $7 }'
}

control_cell() {
  local file=$results/holes.$1.control
  [ -s "$file" ] || { echo "-"; return; }
  awk '/^holes / { h = $2 } /^silence_us / { s = $2 } /^listened_ms / { l = $2 }
    END { printf "%d hole%s (%.1f ms silent) in %d s", h, (h == 1 ? "" : "s"), s / 1000, l / 1000 }' "$file"
}

# vornic's first buffer (its PulseAudio stream's, before any underrun), in frames at 48 kHz.
readonly vornic_first_frames=128
# "FRAMES MS GROWTHS" of the buffer vornic ended a run on, from the lines it wrote.
vornic_buffer() {
  local file=$results/holes.$1.vornic.buffer
  [ -e "$results/holes.$1.vornic" ] || return 0
  local last frames ms
  last=$(tail -n 1 "$file" 2>/dev/null)
  if [[ $last =~ now\ ([0-9]+)\ frames\ \(([0-9.]+)\ ms\) ]]; then
    frames=${BASH_REMATCH[1]} ms=${BASH_REMATCH[2]}
  else
    frames=$vornic_first_frames ms=$(calc "printf \"%.1f\", $vornic_first_frames / 48")
  fi
  echo "$frames $ms $(grep -c 'up from' "$file" 2>/dev/null)"
}
buffer_cell() {
  local buffer
  buffer=$(vornic_buffer "$1")
  [ -n "$buffer" ] || { echo "-"; return; }
  read -r frames ms growths <<<"$buffer"
  local lines
  lines=$(sed 's/^vornic: //; s/the synthesizer.s buffer is now //; s/ frames (/ (/' \
    "$results/holes.$1.vornic.buffer" 2>/dev/null | cut -d: -f1 | paste -sd ';' | sed 's/;/; /g')
  echo "$frames frames ($ms ms) after $growths growths${lines:+ (${lines})}"
}

# "LATENCY_MS" of the smallest pacat latency that played without a hole, and the tries.
limit_ms() {
  [ -s "$results/limit.$1" ] || return 0
  awk '$2 == 0 { print $1; exit }' "$results/limit.$1"
}
limit_cell() {
  local file=$results/limit.$1
  [ -s "$file" ] || { echo "-"; return; }
  local limit tries
  limit=$(limit_ms "$1")
  tries=$(awk '{ printf "%s%d ms: %d hole%s (%.1f ms)", (NR > 1 ? "; " : ""), $1, $2, ($2 == 1 ? "" : "s"), $3 / 1000 }' "$file")
  if [ -n "$limit" ]; then
    echo "$limit ms ($tries)"
  else
    echo "none of them ($tries)"
  fi
}
buffer_met() {
  local buffer limit
  buffer=$(vornic_buffer "$1")
  limit=$(limit_ms "$1")
  [ -n "$buffer" ] && [ -n "$limit" ] || { echo "-"; return; }
  read -r _ ms _ <<<"$buffer"
  verdict "$ms" '<=' "$(calc "print 2 * $limit")"
}

# p50 / p90 in ms of the presses of a holes run, with the count.
note_latency_cell() {
  local file=$results/holes.$1
  [ -s "$file" ] || { echo "-"; return; }
  read -r n p50 p90 <<<"$(awk '/^latency_us / { print $2 }' "$file" | percentiles 50 90)"
  [ "$n" -gt 0 ] || { echo "none heard"; return; }
  local cell
  cell=$(calc "printf \"%.2f / %.2f ms (n=%d)\", $p50 / 1000, $p90 / 1000, $n")
  if [ "${1#*.}" = vornic ]; then
    read -r n p90 <<<"$(settled_latencies "$file" | percentiles 90)"
    [ "$n" -gt 0 ] && cell+=$(calc "printf \"; after the last change, p90 %.2f ms (n=%d)\", $p90 / 1000, $n")
  fi
  echo "$cell"
}
note_latency_met() {
  local buffer n p90
  buffer=$(vornic_buffer "$1")
  [ -n "$buffer" ] && [ -s "$results/holes.$1.vornic" ] || { echo "-"; return; }
  read -r n p90 <<<"$(settled_latencies "$results/holes.$1.vornic" | percentiles 90)"
  [ "$n" -gt 0 ] || { echo "-"; return; }
  read -r _ ms _ <<<"$buffer"
  verdict "$(calc "print $p90 / 1000")" '<=' "$(calc "print $ms + 2")"
}

vmpk_version=$(dpkg-query -W -f='${Version}' vmpk 2>/dev/null)
if [ "$peer" = 1 ]; then
  echo "| figure | vornic | VMPK ${vmpk_version:-} | target (vornic) | met |"
  echo "|---|---|---|---|---|"
else
  echo "| figure | vornic | target | met |"
  echo "|---|---|---|---|"
fi

audios=${BENCH_AUDIO//,/ }
if wants latency; then
  for audio in $audios; do
    target="" limit=""
    case $audio in
      jack64) limit=$(calc 'printf "%.2f", 64 / 48 + 1') ;;
      jack128) limit=$(calc 'printf "%.2f", 128 / 48 + 1') ;;
      pulse) limit=6 ;;
    esac
    target="p90 ≤ $limit ms"
    # PipeWire gives a PulseAudio stream a quantum of 256 frames (5.3 ms) at least: the
    # figure stands beside VMPK's, with no target of its own.
    [ "$audio" = pipewire ] && target="- (the quantum alone is 5.33 ms)"
    row "key to first sound, $(audio_name "$audio") (p50 / p90 / max)" \
      "$(latency_cell "$audio.vornic")" "$(latency_cell "$audio.vmpk")" "$target" \
      "$(verdict "$(latency_p90_ms "$audio.vornic")" '<=' "$limit")"
  done
fi
if wants idle; then
  for audio in $audios; do
    limit=$([[ $audio == jack* ]] && echo 1.5 || echo 1)
    row "idle CPU, $(audio_name "$audio"), ${BENCH_IDLE_SECONDS} s (program + server, median)" \
      "$(idle_cell "$audio.vornic")" "$(idle_cell "$audio.vmpk")" "< $limit % of a core" \
      "$(verdict "$(idle_total "$audio.vornic")" '<' "$limit")"
  done
fi
if wants firstframe; then
  bare=$(frame_median bare)
  ours=$(frame_median vornic)
  ratio="-"
  [ -n "$bare" ] && [ -n "$ours" ] && ratio=$(calc "printf \"%.2f\", $ours / $bare")
  row "first frame: exec to map (median / p90)" "$(frame_cell vornic) = ${ratio} x bare" \
    "$(frame_cell vmpk)" "≤ 2 x a bare Qt 6 window of its size: $(frame_cell bare)" \
    "$(verdict "$ratio" '<=' 2)"
fi
if wants playable; then
  bare=$(timing_median "$results/playmap.pulse.bare")
  for audio in pulse jack128; do
    name=$(audio_name "$audio")
    for stage in playmap playable; do
      ours=$(timing_median "$results/$stage.$audio.vornic")
      ratio="-"
      [ -n "$bare" ] && [ -n "$ours" ] && ratio=$(calc "printf \"%.2f\", $ours / $bare")
      if [ "$stage" = playmap ]; then
        row "exec to map while pressing, $name (median / p90)" \
          "$(timing_cell "$results/$stage.$audio.vornic") = ${ratio} x bare" \
          "$(timing_cell "$results/$stage.$audio.vmpk")" \
          "≤ 2 x the bare window's map: $(timing_cell "$results/playmap.pulse.bare")" \
          "$(verdict "$ratio" '<=' 2)"
      else
        row "exec to playable: first sound of a key pressed every 5 ms from the map, $name" \
          "$(timing_cell "$results/$stage.$audio.vornic") = ${ratio} x bare map" \
          "$(timing_cell "$results/$stage.$audio.vmpk")" "≤ 2 x the bare window's map" \
          "$(verdict "$ratio" '<=' 2)"
      fi
    done
  done
fi
if wants cost; then
  row "a strike: Qt event to the platform's send (callgrind)" "$(cost_cell strike)" "n/a" \
    "≤ 20k instructions" "$(verdict "$(cost_per_event strike)" '<=' 20000)"
  row "a mute burst: a move over the strip (callgrind)" "$(cost_cell burst)" "n/a" \
    "≤ 200k instructions" "$(verdict "$(cost_per_event burst)" '<=' 200000)"
fi
if wants song; then
  row "song timing, idle: step error p50 / p99 / max; drift" "$(song_cell idle)" "n/a" \
    "p99 ≤ 1 ms, drift ≤ 1 ms" "$(song_met idle 1)"
  row "song timing, both cores busy" "$(song_cell loaded)" "n/a" \
    "p99 ≤ 10 ms, drift ≤ 1 ms" "$(song_met loaded 10)"
fi
if wants memory; then
  for audio in $audios; do
    name=$(audio_name "$audio")
    row "memory, $name: private, of which dirty in brackets (start / after song / at close)" \
      "$(memory_cell "$audio.vornic" 2 7)" "$(memory_cell "$audio.vmpk" 2 7)" \
      "≤ 45 MiB, judged on the dirty part" \
      "$(verdict "$(memory_dirty_max_mib "$audio.vornic")" '<=' 45)"
    row "memory, $name: Pss" "$(memory_cell "$audio.vornic" 3)" \
      "$(memory_cell "$audio.vmpk" 3)" "-" "-"
    row "memory, $name: RssAnon" "$(memory_cell "$audio.vornic" 4)" \
      "$(memory_cell "$audio.vmpk" 4)" "-" "-"
    row "memory, $name: server shared memory mapped (Pss, apart)" \
      "$(memory_cell "$audio.vornic" 5)" "$(memory_cell "$audio.vmpk" 5)" "-" "-"
  done
fi

if wants holes; then
  theirs=$([ "$peer" = 1 ] && echo " (VMPK: its own buffer)")
  for load in idle busy; do
    loadname=$([ "$load" = idle ] && echo idle || echo "both cores busy")
    row "holes in held notes after silence, PulseAudio, $loadname$theirs" \
      "$(holes_cell "$load.vornic")" "$(holes_cell "$load.vmpk-default")" \
      "0 after the buffer first grew" "$(verdict "$(holes_after_growth "$load.vornic")" '==' 0)"
    [ "$peer" = 1 ] &&
      row "holes, $loadname, VMPK with vornic's first buffer (2 x 128 frames)" "n/a" \
        "$(holes_cell "$load.vmpk")" "-" "-"
    row "holes, $loadname, control: pacat's steady tone at 5 ms" "$(control_cell "$load")" \
      "(same)" "-" "-"
    row "the buffer vornic ended on, $loadname" "$(buffer_cell "$load")" "-" \
      "≤ 2 x the machine's limit (one step)" "$(buffer_met "$load")"
    row "the machine's limit, $loadname: smallest pacat latency without a hole in ${BENCH_LIMIT_SECONDS:-20} s" \
      "$(limit_cell "$load")" "(same)" "-" "-"
    row "key to sound of those notes, $loadname (p50 / p90)$theirs" \
      "$(note_latency_cell "$load.vornic")" "$(note_latency_cell "$load.vmpk-default")" \
      "p90 after the last change ≤ the buffer + 2 ms" "$(note_latency_met "$load")"
    [ "$peer" = 1 ] &&
      row "key to sound, $loadname, VMPK with vornic's first buffer" "n/a" \
        "$(note_latency_cell "$load.vmpk")" "-" "-"
  done
fi

if [ -s "$results/notes" ]; then
  echo
  echo "Notes:"
  sed 's/^/- /; s/\t/: /' "$results/notes"
fi
