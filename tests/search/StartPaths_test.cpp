// What the start list may name besides folders: a file is searched as the one entry of its
// folder, and a start or subfolder that cannot be listed is an error line in the log while
// the rest is still searched.
#include "search/RunSearch.h"
#include "search/SearchRun.h"
#include "support/Log.h"
#include "support/TempTree.h"

#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// Records what a search delivers, in delivery order: each hit's full path, that hit's folder, and
// each skipped entry as one "path: reason" text so a test can compare it with a fixed list. It
// answers true to every hit.
struct TPaths : TSearchSink {
    QList<QByteArray> hits;
    QList<QByteArray> folders;
    QStringList skipped; // "path: reason"
    void Skipped(const TSkippedEntry &e) override { skipped << QString::fromUtf8(e.path) + ": " + e.reason; }
    bool Hit(const TSearchHit &hit) override
    {
        hits << hit.Path();
        folders << hit.folder;
        return true;
    }
};

struct TRun {
    QList<QByteArray> hits;
    QList<QByteArray> folders;
    QStringList log;
    QStringList skipped;
};

// Runs one whole search with the given thread count and catches log lines while it runs. The log
// sink is reset before returning because the lambda holds a reference to the local run, and later
// log lines must not reach it after this function ends.
TRun SearchWith(const TSearchCriteria &c, int threads)
{
    TRun run;
    SetLogSink([&](const QString &line) { run.log << line; });
    TPaths sink;
    RunSearch(c, TEncodingContext::FromLocale(), sink, nullptr, threads);
    SetLogSink({});
    run.hits = sink.hits;
    run.folders = sink.folders;
    run.skipped = sink.skipped;
    return run;
}

} // namespace

TEST(StartPaths, AFileIsTheOneEntryOfItsFolder)
{
    TempTree t;
    t.File("notes.txt", "Straße\n");
    t.File("other.txt", "Straße\n");
    t.File("notes.doc", "nichts\n");
    t.Link("link.txt", t.Path("notes.txt"));
    const QByteArray root = t.NativeRoot();
    struct Case {
        const char *name;
        QString path;
        QString fileNames;
        QString term;
        QList<QByteArray> hits;
    };
    // Start lists are separated by ";" and can name files. For a link, the expected hit is the
    // link's own path, not notes.txt. In the last row, the "*.txt" mask removes notes.doc, so only
    // one of the two starts gives a row.
    const Case cases[] = {
        {"a file alone", t.Path("notes.txt"), "", "", {root + "notes.txt"}},
        {"its content searched", t.Path("notes.txt"), "", "Straße", {root + "notes.txt"}},
        {"content not there", t.Path("notes.doc"), "", "Straße", {}},
        {"masks still apply", t.Path("notes.txt"), "*.doc", "", {}},
        {"a link to a file", t.Path("link.txt"), "", "Straße", {root + "link.txt"}},
        {"two files, masks apply to each", t.Path("notes.doc") + ";" + t.Path("notes.txt"), "*.txt", "",
         {root + "notes.txt"}},
    };
    // Every case runs on one thread and on three, so a file given as a start must give the same
    // rows both ways.
    for (int threads : {1, 3})
        for (const Case &c : cases) {
            TSearchCriteria criteria;
            criteria.path = c.path;
            criteria.fileNames = c.fileNames;
            criteria.term = c.term;
            const TRun run = SearchWith(criteria, threads);
            EXPECT_EQ(run.hits, c.hits) << c.name << " on " << threads << " threads";
            // A file given as a start is not an error, so no case may write to the log.
            EXPECT_TRUE(run.log.isEmpty()) << c.name << ": " << run.log.join('\n').toStdString();
            for (const QByteArray &folder : run.folders)
                EXPECT_EQ(folder, root) << c.name; // the row's folder is the file's folder
        }

    // A size limit applies to the file as to any entry.
    TSearchCriteria small;
    small.path = t.Path("notes.txt");
    // notes.txt holds "Straße\n". With the upper size bound switched on at 3, the file gives no
    // hit, so a file start goes through the same size filter as any entry found in a folder.
    small.sizeToOn = true;
    small.sizeToText = QStringLiteral("3");
    EXPECT_TRUE(SearchWith(small, 1).hits.isEmpty());
}

TEST(StartPaths, WhatCannotBeListedIsNamedAndTheRestSearched)
{
    TempTree t;
    t.File("real/a.txt");
    t.File("notes.txt");
    const QString missing = t.Path("fehlt");
    for (int threads : {1, 3}) {
        TSearchCriteria c;
        // There are three starts: a missing folder typed with a trailing slash, a path below a
        // regular file, and a real folder. Only the real one gives a hit. The first two each give
        // one error line, in the order they were given, on both thread counts.
        c.path = missing + "/;" + t.Path("notes.txt") + "/x;" + t.Path("real");
        const TRun run = SearchWith(c, threads);
        EXPECT_EQ(run.hits, (QList<QByteArray>{t.NativeRoot() + "real/a.txt"})) << threads;
        // This is an ASSERT because the two checks below index log[0] and log[1].
        ASSERT_EQ(run.log.size(), 2) << run.log.join('\n').toStdString();
        EXPECT_TRUE(run.log[0].endsWith(QStringLiteral("[ERROR] Ordner nicht gefunden: ") + missing));
        // A path that runs through a file gets the same "not found" text as a missing folder, as
        // the ENOTDIR row of the next test also shows.
        EXPECT_TRUE(run.log[1].endsWith(QStringLiteral("[ERROR] Ordner nicht gefunden: ") + t.Path("notes.txt/x")));
        // The same two, listed as not searched, without the trailing slash typed.
        EXPECT_EQ(run.skipped, (QStringList{missing + ": Ordner nicht gefunden",
                                            t.Path("notes.txt/x") + ": Ordner nicht gefunden"}))
            << threads;
    }
}

// Each row pairs a folder, as the walk holds it with its trailing "/", and an errno with the
// expected opening of the text. The slash is dropped from the named folder, except that "/" itself
// stays. The ELOOP row ends at "(" because the text goes on after it.
TEST(FolderErrorText, NamesWhyInGerman)
{
    struct Case {
        QByteArray folder;
        int error;
        QString text;
    } const cases[] = {
        {"/a/b/", ENOENT, "Ordner nicht gefunden: /a/b"},
        {"/a/f.txt/x/", ENOTDIR, "Ordner nicht gefunden: /a/f.txt/x"},
        {"/root/", EACCES, "Keine Berechtigung: /root"},
        {"/", EPERM, "Keine Berechtigung: /"},
        {"/a/", ELOOP, "Ordner nicht lesbar: /a ("},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(FolderErrorText(c.folder, c.error).startsWith(c.text)) << FolderErrorText(c.folder, c.error).toStdString();
}
