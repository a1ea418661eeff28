/*
 * Tests deleting result rows end to end. They cover the plan made from a selection and the run
 * through the trash and folder-removal callbacks. They also cover stopping between steps, the
 * question and report texts, and the second pass that deletes for good on volumes without a trash.
 * Recorder logs each call as file: or folder: plus the path, and fails for the paths in its set,
 * so a run's order and outcome can be compared directly.
 */
#include "actions/Deletion.h"
#include "search/ResultList.h"
#include "support/QtPrint.h"

#include <QSet>
#include <gtest/gtest.h>
#include <numeric>

namespace {
// The native bytes are taken unchanged, and the caption is their UTF-8 reading. A folder row
// differs from a file row only in its empty size text and its type text.
ResultEntry Row(const QByteArray &folder, const QByteArray &name, bool isFolder)
{
    ResultEntry e;
    e.caption = QString::fromUtf8(name);
    e.folder = QString::fromUtf8(folder);
    e.sizeText = isFolder ? QString() : QStringLiteral("1 KB");
    e.typeText = isFolder ? QStringLiteral("Dateiordner") : QStringLiteral("TXT-Datei");
    e.nativeFolder = folder;
    e.nativeName = name;
    return e;
}

// Records the order of calls and fails for the named paths.
struct Recorder {
    QSet<QByteArray> failing;
    QByteArrayList calls;
    // The callbacks capture this, so the Recorder must outlive every run made with these ops.
    TDeletionOps Ops()
    {
        TDeletionOps ops;
        ops.trashFile = [this](const QByteArray &p) {
            calls.append("file:" + p);
            return !failing.contains(p);
        };
        ops.removeFolder = [this](const QByteArray &p) {
            calls.append("folder:" + p);
            return !failing.contains(p);
        };
        return ops;
    }
};
} // namespace

TEST(Deletion, CollectsSelectedRowsInListOrderByTheirSizeText)
{
    TResultList list;
    list.AppendEntry(Row("/d/", "a.txt", false));
    list.AppendEntry(Row("/d/", "sub", true));
    list.AppendEntry(Row("/d/", "caf\xe9.txt", false)); // not UTF-8: the bytes go through
    list.AppendEntry(Row("/d/sub/", "x", false));
    list.AppendEntry(Row("/d/sub/", "deeper", true));
    // Rows given out of order and twice: the plan follows the list.
    const TDeletionPlan plan = CollectDeletion(list, {4, 2, 0, 1, 2, 99});
    EXPECT_EQ(plan.files, (QByteArrayList{"/d/a.txt", "/d/caf\xe9.txt"}));
    EXPECT_EQ(plan.folders, (QByteArrayList{"/d/sub", "/d/sub/deeper"}));
    EXPECT_EQ(plan.Total(), 4);
    EXPECT_EQ(CollectDeletion(list, {}).Total(), 0);
}

// Files go first, in plan order. Folders follow from the last collected back to the first, so
// /d/sub is removed before /d, which contains it.
TEST(Deletion, FilesFirstThenFoldersFromTheLastCollected)
{
    TDeletionPlan plan;
    plan.files = {"/d/sub/x", "/d/y"};
    plan.folders = {"/d", "/d/sub"};
    Recorder rec;
    const TDeletionResult r = RunDeletion(plan, rec.Ops());
    EXPECT_EQ(rec.calls, (QByteArrayList{"file:/d/sub/x", "file:/d/y", "folder:/d/sub", "folder:/d"}));
    EXPECT_EQ(r.total, 4);
    EXPECT_EQ(r.deleted, 4);
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_FALSE(r.cancelled);
}

// A failure does not stop the run. All 5 calls are made, 3 succeed, and the failing paths are kept
// in the order met, files before folders.
TEST(Deletion, FailuresAreCountedAndTheRunGoesOn)
{
    TDeletionPlan plan;
    plan.files = {"/1", "/2", "/3", "/4"};
    plan.folders = {"/full"};
    Recorder rec;
    rec.failing = {"/2", "/full"};
    const TDeletionResult r = RunDeletion(plan, rec.Ops());
    EXPECT_EQ(rec.calls.size(), 5);
    EXPECT_EQ(r.deleted, 3);
    EXPECT_EQ(r.failures, (QByteArrayList{"/2", "/full"}));
}

// between is asked before each entry, with the count done so far. Returning false at 2 stops
// before /3, so /3 and /f are listed as failures though never tried, and the report counts them as
// not deleted.
TEST(Deletion, StoppingCountsTheEntriesNotReachedAsNotDeleted)
{
    TDeletionPlan plan;
    plan.files = {"/1", "/2", "/3"};
    plan.folders = {"/f"};
    Recorder rec;
    TDeletionOps ops = rec.Ops();
    QList<qsizetype> seen;
    ops.between = [&](qsizetype done, qsizetype total) {
        EXPECT_EQ(total, 4);
        seen.append(done);
        return done < 2;
    };
    const TDeletionResult r = RunDeletion(plan, ops);
    EXPECT_EQ(seen, (QList<qsizetype>{0, 1, 2}));
    EXPECT_EQ(rec.calls, (QByteArrayList{"file:/1", "file:/2"}));
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.deleted, 2);
    EXPECT_EQ(r.failures, (QByteArrayList{"/3", "/f"}));
    EXPECT_EQ(DeletionReport(r).text, "2 von 4 Elemente konnten nicht gelöscht werden.");
}

