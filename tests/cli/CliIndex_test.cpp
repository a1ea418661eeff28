// The index through the headless front end: --update-index, --index and --index-status with
// the index in a cache folder of the test's own.
#include "cli/CliOptions.h"
#include "support/SpawnProgram.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class CliIndex : public ::testing::Test {
protected:
    // XDG_CACHE_HOME points into the test's own `cache` tree, so the index is written there;
    // TearDown puts the saved value back.
    void SetUp() override
    {
        m_saved = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", cache.NativeRoot() + "cache");
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", m_saved); }

    // Runs the program at ZOLV_CLI_PATH with `args` as its arguments and returns its exit code and
    // captured output and error streams.
    static TSpawnResult Cli(const QList<QByteArray> &args)
    {
        QList<QByteArray> all{QByteArray(ZOLV_CLI_PATH)};
        all << args;
        return SpawnProgram(all);
    }

    TempTree cache;
    TempTree t;

private:
    QByteArray m_saved;
};

} // namespace

TEST_F(CliIndex, UpdateSearchAndStatus)
{
    t.File("Rechnung-1.pdf");
    t.File("archiv/2023/rechnung-2.txt", "abc");
    t.File("archiv/bild.png");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const TSpawnResult update = Cli({"--update-index", t.NativeRoot()});
    ASSERT_EQ(update.exitCode, 0) << update.err.constData();
    // Three folders are the root, archiv and archiv/2023; the five entries are Rechnung-1.pdf,
    // archiv, 2023, rechnung-2.txt and bild.png.
    EXPECT_TRUE(update.err.contains("Index aktualisiert: 3 Ordner, 5 Einträge")) << update.err.constData();

    // After a change the index does not know yet, the search still lists what is there.
    t.File("archiv/2023/rechnung-3.txt");
    // Each criteria set runs twice, once walking the tree and once with --index, both sorted by
    // name; exit code and output must match byte for byte, even though rechnung-3.txt is missing
    // from the index.
    for (const QList<QByteArray> &criteria : QList<QList<QByteArray>>{{"-n", "*rechnung*"}, {"-l"}, {"-t", "abc"}}) {
        QList<QByteArray> args = criteria;
        args << "-s" << "name" << t.NativeRoot();
        const TSpawnResult walked = Cli(args);
        const TSpawnResult indexed = Cli(QList<QByteArray>{"--index"} + args);
        EXPECT_EQ(indexed.exitCode, walked.exitCode) << criteria.join(' ').constData();
        EXPECT_EQ(indexed.out, walked.out) << criteria.join(' ').constData();
        EXPECT_FALSE(walked.out.isEmpty());
    }

    const TSpawnResult status = Cli({"--index-status"});
    ASSERT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.contains("  " + t.NativeRoot() + "\n")) << status.out.constData();
    // The status still reports 5 entries, because the index was not updated after rechnung-3.txt
    // was created.
    EXPECT_TRUE(status.out.contains("Einträge: 5\n")) << status.out.constData();
    EXPECT_TRUE(status.out.contains("vor ")) << status.out.constData();
}

TEST_F(CliIndex, WithoutAnIndexTheStatusSaysSoAndASearchWalks)
{
    t.File("rechnung.txt");
    const TSpawnResult status = Cli({"--index-status"});
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.startsWith("Kein Index vorhanden")) << status.out.constData();
    // With no index, --index still finds the file, so its output equals a plain walk: one path per
    // line.
    const TSpawnResult search = Cli({"--index", "-n", "*rechnung*", t.NativeRoot()});
    EXPECT_EQ(search.exitCode, 0);
    EXPECT_EQ(search.out, t.NativeRoot() + "rechnung.txt\n");
}

TEST(CliIndexOptions, TheIndexCommandsTakeTheirFolders)
{
    struct TCase {
        QStringList args;
        bool ok;
        QStringList folders;
    };
    // --update-index takes zero or more folders; --index-status takes none and cannot be combined
    // with --update-index; a search with --index leaves indexFolders empty.
    const TCase cases[] = {
        {{"--update-index"}, true, {}},
        {{"--update-index", "/a", "/b c"}, true, {"/a", "/b c"}},
        {{"--index-status"}, true, {}},
        {{"--index-status", "/a"}, false, {}},
        {{"--update-index", "--index-status"}, false, {}},
        {{"--index", "-n", "*x*", "/a"}, true, {}},
    };
    for (const TCase &c : cases) {
        TCliOptions o;
        QString error;
        EXPECT_EQ(ParseCliOptions(c.args, o, error), c.ok) << c.args.join(' ').toStdString();
        // The folders are checked only for arguments that parse.
        if (c.ok) {
            EXPECT_EQ(o.indexFolders, c.folders) << c.args.join(' ').toStdString();
        }
    }
}
