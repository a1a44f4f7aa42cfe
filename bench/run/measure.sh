# shellcheck shell=bash
# What scripts/bench.sh reads from /proc about a running process: CPU time of all its threads
# and its memory, private and proportional, with the server's shared memory kept apart.

# CPU time in ns of every thread the processes have now (/proc/PID/task/*/schedstat: time on
# a CPU, waiting time, timeslices).
cpu_ns() {
  local pid
  for pid in "$@"; do
    cat /proc/"$pid"/task/*/schedstat 2>/dev/null
  done | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}

# Usage: idle_cpu SECONDS PROGRAM_PID "SERVER_PID..."
# Prints the share of one core each used over that time, in percent: "program server". A
# server of several processes (PipeWire's three) is given as their pids in one word.
idle_cpu() {
  local seconds=$1 program=$2 server=$3
  local p0 s0 t0 p1 s1 t1
  # shellcheck disable=SC2086
  p0=$(cpu_ns "$program") s0=$(cpu_ns $server) t0=$(date +%s%N)
  sleep "$seconds"
  # shellcheck disable=SC2086
  p1=$(cpu_ns "$program") s1=$(cpu_ns $server) t1=$(date +%s%N)
  awk -v p="$((p1 - p0))" -v s="$((s1 - s0))" -v t="$((t1 - t0))" \
    'BEGIN { printf "%.3f %.3f\n", 100 * p / t, 100 * s / t }'
}

# Usage: memory_kib PID
# Prints "private pss rss_anon shm_pss shm_private private_dirty" in KiB, from
# /proc/PID/smaps mapping by mapping: private is Private_Clean + Private_Dirty, and the shared
# memory that JACK, PulseAudio and PipeWire map into their clients (files under /dev/shm, the
# servers' memfds) is left out of private and pss and given apart. Private_Clean counts the pages of a
# file (a library, a font) that no other process maps at that moment, so it moves with what
# else runs; the dirty part does not. Prints nothing when the process is gone.
memory_kib() {
  local pid=$1 anon
  anon=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || return 0
  [ -n "$anon" ] || return 0
  awk -v anon="$anon" '
    /^[0-9a-f]+-[0-9a-f]+ / { shm = ($6 ~ /^\/dev\/shm\// || $6 ~ /^\/memfd:(pulseaudio|pipewire)/); next }
    /^Pss:/ { if (shm) spss += $2; else pss += $2 }
    /^Private_(Clean|Dirty):/ { if (shm) spriv += $2; else priv += $2 }
    /^Private_Dirty:/ { if (!shm) dirty += $2 }
    END { if (pss > 0) printf "%d %d %d %d %d %d\n", priv, pss, anon, spss, spriv, dirty }
  ' "/proc/$pid/smaps" 2>/dev/null
}
