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
