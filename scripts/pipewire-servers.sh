# shellcheck shell=bash
# A private PipeWire as Debian 12's desktop runs it, for scripts/with-pipewire.sh and the bench:
# the pipewire daemon, its session manager wireplumber (which links streams to the sink and
# picks the default one) and pipewire-pulse, PipeWire's PulseAudio server. A desktop plays into
# a sound card; here a null sink stands in for it, a driver of the graph like a card, whose
# monitor records what was played. The quantum is left to the desktop's configuration: the
# graph runs at the smallest latency its streams ask for, and PulseAudio streams get at least
# 256 frames at 48 kHz. PipeWire raises that floor to 1024 frames when it finds itself in a
# virtual machine; these servers keep a desktop's floor wherever they run.
# wireplumber wants a D-Bus session bus and exits without one, so a private bus is started
# for the servers (and only for them: the command sees none, as in the other set-ups).
# Source it; pipewire_start and pipewire_stop do the work. Every wait has a deadline.

# The name its messages start with.
pipewire_who=${pipewire_who:-pipewire}
pipewire_dir=""
pipewire_runtime=""
pipewire_sink=""
pipewire_pid=""
pipewire_pulse_pid=""
pipewire_log=""
# The three servers: the daemon, wireplumber and pipewire-pulse.
pipewire_server_pids=()
# Every process started, in the order they are stopped: clients of the daemon first, the bus
# last.
pipewire_pids=()

_pipewire_running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# The servers' own configuration: drop-ins read after the system's files, from a private
# XDG_CONFIG_HOME so that no user's configuration on the machine takes part.
_pipewire_write_config() {
  local config=$1 sink=$2
  mkdir -p "$config/pipewire/pipewire.conf.d" "$config/pipewire/pipewire-pulse.conf.d"
  cat >"$config/pipewire/pipewire.conf.d/50-vornic.conf" <<CONF
context.properties = {
    vm.overrides = { default.clock.min-quantum = 16 }
}
context.objects = [
    { factory = adapter
        args = {
            factory.name            = support.null-audio-sink
            node.name               = "$sink"
            node.description        = "Null sink"
            media.class             = Audio/Sink
            audio.rate              = 48000
            audio.position          = [ FL FR ]
            monitor.channel-volumes = true
            node.driver             = true
        }
    }
]
CONF
  # No Bluetooth here, and its monitor's logind module ends wireplumber where systemd-logind
  # is not to be found (a container, a chroot): "failed to start systemd logind monitor".
  mkdir -p "$config/wireplumber/bluetooth.lua.d"
  echo "bluez_monitor.enabled = false" >"$config/wireplumber/bluetooth.lua.d/60-vornic.lua"
  cat >"$config/pipewire/pipewire-pulse.conf.d/50-vornic.conf" <<CONF
pulse.properties = {
    vm.overrides = { pulse.min.quantum = 256/48000 }
}
CONF
}

# Starts one server in the servers' environment, its output into the log, and records its pid.
_pipewire_spawn() {
  local name=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u PIPEWIRE_REMOTE -u PIPEWIRE_CONFIG_DIR \
    -u PIPEWIRE_CONFIG_NAME XDG_RUNTIME_DIR="$pipewire_runtime" \
    XDG_CONFIG_HOME="$pipewire_dir/config" XDG_STATE_HOME="$pipewire_dir/state" \
    XDG_DATA_HOME="$pipewire_dir/data" DBUS_SESSION_BUS_ADDRESS="$_pipewire_bus" \
    PIPEWIRE_RUNTIME_DIR="$pipewire_runtime" PULSE_RUNTIME_PATH="$pipewire_runtime/pulse" \
    "$@" </dev/null >>"$pipewire_log/$name.log" 2>&1 &
  _pipewire_last=$!
  pipewire_pids=("$_pipewire_last" "${pipewire_pids[@]}")
}

_pipewire_failed() {
  local log
  echo "$pipewire_who: $1; the end of the servers' logs:" >&2
  for log in "$pipewire_log"/*.log; do
    [ -s "$log" ] || continue
    echo "  ${log##*/}:" >&2
    tail -n 10 "$log" | sed 's/^/    /' >&2
  done
  return 1
}

