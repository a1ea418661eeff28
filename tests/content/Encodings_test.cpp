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
    for (int code : {0, 1, 2, 3, 131, -3})
        EXPECT_EQ(CharSizeOfEncoding(code), 1) << code;
    EXPECT_EQ(CharSizeOfEncoding(EncodingUtf16LE), 2);
    EXPECT_EQ(CharSizeOfEncoding(EncodingUtf16BE), 2);

    const auto &list = CodePageList();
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
    EXPECT_EQ(BytesToUtf16("\x41\x00\x42", 3, false), QString::fromUtf16(u"A"));
    EXPECT_EQ(BytesToUtf16("\x00\x41\x00\x42", 4, true), QString::fromUtf16(u"AB"));
    EXPECT_EQ(BytesToUtf16("A", 1, false), QString());
    const QString withMark = BytesToUtf16("\xFF\xFE\x61\x00", 4, false);
    ASSERT_EQ(withMark.size(), 2);
    EXPECT_EQ(withMark[0].unicode(), 0xFEFF);
}

TEST(Encodings, DecodeBlock)
{
    EXPECT_EQ(DecodeBlock(QByteArrayView("\x84"), EncodingOem, kUtf8), QString::fromUtf16(u"ä"));
    EXPECT_EQ(DecodeBlock(QByteArrayView("\x8A"), EncodingMac, kUtf8), QString::fromUtf16(u"ä"));
    EXPECT_EQ(DecodeBlock(QByteArrayView("Gr\xC3\xBC\xC3\x9F" "e"), EncodingAnsi, kUtf8), QString::fromUtf16(u"Grüße"));
    EXPECT_EQ(DecodeBlock(QByteArrayView("\xC4"), 10, kUtf8), QString::fromUtf16(u"Ä")); // Windows-1252
    EXPECT_EQ(DecodeBlock(QByteArrayView(), EncodingOem, kUtf8), QString());
    // An unavailable page turns any block into "?".
    int unavailable = -1;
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
    EXPECT_EQ(ToAnsi(u"Grüße €", ansi), QByteArray("Gr\xFC\xDF" "e \x80"));
    EXPECT_EQ(ToAnsi(u"Ω", ansi), "?");
    // An OEM umlaut meets the same ANSI byte as the typed letter.
    EXPECT_EQ(ToAnsi(DecodeBlock(QByteArrayView("\x84"), EncodingOem, ansi), ansi), QByteArray("\xE4"));
    EXPECT_EQ(ToAnsi(u"ä", ansi), QByteArray("\xE4"));
    EXPECT_EQ(ToAnsi(u"ä", kUtf8), QByteArray("\xC3\xA4"));
}

TEST(Encodings, CaseFoldingIsOneToOne)
{
    EXPECT_EQ(LowerCaseUtf16(u"ÄBC"), QString::fromUtf16(u"äbc"));
    EXPECT_EQ(UpperCaseUtf16(u"straße"), QString::fromUtf16(u"STRAßE"));
    // Kept as the Windows mapping keeps them; the length never changes.
    EXPECT_EQ(LowerCaseUtf16(u"İı"), QString::fromUtf16(u"İı"));
    EXPECT_EQ(UpperCaseUtf16(u"ıſ"), QString::fromUtf16(u"ıſ"));
    const char16_t pair[] = {0xD801, 0xDC00, 0}; // U+10400, a capital letter outside the BMP
    EXPECT_EQ(LowerCaseUtf16(pair), QString::fromUtf16(pair));
    EXPECT_EQ(LowerCaseUtf16(u"\u212A").size(), 1); // Kelvin sign folds to 'k' in UTF-16
    EXPECT_EQ(LowerCaseUtf16(u"\u212A"), "k");
}

// The case tables ask ICU only for the units it marks as changing under case mapping;
// here every unit is asked, and the inverse is checked against a full scan.
TEST(Encodings, CaseTablesEqualIcuForEveryUnit)
{
    std::map<char16_t, std::vector<char16_t>> loweringTo;
    for (unsigned u = 0; u < 65536; ++u) {
        const bool kept = (u >= 0xD800 && u <= 0xDFFF) || u == 0x130 || u == 0x131 || u == 0x17F;
        const UChar32 l = u_tolower(UChar32(u)), up = u_toupper(UChar32(u));
        const char16_t lower = kept || l > 0xFFFF ? char16_t(u) : char16_t(l);
        const char16_t upper = kept || up > 0xFFFF ? char16_t(u) : char16_t(up);
        ASSERT_EQ(LowerCaseUnit(char16_t(u)), lower) << std::hex << u;
        ASSERT_EQ(UpperCaseUnit(char16_t(u)), upper) << std::hex << u;
        loweringTo[lower].push_back(char16_t(u));
    }
    for (unsigned u = 0; u < 65536; ++u) {
        const auto it = loweringTo.find(char16_t(u));
        ASSERT_EQ(UnitsLoweringTo(char16_t(u)), it == loweringTo.end() ? std::vector<char16_t>() : it->second)
            << std::hex << u;
    }
    EXPECT_EQ(UnitsLoweringTo(u'k'), (std::vector<char16_t>{u'K', u'k', u'\u212A'}));
}

TEST(Encodings, AnsiCaseFoldingUtf8)
{
    struct Case { const char *in; const char *lower; const char *upper; };
    const Case cases[] = {
        {"STRAßE", "straße", "STRAßE"},
        {"ÄÖÜ äöü", "äöü äöü", "ÄÖÜ ÄÖÜ"},
        {"ΣΑΣ", "σασ", "ΣΑΣ"},
        {"\xE2\x84\xAA", "\xE2\x84\xAA", "\xE2\x84\xAA"}, // Kelvin sign: 'k' is shorter, so it stays
        {"İı", "İı", "İı"},
        {"ſ", "ſ", "ſ"},
        {"A\xC4Z\xC3", "a\xC4z\xC3", "A\xC4Z\xC3"},      // invalid bytes stay in place
        {"\xED\xA0\x80X", "\xED\xA0\x80x", "\xED\xA0\x80X"}, // an encoded surrogate is no character
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LowerCaseAnsi(QByteArrayView(c.in), kUtf8), QByteArray(c.lower)) << c.in;
        EXPECT_EQ(UpperCaseAnsi(QByteArrayView(c.in), kUtf8), QByteArray(c.upper)) << c.in;
        EXPECT_EQ(LowerCaseAnsi(QByteArrayView(c.in), kUtf8).size(), qsizetype(strlen(c.in)));
    }
}

TEST(Encodings, AnsiCaseFoldingSingleBytePage)
{
    const TEncodingContext ansi = TextPage(1252);
    EXPECT_EQ(LowerCaseAnsi(QByteArrayView("\xC4\x8A" "AB"), ansi), QByteArray("\xE4\x9A" "ab"));
    EXPECT_EQ(UpperCaseAnsi(QByteArrayView("\xE4\x9A\xDF" "ab"), ansi), QByteArray("\xC4\x8A\xDF" "AB"));
}
