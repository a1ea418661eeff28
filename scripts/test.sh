#!/usr/bin/env bash
# Builds everything (installing its packages when run as root) and runs every test headless.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-$ROOT/build}"
ctest --output-on-failure -j"${JOBS:-2}" --timeout 600
