/*
 * Checks the shared helpers: field splitting, trailing slashes, digit grouping, kilobyte size
 * texts and their parsing, date texts, the locale's long time format, file-type names,
 * ASCII-folded text comparison, version values and the log sink. The expected texts are
 * German-style, with dots between thousands and day.month.year dates. Each table-driven test
 * streams the failing input after the assertion, so a failure names its case.
 */
#include "support/Globals.h"
#include "support/Log.h"
#include "support/QtPrint.h"
#include "support/Version.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

TEST(Globals, GetTokenCountsFromOneAndKeepsBlanks)
{
    // Fields count from 1; field 0 and any field past the last give an empty text, blanks around a
    // field are kept, and an empty field still counts, so in "a;;b" field 2 is empty and field 3
    // is "b".
    struct Case { const char *text; int n; const char *expected; };
    const Case cases[] = {
        {"a;b;c", 1, "a"}, {"a;b;c", 3, "c"}, {"a;b;c", 4, ""}, {"a;b;c", 0, ""},
        {" a ;b", 1, " a "}, {"a;;b", 2, ""}, {"a;;b", 3, "b"}, {"", 1, ""}, {"abc", 1, "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetToken(QString::fromUtf8(c.text), ';', c.n), QString::fromUtf8(c.expected)) << c.text << " " << c.n;
}

TEST(Globals, TrailingSlashAndDigitGrouping)
{
    EXPECT_EQ(WithTrailingSlash(QString("/a")), "/a/");
    EXPECT_EQ(WithTrailingSlash(QString("/a/")), "/a/");
    // An empty path stays empty rather than becoming "/"; the QByteArray overload is checked as
    // well.
    EXPECT_EQ(WithTrailingSlash(QString()), "");
    EXPECT_EQ(WithTrailingSlash(QByteArray("x")), QByteArray("x/"));
    EXPECT_EQ(GroupDigits(0), "0");
    EXPECT_EQ(GroupDigits(999), "999");
    EXPECT_EQ(GroupDigits(1234), "1.234");
    EXPECT_EQ(GroupDigits(1048576), "1.048.576");
    EXPECT_EQ(GroupDigits(QString("1234567")), "1.234.567");
}

TEST(Globals, SizeTextRoundsHalfToEvenAndReadsBack)
{
    // Kilobytes round half to even: 512 bytes is 0.5 KB and gives 0, 1536 (1.5) gives 2, 2560
    // (2.5) gives 2 and 3584 (3.5) gives 4; 1 GiB is 1048576 KB, grouped with dots.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 KB"}, {511, "0 KB"}, {512, "0 KB"}, {513, "1 KB"}, {1536, "2 KB"},
        {2560, "2 KB"}, {3584, "4 KB"}, {1073741824, "1.048.576 KB"},
    };
    for (const auto &[bytes, text] : cases) {
        EXPECT_EQ(SizeKBText(bytes), QString::fromUtf8(text)) << bytes;
        // Reading the shown text back must give the same kilobytes as SizeInKB, so the parser has
        // to accept the grouping dots.
        EXPECT_EQ(SizeTextToKB(SizeKBText(bytes)), SizeInKB(bytes)) << bytes;
    }
    // Empty or non-numeric text reads as 0 rather than failing.
    EXPECT_EQ(SizeTextToKB(""), 0);
    EXPECT_EQ(SizeTextToKB("abc"), 0);
}

// The one check behind the profile's size keys and the headless front end's size options.
TEST(Globals, SizeTextTakesDigitsWithinSixtyFourBits)
{
    // 9223372036854775807 is the largest signed 64-bit value and one more is too large; leading
    // zeros pass, while signs, blanks, dots and units do not.
    const std::pair<const char *, TSizeTextCheck> cases[] = {
        {"0", stcValid},
        {"007", stcValid},
        {"9223372036854775807", stcValid},
        {"9223372036854775808", stcTooLarge},
        {"99999999999999999999", stcTooLarge},
        {"", stcNotDigits},
        {"-5", stcNotDigits},
        {"+5", stcNotDigits},
        {" 5", stcNotDigits},
        {"1.024", stcNotDigits},
        {"5 KB", stcNotDigits},
        {"\xd9\xa5", stcNotDigits}, // an Arabic-Indic five: a digit, but not one of ours
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(CheckSizeText(QString::fromUtf8(text)), expected) << text;
}

TEST(Globals, DateTextHasFourDigitYearNoZoneAndSortsAcrossCenturies)
{
    const QDateTime t(QDate(2021, 3, 30), QTime(14, 5, 9));
    EXPECT_EQ(DateTimeText(t), "30.03.2021 14:05:09");
    // Exactly midnight drops the time part.
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2021, 3, 30), QTime(0, 0))), "30.03.2021");
    // One millisecond after midnight is not midnight.
    EXPECT_EQ(DateTimeText(QDateTime(QDate(2021, 3, 30), QTime(0, 0, 0, 1))), "30.03.2021 00:00:00");
    EXPECT_EQ(DateTimeFromText("30.03.2021 14:05:09"), t);
    EXPECT_EQ(DateTimeFromText("30.03.2021"), QDateTime(QDate(2021, 3, 30), QTime(0, 0)));
    // Unparsable text gives an invalid QDateTime.
    EXPECT_FALSE(DateTimeFromText("kein Datum").isValid());
    const QDateTime old(QDate(1999, 12, 31), QTime(23, 59, 59));
    // Round-tripping the last second of 1999 and the first of 2000 through text must keep them in
    // order, which only holds with four-digit years.
    EXPECT_LT(WallClockSecondsKey(DateTimeFromText(DateTimeText(old))),
              WallClockSecondsKey(DateTimeFromText(DateTimeText(QDateTime(QDate(2000, 1, 1), QTime(0, 0))))));
}

