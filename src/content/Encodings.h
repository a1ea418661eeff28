#pragma once
// Text encodings of the content search and the folding of letter case.
//
// An 8-bit search compares in the system ANSI code page: file bytes are decoded from their
// code page and encoded into ANSI, the search text is encoded into ANSI too. A 16-bit
// search compares UTF-16 code units. Case folding is the one-to-one mapping of UTF-16
// code units, so it never changes the length of a text.
//
// What "ANSI", OEM and Mac stand for is the TEncodingContext of the run; its text page
// normally is UTF-8 (see platform/EncodingContext.h). In UTF-8 only
// characters whose folded form has the same UTF-8 length are folded, and bytes that are
// not valid UTF-8 stay as they are, so a folded text keeps its length and every byte its
// position.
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

// The one-to-one case mapping of a UTF-16 code unit. Surrogates and U+0130, U+0131,
// U+017F stay as they are (as the Windows mapping keeps them).
char16_t LowerCaseUnit(char16_t unit);
char16_t UpperCaseUnit(char16_t unit);
// Every unit whose LowerCaseUnit is the given one, in increasing order (the unit itself
// when it is its own lower case).
std::vector<char16_t> UnitsLoweringTo(char16_t unit);

QString LowerCaseUtf16(QStringView text);
QString UpperCaseUtf16(QStringView text);
// Fold a text in the context's text page; for single-byte pages and for UTF-8 the length
// never changes.
QByteArray LowerCaseAnsi(QByteArrayView text, const TEncodingContext &context);
QByteArray UpperCaseAnsi(QByteArrayView text, const TEncodingContext &context);

// The case folding of a single-byte page, byte by byte: each byte becomes the byte of its
// character's lower (upper) case where the page has that character, else stays. nullptr
// for a page that is not single-byte.
const std::array<unsigned char, 256> *SingleBytePageFold(int codePage, bool upper);

// Folds UTF-8 bytes to lower (upper) case into dst (same length as src): a valid character
// whose folded form has the same UTF-8 length is folded, everything else is copied.
void FoldUtf8(const char *src, char *dst, qsizetype n, bool upper);

// Word delimiters: the codes 0-47, 58-64, 91-94, 96 and 123-127. Every code from 128 up
// is a word character, as are digits, ASCII letters and "_".
inline bool IsWordDelimiter(unsigned code)
{
    if (code >= 128)
        return false;
    return !((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
             code == '_');
}
