/*
 * Runs the content search end to end. MakeContentTest turns a text, an encoding index, a case flag
 * and an encoding context into a content test, which is attached to an entry test. WalkWith runs
 * it over a TempTree, and the relative paths PathRecorder collects are compared. The cases cover
 * the index-to-encoding mapping, a match across a read-block boundary, links, pipes and devices,
 * the OEM, ANSI and UTF-16 pages with and without case, unopenable files, the command-line front
 * end run as a child process, and a cancel callback on a large file. LogCapture counts the error
 * lines the search writes.
 */
#include "content/ContentTest.h"

#include "content/Pages.h"

#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "search/WalkWith.h"
#include "support/Log.h"
#include "support/SpawnProgram.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// U8 gives the UTF-8 bytes of a UTF-16 literal for file contents; W gives the same literal as a
// QString for search terms.
QByteArray U8(const char16_t *s) { return QString::fromUtf16(s).toUtf8(); }
QString W(const char16_t *s) { return QString::fromUtf16(s); }

// Sends every log line into lines for as long as the object lives; the destructor clears the sink
// so later code never writes into a destroyed list.
struct LogCapture {
    QStringList lines;
    LogCapture() { SetLogSink([this](const QString &l) { lines << l; }); }
    ~LogCapture() { SetLogSink(nullptr); }
};

// The files below the tree's root that hold the text; with a content text no folder is a hit.
QStringList RunWithContent(const TempTree &t, const QString &term, int encodingIndex, bool ignoreCase,
                           const TEncodingContext &pages = TEncodingContext::FromLocale())
{
    // Default criteria: the content test set on the next line is what each case varies.
    TEntryTest test{TEntryCriteria{}};
    test.contentTest = MakeContentTest(term, encodingIndex, ignoreCase, pages);
    PathRecorder rec;
    rec.root = t.Root();
    std::vector<QByteArray> queue;
    BuildStartDirectories(t.Root(), queue);
    WalkWith(test, queue, rec, true, false);
    // Sorted so the comparison does not depend on the order in which directories are read.
    rec.hits.sort();
    return rec.hits;
}

} // namespace

// Indices 0 to 4 follow the order of the five encodings; anything outside, such as -1 or 5, falls
// back to ANSI.
TEST(ContentTest, EncodingOfItemIndex)
{
    const int expected[] = {EncodingAnsi, EncodingOem, EncodingMac, EncodingUtf16LE, EncodingUtf16BE};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(EncodingOfItemIndex(i), expected[i]);
    EXPECT_EQ(EncodingOfItemIndex(-1), EncodingAnsi);
    EXPECT_EQ(EncodingOfItemIndex(5), EncodingAnsi);
}

TEST(ContentTest, RunListsExactlyTheFilesHoldingTheText)
{
    TempTree t;
    QByteArray big(65536 + 10, 'x');
    // The needle occupies bytes 65533 to 65538, so the first 64 KiB block holds only "nee" and the
    // next one begins with "dle".
    big.replace(65536 - 3, 6, "needle"); // across the first block boundary
    t.File("big.txt", big);
    t.File("empty.txt");
    t.File("sub/upper.txt", "A NEEDLE here");
    t.File("sub/none.txt", "needl e");
    // 14 bytes: the two-byte UTF-16 LE mark, then six code units, each followed by a zero byte.
    t.File("wide.txt", QByteArray("\xFF\xFE" "n\0e\0e\0d\0l\0e\0", 14));
    t.Link("sub/link.txt", t.Path("big.txt"));
    t.Link("zero", "/dev/zero"); // a device behind a link is never read
    ASSERT_EQ(::mkfifo(QFile::encodeName(t.Path("pipe")).constData(), 0600), 0);

    LogCapture log;
    // Index 0 ignoring case: the link finds big.txt's content again, while none.txt is split by a
    // space and wide.txt has zeros between its letters.
    EXPECT_EQ(RunWithContent(t, "needle", 0, true), QStringList({"big.txt", "sub/link.txt", "sub/upper.txt"}));
    // The pipe and the device are passed over before any attempt to open them, so the
    // opened-file check never has to refuse them with a log line.
    EXPECT_EQ(log.lines, QStringList());
    // With case counting, "A NEEDLE" in upper.txt no longer matches.
    EXPECT_EQ(RunWithContent(t, "needle", 0, false), QStringList({"big.txt", "sub/link.txt"}));
    // Index 3 is UTF-16 LE, which reads only wide.txt's letters; case is ignored, so "NEEDLE"
    // matches.
    EXPECT_EQ(RunWithContent(t, "NEEDLE", 3, true), QStringList({"wide.txt"}));
    // Index 4 reads the same bytes in big-endian order, so no file matches.
    EXPECT_EQ(RunWithContent(t, "needle", 4, true), QStringList());
}

