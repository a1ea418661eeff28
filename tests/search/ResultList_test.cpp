/*
 * Checks how TResultList turns raw entries (name bytes, folder, folder flag, modification time in
 * milliseconds, byte size) into row texts and sort keys, and how it sorts them. TRowTexts builds
 * an entry's texts either through its caching Make or through the static MakePlain, and the two
 * must agree field by field. Sort must give exactly the order that std::stable_sort gives with
 * LVFilesCompare. That holds even when rows are appended between sorts, and a
 * QPersistentModelIndex must stay on its row.
 */
#include "search/ResultList.h"
#include "support/Globals.h"
#include "support/QtPrint.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <random>

namespace {
// Builds the timestamp from local date and time, so expected texts such as "14:05:09" hold in any
// time zone the tests run in.
qint64 Ms(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch();
}

// Collects captions in the list's current row order, so a sort can be checked as a plain string
// list.
QStringList Names(const TResultList &list)
{
    QStringList out;
    for (const ResultEntry &e : list.Entries())
        out << e.caption;
    return out;
}
} // namespace

TEST(ResultList, RowTextsOfFilesAndFolders)
{
    TResultList list;
    // 1536 bytes is 1.5 KB and shows as "2 KB", so the size text rounds half up rather than
    // truncating.
    list.AddResultEntry("Brief.txt", "/daten/", false, Ms(2021, 3, 30, 14, 5, 9), 1536);
    // A folder at local midnight; its row shows no size, the folder type text and only the date.
    list.AddResultEntry("Ordner", "/daten/", true, Ms(2021, 3, 30), 4096);
    list.AddResultEntry("caf\xe9", "/daten/", false, Ms(2021, 3, 30), 0);
    const ResultEntry &f = list.Entry(0);
    EXPECT_EQ(f.caption, "Brief.txt");
    EXPECT_EQ(f.folder, "/daten/");
    EXPECT_EQ(f.sizeText, "2 KB");
    EXPECT_EQ(f.typeText, FileTypeName("/daten/Brief.txt"));
    EXPECT_EQ(f.timeText, "30.03.2021 14:05:09");
    EXPECT_EQ(f.FullPath(), "/daten/Brief.txt");
    const ResultEntry &d = list.Entry(1);
    EXPECT_TRUE(d.IsFolder());
    EXPECT_EQ(d.sizeText, "");
    EXPECT_EQ(d.typeText, "Dateiordner");
    EXPECT_EQ(d.timeText, "30.03.2021");
    // A name that is not UTF-8 keeps its bytes for every action on the file.
    EXPECT_EQ(list.Entry(2).NativePath(), QByteArray("/daten/caf\xe9"));
    // A size of 0 still shows "0 KB"; only -1 (unknown) leaves the text empty, as the next lines
    // check.
    EXPECT_EQ(list.Entry(2).sizeText, "0 KB");
    // A member whose archive records no size shows none (never "0 KB"), in both ways a row's
    // texts are made, and sorts before the smallest known size.
    list.AddResultEntry("daten", "/a/d.gz//", false, Ms(2021, 3, 30), -1);
    EXPECT_EQ(list.Entry(3).sizeText, "");
    TRowTexts texts;
    EXPECT_EQ(texts.Make("daten", "/a/d.gz//", false, Ms(2021, 3, 30), -1).sizeText, "");
    // Unknown size (-1) must compare below the known size 0 of entry 2 in ascending order.
    EXPECT_LT(TResultList::LVFilesCompare(list.Entry(3), list.Entry(2), TResultList::colSize, sdAscending), 0);
    // The size column is right-aligned; the test masks the alignment flags because other flags may
    // be set too.
    EXPECT_EQ(list.data(list.index(0, TResultList::colSize), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    // Header texts of all five columns in column order.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(list.headerData(c, Qt::Horizontal).toString(),
                  QStringList({"Name", "Verzeichnis", "Größe", "Typ", "Datum"})[c]);
    list.Clear();
    EXPECT_EQ(list.rowCount(), 0);
}

TEST(ResultList, SortsEachColumnByItsRules)
{
    TResultList list;
    list.AddResultEntry("zeta.txt", "/b/", false, Ms(2021, 3, 30, 14), 3584);  // 4 KB
    list.AddResultEntry("Ärger.txt", "/a/", false, Ms(1999, 12, 31, 23), 513); // 1 KB
    list.AddResultEntry("_x.doc", "/c/", false, Ms(2021, 3, 30), 100);          // 0 KB, midnight
    list.AddResultEntry("Brief", "/A/", true, Ms(2021, 3, 30, 0, 0, 1), 0);     // folder

    list.Sort(TResultList::colName, sdAscending);
    // The expected order puts 'z' before '_' and 'Ä' after both, so names are not compared by
    // plain code points of the text as written.
    EXPECT_EQ(Names(list), (QStringList{"Brief", "zeta.txt", "_x.doc", "Ärger.txt"}));
    // Descending is the exact reverse here, since no two names tie.
    list.Sort(TResultList::colName, sdDescending);
    EXPECT_EQ(Names(list), (QStringList{"Ärger.txt", "_x.doc", "zeta.txt", "Brief"}));

    list.Sort(TResultList::colSize, sdAscending);
    QStringList bySize = Names(list);
    // The folder and the 0 KB file share the smallest number.
    EXPECT_EQ(QSet<QString>(bySize.begin(), bySize.begin() + 2), (QSet<QString>{"Brief", "_x.doc"}));
    EXPECT_EQ(bySize.mid(2), (QStringList{"Ärger.txt", "zeta.txt"}));

    list.Sort(TResultList::colDate, sdAscending);
    // Midnight sorts before a later time of the same day; 1999 before 2021.
    EXPECT_EQ(Names(list), (QStringList{"Ärger.txt", "_x.doc", "Brief", "zeta.txt"}));

    list.Sort(TResultList::colFolder, sdAscending);
    QStringList byFolder = Names(list);
    // "/a/" and "/A/" take the first two places in either order, so only the rest of the order is
    // fixed.
    EXPECT_EQ(byFolder.mid(2), (QStringList{"zeta.txt", "_x.doc"}));
}

TEST(ResultList, CompareIsSymmetricAndSameSecondIsEqual)
{
    TResultList list;
    list.AddResultEntry("a.txt", "/", false, Ms(2021, 3, 30, 14, 5, 9, 100), 10);
    list.AddResultEntry("b.txt", "/", false, Ms(2021, 3, 30, 14, 5, 9, 900), 10);
    const ResultEntry &x = list.Entry(0), &y = list.Entry(1);
    // The times differ only in milliseconds (100 vs 900) and still compare equal, so the date key
    // has one-second resolution.
    EXPECT_EQ(TResultList::LVFilesCompare(x, y, TResultList::colDate, sdAscending), 0);
    EXPECT_LT(TResultList::LVFilesCompare(x, y, TResultList::colName, sdAscending), 0);
    EXPECT_GT(TResultList::LVFilesCompare(x, y, TResultList::colName, sdDescending), 0);
    // Both names end in ".txt", so their type texts tie.
    EXPECT_EQ(TResultList::LVFilesCompare(x, y, TResultList::colType, sdAscending), 0);
}

TEST(ResultList, RowTextsWithCachesEqualThePlainFormatting)
{
    // A fixed seed makes each failing case repeatable.
    std::mt19937_64 rnd(7);
    const auto pick = [&](qint64 n) { return qint64(rnd() % quint64(n)); };
    const QByteArray names[] = {"a.txt", "B.TXT", "noext", "trailing.", ".hidden", "x.tar.gz", "caf\xe9.txt",
                                "\xff\xfe", "dots.in.name.pdf", "Bild.JPG", "s p a c e.doc", "n.txt~"};
    const QByteArray folders[] = {"/daten/", "/daten/unter/", "/\xe4/", "/a.b/"};
    // Around the changes of summer time in Europe/Berlin, exact local midnights, epoch edges.
    const qint64 special[] = {Ms(2021, 3, 28, 1, 59, 59), Ms(2021, 3, 28, 3, 0, 0), Ms(2021, 10, 31, 2, 30),
                              Ms(2021, 10, 31, 3, 0, 0) - 1, Ms(2021, 10, 31, 3, 0, 0), Ms(2024, 1, 1),
                              Ms(2024, 1, 1) + 500, Ms(2024, 1, 1) - 1, 0, -1, 31536000000LL, 4102444800000LL,
                              Ms(1960, 5, 5, 5, 5, 5), Ms(2150, 1, 1, 12)};
    TRowTexts texts;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray &name = names[pick(std::size(names))];
        // In 90 of every 100 iterations pick(1) always returns 0, so the same folder repeats and
        // the caching path is exercised; the rest draw from all four folders.
        const QByteArray &folder = folders[pick(i % 100 < 90 ? 1 : std::size(folders))];
        const bool isFolder = pick(8) == 0;
        qint64 mtime = 0;
        switch (pick(4)) {
        // Takes a special instant either unchanged or moved by 0 to 2 whole seconds.
        case 0: mtime = special[pick(std::size(special))] + (pick(2) ? 0 : pick(3) * 1000); break;
        // Whole seconds over ten years from 2015; case 2 spreads over 128 years in milliseconds,
        // and the default covers the four days from 2021-03-28 with an optional sub-second part.
        case 1: mtime = Ms(2015, 1, 1) + pick(qint64(10) * 365 * 86400) * 1000; break;
        case 2: mtime = Ms(1971, 1, 1) + pick(qint64(128) * 365 * 86400000); break;
        default: mtime = Ms(2021, 3, 28) + pick(qint64(4) * 86400) * 1000 + (pick(2) ? 0 : pick(1000)); break;
        }
        // A third of the sizes go up to 8 MiB; of the rest, half stay below 5000 and half reach up
        // to 2^42 bytes.
        const qint64 size = pick(3) == 0 ? pick(8 * 1024 * 1024) : pick(2) ? pick(5000) : pick(qint64(1) << 42);
        const ResultEntry fast = texts.Make(name, folder, isFolder, mtime, size);
        const ResultEntry plain = TRowTexts::MakePlain(name, folder, isFolder, mtime, size);
        const auto where = [&] { return name.toStdString() + " " + std::to_string(mtime) + " " + std::to_string(size); };
        ASSERT_EQ(fast.caption, plain.caption) << where();
        ASSERT_EQ(fast.folder, plain.folder) << where();
        ASSERT_EQ(fast.sizeText, plain.sizeText) << where();
        ASSERT_EQ(fast.sizeKB, plain.sizeKB) << where();
        ASSERT_EQ(fast.typeText, plain.typeText) << where();
        ASSERT_EQ(fast.timeText, plain.timeText) << where();
        ASSERT_EQ(fast.timeKey, plain.timeKey) << where();
        // The caption sort keys of the fast path must equal the ones TextSortKey computes from the
        // plain caption.
        quint64 high = 0, low = 0;
        TextSortKey(plain.caption, high, low);
        ASSERT_EQ(fast.captionKeyHigh, high) << where();
        ASSERT_EQ(fast.captionKeyLow, low) << where();
        ASSERT_EQ(fast.NativePath(), plain.NativePath()) << where();
    }
}

