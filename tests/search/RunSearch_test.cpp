// One search run through a recording sink: what reaches the sink, in which order, and how a
// false return ends the run.
#include "content/StreamSearch.h"
#include "platform/DirListing.h"
#include "preview/FoundLines.h"
#include "preview/RunPreview.h"
#include "search/RunSearch.h"
#include "support/Errors.h"
#include "support/Log.h"
#include "support/PathText.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records every call as a line ("start 1", "folder <path>", "hit <path>", "done 0/3", ...).
// stopAt: the number of the call (from 1) that answers false.
struct TRecordingSink : TSearchSink {
    QStringList calls;
    QList<QByteArray> hits;
    int stopAt = -1;
    int finished = 0;
    TSearchSummary summary;

    bool Answer(const QString &call)
    {
        calls << call;
        return calls.size() != stopAt;
    }
    bool Hit(const TSearchHit &hit) override
    {
        hits << hit.Path();
        const QByteArray sizeText = hit.isFolder ? "D" : QByteArray::number(hit.entry.Size());
        return Answer(QStringLiteral("hit ") + QFile::decodeName(hit.Path()) + QLatin1Char(' ') + sizeText);
    }
    bool Started(qsizetype queueLength) override { return Answer(QStringLiteral("start %1").arg(queueLength)); }
    bool FolderStarted(const QByteArray &folder) override
    {
        return Answer(QStringLiteral("folder ") + QFile::decodeName(folder));
    }
    bool ProcessMessages() override { return Answer(QStringLiteral("messages")); }
    bool FolderDone(qsizetype position, qsizetype queueLength) override
    {
        return Answer(QStringLiteral("done %1/%2").arg(position).arg(queueLength));
    }
    void Finished(const TSearchSummary &s) override
    {
        ++finished;
        summary = s;
    }
};

TSearchCriteria In(const QString &path)
{
    TSearchCriteria c;
    c.path = path;
    return c;
}

class RunSearchTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.File("a.txt", "12345");
        t.File("sub/b.txt", "zolv");
        t.File("sub/deeper/c.txt", "ZOLV");
        t.Folder("empty");
    }
    TempTree t;
};

} // namespace

TEST_F(RunSearchTree, CallsFollowTheWalkBreadthFirst)
{
    TRecordingSink sink;
    TSearchCriteria c = In(t.Root());
    c.fileNames = QStringLiteral("*.txt;sub;deeper");
    const TSearchSummary s = RunSearch(c, TEncodingContext::FromLocale(), sink);
    const QString r = t.Root();
    // Within a folder the listing decides the order, so the hits of each folder are compared
    // as a set; the folders themselves come in queue order.
    QStringList calls = sink.calls;
    calls.removeAll(QStringLiteral("messages"));
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.first(), QStringLiteral("start 1"));
    EXPECT_EQ(calls[1], QStringLiteral("folder ") + r);
    const qsizetype done0 = calls.indexOf(QStringLiteral("done 0/3"));
    ASSERT_GT(done0, 0);
    QStringList first = calls.mid(2, done0 - 2);
    first.sort();
    EXPECT_EQ(first, (QStringList{"hit " + r + "a.txt 5", "hit " + r + "sub D"}));
    // "empty" and "sub" follow in listing order, then "sub/deeper".
    const QStringList rest = calls.mid(done0 + 1);
    const qsizetype subAt = rest.indexOf(QStringLiteral("folder ") + r + "sub/");
    const qsizetype emptyAt = rest.indexOf(QStringLiteral("folder ") + r + "empty/");
    const qsizetype deeperAt = rest.indexOf(QStringLiteral("folder ") + r + "sub/deeper/");
    ASSERT_GE(subAt, 0);
    ASSERT_GE(emptyAt, 0);
    EXPECT_GT(deeperAt, std::max(subAt, emptyAt));
    EXPECT_EQ(rest.mid(deeperAt), (QStringList{"folder " + r + "sub/deeper/", "hit " + r + "sub/deeper/c.txt 4",
                                               "done 3/4"}));
    EXPECT_EQ(sink.finished, 1);
    EXPECT_EQ(s.hits, 5);
    EXPECT_EQ(sink.summary.hits, 5);
    EXPECT_FALSE(s.stopped);
}

