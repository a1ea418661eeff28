#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the programs, the
# desktop entry and the AppStream metainfo (both validated), the icons, and the help pages
# and manual exactly where the installed program looks for them.
# Usage: check-install.sh BUILD_DIR HELP_WHERE
set -euo pipefail
build=$1
help_where=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "install"; }
p=$tmp/prefix

for f in bin/zolvfind bin/zolvfind-cli; do [[ -x $p/$f ]] || fail "$f missing"; done

desktop=$p/share/applications/de.tarnel.zolvfind.desktop
desktop-file-validate "$desktop" || fail "desktop entry rejected"
grep -qx 'Name=Tarnel Zolvane' "$desktop" || fail "Name"
grep -qx 'Categories=Utility;FileTools;' "$desktop" || fail "Categories"
grep -qx 'Exec=zolvfind %f' "$desktop" || fail "Exec"
grep -qx 'Icon=zolvfind' "$desktop" || fail "Icon"
! grep -q '^MimeType=' "$desktop" || fail "the entry must not claim folders as their opener"

metainfo=$p/share/metainfo/de.tarnel.zolvfind.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "metainfo rejected"
# The home page it names is the one the program opens.
src=$(cd "$(dirname "$0")/../.." && pwd)
homepage=$(sed -n 's/^#define ZOLV_HOMEPAGE_URL "\(.*\)"$/\1/p' "$src/src/support/Constants.h")
[[ -n $homepage ]] || fail "home page constant not found"
grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" || fail "metainfo home page is not $homepage"

[[ -s $p/share/icons/hicolor/scalable/apps/zolvfind.svg ]] || fail "scalable icon"
for s in 16 24 32 48 64 128 256; do
  png=$p/share/icons/hicolor/${s}x${s}/apps/zolvfind.png
  [[ -s $png ]] || fail "icon $s missing"
  # The PNG signature, then width and height of the IHDR chunk (big-endian, bytes 16 to 23).
  [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "icon $s is no PNG"
  read -r -a dims < <(od -An -tu1 -j16 -N8 "$png")
  (( dims[2] * 256 + dims[3] == s && dims[6] * 256 + dims[7] == s )) || fail "icon $s is ${dims[*]}"
done

# The installed program, asked as itself, names the installed help and manual.
mapfile -t where < <("$help_where" "$p/bin/zolvfind")
[[ ${where[0]} == "$p/share/zolvfind/help/" ]] || fail "help folder: ${where[0]}"
[[ ${where[1]} == "$p/share/zolvfind/zolvfind.pdf" ]] || fail "manual: ${where[1]}"
[[ ${where[2]} == "$p/share/zolvfind/help/hauptfenster.html" ]] || fail "main help page: ${where[2]}"
for page in hauptfenster info allgemein einstellungen ersetzen namensindex; do
  grep -q '<h1>' "$p/share/zolvfind/help/$page.html" || fail "help page $page"
done
[[ -s $p/share/zolvfind/help/hilfe.css ]] || fail "help style sheet"

# The manual holds the help text.
# Lines wrap anywhere in a PDF: compare with the text run together into one line.
pdftotext "$p/share/zolvfind/zolvfind.pdf" - | tr -s ' \n' '  ' >"$tmp/manual.txt"
for text in "Tarnel Zolvane" "Das Hauptfenster" "Verzeichnisse auswählen" "Wöchentlich auf Updates prüfen" \
            "Laufwerkstypen für obersten Eintrag der Auswahlliste" "-V:Ordner;Ordner"; do
  grep -qF -- "$text" "$tmp/manual.txt" || fail "manual lacks \"$text\""
done

# In the build tree the program finds the copies beside it.
mapfile -t where < <("$help_where" "$build/zolvfind")
[[ ${where[0]} == "$build/zolvfind-help/" ]] || fail "build help folder: ${where[0]}"
[[ ${where[1]} == "$build/zolvfind.pdf" ]] || fail "build manual: ${where[1]}"
echo "install tree OK"
