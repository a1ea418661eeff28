#!/usr/bin/env bash
# The index of names over a generated tree of 1,000,000 entries: building the index against
# `fdfind -uu . TREE` (goal <= 1.5x), and a name search '*rechnung*' answered with --index
# against the same search without it and against fdfind (goal <= 50 ms and <= 0.05x fdfind),
# side by side in one hyperfine run; the size of the index and the peak memory.
#
#   bench/index.sh [TREE]   (default /work/bench-index/tree; generated when missing)
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), RUNS (default 5), ENTRIES (default 1000000),
#        ALSO_USR=1 also times /usr as a real tree
set -euo pipefail
source "$(dirname "$0")/lib.sh"
tree=${1:-/work/bench-index/tree}
runs=${RUNS:-5}
entries=${ENTRIES:-1000000}
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
export XDG_CACHE_HOME=$cache

# The tree: folders of 40 entries on three levels, names of varied length; one file in 2,000
# is a "Rechnung".
if [ ! -f "$tree/.complete" ]; then
    echo "Erzeuge $entries Einträge unter $tree ..."
    rm -rf "$tree"
    python3 - "$tree" "$entries" <<'PY'
import os, sys, random
root, total = sys.argv[1], int(sys.argv[2])
random.seed(34)
words = ["bericht", "notiz", "bild", "daten", "projekt", "brief", "liste", "entwurf", "archiv", "kopie"]
made = 0
d = 0
while made < total:
    folder = os.path.join(root, f"g{d // 400:03d}", f"m{(d // 20) % 20:02d}", f"f{d:05d}")
    os.makedirs(folder, exist_ok=True)
    made += 1 if d % 20 else 2  # the folder, and every 20th its parent
    for i in range(39):
        if made >= total:
            break
        w = "Rechnung" if random.randrange(2000) == 0 else random.choice(words)
        name = f"{w}-{d}-{i}{random.choice(['.txt', '.pdf', '.odt', '.png', ''])}"
        open(os.path.join(folder, name), "wb").close()
        made += 1
    d += 1
PY
    touch "$tree/.complete"
fi
count=$(fdfind -uu . "$tree" | wc -l)
echo "Einträge im Baum: $count"
sleep 1 # the folders' times fall behind the clock: a listing taken now is trusted

# --- Correctness first: the same hits with and without the index. ---
/usr/bin/time -f '%M' -o "$out/index-build.mem" "$cli" --update-index "$tree"
if ! diff <("$cli" -n '*rechnung*' "$tree" | LC_ALL=C sort) <("$cli" --index -n '*rechnung*' "$tree" | LC_ALL=C sort) >/dev/null; then
    echo "FALSCH: --index weicht von der Suche ohne Index ab" >&2
    exit 1
fi
hits=$("$cli" --index -n '*rechnung*' "$tree" | wc -l)
echo "ok: *rechnung* mit Index = ohne Index ($hits Treffer)"
/usr/bin/time -f '%M' -o "$out/index-search.mem" "$cli" --index -n '*rechnung*' "$tree" > /dev/null
"$cli" --index-status

# --- Timing. Building from scratch: the index file is removed before each run. ---
idx=$cache/zolvfind/names.idx
hyperfine --runs "$runs" --warmup 1 --style basic --output=pipe \
    --export-json "$out/index-build.json" \
    --prepare "rm -f $(q "$idx")" \
    -n 'Index aufbauen' "$(q "$cli") --update-index $(q "$tree")" \
    -n 'fdfind -uu' "fdfind -uu . $(q "$tree")"
"$cli" --update-index "$tree" 2>/dev/null
hyperfine --runs "$runs" --warmup 1 --style basic --output=pipe \
    --export-json "$out/index-search.json" \
    -n 'Index aktualisieren (unverändert)' "$(q "$cli") --update-index" \
    -n 'zolvfind-cli --index *rechnung*' "$(q "$cli") --index -n '*rechnung*' $(q "$tree")" \
    -n 'zolvfind-cli *rechnung*' "$(q "$cli") -n '*rechnung*' $(q "$tree")" \
    -n 'fdfind -uu rechnung' "fdfind -uu -i rechnung $(q "$tree")"

python3 - "$out/index-build.json" "$out/index-search.json" <<'PY'
import json, sys
r = {}
for f in sys.argv[1:]:
    r.update({x["command"]: x["mean"] for x in json.load(open(f))["results"]})
def ratio(a, b, goal):
    print(f"  {a:36s} / {b:22s} = {r[a] / r[b]:.3f}  ({r[a]*1000:.0f} ms / {r[b]*1000:.0f} ms)  Ziel <= {goal}")
print("\nVerhältnisse:")
ratio("Index aufbauen", "fdfind -uu", "1.5")
ratio("zolvfind-cli --index *rechnung*", "fdfind -uu rechnung", "0.05")
ratio("zolvfind-cli --index *rechnung*", "zolvfind-cli *rechnung*", "-")
print(f"  Suche mit Index: {r['zolvfind-cli --index *rechnung*']*1000:.1f} ms (Ziel <= 50 ms)")
PY
echo "Indexgröße: $(stat -c %s "$idx") Bytes für $count Einträge ($(( $(stat -c %s "$idx") / count )) Bytes je Eintrag mit Namen)"
echo "Spitzenspeicher: Aufbau $(cat "$out/index-build.mem") KB, Suche mit Index $(cat "$out/index-search.mem") KB"

if [ "${ALSO_USR:-0}" = 1 ]; then
    "$cli" --update-index /usr 2>/dev/null
    hyperfine --runs "$runs" --warmup 1 --style basic --output=pipe \
        -n '/usr --index *rechnung*' "$(q "$cli") --index -n '*rechnung*' /usr" \
        -n '/usr fdfind -uu rechnung' "fdfind -uu -i rechnung /usr"
fi
