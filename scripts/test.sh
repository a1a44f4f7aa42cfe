#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build and an
# AddressSanitizer + UndefinedBehaviorSanitizer build. Tests that need JACK, PulseAudio,
# PipeWire or an X server start their own through scripts/with-*.sh. A third, small build
# keeps the plain-C++ floors and their unit tests building without Qt and the sound libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

echo "== format check"
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
clang-format --dry-run -Werror "${sources[@]}"

jobs=$(nproc)
status=0
# run_variant NAME CMAKE-ARGS... [-- CTEST-ARGS...]
run_variant() {
    local name=$1; shift
    local dir=build-test/$name
    local configure=() ctest_args=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    ctest_args=("$@")
    echo "== $name build"
    cmake -S . -B "$dir" -G Ninja -DVORNIC_WERROR=ON "${configure[@]}" >/dev/null
    cmake --build "$dir" -j"$jobs"
    echo "== $name tests"
    ctest --test-dir "$dir" --output-on-failure --timeout 300 -j1 "${ctest_args[@]}" || status=1
}

run_variant normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
    run_variant sanitize -DCMAKE_BUILD_TYPE=Debug -DVORNIC_SANITIZE=ON
# Qt and pkg-config (through which FluidSynth, RtMidi and JACK are found) are made unfindable,
# so anything in this build that asks for them fails the configure step.
run_variant core -DCMAKE_BUILD_TYPE=Debug -DVORNIC_BUILD_PROGRAM=OFF -DVORNIC_BUILD_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -- -L unit

# The three data-file readers under libFuzzer (a clang build of their floors), 60 s each.
echo "== fuzz"
scripts/fuzz.sh 60 || status=1

exit $status
