/*
 * Checks the encoding helpers under a context whose text and legacy pages are both UTF-8. It
 * covers the character size per encoding, the code-page list, raw UTF-16 decoding, DecodeBlock for
 * the fixed and listed pages, and ToAnsi, which gives UTF-8 bytes or single-page bytes depending
 * on the text page.
 */
#include "content/Encodings.h"

#include "content/Pages.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <map>
#include <vector>

namespace {
const TEncodingContext kUtf8 = TextPage(CpUtf8);
} // namespace

TEST(Encodings, CharSizeAndCodePageList)
{
    // Every code except the two UTF-16 encodings is one byte per character, including out-of-list
    // values such as 131 and -3.
    for (int code : {0, 1, 2, 3, 131, -3})
        EXPECT_EQ(CharSizeOfEncoding(code), 1) << code;
    EXPECT_EQ(CharSizeOfEncoding(EncodingUtf16LE), 2);
    EXPECT_EQ(CharSizeOfEncoding(EncodingUtf16BE), 2);

    const auto &list = CodePageList();
    // 132 entries; entries 60 and 63 share code page 10006, so a page number need not be unique in
    // the list.
    ASSERT_EQ(list.size(), 132u);
    EXPECT_EQ(list[0].displayName, "ANSI (Windows)");
    EXPECT_TRUE(list[2].group.isEmpty());
    EXPECT_EQ(list[3].codePage, 1250);
    EXPECT_EQ(list[3].displayName, "ANSI (Windows-1250)");
    EXPECT_EQ(list[10].codePage, 1252);
    EXPECT_EQ(list[40].codePage, 20127);
    EXPECT_EQ(list[60].codePage, 10006);
    EXPECT_EQ(list[63].codePage, 10006);
    EXPECT_EQ(list[71].codePage, 57002);
    EXPECT_EQ(list[80].codePage, 57011);
    EXPECT_EQ(list[129].group, "Vietnamese");
    EXPECT_EQ(list[130].displayName, "Unicode (UTF-8)");
    EXPECT_EQ(list[131].codePage, 65000);
    EXPECT_EQ(CodePageOfEncoding(1), 1);
    EXPECT_TRUE(CodePageAvailable(EncodingAnsi, kUtf8));
    EXPECT_TRUE(CodePageAvailable(EncodingOem, kUtf8));
    EXPECT_TRUE(CodePageAvailable(EncodingMac, kUtf8));
}

TEST(Encodings, BytesToUtf16)
{
    // A trailing odd byte is dropped: 3 bytes give one unit, and a single byte gives an empty
    // string.
    EXPECT_EQ(BytesToUtf16("\x41\x00\x42", 3, false), QString::fromUtf16(u"A"));
    EXPECT_EQ(BytesToUtf16("\x00\x41\x00\x42", 4, true), QString::fromUtf16(u"AB"));
    EXPECT_EQ(BytesToUtf16("A", 1, false), QString());
    // The mark is not removed; it stays as the first character, U+FEFF.
    const QString withMark = BytesToUtf16("\xFF\xFE\x61\x00", 4, false);
    ASSERT_EQ(withMark.size(), 2);
    EXPECT_EQ(withMark[0].unicode(), 0xFEFF);
}

TEST(Encodings, DecodeBlock)
{
    EXPECT_EQ(DecodeBlock(QByteArrayView("\x84"), EncodingOem, kUtf8), QString::fromUtf16(u"ä"));
    EXPECT_EQ(DecodeBlock(QByteArrayView("\x8A"), EncodingMac, kUtf8), QString::fromUtf16(u"ä"));
    EXPECT_EQ(DecodeBlock(QByteArrayView("Gr\xC3\xBC\xC3\x9F" "e"), EncodingAnsi, kUtf8), QString::fromUtf16(u"Grüße"));
    // A list index above the three fixed encodings selects that entry's page; entry 10 is 1252.
    EXPECT_EQ(DecodeBlock(QByteArrayView("\xC4"), 10, kUtf8), QString::fromUtf16(u"Ä")); // Windows-1252
    EXPECT_EQ(DecodeBlock(QByteArrayView(), EncodingOem, kUtf8), QString());
    // An unavailable page turns any block into "?".
    int unavailable = -1;
    // Takes the first list entry from 3 upward that the context cannot decode.
    for (int code = 3; code < 132 && unavailable < 0; ++code)
        if (!CodePageAvailable(code, kUtf8))
            unavailable = code;
    ASSERT_GE(unavailable, 0);
    EXPECT_EQ(DecodeBlock(QByteArrayView("abc"), unavailable, kUtf8), "?");
}

TEST(Encodings, ToAnsiUtf8AndSingleBytePage)
{
    EXPECT_EQ(ToAnsi(u"Grüße €", kUtf8), QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"));
    const TEncodingContext ansi = TextPage(1252);
    // Under a single-byte text page each character becomes one byte, and a character the page
    // lacks becomes "?".
    EXPECT_EQ(ToAnsi(u"Grüße €", ansi), QByteArray("Gr\xFC\xDF" "e \x80"));
    EXPECT_EQ(ToAnsi(u"Ω", ansi), "?");
    // An OEM umlaut meets the same ANSI byte as the typed letter.
    EXPECT_EQ(ToAnsi(DecodeBlock(QByteArrayView("\x84"), EncodingOem, ansi), ansi), QByteArray("\xE4"));
    EXPECT_EQ(ToAnsi(u"ä", ansi), QByteArray("\xE4"));
    EXPECT_EQ(ToAnsi(u"ä", kUtf8), QByteArray("\xC3\xA4"));
}

