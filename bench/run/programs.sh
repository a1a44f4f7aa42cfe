# shellcheck shell=bash
# The programs scripts/bench.sh measures, started and driven from outside as a user would:
# vornic from the build, and the peer, VMPK (Debian's vmpk), with its built-in FluidSynth on
# the same soundfont, period and rate as vornic's. Each runs under the audio set-up of the
# figure: "jack" (vornic's PulseAudio try fails at once, so it takes JACK) or "pulse".
# Source it after servers.sh; it needs bench_work, bench_build and DISPLAY.

prog_pid=""
prog_name=""
prog_log=""
readonly vornic_box_title='Vornic'
readonly soundfont=/usr/share/sounds/sf2/default-GM.sf2

# VMPK keeps its settings in its user's config directory; each run gets a fresh home that
# holds only what differs from VMPK's defaults: MIDI input off (it would listen on the
# network), output to its FluidSynth with vornic's soundfont at 48 kHz, and vornic's
# instrument at start-up (bank 0, program 44, Tremolo Strings) on channel 1 and its velocity
# (63), so the presses sound the same preset the same way in both. Its buffer is vornic's
# first one, 2 x 128 frames, unless `buffer` is "default": then VMPK's FluidSynth keeps its
# own (a fresh VMPK writes no buffer setting; its stream asks PulseAudio for 92 ms).
write_vmpk_home() {
  local home=$1 driver=$2 buffer=${3:-matched}
  local period="PeriodSize=128
Periods=2"
  [ "$buffer" = default ] && period=""
  mkdir -p "$home/.config/vmpk.sourceforge.net"
  cat >"$home/.config/vmpk.sourceforge.net/VMPK.conf" <<CONF
[Connections]
InEnabled=false
OutPort=FluidSynth
OutputDriver=FluidSynth

[Instrument0]
Bank=0
Program=44

[Preferences]
Velocity=63

[FluidSynth]
AudioDriver=$driver
InstrumentsDefinition=$soundfont
$period
SampleRate=48000
CONF
}

# The command line that starts a program under an audio set-up, one word per line, for
# first_frame and for start_program alike. "vmpk" is VMPK with vornic's buffer,
# "vmpk-default" VMPK with its own. VMPK runs in a network namespace of its own, with
# nothing but a loopback that is down, where the system allows it.
program_command() {
  local name=$1 audio=$2
  local pulse=${PULSE_SERVER:-}
  [ "$audio" = jack ] && pulse="unix:$bench_work/no-pulse-here/native"
  case $name in
    vornic)
      printf '%s\n' env "PULSE_SERVER=$pulse" "$bench_build/ui/vornic"
      ;;
    vmpk | vmpk-default)
      local home
      home=$(mktemp -d "$bench_work/vmpk-home.XXXXXX")
      write_vmpk_home "$home" "$([ "$audio" = jack ] && echo jack || echo pulseaudio)" \
        "$([ "$name" = vmpk-default ] && echo default || echo matched)"
      printf '%s\n' env "HOME=$home" "PULSE_SERVER=$pulse"
      if unshare --net true 2>/dev/null; then
        printf '%s\n' unshare --net
      fi
      printf '%s\n' vmpk
      ;;
    bare)
      # Through env as vornic is, so that both pay for the same two execs.
      printf '%s\n' env "$bench_build/bench/window/bare_window"
      ;;
  esac
}

start_program() {
  local name=$1 audio=$2
  local command
  mapfile -t command < <(program_command "$name" "$audio")
  prog_name=$name
  prog_log=$(mktemp "$bench_work/$name.XXXXXX.log")
  "${command[@]}" >"$prog_log" 2>&1 </dev/null &
  prog_pid=$!
}

