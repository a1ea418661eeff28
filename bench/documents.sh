#!/usr/bin/env bash
# The search in documents and archives against ugrep: archives (240 ZIP and tar.gz of text
# files) against `ugrep -z -l -F`, PDFs (300) against ugrep with pdftotext as its filter, both on
# all cores. The hit lists are checked against the corpus manifest first (ugrep's
# "archive{member}" read as the program's "archive//member"), then everything is timed in one
# hyperfine run and the ratios printed; then the peak memory over a 2 GB archive and the time
# a nested ZIP bomb takes; the peak memory and time of two hostile documents (an entity used a
# million times, a spine listing one chapter a hundred thousand times) and of a tar of a million
# members against `ugrep -z -l`.
#
#   bench/documents.sh [CORPUS_DIR]     (default bench/out/documents; built when missing)
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), RUNS (default 3)
#   needs: apt-get install hyperfine ugrep poppler-utils
set -euo pipefail
source "$(dirname "$0")/lib.sh"
corpus=${1:-$here/out/documents}
runs=${RUNS:-3}
needle=Zolvdokument
python3 "$here/make-documents.py" "$corpus" # makes only the parts that are missing
echo "Korpus: $(du -sh --exclude=big "$corpus" | cut -f1) ohne das große Archiv"

# --- Correctness first. ---
fail=0
rel() { while IFS= read -r p; do printf '%s\n' "${p#"$corpus"/}"; done | LC_ALL=C sort; }
ugrep_rel() { sed -e 's/{\(.*\)}$/\/\/\1/' | rel; }
check() { # label expected-file actual-lines
    if diff "$2" <(printf '%s\n' "$3") >/dev/null; then
        echo "ok: $1 ($(wc -l < "$2") Treffer)"
    else
        echo "FALSCH: $1 weicht von $(basename "$2") ab" >&2
        fail=1
    fi
}
check "zolvfind-cli -z, Archive" "$corpus/manifest/archives.txt" "$("$cli" -z -c -t "$needle" "$corpus/archives" | rel)"
check "ugrep -z, Archive" "$corpus/manifest/archives.txt" "$(ugrep -z -r -l -F "$needle" "$corpus/archives" | ugrep_rel)"
check "zolvfind-cli -z, PDF" "$corpus/manifest/pdf.txt" "$("$cli" -z -c -t "$needle" "$corpus/pdf" | rel)"
check "ugrep --filter pdftotext, PDF" "$corpus/manifest/pdf.txt" \
    "$(ugrep -r -l -F --filter='pdf:pdftotext % -' "$needle" "$corpus/pdf" | rel)"
[ "$fail" = 0 ] || exit 1

# --- Timing: one hyperfine run, warm cache, output to a pipe. ---
hyperfine --runs "$runs" --warmup 1 --style basic -i --output=pipe \
    --export-markdown "$out/documents.md" --export-json "$out/documents.json" \
    -n "zolv archives" "$(q "$cli") -z -c -t $needle $(q "$corpus/archives")" \
    -n "ugrep archives" "ugrep -z -r -l -F $needle $(q "$corpus/archives")" \
    -n "zolv pdf" "$(q "$cli") -z -c -t $needle $(q "$corpus/pdf")" \
    -n "ugrep pdf" "ugrep -r -l -F --filter='pdf:pdftotext % -' $needle $(q "$corpus/pdf")" \
    -n "zolv office" "$(q "$cli") -z -c -t $needle $(q "$corpus/office")" \
    -n "zolv bomb" "$(q "$cli") -z -t $needle $(q "$corpus/bomb")"

python3 - "$out/documents.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print("\nVerhältnis (Mittelwert zolvfind-cli / ugrep), alle Kerne:")
for name, goal in (("archives", "<= 1.0"), ("pdf", "<= 0.8")):
    a, b = r[f"zolv {name}"], r[f"ugrep {name}"]
    print(f"  {name:9s} {a / b:.2f}  ({a*1000:.0f} ms / {b*1000:.0f} ms)  Ziel {goal}")
print(f"  ZIP-Bombe {r['zolv bomb']*1000:.0f} ms  Ziel < 2000 ms")
print(f"  Office (200 DOCX/ODT) {r['zolv office']*1000:.0f} ms")
PY

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }
echo "Höchster Speicherbedarf (KB) über $(du -h "$corpus/big/gross.tar" | cut -f1) Archiv:" \
     "$(peak "$cli" -z -c -t "$needle" "$corpus/big")  Ziel < 65536"

echo "Höchster Speicherbedarf (KB) der feindlichen Dokumente (Entität, Spine):" \
     "$(peak "$cli" -z -c -t "$needle" "$corpus/hostile/entity.docx")" \
     "$(peak "$cli" -z -c -t "$needle" "$corpus/hostile/spine.epub")  Ziel <= 65536"
echo "million/million.tar//m/0999/0999999.txt" > "$out/million-expected.txt"
check "zolvfind-cli -z, Tar mit 1.000.000 Einträgen" "$out/million-expected.txt" \
    "$("$cli" -z -c -t "$needle" "$corpus/million" | rel)"
hyperfine --runs 1 --style basic -i --output=pipe --export-json "$out/documents-million.json" \
    -n "zolv million" "$(q "$cli") -z -c -t $needle $(q "$corpus/million")" \
    -n "ugrep million" "ugrep -z -r -l -F $needle $(q "$corpus/million")"
python3 - "$out/documents-million.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
a, b = r["zolv million"], r["ugrep million"]
print(f"  Tar mit 1.000.000 Einträgen {a / b:.2f}  ({a:.1f} s / {b:.1f} s)  Ziel <= 1.0")
PY
echo "Höchster Speicherbedarf (KB) über die Tar mit 1.000.000 Einträgen:" \
     "$(peak "$cli" -z -c -t "$needle" "$corpus/million")  (flach: wie beim 2-GB-Archiv)"
[ "$fail" = 0 ] || exit 1
