#!/usr/bin/env bash
# Runs a command against a private PulseAudio server that plays into a null sink, then stops
# the server. Usage: scripts/with-pulse.sh <command...>
# The command sees PULSE_SERVER, XDG_RUNTIME_DIR, VORNIC_PULSE_SINK (the sink's name; record
# what was played from "$VORNIC_PULSE_SINK.monitor") and VORNIC_PULSE_PID (the server's process,
# for tests that stall it). Exits with the command's status, or 1 with
# a message when the server does not come up within 10 s.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command...>" >&2
  exit 2
fi
if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "with-pulse: pulseaudio and pactl are needed (scripts/install-deps.sh test)" >&2
  exit 1
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/vornic-pulse.XXXXXX") || exit 1
chmod 700 "$runtime"
mkdir -m 700 "$runtime/pulse"
log="$runtime/pulseaudio.log"
pid=""

stop_server() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$runtime"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

export XDG_RUNTIME_DIR="$runtime"
export PULSE_SERVER="unix:$runtime/pulse/native"
export VORNIC_PULSE_SINK=vornic_sink
# The client's HOME may differ from the server's, so no cookie: the socket is private anyway.
# A desktop's sound server runs at real-time priority (through rtkit); so does this one where
# the system allows it, so that a busy machine does not tear the sound a test listens to.
# The main thread too: it moves each client's audio into the sink, a few milliseconds ahead.
realtime=()
if command -v chrt >/dev/null && chrt -r 5 true 2>/dev/null; then
  realtime=(chrt -r 5)
fi
"${realtime[@]}" pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
  --high-priority=yes --realtime=yes \
  --load="module-null-sink sink_name=$VORNIC_PULSE_SINK rate=48000" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$runtime/pulse/native" \
  --log-target=stderr </dev/null >"$log" 2>&1 &
pid=$!

ready=""
for _ in $(seq 200); do
  if ! kill -0 "$pid" 2>/dev/null; then
    break
  fi
  if timeout 2 pactl list short sinks 2>/dev/null | grep -q "$VORNIC_PULSE_SINK"; then
    ready=yes
    break
  fi
  sleep 0.05
done
if [ -z "$ready" ]; then
  echo "with-pulse: the private PulseAudio server did not start; its log:" >&2
  sed 's/^/  /' "$log" >&2
  exit 1
fi

export VORNIC_PULSE_PID=$pid
"$@"
status=$?
exit "$status"
