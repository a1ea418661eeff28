#include "content/Pages.h"
#include "content/Encodings.h"
#include "preview/FoundLines.h"
#include "content/RegexMatcher.h"
#include "support/Log.h"
#include "support/TempTree.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <random>
#include <sys/stat.h>

namespace {

// Folds bytes as the rule reads: a two-byte UTF-8 character by ICU's simple case folding, an
// ASCII letter to its small form, every other byte as it is. (The tests' texts hold no other
// characters, and these keep their length when folded.)
QByteArray RefFold(QByteArrayView text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const unsigned char b = uchar(text[i]);
        const unsigned char next = i + 1 < text.size() ? uchar(text[i + 1]) : 0;
        if (b >= 0xC2 && b <= 0xDF && next >= 0x80 && next <= 0xBF) {
            const UChar32 f = u_foldCase(UChar32((b & 0x1F) << 6 | (next & 0x3F)), U_FOLD_CASE_DEFAULT);
            out += QString(QChar(char16_t(f))).toUtf8();
            ++i;
            continue;
        }
        out += char(b >= 'A' && b <= 'Z' ? b + 32 : b);
    }
    return out;
}

QString RefFoldText(const QString &text)
{
    QString out;
    for (QChar ch : text)
        out += QChar(char16_t(u_foldCase(UChar32(ch.unicode()), U_FOLD_CASE_DEFAULT)));
    return out;
}

// ---- The scan exactly as the rules read, with no shortcut: the whole file split into
// lines byte by byte, the listed numbers as a list searched from its start, the recent lines
// as a list of copies. Each listed line is described with its occurrences and whether it
// is a context line. ----
struct Reference {
    QByteArray term;
    bool ignoreCase = false;
    int n = 0;
    // The text in the legacy page's form: a line whose bytes, read in that page and folded
    // character by character, hold the folded text is found too.
    QString legacyText;
    int legacyPage = 0;
    qsizetype lineBytes = maxFoundLineBytes; // the most bytes of a line that are listed

    QByteArrayList output;
    QList<qint64> listed;
    QByteArrayList recent;
    qint64 lastFound = 0;

    QString Read(const QByteArray &t) const
    {
        QString read;
        for (char b : t)
            read.append(QChar((*SingleByteTable(legacyPage))[uchar(b)]));
        return read;
    }

    // The occurrences in any capitalisation, in either form, leftmost first, no overlap.
    QByteArray Marks(const QByteArray &t) const
    {
        const QByteArray hay = RefFold(t), needle = RefFold(term);
        const QString legacyHay = legacyText.isEmpty() ? QString() : RefFoldText(Read(t));
        const QString legacyNeedle = RefFoldText(legacyText);
        QByteArray out;
        for (qsizetype at = 0; at < t.size();) {
            const qsizetype a = needle.isEmpty() ? -1 : hay.indexOf(needle, at);
            const qsizetype b = legacyNeedle.isEmpty() ? -1 : legacyHay.indexOf(legacyNeedle, at);
            if (a < 0 && b < 0)
                break;
            const bool takeA = a >= 0 && (b < 0 || a <= b);
            const qsizetype start = takeA ? a : b;
            const qsizetype end = start + (takeA ? needle.size() : legacyNeedle.size());
            out += " [" + QByteArray::number(start) + "," + QByteArray::number(end) + ")";
            at = end;
        }
        return out;
    }

    void AddFoundLine(qint64 number, const QByteArray &t, bool withContext)
    {
        if (withContext && n >= 1) {
            for (int k = n; k >= 1; --k) {
                if (number - k >= 1 && !listed.contains(number - k))
                    AddFoundLine(number - k, recent[recent.size() - k], false);
            }
        }
        // What is kept of the line is shown without its NUL bytes.
        const QByteArray keptRaw = t.left(lineBytes);
        QByteArray kept = keptRaw;
        kept.replace(QByteArray(1, '\0'), QByteArray());
        const qsizetype length = t.size() - (keptRaw.size() - kept.size());
        output.append(QByteArray::number(number).rightJustified(6, ' ') + ": " + kept + " |" + Marks(kept) +
                      (withContext ? "" : " context") +
                      (keptRaw.size() < t.size() ? " shortened " + QByteArray::number(length) : QByteArray()));
        listed.append(number);
    }

    void Line(qint64 number, const QByteArray &t)
    {
        const QByteArray hay = ignoreCase ? RefFold(t) : t;
        bool found = !term.isEmpty() && hay.contains(ignoreCase ? RefFold(term) : term);
        if (!found && !legacyText.isEmpty()) {
            const QString read = Read(t);
            found = ignoreCase ? RefFoldText(read).contains(RefFoldText(legacyText)) : read.contains(legacyText);
        }
        if (found && !listed.contains(number))
            AddFoundLine(number, t, true);
        if (found)
            lastFound = number;
        recent.append(t);
        if (recent.size() > n)
            recent.removeFirst();
        if (!found && lastFound > 0 && n > 0 && number <= lastFound + n && !listed.contains(number))
            AddFoundLine(number, t, false);
    }

