#!/usr/bin/env bash
# Every performance figure of vornic in one markdown table, optionally beside a peer (VMPK):
# key to first sound at JACK (64 and 128 frames), PulseAudio and PipeWire (its PulseAudio face,
# as Debian 12's desktop runs it), idle CPU, exec to first frame against a bare Qt window, exec
# to the first key press that sounds, the instructions of a strike and of a mute burst, the
# song's timing idle and under load, memory, and holes in held notes after silence (idle and
# busy, with key to sound and the buffer vornic ended on) beside the machine's own limit. Builds
# Release in its own directory, starts private servers (JACK with the dummy driver, PulseAudio
# with a null sink, PipeWire with wireplumber and pipewire-pulse and a null sink, Xvfb) and
# stops them.
# Figures are reported against their targets, never enforced: the script exits 0 unless the
# harness itself breaks (a failed build, missing packages), and then says why.
# Details of each figure and how it is taken: bench/README.md.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<USAGE
usage: scripts/bench.sh [options]
  --peer                measure VMPK too (installs Debian's vmpk when missing), run by run
  --figures LIST        comma-separated, of: latency,idle,firstframe,playable,cost,song,
                        memory,holes
                        (all)
  --audio LIST          comma-separated, of: jack64,jack128,pulse,pipewire (all)
  --rounds N            runs of each program per audio set-up (2)
  --presses N           key presses per program and audio set-up, over the runs (100)
  --idle-seconds S      idle CPU window per run (30)
  --frame-rounds N      exec-to-map and exec-to-playable rounds (10)
  --cost-events N       events counted under callgrind (50)
  --song-steps N        steps of the timed song (400)
  --notes N             held notes per program and load in the holes figure (100)
  --limit-seconds S     steady tone per pacat latency tried for the machine's limit (20)
  --build-dir DIR       build directory (build-bench)
  --no-build            use the build directory as it is
  --keep DIR            keep the raw numbers in DIR
  --quick               a short run to try the harness: 1 round, 10 presses, 5 s idle,
                        3 frame rounds, 10 events, 40 song steps, 10 notes, 5 s of tone
USAGE
}

export BENCH_FIGURES=latency,idle,firstframe,playable,cost,song,memory,holes
export BENCH_AUDIO=jack64,jack128,pulse,pipewire
export BENCH_ROUNDS=2 BENCH_PRESSES=100 BENCH_IDLE_SECONDS=30 BENCH_FRAME_ROUNDS=10
export BENCH_COST_EVENTS=50 BENCH_SONG_STEPS=400 BENCH_PEER=0 BENCH_NOTES=100
export BENCH_LIMIT_SECONDS=20
build=$root/build-bench
do_build=yes
keep=""

positive() {
  [[ $2 =~ ^[1-9][0-9]*$ ]] || { echo "bench: $1 needs a positive whole number, not '$2'" >&2; exit 2; }
}
while [ $# -gt 0 ]; do
  case $1 in
    --peer) BENCH_PEER=1 ;;
    --figures) BENCH_FIGURES=${2:?}; shift ;;
    --audio) BENCH_AUDIO=${2:?}; shift ;;
    --rounds) positive "$1" "${2:-}"; BENCH_ROUNDS=$2; shift ;;
    --presses) positive "$1" "${2:-}"; BENCH_PRESSES=$2; shift ;;
    --idle-seconds) positive "$1" "${2:-}"; BENCH_IDLE_SECONDS=$2; shift ;;
    --frame-rounds) positive "$1" "${2:-}"; BENCH_FRAME_ROUNDS=$2; shift ;;
    --cost-events) positive "$1" "${2:-}"; BENCH_COST_EVENTS=$2; shift ;;
    --song-steps) positive "$1" "${2:-}"; BENCH_SONG_STEPS=$2; shift ;;
    --notes) positive "$1" "${2:-}"; BENCH_NOTES=$2; shift ;;
    --limit-seconds) positive "$1" "${2:-}"; BENCH_LIMIT_SECONDS=$2; shift ;;
    --build-dir) build=$(realpath -m "${2:?}"); shift ;;
    --no-build) do_build=no ;;
    --keep) keep=$(realpath -m "${2:?}"); shift ;;
    --quick)
      BENCH_ROUNDS=1 BENCH_PRESSES=10 BENCH_IDLE_SECONDS=5 BENCH_FRAME_ROUNDS=3
      BENCH_COST_EVENTS=10 BENCH_SONG_STEPS=40 BENCH_NOTES=10 BENCH_LIMIT_SECONDS=5
      ;;
    -h | --help) usage; exit 0 ;;
    *) echo "bench: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
  shift