TEST(Globals, LongTimeFormatDropsTheZoneInEveryLocale)
{
    // The plain rule, as a regular expression, against the hand-written one for the long
    // time format of every locale Qt ships.
    const QLocale saved;
    // A run of zone letters 't' together with the blanks around it.
    const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    int checked = 0;
    for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
        QLocale::setDefault(locale);
        QString expected = locale.timeFormat(QLocale::LongFormat);
        expected.replace(zone, QString());
        EXPECT_EQ(LongTimeFormat(), expected.trimmed()) << locale.name().toStdString();
        ++checked;
    }
    // Restored before the last check, so it sees the process default again.
    QLocale::setDefault(saved);
    // Guards against a loop that checked nothing.
    EXPECT_GT(checked, 100);
    // With the German default restored, the format has no zone.
    EXPECT_EQ(LongTimeFormat(), QStringLiteral("HH:mm:ss"));
}

TEST(Globals, FileTypeNameUsesMimeCommentOrFallback)
{
    // Without an extension the whole path is upper-cased before "-Datei".
    EXPECT_EQ(FileTypeName("/daten/README"), "/DATEN/README-Datei");
    EXPECT_EQ(FileTypeName("/daten/x.zzqqx"), "ZZQQX-Datei");
    EXPECT_EQ(FileTypeFallback("/da.ten/README"), "/DA.TEN/README-Datei"); // the dot is in a folder
    EXPECT_EQ(FileTypeFallback("/daten/a. "), " -Datei"); // an extension of a blank is still one
    EXPECT_EQ(FileTypeFallback("/daten/a."), "-Datei");
    // Known extensions come from the MIME database; the last extension decides.
    EXPECT_EQ(FileTypeName("/d/Archiv.tar.gz"), FileTypeName("/d/other.gz"));
    // A known extension must not fall back to the upper-cased form.
    EXPECT_NE(FileTypeName("/d/brief.txt"), "TXT-Datei");
    EXPECT_FALSE(FileTypeName("/d/brief.txt").isEmpty());
}

TEST(Globals, TextComparisonFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(CompareTextAsciiFolded(u"brief", u"Brief"), 0);
    // The signs fit folding to upper case: '_' (0x5F) sorts after 'Z' (0x5A).
    EXPECT_GT(CompareTextAsciiFolded(u"_x", u"Zeta"), 0);
    // 'Ä' is not folded and its code lies above every ASCII letter.
    EXPECT_GT(CompareTextAsciiFolded(u"Ärger", u"Zeta"), 0);
    EXPECT_NE(CompareTextAsciiFolded(u"ä", u"Ä"), 0);
    // A shorter prefix sorts first; beyond that the first differing letter decides, so "b" follows
    // "abc".
    EXPECT_LT(CompareTextAsciiFolded(u"ab", u"abc"), 0);
    EXPECT_GT(CompareTextAsciiFolded(u"b", u"abc"), 0);
}

TEST(VersionAndLog, VersionBlockAndLogLines)
{
    EXPECT_EQ(ReadVersionValue("ProductName"), "Tarnel Zolvane");
    EXPECT_EQ(ReadVersionValue("ProductVersion"), "5.0");
    EXPECT_EQ(ReadVersionValue("FileVersion"), "5.0.1.0");
    // An unknown key gives this fallback text rather than an empty one.
    EXPECT_EQ(ReadVersionValue("NoSuchKey"), "Undefiniert");
    QStringList lines;
    SetLogSink([&](const QString &l) { lines << l; });
    WriteLog(llError, "kaputt");
    // The sink is cleared before the local list goes out of scope, so no later log line writes
    // into it.
    SetLogSink({});
    ASSERT_EQ(lines.size(), 1);
    // Only the level tag and message at the end are checked; the prefix is not.
    EXPECT_TRUE(lines[0].endsWith("[ERROR] kaputt")) << lines[0].toStdString();
}
