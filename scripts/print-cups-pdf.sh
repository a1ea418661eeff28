#!/usr/bin/env bash
# Drives the real default-printer path once: a CUPS queue "ZolvPDF" on the cups-pdf backend
# becomes the default printer, the window's print action prints a small result list on it
# (bench_print_list, the same code as "Drucken" of the list), and the PDF that cups-pdf
# produced is shown as text. Starts cupsd when it does not run and stops it again; the queue
# is removed at the end unless KEEP=1. Needs root (lpadmin, the cups-pdf backend).
#
#   scripts/print-cups-pdf.sh [ROWS]
#   env: BUILD_DIR (default build), KEEP (default 0), RENDERER (default pdftocairo)
# The queue converts Qt's PDF to PostScript for cups-pdf with pdftocairo: the default
# converters drop the fonts' character maps, and the PDF at the end would read as symbols.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
rows=${1:-5}
prog=$("$ROOT/scripts/bench-program.sh" "$BUILD_DIR" bench_print_list)
ppd=${PPD:-/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd}
[ -f "$ppd" ] || { echo "printer-driver-cups-pdf ist nicht installiert" >&2; exit 2; }

started_cupsd=
old_default=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
cleanup() {
    if [ "${KEEP:-0}" != 1 ]; then
        lpadmin -x ZolvPDF 2>/dev/null || true
        [ -n "$old_default" ] && lpadmin -d "$old_default" 2>/dev/null || true
    fi
    if [ -n "$started_cupsd" ]; then
        kill "$started_cupsd" 2>/dev/null || true
        wait "$started_cupsd" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    echo "== cupsd wird gestartet"
    cupsd -f &
    started_cupsd=$!
    for _ in $(seq 50); do lpstat -r 2>/dev/null | grep -q "is running" && break; sleep 0.2; done
fi

echo "== Drucker ZolvPDF (cups-pdf) als Standarddrucker"
lpadmin -p ZolvPDF -v cups-pdf:/ -E -P "$ppd" -o pdftops-renderer-default="${RENDERER:-pdftocairo}" 2>&1 | grep -v -i deprecated || true
lpadmin -d ZolvPDF
lpstat -d

# cups-pdf writes into the PDF folder of the job's owner.
outdir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
mkdir -p "$outdir"
marker=$(mktemp)
echo "== Druck der Liste mit $rows Zeilen"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$prog" "$rows" 2>&1 | grep -v XDG_RUNTIME || true

pdf=
for _ in $(seq 100); do
    pdf=$(find "$outdir" -name '*.pdf' -newer "$marker" -print -quit)
    [ -n "$pdf" ] && [ -z "$(lpstat -o ZolvPDF 2>/dev/null)" ] && break
    sleep 0.2
done
rm -f "$marker"
echo "== Aufträge"
lpstat -W completed -o ZolvPDF | tail -n 3
[ -n "$pdf" ] || { echo "FALSCH: keine PDF-Datei in $outdir" >&2; exit 1; }
echo "== $pdf"
pdfinfo "$pdf" | grep -E "^(Title|Creator|Producer|Pages|Page size):"
echo "== Text der PDF-Datei"
pdftotext -layout "$pdf" -
