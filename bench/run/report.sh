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

frame_cell() {
  local file=$results/frame.$1
  [ -s "$file" ] || { echo "-"; return; }
  read -r n p50 p90 <<<"$(percentiles 50 90 <"$file")"
  calc "printf \"%.1f / %.1f ms (n=%d)\", $p50, $p90, $n"
}
frame_median() {
  [ -s "$results/frame.$1" ] || return 0
  percentiles 50 <"$results/frame.$1" | awk '{ print $2 }'
}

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
    row "key to first sound, $(audio_name "$audio") (p50 / p90 / max)" \
      "$(latency_cell "$audio.vornic")" "$(latency_cell "$audio.vmpk")" "$target" \
      "$(verdict "$(latency_p90_ms "$audio.vornic")" '<=' "$limit")"
  done
fi
if wants idle; then
  for audio in $audios; do
    limit=$([ "$audio" = pulse ] && echo 1 || echo 1.5)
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
    "$(frame_cell vmpk)" "≤ 1.5 x a bare Qt 6 window of its size: $(frame_cell bare)" \
    "$(verdict "$ratio" '<=' 1.5)"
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

if [ -s "$results/notes" ]; then
  echo
  echo "Notes:"
  sed 's/^/- /; s/\t/: /' "$results/notes"
fi