    QByteArrayList Scan(const QByteArray &content)
    {
        qint64 number = 1;
        bool prevCR = false, taken = false;
        QByteArray line;
        for (const char b : content) {
            if (b == '\r' || (b == '\n' && !prevCR)) {
                Line(number++, line);
                line.clear();
                taken = false;
            } else if (b != '\n') {
                taken = true;
                line.append(b);
            }
            prevCR = b == '\r';
        }
        if (taken)
            Line(number, line);
        return output;
    }
};

// A listed line as the reference describes it.
QByteArray Describe(const TFoundLine &line)
{
    QByteArray out = FormatFoundLine(line.number, line.text) + " |";
    for (const TTextRange &r : line.occurrences)
        out += " [" + QByteArray::number(r.begin) + "," + QByteArray::number(r.end) + ")";
    return out + (line.context ? " context" : "") +
           (line.shortened ? " shortened " + QByteArray::number(line.length) : QByteArray());
}

struct TDescribingSink : TFoundLineSink {
    QByteArrayList lines;
    void FoundLine(const TFoundLine &line) override { lines.append(Describe(line)); }
};

QByteArrayList Describe(const QString &path, const TFoundLinesScan &scan)
{
    TDescribingSink sink;
    CollectFoundLines(QFile::encodeName(path), scan, sink);
    return sink.lines;
}

QByteArrayList Scan(const QString &path, const QByteArray &term, int n, bool ignoreCase = false,
                    const bool *cancel = nullptr)
{
    TFoundLinesScan scan;
    scan.text = QString::fromUtf8(term);
    scan.encodings = TextPage(CpUtf8);
    scan.context = n;
    scan.ignoreCase = ignoreCase;
    scan.cancel = cancel;
    return CollectFoundLines(QFile::encodeName(path), scan);
}

// The numbers of the output lines.
QList<int> Numbers(const QByteArrayList &lines)
{
    QList<int> numbers;
    for (const QByteArray &l : lines)
        numbers << l.left(6).trimmed().toInt();
    return numbers;
}

QByteArray NumberedLines(int count, const QList<int> &withTerm)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "line " + QByteArray::number(i) + (withTerm.contains(i) ? " NEEDLE" : "") + "\n";
    return text;
}

} // namespace

TEST(FoundLines, FormatAndBlockSize)
{
    EXPECT_EQ(FormatFoundLine(5, "abc"), QByteArray("     5: abc"));
    EXPECT_EQ(FormatFoundLine(999999, ""), QByteArray("999999: "));
    EXPECT_EQ(FormatFoundLine(1234567, "x"), QByteArray("1234567: x"));
    EXPECT_EQ(FoundLinesBlockSize(0, 7), 0);
    EXPECT_EQ(FoundLinesBlockSize(120480, 7), 120480);
    EXPECT_EQ(FoundLinesBlockSize(300000, 7), 120477);
    EXPECT_EQ(FoundLinesBlockSize(300000, 1), 120480);
}

