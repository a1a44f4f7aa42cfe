#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNIC_BUILD_TESTS=OFF \
    -DVORNIC_BUILD_BENCH=OFF >/dev/null
cmake --build build-run -j"$(nproc)" --target vornic
exec build-run/ui/vornic "$@"
