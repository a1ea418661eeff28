#!/usr/bin/env bash
# The first search of the day: the content search over text/ with the page cache dropped
# before every run, against rg as it runs by default and with 16 threads, and against the
# floor of only reading every file (bench/readfloor.c with 2 and 16 reads in flight). Each
# round runs every command once, in an order that turns from round to round; the medians
# over the rounds and their ratios follow. Hits are checked first (warm).
#
#   bench/cold.sh [CORPUS_DIR]          (as root: it writes /proc/sys/vm/drop_caches)
#     CORPUS_DIR  default bench/out/corpus (text/ is built when missing)
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), BASE_CLI (a build to compare with, e.g.
#        the one before the read-ahead; its row is left out when unset), RUNS (rounds, default 5),
#        EXTRA (more zolvfind-cli options to time as rows of their own, ";"-separated,
#        e.g. "-j8;--io-depth 0")
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
    echo "bench/cold.sh braucht root: der Seitencache wird vor jedem Lauf geleert (/proc/sys/vm/drop_caches)." >&2
    exit 2
fi
source "$(dirname "$0")/lib.sh"
corpus=${1:-$here/out/corpus}
base=${BASE_CLI:-}
runs=${RUNS:-5}
ensure_corpus "$corpus" text
text=$corpus/text

floor=$out/readfloor
cc -O2 -pthread -o "$floor" "$here/readfloor.c"
# The files the search reads: every regular file below text/ (links are read through to
# files that are read anyway).
list=$out/cold-files.txt
find "$text" -type f >"$list"
echo "Dateien: $(wc -l <"$list"), $(du -sh --apparent-size "$text" | cut -f1); Speicher: $(cat /sys/block/*/queue/rotational 2>/dev/null | tr '\n' ' ')(rotational)"

# --- Correctness first (warm): the hits of the manifest, and every thread count those of one.
manifest=$corpus/manifest
if diff "$manifest/text-cs.txt" <("$cli" -c -t "$needle" "$text" | while IFS= read -r p; do
        [ -L "$p" ] || printf '%s\n' "${p#"$corpus"/}"; done | LC_ALL=C sort) >/dev/null &&
    cmp -s <("$cli" -j1 -c -t "$needle" "$text") <("$cli" -c -t "$needle" "$text"); then
    echo "ok: Treffer wie manifest/text-cs.txt, in der Reihenfolge eines Threads"
else
    echo "FALSCH: Treffer weichen von manifest/text-cs.txt oder von -j1 ab" >&2
    exit 1
fi

# --- Timing: rounds of one run per command, the cache dropped before each run. Output goes
# to a pipe, as a user's would.
names=("zolv" "rg" "rg -j16" "floor -j2" "floor -j16")
cmds=("$(q "$cli") -c -t $needle $(q "$text")"
      "rg -l -F -uuu $needle $(q "$text")"
      "rg -j16 -l -F -uuu $needle $(q "$text")"
      "$(q "$floor") -j 2 $(q "$list")"
      "$(q "$floor") -j 16 $(q "$list")")
if [ -n "$base" ]; then
    names+=("base")
    cmds+=("$(q "$base") -c -t $needle $(q "$text")")
fi
IFS=';' read -r -a extra <<<"${EXTRA:-}"
for e in "${extra[@]}"; do
    [ -n "$e" ] || continue
    names+=("zolv $e")
    cmds+=("$(q "$cli") $e -c -t $needle $(q "$text")")
done
n=${#names[@]}
rm -f "$out"/cold-round-*.json
for ((r = 0; r < runs; r++)); do
    args=()
    for ((k = 0; k < n; k++)); do
        i=$(((k + r) % n))
        args+=(-n "${names[$i]}" "${cmds[$i]}")
    done
    hyperfine --runs 1 --style none -i --output=pipe --prepare 'sync; echo 3 > /proc/sys/vm/drop_caches' \
        --export-json "$out/cold-round-$r.json" "${args[@]}" 2>/dev/null
done
echo "Last danach: $(uptime)"

python3 - "$out" "$runs" <<'PY'
import json, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
times = {}
for r in range(runs):
    for x in json.load(open(f"{out}/cold-round-{r}.json"))["results"]:
        times.setdefault(x["command"], []).append(x["times"][0])
med = {k: statistics.median(v) for k, v in times.items()}
print(f"\nKalt, Median über {runs} Runden (Sekunden; alle Läufe):")
for k, v in times.items():
    print(f"  {k:22s} {med[k]:6.3f}   " + " ".join(f"{t:.3f}" for t in v))
z = med["zolv"]
best = min(med["floor -j2"], med["floor -j16"])
print("\nVerhältnis (Median zolvfind-cli / Vergleich):")
print(f"  / rg (Standard)      = {z / med['rg']:.2f}  Ziel <= 0.6")
print(f"  / rg -j16            = {z / med['rg -j16']:.2f}")
print(f"  / Lese-Boden -j2     = {z / med['floor -j2']:.2f}")
print(f"  / Lese-Boden -j16    = {z / med['floor -j16']:.2f}")
print(f"  / bester Lese-Boden  = {z / best:.2f}  Ziel <= 1.2")
for k in med:
    if k not in ("zolv", "rg", "rg -j16", "floor -j2", "floor -j16"):
        print(f"  {k} / zolv = {med[k] / z:.2f}")
PY
