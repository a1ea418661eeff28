#!/usr/bin/env bash
# The time the main window takes to show found lines: 100,000 lines of one file in which
# every line holds the term, and a 7 MB log with 10,000 lines holding "License". Each is
# searched with the window, then its row selected.
#
#   bench/preview-window.sh [WORK_DIR]   (default bench/out/preview-window)
#   env: BUILD_DIR (default build), LINES (default 100000)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
work=${1:-$here/out/preview-window}
build=${BUILD_DIR:-$repo/build}
lines=${LINES:-100000}
prog=$("$repo/scripts/bench-program.sh" "$build" bench_preview_window)
mkdir -p "$work"
python3 - "$work/many.txt" "$lines" <<'PY'
import sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, "w", encoding="utf-8", newline="\n") as f:
    for i in range(1, n + 1):
        f.write("Zeile %d mit Zolvneedle und etwas Text dahinter, Straße %d\n" % (i, i % 97))
PY
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$prog" "$work" Zolvneedle

# The 7 MB log with 10,000 lines holding "License" (goal: under 0.5 s, all 10,000 listed
# wherever the read blocks end).
mkdir -p "$work/log"
python3 - "$work/log/log.txt" <<'PY'
import random, sys
rng = random.Random(7)
words = "alpha beta gamma delta epsilon zeta theta kappa lambda sigma omega".split()
with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
    size = hits = i = 0
    while size < 7_000_000:
        i += 1
        if i % 9 == 0 and hits < 10000:
            line = "%06d INFO License check passed for module %s" % (i, rng.choice(words))
            hits += 1
        else:
            line = "%06d DEBUG " % i + " ".join(rng.choice(words) for _ in range(rng.randint(5, 14)))
        f.write(line + "\n")
        size += len(line) + 1
PY
result=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$prog" "$work/log" License)
echo "$result"
case "$result" in
    "10001 Zeilen, 10.000 Vorkommen gefunden"*) ;;
    *) echo "FALSCH: erwartet 10001 Zeilen und 10.000 Vorkommen" >&2; exit 1 ;;
esac
