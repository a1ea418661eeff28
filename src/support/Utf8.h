#pragma once
// The one test of well-formed UTF-8 (as Unicode defines it: no overlong forms, no
// surrogates, nothing above U+10FFFF), for the walks over bytes that take valid sequences as
// their characters and every other byte as itself.
#include <QtGlobal>

// The length (1..4) of the well-formed UTF-8 sequence at s (left bytes there), or 0.
inline int Utf8SequenceLength(const unsigned char *s, qsizetype left)
{
    const unsigned b = s[0];
    if (b < 0x80)
        return 1;
    auto cont = [&](qsizetype k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return k < left && s[k] >= lo && s[k] <= hi;
    };
    if (b >= 0xC2 && b <= 0xDF && cont(1))
        return 2;
    if (b == 0xE0 && cont(1, 0xA0) && cont(2))
        return 3;
    if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && cont(1) && cont(2))
        return 3;
    if (b == 0xED && cont(1, 0x80, 0x9F) && cont(2))
        return 3;
    if (b == 0xF0 && cont(1, 0x90) && cont(2) && cont(3))
        return 4;
    if (b >= 0xF1 && b <= 0xF3 && cont(1) && cont(2) && cont(3))
        return 4;
    if (b == 0xF4 && cont(1, 0x80, 0x8F) && cont(2) && cont(3))
        return 4;
    return 0;
}

// The code point of the well-formed sequence of len bytes at s (len from Utf8SequenceLength).
inline char32_t DecodeUtf8Sequence(const unsigned char *s, qsizetype len)
{
    switch (len) {
    case 1: return s[0];
    case 2: return char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F);
    case 3: return char32_t(s[0] & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
    default:
        return char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6 | (s[3] & 0x3F);
    }
}

// Appends the UTF-8 form of a code point to out (anything with push_back(char)).
template <class TOut>
void AppendUtf8Char(TOut &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}
