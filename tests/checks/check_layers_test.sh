#!/usr/bin/env bash
# scripts/check-layers.sh on a made-up tree: each kind of wrong include is named with its file
# and line, the allowed ones (down the floors, beside the file, Qt in ui/, sound libraries in
# midiout/backends/ and bench/, commented out) are not, and a clean tree passes.
# Usage: check_layers_test.sh CHECKER
set -euo pipefail
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "${@:2}" >"$tree/$1"; }

put toolkit/pick_list.h '#pragma once'
put midiout/midi_out.h '#pragma once' '#include "toolkit/pick_list.h"'
put midiout/backends/synth.cpp '#include <fluidsynth.h>' '#include <jack/jack.h>' '#include <pulse/pulseaudio.h>' '#include "midiout/midi_out.h"'
put performance/near.h '#pragma once'
put performance/player.cpp '#include "near.h"' '#include "midiout/midi_out.h"' '// #include "ui/window.h"' '#include <vector>'
put ui/window.h '#pragma once' '#include <QWidget>' '#include "performance/near.h"' '#include "toolkit/pick_list.h"'
put tests/support/fake.h '#pragma once' '#include "ui/window.h"'
put bench/bench.cpp '#include "ui/window.h"' '#include <rtmidi/RtMidi.h>'
put bench/window/harness.cpp '#include <QWidget>' '#include "ui/window.h"'

"$checker" "$tree" >"$tree/clean.out" 2>&1 || { echo "FAIL: a clean tree was refused:"; cat "$tree/clean.out"; exit 1; }
[ ! -s "$tree/clean.out" ] || { echo "FAIL: a clean tree printed:"; cat "$tree/clean.out"; exit 1; }

put performance/up.cpp '#include "near.h"' '#include "ui/window.h"'
put performance/climb.cpp '#include "../ui/window.h"'
put midiout/angle.h '#pragma once' '  #  include <performance/near.h>'
put toolkit/to_tests.h '#include "tests/support/fake.h"'
put midiout/qt.cpp '#include <QObject>' '#include <QtCore/QTimer>'
put performance/sound.cpp '#include <vector>' '#include "RtMidi.h"'
put midiout/core.cpp '#include <jack/midiport.h>'
put performance/stream.cpp '#include <pulse/simple.h>'
put bench/qt.cpp '#include <QString>'

expected="bench/qt.cpp:1: includes <QString>: Qt belongs to ui/ only
midiout/angle.h:2: includes <performance/near.h>: midiout may include only midiout/, toolkit/
midiout/core.cpp:1: includes <jack/midiport.h>: FluidSynth, RtMidi, JACK and PulseAudio belong to midiout/backends/ only
midiout/qt.cpp:1: includes <QObject>: Qt belongs to ui/ only
midiout/qt.cpp:2: includes <QtCore/QTimer>: Qt belongs to ui/ only
performance/climb.cpp:1: includes \"../ui/window.h\": performance may include only performance/, midiout/, toolkit/
performance/sound.cpp:2: includes \"RtMidi.h\": FluidSynth, RtMidi, JACK and PulseAudio belong to midiout/backends/ only
performance/stream.cpp:1: includes <pulse/simple.h>: FluidSynth, RtMidi, JACK and PulseAudio belong to midiout/backends/ only
performance/up.cpp:2: includes \"ui/window.h\": performance may include only performance/, midiout/, toolkit/
toolkit/to_tests.h:1: includes \"tests/support/fake.h\": toolkit may include only toolkit/
check-layers: 10 wrong include(s); the floors are ui -> performance -> midiout -> toolkit"

if "$checker" "$tree" >"$tree/wrong.out" 2>&1; then
    echo "FAIL: wrong includes were accepted:"; cat "$tree/wrong.out"; exit 1
fi
if ! diff -u <(echo "$expected") "$tree/wrong.out"; then
    echo "FAIL: the report differs from the expected one (- expected, + got)"; exit 1
fi
echo "check_layers_test: PASS"
