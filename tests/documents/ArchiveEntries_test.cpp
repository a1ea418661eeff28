/*
 * Checks that members of a gzipped tar are accepted or rejected by the entry test on their own
 * name, size and time, and, when a term is given, on their content. MemberHits builds the archive
 * in a temporary tree, turns on archive opening, lists the tree's root and collects the members
 * handed to its callback. The test runs each set of criteria through it and compares the resulting
 * lists.
 */
#include "documents/DocumentFixtures.h"
#include "documents/DocumentSearch.h"

#include "content/StreamSearch.h"
#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Members whose time is the archive's 14 November 2023 (written by MakeArchive), of sizes 5,
// 50 and 500 bytes.
QStringList MemberHits(const TEntryCriteria &criteria, const QString &term = {})
{
    TempTree t;
    t.File("ablage.tar.gz", MakeArchive("ustar", "gzip",
                                        {{"klein.txt", "abcde"},
                                         {"docs/mittel.log", QByteArray(45, 'm') + "Ziel!"},
                                         {"docs/gross.txt", QByteArray(500, 'g')}}));
    TEntryTest test(criteria);
    test.openArchives = true;
    // Shared, so the copies of the content lambda keep the engine alive after this function's
    // locals are gone.
    auto engine = std::make_shared<TStreamSearch>();
    if (!term.isEmpty())
        test.memberContentTest = [term, engine](const TMemberEntry &m) {
            TMemberContentTest test;
            test.term = term;
            test.encoding = EncodingAnsi;
            return test.Test(m, *engine);
        };
    TDirListing listing;
    EXPECT_TRUE(listing.Open(t.NativeRoot()));
    QStringList hits;
    while (listing.Next())
        if (listing.Name() == "ablage.tar.gz")
            test.ArchiveMembers(listing, t.NativeRoot(), [&](const TMemberEntry &m) {
                // Cutting the root off leaves paths such as "ablage.tar.gz//klein.txt", matching
                // the expected lists.
                hits << QString::fromUtf8((m.folder + m.name).mid(t.NativeRoot().size()));
                // True lets the walk go on to the next member.
                return true;
            });
    return hits;
}

TEST(ArchiveEntries, MembersPassTheEntryTestByTheirOwnNameSizeAndTime)
{
    struct Case {
        const char *label;
        TEntryCriteria criteria;
        QString term;
        QStringList expected;
    };
    TEntryCriteria txt;
    txt.fileNames = "*.txt";
    TEntryCriteria sized;
    sized.sizeFromOn = true;
    // Of the sizes 5, 50 and 500, only mittel.log's 50 lies within 10 to 100.
    sized.sizeFromText = "10";
    sized.sizeToOn = true;
    sized.sizeToText = "100";
    TEntryCriteria after, before;
    after.dateFromOn = true;
    after.dateFrom = QDate(2023, 11, 15);
    before.dateToOn = true;
    before.dateTo = QDate(2023, 11, 14);
    const QStringList all{"ablage.tar.gz//klein.txt", "ablage.tar.gz//docs/mittel.log", "ablage.tar.gz//docs/gross.txt"};
    // "ziel" finds "Ziel!" without a case flag; combined with the mask, mittel.log is dropped, so
    // nothing is hit.
    const std::vector<Case> cases{
        {"alle", {}, {}, all},
        {"Maske *.txt", txt, {}, {all[0], all[2]}},
        {"Größe 10 bis 100", sized, {}, {all[1]}},
        {"Datum ab dem Tag danach", after, {}, {}},
        {"Datum bis zum Tag", before, {}, all},
        {"Inhalt", {}, "ziel", {all[1]}},
        {"Maske und Inhalt", txt, "ziel", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemberHits(c.criteria, c.term), c.expected) << c.label;
}

} // namespace
