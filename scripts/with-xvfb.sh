#!/usr/bin/env bash
# Runs a command against a private Xvfb server on a free display.
# Usage: scripts/with-xvfb.sh <command...>
# The server picks its own display number (-displayfd); DISPLAY is exported for the
# command, and the server is stopped by its PID however the command ends.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command...>" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "with-xvfb: Xvfb is not installed (Debian package xvfb)" >&2
  exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/vornic-xvfb.XXXXXX")
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The display number arrives on fd 5 once the server accepts connections.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset \
  5>"$dir/displayfd" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!

deadline=$((SECONDS + ${VORNIC_XVFB_TIMEOUT:-10}))
until [ -s "$dir/displayfd" ]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb: Xvfb exited before it was ready; its log:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  if [ $SECONDS -ge $deadline ]; then
    echo "with-xvfb: Xvfb did not report a display within ${VORNIC_XVFB_TIMEOUT:-10} s; its log:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.02
done

export DISPLAY=":$(head -n1 "$dir/displayfd")"
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit "$status"
