#!/usr/bin/env bash
# Runs a command against a private Weston, the reference Wayland compositor, and stops it
# afterwards, whatever happens.
# Usage: scripts/with-weston.sh [--nested] <command...>
#   by default Weston runs headless (no display, no input devices: it has no seat at all, so
#   nothing can be typed or clicked into its clients);
#   --nested runs it in a window of the X server that DISPLAY names (scripts/with-xvfb.sh,
#   1024x768, which the output fills), whose keyboard and pointer become its seat: xdotool
#   then types and clicks into Wayland clients through it, at the same screen coordinates.
# The command sees WAYLAND_DISPLAY, a private XDG_RUNTIME_DIR, VORNIC_WESTON_BACKEND
# (headless or x11) and VORNIC_WESTON_LOG (the compositor's log, for a failure's report).
# Weston runs with its debug protocol, so that weston-debug can show its scene graph and
# weston-screenshooter can take the screen. Exits with the command's status, or 1 with a
# message when the compositor does not answer within VORNIC_WESTON_TIMEOUT (10) seconds.
set -uo pipefail

nested=false
if [ "${1:-}" = --nested ]; then
  nested=true
  shift
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [--nested] <command...>" >&2
  exit 2
fi
for tool in weston weston-debug timeout; do
  command -v "$tool" >/dev/null || {
    echo "with-weston: '$tool' is not installed (Debian package weston; scripts/install-deps.sh test)" >&2
    exit 1
  }
done
if $nested && [ -z "${DISPLAY:-}" ]; then
  echo "with-weston: --nested needs an X server in DISPLAY (run it under scripts/with-xvfb.sh)" >&2
  exit 1
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/vornic-weston.XXXXXX") || exit 1
chmod 700 "$runtime"
log="$runtime/weston.log"
weston_pid=""
command_pid=""

# Asks a process of ours to stop and kills it when it has not left within 5 s.
stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
stop_compositor() {
  stop_pid "$command_pid"
  stop_pid "$weston_pid"
  rm -rf "$runtime"
}
trap stop_compositor EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# No panel, lock screen, screen blanking or animations: a test sees its own windows only,
# at once, however long it runs. No input method either (Weston would start its on-screen
# keyboard client).
cat >"$runtime/weston.ini" <<'EOF'
[core]
idle-time=0

[shell]
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
background-color=0xff203040

[keyboard]
keymap_layout=us

[input-method]
path=
EOF

backend=(--backend=headless-backend.so --width=1024 --height=768)
$nested && backend=(--backend=x11-backend.so --width=1024 --height=768)
socket="wayland-vornic-$$"
XDG_RUNTIME_DIR="$runtime" weston "${backend[@]}" --use-pixman --debug \
  --config="$runtime/weston.ini" --socket="$socket" --log="$log" </dev/null >>"$log" 2>&1 &
weston_pid=$!

export XDG_RUNTIME_DIR="$runtime"
export WAYLAND_DISPLAY="$socket"
export VORNIC_WESTON_LOG="$log"
export VORNIC_WESTON_BACKEND=headless
$nested && VORNIC_WESTON_BACKEND=x11

# Ready once a client is answered: weston-debug lists the debug scopes and leaves.
timeout_s=${VORNIC_WESTON_TIMEOUT:-10}
deadline=$((SECONDS + timeout_s))
until timeout 3 weston-debug --list >/dev/null 2>&1; do
  if ! kill -0 "$weston_pid" 2>/dev/null; then
    wait "$weston_pid" 2>/dev/null
    weston_pid=""
    echo "with-weston: Weston exited while starting; end of its log:" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
    exit 1
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "with-weston: Weston did not answer on $runtime/$socket within $timeout_s s; end of its log:" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
    exit 1
  fi
  sleep 0.02
done

if $nested; then
  # Weston's X11 backend moves its pointer by the X pointer's steps, not to its place, and
  # stops it at the output's edges; its output fills the X screen from the corner. Once both
  # pointers have stood in the top left corner together, they go together.
  if ! command -v xdotool >/dev/null; then
    echo "with-weston: --nested needs xdotool (scripts/install-deps.sh test)" >&2
    exit 1
  fi
  xdotool mousemove 0 0 mousemove 1 1 mousemove 0 0 ||
    { echo "with-weston: xdotool could not move the X pointer on $DISPLAY" >&2; exit 1; }
else
  # Headless, no client may reach an X server by mistake.
  unset DISPLAY
fi
# In the background so that a signal to this script stops both at once; stdin is passed on
# explicitly because a background command would otherwise read /dev/null.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
