# shellcheck shell=bash
# The private servers of scripts/bench.sh: Xvfb, JACK with the dummy driver, PulseAudio
# with a null sink and PipeWire as Debian 12's desktop runs it (through
# scripts/pipewire-servers.sh), started as scripts/with-xvfb.sh, with-jack.sh, with-pulse.sh
# and with-pipewire.sh start them for the tests, but kept across many program runs, with
# their pids at hand (the idle figure reads the server's CPU time) and JACK's period chosen per
# figure. Every wait has a deadline; a server that does not come up is reported with the end
# of its log.
# Source it after setting bench_work (a scratch directory); the caller stops them all with
# stop_servers, from its EXIT trap.

xvfb_pid=""
jack_pid=""
pulse_pid=""
pipewire_who=bench
# shellcheck source=../../scripts/pipewire-servers.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/pipewire-servers.sh"

# Whether a process runs; one that has ended but is not reaped yet (a zombie) does not.
process_running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# Asks a process of ours to stop, kills it when it has not gone within 5 s, and reaps it.
stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  local _
  for _ in $(seq 50); do
    process_running "$pid" || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

server_failed() {
  local what=$1 log=$2
  echo "bench: $what; end of its log:" >&2
  tail -n 15 "$log" 2>/dev/null | sed 's/^/    /' >&2
  return 1
}

# Usage: await_server NAME PID LOG CHECK...: waits until CHECK succeeds, for at most 10 s;
# fails with the end of the server's log when the server exits first or never answers.
await_server() {
  local name=$1 pid=$2 log=$3
  shift 3
  local deadline=$((SECONDS + 10))
  until "$@"; do
    process_running "$pid" || { server_failed "$name exited while starting" "$log"; return 1; }
    [ "$SECONDS" -lt "$deadline" ] || { server_failed "$name did not answer within 10 s" "$log"; return 1; }
    sleep 0.02
  done
}

start_xvfb() {
  local dir=$bench_work/xvfb
  mkdir -p "$dir"
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset \
    5>"$dir/displayfd" >"$dir/log" 2>&1 </dev/null &
  xvfb_pid=$!
  await_server Xvfb "$xvfb_pid" "$dir/log" test -s "$dir/displayfd" || return 1
  export DISPLAY=":$(head -n1 "$dir/displayfd")"
  unset WAYLAND_DISPLAY
}

# Usage: start_jack PERIOD. Exports JACK_DEFAULT_SERVER; clients never start a server.
start_jack() {
  local period=$1
  export JACK_NO_START_SERVER=1
  export JACK_DEFAULT_SERVER="vornic-bench-$$-$period"
  jack_log=$bench_work/jackd-$period.log
  jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" >"$jack_log" 2>&1 </dev/null &
  jack_pid=$!
  await_server jackd "$jack_pid" "$jack_log" jack_answers
}

jack_answers() { [ "$(timeout 3 jack_wait -c 2>/dev/null)" = running ]; }

stop_jack() {
  stop_pid "$jack_pid"
  jack_pid=""
  unset JACK_DEFAULT_SERVER
}

# Exports PULSE_SERVER and bench_sink (record what was played from "$bench_sink.monitor").
start_pulse() {
  local runtime
  runtime=$(mktemp -d "$bench_work/pulse.XXXXXX") || return 1
  mkdir -m 700 "$runtime/pulse"
  pulse_log=$runtime/log
  bench_sink=vornic_bench_sink
  # At real-time priority where the system allows it, as a desktop's sound server runs.
  local realtime=()
  if command -v chrt >/dev/null && chrt -r 5 true 2>/dev/null; then
    realtime=(chrt -r 5)
  fi
  XDG_RUNTIME_DIR=$runtime "${realtime[@]}" pulseaudio -n --daemonize=no --use-pid-file=no \
    --exit-idle-time=-1 --disallow-exit --high-priority=yes --realtime=yes \
    --load="module-null-sink sink_name=$bench_sink rate=48000" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$runtime/pulse/native" \
    --log-target=stderr </dev/null >"$pulse_log" 2>&1 &
  pulse_pid=$!
  export PULSE_SERVER="unix:$runtime/pulse/native"
  await_server PulseAudio "$pulse_pid" "$pulse_log" pulse_answers
}

pulse_answers() { timeout 2 pactl list short sinks 2>/dev/null | grep -q "$bench_sink"; }

stop_pulse() {
  stop_pid "$pulse_pid"
  pulse_pid=""
  unset PULSE_SERVER
}

# Exports PULSE_SERVER (pipewire-pulse's socket) and bench_sink, as start_pulse does;
# pipewire_server_pids holds the pids of the daemon, wireplumber and pipewire-pulse, whose
# CPU time together is the server's. The session bus that wireplumber needs is not counted:
# a desktop has one anyway.
start_pipewire() {
  local dir
  dir=$(mktemp -d "$bench_work/pipewire.XXXXXX") || return 1
  bench_sink=vornic_bench_sink
  pipewire_start "$dir" "$bench_sink" || return 1
  export PULSE_SERVER="unix:$pipewire_runtime/pulse/native"
}

stop_pipewire() {
  pipewire_stop
  unset PULSE_SERVER
}

stop_servers() {
  stop_jack
  stop_pulse
  stop_pipewire
  stop_pid "$xvfb_pid"
  xvfb_pid=""
}
