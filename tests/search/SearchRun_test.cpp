/*
 * Checks how start folders are split from a semicolon-separated text and how WalkWith walks them:
 * breadth first, with folders reported as hits, skipping "." and "..", listing links without
 * following them, and going past FIFOs, unreadable folders and paths longer than PATH_MAX. It also
 * checks the German status texts and the messages that explain why a start folder cannot be
 * searched. Most tests go through RunWalk, which builds the queue with BuildStartDirectories and
 * records every hit in a Recorder.
 */
#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "search/WalkWith.h"
#include "support/TempTree.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
// Records each hit as its decoded path, with "|D" added for folders, and counts ProcessMessages
// calls.
struct Recorder : TSearchSink {
    QStringList hits;
    int processed = 0;
    int cancelAfterHits = -1;
    bool ProcessMessages() override
    {
        ++processed;
        return true;
    }
    bool Hit(const TSearchHit &hit) override
    {
        hits << QFile::decodeName(hit.Path()) + (hit.isFolder ? "|D" : "");
        // With cancelAfterHits set to 15, the 15th hit makes the size 15 and returns false, so
        // exactly 15 hits are recorded.
        return cancelAfterHits < 0 || hits.size() < cancelAfterHits;
    }
};

QStringList RunWalk(const QString &folders, Recorder &rec, bool subdirs = true, bool searchFolders = true,
                const QString &term = QString())
{
    std::vector<QByteArray> queue;
    BuildStartDirectories(folders, queue);
    // The term only decides whether folders count as hits: folders are reported only when
    // searchFolders is set and the term is empty.
    WalkWith(TEntryTest{TEntryCriteria{}}, queue, rec, subdirs, searchFolders && term.isEmpty());
    return rec.hits;
}
} // namespace

TEST(BuildStartDirectories, SplitsAtSemicolonsUpToFirstEmptyElement)
{
    struct Case { const char *text; std::vector<QByteArray> expected; };
    // A trailing slash is added to each folder, spaces are kept, and the first empty element ends
    // the list, even when it is the first element.
    const Case cases[] = {
        {"", {}},
        {"/a", {"/a/"}},
        {"/a/;/b", {"/a/", "/b/"}},
        {"/a;;/b", {"/a/"}},       // stops at the first empty element
        {" /a ;/b", {" /a /", "/b/"}}, // untrimmed
        {";/a", {}},
    };
    for (const Case &c : cases) {
        std::vector<QByteArray> q;
        BuildStartDirectories(QString::fromUtf8(c.text), q);
        EXPECT_EQ(q, c.expected) << c.text;
    }
}

TEST(SearchWalk, BreadthFirstWithFoldersAsHits)
{
    TempTree t;
    t.File("a.txt");
    t.File("sub/b.txt");
    t.File("sub/deeper/c.txt");
    t.File("sub2/d.txt");
    Recorder rec;
    QStringList hits = RunWalk(t.Root(), rec);
    const QString r = t.Root();
    // Every entry of the first level comes before any entry of the second.
    auto pos = [&](const QString &p) { return hits.indexOf(r + p); };
    ASSERT_GE(pos("a.txt"), 0);
    ASSERT_GE(pos("sub|D"), 0);
    ASSERT_GE(pos("sub/b.txt"), 0);
    ASSERT_GE(pos("sub/deeper/c.txt"), 0);
    // The sub2 folder, a first-level entry, comes before sub/b.txt, a second-level entry; the same
    // holds one level deeper on the next line.
    EXPECT_LT(pos("sub2|D"), pos("sub/b.txt"));
    EXPECT_LT(pos("sub2/d.txt"), pos("sub/deeper/c.txt"));
    // Three first-level entries, three second-level entries and one third-level entry.
    EXPECT_EQ(hits.size(), 7); // a.txt, sub, sub2, b.txt, deeper, d.txt, c.txt
    // The listing's "." and ".." must never be reported, as files or as folders.
    for (const QString &h : hits)
        EXPECT_FALSE(h.endsWith("/.") || h.endsWith("/..") || h.endsWith("/.|D") || h.endsWith("/..|D")) << qPrintable(h);
}

TEST(SearchWalk, OptionsLimitTheWalkAndTheHits)
{
    TempTree t;
    t.File("a.txt");
    t.File("sub/b.txt");
    Recorder r1;
    EXPECT_EQ(RunWalk(t.Root(), r1, /*subdirs*/ false), QStringList{t.Path("a.txt")});
    Recorder r2;
    QStringList noFolders = RunWalk(t.Root(), r2, true, /*searchFolders*/ false);
    noFolders.sort();
    EXPECT_EQ(noFolders, (QStringList{t.Path("a.txt"), t.Path("sub/b.txt")}));
    // With a content text no folder is a hit.
    Recorder r3;
    QStringList withTerm = RunWalk(t.Root(), r3, true, true, "x");
    withTerm.sort();
    EXPECT_EQ(withTerm, (QStringList{t.Path("a.txt"), t.Path("sub/b.txt")}));
}

TEST(SearchWalk, LinkToAncestorIsListedButNotWalked)
{
    TempTree t;
    t.File("sub/f.txt");
    t.Link("sub/loop", t.Root());
    t.Link("broken", t.Path("missing"));
    Recorder rec;
    QStringList hits = RunWalk(t.Root(), rec);
    hits.sort();
    QStringList expected{t.Path("broken"), t.Path("sub|D"), t.Path("sub/f.txt"), t.Path("sub/loop|D")};
    expected.sort();
    EXPECT_EQ(hits, expected);
}

