// A run that shows found lines finds them in the pass that tests each file: the files a run
// lists and the files with found lines are the same, and every found line is the line a plain
// reference finds in the file's decoded text, with its number counted in that text.
#include "content/EncodingDetection.h"
#include "preview/FoundLines.h"
#include "preview/RunPreview.h"
#include "search/RunSearch.h"

#include "content/Pages.h"
#include "documents/DocumentFixtures.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <map>
#include <random>
#include <set>

namespace {

const TEncodingContext kUtf8 = TextPage(CpUtf8);

// The hits of a run, and with lines asked for, each hit's lines as "number: text" (a context
// line marked).
struct TLinesSink : TSearchSink {
    explicit TLinesSink(int context) : m_context(context) {}
    std::map<QByteArray, QStringList> hits;
    int FoundLinesContext() const override { return m_context; }
    bool WantsSizeAndTime() const override { return false; }
    bool Hit(const TSearchHit &hit) override
    {
        QStringList &lines = hits[hit.Path()];
        struct TText : TPreviewSink {
            QStringList &lines;
            explicit TText(QStringList &l) : lines(l) {}
            bool FoundLine(const TFoundLine &line) override
            {
                lines << QString::number(line.number) + QString::fromLatin1(line.context ? "- " : ": ") +
                             ShownFoundLine(line, kUtf8).text;
                return true;
            }
        } text(lines);
        if (hit.lines)
            hit.lines->ReplayTo(hit.Path(), text);
        return true;
    }

private:
    int m_context;
};

QByteArray Utf16(const QString &s, bool bigEndian)
{
    QByteArray out;
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        out.append(char(bigEndian ? u >> 8 : u & 0xFF));
        out.append(char(bigEndian ? u & 0xFF : u >> 8));
    }
    return out;
}

QString Fold(const QString &s)
{
    QString out;
    for (char32_t c : s.toUcs4()) {
        const char32_t f = char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
        out += QString::fromUcs4(&f, 1);
    }
    return out;
}

