/*
 * Checks DetectEncoding on a table of byte strings. Each case expects an encoding and the length
 * of the mark to skip: 2 for a UTF-16 mark, 3 for the UTF-8 mark, which still reports ANSI.
 * Without a mark, zero bytes in one half of the units decide UTF-16. Zeros past the first block,
 * zeros in both halves, all zeros, or too few bytes give ANSI.
 */
#include "content/EncodingDetection.h"

#include <gtest/gtest.h>

TEST(DetectEncoding, MarksZeroBytesAndTheAnsiRule)
{
    // Writes each code unit's low and high bytes in the chosen order, with no mark.
    auto utf16 = [](const QString &s, bool bigEndian) {
        QByteArray out;
        for (QChar ch : s) {
            const char lo = char(ch.unicode() & 0xFF), hi = char(ch.unicode() >> 8);
            bigEndian ? out.append(hi).append(lo) : out.append(lo).append(hi);
        }
        return out;
    };
    const QString german = QStringLiteral("Grüße aus der Hauptstraße\r\nZeile 2\r\n");
    struct Case {
        const char *name;
        QByteArray bytes;
        // Pairs the encoding with the number of mark bytes to skip.
        TDetectedEncoding expected;
    };
    const Case cases[] = {
        {"utf-16 le mark", "\xFF\xFE" + utf16(german, false), {EncodingUtf16LE, 2}},
        {"utf-16 be mark", "\xFE\xFF" + utf16(german, true), {EncodingUtf16BE, 2}},
        {"utf-8 mark", "\xEF\xBB\xBF" + german.toUtf8(), {EncodingAnsi, 3}},
        {"a mark alone", QByteArray("\xFF\xFE"), {EncodingUtf16LE, 2}},
        {"utf-16 le without a mark", utf16(german, false), {EncodingUtf16LE, 0}},
        {"utf-16 be without a mark", utf16(german, true), {EncodingUtf16BE, 0}},
        {"utf-16 beyond the first block", QByteArray(5000, 'x') + utf16(german, false), {EncodingAnsi, 0}},
        {"utf-8", german.toUtf8(), {EncodingAnsi, 0}},
        {"windows-1252", QByteArray("Gr\xFC\xDF" "e"), {EncodingAnsi, 0}},
        {"a file of zeros", QByteArray(10000, '\0'), {EncodingAnsi, 0}},
        {"binary with zeros in both halves", QByteArray("\x7F" "ELF\0\0\0\0\x02\0\x01\0\0\0\0\0", 16), {EncodingAnsi, 0}},
        {"empty", QByteArray(), {EncodingAnsi, 0}},
        {"one byte", QByteArray("a"), {EncodingAnsi, 0}},
        {"one utf-16 character", QByteArray("a\0", 2), {EncodingUtf16LE, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DetectEncoding(c.bytes), c.expected) << c.name;
}
