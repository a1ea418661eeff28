// The printers of zolvfind-cli on their own: hits handed to them as a run hands them over,
// the output read back from memory.
#include "cli/CliPrinters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A stdio stream into memory; Bytes() flushes and returns what was written so far.
class MemoryOut {
public:
    // Members are set up in declaration order, so m_data and m_size get their defaults before
    // open_memstream receives their addresses.
    MemoryOut() : m_file(open_memstream(&m_data, &m_size)) {}
    // The stream is closed first, since closing can still update m_data and m_size, and only then
    // is the buffer freed.
    ~MemoryOut()
    {
        std::fclose(m_file);
        std::free(m_data);
    }
    std::FILE *File() const { return m_file; }
    // fflush brings m_data and m_size up to date, so the copy holds every byte written so far.
    QByteArray Bytes() const
    {
        std::fflush(m_file);
        return QByteArray(m_data, qsizetype(m_size));
    }

private:
    char *m_data = nullptr;
    size_t m_size = 0;
    std::FILE *m_file;
};

// One hit as a run reports it: folder bytes with their trailing slash, name, size, modification
// time in ms and whether it is a folder.
struct THit {
    QByteArray folder;
    QByteArray name;
    qint64 size;
    qint64 mtimeMs;
    bool isFolder = false;
};

// 2021-03-30 12:00 UTC and a day later.
constexpr qint64 kMarch30 = 1617105600000;
constexpr qint64 kDay = 86400000;

// The second folder is not UTF-8, the second name holds a tab and a newline, and the third hit is
// a folder. Sizes are 100, 3000 and 0.
const QList<THit> &Hits()
{
    static const QList<THit> hits{
        {"/srv/a/", "b.txt", 100, kMarch30},
        {"/srv/a/\xff\xfe/", "tab\there\nline", 3000, kMarch30 + kDay},
        {"/srv/a/", "Ordner", 0, kMarch30 - kDay, true},
    };
    return hits;
}

// Runs the hits through a sink made from the arguments; returns what it printed during the
// run and after WriteKeptRows.
struct TPrinted {
    QByteArray duringRun;
    QByteArray total;
    QStringList keptCaptions;
    bool wantsSizeAndTime = false;
};

// /srv is appended as the folder so the arguments parse. The hits go through the sink as a run
// would hand them over, output is captured once after the run and again after WriteKeptRows, and
// the captions the sink kept are collected.
TPrinted Print(const QStringList &args)
{
    TCliOptions options;
    QString error;
    EXPECT_TRUE(ParseCliOptions(args + QStringList{"/srv"}, options, error)) << error.toStdString();
    MemoryOut memory;
    TCliOutput out(memory.File());
    TCliSink sink(options, out);
    TPrinted printed;
    printed.wantsSizeAndTime = sink.WantsSizeAndTime();
    for (const THit &h : Hits()) {
        const THitEntry entry(h.name, h.size, h.mtimeMs);
        // Hit must return true for every hit, which lets the run go on.
        EXPECT_TRUE(sink.Hit(TSearchHit{entry, h.folder, h.isFolder, nullptr}));
    }
    out.Flush();
    // Captured before WriteKeptRows, so this is only what the sink streamed while hits came in.
    printed.duringRun = memory.Bytes();
    sink.WriteKeptRows();
    out.Flush();
    printed.total = memory.Bytes();
    for (const ResultEntry &e : sink.list.Entries())
        printed.keptCaptions << e.caption;
    return printed;
}

// The expected plain output line: folder and name joined as raw bytes, then the end byte, with no
// quoting.
QByteArray PathLine(const THit &h, char end)
{
    return h.folder + h.name + end;
}

// The expected -l row: name, folder, size, type and time separated by tabs. The texts come from
// TRowTexts::MakePlain, so the test does not restate their formatting.
QByteArray ListRow(const THit &h, char end)
{
    const ResultEntry e = TRowTexts::MakePlain(h.name, h.folder, h.isFolder, h.mtimeMs, h.size);
    return h.name + '\t' + h.folder + '\t' + e.sizeText.toUtf8() + '\t' + e.typeText.toUtf8() + '\t' +
           e.timeText.toUtf8() + end;
}

} // namespace

