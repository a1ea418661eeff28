#pragma once
// "Automatisch": the encoding a file tells by its first bytes.
//
// A UTF-16 byte-order mark (FF FE little-endian, FE FF big-endian) means UTF-16; a UTF-8 mark
// (EF BB BF) or anything else is read by the "ANSI" rule (UTF-8 plus the legacy page). UTF-16
// without a mark shows in its zero bytes: text of Latin letters in UTF-16 has a zero in every
// other byte, at odd offsets for little-endian and at even ones for big-endian, while the
// other half holds almost none. A file of zeros (or a binary one with zeros everywhere) has
// both halves full and stays "ANSI".
#include "content/Encodings.h"

#include <QByteArrayView>

struct TDetectedEncoding {
    TStreamEncoding encoding = EncodingAnsi;
    int markLength = 0; // bytes of the byte-order mark at the start (0, 2 or 3)
    bool operator==(const TDetectedEncoding &) const = default;
};

// How many bytes of the start of a file the detection looks at.
constexpr qsizetype kDetectionBlock = 4096;

// The encoding told by the first bytes of a file (at most kDetectionBlock of them are read).
TDetectedEncoding DetectEncoding(QByteArrayView firstBytes);

// Whether the first bytes are no text: a NUL byte where the bytes are not UTF-16 (as grep -I
// and rg judge a file). Such a file is passed over under "Automatisch" and when binary files
// are skipped ("Binärdateien überspringen").
bool LooksBinary(QByteArrayView firstBytes);