TEST(ResultList, SortEqualsTheStableSortByTheListComparison)
{
    // Rows with many ties and shared prefixes, so the comparison beyond the sort keys counts.
    std::mt19937 rnd(11);
    const char *const parts[] = {"a", "A", "b", "_", "ab", "abcd", "abcde", "ABCDx", "\xc3\xa4", "\xc3\xb6", "z",
                                 "0", "", "~", "\x7f", "abcdefghijklmnop", "ABCDEFGHIJKLMNOPq"};
    // Long enough to be sorted in two halves at once.
    std::vector<ResultEntry> rows;
    for (int i = 0; i < 40000; ++i) {
        ResultEntry e;
        for (int k = int(rnd() % 4); k >= 0; --k)
            e.caption += QString::fromUtf8(parts[rnd() % std::size(parts)]);
        // The folder is "/" plus 0 to 2 leading characters of the caption, which makes many ties
        // on the folder column.
        e.folder = QStringLiteral("/") + e.caption.left(int(rnd() % 3)) + QStringLiteral("/");
        e.typeText = QString::fromUtf8(parts[rnd() % std::size(parts)]) + QStringLiteral("-Datei");
        // sizeKB lies in 0..4, and in about one row in seven it is lowered by 3, so negative
        // values occur.
        e.sizeKB = qint64(rnd() % 5) - (rnd() % 7 == 0 ? 3 : 0);
        e.sizeText = QString::number(e.sizeKB);
        // timeKey is one of four whole-day steps from -86400 to 172800.
        e.timeKey = qint64(rnd() % 4) * 86400 - 86400;
        e.nativeName = QByteArray::number(i); // tells the rows apart
        rows.push_back(e);
    }
    // Covers every column in both directions, each time in a fresh list filled in insertion order.
    for (int column = 0; column < TResultList::colCount; ++column) {
        for (const TSortDirection direction : {sdAscending, sdDescending}) {
            TResultList list;
            for (const ResultEntry &e : rows)
                list.AppendEntry(e);
            list.Sort(column, direction);
            std::vector<ResultEntry> expected = rows;
            // Because the reference sort is stable, Sort must keep insertion order among rows that
            // LVFilesCompare calls equal.
            std::stable_sort(expected.begin(), expected.end(), [&](const ResultEntry &a, const ResultEntry &b) {
                return TResultList::LVFilesCompare(a, b, column, direction) < 0;
            });
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(list.Entry(int(i)).nativeName, expected[i].nativeName) << column << " " << direction << " " << i;
        }
    }
}