TEST(CliPrinters, HitsAreStreamedOrKeptAsTheOptionsSay)
{
    const QList<THit> &h = Hits();
    const QByteArray paths = PathLine(h[0], '\n') + PathLine(h[1], '\n') + PathLine(h[2], '\n');
    const QByteArray nulPaths = PathLine(h[0], 0) + PathLine(h[1], 0) + PathLine(h[2], 0);
    const QByteArray rows = ListRow(h[0], '\n') + ListRow(h[1], '\n') + ListRow(h[2], '\n');
    // Sizes in descending order, 3000, 100 and 0, with NUL ends because the case also gives -0.
    const QByteArray bySizeDown = ListRow(h[1], 0) + ListRow(h[0], 0) + ListRow(h[2], 0);
    // b.txt, Ordner, then the tab name: a case-insensitive order, since byte order would put
    // Ordner first.
    const QByteArray byName = PathLine(h[0], '\n') + PathLine(h[2], '\n') + PathLine(h[1], '\n');
    struct Case {
        const char *name;
        QStringList args;
        QByteArray duringRun, total;
        bool wantsSizeAndTime;
        int kept;
    };
    // A case with -s prints nothing during the run, keeps all 3 hits and writes them at
    // WriteKeptRows. A case with -C keeps the hits but the sink prints nothing, not even at the
    // end.
    const Case cases[] = {
        {"paths as found, exact bytes", {}, paths, paths, false, 0},
        {"paths ended by NUL", {"-0"}, nulPaths, nulPaths, false, 0},
        {"list rows as found", {"-l"}, rows, rows, true, 0},
        {"sorted rows only at the end", {"-l", "-0", "-s", "size", "-r"}, {}, bySizeDown, true, 3},
        {"sorted paths", {"-s", "name"}, {}, byName, true, 3},
        {"found lines: hits kept, never printed", {"-C", "1", "-l", "-s", "date"}, {}, {}, true, 3},
    };
    for (const Case &c : cases) {
        const TPrinted p = Print(c.args);
        EXPECT_EQ(p.duringRun, c.duringRun) << c.name;
        EXPECT_EQ(p.total, c.total) << c.name;
        EXPECT_EQ(p.wantsSizeAndTime, c.wantsSizeAndTime) << c.name;
        EXPECT_EQ(p.keptCaptions.size(), c.kept) << c.name;
    }
    // -C keeps the list in the order asked for, the order its found lines come in.
    EXPECT_EQ(Print({"-C", "0", "-s", "date", "-r"}).keptCaptions,
              (QStringList{QStringLiteral("tab\there\nline"), "b.txt", "Ordner"}));
}

namespace {
// A listed line with its occurrences as byte ranges.
TFoundLine Found(qint64 number, QByteArrayView text, const std::vector<TTextRange> &occurrences = {})
{
    // length is set to the text's full size, and occurrences are byte ranges into the text.
    TFoundLine line;
    line.number = number;
    line.text = text;
    line.occurrences = occurrences;
    line.length = text.size();
    return line;
}
} // namespace

TEST(CliPrinters, FoundLinesUnderTheirFilesHeader)
{
    MemoryOut memory;
    TCliOutput out(memory.File());
    // false: occurrences are not counted.
    TPreviewPrinter plain(out, false, TEncodingContext::FromLocale());
    // The header is the file's exact bytes followed by a colon and a newline.
    EXPECT_TRUE(plain.FileStarted(QByteArray("/srv/\xff/a.txt")));
    EXPECT_TRUE(plain.FoundLine(Found(3, "Zolv und zolv", {{0, 4}, {9, 13}})));
    EXPECT_TRUE(plain.FoundLine(Found(12, "Größe")));
    EXPECT_TRUE(plain.FoundLine(Found(1234567, "x")));
    EXPECT_EQ(plain.occurrences, 0) << "counted only when asked";
    // Line numbers are right-aligned to a width of 6, then ": ". A 7-digit number such as 1234567
    // keeps all its digits and simply takes more room.
    EXPECT_EQ(memory.Bytes(), QByteArray("/srv/\xff/a.txt:\n     3: Zolv und zolv\n    12: Größe\n1234567: x\n"));

    MemoryOut counted;
    TCliOutput countedOut(counted.File());
    TPreviewPrinter counting(countedOut, true, TEncodingContext::FromLocale());
    counting.FileStarted("/a");
    // Two adjacent ranges in one line count as two, and a line without ranges counts none: 2 + 0 +
    // 1 = 3.
    counting.FoundLine(Found(1, "zolvzolv zol", {{0, 4}, {4, 8}}));
    counting.FoundLine(Found(2, "nichts"));
    counting.FoundLine(Found(3, "Zolv", {{0, 4}}));
    EXPECT_EQ(counting.occurrences, 3);
    EXPECT_EQ(counted.Bytes(), QByteArray("/a:\n     1: zolvzolv zol\n     2: nichts\n     3: Zolv\n"));
}

// Names on a terminal as ls shows them there: only names with control characters or bytes that
// are not UTF-8 are quoted, each such run as $'...' between single-quoted plain runs.
TEST(TerminalQuoting, ControlCharactersAsLsShowsThem)
{
    // Each case gives a name and how it must look on a terminal.
    struct Case {
        QByteArray name;
        QByteArray shown;
    } const cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"Straße \xe2\x82\xac.txt", "Straße \xe2\x82\xac.txt"},
        {"a\x1b]0;x\x07" "b", "'a'$'\\033'']0;x'$'\\a''b'"},
        {"\x1b[2J", "$'\\033''[2J'"},
        {"tab\there\n", "'tab'$'\\t''here'$'\\n'"},
        {"it's\x7f", "'it'\\''s'$'\\177'"},
        {"'\x01", "\\'$'\\001'"},
        {"c1\xc2\x9b" "x", "'c1'$'\\302\\233''x'"},
        {"caf\xe9\x01\x02", "'caf'$'\\351\\001\\002'"},
    };
    // A single quote inside a plain run closes the run, adds \' and reopens it: it's becomes
    // 'it'\''s'. A name that starts with a quote begins with \' directly.
    for (const Case &c : cases) {
        MemoryOut mem;
        {
            // true turns quoting on. The block destroys the output before the bytes are read.
            TCliOutput out(mem.File(), true);
            out.WriteName(c.name);
        }
        EXPECT_EQ(mem.Bytes(), c.shown) << c.name.toHex().constData();
        MemoryOut raw;
        {
            // With quoting off, the very same name must come out byte for byte.
            TCliOutput out(raw.File(), false);
            out.WriteName(c.name);
        }
        EXPECT_EQ(raw.Bytes(), c.name);
    }
}