// The file decoded as the row reads it, split into lines at CR LF, CR and LF; the lines that
// hold the text (or a match of the pattern), numbered.
QStringList ReferenceLines(const QByteArray &bytes, int encodingIndex, const QString &term, bool caseSensitive,
                           bool regex)
{
    QString text;
    // "Automatisch" reads a file as its first bytes tell.
    const TStreamEncoding told = encodingIndex == 5 ? DetectEncoding(bytes).encoding : EncodingAnsi;
    const bool le = encodingIndex == 3 || told == EncodingUtf16LE;
    const bool be = encodingIndex == 4 || told == EncodingUtf16BE;
    if (le || be) {
        QStringDecoder decode(be ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE);
        text = decode(bytes);
    } else {
        text = QString::fromUtf8(bytes);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QRegularExpression pattern(term, (caseSensitive ? QRegularExpression::NoPatternOption
                                                          : QRegularExpression::CaseInsensitiveOption) |
                                               QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool hit = regex ? pattern.match(lines[i]).hasMatch()
                               : (caseSensitive ? lines[i].contains(term) : Fold(lines[i]).contains(Fold(term)));
        // A found line shows the beginning of a line longer than what is kept of it.
        const QString shown = lines[i].size() > maxFoundLineBytes ? lines[i].first(maxFoundLineBytes) : lines[i];
        if (hit)
            found << QString::number(i + 1) + QStringLiteral(": ") + shown;
    }
    return found;
}

struct TQueryRow {
    const char *name;
    QString term;
    bool caseSensitive;
    bool regex;
    int encodingIndex; // 0 ANSI, 3 UTF-16 LE, 4 UTF-16 BE, 5 Automatisch
};

// Files that tell the queries apart: case folding, UTF-16 with CRLF, a line over 256 KiB.
std::map<QString, QByteArray> QueryFiles()
{
    const QString table = QString::fromUtf8("line 1\r\nline 2\r\nline 3\r\nNEEDLE Ωμέγα 中文 €\r\n"
                                            "straße\r\nSTRAẞE \U0001F600 end\r\n");
    const QString wideText = QString::fromUtf8("alpha\r\nbeta\r\ngamma\r\nNEEDLE Ωμέγα 中文 €\r\nSTRAẞE\r\n");
    std::map<QString, QByteArray> files = {
        {"ascii.txt", "alpha\nNEEDLE one\r\nbeta needle\rgamma\n"},
        {"utf8.txt", table.toUtf8()},
        {"fold.txt", QString::fromUtf8("ſtraße\nKELVIN \u212Aelvin\n5 µm\nplain\n").toUtf8()},
        {"le.txt", Utf16(wideText, false)},
        {"le-bom.txt", "\xFF\xFE" + Utf16(wideText, false)},
        {"be.txt", Utf16(wideText, true)},
        {"none.txt", "nothing here\n"},
    };
    // A line longer than 256 KiB with the text and line end checks at both of its ends.
    QByteArray longLine = "NEEDLE";
    longLine += QByteArray(300 * 1024, 'x');
    longLine += "NEEDLE z\nshort NEEDLE\n";
    files["long.txt"] = longLine;
    // Lines that a match in pieces of 256 KiB (or in the 1 MiB a found line keeps) would get
    // wrong: the text at a cut, across it, and a line end check at the end of a piece.
    const qsizetype piece = 256 * 1024;
    files["cut-start.txt"] = QByteArray(piece, 'x') + "NEEDLEy\n";
    files["cut-end.txt"] = QByteArray(piece - 1, 'x') + "zmore\n";
    files["cut-across.txt"] = QByteArray(piece - 3, 'x') + "NEEDLE\n";
    files["over-kept.txt"] = QByteArray(maxFoundLineBytes + 3, 'x') + "NEEDLE z\nNEEDLE" +
                             QByteArray(maxFoundLineBytes, 'y') + "\n";
    return files;
}

const std::vector<TQueryRow> &QueryRows()
{
    static const std::vector<TQueryRow> rows = {
        {"literal ignoring case", "needle", false, false, 0},
        {"literal with case", "NEEDLE", true, false, 0},
        {"folding: sharp s", QString::fromUtf8("straße"), false, false, 0},
        {"folding: Kelvin sign", "kelvin", false, false, 0},
        {"folding: micro sign", QString::fromUtf8("μm"), false, false, 0},
        {"non-ASCII with case", QString::fromUtf8("Ωμέγα"), true, false, 0},
        {"UTF-16 LE", QString::fromUtf8("Ωμέγα 中文"), false, false, 3},
        {"UTF-16 LE folding", QString::fromUtf8("straße"), false, false, 3},
        {"UTF-16 BE", "needle", false, false, 4},
        {"Automatisch", QString::fromUtf8("STRAßE"), false, false, 5},
        {"pattern at the line start", "^NEEDLE", true, true, 0},
        {"pattern at the line end", "z$", true, true, 0},
        {"pattern in UTF-16 LE", QString::fromUtf8("μέ.α"), false, true, 3},
        {"pattern across a cut", "NEEDLE", true, true, 0},
        {"pattern over a whole long line", "^x+NEEDLE", true, true, 0},
        {"pattern at the end of a long line", "y$", true, true, 0},
    };
    return rows;
}

TSearchCriteria CriteriaOf(const TQueryRow &row, const QString &path)
{
    TSearchCriteria criteria;
    criteria.path = path;
    criteria.term = row.term;
    criteria.caseSensitive = row.caseSensitive;
    criteria.regex = row.regex;
    criteria.encodingIndex = row.encodingIndex;
    criteria.searchFolders = false;
    return criteria;
}

// The hits that have a found line of their own.
std::set<QByteArray> WithFoundLines(const TLinesSink &sink)
{
    std::set<QByteArray> out;
    for (const auto &[path, lines] : sink.hits) {
        if (!lines.isEmpty())
            out.insert(path);
    }
    return out;
}

std::set<QByteArray> Listed(const TLinesSink &sink)
{
    std::set<QByteArray> out;
    for (const auto &[path, lines] : sink.hits)
        out.insert(path);
    return out;
}

} // namespace