# Usage: _pipewire_await WHAT CHECK...: polls CHECK until the deadline; fails early when a
# server has exited.
_pipewire_await() {
  local what=$1 pid
  shift
  until "$@"; do
    for pid in "${pipewire_pids[@]}"; do
      _pipewire_running "$pid" ||
        { _pipewire_failed "$(cat "/proc/$pid/comm" 2>/dev/null || echo "pid $pid") exited \
while PipeWire started (waiting for $what)"; return 1; }
    done
    [ "$SECONDS" -lt "$_pipewire_deadline" ] ||
      { _pipewire_failed "no $what within ${VORNIC_PIPEWIRE_TIMEOUT:-20} s"; return 1; }
    sleep 0.05
  done
}

_pipewire_client() {
  env -u PIPEWIRE_REMOTE XDG_RUNTIME_DIR="$pipewire_runtime" \
    PIPEWIRE_RUNTIME_DIR="$pipewire_runtime" PULSE_SERVER="unix:$pipewire_runtime/pulse/native" \
    timeout 3 "$@" 2>/dev/null
}
_pipewire_bus_ready() { [ -s "$pipewire_dir/bus-address" ]; }
_pipewire_daemon_ready() { _pipewire_client pw-cli info 0 | grep -q .; }
# wireplumber has made the sink the default one: its policy runs and will link streams.
_pipewire_policy_ready() {
  _pipewire_client pw-metadata -n default 0 default.audio.sink | grep -qF "\"$pipewire_sink\""
}
_pipewire_pulse_ready() {
  _pipewire_client pactl info | grep -qx "Default Sink: $pipewire_sink"
}

# Usage: pipewire_start DIR SINK. DIR is an empty scratch directory that the servers keep
# until pipewire_stop. Sets pipewire_runtime (the XDG_RUNTIME_DIR where the sockets are:
# pipewire-0, and pulse/native), pipewire_pid (the daemon, which runs the graph and the sink),
# pipewire_pulse_pid, pipewire_server_pids (the daemon's, wireplumber's and pipewire-pulse's)
# and pipewire_log (the servers' logs, one file each in a directory).
# Fails with the end of the logs when a server does not come up within
# VORNIC_PIPEWIRE_TIMEOUT seconds (20).
pipewire_start() {
  pipewire_dir=$1
  pipewire_sink=$2
  pipewire_runtime=$pipewire_dir/runtime
  pipewire_log=$pipewire_dir/logs
  pipewire_pids=()
  pipewire_server_pids=()
  local tool
  for tool in dbus-daemon pipewire wireplumber pipewire-pulse pw-cli pw-metadata pactl; do
    command -v "$tool" >/dev/null || {
      echo "$pipewire_who: '$tool' is not installed (scripts/install-deps.sh test installs it)" >&2
      return 1
    }
  done
  mkdir -m 700 "$pipewire_runtime" || return 1
  mkdir -p "$pipewire_dir/state" "$pipewire_dir/data" "$pipewire_dir/logs"
  _pipewire_write_config "$pipewire_dir/config" "$pipewire_sink"
  _pipewire_deadline=$((SECONDS + ${VORNIC_PIPEWIRE_TIMEOUT:-20}))

  _pipewire_bus=""
  _pipewire_spawn dbus dbus-daemon --session --nofork --nopidfile --nosyslog \
    --address="unix:path=$pipewire_runtime/bus" --print-address=3 \
    3>"$pipewire_dir/bus-address"
  _pipewire_await "D-Bus session bus" _pipewire_bus_ready || return 1
  _pipewire_bus=$(head -n 1 "$pipewire_dir/bus-address")

  _pipewire_spawn pipewire pipewire
  pipewire_pid=$_pipewire_last
  _pipewire_await "answer from the pipewire daemon" _pipewire_daemon_ready || return 1
  _pipewire_spawn wireplumber wireplumber
  pipewire_server_pids=("$pipewire_pid" "$_pipewire_last")
  _pipewire_spawn pipewire-pulse pipewire-pulse
  pipewire_pulse_pid=$_pipewire_last
  pipewire_server_pids+=("$pipewire_pulse_pid")
  _pipewire_await "default sink '$pipewire_sink' chosen by wireplumber" \
    _pipewire_policy_ready || return 1
  _pipewire_await "answer from pipewire-pulse with '$pipewire_sink' as its default sink" \
    _pipewire_pulse_ready || return 1
}

# Stops every server started, each with SIGTERM and, when it has not gone within 5 s, SIGKILL.
pipewire_stop() {
  local pid _
  for pid in "${pipewire_pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; continue; }
    for _ in $(seq 50); do
      _pipewire_running "$pid" || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  pipewire_pids=()
  pipewire_server_pids=()
  pipewire_pid=""
  pipewire_pulse_pid=""
}