TEST(FoundLines, ContextBeforeAndAfterMerges)
{
    TempTree t;
    struct Case { int lines; QList<int> found; int n; QList<int> listed; };
    const Case cases[] = {
        {6, {1}, 3, {1, 2, 3, 4}},          // nothing before line 1
        {12, {5, 8}, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, // overlapping contexts appear once
        {6, {2}, 2, {1, 2, 3, 4}},
        {6, {6}, 2, {4, 5, 6}},              // nothing after the last line
        {6, {2, 3}, 0, {2, 3}},
        {20, {3, 15}, 1, {2, 3, 4, 14, 15, 16}},
    };
    for (const Case &c : cases) {
        const QString path = t.File("f.txt", NumberedLines(c.lines, c.found));
        const QByteArrayList out = Scan(path, "NEEDLE", c.n);
        EXPECT_EQ(Numbers(out), c.listed) << c.lines << " lines, N=" << c.n;
    }
    const QByteArrayList out = Scan(t.File("g.txt", NumberedLines(4, {2})), "NEEDLE", 1);
    EXPECT_EQ(out, (QByteArrayList{"     1: line 1", "     2: line 2 NEEDLE", "     3: line 3"}));
}

TEST(FoundLines, LineEndsAndTheLastLine)
{
    TempTree t;
    struct Case { QByteArray content; int n; QByteArrayList expected; };
    const Case cases[] = {
        // The last line without a line end is listed in full with its own number.
        {"a\nb\nxx NEEDLE yy", 0, {"     3: xx NEEDLE yy"}},
        // A final line end yields no empty line after it.
        {"a\nNEEDLE\n", 2, {"     1: a", "     2: NEEDLE"}},
        // CR, LF and CR LF each end one line; LF CR is two line ends.
        {"NEEDLE\r\nb\rc\nd\n\re", 5, {"     1: NEEDLE", "     2: b", "     3: c", "     4: d", "     5: ", "     6: e"}},
        // NUL bytes part a text as the content test sees it; a listed line shows without
        // them, and between CR and LF they make two line ends.
        {QByteArray("N\0E\0E\0D\0L\0E\0\r\0\n\0x\0", 18), 2, {}},
        {QByteArray("NEEDLE\0x\r\0\ny", 12), 2, {"     1: NEEDLEx", "     2: ", "     3: y"}},
        {"", 2, {}},
    };
    for (const Case &c : cases) {
        const QString path = t.File("f.txt", c.content);
        EXPECT_EQ(Scan(path, "NEEDLE", c.n), c.expected) << c.content.toStdString();
    }
}

TEST(FoundLines, CaseIsFoldedOnlyWhenAsked)
{
    TempTree t;
    const QString path = t.File("f.txt", "needle one\nNeEdLe two\nNEEDLE three\n");
    EXPECT_EQ(Numbers(Scan(path, "NEEDLE", 0)), QList<int>{3});
    EXPECT_EQ(Numbers(Scan(path, "needle", 0, true)), (QList<int>{1, 2, 3}));
    // The output keeps the line's own spelling.
    EXPECT_EQ(Scan(path, "needle", 0, true).at(1), QByteArray("     2: NeEdLe two"));
}

TEST(FoundLines, LinesAndTermsAcrossBlockEdgesAreWhole)
{
    // 300,000 bytes and a 7-byte term: blocks of 120477 bytes.
    TempTree t;
    QByteArray content(300000, 'x');
    for (qsizetype i = 100; i < content.size(); i += 100)
        content[i] = '\n';
    // Line 1205 runs from 120401 to 120499 and crosses the edge at 120477.
    content.replace(120410, 7, "SEVEN7A"); // before the edge
    content.replace(120473, 7, "SEVEN7B"); // across it
    content.replace(120480, 7, "SEVEN7C"); // after it
    const QString path = t.File("big.txt", content);
    const QByteArray line1205 = "  1205: " + content.mid(120401, 99);
    for (const QByteArray term : {"SEVEN7A", "SEVEN7B", "SEVEN7C"}) {
        EXPECT_EQ(Scan(path, term, 0), QByteArrayList{line1205}) << term.toStdString();
        EXPECT_EQ(Numbers(Scan(path, term, 1)), (QList<int>{1204, 1205, 1206})) << term.toStdString();
    }
    // A CR LF pair parted by the edge is one line end.
    QByteArray pair(120479, 'y');
    pair += "\r\nNEEDLE\n";
    EXPECT_EQ(Scan(t.File("pair.txt", pair), "NEEDLE", 0), QByteArrayList{"     2: NEEDLE"});
}

TEST(FoundLines, LicenseLogWithATermOnEveryBlockEdge)
{
    // A log whose term lies across block edges again and again: every line holding it is
    // listed once, with the places of its occurrences.
    TempTree t;
    QByteArray content;
    int expected = 0;
    for (int i = 0; content.size() < 1000000; ++i) {
        const qsizetype room = (content.size() / 120477 + 1) * 120477 - content.size();
        if (room > 3 && room < 60) {
            // "License" starts three bytes before the edge.
            content += QByteArray(room - 3, 'p') + "License text\n";
            ++expected;
            continue;
        }
        content += i % 7 ? QByteArray("eine Zeile ohne Begriff\n") : QByteArray("MIT License, Zeile\n");
        expected += i % 7 ? 0 : 1;
    }
    TFoundLinesScan scan;
    scan.text = QStringLiteral("License");
    const QByteArrayList lines = Describe(t.File("log.txt", content), scan);
    EXPECT_EQ(lines.size(), expected);
    for (const QByteArray &line : lines) {
        const qsizetype at = line.indexOf("License") - 8;
        EXPECT_TRUE(line.endsWith(" | [" + QByteArray::number(at) + "," + QByteArray::number(at + 7) + ")"))
            << line.toStdString();
    }
}

TEST(FoundLines, UnreadableEntriesAreLoggedAndLeaveNoLines)
{
    TempTree t;
    t.Folder("dir");
    const QByteArray fifo = QFile::encodeName(t.Path("fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    QStringList log;
    SetLogSink([&](const QString &line) { log << line; });
    TFoundLinesScan scan;
    scan.text = QStringLiteral("x");
    for (const char *name : {"missing", "dir", "fifo"})
        EXPECT_TRUE(CollectFoundLines(QFile::encodeName(t.Path(name)), scan).isEmpty()) << name;
    SetLogSink({});
    ASSERT_EQ(log.size(), 3);
    for (const QString &line : log)
        EXPECT_TRUE(line.contains(QStringLiteral("[ERROR]"))) << line.toStdString();
    EXPECT_TRUE(log[0].contains(t.Path("missing")));
}

TEST(FoundLines, CancelEndsTheScan)
{
    TempTree t;
    const QString path = t.File("f.txt", NumberedLines(10, {1, 5}));
    const bool cancel = true;
    EXPECT_TRUE(Scan(path, "NEEDLE", 2, false, &cancel).isEmpty());
}

TEST(FoundLines, AgreesWithPlainReferenceOnRandomFiles)
{
    TempTree t;
    std::mt19937 rng(1080);
    // Few distinct bytes, so terms occur often and every kind of line end meets every other.
    // 0xE4 and 0xC4 are ä and Ä in Windows-1252, the legacy page of the two-form rounds.
    const char text[] = {'a', 'b', 'A', 'B', 'x', char(0xC3), char(0xA4), char(0x84), char(0xE4), char(0xC4)};
    const char lineEnds[] = {'\r', '\n', '\0'};
    const QByteArray terms[] = {"ab", "aB", "b", "abxab", "xa\xc3\xa4", "ABABABA", "\xc3\xa4", "a\xc3\x84"};
    // Texts with a form in Windows-1252 too (the UTF-8 form is their UTF-8 bytes).
    const QString legacyTexts[] = {QString::fromUtf8("ä"), QString::fromUtf8("aÄb"), QString::fromUtf8("Ãä"),
                                   QString::fromUtf8("xä")};
    int listedLines = 0, legacyLines = 0, shortenedLines = 0;
    for (int round = 0; round < 60; ++round) {
        // Mostly single blocks, some files over several blocks; every third round reads in
        // tiny blocks and keeps at most a few bytes of a line, so that block edges fall
        // inside lines, terms and CR LF pairs, and long lines run over many blocks.
        const bool big = round % 6 == 0;
        const bool tiny = round % 3 == 1;
        const qsizetype size = big ? 120000 + qsizetype(rng() % 250000) : qsizetype(rng() % 3000);
        QByteArray content(size, 'x');
        // How often a line end appears (per 200 bytes); long lines in big files keep the
        // reference's linear list of listed numbers quick enough.
        const unsigned lineEndWeight = big ? 1 + rng() % 3 : 1 + rng() % 60;
        // Half the files hold no NUL byte at all: blocks without one take the fast path.
        const unsigned endKinds = round % 2 ? 3 : 2;
        for (char &c : content)
            c = rng() % 200 < lineEndWeight ? lineEnds[rng() % endKinds] : text[rng() % sizeof text];
        const QString path = t.File("r.bin", content);
        const qsizetype readSize = tiny ? 1 + qsizetype(rng() % 16) : 0;
        const qsizetype lineBytes = tiny ? 1 + qsizetype(rng() % 40) : 0;
        auto check = [&](Reference &ref, TFoundLinesScan &scan, const std::string &what) {
            scan.readSize = readSize;
            scan.lineBytes = lineBytes;
            if (lineBytes)
                ref.lineBytes = lineBytes;
            const QByteArrayList expected = ref.Scan(content);
            const QByteArrayList actual = Describe(path, scan);
            EXPECT_EQ(actual, expected) << "round " << round << " " << what << " N " << ref.n << " ignoreCase "
                                        << ref.ignoreCase << " read " << readSize << " keep " << lineBytes;
            for (const QByteArray &line : actual)
                shortenedLines += line.contains(" shortened ");
            return int(actual.size());
        };
        for (const QByteArray &term : terms) {
            for (bool ignoreCase : {false, true}) {
                Reference ref;
                ref.term = term;
                ref.ignoreCase = ignoreCase;
                ref.n = int(rng() % 11);
                TFoundLinesScan scan;
                scan.text = QString::fromUtf8(term);
                scan.encodings = TextPage(CpUtf8);
                scan.context = ref.n;
                scan.ignoreCase = ignoreCase;
                listedLines += check(ref, scan, "term " + term.toStdString());
            }
        }
        // The two-form search: UTF-8 and the Windows-1252 form of the text.
        for (const QString &text : legacyTexts) {
            for (bool ignoreCase : {false, true}) {
                Reference ref;
                ref.term = text.toUtf8();
                ref.ignoreCase = ignoreCase;
                ref.n = int(rng() % 11);
                ref.legacyText = text;
                ref.legacyPage = CpWindows1252;
                TFoundLinesScan scan;
                scan.text = text;
                scan.encodings = LegacyPage(CpWindows1252);
                scan.context = ref.n;
                scan.ignoreCase = ignoreCase;
                legacyLines += check(ref, scan, "legacy text " + text.toStdString());
            }
        }
    }
    EXPECT_GT(listedLines, 10000);
    EXPECT_GT(legacyLines, 1000);
    EXPECT_GT(shortenedLines, 100);
}

namespace {

// A file of lines of filler in which the term stands only now and then: most lines hold no
// occurrence, so that the scan passes over them and only counts them.
QByteArray SparseLines(std::mt19937 &rng, const QByteArrayList &terms, unsigned termPercent)
{
    const char filler[] = {'x', 'y', ' ', 'A', 'd', '\0'};
    const char *ends[] = {"\n", "\r\n", "\r", "\n\n"};
    QByteArray content;
    const int lines = int(rng() % 400);
    for (int i = 0; i < lines; ++i) {
        const qsizetype length = rng() % 10 == 0 ? qsizetype(rng() % 3000) : qsizetype(rng() % 80);
        QByteArray line(length, 'x');
        for (char &c : line)
            c = filler[rng() % sizeof filler];
        if (rng() % 100 < termPercent)
            line.insert(qsizetype(rng() % (length + 1)), terms[qsizetype(rng() % terms.size())]);
        content += line;
        if (rng() % 50 != 0 || i + 1 < lines) // now and then the last line has no line end
            content += ends[rng() % 4];
    }
    return content;
}

} // namespace

TEST(FoundLines, LinesPassedOverAreCountedAsThePlainScanCountsThem)
{
    TempTree t;
    std::mt19937 rng(4242);
    int listed = 0;
    for (int round = 0; round < 300; ++round) {
        const QByteArray content = SparseLines(rng, {"Nadel", "nADEL", "Na\r"}, 1 + rng() % 8);
        const QString path = t.File("s.txt", content);
        Reference ref;
        ref.term = "Nadel";
        ref.ignoreCase = round % 2;
        ref.n = int(rng() % 11);
        TFoundLinesScan scan;
        scan.text = QStringLiteral("Nadel");
        scan.encodings = TextPage(CpUtf8);
        scan.context = ref.n;
        scan.ignoreCase = ref.ignoreCase;
        // Small reads put block edges between the lines passed over and the found ones.
        if (round % 3 == 0) {
            scan.readSize = 1 + qsizetype(rng() % 200);
            scan.lineBytes = 1 + qsizetype(rng() % 100);
            ref.lineBytes = scan.lineBytes;
        }
        const QByteArrayList expected = ref.Scan(content);
        ASSERT_EQ(Describe(path, scan), expected) << "round " << round << " N " << ref.n << " read " << scan.readSize;
        listed += int(expected.size());
    }
    EXPECT_GT(listed, 3000);
}

TEST(FoundLines, PatternLinesFoundFirstInTheBlockAreTheLinesEachLineFinds)
{
    // The scan that asks the pattern where its next line is against the one that gives it
    // every line: the same lines, numbers and marks.
    TempTree t;
    std::mt19937 rng(77);
    const TLineDecoding decoding = LineDecodingOf(EncodingAnsi, TextPage(CpUtf8));
    const char *patterns[] = {"Nadel", "^x", "y$", "N.d", "^$", "\\bdA\\b", "x{5,}", "(?:Na|A d)"};
    for (const char *pattern : patterns) {
        auto regex = std::make_shared<const TRegex>(QString::fromLatin1(pattern), TRegexOptions{true, false});
        auto matcher = std::make_shared<TRegexMatcher>(regex);
        TFoundLinesScan perLine;
        perLine.encodings = TextPage(CpUtf8);
        perLine.lineMatcher = [matcher, decoding](QByteArrayView line, std::vector<TTextRange> *occurrences) {
            std::vector<TMatchRange> ranges;
            const bool found = matcher->LineMatches(line, decoding, occurrences ? &ranges : nullptr);
            if (occurrences)
                for (const TMatchRange &r : ranges)
                    occurrences->push_back({r.start, r.start + r.length});
            return found;
        };
        TFoundLinesScan firstInBlock = perLine;
        firstInBlock.firstMatchingLine = [matcher, decoding](QByteArrayView block) {
            qsizetype first = -1;
            matcher->ForEachMatchingLine(block, decoding, [&first](qsizetype start, qsizetype) {
                first = start;
                return false;
            });
            return first;
        };
        int listed = 0;
        for (int round = 0; round < 40; ++round) {
            const QByteArray content = SparseLines(rng, {"Nadel", "xxxxx", "A dA"}, 1 + rng() % 10);
            const QString path = t.File("p.txt", content);
            perLine.context = firstInBlock.context = int(rng() % 4);
            perLine.readSize = firstInBlock.readSize = round % 2 ? 1 + qsizetype(rng() % 300) : 0;
            const QByteArrayList expected = Describe(path, perLine);
            ASSERT_EQ(Describe(path, firstInBlock), expected) << pattern << " round " << round;
            listed += int(expected.size());
        }
        EXPECT_GT(listed, 50) << pattern;
    }
}

TEST(FoundLines, PatternIsMatchedOnTheWholeLongLine)
{
    // A line longer than what is kept of it, and than a block: the pattern sees it whole.
    TempTree t;
    const qsizetype cut = maxFoundLineBytes;
    QByteArray content = QByteArray(cut + 5, 'x') + "NEEDLE end\n";
    content += "NEEDLE" + QByteArray(cut - 3, 'y') + "z\n";
    content += QByteArray(cut - 2, 'q') + "NEEDLE\nlast\n";
    const QString path = t.File("long.txt", content);
    struct Row { const char *pattern; QList<int> lines; };
    const Row rows[] = {
        {"^x+NEEDLE", {1}}, {"^NEEDLE", {2}}, {"z$", {2}}, {"q{3}NEEDLE", {3}}, {"^y", {}}, {"x$", {}},
    };
    const TLineDecoding decoding = LineDecodingOf(EncodingAnsi, TextPage(CpUtf8));
    for (const Row &row : rows) {
        auto matcher = std::make_shared<TRegexMatcher>(
            std::make_shared<const TRegex>(QString::fromLatin1(row.pattern), TRegexOptions{true, false}));
        TFoundLinesScan scan;
        scan.encodings = TextPage(CpUtf8);
        scan.lineMatcher = [matcher, decoding](QByteArrayView line, std::vector<TTextRange> *) {
            return matcher->LineMatches(line, decoding);
        };
        EXPECT_EQ(Numbers(CollectFoundLines(QFile::encodeName(path), scan)), row.lines) << row.pattern;
    }
}

// A found line over bytes with its occurrences, for the shown form.
TShownLine Shown(QByteArrayView text, std::vector<TTextRange> ranges,
                 const TEncodingContext &pages = TextPage(CpUtf8))
{
    TFoundLine line;
    line.text = text;
    line.occurrences = ranges;
    line.length = text.size();
    return ShownFoundLine(line, pages);
}

TEST(FoundLines, ShownTextAndMarkedOccurrences)
{
    const TEncodingContext pages = TextPage(CpUtf8);
    const TFoundLinesScan scan = FoundLinesScanFor(QString::fromUtf8("Straße"), true, 3, pages);
    EXPECT_EQ(scan.text, QString::fromUtf8("Straße"));
    EXPECT_TRUE(scan.ignoreCase);
    EXPECT_EQ(scan.context, 3);

    EXPECT_EQ(FoundLineText("     1: Stra\xc3\x9f" "e", pages), QString::fromUtf8("     1: Straße"));
    EXPECT_EQ(FoundLineText("     2: \xff", pages), QStringLiteral("     2: ") + QChar(0xFFFD));

    // Written out unchanged exactly when the shown text's UTF-8 is the line itself.
    for (const QByteArray &line : {QByteArray("abc"), QByteArray("Stra\xc3\x9f" "e"), QByteArray("\xe2\x82\xac\xf0\x9f\x98\x80"),
                                   QByteArray("\xff"), QByteArray("\xc3"), QByteArray("\xc0\xaf"),
                                   QByteArray("\xed\xa0\x80"), QByteArray("\xf4\x90\x80\x80"), QByteArray("a\xc3(")})
        EXPECT_EQ(ShownAsIsInUtf8(line, pages), FoundLineText(line, pages).toUtf8() == line) << line.toHex().toStdString();

    // Byte ranges become ranges of the shown text: a two-byte ß is one unit, a character
    // beyond the first plane two.
    struct Case { QByteArray line; std::vector<TTextRange> bytes; std::vector<TTextRange> shown; };
    const Case cases[] = {
        {"Stra\xc3\x9f" "e STRASSE stra\xc3\x9f" "e", {{0, 7}, {16, 23}}, {{0, 6}, {15, 21}}},
        {"\xf0\x9f\x98\x80x\xf0\x9f\x98\x80", {{4, 5}, {5, 9}}, {{2, 3}, {3, 5}}},
        {"a\xff" "b", {{1, 2}, {2, 3}}, {{1, 2}, {2, 3}}},
        // Edges inside a character mark nothing.
        {"\xc3\xa4x", {{1, 3}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Shown(c.line, c.bytes).occurrences, c.shown) << c.line.toHex().toStdString();
}

TEST(FoundLines, LegacyPageLinesAreFoundAndShownAsWritten)
{
    const TEncodingContext pages = LegacyPage(CpWindows1252);
    TempTree t;
    // A Windows-1252 line, a UTF-8 line, a line holding both, and bytes neither page has.
    const QString path = t.File("mixed.txt", "Gr\xF6\xDF" "e und Ma\xDF" "e\n"
                                             "Gr\xC3\xB6\xC3\x9F" "e in UTF-8\n"
                                             "nichts\n"
                                             "GR\xD6\xDF" "E \x81 gr\xC3\xB6\xC3\x9F" "e\n");
    const TFoundLinesScan scan = FoundLinesScanFor(QString::fromUtf8("größe"), true, 0, pages);
    const QByteArrayList lines = CollectFoundLines(QFile::encodeName(path), scan);
    ASSERT_EQ(Numbers(lines), (QList<int>{1, 2, 4}));
    // The occurrences in either form, in bytes of each line.
    EXPECT_EQ(Describe(path, scan),
              (QByteArrayList{"     1: Gr\xF6\xDF" "e und Ma\xDF" "e | [0,5)",
                              "     2: Gr\xC3\xB6\xC3\x9F" "e in UTF-8 | [0,7)",
                              "     4: GR\xD6\xDF" "E \x81 gr\xC3\xB6\xC3\x9F" "e | [0,5) [8,15)"}));
    const QStringList shown = {FoundLineText(lines[0], pages), FoundLineText(lines[1], pages), FoundLineText(lines[2], pages)};
    EXPECT_EQ(shown[0], QString::fromUtf8("     1: Größe und Maße"));
    EXPECT_EQ(shown[1], QString::fromUtf8("     2: Größe in UTF-8"));
    EXPECT_EQ(shown[2], QString::fromUtf8("     4: GRÖßE \xEF\xBF\xBD größe"));
    // In the shown text the occurrences are where the text reads "größe" in any capitalisation.
    struct TShownSink : TFoundLineSink {
        explicit TShownSink(const TEncodingContext &p) : pages(p) {}
        const TEncodingContext pages;
        QList<std::vector<TTextRange>> marks;
        void FoundLine(const TFoundLine &line) override { marks.append(ShownFoundLine(line, pages).occurrences); }
    } shownSink(pages);
    CollectFoundLines(QFile::encodeName(path), scan, shownSink);
    EXPECT_EQ(shownSink.marks, (QList<std::vector<TTextRange>>{{{0, 5}}, {{0, 5}}, {{0, 5}, {8, 13}}}));
    // Case respected: only the exact spelling, in either form.
    EXPECT_EQ(Numbers(CollectFoundLines(QFile::encodeName(path), FoundLinesScanFor(QString::fromUtf8("Größe"), false, 0, pages))),
              (QList<int>{1, 2}));
    // A UTF-8 line whose bytes are Windows-1252 text as well reads as UTF-8.
    for (const QByteArray &line : {QByteArray("a\xC3\xA4"), QByteArray("a\xE4"), QByteArray("\xC3"), QByteArray("\x81\xC3\xA4")})
        EXPECT_EQ(ShownAsIsInUtf8(line, pages), FoundLineText(line, pages).toUtf8() == line) << line.toHex().toStdString();
    EXPECT_EQ(FoundLineText("\xC3\xA4", pages), QString::fromUtf8("ä"));
    EXPECT_EQ(FoundLineText("\xC3", pages), QString::fromUtf8("Ã"));
}

TEST(FoundLines, ByteOrderMarkIsNoText)
{
    TempTree t;
    auto scanIn = [](const QString &path, TStreamEncoding encoding) {
        TFoundLinesScan scan;
        scan.text = QStringLiteral("NEEDLE");
        scan.encodings = TextPage(CpUtf8);
        scan.encoding = encoding;
        return CollectFoundLines(QFile::encodeName(path), scan);
    };
    const QByteArray wide("\xFF\xFE" "N\0E\0E\0D\0L\0E\0", 14);
    EXPECT_EQ(scanIn(t.File("le.txt", wide), EncodingUtf16LE), QByteArrayList{"     1: NEEDLE"});
    EXPECT_EQ(scanIn(t.File("be.txt", QByteArray("\xFE\xFF" "\0N\0E\0E\0D\0L\0E", 14)), EncodingUtf16BE),
              QByteArrayList{"     1: NEEDLE"});
    EXPECT_EQ(Scan(t.File("u8.txt", "\xEF\xBB\xBFNEEDLE\n"), "NEEDLE", 0), QByteArrayList{"     1: NEEDLE"});
    // Only at the start of the file.
    EXPECT_EQ(Scan(t.File("mid.txt", "x\nNEEDLE\xFF\xFE\n"), "NEEDLE", 0), QByteArrayList{"     2: NEEDLE\xFF\xFE"});
}

// A file is read in the run's encoding: its lines are counted, matched and shown in it.
TEST(FoundLines, LinesOfTheRunsEncoding)
{
    TempTree t;
    auto utf16 = [](const QString &s, bool bigEndian) {
        QByteArray out;
        for (QChar ch : s) {
            out.append(char(bigEndian ? ch.unicode() >> 8 : ch.unicode() & 0xFF));
            out.append(char(bigEndian ? ch.unicode() & 0xFF : ch.unicode() >> 8));
        }
        return out;
    };
    const QString text = QString::fromUtf8("eins\r\nzwei\r\ndrei\r\nNEEDLE Ωμέγα 中文 €\r\nfünf\r\nsechs\r\n");
    struct Row {
        const char *name;
        QByteArray bytes;
        TStreamEncoding encoding;
        QString term;
        int context;
        QStringList expected;
    };
    const Row rows[] = {
        {"UTF-16 LE, CR LF, context", utf16(text, false), EncodingUtf16LE, "needle", 1,
         {"3: drei", QString::fromUtf8("4: NEEDLE Ωμέγα 中文 €"), QString::fromUtf8("5: fünf")}},
        {"UTF-16 BE", utf16(text, true), EncodingUtf16BE, QString::fromUtf8("ΩΜΈΓΑ"), 0,
         {QString::fromUtf8("4: NEEDLE Ωμέγα 中文 €")}},
        // A surrogate without its partner reads as U+FFFD.
        {"lone surrogate", utf16(QString(QChar(0xD800)) + "x needle\n", false), EncodingUtf16LE, "needle", 0,
         {QString::fromUtf8("1: \uFFFDx needle")}},
        // OEM 850: 0x81 is ü.
        {"OEM page", QByteArray("gr\x81n\nGR\x9AN\n"), EncodingOem, QString::fromUtf8("grün"), 0,
         {QString::fromUtf8("1: grün"), QString::fromUtf8("2: GRÜN")}},
    };
    for (const Row &row : rows) {
        TFoundLinesScan scan;
        scan.text = row.term;
        scan.ignoreCase = true;
        scan.context = row.context;
        scan.encodings = TextPage(CpUtf8);
        scan.encoding = row.encoding;
        struct TShown : TFoundLineSink {
            QStringList lines;
            void FoundLine(const TFoundLine &line) override
            {
                lines << QString::number(line.number) + ": " + ShownFoundLine(line, TextPage(CpUtf8)).text;
            }
        } shown;
        CollectFoundLines(QFile::encodeName(t.File("f.txt", row.bytes)), scan, shown);
        EXPECT_EQ(shown.lines, row.expected) << row.name;
    }
}

TEST(FoundLines, LongLineIsListedOnceWithItsBeginning)
{
    // One line of 3 MB with hits in several of its blocks, then three short lines: the
    // line is listed once, with its first maxFoundLineBytes and its whole length.
    TempTree t;
    QByteArray content(3 * 1024 * 1024, 'x');
    for (qsizetype at : {1000, 500000, 2000000, 3000000})
        content.replace(at, 6, "NEEDLE");
    content += "\nzwei\ndrei\nvier\n";
    const QString path = t.File("long.txt", content);
    EXPECT_EQ(Numbers(Scan(path, "NEEDLE", 2)), (QList<int>{1, 2, 3}));
    TFoundLinesScan scan;
    scan.text = QStringLiteral("NEEDLE");
    const QByteArrayList lines = Describe(path, scan);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], FormatFoundLine(1, content.first(maxFoundLineBytes)) + " | [1000,1006) [500000,500006) shortened " +
                            QByteArray::number(3 * 1024 * 1024));
    // Found by a hit beyond the kept beginning alone.
    content.replace(1000, 6, "xxxxxx");
    content.replace(500000, 6, "xxxxxx");
    EXPECT_EQ(Describe(t.File("late.txt", content), scan),
              QByteArrayList{FormatFoundLine(1, content.first(maxFoundLineBytes)) + " | shortened " +
                             QByteArray::number(3 * 1024 * 1024)});
}

TEST(FoundLines, CancelIsAskedBetweenBlocks)
{
    TempTree t;
    QByteArray content;
    for (int i = 0; i < 40000; ++i)
        content += "line NEEDLE " + QByteArray::number(i) + "\n";
    const QString path = t.File("big.txt", content);
    TFoundLinesScan scan;
    scan.text = QStringLiteral("NEEDLE");
    int asked = 0;
    scan.cancelled = [&] { return ++asked == 2; };
    const QByteArrayList out = CollectFoundLines(QFile::encodeName(path), scan);
    EXPECT_EQ(asked, 2);
    ASSERT_FALSE(out.isEmpty());
    // Two blocks of at most 120480 bytes were read, not the whole file.
    EXPECT_LT(Numbers(out).last(), 2 * 120480 / 16);
    EXPECT_GT(content.size(), 3 * 120480);
    // The flag is tested between blocks too.
    bool flag = false;
    scan.cancelled = [&] {
        flag = true;
        return false;
    };
    scan.cancel = &flag;
    EXPECT_LT(CollectFoundLines(QFile::encodeName(path), scan).size(), 120480 / 16);
}

TEST(FoundLines, TermLongerThanTheBlockIsFoundWhereverItStands)
{
    TempTree t;
    QByteArray term;
    for (int i = 0; term.size() < 150000; ++i)
        term += "Wort" + QByteArray::number(i) + ' ';
    for (qsizetype at : {qsizetype(0), qsizetype(100000), qsizetype(150000), qsizetype(333333)}) {
        QByteArray content(600000, 'x');
        content.replace(at, term.size(), term);
        content[599000] = '\n';
        const QByteArrayList out = Scan(t.File("long.txt", content), term, 1);
        ASSERT_FALSE(out.isEmpty()) << at;
        EXPECT_EQ(out[0].left(8), "     1: ") << at;
        EXPECT_TRUE(out[0].contains(term)) << at;
        // Line 2 follows as the line after it.
        EXPECT_EQ(Numbers(out), (QList<int>{1, 2})) << at;
    }
}