TEST(Deletion, QuestionAndReportTexts)
{
    EXPECT_EQ(DeleteQuestionHeading(1), "Element löschen?");
    EXPECT_EQ(DeleteQuestionText(1), "Soll das markierte Element gelöscht werden?");
    EXPECT_EQ(DeleteQuestionHeading(5), "Elemente löschen?");
    EXPECT_EQ(DeleteQuestionText(5), "Sollen die 5 markierten Elemente gelöscht werden?");
    // No thousands separator: the count stands as a plain number.
    EXPECT_EQ(DeleteQuestionText(100000), "Sollen die 100000 markierten Elemente gelöscht werden?");

    // One failure takes the singular verb konnte, more take konnten; a single deleted element
    // takes its own wording.
    struct Case {
        qsizetype total, deleted, failed;
        bool incomplete;
        const char *heading, *text;
    };
    const Case cases[] = {
        {1, 1, 0, false, "Löschen erfolgreich", "Es wurde 1 Element erfolgreich gelöscht."},
        {2, 2, 0, false, "Löschen erfolgreich", "Es wurden 2 Elemente erfolgreich gelöscht."},
        {5, 4, 1, true, "Löschen unvollständig", "1 von 5 Elemente konnte nicht gelöscht werden."},
        {5, 3, 2, true, "Löschen unvollständig", "2 von 5 Elemente konnten nicht gelöscht werden."},
    };
    for (const Case &c : cases) {
        TDeletionResult r;
        r.total = c.total;
        r.deleted = c.deleted;
        for (qsizetype i = 0; i < c.failed; ++i)
            r.failures.append(QByteArray::number(i));
        const TDeletionReport rep = DeletionReport(r);
        EXPECT_EQ(rep.incomplete, c.incomplete) << c.text;
        EXPECT_EQ(rep.heading, QString::fromUtf8(c.heading));
        EXPECT_EQ(rep.text, QString::fromUtf8(c.text));
    }
}

// The rows are given in reverse, 99999 down to 0, yet the plan still follows the list. With every
// tenth row a folder, that gives 90000 files and 10000 folders.
TEST(Deletion, HundredThousandEntriesCountRight)
{
    TResultList list;
    std::vector<int> rows(100000);
    for (int i = 0; i < 100000; ++i) {
        // Every tenth row a folder hit; every seventh entry fails.
        list.AppendEntry(Row("/big/", "n" + QByteArray::number(i), i % 10 == 0));
        rows[size_t(i)] = 99999 - i;
    }
    const TDeletionPlan plan = CollectDeletion(list, rows);
    ASSERT_EQ(plan.files.size(), 90000);
    ASSERT_EQ(plan.folders.size(), 10000);
    qsizetype calls = 0, expectedFailures = 0;
    TDeletionOps ops;
    auto act = [&](const QByteArray &p) {
        ++calls;
        // mid(6) drops "/big/n" and leaves the row number, so row i fails when i % 7 == 0.
        const bool fail = p.mid(6).toInt() % 7 == 0;
        expectedFailures += fail;
        return !fail;
    };
    ops.trashFile = act;
    ops.removeFolder = act;
    qsizetype betweens = 0;
    // between is called once per entry, with done equal to the number already handled, 0 to 99999
    // in turn.
    ops.between = [&](qsizetype done, qsizetype) {
        EXPECT_EQ(done, betweens);
        ++betweens;
        return true;
    };
    const TDeletionResult r = RunDeletion(plan, ops);
    EXPECT_EQ(calls, 100000);
    EXPECT_EQ(betweens, 100000);
    EXPECT_EQ(r.failures.size(), expectedFailures);
    EXPECT_EQ(r.deleted + r.failures.size(), 100000);
    EXPECT_EQ(expectedFailures, 14286); // multiples of 7 below 100000, 0 included
    EXPECT_EQ(DeletionReport(r).text, "14286 von 100000 Elemente konnten nicht gelöscht werden.");
}

// failedForNoTrash decides which failed files failed for lack of a trash. Only those go to
// noTrash, so /home/locked stays a plain failure.
TEST(Deletion, FilesOnAVolumeWithoutTrashAreNamedAndMayGoForGood)
{
    TDeletionPlan plan;
    plan.files = {"/ram/a", "/home/b", "/ram/c", "/home/locked"};
    Recorder rec;
    rec.failing = {"/ram/a", "/ram/c", "/home/locked"};
    TDeletionOps ops = rec.Ops();
    ops.failedForNoTrash = [](const QByteArray &p) { return p.startsWith("/ram/"); };
    TDeletionResult result = RunDeletion(plan, ops);
    EXPECT_EQ(result.noTrash, (QByteArrayList{"/ram/a", "/ram/c"}));
    EXPECT_EQ(PermanentDeleteText(result.noTrash.size()),
              QStringLiteral("2 Elemente liegen auf einem Datenträger ohne Papierkorb und wurden deshalb nicht "
                             "gelöscht.\n\nSollen sie endgültig gelöscht werden? Sie können danach nicht "
                             "wiederhergestellt werden."));
    EXPECT_EQ(DeletionReport(result).text,
              QStringLiteral("3 von 4 Elemente konnten nicht gelöscht werden.\n\n"
                             "2 Elemente liegen auf einem Datenträger ohne Papierkorb."));

    // Deleted for good where the user agreed; one of them refuses even that.
    DeleteNoTrashPermanently(result, [](const QByteArray &p) { return p != "/ram/c"; });
    EXPECT_EQ(result.deleted, 2);
    EXPECT_EQ(result.failures, (QByteArrayList{"/ram/c", "/home/locked"}));
    EXPECT_EQ(result.noTrash, (QByteArrayList{"/ram/c"}));
    EXPECT_EQ(DeletionReport(result).text, QStringLiteral("2 von 4 Elemente konnten nicht gelöscht werden.\n\n"
                                                          "Ein Element liegt auf einem Datenträger ohne Papierkorb."));
}
