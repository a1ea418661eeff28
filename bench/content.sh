#!/usr/bin/env bash
# Content search against grep and ripgrep on the shared corpus: text/ (about 24,000 files,
# 1.15 GB, ASCII and Latin-1 prose) and utf16/ (2,000 UTF-16 LE files, 100 MB). Checks
# zolvfind-cli's hits against the corpus manifest, times everything in one hyperfine run
# (warm cache) and prints the ratios; then the peak memory of a search in a small and in
# a 1 GiB file.
#
#   bench/content.sh [CORPUS_DIR]     (default bench/out/corpus; text/ and utf16/ built when missing)
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), RUNS (default 5),
#        ZOLVFIND_BASE (optional: the zolvfind-cli of an earlier build; its ANSI rows are
#        timed in the same run and the ratios new/earlier printed)
#
# "ANSI" searches the UTF-8 form and, for a text that is not plain ASCII, the legacy-page
# form (Windows-1252 here) in one pass: the umlaut rows time that against plain ASCII.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
corpus=${1:-$here/out/corpus}
runs=${RUNS:-5}
ensure_corpus "$corpus" text utf16
text=$corpus/text
utf16=$corpus/utf16
manifest=$corpus/manifest
umlaut=Zolvnädel # no hits needed: what the second form costs
base=${ZOLVFIND_BASE:-}

# --- Correctness first: a fast wrong answer is no result. ---
# The manifest follows no symbolic link; zolvfind lists a link to a file like the file, so
# links are left out of the comparison.
fail=0
hits() { # the hits relative to the corpus root, without links, sorted
    while IFS= read -r path; do
        [ -L "$path" ] || printf '%s\n' "${path#"$corpus"/}"
    done | LC_ALL=C sort
}
check() { # label manifest-file command...
    local label=$1 expected=$manifest/$2
    shift 2
    if diff "$expected" <("$@" | hits) >/dev/null; then
        echo "ok: $label ($(wc -l < "$expected") Dateien)"
    else
        echo "FALSCH: $label weicht von manifest/$(basename "$expected") ab" >&2
        fail=1
    fi
}
check "ANSI, Groß-/Kleinschreibung beachten" text-cs.txt "$cli" -t "$needle" -c "$text"
check "ANSI, ohne Groß-/Kleinschreibung" text-ci.txt "$cli" -t "$needle" "$text"
check "UTF-16 LE, Groß-/Kleinschreibung beachten" utf16-cs.txt "$cli" -t "$needle" -c -e utf16le "$utf16"
check "UTF-16 LE, ohne Groß-/Kleinschreibung" utf16-ci.txt "$cli" -t "$needle" -e utf16le "$utf16"
[ "$fail" = 0 ] || exit 1

# --- Timing: one hyperfine run, output discarded, warm cache. ---
baseRows=()
if [ -n "$base" ]; then
    baseRows=(-n 'base cs' "$(q "$base") -t $needle -c $(q "$text")"
              -n 'base ci' "$(q "$base") -t $needle $(q "$text")"
              -n 'base umlaut cs' "$(q "$base") -t $umlaut -c $(q "$text")"
              -n 'base umlaut ci' "$(q "$base") -t $umlaut $(q "$text")")
fi
hyperfine --runs "$runs" --warmup 1 --style basic -i \
    --export-markdown "$out/content.md" --export-json "$out/content.json" \
    -n 'zolv cs' "$(q "$cli") -t $needle -c $(q "$text")" \
    -n 'grep cs' "grep -rlF $needle $(q "$text")" \
    -n 'rg-j1 cs' "rg -l -F -uuu -j1 $needle $(q "$text")" \
    -n 'rg cs' "rg -l -F -uuu $needle $(q "$text")" \
    -n 'zolv ci' "$(q "$cli") -t $needle $(q "$text")" \
    -n 'grep ci' "grep -rliF $needle $(q "$text")" \
    -n 'rg-j1 ci' "rg -l -F -uuu -j1 -i $needle $(q "$text")" \
    -n 'rg ci' "rg -l -F -uuu -i $needle $(q "$text")" \
    -n 'zolv utf16 cs' "$(q "$cli") -t $needle -c -e utf16le $(q "$utf16")" \
    -n 'rg-j1 utf16 cs' "rg -l -F -uuu -j1 -E utf-16le $needle $(q "$utf16")" \
    -n 'rg utf16 cs' "rg -l -F -uuu -E utf-16le $needle $(q "$utf16")" \
    -n 'zolv utf16 ci' "$(q "$cli") -t $needle -e utf16le $(q "$utf16")" \
    -n 'rg-j1 utf16 ci' "rg -l -F -uuu -j1 -i -E utf-16le $needle $(q "$utf16")" \
    -n 'grep utf16 cs' "grep -rlaP 'Z\\x00o\\x00l\\x00v\\x00n\\x00e\\x00e\\x00d\\x00l\\x00e\\x00' $(q "$utf16")" \
    -n 'zolv umlaut cs' "$(q "$cli") -t $umlaut -c $(q "$text")" \
    -n 'zolv umlaut ci' "$(q "$cli") -t $umlaut $(q "$text")" \
    "${baseRows[@]}"

python3 - "$out/content.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
pairs = [("zolv cs", "rg-j1 cs", "<= 1.0"), ("zolv cs", "rg cs", ""), ("zolv cs", "grep cs", "< 1.0"),
         ("zolv ci", "rg-j1 ci", "<= 1.0"), ("zolv ci", "rg ci", ""), ("zolv ci", "grep ci", "< 1.0"),
         ("zolv utf16 cs", "rg-j1 utf16 cs", "<= 0.5"), ("zolv utf16 cs", "rg utf16 cs", ""),
         ("zolv utf16 cs", "grep utf16 cs", "< 1.0"), ("zolv utf16 ci", "rg-j1 utf16 ci", "<= 0.5")]
pairs += [("zolv umlaut cs", "zolv cs", ""), ("zolv umlaut ci", "zolv ci", "")]
if "base cs" in r:
    pairs += [("zolv cs", "base cs", "<= 1.0"), ("zolv ci", "base ci", "<= 1.0"),
              ("zolv umlaut cs", "base umlaut cs", "<= 1.3"), ("zolv umlaut ci", "base umlaut ci", "<= 1.3")]
print("\nVerhältnis (Mittelwert zolvfind-cli / Vergleich):")
for a, b, goal in pairs:
    print(f"  {a:15s} / {b:16s} = {r[a] / r[b]:.2f}  ({r[a]*1000:.0f} ms / {r[b]*1000:.0f} ms)"
          + (f"  Ziel {goal}" if goal else ""))
PY

# --- Peak memory: flat whatever the file size (the engine holds one 64 KiB block). ---
mem=$out/memory
rm -rf "$mem"
mkdir -p "$mem/small" "$mem/large"
printf 'x %s x\n' "$needle" > "$mem/small/a.txt"
truncate -s 1G "$mem/large/big.bin"
printf '%s' "$needle" >> "$mem/large/big.bin"
small=$(/usr/bin/time -f %M "$cli" -t "$needle" "$mem/small" 2>&1 >/dev/null | tail -1)
large=$(/usr/bin/time -f %M "$cli" -t "$needle" "$mem/large" 2>&1 >/dev/null | tail -1)
echo
echo "Höchster Speicherbedarf: kleine Datei ${small} KB, Datei von 1 GiB ${large} KB"
rm -rf "$mem"
