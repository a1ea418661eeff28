// The search run on several threads against the run on one: on random trees every call that
// reaches the sink, every log line and every error must be the same, in the same order.
#include "search/RunSearch.h"
#include "support/Errors.h"
#include "support/Log.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records every call with its arguments, the hits with size and time, and the log lines, all
// in one sequence. stopAt: the number of the call (from 1) that answers false. cancelAtHit:
// the hit (from 1) at which the cancel flag is set from inside the sink.
struct TEventSink : TSearchSink {
    QList<QByteArray> events;
    QList<QByteArray> hits;
    int stopAt = -1;
    int cancelAtHit = -1;
    std::atomic<bool> *cancel = nullptr;
    bool sizeAndTime = true;

    bool Answer(QByteArray event)
    {
        events << std::move(event);
        return events.size() != stopAt;
    }
    bool WantsSizeAndTime() const override { return sizeAndTime; }
    bool Hit(const TSearchHit &hit) override
    {
        hits << hit.Path();
        if (cancel && hits.size() == cancelAtHit)
            cancel->store(true);
        QByteArray e = "hit " + hit.Path() + (hit.isFolder ? " D" : " F");
        if (sizeAndTime)
            e += ' ' + QByteArray::number(hit.isFolder ? 0 : hit.entry.Size()) + ' ' +
                 QByteArray::number(hit.entry.MTimeMs());
        return Answer(std::move(e));
    }
    bool Started(qsizetype n) override { return Answer("start " + QByteArray::number(n)); }
    bool FolderStarted(const QByteArray &folder) override { return Answer("folder " + folder); }
    bool ProcessMessages() override { return Answer("messages"); }
    bool FolderDone(qsizetype p, qsizetype n) override
    {
        return Answer("done " + QByteArray::number(p) + '/' + QByteArray::number(n));
    }
    void Finished(const TSearchSummary &s) override
    {
        events << "finished " + QByteArray::number(s.hits) + (s.stopped ? " stopped" : "");
    }
};

// A run with the log lines written into the sink's sequence where they fall.
struct TRunResult {
    QList<QByteArray> events;
    QList<QByteArray> hits;
    QString error;
    qint64 filesReadAhead = 0;
};

TRunResult RunWith(const TSearchCriteria &c, int threads, TEventSink sink = TEventSink(), int readDepth = -1)
{
    SetLogSink([&](const QString &line) { sink.events << "log " + line.toUtf8(); });
    TRunResult r;
    try {
        r.filesReadAhead =
            RunSearch(c, TEncodingContext::FromLocale(), sink, threads, sink.cancel, readDepth).filesReadAhead;
    } catch (const EZolvError &e) {
        r.error = e.Message();
    }
    SetLogSink({});
    r.events = sink.events;
    r.hits = sink.hits;
    return r;
}

std::string Diff(const QList<QByteArray> &a, const QList<QByteArray> &b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = i < a.size() ? a[i] : "<end>";
        const QByteArray y = i < b.size() ? b[i] : "<end>";
        if (x != y)
            return "event " + std::to_string(i) + ": " + x.toStdString() + " | " + y.toStdString();
    }
    return "same";
}

// A random tree: nested folders, names with odd bytes, files of random sizes (some holding
// the text, some right at a block boundary), unreadable files and folders, a FIFO, links to
// files and folders, a broken link and a link to an ancestor.
void MakeRandomTree(TempTree &t, unsigned seed, int files)
{
    std::mt19937 rnd(seed);
    const auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
    const QByteArray root = t.NativeRoot();
    QList<QByteArray> folders{QByteArray()};
    static const char *const exts[] = {".txt", ".TXT", ".log", "", ".dat", ".txt.gz"};
    for (int i = 0; i < files; ++i) {
        const QByteArray parent = folders[pick(int(folders.size()))];
        QByteArray name = "n" + QByteArray::number(i);
        if (pick(9) == 0)
            name += "\xff\xfe";
        if (pick(6) == 0) {
            const QByteArray dir = parent + name + "/";
            ::mkdir((root + dir).constData(), 0755);
            folders << dir;
            continue;
        }
        name += exts[pick(6)];
        QByteArray content;
        const int kind = pick(10);
        const qint64 size = kind < 6 ? pick(300) : (kind < 9 ? pick(140000) : 65536 + pick(8));
        content.fill('a' + char(pick(26)), size);
        if (pick(5) == 0 && size > 20)
            content.replace(pick(int(size) - 10), 6, pick(2) ? "needle" : "NEEDLE");
        QFile f(QFile::decodeName(root + parent + name));
        if (!f.open(QIODevice::WriteOnly))
            continue;
        f.write(content);
        f.close();
        if (pick(25) == 0)
            ::chmod((root + parent + name).constData(), 0);
    }
    for (int i = 1; i < folders.size(); i += 7)
        ::chmod((root + folders[i]).constData(), 0);
    ::mkfifo((root + folders.last() + "fifo.txt").constData(), 0644);
    ::symlink((root + folders[pick(int(folders.size()))]).constData(), (root + "dirlink").constData());
    ::symlink((root + "n0.txt").constData(), (root + folders.last() + "filelink.txt").constData());
    ::symlink((root + "missing").constData(), (root + "broken.txt").constData());
    ::symlink(root.constData(), (root + folders.last() + "up").constData());
}

