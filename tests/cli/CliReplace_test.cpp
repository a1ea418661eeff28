// zolvfind-cli --replace, --write and --undo as a script calls them.
#include "cli/CliOptions.h"
#include "support/SpawnProgram.h"
#include "support/Slurp.h"
#include "support/TempTree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Puts the built program's path first and runs it with the given arguments as exact bytes.
TSpawnResult Cli(const QList<QByteArray> &args)
{
    QList<QByteArray> all{QByteArray(ZOLV_CLI_PATH)};
    all += args;
    return SpawnProgram(all);
}

class CliReplace : public ::testing::Test {
protected:
    // a.txt holds "alt" twice with no final newline, sub/b.txt has a capitalised Alt and CRLF, and
    // c.txt lacks the term.
    void SetUp() override
    {
        // Backups of every test in a folder of its own.
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.Root()));
        t.File(u"a.txt"_qs, "alt\nzwei\nalt");
        t.File(u"sub/b.txt"_qs, "Alt und alt\r\n");
        t.File(u"c.txt"_qs, "nichts\n");
    }
    // t is the searched tree, and state holds the backups through XDG_STATE_HOME.
    TempTree t, state;
    // File names are appended straight to this, as in root() + "a.txt", so the root ends in a
    // slash.
    QByteArray root() const { return QFile::encodeName(t.Root()); }
};

TEST_F(CliReplace, ShowsADiffAndChangesNothing)
{
    const TSpawnResult r = Cli({"-t", "alt", "--replace", "neu", "-j1", "-s", "name", root()});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray a = root() + "a.txt";
    // The unified diff names the absolute path after a/ and b/. The no-newline marker follows both
    // the old and the new last line.
    EXPECT_TRUE(r.out.contains("--- a/" + a + "\n+++ b/" + a + "\n@@ -1,3 +1,3 @@\n-alt\n+neu\n zwei\n-alt\n"
                               "\\ No newline at end of file\n+neu\n\\ No newline at end of file\n"))
        << r.out.constData();
    // The CRLF ends of b.txt are kept in the diff lines.
    EXPECT_TRUE(r.out.contains("-Alt und alt\r\n+neu und neu\r\n"));
    // Without --write the file keeps its bytes.
    EXPECT_EQ(Slurp(t.Path(u"a.txt"_qs)), "alt\nzwei\nalt");
    // A term found nowhere gives exit code 1.
    EXPECT_EQ(Cli({"-t", "fehlt", "--replace", "neu", root()}).exitCode, 1);
}

TEST_F(CliReplace, WritesWithJsonAndUndoes)
{
    // --keep-case carries the capital over: Alt becomes Neu, while alt becomes neu.
    const TSpawnResult r = Cli({"-t", "alt", "--replace", "neu", "--keep-case", "--write", "--json", root()});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(Slurp(t.Path(u"a.txt"_qs)), "neu\nzwei\nneu");
    EXPECT_EQ(Slurp(t.Path(u"sub/b.txt"_qs)), "Neu und neu\r\n");
    // Each non-empty line is one replace record. Only a.txt and sub/b.txt match, with 2
    // replacements each.
    qsizetype records = 0;
    for (const QByteArray &line : r.out.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        EXPECT_EQ(o.value(u"type"_qs).toString(), u"replace"_qs);
        EXPECT_TRUE(o.value(u"written"_qs).toBool());
        EXPECT_EQ(o.value(u"count"_qs).toInt(), 2);
        ++records;
    }
    EXPECT_EQ(records, 2);

    // Changes b.txt after the replace, so its backup no longer fits the file.
    t.File(u"sub/b.txt"_qs, "von Hand geändert\n");
    const TSpawnResult undo = Cli({"--undo"});
    // Undo names the changed file and exits 2, yet still restores a.txt and leaves b.txt as
    // changed.
    EXPECT_EQ(undo.exitCode, 2) << undo.err.constData();
    EXPECT_TRUE(undo.err.contains("b.txt: wurde nach dem Ersetzen geändert")) << undo.err.constData();
    EXPECT_EQ(Slurp(t.Path(u"a.txt"_qs)), "alt\nzwei\nalt");
    EXPECT_EQ(Slurp(t.Path(u"sub/b.txt"_qs)), "von Hand geändert\n");
    // A second --undo after the first one exits 1.
    EXPECT_EQ(Cli({"--undo"}).exitCode, 1);
}

TEST_F(CliReplace, AFileThatCannotTakeTheTextFails)
{
    t.File(u"oem.txt"_qs, "alt\n");
    // The file is read as OEM, and the replacement text is one the encoding cannot take.
    const TSpawnResult r = Cli({"-t", "alt", "-e", "oem", "--replace", "€", "--write", "--json", root()});
    EXPECT_EQ(r.exitCode, 2);
    // The JSON record says the file was not written and gives a reason, and the file keeps its
    // bytes.
    EXPECT_TRUE(r.out.contains("\"written\":false,\"skipped\":")) << r.out.constData();
    EXPECT_EQ(Slurp(t.Path(u"oem.txt"_qs)), "alt\n");
}

TEST_F(CliReplace, PatternGroupsAndBadTemplates)
{
    t.File(u"d.txt"_qs, "am 24.12.\n");
    // ${2}/$1 swaps the two groups: "24.12." becomes "12/24".
    EXPECT_EQ(Cli({"-t", "(\\d+)\\.(\\d+)\\.", "--regex", "--replace", "${2}/$1", "--write", root()}).exitCode, 0);
    EXPECT_EQ(Slurp(t.Path(u"d.txt"_qs)), "am 12/24\n");
    // The pattern has one group, so $7 is refused with exit 2 and a message naming group 7.
    const TSpawnResult bad = Cli({"-t", "(x)", "--regex", "--replace", "$7", root()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("Gruppe 7")) << bad.err.constData();
}

TEST(CliReplaceOptions, RefusedCombinations)
{
    // Refused: --write without --replace, --replace with -C, --replace with -l, and --undo with
    // --write.
    const QList<QStringList> refused = {
        {u"--write"_qs, u"."_qs},
        {u"--replace"_qs, u"x"_qs, u"-C"_qs, u"2"_qs, u"."_qs},
        {u"--replace"_qs, u"x"_qs, u"-l"_qs, u"."_qs},
        {u"--undo"_qs, u"--write"_qs},
    };
    for (const QStringList &args : refused) {
        TCliOptions o;
        QString error;
        EXPECT_FALSE(ParseCliOptions(args, o, error)) << qPrintable(args.join(u' '));
        EXPECT_FALSE(error.isEmpty());
    }
    TCliOptions o;
    QString error;
    // An empty value after the equals sign is accepted as the replacement.
    ASSERT_TRUE(ParseCliOptions({u"-t"_qs, u"a"_qs, u"--replace="_qs, u"."_qs}, o, error)) << qPrintable(error);
    EXPECT_EQ(o.replace, QString()); // an empty replacement deletes the matches
    TCliOptions undo;
    // --undo alone parses, with no term or folder given.
    EXPECT_TRUE(ParseCliOptions({u"--undo"_qs}, undo, error)) << qPrintable(error);
}

} // namespace