TEST(ContentTest, OemAnsiAndCase)
{
    // Both pages are UTF-8, so ANSI here means plain UTF-8 with no legacy page beside it.
    const TEncodingContext utf8Only = TextPage(CpUtf8);
    TempTree t;
    t.File("oem.txt", "Gr\x81\xE1" "e");
    t.File("utf8.txt", U8(u"Viele Grüße"));
    // The same term finds only the OEM file under index 1 and only the UTF-8 file under index 0.
    EXPECT_EQ(RunWithContent(t, W(u"GRÜßE"), 1, true, utf8Only), QStringList({"oem.txt"}));
    EXPECT_EQ(RunWithContent(t, W(u"GRÜßE"), 0, true, utf8Only), QStringList({"utf8.txt"}));
    EXPECT_EQ(RunWithContent(t, W(u"Grüße"), 0, false, utf8Only), QStringList({"utf8.txt"}));
    EXPECT_EQ(RunWithContent(t, W(u"grüße"), 0, false, utf8Only), QStringList());
}

TEST(ContentTest, UnopenableFilesAreLoggedAndSkipped)
{
    TempTree t;
    const QString path = t.File("a.txt", "needle");
    // One search object is reused across every call below; it keeps its last file open between
    // calls.
    TStreamSearch comp;
    LogCapture log;
    // A missing file gives false and exactly one ERROR line naming it.
    EXPECT_FALSE(FileContainsText(comp, QFile::encodeName(t.Path("gone.txt")), "needle", true, 0));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(" [ERROR] ")) << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[0].contains("gone.txt")) << log.lines[0].toStdString();

    // The file of the last test stays open until the next one.
    EXPECT_TRUE(FileContainsText(comp, QFile::encodeName(path), "needle", true, 0));
    EXPECT_NE(comp.Stream(), nullptr);
    EXPECT_EQ(comp.FileName(), path);
    // A folder gives false without a log line, so the count stays at one.
    EXPECT_FALSE(FileContainsText(comp, QFile::encodeName(t.Root()), "needle", true, 0)); // a folder
    EXPECT_EQ(log.lines.size(), 1);

    // A link to itself cannot be opened by anyone, root included.
    const QString loop = t.Link("loop.txt", t.Path("loop.txt"));
    EXPECT_FALSE(FileContainsText(comp, QFile::encodeName(loop), "needle", true, 0));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[1].contains("loop.txt")) << log.lines[1].toStdString();

    // Without read permission (root reads every file, so only others can see this).
    const QString locked = t.File("locked.txt", "needle");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const bool found = FileContainsText(comp, QFile::encodeName(locked), "needle", true, 0);
    // When run as root the read succeeds, so neither the result nor the log count is checked then.
    if (::geteuid() != 0) {
        EXPECT_FALSE(found);
        EXPECT_EQ(log.lines.size(), 3);
    }
}