TEST(OnePass, ListedFilesAreTheFilesWithFoundLinesAndTheLinesAreTheDecodedOnes)
{
    TempTree t;
    const std::map<QString, QByteArray> files = QueryFiles();
    for (const auto &[name, bytes] : files)
        t.File(name, bytes);
    for (const TQueryRow &row : QueryRows()) {
        const TSearchCriteria criteria = CriteriaOf(row, t.Root());
        TLinesSink listed(-1), withLines(0), onWorkers(0);
        RunSearch(criteria, kUtf8, listed, 1);
        RunSearch(criteria, kUtf8, withLines, 1);
        RunSearch(criteria, kUtf8, onWorkers, 3);
        const std::set<QByteArray> listedFiles = Listed(listed), filesWithLines = WithFoundLines(withLines);
        EXPECT_EQ(filesWithLines, listedFiles) << row.name;
        EXPECT_EQ(withLines.hits, onWorkers.hits) << row.name;
        EXPECT_FALSE(listedFiles.empty()) << row.name;
        for (const auto &[name, bytes] : files) {
            const QByteArray path = t.NativeRoot() + name.toUtf8();
            const QStringList expected = ReferenceLines(bytes, row.encodingIndex, row.term, row.caseSensitive, row.regex);
            const auto it = withLines.hits.find(path);
            const QStringList actual = it == withLines.hits.end() ? QStringList() : it->second;
            EXPECT_EQ(actual, expected) << row.name << " in " << name.toStdString();
        }
    }
}

// With documents and archives searched, a member (nested too) and a document are listed exactly
// when they have found lines, which come from the read that tested them: a member's lines are
// those of its decoded bytes as a file's are, a document's those of its text.
TEST(OnePass, MembersAndDocumentsListedAreTheOnesWithFoundLines)
{
    TempTree t;
    const std::map<QString, QByteArray> files = QueryFiles();
    TFixtureMembers members;
    for (const auto &[name, bytes] : files)
        members.push_back({name.toUtf8(), bytes});
    t.File("pack.zip", MakeZip(members));
    t.File("outer.tar", MakeArchive("ustar", "", {{"in/inner.tgz", MakeArchive("ustar", "gzip", members)}}));
    const QStringList paragraphs{"alpha", QString::fromUtf8("NEEDLE Ωμέγα 中文 €"), QString::fromUtf8("STRAẞE"),
                                 QString::fromUtf8("ſtraße"), QString::fromUtf8("KELVIN \u212Aelvin"),
                                 QString::fromUtf8("5 µm"), "z"};
    QByteArray body;
    for (const QString &p : paragraphs)
        body += "<w:p><w:r><w:t>" + p.toUtf8() + "</w:t></w:r></w:p>";
    t.File("brief.docx", MakeDocx(body));
    const QByteArray root = t.NativeRoot();

    for (const TQueryRow &row : QueryRows()) {
        TSearchCriteria criteria = CriteriaOf(row, t.Root());
        criteria.searchDocuments = true;
        TLinesSink listed(-1), withLines(0), onWorkers(0);
        RunSearch(criteria, kUtf8, listed, 1);
        RunSearch(criteria, kUtf8, withLines, 1);
        RunSearch(criteria, kUtf8, onWorkers, 3);
        EXPECT_EQ(WithFoundLines(withLines), Listed(listed)) << row.name;
        EXPECT_EQ(withLines.hits, onWorkers.hits) << row.name;
        std::map<QByteArray, QStringList> expected;
        for (const auto &[name, bytes] : files) {
            const QStringList lines = ReferenceLines(bytes, row.encodingIndex, row.term, row.caseSensitive, row.regex);
            if (!lines.isEmpty()) {
                expected[root + "pack.zip//" + name.toUtf8()] = lines;
                expected[root + "outer.tar//in/inner.tgz//" + name.toUtf8()] = lines;
            }
        }
        // A document's text is Unicode whatever encoding the run reads files in.
        const QStringList docLines =
            ReferenceLines(paragraphs.join('\n').toUtf8(), 0, row.term, row.caseSensitive, row.regex);
        if (!docLines.isEmpty())
            expected[root + "brief.docx"] = docLines;
        EXPECT_EQ(withLines.hits, expected) << row.name;
    }
}

