#!/usr/bin/env bash
# Runs one ctest test many times in a row and counts the passes, on an idle machine or with
# every core kept busy, to show that a test does not pass or fail by chance.
# Usage: scripts/repeat-test.sh NAME COUNT [--load] [--build DIR]
#   NAME   the ctest name, matched exactly (e.g. e2e.window_jack)
#   COUNT  how many runs
#   --load one busy loop per core (nproc) for as long as the runs last
#   --build the build tree to run in (default build-test/normal, as scripts/test.sh leaves it)
# Prints one line per failed run (its log is kept) and a last line "NAME: P/COUNT passed".
# Exits 0 only when every run passed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: $0 NAME COUNT [--load] [--build DIR]" >&2; exit 2; }
[ $# -ge 2 ] || usage
name=$1
count=$2
shift 2
load=false
build=build-test/normal
while [ $# -gt 0 ]; do
  case $1 in
    --load) load=true ;;
    --build) [ $# -ge 2 ] || usage; build=$2; shift ;;
    *) usage ;;
  esac
  shift
done
[[ $count =~ ^[0-9]+$ ]] && [ "$count" -gt 0 ] || usage
[ -f "$build/CTestTestfile.cmake" ] ||
  { echo "repeat-test: $build is not a configured build tree (run scripts/test.sh first)" >&2; exit 2; }
ctest --test-dir "$build" -N -R "^${name//./\\.}\$" | grep -q 'Total Tests: 1' ||
  { echo "repeat-test: no test named $name in $build" >&2; exit 2; }

logs=$(mktemp -d "${TMPDIR:-/tmp}/repeat-test.XXXXXX")
loaders=()
stop_load() {
  for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loaders[@]}"; do wait "$pid" 2>/dev/null || true; done
  loaders=()
}
trap stop_load EXIT
if $load; then
  for _ in $(seq "$(nproc)"); do
    yes >/dev/null &
    loaders+=($!)
  done
fi

mode=$($load && echo "loaded, $(nproc) busy loops" || echo idle)
passed=0
start=$SECONDS
for run in $(seq "$count"); do
  if ctest --test-dir "$build" -R "^${name//./\\.}\$" --output-on-failure >"$logs/run$run.log" 2>&1; then
    passed=$((passed + 1))
    rm -f "$logs/run$run.log"
  else
    echo "repeat-test: run $run of $name failed; log: $logs/run$run.log"
    grep -m3 -E 'FAIL|Error|error' "$logs/run$run.log" | sed 's/^/    /' || true
  fi
done
echo "$name: $passed/$count passed ($mode, $((SECONDS - start)) s)"
[ "$passed" -eq "$count" ]
