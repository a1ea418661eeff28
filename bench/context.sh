#!/usr/bin/env bash
# Found lines with context: zolvfind-cli -C 2 against grep -n -C 2 -F and rg -n -C 2 on one
# 100 MB text file in which about one line in fifty holds the term. Checks that the three
# list the same line numbers, then times them in one hyperfine run and prints the ratios.
#
#   bench/context.sh [WORK_DIR]       (default bench/out/context; the file is made once)
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), RUNS (default 5), SIZE_MB (default 100)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
work=${1:-$here/out/context}
runs=${RUNS:-5}
size_mb=${SIZE_MB:-100}
term=$needle
mkdir -p "$work"

file=$work/text/big.txt
if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -lt $((size_mb * 1000000)) ]; then
    mkdir -p "$work/text"
    python3 - "$file" "$size_mb" "$term" <<'PY'
import random, sys
path, mb, term = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(4101)
words = ("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda my ny xi omikron pi "
         "rho sigma tau ypsilon phi chi psi omega Straße Müller café über naïve").split()
target = mb * 1000000
with open(path, "w", encoding="utf-8", newline="") as f:
    written = 0
    while written < target:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(3, 14)))
        if rng.random() < 0.02:
            k = line.find(" ")
            line = line[:k] + " " + term + line[k:]
        line += "\r\n" if rng.random() < 0.1 else "\n"
        written += len(line.encode("utf-8"))
        f.write(line)
PY
fi

# --- Correctness: zolvfind-cli, rg and grep list the same lines (every line holding the term,
# wherever the read blocks end). ---
numbers_cli() { "$cli" -c -C 2 -n big.txt -t "$term" "$work/text" | sed -n 's/^ *\([0-9][0-9]*\): .*/\1/p'; }
numbers_grep() { grep -n -C 2 -F "$term" "$file" | sed -n 's/^\([0-9][0-9]*\)[:-].*/\1/p'; }
numbers_rg() { rg -n -C 2 -F "$term" "$file" | sed -n 's/^\([0-9][0-9]*\)[:-].*/\1/p'; }
if ! diff <(numbers_rg) <(numbers_grep) >/dev/null; then
    echo "FALSCH: rg und grep listen verschiedene Zeilen" >&2; exit 1
fi
if ! diff <(numbers_cli) <(numbers_grep) >/dev/null; then
    echo "FALSCH: zolvfind-cli -C 2 listet andere Zeilen als grep" >&2; exit 1
fi
echo "ok: $(numbers_grep | wc -l) Zeilen, $(grep -c -F "$term" "$file") Fundzeilen"

hyperfine --runs "$runs" --warmup 1 --style basic --output=pipe \
    --export-markdown "$out/context.md" --export-json "$out/context.json" \
    -n 'zolvfind-cli -C 2' "$(q "$cli") -c -C 2 -n big.txt -t $term $(q "$work/text")" \
    -n 'grep -n -C 2 -F' "grep -n -C 2 -F $term $(q "$file")" \
    -n 'rg -n -C 2 -F' "rg -n -C 2 -F $term $(q "$file")" \
    -n 'zolvfind-cli -C 2 (ohne Groß/klein)' "$(q "$cli") -C 2 -n big.txt -t $term $(q "$work/text")" \
    -n 'grep -n -C 2 -F -i' "grep -n -C 2 -F -i $term $(q "$file")"

python3 - "$out/context.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
pairs = [("zolvfind-cli -C 2", "grep -n -C 2 -F"), ("zolvfind-cli -C 2", "rg -n -C 2 -F"),
         ("zolvfind-cli -C 2 (ohne Groß/klein)", "grep -n -C 2 -F -i")]
print("\nVerhältnis (Mittelwert zolvfind-cli / Vergleich; Ziel <= 1.5 gegen grep):")
for a, b in pairs:
    print(f"  {a:36s} / {b:20s} = {r[a] / r[b]:.2f}  ({r[a]*1000:.0f} ms / {r[b]*1000:.0f} ms)")
PY

# --- Found lines of the members of one archive: a zip of 5,000 small text members, each holding
# the term on one line, with -C 0 against ugrep -z -n. Every member's lines come from one pass
# over the archive; checks that both list the same members and lines first. ---
zipdir=$work/zip
if [ ! -f "$zipdir/members.zip" ]; then
    mkdir -p "$zipdir"
    python3 - "$zipdir/members.zip" "$term" <<'PY'
