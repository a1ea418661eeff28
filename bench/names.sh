#!/usr/bin/env bash
# Name search against find and fd on the shared names corpus (about 200,000 files in
# 10,400 folders). Checks zolvfind-cli's hits against the corpus manifest and against find,
# then times everything in one hyperfine run and prints the ratios to find.
#
#   bench/names.sh [CORPUS_DIR]       (default bench/out/corpus; built when missing)
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), RUNS (default 10)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
corpus=${1:-$here/out/corpus}
runs=${RUNS:-10}
ensure_corpus "$corpus" names
names=$corpus/names
manifest=$corpus/manifest

# --- Correctness first: a fast wrong answer is no result. ---
fail=0
check() { # label expected actual
    if [ "$2" != "$3" ]; then echo "FALSCH: $1: erwartet $2, erhalten $3" >&2; fail=1; else echo "ok: $1 ($3)"; fi
}
files=$(awk '$1 == "names-files" {print $2; exit}' "$manifest"/summary-*.txt)
dirs=$(awk '$1 == "names-dirs" {print $2; exit}' "$manifest"/summary-*.txt)
# Every file and folder below the start folder (the start folder itself is not an entry).
check "Vollständige Liste" "$((files + dirs - 1))" "$("$cli" "$names" | wc -l)"
# '*.txt' folds ASCII letters, so it is find's -iname '*.txt' (the manifest's names-itxt).
if diff <(sed "s|^|$corpus/|" "$manifest/names-itxt.txt" | LC_ALL=C sort) \
        <("$cli" -n '*.txt' "$names" | LC_ALL=C sort) >/dev/null; then
    echo "ok: *.txt ($(wc -l < "$manifest/names-itxt.txt"))"
else
    echo "FALSCH: *.txt weicht von manifest/names-itxt.txt ab" >&2; fail=1
fi
mask='*.[ch];*.txt;Makefile*'
find_mask=(\( -iname '*.[ch]' -o -iname '*.txt' -o -iname 'Makefile*' \))
if diff <(find "$names" "${find_mask[@]}" | LC_ALL=C sort) \
        <("$cli" -n "$mask" "$names" | LC_ALL=C sort) >/dev/null; then
    echo "ok: $mask ($("$cli" -n "$mask" "$names" | wc -l))"
else
    echo "FALSCH: $mask weicht von find ab" >&2; fail=1
fi
[ "$fail" = 0 ] || exit 1

# --- Timing: one hyperfine run, output discarded. ---
hyperfine --runs "$runs" --warmup 1 --style basic --output=pipe \
    --export-markdown "$out/names.md" --export-json "$out/names.json" \
    -n 'zolvfind-cli alles' "$(q "$cli") $(q "$names")" \
    -n 'find alles' "find $(q "$names") -mindepth 1" \
    -n 'fdfind alles' "fdfind -uu -j1 . $(q "$names")" \
    -n 'zolvfind-cli *.txt' "$(q "$cli") -n '*.txt' $(q "$names")" \
    -n 'find -iname *.txt' "find $(q "$names") -iname '*.txt'" \
    -n 'zolvfind-cli Maskenliste' "$(q "$cli") -n '$mask' $(q "$names")" \
    -n 'find -iname Maskenliste' "find $(q "$names") \\( -iname '*.[ch]' -o -iname '*.txt' -o -iname 'Makefile*' \\)" \
    -n 'zolvfind-cli *.txt Größe+Datum' "$(q "$cli") -n '*.txt' --size-from 1 --date-from 2020-01-01 $(q "$names")" \
    -n 'find -iname *.txt Größe+Datum' "find $(q "$names") -iname '*.txt' -size +0c -newermt 2020-01-01"

python3 - "$out/names.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
pairs = [("zolvfind-cli alles", "find alles"), ("zolvfind-cli alles", "fdfind alles"),
         ("zolvfind-cli *.txt", "find -iname *.txt"),
         ("zolvfind-cli Maskenliste", "find -iname Maskenliste"),
         ("zolvfind-cli *.txt Größe+Datum", "find -iname *.txt Größe+Datum")]
print("\nVerhältnis (Mittelwert zolvfind-cli / Vergleich; Ziel <= 1.0 gegen find):")
for a, b in pairs:
    print(f"  {a:32s} / {b:30s} = {r[a] / r[b]:.2f}  ({r[a]*1000:.0f} ms / {r[b]*1000:.0f} ms)")
PY
