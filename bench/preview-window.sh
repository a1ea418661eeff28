#!/usr/bin/env bash
# The time the main window takes to show 100,000 found lines: one file in which every line
# but a few holds the term, searched with the window, then its row selected.
#
#   bench/preview-window.sh [WORK_DIR]   (default bench/out/preview-window)
#   env: BUILD_DIR (default build), LINES (default 100000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
work=${1:-$here/out/preview-window}
build=${BUILD_DIR:-$repo/build}
lines=${LINES:-100000}
prog=$build/bench/bench_preview_window
[ -x "$prog" ] || { echo "bench_preview_window not found at $prog (build first)" >&2; exit 2; }
mkdir -p "$work"
python3 - "$work/many.txt" "$lines" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w", encoding="utf-8", newline="\n") as f:
    for i in range(1, n + 1):
        f.write("Zeile %d mit Zolvneedle und etwas Text dahinter, Straße %d\n" % (i, i % 97))
PY
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$prog" "$work" Zolvneedle
