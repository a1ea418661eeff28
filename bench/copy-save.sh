#!/usr/bin/env bash
# Copying and saving a result list of 1,000,000 rows through the window's hit actions (the
# platform's own clipboard, offscreen). Each mode builds the same list first; "build" does
# only that, so the difference to it is the action. Prints the action's own time, the peak
# memory of each mode and hyperfine's comparison.
#
#   bench/copy-save.sh [WORK_DIR]   (default bench/out/copy-save)
#   env: BUILD_DIR (default build), ROWS (default 1000000), RUNS (default 2)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
work=${1:-$here/out/copy-save}
build=${BUILD_DIR:-$repo/build}
rows=${ROWS:-1000000}
runs=${RUNS:-2}
prog=$("$repo/scripts/bench-program.sh" "$build" bench_copy_save)
mkdir -p "$work"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
target=$work/liste.txt

echo "== Zeit der Aktion selbst und Spitzenspeicher, $rows Zeilen"
declare -A peak
for mode in build names paths save; do
    out=$(/usr/bin/time -f "PEAK %M %e" "$prog" "$mode" "$rows" "$target" 2>&1 | grep -v XDG_RUNTIME)
    echo "$out" | grep -v '^PEAK' | sed 's/^/   /'
    read -r _ kb secs <<<"$(echo "$out" | grep '^PEAK')"
    peak[$mode]=$kb
    echo "   Spitzenspeicher $kb KB, gesamt $secs s"
done
bytes=$(stat -c %s "$target")
echo "   gespeicherte Datei: $bytes Bytes, $(wc -l < "$target") Zeilen"
[ "$(wc -l < "$target")" -eq "$rows" ] || { echo "FALSCH: Zeilenzahl der Datei" >&2; exit 1; }
# What the action itself costs on top of the list, against the size of the text it makes
# (the paths as UTF-8, as saved); the goal is less than 4 times that size.
echo "== Spitzenspeicher der Aktion über dem Aufbau der Liste, im Verhältnis zur Textgröße ($((bytes / 1024)) KB)"
for mode in names paths save; do
    extra=$(( ${peak[$mode]} - ${peak[build]} ))
    awk -v m="$mode" -v e="$extra" -v b="$bytes" \
        'BEGIN { r = e * 1024 / b; printf "   %-6s +%d KB = %.2f x Text %s\n", m, e, r, (r < 4 ? "(unter 4x)" : "(ZU VIEL)") }'
done

echo "== hyperfine (ganzer Lauf einschließlich Aufbau der Liste)"
hyperfine --runs "$runs" --style basic \
    -n build "$prog build $rows $target" \
    -n names "$prog names $rows $target" \
    -n paths "$prog paths $rows $target" \
    -n save "$prog save $rows $target"
rm -f "$target"