TEST(ResultList, SortsInARowAppendsAfterASortAndSelectionFollows)
{
    // One list sorted again and again, with rows added between the sorts: each sort keeps
    // the order shown before it among equal rows, rows added later come after the shown ones,
    // and a held index (the selection) stays on its row.
    std::mt19937 rnd(5);
    const auto row = [&](int i) {
        ResultEntry e;
        e.caption = QString::number(rnd() % 7);
        e.folder = QStringLiteral("/") + QString::number(rnd() % 3) + QStringLiteral("/");
        e.typeText = QString::number(rnd() % 2);
        e.sizeKB = qint64(rnd() % 4);
        e.timeKey = qint64(rnd() % 5);
        e.nativeName = QByteArray::number(i);
        return e;
    };
    TResultList list;
    std::vector<ResultEntry> expected;
    int next = 0;
    for (int step = 0; step < 12; ++step) {
        // Appends 0 to 499 rows per step after the previous sort, so new rows must land after the
        // rows already shown.
        for (int k = int(rnd() % 500); k > 0; --k) {
            expected.push_back(row(next++));
            list.AppendEntry(expected.back());
        }
        const int held = int(rnd() % expected.size());
        const QPersistentModelIndex selected = list.index(held, 0);
        const QByteArray heldName = expected[size_t(held)].nativeName;
        const int column = int(rnd() % TResultList::colCount);
        const TSortDirection direction = rnd() % 2 ? sdAscending : sdDescending;
        list.Sort(column, direction);
        // The reference vector keeps the order of the previous step, so ties must keep the order
        // shown before this sort.
        std::stable_sort(expected.begin(), expected.end(), [&](const ResultEntry &a, const ResultEntry &b) {
            return TResultList::LVFilesCompare(a, b, column, direction) < 0;
        });
        ASSERT_EQ(list.Count(), int(expected.size()));
        size_t i = 0;
        for (const ResultEntry &e : list.Entries()) {
            ASSERT_EQ(e.nativeName, expected[i].nativeName) << step << " " << i;
            ASSERT_EQ(list.Entry(int(i)).nativeName, expected[i].nativeName) << step << " " << i;
            // The model data for the name column must match the sorted entries, not only
            // Entries().
            ASSERT_EQ(list.data(list.index(int(i), TResultList::colName)).toString(), expected[i].caption);
            ++i;
        }
        ASSERT_EQ(list.Entry(selected.row()).nativeName, heldName) << step;
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.AppendEntry(row(0));
    // The first row appended after Clear is row 0, with no order left over from the earlier sorts.
    EXPECT_EQ(list.Entry(0).nativeName, "0"); // a cleared list shows rows as added again
}
