#!/usr/bin/env bash
# Builds the program (installing its packages when run as root) and starts it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
exec "${BUILD_DIR:-$ROOT/build}/zolvfind" "$@"
