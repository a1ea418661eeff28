#!/usr/bin/env bash
# Replacing a term in every hit file: zolvfind-cli --replace --write (backups, temporary file,
# fsync and rename per file) against `rg -l -0 TERM | xargs -0 sed -i 's/TERM/NEW/g'` on the
# same files. Each command gets its own fresh copy of part of the shared corpus before every
# run (hyperfine --prepare, not timed); the two results are compared byte for byte first, and
# the peak memory of zolvfind-cli is printed for the part and for the whole copy.
#
#   bench/replace.sh [WORK_DIR]     (default bench/out/replace)
# rg leaves hidden files out, so zolvfind-cli is told to (-X '.*'): both change the same files.
#
#   env: ZOLVFIND_CLI, RUNS (default 5), PARTS (top folders of corpus/text taken, default 1),
#        WORD and NEW (default color and colour),
#        CORPUS (default /work/bench-corpus if present, else made in WORK_DIR/corpus)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=${1:-$here/out/replace}
runs=${RUNS:-5}
parts=${PARTS:-1}
term=${WORD:-color}  # in more than half of the files of a part
new=${NEW:-colour}
mkdir -p "$work"
corpus=${CORPUS:-/work/bench-corpus}
if [ ! -d "$corpus/text" ]; then
    corpus=$work/corpus
    ensure_corpus "$corpus" text
fi

# The pristine part: the first PARTS folders of the text corpus.
pristine=$work/pristine
if [ ! -d "$pristine" ]; then
    mkdir -p "$pristine"
    find "$corpus/text" -mindepth 1 -maxdepth 1 -type d | sort | head -n "$parts" |
        while read -r d; do cp -a "$d" "$pristine/"; done
fi
state=$work/state # the backups of zolvfind-cli, emptied before each run
fresh() { rm -rf "$work/$1" "$state"; cp -a "$pristine" "$work/$1"; }

# --- Correctness: both ways change the same files to the same bytes. ---
fresh by-zolvfind
fresh by-sed
XDG_STATE_HOME=$state "$cli" -c -X ".*" -t "$term" --replace "$new" --write "$work/by-zolvfind" >/dev/null 2>"$work/summary.txt" || true
(cd "$work/by-sed" && rg -l -0 "$term" . | xargs -0 -r sed -i "s/$term/$new/g")
if ! diff -r --no-dereference "$work/by-zolvfind" "$work/by-sed" >/dev/null; then
    echo "FALSCH: zolvfind-cli und sed ergeben verschiedene Dateien" >&2
    diff -rq --no-dereference "$work/by-zolvfind" "$work/by-sed" | head >&2
    exit 1
fi
echo "ok: $(rg -l "$term" "$pristine" | wc -l) Dateien, gleiche Bytes; $(tail -n 1 "$work/summary.txt" 2>/dev/null || true)"

# --- Peak memory: the part, and the part with four times as many files. ---
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
fresh by-zolvfind
echo "Spitzenspeicher (KB), ein Teil: $(XDG_STATE_HOME=$state peak "$cli" -c -X ".*" -t "$term" --replace "$new" --write "$work/by-zolvfind")"
rm -rf "$work/many" "$state"
mkdir -p "$work/many"
for i in 1 2 3 4; do cp -a "$pristine" "$work/many/$i"; done
echo "Spitzenspeicher (KB), vier Teile: $(XDG_STATE_HOME=$state peak "$cli" -c -X ".*" -t "$term" --replace "$new" --write "$work/many")"
rm -rf "$work/many"

hyperfine --runs "$runs" --style basic --output=pipe \
    --export-markdown "$out/replace.md" --export-json "$out/replace.json" \
    --prepare "rm -rf $(q "$work/run") $(q "$state") && cp -a $(q "$pristine") $(q "$work/run")" \
    -n 'zolvfind-cli --replace --write' \
    "XDG_STATE_HOME=$(q "$state") $(q "$cli") -c -X $(q ".*") -t $term --replace $new --write $(q "$work/run") >/dev/null 2>&1" \
    -n 'rg -l -0 | xargs -0 sed -i' \
    "cd $(q "$work/run") && rg -l -0 $term . | xargs -0 -r sed -i s/$term/$new/g"

python3 - "$out/replace.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
z, s = r["zolvfind-cli --replace --write"], r["rg -l -0 | xargs -0 sed -i"]
print(f"zolvfind-cli / sed: {z / s:.2f}x ({z:.3f} s gegen {s:.3f} s, mit Sicherungen und fsync)")
PY