import random, sys, zipfile
path, term = sys.argv[1], sys.argv[2]
rng = random.Random(29)
words = "alpha beta gamma delta epsilon zeta eta theta Straße Müller".split()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(5000):
        lines = [" ".join(rng.choice(words) for _ in range(rng.randint(3, 10))) for _ in range(rng.randint(5, 40))]
        lines.insert(rng.randrange(len(lines) + 1), f"{term} {i}")
        z.writestr(f"d{i % 50}/m{i:05d}.txt", "\n".join(lines) + "\n")
PY
fi
members_cli() { "$cli" -z -C 0 -t "$term" "$zipdir" | sed -n 's/^ *\([0-9][0-9]*\): .*/\1/p' | sort | uniq -c; }
members_ugrep() { ugrep -z -n -F "$term" "$zipdir/members.zip" | sed -n 's/^[^:]*:\([0-9][0-9]*\):.*/\1/p' | sort | uniq -c; }
if ! diff <(members_cli) <(members_ugrep) >/dev/null; then
    echo "FALSCH: zolvfind-cli -z -C 0 listet andere Zeilen als ugrep -z -n" >&2; exit 1
fi
echo "ok: $("$cli" -z -t "$term" "$zipdir" | wc -l) Einträge im Archiv mit Fundzeilen"
hyperfine --runs "$runs" --warmup 1 --style basic --output=pipe \
    --export-json "$out/context-zip.json" \
    -n 'zolvfind-cli -z -C 0' "$(q "$cli") -z -C 0 -t $term $(q "$zipdir")" \
    -n 'ugrep -z -n' "ugrep -z -n -F $term $(q "$zipdir/members.zip")"
python3 - "$out/context-zip.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
a, b = "zolvfind-cli -z -C 0", "ugrep -z -n"
print("\nVerhältnis (Ziel <= 1.0):")
print(f"  {a:36s} / {b:20s} = {r[a] / r[b]:.2f}  ({r[a]*1000:.0f} ms / {r[b]*1000:.0f} ms)")
PY

# --- -C 0 over the shared corpus: a term found in most files and a rare one, against rg -n
# (all files, hidden ones too; zolvfind-cli follows links to files, rg -L too). The files that
# have found lines are the files the run lists without lines: the one pass finds both. ---
corpus=${CORPUS:-$here/out/corpus}
ensure_corpus "$corpus" text
text=$corpus/text
common=mountain
for term in "$common" "$needle"; do
    with_lines=$("$cli" -c -C 0 -t "$term" "$text" | sed -n 's/:$//p' | LC_ALL=C sort | md5sum)
    listed=$("$cli" -c -t "$term" "$text" | LC_ALL=C sort | md5sum)
    if [ "$with_lines" != "$listed" ]; then
        echo "FALSCH: -C 0 mit $term hat Zeilen in anderen Dateien als -l listet" >&2; exit 1
    fi
    echo "ok: $term, $("$cli" -c -C 0 -t "$term" "$text" | grep -c '^ *[0-9]*: ') Fundzeilen," \
         "rg: $(rg -n -uuu -L "$term" "$text" | wc -l)"
done
hyperfine --runs "$runs" --warmup 1 --style basic --output=pipe \
    --export-json "$out/context-terms.json" \
    -n 'zolvfind-cli -C 0 häufig' "$(q "$cli") -c -C 0 -t $common $(q "$text")" \
    -n 'rg -n häufig' "rg -n -uuu -L $common $(q "$text")" \
    -n 'zolvfind-cli -C 0 selten' "$(q "$cli") -c -C 0 -t $needle $(q "$text")" \
    -n 'rg -n selten' "rg -n -uuu -L $needle $(q "$text")"
python3 - "$out/context-terms.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print("\nVerhältnis -C 0 (Ziel <= 0.8 gegen rg -n):")
for k in ("häufig", "selten"):
    a, b = r[f"zolvfind-cli -C 0 {k}"], r[f"rg -n {k}"]
    print(f"  {k:7s} zolvfind-cli / rg = {a / b:.2f}  ({a*1000:.0f} ms / {b*1000:.0f} ms)")
PY
