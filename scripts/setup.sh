#!/usr/bin/env bash
# Installs what the build needs (as root), then configures and builds in Release.
# Run by start.sh and test.sh; BUILD_DIR may be set by the caller.
# shared-mime-info names the file types, tzdata gives local times their zone (the tests run
# in Europe/Berlin), qt6-translations-l10n puts Qt's own dialog texts into German. unrtf and
# poppler-utils read saved Rich Text and printed PDF files back in the tests; cups and
# printer-driver-cups-pdf give scripts/print-cups-pdf.sh a printer that prints into PDF files.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 libgl-dev
  libicu-dev libgtest-dev libgmock-dev shared-mime-info
  tzdata qt6-translations-l10n
  unrtf poppler-utils cups printer-driver-cups-pdf)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Es fehlen Pakete. Bitte als root ausführen:" >&2
    echo "apt-get install -y ${missing[*]}"
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j"${JOBS:-2}"
