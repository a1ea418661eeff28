// A run that shows found lines finds them in the pass that tests each file: the files a run
// lists and the files with found lines are the same, and every found line is the line a plain
// reference finds in the file's decoded text, with its number counted in that text.
#include "content/EncodingDetection.h"
#include "preview/FoundLines.h"
#include "preview/RunPreview.h"
#include "search/RunSearch.h"

#include "content/Pages.h"
#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <map>
#include <set>

namespace {

const TEncodingContext kUtf8 = TextPage(CpUtf8);

// The hits of a run, and with lines asked for, each hit's lines as "number: text".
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
                lines << QString::number(line.number) + QStringLiteral(": ") + ShownFoundLine(line, kUtf8).text;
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

} // namespace

TEST(OnePass, ListedFilesAreTheFilesWithFoundLinesAndTheLinesAreTheDecodedOnes)
{
    TempTree t;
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
    for (const auto &[name, bytes] : files)
        t.File(name, bytes);

    struct Row {
        const char *name;
        QString term;
        bool caseSensitive;
        bool regex;
        int encodingIndex; // 0 ANSI, 3 UTF-16 LE, 4 UTF-16 BE, 5 Automatisch
    };
    const Row rows[] = {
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
    for (const Row &row : rows) {
        TSearchCriteria criteria;
        criteria.path = t.Root();
        criteria.term = row.term;
        criteria.caseSensitive = row.caseSensitive;
        criteria.regex = row.regex;
        criteria.encodingIndex = row.encodingIndex;
        criteria.searchFolders = false;
        TLinesSink listed(-1), withLines(0), onWorkers(0);
        RunSearch(criteria, kUtf8, listed, nullptr, 1);
        RunSearch(criteria, kUtf8, withLines, nullptr, 1);
        RunSearch(criteria, kUtf8, onWorkers, nullptr, 3);
        std::set<QByteArray> listedFiles, filesWithLines;
        for (const auto &[path, lines] : listed.hits)
            listedFiles.insert(path);
        for (const auto &[path, lines] : withLines.hits) {
            if (!lines.isEmpty())
                filesWithLines.insert(path);
        }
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
