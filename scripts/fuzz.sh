#!/usr/bin/env bash
# Builds the libFuzzer targets of the three data-file readers (tests/fuzz) with clang and runs
# them one after the other, each from a scratch copy of its seeds, with its dictionary, after
# replaying every input that once found a fault (tests/fuzz/regressions/<target>/).
#
# Usage: scripts/fuzz.sh [SECONDS] [--runs N] [--jobs J] [--keep]
#   SECONDS   how long each target runs (default 60; with --runs and no SECONDS, no time limit)
#   --runs N  stop each target after about N executions, shared among its jobs
#   --jobs J  fuzzing processes per target at once (default 1)
#   --keep    keep the scratch directory even when nothing was found
#
# Prints per target the executions, executions per second and what was found. Exits 1 on any
# finding, naming each reproducer (kept in the scratch directory) and the first lines of its
# report. Nothing is written into the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    sed -n '6,10p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

seconds="" runs="" jobs=1 keep=0
while [ $# -gt 0 ]; do
    case $1 in
        --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
        --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        -h|--help) usage ;;
        *[!0-9]*|"") echo "fuzz: unknown argument: $1" >&2; usage ;;
        *) seconds=$1; shift ;;
    esac
done
for number in "$runs" "$jobs"; do
    case $number in *[!0-9]*) echo "fuzz: not a whole number: $number" >&2; usage ;; esac
done
[ "$jobs" -ge 1 ] || usage
if [ -z "$seconds" ]; then
    if [ -n "$runs" ]; then seconds=0; else seconds=60; fi
fi

targets=(fuzz_scale_table fuzz_instrument_list fuzz_song)
build=build-fuzz

# clang with its runtime libraries (libFuzzer, the sanitizers), and the build tools.
needed=(clang libclang-rt-dev cmake ninja-build)
missing=()
for p in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "fuzz: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
        sudo=sudo
    fi
    echo "fuzz: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

echo "== fuzz build ($build)"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORNIC_WERROR=ON -DVORNIC_FUZZ=ON -DVORNIC_BUILD_PROGRAM=OFF -DVORNIC_BUILD_TESTS=OFF \
    -DVORNIC_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vornic-fuzz.XXXXXX")
# fuzz_song writes each input as the song file into a directory of its own under TMPDIR:
# in memory where there is a tmpfs.
song_root=$scratch
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    song_root=$(mktemp -d /dev/shm/vornic-fuzz-songs.XXXXXX)
fi
cleanup() {
    [ "$song_root" = "$scratch" ] || rm -rf "$song_root"
}
trap cleanup EXIT
echo "fuzz: scratch directory $scratch"

per_job_runs=""
[ -n "$runs" ] && per_job_runs=$(((runs + jobs - 1) / jobs))

# Each finding kept by libFuzzer is one file in the target's artifacts/ directory.
count_artifacts() {
    find "$1" -maxdepth 1 -type f -name "$2-*" | wc -l
}

# The report of a finding: from its first line of alarm, the first 30 lines.
print_report() {
    local log
    for log in "$1"/fuzz-*.log; do
        if grep -qE '^==[0-9]+==(ERROR|WARNING)|runtime error:|broken promise|deadly signal|ALARM: working on the last Unit|out-of-memory' "$log"; then
            echo "   report ($log):"
            awk '/^==[0-9]+==(ERROR|WARNING)|runtime error:|broken promise|deadly signal|ALARM: working on the last Unit|out-of-memory/ { on = 1 }
                 on && shown < 30 { print "     " $0; shown++ }' "$log"
            return
        fi
    done
    echo "   (no report found; see $1/fuzz-*.log)"
}

findings=0
summary=()
for target in "${targets[@]}"; do
    work=$scratch/$target
    mkdir -p "$work/corpus" "$work/artifacts"
    cp tests/fuzz/corpus/"$target"/* "$work/corpus/"
    # Read-only corpora after the first: replayed at start, never written.
    extra=()
    regressions=tests/fuzz/regressions/$target
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        extra+=("$PWD/$regressions")
    fi
    args=(-dict="$PWD/tests/fuzz/$target.dict" -timeout=5 -rss_limit_mb=2048
          -print_final_stats=1 -artifact_prefix="$work/artifacts/" -max_total_time="$seconds")
    [ -n "$per_job_runs" ] && args+=(-runs="$per_job_runs")
    program=$PWD/$build/tests/fuzz/$target

    limit="${seconds}s"
    [ "$seconds" -eq 0 ] && limit="no time limit"
    echo "== $target: $limit${runs:+, $runs runs}, $jobs job(s)"
    started=$(date +%s.%N)
    status=0
    if [ "$jobs" -eq 1 ]; then
        (cd "$work" && TMPDIR=$song_root "$program" "${args[@]}" corpus "${extra[@]}" \
            >fuzz-0.log 2>&1) || status=$?
    else
        # Each job writes its own fuzz-N.log in the working directory; they share the corpus.
        (cd "$work" && TMPDIR=$song_root "$program" -jobs="$jobs" -workers="$jobs" "${args[@]}" \
            corpus "${extra[@]}" >parent.log 2>&1) || status=$?
    fi
    finished=$(date +%s.%N)

    executions=0
    for log in "$work"/fuzz-*.log; do
        [ -f "$log" ] || continue
        n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        if [ -z "$n" ]; then  # stopped before its final stats: its last status line
            n=$(sed -n 's/^#\([0-9][0-9]*\)[[:space:]].*/\1/p' "$log" | tail -1)
        fi
        executions=$((executions + ${n:-0}))
    done
    elapsed=$(awk -v a="$started" -v b="$finished" 'BEGIN { printf "%.1f", b - a }')
    rate=$(awk -v n="$executions" -v t="$elapsed" 'BEGIN { printf "%d", (t > 0 ? n / t : 0) }')
    crashes=$(($(count_artifacts "$work/artifacts" crash) + $(count_artifacts "$work/artifacts" leak)))
    hangs=$(count_artifacts "$work/artifacts" timeout)
    ooms=$(count_artifacts "$work/artifacts" oom)
    reports=$(cat "$work"/fuzz-*.log 2>/dev/null |
        grep -cE '^==[0-9]+==ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' || true)
    found=$((crashes + hangs + ooms))
    line=$(printf '%-22s %11d runs in %7ss (%6d/s); crashes %d, hangs %d, out-of-memory %d, sanitizer reports %d' \
        "$target" "$executions" "$elapsed" "$rate" "$crashes" "$hangs" "$ooms" "$reports")
    echo "$line"
    summary+=("$line")

    if [ "$found" -gt 0 ] || [ "$reports" -gt 0 ] || [ "$status" -ne 0 ]; then
        findings=$((findings + (found > 0 ? found : 1)))
        echo "!! $target: finding (exit status $status)"
        for artifact in "$work"/artifacts/*; do
            [ -f "$artifact" ] || continue
            echo "   reproducer: $artifact"
            echo "   run it:     $program $artifact"
        done
        print_report "$work"
    fi
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
if [ "$findings" -gt 0 ]; then
    echo "fuzz: $findings finding(s); reproducers and logs are in $scratch"
    exit 1
fi
if [ "$keep" -eq 1 ]; then
    echo "fuzz: nothing found; corpora and logs are in $scratch"
else
    rm -rf "$scratch"
    echo "fuzz: nothing found"
fi
