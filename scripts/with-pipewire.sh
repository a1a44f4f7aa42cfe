#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Runs a command against a private PipeWire as Debian 12's desktop runs it (pipewire,
# wireplumber and pipewire-pulse, headless, playing into a null sink), then stops it.
# Usage: scripts/with-pipewire.sh <command...>
#        scripts/with-pipewire.sh pw-jack <command...>   (the command on PipeWire's JACK face)
# The command sees what scripts/with-pulse.sh gives, for PipeWire's PulseAudio face:
# PULSE_SERVER, XDG_RUNTIME_DIR and PIPEWIRE_RUNTIME_DIR (where PipeWire's own socket is, so
# pw-jack and the pw-* tools find it), VORNIC_PULSE_SINK (record what was played from
# "$VORNIC_PULSE_SINK.monitor") and VORNIC_PULSE_PID (pipewire-pulse's process); besides them
# VORNIC_PIPEWIRE_PID (the daemon, which runs the graph and the sink: stopped for 300 ms it
# lets a PulseAudio stream run dry, where a stopped pipewire-pulse did not) and
# VORNIC_PIPEWIRE_LOG (a directory with one log per server).
# JACK_NO_START_SERVER=1 keeps a client of JACK's own library from starting a jackd of its
# own. Exits with the command's status, or 1 with a message and the end of the servers' logs
# when they do not come up within 20 s.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command...>" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vornic-pipewire.XXXXXX") || exit 1
pipewire_who=with-pipewire
# shellcheck source=pipewire-servers.sh
source "$(dirname "$0")/pipewire-servers.sh"
command_pid=""

stop_all() {
  if [ -n "$command_pid" ]; then
    kill -TERM "$command_pid" 2>/dev/null
    wait "$command_pid" 2>/dev/null
  fi
  pipewire_stop
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

pipewire_start "$work" vornic_sink || exit 1

export XDG_RUNTIME_DIR=$pipewire_runtime
# A desktop's own PipeWire, where this runs on one, must not be reached instead.
export PIPEWIRE_RUNTIME_DIR=$pipewire_runtime
unset PIPEWIRE_REMOTE
export PULSE_SERVER="unix:$pipewire_runtime/pulse/native"
export VORNIC_PULSE_SINK=$pipewire_sink
export VORNIC_PULSE_PID=$pipewire_pulse_pid
export VORNIC_PIPEWIRE_PID=$pipewire_pid
export VORNIC_PIPEWIRE_LOG=$pipewire_log
export JACK_NO_START_SERVER=1

# In the background so that a signal to this script stops the command and the servers at
# once; stdin is passed on explicitly because a background command would read /dev/null.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
