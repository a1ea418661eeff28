#pragma once
// The search text prepared for the blocks of one search: its comparison form in the source's
// encoding (folded when case is ignored) and the two rarest bytes the candidate scan keys on.
// Used by the engine (StreamSearch.cpp) and the vector scans (VectorScan.cpp) only.
#include "content/Encodings.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

namespace StreamSearchDetail {


// How a block is compared with the search text.
enum TKind {
    kRaw,      // the block's bytes are its comparison form (ANSI UTF-8, case counts)
    kUtf8Fold, // ANSI UTF-8 ignoring case: per character of the text, the UTF-8 forms that fold to it
    kByteSets, // a single-byte page: each source byte stands for one comparison character
    kUtf16,    // UTF-16 code units
    kPlain,    // multi-byte or unavailable pages: per block decode and re-encode
};

struct TAnchor {
    int offset = 0; // byte offset inside a match
    int count = 0;  // number of byte values that may stand there (1..4)
    std::array<unsigned char, 4> values{};
};

// An anchor as the vector scan tests it: a byte fits when (byte | orMask) is one of the
// values. Two values that differ in one bit only (a letter and its other case) become one
// value with that bit in orMask, which saves a comparison a step.
struct TScanAnchor {
    int offset = 0;
    int count = 0;
    unsigned char orMask = 0;
    std::array<unsigned char, 4> values{};
};

// The UTF-8 forms of the characters that fold to one character of the text. UTF-8 is free of
// prefixes, so at most one of them matches at a place: a match is found without going back.
struct TFoldClass {
    struct TForm {
        unsigned char length = 0;
        std::array<unsigned char, 4> bytes{};
    };
    std::vector<TForm> forms;
    int minLength = 4, maxLength = 1;
};

struct TPattern {
    // What the pattern was made for.
    QString text;
    TStreamEncoding encoding = 0;
    bool caseSens = true;
    TEncodingContext context;

    TKind kind = kRaw;
    int charSize = 1;
    qint64 L = 0;        // length of an occurrence in characters of the source
    qint64 lenBytes = 0; // L * charSize; the longest occurrence in bytes
    qint64 minLenBytes = 0; // the shortest occurrence in bytes (kUtf8Fold: forms differ in length)

    QByteArray term;               // kRaw, kUtf8Fold, kPlain: comparison bytes (folded)
    std::vector<char16_t> units;   // kUtf16: code units (folded)
    std::vector<TFoldClass> classes; // kUtf8Fold: one per character of the text
    bool bigEndian = false;
    std::vector<std::array<uint64_t, 4>> sets; // kByteSets: allowed source bytes per position
    std::array<bool, 256> byteDelimiter{};     // kByteSets: source byte is a word delimiter

    bool anchored = false; // two anchors found for the candidate scan
    TAnchor a1, a2;
    TScanAnchor k1, k2; // the same for the vector scan

    // "ANSI" with a legacy page besides UTF-8: the text's form in that page, searched in
    // the same blocks. None for a text of plain ASCII, whose two forms are the same bytes.
    std::unique_ptr<TPattern> legacy;
    // Bytes of the longer form: the blocks overlap by one more than this.
    qint64 OverlapBytes() const { return legacy ? std::max(lenBytes, legacy->lenBytes) : lenBytes; }
};

// Both anchors take one value each (a letter and its other case count as one): the two
// forms of an "ANSI" text can then be scanned in one pass.
inline bool SingleValued(const TPattern &x) { return x.k1.count == 1 && x.k2.count == 1; }

// kUtf8Fold: the length of the occurrence that begins at s (avail bytes there), or -1.
inline qsizetype MatchFolded(const TPattern &p, const unsigned char *s, qsizetype avail)
{
    qsizetype i = 0;
    for (const TFoldClass &c : p.classes) {
        const TFoldClass::TForm *hit = nullptr;
        for (const TFoldClass::TForm &f : c.forms) {
            if (f.bytes[0] == s[i] && f.length <= avail - i &&
                (f.length == 1 || std::memcmp(f.bytes.data() + 1, s + i + 1, f.length - 1) == 0)) {
                hit = &f;
                break;
            }
        }
        if (!hit)
            return -1;
        i += hit->length;
        if (i > avail)
            return -1;
    }
    return i;
}

inline bool InSet(const std::array<uint64_t, 4> &set, unsigned char b) { return (set[b >> 6] >> (b & 63)) & 1; }

// The text prepared for a source in the encoding, as the stream search and the found lines
// compare it: for "ANSI" with a legacy page besides UTF-8 with its legacy form.
std::unique_ptr<TPattern> PreparePattern(const QString &text, TStreamEncoding encoding, bool caseSens,
                                         const TEncodingContext &context);

// The preparations of one kind each; text, encoding, caseSens and context are set before.
// ANSI as UTF-8 read as UTF-8 (kRaw or kUtf8Fold).
void PrepareUtf8(TPattern &p);
// A single-byte source page (table: its UTF-16 unit of every byte); ansiUtf8: the text page
// is UTF-8, whose characters may take several bytes.
void PrepareByteSets(TPattern &p, const std::array<char16_t, 256> &table, bool ansiUtf8);
// The form of the text in a multi-byte page, byte sets per position.
void PrepareEncodedSets(TPattern &p, int page);
void PrepareUtf16(TPattern &p);
// Multi-byte or unavailable pages: each block decoded and re-encoded.
void PreparePlain(TPattern &p);

} // namespace StreamSearchDetail