// Every folder readable again, so the tree can be removed.
void Unlock(const QByteArray &root)
{
    ::chmod(root.constData(), 0755);
    QDir dir(QFile::decodeName(root));
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden)) {
        const QByteArray sub = root + QFile::encodeName(name) + "/";
        struct stat st;
        if (::lstat(sub.chopped(1).constData(), &st) == 0 && S_ISDIR(st.st_mode))
            Unlock(sub);
    }
}

class ParallelWalk : public ::testing::TestWithParam<unsigned> {
protected:
    void TearDown() override { Unlock(t.NativeRoot()); }
    TempTree t;
};

} // namespace

TEST_P(ParallelWalk, EveryThreadCountGivesTheEventsOfOneThread)
{
    MakeRandomTree(t, GetParam(), 700);
    struct Variant { const char *label; QString names; QString term; bool caseSensitive; bool subdirs; bool folders; };
    const Variant variants[] = {
        {"every entry", QString(), QString(), false, true, true},
        {"masks, no folders", QStringLiteral("*.txt;n1*"), QString(), false, true, false},
        {"content, case ignored", QString(), QStringLiteral("needle"), false, true, true},
        {"content, exact case, *.txt", QStringLiteral("*.txt"), QStringLiteral("needle"), true, true, true},
        {"no subfolders", QString(), QString(), false, false, true},
    };
    for (const Variant &v : variants) {
        TSearchCriteria c;
        c.path = t.Root() + QStringLiteral(";") + t.Root();
        c.fileNames = v.names;
        c.term = v.term;
        c.caseSensitive = v.caseSensitive;
        c.includeSubdirs = v.subdirs;
        c.searchFolders = v.folders;
        const TRunResult one = RunWith(c, 1);
        ASSERT_TRUE(one.error.isEmpty()) << one.error.toStdString();
        ASSERT_GT(one.hits.size(), 3) << v.label;
        for (int threads = 2; threads <= 8; ++threads) {
            const TRunResult many = RunWith(c, threads);
            EXPECT_EQ(many.events, one.events) << v.label << ", " << threads << " threads: " << Diff(many.events, one.events);
        }
        // A sink that reads no size or time gets the same paths in the same order.
        TEventSink pathsOnly;
        pathsOnly.sizeAndTime = false;
        EXPECT_EQ(RunWith(c, 4, pathsOnly).hits, one.hits) << v.label;
    }
}

TEST_P(ParallelWalk, InvalidMaskMetHalfwayEndsEveryRunAtTheSameEntry)
{
    // Every name fits "*.txt" but one file deep down: the invalid second mask is reached there.
    std::mt19937 rnd(GetParam());
    QString deep;
    for (int i = 0; i < 300; ++i) {
        QString rel;
        for (int depth = int(rnd() % 4); depth > 0; --depth)
            rel += QStringLiteral("d%1.txt/").arg(rnd() % 5);
        t.File(rel + QStringLiteral("f%1.txt").arg(i), "x");
        if (i == 150)
            deep = rel;
    }
    t.File(deep + QStringLiteral("stop.doc"), "x");
    TSearchCriteria c;
    c.path = t.Root();
    c.fileNames = QStringLiteral("*.txt;[abc");
    const TRunResult one = RunWith(c, 1);
    ASSERT_FALSE(one.error.isEmpty());
    ASSERT_GT(one.hits.size(), 0);
    for (int threads = 2; threads <= 8; ++threads) {
        const TRunResult many = RunWith(c, threads);
        EXPECT_EQ(many.error, one.error);
        EXPECT_EQ(many.events, one.events) << threads << " threads: " << Diff(many.events, one.events);
    }
}