TEST(SearchWalk, MissingFolderAndNonUtf8NamesAndCancel)
{
    TempTree t;
    Recorder none;
    // A missing start folder gives no hits and does not stop the test.
    EXPECT_TRUE(RunWalk(t.Path("missing"), none).isEmpty());

    const QByteArray odd = t.NativeRoot() + "caf\xe9.txt";
    
    { FILE *fp = fopen(odd.constData(), "w"); ASSERT_NE(fp, nullptr); fclose(fp); }
    struct Bytes : TSearchSink {
        QList<QByteArray> names;
        bool Hit(const TSearchHit &hit) override
        {
            names << hit.entry.Name().toByteArray();
            return true;
        }
    } bytes;
    // Records the raw name bytes, which must come back unchanged even though they are not UTF-8.
    WalkWith(TEntryTest{TEntryCriteria{}}, {t.NativeRoot()}, bytes);
    EXPECT_EQ(bytes.names, QList<QByteArray>{QByteArray("caf\xe9.txt")});

    for (int i = 0; i < 30; ++i)
        t.File(QString("many/f%1").arg(i));
    Recorder cancel;
    cancel.cancelAfterHits = 15;
    // The walk stops at once when Hit returns false.
    EXPECT_EQ(RunWalk(t.Path("many"), cancel).size(), 15);
    EXPECT_GE(cancel.processed, 1); // pending messages before every tenth entry
}

TEST(StatusTexts, CountAndElapsedTimeInGerman)
{
    EXPECT_EQ(LiveCountText(1), "1 Datei gefunden");
    EXPECT_EQ(LiveCountText(1234), "1234 Dateien gefunden");
    EXPECT_EQ(FinalCountText(0), "0 Dateien gefunden");
    // The final texts put a dot between thousands and show seconds with one decimal after a comma;
    // 0.44 shows as "0,4", and 1234.5 seconds gets no separator.
    EXPECT_EQ(FinalStatusText(1234, 3.5), "1.234 Dateien gefunden (3,5s)");
    EXPECT_EQ(FinalStatusText(1, 0.44), "1 Datei gefunden (0,4s)");
    EXPECT_EQ(FinalStatusText(0, 0), "0 Dateien gefunden (0,0s)");
    EXPECT_EQ(FinalStatusText(2, 1234.5), "2 Dateien gefunden (1234,5s)");
    EXPECT_EQ(CancelledStatusText(1234, 3.5), "1.234 Dateien gefunden (3,5s), Suche abgebrochen");
}

TEST(StartFolderProblem, SaysWhyAFolderIsNotSearched)
{
    TempTree t;
    t.File("a.txt");
    t.Folder("sub");
    const QString root = t.Root();
    struct Case {
        const char *name;
        QString text;
        QString problem;
    } const cases[] = {
        {"empty field", "", "Kein Verzeichnis angegeben."},
        {"leading separator", ";" + root, "Kein Verzeichnis angegeben."},
        {"existing folders", root + ";" + root + "/sub/", QString()},
        {"mistyped", root + "/su", "Das Verzeichnis \"" + root + "/su\" existiert nicht."},
        {"mistyped with a slash", root + "/su/", "Das Verzeichnis \"" + root + "/su\" existiert nicht."},
        {"second of two", root + ";" + root + "/x", "Das Verzeichnis \"" + root + "/x\" existiert nicht."},
        {"a file, searched as the one entry of its folder", root + "/a.txt", QString()},
        {"the root", "/", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StartFolderProblem(c.text), c.problem) << c.name;
}

TEST(SearchWalk, FifoAndUnreadableFolderNeitherHangNorStopTheWalk)
{
    TempTree t;
    ASSERT_EQ(::mkfifo(QFile::encodeName(t.Path("pipe")).constData(), 0600), 0);
    t.File("locked/secret.txt");
    t.File("open/visible.txt");
    ::chmod(QFile::encodeName(t.Path("locked")).constData(), 0);
    Recorder rec;
    QStringList hits = RunWalk(t.Root(), rec);
    ::chmod(QFile::encodeName(t.Path("locked")).constData(), 0700);
    // The FIFO is listed like any entry, and the walk must not block on it.
    EXPECT_TRUE(hits.contains(t.Path("pipe")));
    EXPECT_TRUE(hits.contains(t.Path("open/visible.txt")));
    EXPECT_TRUE(hits.contains(t.Path("locked|D")));
    // Root reads any folder; for everyone else the locked folder is named in the log and skipped.
    if (::geteuid() != 0) {
        EXPECT_FALSE(hits.contains(t.Path("locked/secret.txt")));
    }
}

TEST(SearchWalk, NewlineNamesAndPathsLongerThanTheSystemTakesAtOnce)
{
    TempTree t;
    t.File("zeile\numbruch.txt");
    // Nest folders (each name 200 bytes) until the full path exceeds PATH_MAX: the deepest
    // ones are opened piece by piece and listed like the others.
    const QByteArray part(200, 'd');
    // The levels are made with mkdirat and openat relative to an open descriptor, because the full
    // path soon exceeds what one path call accepts.
    int fd = ::open(t.NativeRoot().constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int depth = 0;
    for (; depth < 25; ++depth) {
        ASSERT_EQ(::mkdirat(fd, part.constData(), 0700), 0);
        const int sub = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(sub, 0);
        fd = sub;
    }
    ::close(fd);
    Recorder rec;
    const QStringList hits = RunWalk(t.Root(), rec);
    EXPECT_TRUE(hits.contains(t.Path("zeile\numbruch.txt")));
    // One hit for the newline name plus one folder hit per level; the 25 levels of 201 bytes give
    // a deepest path of over 5000 bytes.
    EXPECT_EQ(hits.size(), 1 + depth);
    EXPECT_GT(hits.last().size(), 4096);
}