# The program's largest visible window (its main window; a box is smaller).
main_window() {
  local w best="" best_area=0
  for w in $(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    if [ $((WIDTH * HEIGHT)) -gt "$best_area" ]; then
      best=$w
      best_area=$((WIDTH * HEIGHT))
    fi
  done
  [ -n "$best" ] && echo "$best"
}

# Polls a command until it succeeds, for at most the given seconds.
poll_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

program_alive() { [ -n "$prog_pid" ] && process_running "$prog_pid"; }
program_ended() { ! program_alive; }
has_main_window() { program_alive && [ -n "$(main_window)" ]; }

# Sets win_x, win_y, win_w, win_h from the program's main window as it is now.
read_window_geometry() {
  local window
  window=$(main_window) || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")" || return 1
  win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
}

# Sets win_x, win_y, win_w, win_h. Fails with the reason in `failure` when no window comes
# within 20 s or a message box came with it.
await_program_window() {
  if ! poll_for 20 has_main_window; then
    if program_alive; then
      failure="$prog_name showed no window within 20 s"
    else
      failure="$prog_name exited at start-up: $(tail -n 3 "$prog_log" | tr '\n' ' ')"
    fi
    return 1
  fi
  # A window may first come up at one place and size and then move (VMPK does): its
  # geometry counts once it has held for half a second.
  local previous="" current="" deadline=$((SECONDS + 5))
  until [ -n "$current" ] && { [ "$current" = "$previous" ] || [ "$SECONDS" -ge "$deadline" ]; }; do
    previous=$current
    [ -z "$previous" ] || sleep 0.5
    read_window_geometry || { failure="$prog_name's window went away"; return 1; }
    current="$win_x $win_y $win_w $win_h"
  done
  if [ "$prog_name" = vornic ]; then
    local w
    for w in $(xdotool search --onlyvisible --pid "$prog_pid" 2>/dev/null); do
      if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$vornic_box_title" ]; then
        failure="vornic opened a message box at start-up: $(tail -n 3 "$prog_log" | tr '\n' ' ')"
        return 1
      fi
    done
  fi
}

# Whether the program's audio has reached the server: a JACK port of a client other than the
# server and the bench, or a stream into the PulseAudio sink.
program_audio_running() {
  local audio=$1
  if [ "$audio" = jack ]; then
    timeout 3 jack_lsp 2>/dev/null | grep -v -e '^system:' -e '^vornic-bench-ear:' | grep -q .
  else
    timeout 3 pactl list short sink-inputs 2>/dev/null | grep -q .
  fi
}

await_program_audio() {
  poll_for 15 program_audio_running "$1" && return 0
  failure="$prog_name's audio did not reach the $1 server within 15 s"
  return 1
}

# A point of vornic's client area given in twips (15 a pixel), as "x,y" on the screen. The
# menu bar is the height above the 228-pixel client area, as tests/e2e/window_lib.sh has it.
vornic_at() {
  local top=$((win_y + win_h - 228))
  echo "$((win_x + $1 / 15)),$((top + $2 / 15))"
}

# Where key_to_sound presses and rests: a white key in the middle of the keyboard, low where
# no black key lies; vornic rests over its mute strip, VMPK stops the note on release.
key_point() {
  case $prog_name in
    vornic) vornic_at 4087 2300 ;;
    vmpk | vmpk-default) echo "$((win_x + win_w / 2 + 3)),$((win_y + win_h - 12))" ;;
  esac
}
# The same keys as key_point's, against the window's size, for exec_to_playable, which
# finds the window itself the moment it maps.
playable_key() {
  case $1 in
    vornic) echo "0:$((4087 / 15)),1:$((2300 / 15 - 228))" ;;
    vmpk | vmpk-default) echo "0.5:3,1:-12" ;;
  esac
}
rest_point() {
  [ "$prog_name" = vornic ] && vornic_at 4000 1170
  return 0
}

click_at() {
  xdotool mousemove "${1%,*}" "${1#*,}" click 1
}

# vornic plays its song (the button "演奏家Selka") and this waits for the song's length.
play_vornic_song() {
  local lines
  lines=$(wc -l <"$bench_build/ui/haap.txt")
  click_at "$(vornic_at 5160 300)"
  sleep "$(awk -v n="$lines" 'BEGIN { printf "%.1f", n * 0.15 + 2 }')"
}

# Ends the program: vornic through its Power button, as a user would (false when it has not
# ended 15 s later; it is then stopped), the others with SIGTERM.
close_program() {
  local clean=yes
  if [ "$prog_name" = vornic ]; then
    click_at "$(vornic_at 6300 300)"
    poll_for 15 program_ended || clean=no
  fi
  stop_pid "$prog_pid"
  prog_pid=""
  [ "$clean" = yes ]
}
