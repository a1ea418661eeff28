// Exclusion masks: a file so named is neither listed nor read; a folder so named is neither
// listed nor entered, with all that lies below it.
#include "search/RunSearch.h"
#include "support/Errors.h"
#include "support/Log.h"
#include "support/TempTree.h"

#include <algorithm>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct TPathSink : TSearchSink {
    QString root;
    QStringList hits;
    bool Hit(const TSearchHit &hit) override
    {
        // The hit path is native bytes; it is decoded and the root prefix cut off, so hits compare
        // as paths below the start folder.
        hits << QFile::decodeName(hit.Path()).mid(root.size());
        return true;
    }
};

// The criteria are taken by value, so setting `path` leaves the caller's copy untouched.
QStringList Hits(const TempTree &t, TSearchCriteria c, int threads)
{
    c.path = t.Root();
    TPathSink sink;
    sink.root = t.Root();
    // Runs the full search with the locale's encoding on the given number of threads.
    RunSearch(c, TEncodingContext::FromLocale(), sink, threads);
    sink.hits.sort();
    return sink.hits;
}

} // namespace

TEST(Exclusion, LeavesOutFilesAndWholeSubtrees)
{
    TempTree t;
    t.File("a.txt", "needle");
    t.File("a.bak", "needle");
    t.File("src/main.cpp", "needle");
    t.File("src/.git/config", "needle");
    t.File(".git/HEAD", "needle");
    t.File(".git/objects/deep/x.txt", "needle");
    t.File("keep/.gitignore", "needle");
    struct Case {
        const char *name;
        const char *exclude;
        const char *term;
        QStringList hits;
    };
    // With an empty term, folders are listed too; with "needle" only the files are, since folders
    // have no content. Unlike the name field, an empty element in the exclusion list is skipped
    // and the masks after it still apply (".git" after ";;"). "git" and "*.tx" fit no name because
    // a mask must fit a whole name. "A.*;SRC" removes `a.txt`, `a.bak` and the whole `src` tree
    // regardless of ASCII case.
    const Case cases[] = {
        {"nothing left out", "", "", {".git", ".git/HEAD", ".git/objects", ".git/objects/deep",
                                      ".git/objects/deep/x.txt", "a.bak", "a.txt", "keep", "keep/.gitignore", "src",
                                      "src/.git", "src/.git/config", "src/main.cpp"}},
        {"a folder at every depth", ".git", "", {"a.bak", "a.txt", "keep", "keep/.gitignore", "src", "src/main.cpp"}},
        {"files and folders, blanks and empty elements", " *.bak ;; .git ", "needle",
         {"a.txt", "keep/.gitignore", "src/main.cpp"}},
        {"masks fit whole names", "git;*.tx", "needle",
         {".git/HEAD", ".git/objects/deep/x.txt", "a.bak", "a.txt", "keep/.gitignore", "src/.git/config",
          "src/main.cpp"}},
        {"case of ASCII letters", "A.*;SRC", "needle",
         {".git/HEAD", ".git/objects/deep/x.txt", "keep/.gitignore"}},
    };
    // The same cases on one and on three threads must give identical hits.
    for (int threads : {1, 3})
        for (const Case &c : cases) {
            TSearchCriteria criteria;
            criteria.excludeNames = QString::fromUtf8(c.exclude);
            criteria.term = QString::fromUtf8(c.term);
            EXPECT_EQ(Hits(t, criteria, threads), c.hits) << c.name << " on " << threads << " threads";
        }
}

// An excluded file is never opened: a dangling link that the content test would report in the
// log passes silently once its name is left out.
TEST(Exclusion, ExcludedFileIsNotRead)
{
    TempTree t;
    // The link points at a missing target, so opening it for the content test fails.
    t.Link("gone.txt", QStringLiteral("/nonexistent/target"));
    for (const char *exclude : {"", "gone*"}) {
        QStringList log;
        // The capture holds a reference to the local `log`. The sink is reset after each run so it
        // never outlives that list.
        SetLogSink([&](const QString &line) { log << line; });
        TSearchCriteria c;
        // A non-empty term makes the search read file contents, which is what opens the link.
        c.term = QStringLiteral("x");
        c.excludeNames = QString::fromLatin1(exclude);
        Hits(t, c, 1);
        SetLogSink({});
        // Without exclusion the failed open leaves exactly one log line; with "gone*" the file is
        // never opened and nothing is logged.
        EXPECT_EQ(log.size(), *exclude ? 0 : 1) << exclude;
    }
}

TEST(Exclusion, InvalidMaskEndsTheRun)
{
    TempTree t;
    t.File("a.txt");
    for (int threads : {1, 2}) {
        TSearchCriteria c;
        c.excludeNames = QStringLiteral("[abc");
        // Without a throw the test fails explicitly; with one, the message must name the trimmed
        // mask and position 5, one past the end of the four-character "[abc".
        try {
            Hits(t, c, threads);
            ADD_FAILURE() << "no error on " << threads << " threads";
        } catch (const EZolvError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'[abc' ist eine ungültige Maske für (5)"));
        }
    }
}

// Masks with a slash: folders only, any depth, the path below the start folder, the whole path.
TEST(Exclusion, MasksWithASlashLookAtFoldersAndPaths)
{
    TempTree t;
    t.File("node_modules/a.js");
    t.File("src/node_modules");          // a file of that name
    t.File("sub/node_modules/b.js");
    t.File("x/sub/node_modules/c.js");
    t.File("x/deep/er/build/d.o");
    t.File("ab/c.txt");
    // The root ends with a separator, so appending "ab/c.txt" forms a full path and
    // `mid(root.size())` yields relative ones.
    const QString root = t.Root();
    struct Case {
        const char *name;
        QString exclude;
        QStringList gone; // the entries left out besides everything below a left-out folder
    };
    const Case cases[] = {
        {"a trailing slash: folders only", "node_modules/",
         {"node_modules", "sub/node_modules", "x/sub/node_modules"}},
        {"**/ in front: at any depth, files too", "**/node_modules",
         {"node_modules", "src/node_modules", "sub/node_modules", "x/sub/node_modules"}},
        {"a slash inside: the path below the start", "sub/node_modules", {"sub/node_modules"}},
        {"segments fit whole names", "su/node_modules;sub/node_module", {}},
        {"* stays within a segment", "*/node_modules", {"src/node_modules", "sub/node_modules"}},
        {"** in the middle", "x/**/build/", {"x/deep/er/build"}},
        {"** matching no folder", "x/**/sub", {"x/sub"}},
        {"a leading slash: the whole path", root + "ab/c.txt; " + root + "x/deep/", {"ab/c.txt", "x/deep"}},
        {"a relative mask never fits from the root", root.mid(1) + "ab", {}},
    };
    TSearchCriteria all;
    // One unfiltered run gives every entry; each case's expectation is that list minus its `gone`
    // entries and anything below them.
    const QStringList everything = Hits(t, all, 1);
    for (int threads : {1, 3})
        for (const Case &c : cases) {
            QStringList expected;
            for (const QString &hit : everything) {
                const bool gone = std::any_of(c.gone.begin(), c.gone.end(), [&](const QString &g) {
                    // The added slash stops a prefix such as "x/deep" from also removing a sibling
                    // like "x/deeper".
                    return hit == g || hit.startsWith(g + QLatin1Char('/'));
                });
                if (!gone)
                    expected << hit;
            }
            TSearchCriteria criteria;
            criteria.excludeNames = c.exclude;
            EXPECT_EQ(Hits(t, criteria, threads), expected) << c.name << " on " << threads << " threads";
        }
}
