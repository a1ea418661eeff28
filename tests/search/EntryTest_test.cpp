/*
 * Tests the entry filter (`TEntryTest`) by walking real temporary trees rather than calling it on
 * single entries. Each test builds files and folders with `TempTree` and fills a `TEntryCriteria`.
 * `Hits` then walks the tree with `WalkWith` and returns the accepted entries as sorted relative
 * paths. The tests cover the size and date limits, the changed-time limits, name masks, invalid
 * masks and a custom content test. They show that folders are hits like files unless a criterion
 * keeps them out.
 */
#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "search/WalkWith.h"
#include "support/Errors.h"
#include "support/TempTree.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The hits of one run over the tree, as paths below its root, sorted.
QStringList Hits(const TempTree &t, const TEntryCriteria &c)
{
    PathRecorder rec;
    rec.root = t.Root();
    // Runs with `WalkWith`'s default trailing arguments; the content-test case below passes two of
    // them explicitly.
    WalkWith(TEntryTest(c), {t.NativeRoot()}, rec);
    // Sorted so the expected lists do not depend on the order in which the walk visits entries.
    rec.hits.sort();
    return rec.hits;
}

// Builds a local-time timestamp; the millisecond argument lets tests place files one millisecond
// either side of a midnight.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

} // namespace

TEST(SizeLimits, UnreadableTextsAreTheWidestLimits)
{
    // `from` and `to` are what `SizeLimitFrom` and `SizeLimitTo` must return for each text.
    struct Case { const char *text; qint64 from; qint64 to; };
    // Any text that does not read as a whole number in range gives the widest limits, 0 and the
    // `qint64` maximum, so a ticked box with such a text restricts nothing. "99999999999999999999"
    // exceeds 9223372036854775807 and counts as unreadable, while the maximum itself is read
    // exactly. A sign is accepted: "+7" gives 7 and "-5" gives -5.
    const Case cases[] = {
        {"", 0, std::numeric_limits<qint64>::max()},
        {"abc", 0, std::numeric_limits<qint64>::max()},
        {"12x", 0, std::numeric_limits<qint64>::max()},
        {"99999999999999999999", 0, std::numeric_limits<qint64>::max()},
        {"100", 100, 100},
        {"+7", 7, 7},
        {"-5", -5, -5},
        {"9223372036854775807", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SizeLimitFrom(QString::fromLatin1(c.text)), c.from) << c.text;
        EXPECT_EQ(SizeLimitTo(QString::fromLatin1(c.text)), c.to) << c.text;
    }
}

TEST(EntryMatches, SizeRangeIsInclusiveAndFoldersCountAsEmpty)
{
    TempTree t;
    // Sizes 99, 100 and 101 sit just below, on and just above the limit 100 used by the criteria
    // below.
    t.SizedFile("s099", 99);
    t.SizedFile("s100", 100);
    t.SizedFile("s101", 101);
    // The folder takes size 0 here, so it passes an upper limit of 100 but fails a lower limit of
    // 1.
    t.Folder("dir");

    TEntryCriteria exact;
    exact.sizeFromOn = exact.sizeToOn = true;
    exact.sizeFromText = exact.sizeToText = QStringLiteral("100");
    // Both limits set to 100 keep only the file of exactly 100 bytes, which shows both ends are
    // inclusive.
    EXPECT_EQ(Hits(t, exact), QStringList{"s100"});

    TEntryCriteria upper;
    upper.sizeToOn = true;
    upper.sizeToText = QStringLiteral("100");
    EXPECT_EQ(Hits(t, upper), (QStringList{"dir", "s099", "s100"}));

    TEntryCriteria lowerOne;
    lowerOne.sizeFromOn = true;
    lowerOne.sizeFromText = QStringLiteral("1");
    EXPECT_EQ(Hits(t, lowerOne), (QStringList{"s099", "s100", "s101"}));

    // A limit whose box is not ticked restricts nothing.
    TEntryCriteria unticked;
    unticked.sizeFromText = unticked.sizeToText = QStringLiteral("100");
    // Four hits are the three files plus the folder.
    EXPECT_EQ(Hits(t, unticked).size(), 4);
}

