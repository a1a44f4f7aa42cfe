#!/usr/bin/env bash
# Runs a command beside a private JACK server (dummy driver, no sound card needed) and stops
# the server afterwards, whatever happens.
# Usage: scripts/with-jack.sh <command...>
# The command sees JACK_DEFAULT_SERVER (the private server's name), JACK_NO_START_SERVER=1 and
# an XDG_RUNTIME_DIR; the script exits with the command's status.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command...>" >&2
  exit 2
fi

for tool in jackd jack_wait timeout; do
  command -v "$tool" >/dev/null || {
    echo "with-jack: '$tool' is not installed (scripts/install-deps.sh test installs it)" >&2
    exit 1
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-jack.XXXXXX")
server="vornic-$$-${work##*.}"
log="$work/jackd.log"
jack_pid=""
command_pid=""

# Real-time scheduling where the system allows it (jackd falls back to normal scheduling with a
# note in its log elsewhere), as on a desktop: a busy machine must not starve the cycle.
start_jackd() {
  jackd -n "$server" -d dummy -r 48000 -p 256 >>"$log" 2>&1 </dev/null &
  jack_pid=$!
}

# True once the server answers; false when it died or the time limit (seconds) passed.
wait_running() {
  local deadline=$((SECONDS + $1))
  until [ "$(timeout 3 jack_wait -c 2>/dev/null)" = "running" ]; do
    kill -0 "$jack_pid" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

# Asks a process of ours to stop, kills it when it has not left within 5 s, and returns its
# exit status.
stop_pid() {
  local pid=$1 status=0
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || status=$?
  return "$status"
}

# JACK keeps at most 8 servers in its registry (/dev/shm/jack-shm-registry), and a server that
# did not stop cleanly keeps its slot until a server of the same name comes again; once the
# registry is full no server starts on this machine. jackd dies of SIGPIPE when a client leaves
# while it stops, so this does happen: then run it once more under its name and stop it.
stop_server() {
  stop_pid "$command_pid" || true
  [ -n "$jack_pid" ] || { rm -rf "$work"; return; }
  if ! stop_pid "$jack_pid"; then
    start_jackd
    wait_running 5 || true
    stop_pid "$jack_pid" || echo "with-jack: JACK server '$server' did not stop cleanly" >&2
  fi
  rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Clients that find no server must fail at once instead of starting one of their own.
export JACK_NO_START_SERVER=1
export JACK_DEFAULT_SERVER="$server"
# For a test's failure report.
export VORNIC_JACK_LOG="$log"
# JACK 2 keeps its sockets and shared memory in /dev/shm; a session directory is still
# expected by some clients (and by PulseAudio or Qt in the same command).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
if [ ! -w /dev/shm ]; then
  echo "with-jack: /dev/shm is missing or not writable; JACK server '$server' needs it" >&2
  exit 1
fi

start_jackd
if ! wait_running 10; then
  if kill -0 "$jack_pid" 2>/dev/null; then
    echo "with-jack: JACK server '$server' did not come up within 10 s; end of its log:" >&2
  else
    echo "with-jack: JACK server '$server' exited while starting; end of its log:" >&2
    jack_pid=""
  fi
  tail -n 20 "$log" >&2
  if grep -q "Too many servers" "$log"; then
    echo "with-jack: JACK's registry (/dev/shm/jack-shm-registry, 8 slots) is full of servers" \
      "that did not stop cleanly. With no jackd running, remove that file." >&2
  fi
  exit 1
fi

# In the background so that a signal to this script stops both at once; stdin is passed on
# explicitly because a background command would otherwise read /dev/null.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