done
for figure in ${BENCH_FIGURES//,/ }; do
  case $figure in
    latency | idle | firstframe | playable | cost | song | memory | holes) ;;
    *) echo "bench: unknown figure '$figure'" >&2; exit 2 ;;
  esac
done
for audio in ${BENCH_AUDIO//,/ }; do
  case $audio in
    jack64 | jack128 | pulse | pipewire) ;;
    *) echo "bench: unknown audio set-up '$audio'" >&2; exit 2 ;;
  esac
done
export BENCH_BUILD=$build

# What the figures need beyond the project's build and test packages: callgrind, the X
# libraries the outside tools are built against, and the peer.
install_missing() {
  # stdout is the table's alone.
  "$root/scripts/install-deps.sh" test >&2
  local wanted=(valgrind libx11-dev libxtst-dev libpulse-dev util-linux sox pulseaudio-utils)
  local missing=() p
  [ "$BENCH_PEER" = 1 ] && wanted+=(vmpk)
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "bench: need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo=sudo
  fi
  echo "bench: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq >&2
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

targets=(vornic key_to_sound hole_count first_frame bare_window song_timing event_cost)
if [ "$do_build" = yes ]; then
  install_missing || { echo "bench: could not install what the figures need" >&2; exit 1; }
  echo "bench: building Release in $build" >&2
  mkdir -p "$build"
  build_log=$build/bench-build.log
  if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release &&
         cmake --build "$build" --target "${targets[@]}"; } >"$build_log" 2>&1; then
    echo "bench: the build failed; the end of $build_log:" >&2
    tail -n 30 "$build_log" >&2
    exit 1
  fi
fi
for program in ui/vornic bench/tools/key_to_sound bench/tools/hole_count bench/tools/first_frame \
               bench/window/bare_window bench/window/song_timing; do
  [ -x "$build/$program" ] || {
    echo "bench: $build has no $program; build it (drop --no-build)" >&2
    exit 1
  }
done

results=$(mktemp -d "${TMPDIR:-/tmp}/vornic-bench-results.XXXXXX")
export BENCH_RESULTS=$results
trap 'rm -rf "$results"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date -u '+%Y-%m-%d %H:%M UTC')
if ! "$root/tests/e2e/private_shm.sh" "$root/bench/run/figures.sh"; then
  echo "bench: the measuring harness broke off (see the messages above)" >&2
  exit 1
fi
[ -n "$keep" ] && mkdir -p "$keep" && cp -r "$results/." "$keep/"

commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
git -C "$root" diff --quiet HEAD 2>/dev/null || commit+=" with local changes"
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo "## vornic benchmark, $started"
echo
echo "Machine: $cpu, $(nproc) cores, $(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "Linux $(uname -r), $(. /etc/os-release && echo "$PRETTY_NAME"). Load average before: $load_before."
pipewire_servers=""
[[ ",$BENCH_AUDIO," == *,pipewire,* ]] &&
  pipewire_servers=" PipeWire $(dpkg-query -W -f='${Version}' pipewire 2>/dev/null) (wireplumber, pipewire-pulse, null sink, 48 kHz),"
echo "Build: Release, $build, commit $commit. Servers: JACK 2 (dummy driver, 48 kHz)," \
  "PulseAudio (null sink, 48 kHz),$pipewire_servers Xvfb 1024x768. Runs per audio set-up: $BENCH_ROUNDS," \
  "presses: $BENCH_PRESSES$([ "$BENCH_PEER" = 1 ] && echo ", vornic and VMPK in turn")." \
  "$([[ ",$BENCH_FIGURES," == *,holes,* ]] && echo "Held notes per program and load: $BENCH_NOTES.")"
echo
BENCH_PEER=$BENCH_PEER "$root/bench/run/report.sh" "$results"