TEST(EntryMatches, DateLimitsAtTheirExactBoundaries)
{
    TempTree t;
    // Five times around the day 30.03.2021, one millisecond apart at the two midnights, with noon
    // in between.
    const struct { const char *name; QDateTime time; } files[] = {
        {"before", At(2021, 3, 29, 23, 59, 59, 999)},
        {"fromStart", At(2021, 3, 30)},
        {"noon", At(2021, 3, 30, 12, 0)},
        {"nextMidnight", At(2021, 3, 31)},
        {"oneMsLater", At(2021, 3, 31, 0, 0, 0, 1)},
    };
    for (const auto &f : files) {
        t.File(QString::fromLatin1(f.name));
        t.SetMTime(QString::fromLatin1(f.name), f.time);
    }

    TEntryCriteria to;
    to.dateToOn = true;
    to.dateTo = QDate(2021, 3, 30);
    // Up to 30.03 takes everything through the midnight that starts 31.03 inclusive
    // ("nextMidnight"), but not one millisecond later.
    EXPECT_EQ(Hits(t, to), (QStringList{"before", "fromStart", "nextMidnight", "noon"}));

    TEntryCriteria from;
    from.dateFromOn = true;
    from.dateFrom = QDate(2021, 3, 30);
    // From 30.03 starts at its midnight, so "before", at 23:59:59.999 on the 29th, is left out.
    EXPECT_EQ(Hits(t, from), (QStringList{"fromStart", "nextMidnight", "noon", "oneMsLater"}));

    TEntryCriteria both = to;
    both.dateFromOn = true;
    both.dateFrom = QDate(2021, 3, 30);
    // Both limits together are the intersection of the two lists above.
    EXPECT_EQ(Hits(t, both), (QStringList{"fromStart", "nextMidnight", "noon"}));

    // A ticked empty "Datum bis" lets nothing pass; a ticked empty "Datum von" restricts nothing.
    TEntryCriteria emptyTo;
    emptyTo.dateToOn = true;
    // `dateTo` keeps its default-constructed `QDate` here.
    EXPECT_TRUE(Hits(t, emptyTo).isEmpty());
    TEntryCriteria emptyFrom;
    emptyFrom.dateFromOn = true;
    EXPECT_EQ(Hits(t, emptyFrom).size(), 5);
}

TEST(EntryMatches, DateLimitAcrossTheSpringForward)
{
    // 28.03.2021 has no 02:00-03:00 in Berlin; the day still ends at the next midnight.
    TempTree t;
    t.File("late");
    // 23:59:59.999 on the last day passes, while 00:00:00.001 on the next day below does not.
    t.SetMTime("late", At(2021, 3, 28, 23, 59, 59, 999));
    t.File("next");
    t.SetMTime("next", At(2021, 3, 29, 0, 0, 0, 1));
    TEntryCriteria to;
    to.dateToOn = true;
    to.dateTo = QDate(2021, 3, 28);
    EXPECT_EQ(Hits(t, to), QStringList{"late"});
}

TEST(EntryMatches, ContentTestRunsLastAndOnlyForFilesThatPassedTheRest)
{
    TempTree t;
    // `a.txt` passes name and size; `big.txt` fails the size limit of 100; `b.doc` fails the mask;
    // `sub/c.txt` is one byte and passes both.
    t.SizedFile("a.txt", 10);
    t.SizedFile("big.txt", 500);
    t.SizedFile("b.doc", 10);
    t.File("sub/c.txt", "x");
    TEntryCriteria c;
    c.fileNames = QStringLiteral("*.txt");
    c.sizeToOn = true;
    c.sizeToText = QStringLiteral("100");
    QStringList asked;
    auto content = [&](TDirListing &entry, const QByteArray &folder) {
        const QByteArray path = folder + entry.Name().toByteArray();
        // Records the path below the root that the content test was asked about: the folder bytes
        // plus the entry name, decoded, with the root prefix cut off.
        asked << QFile::decodeName(path).mid(t.Root().size());
        // Rejecting `c.txt` shows that a file passing every other criterion can still be dropped
        // by its content.
        return !path.endsWith("c.txt");
    };
    // The walk keeps folders out of the hits whenever there is a content text.
    TEntryTest test(c);
    test.contentTest = content;
    PathRecorder rec;
    rec.root = t.Root();
    WalkWith(test, {t.NativeRoot()}, rec, true, false);
    asked.sort();
    // Only the two files that passed name and size reach the content test, so it runs after the
    // cheaper checks.
    EXPECT_EQ(asked, (QStringList{"a.txt", "sub/c.txt"}));
    EXPECT_EQ(rec.hits, QStringList{"a.txt"});
}

