#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in its own build
# folder and runs the whole test suite there. The first report of either ends the program that
# made it, so a test fails on it; leaks count as well, except those of the system libraries'
# one-time set-up listed in tests/lsan.supp (the tests pick that file up by themselves).
# Takes long (the build alone is well over half an hour on two cores), so it is not part of
# test.sh; the packages are those of setup.sh. BUILD_DIR and JOBS may be set by the caller;
# arguments go to ctest (e.g. -R tst_Settings).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build-asan}"
JOBS="${JOBS:-2}"

sanitize="-fsanitize=address,undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize"

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# The build runs its own tools (the manual, the icons, the manual pages from --help).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/lsan.supp}"
cmake --build "$BUILD_DIR" -j"$JOBS"

cd "$BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest -j"$JOBS" --timeout 900 --output-on-failure "$@"
