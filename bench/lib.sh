# Shared set-up of the benchmarks (sourced, not run): where things are, the corpus, quoting.
#   env: ZOLVFIND_CLI (default build/zolvfind-cli), MAKE_CORPUS (default ../shared/bench/make-corpus.py)
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
repo=$(dirname "$here")
out=$here/out
mkdir -p "$out"
cli=${ZOLVFIND_CLI:-$repo/build/zolvfind-cli}
make_corpus=${MAKE_CORPUS:-$repo/../shared/bench/make-corpus.py}
needle=Zolvneedle

[ -x "$cli" ] || { echo "zolvfind-cli not found at $cli (build first)" >&2; exit 2; }

# Builds the parts of the corpus at DIR that are missing: ensure_corpus DIR PART...
ensure_corpus() {
    local dir=$1 missing=()
    shift
    for part in "$@"; do [ -d "$dir/$part" ] || missing+=("$part"); done
    if [ ${#missing[@]} -gt 0 ]; then
        python3 "$make_corpus" "$dir" --only "$(IFS=,; echo "${missing[*]}")"
    fi
}

# A word quoted for a command line that hyperfine hands to a shell.
q() { printf '%q' "$1"; }

# The load of the machine, printed with every set of figures.
echo "Last: $(uptime)"
