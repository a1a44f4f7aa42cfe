#!/usr/bin/env bash
# The program only reads: its data files, by fixed names, from its own directory. Nothing in
# it runs another program or writes a file, so no data file, option or device name can make
# it do either. This names any call in the program's floors that would.
# Usage: scripts/check-no-commands.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

# Running a program, and opening a file for writing, in C, C++, POSIX and Qt.
pattern='\b(system|popen|execl|execlp|execle|execv|execvp|execvpe|fexecve|posix_spawnp?|fork|vfork)[[:space:]]*\(|QProcess|\bofstream\b|fopen[[:space:]]*\([^;]*"[wa+]|\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b|\b(creat|mkfifo|mknod|unlink|rename|remove|truncate)[[:space:]]*\(|QIODevice::(WriteOnly|ReadWrite|Append|Truncate)|QSaveFile|QSettings'

found=$(find toolkit midiout performance ui -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null |
  sort -z | xargs -0 -r grep -nE "$pattern" /dev/null |
  grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
if [ -n "$found" ]; then
  echo "$found" | sed 's/$/   <- runs a program or writes a file/'
  exit 1
fi
