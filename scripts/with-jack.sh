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

stop_server() {
  if [ -n "$command_pid" ] && kill -0 "$command_pid" 2>/dev/null; then
    kill -TERM "$command_pid" 2>/dev/null || true
    wait "$command_pid" 2>/dev/null || true
  fi
  if [ -n "$jack_pid" ] && kill -0 "$jack_pid" 2>/dev/null; then
    kill -TERM "$jack_pid" 2>/dev/null || true
    # jackd normally leaves within a few tenths of a second; never wait forever.
    for _ in $(seq 50); do
      kill -0 "$jack_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Clients that find no server must fail at once instead of starting one of their own.
export JACK_NO_START_SERVER=1
export JACK_DEFAULT_SERVER="$server"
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

jackd -r -n "$server" -d dummy -r 48000 -p 256 >"$log" 2>&1 </dev/null &
jack_pid=$!

deadline=$((SECONDS + 10))
until [ "$(timeout 3 jack_wait -c 2>/dev/null)" = "running" ]; do
  if ! kill -0 "$jack_pid" 2>/dev/null; then
    echo "with-jack: JACK server '$server' exited while starting; end of its log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "with-jack: JACK server '$server' did not come up within 10 s; end of its log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  sleep 0.02
done

# In the background so that a signal to this script stops both at once; stdin is passed on
# explicitly because a background command would otherwise read /dev/null.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