TEST_F(RunSearchTree, FalseFromAnySinkMethodStopsTheRunAtOnce)
{
    TRecordingSink all;
    RunSearch(In(t.Root()), TEncodingContext::FromLocale(), all);
    ASSERT_GE(all.calls.size(), 8);
    // Stopping at each call in turn: nothing reaches the sink after the false answer but
    // Finished, which reports the stop and the hits passed on until then.
    for (int stopAt = 1; stopAt <= all.calls.size(); ++stopAt) {
        TRecordingSink sink;
        sink.stopAt = stopAt;
        const TSearchSummary s = RunSearch(In(t.Root()), TEncodingContext::FromLocale(), sink);
        EXPECT_EQ(sink.calls.size(), stopAt) << "stop at " << stopAt << ": " << sink.calls.join('|').toStdString();
        EXPECT_TRUE(s.stopped);
        EXPECT_EQ(sink.finished, 1);
        EXPECT_EQ(s.hits, sink.hits.size());
    }
}

TEST(RunSearch, CancelAtTheFixedPointsOfALargeFolder)
{
    TempTree t;
    for (int i = 0; i < 30; ++i)
        t.File(QStringLiteral("f%1").arg(i));
    // The first point comes before the tenth entry (the folder's own "." and ".." count).
    struct TCancelling : TRecordingSink {
        bool ProcessMessages() override
        {
            calls << QStringLiteral("messages");
            return false;
        }
    } sink;
    const TSearchSummary s = RunSearch(In(t.Root()), TEncodingContext::FromLocale(), sink);
    EXPECT_TRUE(s.stopped);
    EXPECT_GE(s.hits, 7);
    EXPECT_LE(s.hits, 9);
    EXPECT_EQ(sink.calls.filter(QStringLiteral("messages")).size(), 1);
}

TEST_F(RunSearchTree, ContentTextListsNoFolder)
{
    TRecordingSink sink;
    TSearchCriteria c = In(t.Root());
    c.term = QStringLiteral("zolv");
    RunSearch(c, TEncodingContext::FromLocale(), sink);
    QList<QByteArray> hits = sink.hits;
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (QList<QByteArray>{t.NativeRoot() + "sub/b.txt", t.NativeRoot() + "sub/deeper/c.txt"}));

    c.caseSensitive = true;
    TRecordingSink exact;
    RunSearch(c, TEncodingContext::FromLocale(), exact);
    EXPECT_EQ(exact.hits, (QList<QByteArray>{t.NativeRoot() + "sub/b.txt"}));
}

TEST_F(RunSearchTree, StartFoldersUpToTheFirstEmptyElement)
{
    TRecordingSink twice;
    RunSearch(In(t.Path("sub") + ";" + t.Path("sub/") + ";;" + t.Root()), TEncodingContext::FromLocale(), twice);
    EXPECT_EQ(twice.calls.first(), QStringLiteral("start 2"));
    EXPECT_EQ(twice.hits.count(t.NativeRoot() + "sub/b.txt"), 2);
    EXPECT_FALSE(twice.hits.contains(t.NativeRoot() + "a.txt"));

    TRecordingSink none;
    RunSearch(In(";" + t.Root()), TEncodingContext::FromLocale(), none);
    EXPECT_EQ(none.calls, QStringList{"start 0"});
    EXPECT_EQ(none.finished, 1);
}

TEST_F(RunSearchTree, OnlyTheContentTestWritesTheLog)
{
    QStringList log;
    SetLogSink([&](const QString &line) { log << line; });
    // An invalid mask ends the run with an error for the caller to show; it is not logged.
    TRecordingSink bad;
    TSearchCriteria c = In(t.Root());
    c.fileNames = QStringLiteral("[abc");
    EXPECT_THROW(RunSearch(c, TEncodingContext::FromLocale(), bad), EZolvError);
    EXPECT_EQ(bad.finished, 0);
    EXPECT_TRUE(log.isEmpty());
    // A file the content test cannot open is logged once, in German, and the run goes on.
    t.Link("broken.txt", t.Path("missing"));
    TRecordingSink sink;
    c.fileNames.clear();
    c.term = QStringLiteral("zolv");
    RunSearch(c, TEncodingContext::FromLocale(), sink);
    SetLogSink({});
    EXPECT_EQ(sink.hits.size(), 2);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("[ERROR] Die Datei \"") + t.Path("broken.txt") +
                                QStringLiteral("\" kann nicht geöffnet werden. ")))
        << log[0].toStdString();
    EXPECT_FALSE(log[0].contains(QStringLiteral("No such"))) << log[0].toStdString();
}

