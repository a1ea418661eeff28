#include "platform/CodePages.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

TEST(CodePages, LocaleCharsetOfTheTestEnvironmentIsUtf8)
{
    // The tests run under C.UTF-8; the plain C locale counts as UTF-8 as well.
    EXPECT_EQ(LocaleAnsiCodePage(), CpUtf8);
    EXPECT_EQ(ResolveCodePage(CpSystemOem), 850);
    EXPECT_EQ(ResolveCodePage(CpSystemMac), 10000);
    EXPECT_EQ(ResolveCodePage(1252), 1252);
}

TEST(CodePages, DosPagesKeepTheThreeControlCharacters)
{
    // ICU rotates 0x1A, 0x1C and 0x7F in its DOS tables; each must map to itself.
    for (int cp : {437, 850, 852, 866}) {
        const auto *table = SingleByteTable(cp);
        ASSERT_NE(table, nullptr) << cp;
        EXPECT_EQ((*table)[0x1A], 0x1A) << cp;
        EXPECT_EQ((*table)[0x1C], 0x1C) << cp;
        EXPECT_EQ((*table)[0x7F], 0x7F) << cp;
        EXPECT_EQ((*table)[0x41], u'A') << cp;
    }
    EXPECT_EQ((*SingleByteTable(850))[0x84], u'ä');
    EXPECT_EQ((*SingleByteTable(10000))[0x8A], u'ä');
    EXPECT_EQ((*SingleByteTable(1252))[0x80], u'€');
}

TEST(CodePages, EncodeReplacesMissingCharactersWithQuestionMark)
{
    EXPECT_EQ(PlatformEncode(1252, u"Grüße € Ā 日"), QByteArray("Gr\xFC\xDF" "e \x80 ? ?"));
    EXPECT_EQ(PlatformEncode(850, u"ä€"), QByteArray("\x84?"));
    // UTF-8: every character exists, only a lone surrogate is replaced.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(PlatformEncode(CpUtf8, lone), QByteArray("a?b"));
    EXPECT_EQ(PlatformEncode(CpUtf8, u"€\U0001F600"), QByteArray("\xE2\x82\xAC\xF0\x9F\x98\x80"));
    // EBCDIC: the "?" is the page's own question mark.
    EXPECT_EQ(PlatformEncode(1140, u"?日"), QByteArray("\x6F\x6F"));
}

TEST(CodePages, AvailabilityAndMultiBytePages)
{
    EXPECT_TRUE(PlatformCodePageAvailable(CpUtf8));
    EXPECT_TRUE(PlatformCodePageAvailable(932));
    EXPECT_FALSE(PlatformIsSingleByte(932));
    EXPECT_FALSE(PlatformCodePageAvailable(20001)); // no library knows this Taiwanese page
    QString out;
    ASSERT_TRUE(PlatformDecode(932, QByteArrayView("\x93\xFA\x96\x7B", 4), out));
    EXPECT_EQ(out, QString::fromUtf16(u"日本"));
    // A page only iconv has.
    ASSERT_TRUE(PlatformCodePageAvailable(1361));
    ASSERT_TRUE(PlatformDecode(1361, QByteArrayView("abc"), out));
    EXPECT_EQ(out, "abc");
}
