#!/usr/bin/env bash
# Plays the program for a while with random gestures in the sanitizer build (ASan + UBSan)
# under a private Xvfb and JACK server (tests/e2e/soak.sh), and prints the memory samples and
# what was played. Fails on a crash, a hang, a sanitizer report, an unclean end, or memory at
# the end more than 10% above the sample after the first minute; the memory is the heap the
# program holds as ASan counts it, which the program writes out on a signal (tests/e2e/soak.sh
# says why).
# Usage: scripts/soak.sh [SECONDS] [SEED]
#   SECONDS  how long to play (default 600)
#   SEED     the gestures' seed (default: from the clock); the run prints it, for replaying
#   VORNIC_SOAK_BUILD  the sanitizer build tree (default build-test/sanitize, as
#            scripts/test.sh leaves it); configured and built here when missing or stale
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
seed=${2:-random}
build=${VORNIC_SOAK_BUILD:-build-test/sanitize}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS] [SEED]" >&2; exit 2; }

if [ ! -f "$build/build.ninja" ]; then
  echo "== configuring the sanitizer build in $build"
  cmake -S . -B "$build" -G Ninja -DVORNIC_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
    -DVORNIC_SANITIZE=ON >/dev/null
fi
grep -qx 'VORNIC_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" ||
  { echo "soak: $build is not a sanitizer build (VORNIC_SANITIZE=ON)" >&2; exit 2; }
cmake --build "$build" -j"$(nproc)" --target vornic jack_midi_receiver

# As scripts/test.sh runs the sanitizer build's tests.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
exec tests/e2e/private_shm.sh scripts/with-xvfb.sh scripts/with-jack.sh \
  tests/e2e/soak.sh "$seconds" "$seed" "$build/ui/vornic" \
  "$build/tests/real/ports/jack_midi_receiver" "$build/soak-artifacts"
