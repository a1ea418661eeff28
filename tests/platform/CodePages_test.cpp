#include "platform/CodePages.h"
#include "platform/EncodingContext.h"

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

TEST(CodePages, LegacyPageFollowsTheLanguageOfTheLocale)
{
    struct Case { const char *locale; int page; };
    const Case cases[] = {
        {"de_DE.UTF-8", 1252}, {"en_US.UTF-8", 1252}, {"fr_FR", 1252}, {"es_ES.utf8", 1252}, {"nl_NL@euro", 1252},
        {"C", 1252}, {"C.UTF-8", 1252}, {"POSIX", 1252}, {"", 1252},
        {"pl_PL.UTF-8", 1250}, {"cs_CZ", 1250}, {"sk_SK", 1250}, {"hu_HU", 1250}, {"hr_HR", 1250},
        {"sl_SI", 1250}, {"ro_RO", 1250}, {"sr_RS@latin", 1250},
        {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251}, {"bg_BG", 1251}, {"sr_RS", 1251}, {"be_BY", 1251},
        {"el_GR", 1253}, {"tr_TR", 1254}, {"he_IL", 1255}, {"ar_EG", 1256}, {"fa_IR", 1256},
        {"lt_LT", 1257}, {"lv_LV", 1257}, {"et_EE", 1257}, {"vi_VN", 1258}, {"th_TH", 874},
        {"ja_JP.UTF-8", 932}, {"zh_CN.UTF-8", 936}, {"zh_SG", 936}, {"ko_KR", 949}, {"zh_TW.UTF-8", 950},
        {"zh_HK", 950}, {"hi_IN", CpUtf8}, {"hy_AM", CpUtf8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LegacyCodePageOfLocale(c.locale), c.page) << c.locale;
}

TEST(CodePages, AnsiCodePageSetting)
{
    struct Case { int setting; int page; bool legacyForm; };
    const Case cases[] = {
        {0, LocaleLegacyCodePage(), LocaleLegacyCodePage() != CpUtf8}, // missing or 0: from the locale
        {1250, 1250, true},
        {CpUtf8, CpUtf8, false},                                  // UTF-8 only
        {20001, LocaleLegacyCodePage(), LocaleLegacyCodePage() != CpUtf8}, // not convertible here
        {-7, LocaleLegacyCodePage(), LocaleLegacyCodePage() != CpUtf8},
        {1, LocaleLegacyCodePage(), LocaleLegacyCodePage() != CpUtf8},     // no symbolic page
    };
    for (const Case &c : cases) {
        const TEncodingContext pages = TEncodingContext::FromAnsiCodePageSetting(c.setting);
        EXPECT_EQ(pages.legacyPage, c.page) << c.setting;
        EXPECT_EQ(pages.LegacyFormActive(), c.legacyForm) << c.setting;
        // The text page is the locale's whatever the setting: the legacy page is only read.
        EXPECT_EQ(pages.textPage, CpUtf8) << c.setting;
        EXPECT_EQ(pages.Resolve(CpSystemAnsi), CpUtf8) << c.setting;
        EXPECT_EQ(pages.Resolve(CpSystemOem), 850) << c.setting;
    }
    // With a legacy text page there is no second form.
    TEncodingContext legacyText = TEncodingContext::FromAnsiCodePageSetting(1250);
    legacyText.textPage = 1252;
    EXPECT_FALSE(legacyText.LegacyFormActive());
}