TEST_P(ParallelWalk, StopOrCancelInTheMiddleLeavesAPrefixOfTheFullRun)
{
    MakeRandomTree(t, GetParam() + 100, 500);
    TSearchCriteria c;
    c.path = t.Root();
    c.term = QStringLiteral("needle");
    const TRunResult one = RunWith(c, 1);
    ASSERT_GT(one.hits.size(), 6);
    for (int threads = 2; threads <= 8; ++threads) {
        // A false answer of the sink: exactly the calls of one thread up to that one.
        TEventSink stopping;
        stopping.stopAt = int(one.events.size() / 2);
        TRunResult stopped = RunWith(c, threads, stopping);
        ASSERT_FALSE(stopped.events.isEmpty());
        EXPECT_TRUE(stopped.events.last().endsWith(" stopped"));
        stopped.events.removeLast();
        EXPECT_EQ(stopped.events, one.events.mid(0, stopped.events.size()));
        EXPECT_EQ(stopped.events.size(), stopping.stopAt);

        // The cancel flag set from outside (here at the third hit): the hits passed on are the
        // first hits of the full run, and the run says it was stopped.
        std::atomic<bool> cancel = false;
        TEventSink cancelling;
        cancelling.cancel = &cancel;
        cancelling.cancelAtHit = 3;
        const TRunResult cancelled = RunWith(c, threads, cancelling);
        EXPECT_GE(cancelled.hits.size(), 3);
        EXPECT_EQ(cancelled.hits, one.hits.mid(0, cancelled.hits.size()));
        EXPECT_TRUE(cancelled.events.last().endsWith(" stopped"));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ParallelWalk, ::testing::Values(1u, 2u, 3u));

// A folder whose subfolders fill several chunks: the queue grows (and moves its storage)
// while that folder is still being committed, which must not disturb the folder's own path.
TEST(ParallelWalkWide, AFolderWithThousandsOfSubfoldersGivesTheEventsOfOneThread)
{
    TempTree tree;
    for (int i = 0; i < 3000; ++i)
        tree.Folder(QStringLiteral("breit/unterordner-mit-langem-namen-%1").arg(i));
    tree.File(QStringLiteral("breit/unterordner-mit-langem-namen-7/fund.txt"), "x");
    TSearchCriteria c;
    c.path = tree.Root();
    const TRunResult one = RunWith(c, 1);
    ASSERT_EQ(one.hits.size(), 3002);
    for (int threads : {2, 4}) {
        const TRunResult many = RunWith(c, threads);
        EXPECT_EQ(many.events, one.events) << threads << " threads: " << Diff(many.events, one.events);
    }
}

// Files not in memory wake the read-ahead: whatever it reads and however deep, the sink sees
// the calls of one thread.
TEST_P(ParallelWalk, ReadingAheadOfColdFilesGivesTheEventsOfOneThread)
{
    MakeRandomTree(t, GetParam() + 200, 600);
    qint64 readAhead = 0;
    bool evicted = false;
    for (const char *names : {"", "*.txt;*.log"}) {
        TSearchCriteria c;
        c.path = t.Root();
        c.fileNames = QString::fromLatin1(names);
        c.term = QStringLiteral("needle");
        const TRunResult one = RunWith(c, 1, TEventSink(), 0);
        ASSERT_GT(one.hits.size(), 3) << names;
        for (const auto &[threads, depth] : {std::pair{1, 4}, {2, 1}, {3, 16}, {1 + int(GetParam()), -1}}) {
            evicted = t.DropFromMemory() || evicted;
            const TRunResult many = RunWith(c, threads, TEventSink(), depth);
            EXPECT_EQ(many.events, one.events)
                << names << ", " << threads << " threads, depth " << depth << ": " << Diff(many.events, one.events);
            readAhead += many.filesReadAhead;
        }
        // Depth 0 reads nothing ahead, also from a cold start.
        t.DropFromMemory();
        const TRunResult none = RunWith(c, 2, TEventSink(), 0);
        EXPECT_EQ(none.events, one.events) << names;
        EXPECT_EQ(none.filesReadAhead, 0);
    }
    if (!evicted)
        GTEST_SKIP() << "file contents cannot be dropped from memory here";
    EXPECT_GT(readAhead, 0);
}
