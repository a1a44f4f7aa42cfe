#!/usr/bin/env bash
# Runs a command with a private, empty /dev/shm when this system lets us make one (root,
# mount namespaces): JACK keeps one registry of at most 8 servers for the whole machine in
# /dev/shm, which servers that were killed, or other tests running at once, can fill.
# Elsewhere the command runs as it is.
# Usage: tests/e2e/private_shm.sh <command...>
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 <command...>" >&2
  exit 2
fi
if [ -z "${VORNIC_PRIVATE_SHM:-}" ] && command -v unshare >/dev/null &&
   unshare --mount true 2>/dev/null; then
  # shellcheck disable=SC2016
  exec unshare --mount sh -c 'mount -t tmpfs -o mode=1777 vornic-shm /dev/shm &&
                              VORNIC_PRIVATE_SHM=1 exec "$@"' sh "$@"
fi
exec "$@"
