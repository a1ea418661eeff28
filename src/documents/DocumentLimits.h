#pragma once
// The limits that keep a hostile archive or document from eating the machine. They are all
// here, as one value, so that a search, the preview and the extraction for "Datei öffnen" hold
// the same bounds and a test can narrow them. What goes over a limit is skipped, written to the
// log with its reason, and the search goes on.
#include <QtGlobal>

struct TDocumentLimits {
    // Uncompressed bytes read from one member (the rest of the member is skipped).
    qint64 memberBytes = qint64(4) << 30;
    // Uncompressed bytes read from one archive, all its members together, nested ones included
    // in the archive that holds them (the rest of the archive is skipped).
    qint64 archiveBytes = qint64(16) << 30;
    // Uncompressed bytes for each compressed byte an archive reader consumed. Plain text packs
    // to a tenth or less, a run of zeros to a thousandth; the ratio is judged only once
    // ratioFloor bytes came out, so that a small, very regular member passes.
    qint64 ratio = 200;
    qint64 ratioFloor = qint64(8) << 20;
    // Archives inside archives: the archive on disk is level 1. A member archive deeper than
    // this is searched as plain bytes, never opened.
    int depth = 4;
    // Members of one archive (its nested archives count on their own).
    qint64 members = 100000;
    // Bytes of the XML of one Office, ODF or EPUB document, and of the text pdftotext gives.
    qint64 textBytes = qint64(256) << 20;
    // Seconds one pdftotext may take before it is stopped.
    int pdfSeconds = 30;

    friend bool operator==(const TDocumentLimits &, const TDocumentLimits &) = default;
};
