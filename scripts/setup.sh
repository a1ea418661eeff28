#!/usr/bin/env bash
# Installs what the build needs (as root), then configures and builds in Release.
# Run by start.sh and test.sh; BUILD_DIR may be set by the caller.
# libglib2.0-dev gives GIO (the trash, the applications for a file type),
# shared-mime-info names the file types, tzdata gives local times their zone (the tests run
# in Europe/Berlin), qt6-translations-l10n puts Qt's own dialog texts into German,
# locales and libc-l10n give the system's error texts in German. The tests read RTF back
# with unrtf and PDFs with pdftotext, validate the install with appstream and
# desktop-file-utils, and ask a file manager over a private bus of dbus-daemon. libarchive reads
# archives and the ZIPs of documents; the tests write theirs with it and zlib, the archive
# tools (zstd, xz, bzip2, 7z, cpio, zip) make the benchmark corpus of documents and archives.
# dpkg-dev gives CPack's Debian package its dependencies (dpkg-shlibdeps); lintian judges the
# package; python3's csv module reads a saved CSV list back. xvfb, openbox, xdotool and
# x11-utils run the window under a real window manager for the placement test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 libgl-dev
  libicu-dev libglib2.0-dev libgtest-dev libgmock-dev shared-mime-info
  tzdata qt6-translations-l10n locales libc-l10n
  appstream desktop-file-utils poppler-utils unrtf cups printer-driver-cups-pdf
  dbus-daemon libarchive-dev zlib1g-dev zstd xz-utils bzip2 p7zip-full cpio zip
  dpkg-dev lintian python3 libpcre2-dev
  xvfb openbox xdotool x11-utils)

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

# The system error texts come out in German through the de_DE.UTF-8 locale; without it the
# program falls back to its own short table.
if [[ $(id -u) -eq 0 ]] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD_DIR" -j"${JOBS:-2}"
