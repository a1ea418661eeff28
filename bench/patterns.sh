#!/usr/bin/env bash
# Patterns on the shared corpus: regular expressions against ripgrep (rg -l, the same pattern),
# a large subtree left out against fdfind -E, and "Automatisch" against "ANSI". Every hit list
# is checked first (against rg's, fdfind's or the corpus manifest); then everything is timed
# in one hyperfine run on all cores (warm cache) and the ratios are printed.
#
#   bench/patterns.sh [CORPUS_DIR]    (default bench/out/corpus; built when missing)
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), RUNS (default 5)
#
# Goals: each pattern holding a literal <= 1.0 x rg, the one without (the long word) <= 1.5 x rg;
# leaving out a large subtree at least as fast as fdfind -E; "Automatisch" <= 1.1 x "ANSI".
set -euo pipefail
source "$(dirname "$0")/lib.sh"
corpus=${1:-$here/out/corpus}
runs=${RUNS:-5}
ensure_corpus "$corpus" text utf16 names
text=$corpus/text
manifest=$corpus/manifest

# The patterns, each with its case choice: zolvfind-cli options and rg options.
# Each finds lines in the corpus's text (a pattern nothing matches would only time reading).
names=(literal-class alternation word-ci long-word)
patterns=('Zolv[a-z]*needle' '(house|river|mountain) [a-z]+ (earth|water)' '\bneedle\b' '\b[a-z]{22,}\b')
zolvCase=(-c -c '' -c)
rgCase=('' '' -i '')

# --- Correctness first: a fast wrong answer is no result. ---
# Neither rg nor the manifest follows a symbolic link, while zolvfind lists a link to a file
# like the file: links are left out of every comparison. Folders lose a trailing "/".
fail=0
rel() { # paths relative to the corpus root, without links, sorted
    while IFS= read -r path; do
        path=${path%/}
        [ -L "$path" ] || printf '%s\n' "${path#"$corpus"/}"
    done | LC_ALL=C sort
}
same() { # label file-a file-b
    if diff -q "$2" "$3" >/dev/null; then
        echo "ok: $1 ($(wc -l < "$2") Treffer)"
    else
        echo "FALSCH: $1 weicht ab ($(wc -l < "$2") gegen $(wc -l < "$3")):" >&2
        diff "$2" "$3" | head -5 >&2
        fail=1
    fi
}
for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    ("$cli" -t "${patterns[$i]}" --regex ${zolvCase[$i]} "$text" || true) | rel > "$out/patterns-zolv-${names[$i]}.txt"
    # shellcheck disable=SC2086
    (rg -l -uuu ${rgCase[$i]} -e "${patterns[$i]}" "$text" || true) | rel > "$out/patterns-rg-${names[$i]}.txt"
    same "${patterns[$i]}" "$out/patterns-zolv-${names[$i]}.txt" "$out/patterns-rg-${names[$i]}.txt"
done

# Leaving out the text tree (the largest part) while listing every name of the corpus.
"$cli" -X text "$corpus" | rel > "$out/patterns-zolv-exclude.txt"
fdfind -HI -E text . "$corpus" | rel > "$out/patterns-fd-exclude.txt"
same "-X text / fdfind -E text" "$out/patterns-zolv-exclude.txt" "$out/patterns-fd-exclude.txt"

# Over the whole corpus "Automatisch" finds the needle in the UTF-16 files too (with a
# byte-order mark or without), "ANSI" only in the 8-bit ones.
LC_ALL=C sort -m "$manifest/text-ci.txt" "$manifest/utf16-ci.txt" > "$out/patterns-auto-expected.txt"
"$cli" -t Zolvneedle -e auto "$corpus" | rel > "$out/patterns-zolv-auto.txt"
same "Automatisch (text + utf16)" "$out/patterns-zolv-auto.txt" "$out/patterns-auto-expected.txt"
[ "$fail" = 0 ] || exit 1

# --- Timing: one hyperfine run, output discarded, warm cache, all cores. ---
rows=()
for i in "${!names[@]}"; do
    rows+=(-n "zolv ${names[$i]}" "$(q "$cli") -t $(q "${patterns[$i]}") --regex ${zolvCase[$i]} $(q "$text")")
    rows+=(-n "rg ${names[$i]}" "rg -l -uuu ${rgCase[$i]} -e $(q "${patterns[$i]}") $(q "$text")")
done
rows+=(-n 'zolv exclude' "$(q "$cli") -X text $(q "$corpus")")
rows+=(-n 'fd exclude' "fdfind -HI -E text . $(q "$corpus")")
rows+=(-n 'zolv ansi' "$(q "$cli") -t Zolvneedle $(q "$corpus")")
rows+=(-n 'zolv auto' "$(q "$cli") -t Zolvneedle -e auto $(q "$corpus")")
hyperfine --runs "$runs" --warmup 1 --style basic -i \
    --export-markdown "$out/patterns.md" --export-json "$out/patterns.json" "${rows[@]}"

python3 - "$out/patterns.json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
pairs = [("zolv literal-class", "rg literal-class", "<= 1.0"), ("zolv alternation", "rg alternation", "<= 1.0"),
         ("zolv word-ci", "rg word-ci", "<= 1.0"), ("zolv long-word", "rg long-word", "<= 1.5"),
         ("zolv exclude", "fd exclude", "<= 1.0"), ("zolv auto", "zolv ansi", "<= 1.1")]
print("\nVerhältnis (Mittelwert zolvfind-cli / Vergleich):")
for a, b, goal in pairs:
    print(f"  {a:19s} / {b:17s} = {r[a] / r[b]:.2f}  ({r[a]*1000:.0f} ms / {r[b]*1000:.0f} ms)  Ziel {goal}")
PY
