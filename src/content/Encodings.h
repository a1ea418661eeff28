#pragma once
// Text encodings of the content search and the folding of letter case.
//
// An 8-bit search compares in the system ANSI code page: file bytes are decoded from their
// code page and encoded into ANSI, the search text is encoded into ANSI too. A 16-bit
// search compares UTF-16 code units. Case is folded by FoldCase below, on characters.
//
// What "ANSI", OEM and Mac stand for is the TEncodingContext of the run; its text page
// normally is UTF-8 (see platform/EncodingContext.h).
#include "platform/EncodingContext.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>
#include <vector>

// Encoding code: 0 ANSI, 1 OEM, 2 Mac, 3..131 a code page of CodePageList, -1 UTF-16 LE,
// -2 UTF-16 BE.
using TStreamEncoding = int;
constexpr TStreamEncoding EncodingAnsi = 0;
constexpr TStreamEncoding EncodingOem = 1;
constexpr TStreamEncoding EncodingMac = 2;
constexpr TStreamEncoding EncodingUtf16LE = -1;
constexpr TStreamEncoding EncodingUtf16BE = -2;

struct TCodePageEntry {
    QString group;       // empty for the three system entries
    QString displayName; // e.g. "ANSI (Windows-1250)"
    int codePage;        // 0, 1, 2 for the system pages, else the page's number
};

// The 132 entries, indexed by encoding code 0..131.
const std::vector<TCodePageEntry> &CodePageList();

int CharSizeOfEncoding(TStreamEncoding code);
// The number of the entry (0..131); 0, 1 and 2 stay symbolic.
int CodePageOfEncoding(TStreamEncoding code);
// The number of the code page the entry stands for under the context (0..2 resolved).
int EffectiveCodePageOfEncoding(TStreamEncoding code, const TEncodingContext &context);
bool CodePageAvailable(TStreamEncoding code, const TEncodingContext &context);

// Decodes the bytes of an 8-bit encoding (0..131). An unavailable page, or a conversion
// that fails, gives the one-character text "?".
QString DecodeBlock(QByteArrayView bytes, TStreamEncoding code, const TEncodingContext &context);
// Encodes into the context's text page; a character the page lacks becomes "?".
QByteArray ToAnsi(QStringView text, const TEncodingContext &context);
// The UTF-16 code units of the bytes (byte count div 2 of them; a trailing odd byte is
// ignored; no byte-order mark is removed).
QString BytesToUtf16(const char *bytes, qsizetype count, bool bigEndian);

// The one case folding of the program: Unicode simple case folding, code point by code
// point (ICU's u_foldCase with the default rules), as regular expressions fold. "STRAẞE",
// "ſtraße" and "straße" fold alike, as do the Kelvin sign and "k", the micro sign and "μ";
// "ß" stays one character (it does not become "ss"). Every matcher that ignores case folds
// with this, and the byte-level scans are derived from it.
char32_t FoldCase(char32_t c);
// The same for a UTF-16 code unit of the BMP; a surrogate stays as it is.
char16_t FoldCaseUnit(char16_t unit);
// Every code point whose folding is the given one, in increasing order (the code point
// itself when it folds to itself).
std::vector<char32_t> CharsFoldingTo(char32_t folded);
// The units of the BMP among them.
std::vector<char16_t> UnitsFoldingTo(char16_t unit);

// Folds a text code point by code point; its length in UTF-16 units never changes (folding
// keeps a character inside or outside the BMP).
QString FoldCaseUtf16(QStringView text);
// Folds UTF-8: every well-formed sequence becomes the UTF-8 of its folded character (which
// may be longer or shorter: the Kelvin sign becomes "k"); every other byte stays.
QByteArray FoldCaseUtf8(QByteArrayView text);
// Folds a text of the context's text page: FoldCaseUtf8 for UTF-8; a single-byte page byte
// by byte (a byte whose folded character the page lacks stays); other pages through UTF-16.
QByteArray FoldCaseAnsi(QByteArrayView text, const TEncodingContext &context);

// The folding of a single-byte page, byte by byte: each byte becomes the byte of its
// character's folded form where the page has it, else stays. nullptr for a page that is not
// single-byte.
const std::array<unsigned char, 256> *SingleBytePageFold(int codePage);

// Word delimiters: the codes 0-47, 58-64, 91-94, 96 and 123-127. Every code from 128 up
// is a word character, as are digits, ASCII letters and "_".
inline bool IsWordDelimiter(unsigned code)
{
    if (code >= 128)
        return false;
    return !((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
             code == '_');
}