TEST(EntryMatches, InvalidMaskEndsTheRunWhenTheFirstNameReachesIt)
{
    TempTree t;
    t.File("a.txt");
    TEntryCriteria c;
    // "[abc" has no closing bracket, which makes it an invalid mask.
    c.fileNames = QStringLiteral("[abc");
    // The error is raised while the walk tests `a.txt`'s name, not when the criteria are built.
    EXPECT_THROW(Hits(t, c), EZolvError);
    // An empty folder tests no name, so nothing is raised.
    TempTree empty;
    EXPECT_TRUE(Hits(empty, c).isEmpty());
}

TEST(EntryMatches, NameMasksFromTheField)
{
    TempTree t;
    t.File("README");
    t.File("a.txt");
    t.File("B.TXT");
    t.File("c.doc");
    t.Folder("d.txt");
    struct Case { const char *field; QStringList hits; };
    // Empty field and "*.*" alone pass everything, folder `d.txt` and `README` included. Inside a
    // list "*.*" needs a dot. Blanks around elements are trimmed. The list ends at its first empty
    // element, so ";;*.doc" drops `c.doc` and ";*" holds no mask and passes nothing. Matching
    // ignores ASCII case ("readme" fits `README`).
    const Case cases[] = {
        {"", {"B.TXT", "README", "a.txt", "c.doc", "d.txt"}},
        {"*.*", {"B.TXT", "README", "a.txt", "c.doc", "d.txt"}},
        {"*.*;*.txt", {"B.TXT", "a.txt", "c.doc", "d.txt"}},
        {" *.txt ; *.doc ", {"B.TXT", "a.txt", "c.doc", "d.txt"}},
        {"*.txt;;*.doc", {"B.TXT", "a.txt", "d.txt"}},
        {";*", {}},
        {"readme", {"README"}},
    };
    for (const Case &c : cases) {
        TEntryCriteria crit;
        crit.fileNames = QString::fromLatin1(c.field);
        EXPECT_EQ(Hits(t, crit), c.hits) << c.field;
    }
}

TEST(EntryMatches, ChangedLimitsTakeAtOrAfterAndStrictlyBefore)
{
    TempTree t;
    const QDateTime limit = At(2026, 1, 1);
    // Modification times one millisecond before, exactly at and one millisecond after midnight
    // 01.01.2026.
    const struct { const char *name; qint64 offsetMs; } files[] = {{"early", -1}, {"exact", 0}, {"late", 1}};
    for (const auto &f : files) {
        t.File(QString::fromLatin1(f.name));
        t.SetMTime(QString::fromLatin1(f.name), limit.addMSecs(f.offsetMs));
    }
    TEntryCriteria within;
    within.changedAfterMs = limit.toMSecsSinceEpoch();
    // `changedAfterMs` is inclusive: "exact" and "late" pass.
    EXPECT_EQ(Hits(t, within), (QStringList{"exact", "late"}));
    TEntryCriteria before;
    before.changedBeforeMs = limit.toMSecsSinceEpoch();
    // `changedBeforeMs` is strict: only "early", one millisecond before, passes.
    EXPECT_EQ(Hits(t, before), QStringList{"early"});
    // Both with the same limit leave nothing; they combine with the day limits as well.
    TEntryCriteria both = within;
    both.changedBeforeMs = limit.toMSecsSinceEpoch();
    EXPECT_TRUE(Hits(t, both).isEmpty());
    TEntryCriteria withDay = within;
    withDay.dateToOn = true;
    withDay.dateTo = QDate(2025, 12, 31);
    // The day limit 31.12.2025 reaches through midnight 01.01.2026 inclusive, so "exact" passes it
    // and the changed-after limit. "late", one millisecond past that midnight, fails the day
    // limit.
    EXPECT_EQ(Hits(t, withDay), QStringList{"exact"});
}
