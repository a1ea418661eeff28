#pragma once
// The limits that keep a hostile archive or document from eating the machine. They are all
// here, as one value, so that a search, the preview and the extraction for "Datei öffnen" hold
// the same bounds and a test can narrow them. What goes over a limit is skipped, written to the
// log with its reason, and the search goes on.
//
// Reading is streamed, so how well an archive packs is no danger in itself: a tar.gz of a
// zero-filled disk image is an ordinary backup. What is bounded is what the reading costs: the
// bytes unpacked and the time taken, for one member and for one archive, and what must be held
// in memory (the directory of a ZIP or 7z, the archives opened inside one, a document's text).
#include <QtGlobal>

struct TDocumentLimits {
    // Uncompressed bytes read from one member, and the seconds its reading may take (the rest
    // of that member is not searched; the next member comes).
    qint64 memberBytes = qint64(4) << 30;
    int memberSeconds = 120;
    // Uncompressed bytes read from one archive, all its members together, nested ones included
    // in the archive on disk that holds them, and the seconds that may take. Past either, no
    // further member's data is read and no archive inside is opened, but the names of the
    // members still come; past twice the time the archive ends.
    qint64 archiveBytes = qint64(16) << 30;
    int archiveSeconds = 600;
    // Uncompressed bytes all the archives inside one archive on disk may let out together (an
    // archive inside a member counts for that member too). Past it no archive inside is read
    // further, while the members of the archive on disk still are: a nested bomb costs this
    // much, and the file beside it is still found.
    qint64 nestedBytes = qint64(1) << 30;
    // Archives inside archives: the archive on disk is level 1. A member archive deeper than
    // this is searched as plain bytes, never opened.
    int depth = 4;
    // What must be held per member: the members of a ZIP or 7z (their directory is read whole),
    // and the archives opened inside one archive on disk. A streamed tar or cpio holds nothing
    // per member and is read to its end.
    qint64 members = 100000;
    // Bytes of the XML of one Office, ODF or EPUB document, and of the text pdftotext gives;
    // also the characters a document's parts may produce (entities expanded, chapters read).
    qint64 textBytes = qint64(256) << 20;
    // The characters of one line of a document's text that are kept (the rest is searched but
    // not kept), as a plain file's line is shortened.
    qint64 lineChars = qint64(1) << 20;
    // Seconds one pdftotext may take before it is stopped.
    int pdfSeconds = 30;

    friend bool operator==(const TDocumentLimits &, const TDocumentLimits &) = default;
};