TEST(ContentTest, HeadlessFrontEnd)
{
    TempTree t;
    t.File("utf8.txt", U8(u"Viele Grüße aus Köln"));
    t.File("oem.txt", "Gr\x81\xE1" "e");
    // Twelve bytes: the LE mark, then five little-endian units.
    t.File("sub/wide.txt", QByteArray("\xFF\xFE" "G\0r\0\xFC\0\xDF\0" "e\0", 12));
    // Ten bytes of big-endian units with no mark, so only an explicit utf16be encoding reads them.
    t.File("sub/wide-be.txt", QByteArray("\0G\0r\0\xFC\0\xDF\0e", 10));
    t.File("sub/other.txt", "nichts");
    // Appends the root as the last argument and spawns the built CLI. It keeps the non-empty
    // stdout lines with the root prefix removed, sorts them and pairs them with the exit code.
    auto run = [&](QStringList args) {
        args << t.Root();
        QList<QByteArray> argv{QByteArray(ZOLV_CLI_PATH)};
        for (const QString &a : args)
            argv << QFile::encodeName(a);
        const TSpawnResult r = SpawnProgram(argv);
        QStringList lines;
        for (const QByteArray &l : r.out.split('\n'))
            if (!l.isEmpty())
                lines << QString::fromUtf8(l).remove(t.Root());
        lines.sort();
        return std::make_pair(r.exitCode, lines);
    };
    EXPECT_EQ(run({"-t", W(u"GRÜßE")}), std::make_pair(0, QStringList({"utf8.txt"})));
    // -c makes case count, so the upper-case term finds nothing and the exit code is 1.
    EXPECT_EQ(run({"-t", W(u"GRÜßE"), "-c"}), std::make_pair(1, QStringList()));
    EXPECT_EQ(run({"--text", W(u"grüße"), "-e", "oem"}), std::make_pair(0, QStringList({"oem.txt"})));
    EXPECT_EQ(run({"-t", W(u"grüße"), "-e", "utf16le"}), std::make_pair(0, QStringList({"sub/wide.txt"})));
    EXPECT_EQ(run({"-t", W(u"Grüße"), "-c", "--encoding", "utf16be"}),
              std::make_pair(0, QStringList({"sub/wide-be.txt"})));
}

TEST(ContentTest, AnsiFindsOldWindowsFilesBesideUtf8)
{
    // The text page is UTF-8, with Windows-1252 as the legacy page.
    const TEncodingContext legacy = LegacyPage(CpWindows1252);
    TempTree t;
    t.File("alt.txt", "Gr\xF6\xDF" "e und Ma\xDF" "e");
    t.File("neu.txt", U8(u"Größe und Maße"));
    t.File("oem.txt", "Gr\x94\xE1" "e");
    // ANSI checks both pages, so the old single-byte file and the UTF-8 file both match.
    EXPECT_EQ(RunWithContent(t, W(u"GRÖßE"), 0, true, legacy), QStringList({"alt.txt", "neu.txt"}));
    EXPECT_EQ(RunWithContent(t, W(u"Größe"), 0, false, legacy), QStringList({"alt.txt", "neu.txt"}));
    EXPECT_EQ(RunWithContent(t, W(u"größe"), 0, false, legacy), QStringList());
    EXPECT_EQ(RunWithContent(t, W(u"größe"), 1, true, legacy), QStringList({"oem.txt"}));
    // With UTF-8 as the only ANSI page, the Windows-1252 file drops out.
    const TEncodingContext utf8Only = TEncodingContext::FromAnsiCodePageSetting(CpUtf8);
    EXPECT_EQ(RunWithContent(t, W(u"größe"), 0, true, utf8Only), QStringList({"neu.txt"}));
}

TEST(ContentTest, CancelStopsTheSearchOfALargeFile)
{
    TempTree t;
    QByteArray big(8 * 1024 * 1024, 'x');
    big.replace(big.size() - 6, 6, "needle");
    t.File("big.txt", big);
    int asked = 0;
    TEntryTest test{TEntryCriteria{}};
    test.contentTest =
        MakeContentTest("needle", 0, true, TEncodingContext::FromLocale(), nullptr, [&] { return ++asked >= 3; });
    PathRecorder rec;
    std::vector<QByteArray> queue;
    BuildStartDirectories(t.Root(), queue);
    WalkWith(test, queue, rec, true, false);
    EXPECT_TRUE(rec.hits.isEmpty());
    EXPECT_EQ(asked, 3); // asked before the first block and after each: stopped after two of 128
    // Without a cancel the same file is found.
    EXPECT_EQ(RunWithContent(t, "needle", 0, true), QStringList({"big.txt"}));
}
