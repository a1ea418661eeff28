#!/usr/bin/env bash
# Builds one benchmark program in BUILD_DIR (turning the benchmarks on there, they are off by
# default) and prints its path: scripts/bench-program.sh BUILD_DIR TARGET
set -euo pipefail
build=$1 target=$2
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ ! -x "$build/bench/$target" ]; then
    cmake -S "$ROOT" -B "$build" -DZOLV_BENCH=ON >/dev/null
    cmake --build "$build" --target "$target" -j"${JOBS:-2}" >&2
fi
echo "$build/bench/$target"