TEST(RunSearch, FolderGivenAsBytesThatAreNotUtf8IsWalkedAsGiven)
{
    TempTree t;
    const QByteArray dir = t.NativeRoot() + "dir\xfe\x80";
    ASSERT_EQ(::mkdir(dir.constData(), 0700), 0);
    const int fd = ::open((dir + "/x.txt").constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    TRecordingSink sink;
    RunSearch(In(PathToText(dir)), TEncodingContext::FromLocale(), sink);
    EXPECT_EQ(sink.hits, QList<QByteArray>{dir + "/x.txt"});
}

namespace {
struct TLinesSink : TPreviewSink {
    QList<QByteArray> files;
    QList<QByteArray> lines;
    bool FileStarted(const QByteArray &path) override
    {
        files << path;
        return true;
    }
    bool FoundLine(const TFoundLine &line) override
    {
        lines << FormatFoundLine(line.number, line.text);
        return true;
    }
};
} // namespace

TEST(RunSearch, PathsLongerThanTheSystemTakesAtOnceAreWalkedSearchedAndPreviewed)
{
    // 30 nested folders with names of 200 bytes: the deepest paths hold about 6000 bytes,
    // far beyond the 4096 the system takes in one call. A file at every depth.
    TempTree t;
    const QByteArray part(200, 'd');
    int fd = ::open(t.NativeRoot().constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    QList<QByteArray> expected;
    QByteArray path = t.NativeRoot();
    for (int depth = 0; depth < 30; ++depth) {
        ASSERT_EQ(::mkdirat(fd, part.constData(), 0700), 0);
        const int sub = ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(sub, 0);
        fd = sub;
        path += part + '/';
        const int file = ::openat(fd, "f.txt", O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(file, 0);
        const QByteArray content = "erste Zeile\nzolv in Tiefe " + QByteArray::number(depth) + "\n";
        ASSERT_EQ(::write(file, content.constData(), size_t(content.size())), content.size());
        ::close(file);
        expected << path + "f.txt";
    }
    ::close(fd);
    ASSERT_GT(expected.last().size(), 6000);

    TRecordingSink sink;
    TSearchCriteria c = In(t.Root());
    c.term = QStringLiteral("zolv");
    RunSearch(c, TEncodingContext::FromLocale(), sink);
    EXPECT_EQ(sink.hits, expected); // one file per level: the walk order is fixed

    TLinesSink preview;
    EXPECT_TRUE(RunPreview({expected.last()}, QStringLiteral("zolv"), true, 1, TEncodingContext::FromLocale(), preview));
    EXPECT_EQ(preview.files, QList<QByteArray>{expected.last()});
    EXPECT_EQ(preview.lines, (QList<QByteArray>{"     1: erste Zeile", "     2: zolv in Tiefe 29"}));
}

// Two runs at once, each with its own legacy page: every worker of each run reads its run's
// pages, so each finds the old files of its own language and only those, and its preview
// shows their lines as written.
TEST(RunSearch, TwoRunsAtOnceEachWithItsOwnLegacyPage)
{
    TempTree t;
    QList<QByteArray> german, russian;
    for (int i = 0; i < 40; ++i) {
        const QString n = QString::number(i);
        german << QFile::encodeName(t.File("de/" + n + "/alt.txt", "Gr\xF6\xDF" "e " + n.toLatin1()));
        russian << QFile::encodeName(t.File("ru/" + n + "/alt.txt", "\xCF\xF0\xE8\xE2\xE5\xF2 " + n.toLatin1()));
    }
    std::sort(german.begin(), german.end());
    std::sort(russian.begin(), russian.end());

    struct TRun {
        TEncodingContext pages;
        QString term;
        QList<QByteArray> hits;
        QStringList lines;
        void operator()(const QString &root)
        {
            TSearchCriteria c = In(root);
            c.term = term;
            TRecordingSink sink;
            RunSearch(c, pages, sink, 3);
            hits = sink.hits;
            std::sort(hits.begin(), hits.end());
            TLinesSink preview;
            RunPreview(hits, term, true, 0, pages, preview);
            for (const QByteArray &line : preview.lines)
                lines << FoundLineText(line, pages);
        }
    };
    TEncodingContext cp1252, cp1251;
    cp1252.legacyPage = 1252;
    cp1251.legacyPage = 1251;
    for (int round = 0; round < 3; ++round) {
        TRun western{cp1252, QString::fromUtf8("GRÖßE"), {}, {}};
        TRun cyrillic{cp1251, QString::fromUtf8("Привет"), {}, {}};
        std::thread a([&] { western(t.Root()); });
        std::thread b([&] { cyrillic(t.Root()); });
        a.join();
        b.join();
        EXPECT_EQ(western.hits, german) << round;
        EXPECT_EQ(cyrillic.hits, russian) << round;
        ASSERT_EQ(western.lines.size(), german.size());
        ASSERT_EQ(cyrillic.lines.size(), russian.size());
        EXPECT_TRUE(western.lines[0].startsWith(QString::fromUtf8("     1: Größe "))) << western.lines[0].toStdString();
        EXPECT_TRUE(cyrillic.lines[0].startsWith(QString::fromUtf8("     1: Привет "))) << cyrillic.lines[0].toStdString();
    }
}