// The found lines of many members of one archive, collected while it streams past, are those
// of the same bytes read as files one by one, context lines included, on one thread or several.
TEST(OnePass, ManyMembersOfOneArchiveAsFilesOneByOne)
{
    TempTree t;
    std::mt19937 random(29);
    const char *words[] = {"needle", "Nadel", "NEEDLE", "heu", "", "ne edle", "needles x"};
    TFixtureMembers members;
    for (int i = 0; i < 300; ++i) {
        QByteArray text;
        const int lines = int(random() % 14);
        for (int l = 0; l < lines; ++l)
            text += QByteArray(words[random() % 7]) + (random() % 3 == 0 ? "\r\n" : random() % 5 ? "\n" : "\r");
        const QByteArray name = "d" + QByteArray::number(i % 7) + "/f" + QByteArray::number(i) + ".txt";
        members.push_back({name, text});
        t.File("plain/" + name, text);
    }
    t.File("arch/viele.zip", MakeZip(members));
    t.File("arch/viele.tar.gz", MakeArchive("ustar", "gzip", members));
    const QByteArray root = t.NativeRoot();

    TSearchCriteria plain = CriteriaOf({"plain", "needle", false, false, 0}, t.Path("plain"));
    plain.includeSubdirs = true;
    TLinesSink files(2);
    RunSearch(plain, kUtf8, files, 1);
    ASSERT_GT(files.hits.size(), 100u);
    TSearchCriteria inArchives = CriteriaOf({"archives", "needle", false, false, 0}, t.Path("arch"));
    inArchives.searchDocuments = true;
    for (int threads : {1, 3}) {
        TLinesSink found(2);
        RunSearch(inArchives, kUtf8, found, threads);
        std::map<QByteArray, QStringList> expected;
        for (const auto &[path, lines] : files.hits) {
            const QByteArray member = path.mid((root + "plain/").size());
            expected[root + "arch/viele.zip//" + member] = lines;
            expected[root + "arch/viele.tar.gz//" + member] = lines;
        }
        EXPECT_EQ(found.hits, expected) << threads;
    }
}

// A file the hit test passes over as binary (binary files skipped, or "Automatisch") has no found
// lines either, on disk and in an archive; read as text otherwise, it has them.
TEST(OnePass, BinaryFilesPassedOverHaveNoLines)
{
    TempTree t;
    const QByteArray binary("abc\0\0\0needle here\n", 18);
    t.File("bin.dat", binary);
    t.File("text.txt", "needle text\n");
    t.File("pack.zip", MakeZip({{"bin.dat", binary}, {"text.txt", "needle text\n"}}));
    const QByteArray root = t.NativeRoot();
    const struct {
        const char *name;
        bool skipBinary;
        int encodingIndex;
        qsizetype hits;
    } rows[] = {{"read as text", false, 0, 4}, {"binary skipped", true, 0, 2}, {"Automatisch", false, 5, 2}};
    for (const auto &row : rows) {
        TSearchCriteria criteria = CriteriaOf({row.name, "needle", false, false, row.encodingIndex}, t.Root());
        criteria.skipBinary = row.skipBinary;
        criteria.searchDocuments = true;
        TLinesSink listed(-1), withLines(0);
        RunSearch(criteria, kUtf8, listed, 1);
        RunSearch(criteria, kUtf8, withLines, 1);
        EXPECT_EQ(WithFoundLines(withLines), Listed(listed)) << row.name;
        EXPECT_EQ(Listed(withLines), Listed(listed)) << row.name;
        EXPECT_EQ(qsizetype(listed.hits.size()), row.hits) << row.name;
        EXPECT_EQ(withLines.hits.count(root + "pack.zip//text.txt"), 1u) << row.name;
    }
}
