// Reading ahead of the walk's workers, on a tree whose file contents were dropped from memory.
// (That the sink sees the calls of one thread, whatever is read ahead, is tested with the
// other thread counts in ParallelWalk_test.cpp.)
#include "search/ParallelWalk.h"

#include "content/ContentTest.h"
#include "search/EntryTest.h"
#include "support/TempTree.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <random>

#include <dirent.h>
#include <sys/stat.h>

namespace {
// The folders started and the hits, in the order they reach the sink.
struct THitSink : TSearchSink {
    QList<QByteArray> calls;
    bool Hit(const TSearchHit &hit) override
    {
        calls << "hit " + hit.Path();
        return true;
    }
    bool FolderStarted(const QByteArray &folder) override
    {
        calls << "folder " + folder;
        return true;
    }
};
} // namespace

// A rotating disk: the read-ahead reads a folder's files in the order of their inodes, not in
// the order of the listing, and the walk reports what it reports without it.
TEST(ReadAhead, RotatingDiskReadsAFoldersFilesInInodeOrder)
{
    TempTree tree;
    std::mt19937 rnd(7);
    for (int i = 0; i < 300; ++i) {
        QByteArray content(2000 + int(rnd() % 30000), 'a' + char(rnd() % 26));
        if (i % 17 == 0)
            content.replace(100, 6, "needle");
        tree.File(QStringLiteral("platte/%1/f%2.txt").arg(i % 3).arg((i * 7919) % 1000), content);
    }
    TSearchCriteria c;
    c.path = tree.Root();
    c.term = QStringLiteral("needle");
    const auto makeTest = [&c](std::function<bool()> stopped) {
        auto test = std::make_unique<TEntryTest>(c.EntryCriteria());
        test->contentTest =
            MakeContentTest(c.term, c.encodingIndex, true, TEncodingContext::FromLocale(), nullptr, std::move(stopped));
        return test;
    };
    const auto walk = [&](TParallelWalkSetup setup) {
        setup.threads = 2;
        setup.foldersAreCandidates = false;
        setup.makeTest = makeTest;
        std::vector<QByteArray> queue{tree.NativeRoot()};
        THitSink sink;
        qint64 hits = 0;
        ParallelWalk(setup, queue, sink, hits);
        return sink.calls;
    };
    const QList<QByteArray> plain = walk(TParallelWalkSetup());
    ASSERT_GT(plain.count(), 20);

    std::mutex mutex;
    QMap<QByteArray, QList<quint64>> inodesRead; // folder: the inodes in the order read
    TParallelWalkSetup setup;
    setup.readAhead.depth = 1;
    setup.readAhead.diskOrder = true;
    setup.readAhead.aheadBytes = 100000;
    setup.readAhead.fileBytes = 16384;
    setup.readAhead.makeTest = [&c] { return std::make_unique<TEntryTest>(c.EntryCriteria()); };
    setup.readAhead.onRead = [&](const QByteArray &folder, const QByteArray &name) {
        struct stat st;
        ASSERT_EQ(::stat((folder + name).constData(), &st), 0);
        const std::lock_guard lock(mutex);
        inodesRead[folder] << quint64(st.st_ino);
    };
    qint64 filesRead = 0;
    setup.filesReadAhead = &filesRead;
    const bool evicted = tree.DropFromMemory();
    EXPECT_EQ(walk(setup), plain);
    if (!evicted)
        GTEST_SKIP() << "file contents cannot be dropped from memory here";
    EXPECT_GT(filesRead, 0);
    // The listings do not come in inode order (else the order read would show nothing).
    bool listedInInodeOrder = true;
    for (int i = 0; i < 3; ++i) {
        QList<quint64> listed;
        DIR *dir = ::opendir(QFile::encodeName(tree.Path(QStringLiteral("platte/%1").arg(i))).constData());
        ASSERT_NE(dir, nullptr);
        while (const dirent *e = ::readdir(dir))
            if (e->d_name[0] != '.')
                listed << quint64(e->d_ino);
        ::closedir(dir);
        listedInInodeOrder = listedInInodeOrder && std::is_sorted(listed.begin(), listed.end());
    }
    EXPECT_FALSE(listedInInodeOrder);
    qsizetype seen = 0;
    for (auto it = inodesRead.cbegin(); it != inodesRead.cend(); ++it) {
        EXPECT_TRUE(std::is_sorted(it->begin(), it->end())) << it.key().toStdString();
        seen += it->size();
    }
    EXPECT_EQ(seen, filesRead);
}
