#!/usr/bin/env bash
# scripts/check-no-commands.sh on a made-up tree: each way of running a program or writing a
# file is named with its file and line; reading, comments and the tests' own writes are not.
# Usage: check_no_commands_test.sh CHECKER
set -euo pipefail
checker=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "${@:2}" >"$tree/$1"; }

put performance/read.cpp 'std::ifstream in(path);' 'int fd = open(p, O_RDONLY | O_NONBLOCK);' \
  '// system("not code") stays a comment' 'FILE* f = fopen(name, "rb");'
put tests/unit/writes.cpp 'std::ofstream out(path);' 'system("ls");'
"$checker" "$tree" >"$tree/clean.out" 2>&1 || { echo "FAIL: a clean tree was refused:"; cat "$tree/clean.out"; exit 1; }

put ui/run.cpp 'system("aplay x.wav");' 'QProcess process;'
put midiout/write.cpp 'std::ofstream log("out.txt");' 'int fd = open(p, O_WRONLY | O_CREAT, 0600);'
put toolkit/append.h 'FILE* f = fopen(name, "a");'
put performance/spawn.cpp 'posix_spawnp(&pid, "sh", 0, 0, argv, env);' 'unlink(path);'

if "$checker" "$tree" >"$tree/found.out" 2>&1; then
  echo "FAIL: a tree that runs programs and writes files passed"
  exit 1
fi
expected="midiout/write.cpp:1
midiout/write.cpp:2
performance/spawn.cpp:1
performance/spawn.cpp:2
toolkit/append.h:1
ui/run.cpp:1
ui/run.cpp:2"
got=$(cut -d: -f1,2 "$tree/found.out")
if [ "$got" != "$expected" ]; then
  echo "FAIL: the checker named:"
  cat "$tree/found.out"
  echo "expected these places:"
  echo "$expected"
  exit 1
fi
echo "check-no-commands: PASS"
