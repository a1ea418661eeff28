#!/usr/bin/env bash
# The search on every core against the tools people run by default (rg, ugrep and fd on all
# threads, find), the one-thread run against the build before the run was parallel, the
# window's run over a million entries against zolvfind-cli -l, the window's answer to
# "Abbrechen" during that run, and peak memory. Hits are checked first; one hyperfine run
# times everything (warm cache) and the ratios follow.
#
#   bench/parallel.sh [CORPUS_DIR] [LARGE_TREE]
#     CORPUS_DIR  default bench/out/corpus (text/, utf16/, names/; built when missing)
#     LARGE_TREE  default bench/out/corpus-1m/names (make-corpus.py --scale 5 --only names)
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), BASE_CLI (zolvfind-cli built from the
#        commit before the parallel run; its rows are left out when unset), WINDOW_BENCH
#        (default build/bench/bench_window_run), RUNS (default 5)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
corpus=${1:-$here/out/corpus}
large=${2:-$here/out/corpus-1m/names}
base=${BASE_CLI:-}
window=${WINDOW_BENCH:-$("$repo/scripts/bench-program.sh" "$repo/build" bench_window_run)}
runs=${RUNS:-5}

ensure_corpus "$corpus" text utf16 names
if [ ! -d "$large" ]; then
    python3 "$make_corpus" "$(dirname "$large")" --scale 5 --only names
fi
text=$corpus/text
utf16=$corpus/utf16
names=$corpus/names

# --- Correctness first: every thread count gives the hits and the order of one thread. ---
fail=0
same() { # label command... (compared with -j1 of the same arguments, byte for byte)
    local label=$1
    shift
    if cmp -s <("$cli" -j1 "$@") <("$cli" "$@"); then
        echo "ok: $label (alle Kerne = ein Thread, $("$cli" -j1 "$@" | wc -l) Zeilen)"
    else
        echo "FALSCH: $label: alle Kerne weichen von einem Thread ab" >&2
        fail=1
    fi
}
same "Inhalt, Groß-/Kleinschreibung" -c -t "$needle" "$text"
same "Inhalt, ohne Groß-/Kleinschreibung" -t "$needle" "$text"
same "UTF-16 LE" -e utf16le -t "$needle" "$utf16"
same "*.txt" -n '*.txt' "$names"
same "Liste" -l "$names"
manifest=$corpus/manifest
if diff "$manifest/text-cs.txt" <("$cli" -c -t "$needle" "$text" | while IFS= read -r p; do
        [ -L "$p" ] || printf '%s\n' "${p#"$corpus"/}"; done | LC_ALL=C sort) >/dev/null; then
    echo "ok: Treffer wie manifest/text-cs.txt"
else
    echo "FALSCH: Treffer weichen von manifest/text-cs.txt ab" >&2
    fail=1
fi
[ "$fail" = 0 ] || exit 1

# --- Timing: one hyperfine run, warm cache. Output goes to a pipe: ugrep and grep stop at
# the first hit when it goes to /dev/null. ---
rows=(
    "cs|-c -t $needle $(q "$text")|rg -l -F -uuu $needle $(q "$text")"
    "ci|-t $needle $(q "$text")|rg -l -F -i -uuu $needle $(q "$text")"
    "utf16|-e utf16le -t $needle $(q "$utf16")|rg -l -uuu -E utf-16le $needle $(q "$utf16")"
    "cs-ugrep|-c -t $needle $(q "$text")|ugrep -l -F -r $needle $(q "$text")"
    "names|-n '*.txt' $(q "$names")|fdfind -uu -g '*.txt' $(q "$names")"
    "list|-l $(q "$names")|find $(q "$names") -mindepth 1 -printf '%f\\t%h/\\t%s\\t%TY\\n'"
)
args=()
for row in "${rows[@]}"; do
    IFS='|' read -r name zargs other <<<"$row"
    args+=(-n "zolv $name" "$(q "$cli") $zargs" -n "other $name" "$other")
    [ "$name" = cs-ugrep ] && continue
    args+=(-n "zolv-j1 $name" "$(q "$cli") -j1 $zargs")
    [ -n "$base" ] && args+=(-n "base $name" "$(q "$base") $zargs")
done
hyperfine --runs "$runs" --warmup 1 --style basic -i --output=pipe \
    --export-markdown "$out/parallel.md" --export-json "$out/parallel.json" "${args[@]}"

python3 - "$out/parallel.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
goals = {"cs": ("rg -l -F -uuu", "<= 1.0"), "ci": ("rg -l -F -i -uuu", "<= 1.0"),
         "utf16": ("rg -E utf-16le", "<= 0.5"), "cs-ugrep": ("ugrep -l -F -r", "<= 0.8"),
         "names": ("fdfind -uu -g", "<= 0.5"), "list": ("find -printf", "<= 1.0")}
print("\nVerhältnis (Mittelwert zolvfind-cli / Vergleich):")
for name, (other, goal) in goals.items():
    a, b = r[f"zolv {name}"], r[f"other {name}"]
    print(f"  {name:9s} alle Kerne / {other:18s} = {a / b:.2f}  ({a*1000:.0f} ms / {b*1000:.0f} ms)  Ziel {goal}")
for name in goals:
    if f"base {name}" in r:
        a, b = r[f"zolv-j1 {name}"], r[f"base {name}"]
        print(f"  {name:9s} -j1 / Stand davor = {a / b:.2f}  ({a*1000:.0f} ms / {b*1000:.0f} ms)  Ziel <= 1.0")
PY

# --- The window over a million entries: final count against zolvfind-cli -l. ---
if [ -x "$window" ]; then
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
    echo
    echo "Großer Baum: $(find "$large" -mindepth 1 | wc -l) Einträge"
    # The window's own clock: from the click on "Suchen" to the final count (sorted list). One
    # run first brings the tree's folders into memory, as hyperfine's warm-up does for the CLI.
    "$window" "$large" > /dev/null
    win=()
    for i in 1 2 3; do
        line=$("$window" "$large" | tail -1)
        echo "Fenster: $line"
        win+=("$(sed -n 's/.*bis zur Endzahl \([0-9.]*\) s.*/\1/p' <<<"$line")")
    done
    hyperfine --runs 3 --warmup 1 --style basic -i --export-json "$out/window.json" \
        -n 'zolvfind-cli -l' "$(q "$cli") -l $(q "$large")"
    python3 - "$out/window.json" "${win[@]}" <<'PY'
import json, statistics, sys
cli = json.load(open(sys.argv[1]))["results"][0]["mean"]
win = statistics.mean(float(x) for x in sys.argv[2:])
print(f"\nFenster bis zur Endzahl / zolvfind-cli -l = {win / cli:.2f}  ({win*1000:.0f} ms / {cli*1000:.0f} ms)  Ziel <= 1.5")
PY
    echo
    for ms in 300 800; do "$window" "$large" --cancel "$ms"; done
    # Inside one file of 10 GB (sparse, read as zeros): the cancel flag is tested between blocks.
    huge=$out/huge
    rm -rf "$huge"
    mkdir -p "$huge"
    truncate -s 10G "$huge/huge.bin"
    "$window" "$huge" --text "$needle" --cancel 500
    rm -rf "$huge"
fi

# --- Peak memory: flat in the tree size and in the file size. ---
echo
mem=$out/memory
rm -rf "$mem"
mkdir -p "$mem"
truncate -s 5G "$mem/sparse.bin"
printf '%s' "$needle" >> "$mem/sparse.bin"
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }
echo "Höchster Speicherbedarf (KB): text/ $(peak "$cli" -t "$needle" "$text"), names/ -l $(peak "$cli" -l "$names"), " \
     "großer Baum $(peak "$cli" "$large"), Datei von 5 GB (dünn) $(peak "$cli" -t "$needle" "$mem")"
rm -rf "$mem"
