/*
 * Tests the outputs made from result rows and from the styled preview. The plain name and path
 * lists keep the names' bytes, the RTF and HTML forms carry the marks of numbers and occurrences,
 * and the CSV form is read back by an outside reader. The helpers run the outside programs (unrtf,
 * python3) in a temporary tree. A missing tool or a failed run becomes a marker text, so the
 * comparing assertion fails and shows that text.
 */
#include "actions/ListText.h"
#include "actions/StyledText.h"
#include "actions/HitRows.h"
#include "support/QtPrint.h"
#include "support/SpawnProgram.h"
#include "support/TempTree.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDateTime>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// unrtf writes characters outside ASCII in text mode as "?"; a copy of its text settings that
// prints them as "&#N;" (one per UTF-16 unit) lets the test read them back exactly.
QString UnrtfText(const QByteArray &rtf)
{
    TempTree dir;
    QFile conf(QStringLiteral("/usr/share/unrtf/text.conf"));
    if (!conf.open(QIODevice::ReadOnly))
        return QStringLiteral("<no unrtf>");
    // The copied settings get one more option appended. The copy lives in its own conf folder,
    // which is handed to unrtf with -P, so the system's settings file is only read.
    dir.File(QStringLiteral("conf/text.conf"), conf.readAll() + "unisymbol_print\n\t&#%;\n");
    const QString file = dir.File(QStringLiteral("in.rtf"), rtf);
    const TSpawnResult unrtf = SpawnProgram({"unrtf", "--quiet", "-P", QFile::encodeName(dir.Path(QStringLiteral("conf"))),
                                             "--text", QFile::encodeName(file)});
    if (unrtf.exitCode != 0)
        return QStringLiteral("<unrtf failed>");
    QString out = QString::fromUtf8(unrtf.out);
    // The text follows a line of dashes.
    out = out.mid(out.indexOf(QLatin1String("-\n")) + 2);
    QString decoded;
    static const QRegularExpression entity(QStringLiteral("&#(-?\\d+);"));
    qsizetype at = 0;
    // Each &#N; becomes the single UTF-16 unit N, and the text between matches is copied as it
    // stands. A character beyond the first plane arrives as two entities, one per half, which
    // rebuild it side by side. A negative N wraps in char16_t: -10188 gives 0xD834.
    for (auto it = entity.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += out.mid(at, m.capturedStart() - at);
        decoded += QChar(char16_t(m.captured(1).toInt()));
        at = m.capturedEnd();
    }
    return decoded + out.mid(at);
}

// Only spaces are folded, and only runs of them become a single space; tabs and line breaks stay
// as they are.
QString Squeezed(QString s) { return s.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" ")); }

// A preview holding every case the writers must escape: a header outside ASCII, number and
// occurrence runs with their colours, braces and a backslash, a character beyond the first plane
// (two UTF-16 units), and an empty line between two hit lines.
TStyledText PreviewSample()
{
    TStyledText t;
    t.fontFamily = QStringLiteral("DejaVu Sans Mono");
    t.pointSize = 9;
    t.lines = {
        {{QStringLiteral("/daten/Größe €.txt:"), true, std::nullopt}},
        {{QStringLiteral("     3:"), true, kNumberRgb},
         {QStringLiteral(" Preis "), false, std::nullopt},
         {QStringLiteral("Euro"), true, kOccurrenceRgb},
         {QStringLiteral(" 5 € für Bücher {a\\b} 𝄞 Ende"), false, std::nullopt}},
        {},
        {{QStringLiteral("    12:"), true, kNumberRgb}, {QStringLiteral(" EURO"), true, kOccurrenceRgb}},
    };
    return t;
}

} // namespace

// Rows come out in the order given, one LF-ended line each. Bytes that are not UTF-8 (\xe9, \xdf)
// come out unchanged, and an empty list gives no bytes at all, not a lone LF.
TEST(ListText, EveryRowInPresentOrderWithLfAndExactBytes)
{
    const std::vector<ResultEntry> rows = {HitRow("/x/", "a.txt"), HitRow("/y/", "b.txt"), HitRow("/z/", "Projekte", true),
                                           HitRow("/d/caf\xe9/", "Stra\xdf" "e \"1\";$-.txt")};
    EXPECT_EQ(ListText(rows, ltNames), QByteArray("a.txt\nb.txt\nProjekte\nStra\xdf" "e \"1\";$-.txt\n"));
    EXPECT_EQ(ListText(rows, ltPaths),
              QByteArray("/x/a.txt\n/y/b.txt\n/z/Projekte\n/d/caf\xe9/Stra\xdf" "e \"1\";$-.txt\n"));
    EXPECT_EQ(ListText({}, ltPaths), QByteArray());
    // The clipboard takes text: the first rows read as written, with LF and no BOM.
    EXPECT_TRUE(ListClipboardText(rows, ltPaths).startsWith(QStringLiteral("/x/a.txt\n/y/b.txt\n/z/Projekte\n")));
}

TEST(ListText, RtfRuleLooksForLowerCaseDotRtfAnywhere)
{
    // The rule is case sensitive and needs no end. .rtf inside a folder name or followed by more
    // letters counts; upper-case forms and a bare rtf do not.
    struct Case {
        const char *path;
        bool rtf;
    } const cases[] = {
        {"/home/u/fund.rtf", true},       {"/home/u/Daten.rtf/fund.txt", true}, {"/home/u/X.RTF", false},
        {"/home/u/x.Rtf", false},         {"/home/u/a.rtfx", true},             {"/home/u/rtf", false},
        {"/home/u/fund.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsRtfFileName(c.path), c.rtf) << c.path;
}

TEST(ListText, SavedListKeepsBytesWithoutBom)
{
    TempTree tree;
    const QByteArray target = tree.NativeRoot() + "liste.txt";
    // Two similar names: one with the Latin-1 byte 0xE4, one with the UTF-8 pair C3 84 for Ä. The
    // saved file keeps each as it was, with no BOM in front.
    const std::vector<ResultEntry> rows = {HitRow("/d/", "\xe4rger.txt"), HitRow("/d/", "Ärger.txt")};
    SaveUserFile(target, ListText(rows, ltPaths));
    QFile f(QString::fromUtf8(target));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("/d/\xe4rger.txt\n/d/\xc3\x84rger.txt\n"));
}

TEST(StyledText, RtfReadsBackWithRealReader)
{
    const TStyledText t = PreviewSample();
    const QByteArray rtf = RtfFromStyledText(t);
    // Pure ASCII, every other character escaped.
    for (char c : rtf)
        ASSERT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n') << int(c);
    const QString back = UnrtfText(rtf);
    // unrtf folds runs of blanks into one.
    EXPECT_EQ(back, Squeezed(PlainFromStyledText(t)));
    // These characters are checked on their own, so a loss is named even when the whole-text
    // comparison above already fails.
    EXPECT_TRUE(back.contains(QStringLiteral("Größe €"))) << back.toStdString();
    EXPECT_TRUE(back.contains(QStringLiteral("𝄞"))) << back.toStdString();
}

TEST(StyledText, RtfMarksNumbersBoldBlueAndOccurrencesBoldRed)
{
    const QByteArray rtf = RtfFromStyledText(PreviewSample());
    // Entry 0 of the colour table is left empty for the default colour, so blue is \cf1 (numbers)
    // and red is \cf2 (occurrences). \fs counts half-points, so 9 pt gives \fs18.
    EXPECT_TRUE(rtf.contains("{\\colortbl ;\\red0\\green0\\blue255;\\red255\\green0\\blue0;}")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 DejaVu Sans Mono;}}"));
    EXPECT_TRUE(rtf.contains("\\fs18"));
    EXPECT_TRUE(rtf.contains("{\\b\\cf1      3:}"));
    EXPECT_TRUE(rtf.contains("{\\b\\cf2 Euro}"));
    EXPECT_TRUE(rtf.contains("{\\b\\cf1     12:}{\\b\\cf2  EURO}"));
    EXPECT_TRUE(rtf.contains("{\\b /daten/Gr\\u246\\'3f\\u223\\'3fe \\u8364\\'3f.txt:}"));
    // Beyond the first plane: both UTF-16 halves, as signed numbers; braces and backslash escaped.
    EXPECT_TRUE(rtf.contains("\\u-10188\\'3f\\u-8930\\'3f Ende"));
    EXPECT_TRUE(rtf.contains("\\{a\\\\b\\}"));
    // Four lines, the empty one included, each end with \par and a newline.
    EXPECT_EQ(rtf.count("\\par\n"), 4);
    TStyledText tab;
    tab.lines = {{{QStringLiteral("a\tb"), false, std::nullopt}}};
    // A tab becomes the \tab control word. The space after it ends the word, so b is not read as
    // part of it.
    EXPECT_TRUE(RtfFromStyledText(tab).contains("a\\tab b\\par"));
    // The same marks in the HTML form.
    const QString html = HtmlFromStyledText(PreviewSample());
    // HTML needs no escape for braces, backslash or 𝄞; they appear as they are.
    EXPECT_TRUE(html.contains(QStringLiteral("<span style=\"font-weight:bold;color:#0000ff;\">     3:</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span style=\"font-weight:bold;color:#ff0000;\">Euro</span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("{a\\b} 𝄞")));
}

// The header holds a lone low surrogate 0xDCE4. The text file turns it back into the single path
// byte 0xE4, while € is written as UTF-8.
TEST(StyledText, TextFileGivesBackPathBytes)
{
    TStyledText t;
    t.lines = {{{QString::fromUtf8("/d/") + QChar(0xDCE4) + QStringLiteral("rger €:"), true, std::nullopt}},
               {{QStringLiteral("     1:"), true, kNumberRgb}, {QStringLiteral(" x"), false, std::nullopt}}};
    EXPECT_EQ(TextFileFromStyledText(t), QByteArray("/d/\xe4rger \xe2\x82\xac:\n     1: x\n"));
    // A byte that is no character becomes the replacement character in RTF.
    EXPECT_TRUE(RtfFromStyledText(t).contains("/d/\\u-3\\'3frger"));
}

// The CSV file read back by Python's csv module, a reader of its own that takes the dialect
// strictly: every field as the reader sees it, row by row.
namespace {
QList<QStringList> ReadCsvWithPython(const QByteArray &csv)
{
    TempTree dir;
    const QString file = dir.File(QStringLiteral("liste.csv"), csv);
    // utf-8-sig drops the BOM. newline='' leaves CR and LF inside quoted fields to the csv reader.
    // strict=True turns bad quoting into an error, so a malformed file fails the run.
    const TSpawnResult py = SpawnProgram(
        {"python3", "-c",
         "import csv, json, sys\n"
         "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
         "    print(json.dumps(list(csv.reader(f, delimiter=';', strict=True))))\n",
         QFile::encodeName(file)});
    // A failed run gives one row holding a marker and Python's error output, which the row-count
    // assertions then print.
    if (py.exitCode != 0)
        return {{QStringLiteral("<python3 failed>"), QString::fromUtf8(py.err)}};
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(py.out).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}
} // namespace

// The rows are sorted by size, descending, before export, so the CSV must follow the list's
// present order, not the order of appending.
TEST(ListText, CsvReadsBackToTheListsCellsInItsOrder)
{
    TResultList list;
    const qint64 time = 1617105600000; // 2021-03-30 12:00 UTC
    list.AppendEntry(TRowTexts::MakePlain("a;b \"zitiert\".txt", "/d/", false, time, 5000));
    list.AppendEntry(TRowTexts::MakePlain("zwei\nZeilen\r\nhier.txt", "/d/x;y/", false, time, 1));
    list.AppendEntry(TRowTexts::MakePlain("Ärger 😀 €.txt", "/d/", false, time, 123456789012));
    list.AppendEntry(TRowTexts::MakePlain("Projekte", "/d/", true, time, 0));
    list.AppendEntry(TRowTexts::MakePlain("caf\xe9.txt", "/d/", false, time, 0));
    list.Sort(TResultList::colSize, sdDescending);

    const QByteArray csv = ListCsv(list.Entries());
    // Besides the BOM, each row, the last one included, must end with CR LF.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBFName;Verzeichnis;")) << "UTF-8 with its byte-order mark";
    EXPECT_TRUE(csv.endsWith("\r\n"));
    const QList<QStringList> rows = ReadCsvWithPython(csv);
    ASSERT_EQ(rows.size(), 6) << rows.value(0).join('|').toStdString();
    EXPECT_EQ(rows[0], (QStringList{"Name", "Verzeichnis", "Größe (Bytes)", "Typ", "Datum"}));
    const QStringList sizes{"123456789012", "5000", "1", "", "0"}; // the folder before the empty file: ties keep their order
    for (int r = 0; r < list.Count(); ++r) {
        const ResultEntry &e = list.Entry(r);
        EXPECT_EQ(rows[r + 1], (QStringList{e.caption, e.folder, sizes[r], e.typeText, e.timeText})) << r;
    }
    // Indices follow the sorted order. Row 1 is the largest file, 2 the name with ; and quotes
    // (5000 bytes), 3 the name with line breaks (1 byte), 4 the folder, 5 the empty file.
    EXPECT_EQ(rows[1][0], QStringLiteral("Ärger 😀 €.txt"));
    EXPECT_EQ(rows[3][0], QStringLiteral("zwei\nZeilen\r\nhier.txt"));
    EXPECT_EQ(rows[3][1], QStringLiteral("/d/x;y/"));
    EXPECT_EQ(rows[2][0], QStringLiteral("a;b \"zitiert\".txt"));
    EXPECT_EQ(rows[5][0], QStringLiteral("caf\uFFFD.txt")) << "a byte that is not UTF-8 as the list shows it";
    // The local date and time in the locale's short date and long time format, whatever zone the
    // test runs in.
    EXPECT_EQ(rows[1][4], QDateTime::fromMSecsSinceEpoch(time).toLocalTime().toString("dd.MM.yyyy HH:mm:ss"))
        << "the locale's date and time";

    // An empty list is the header alone.
    EXPECT_EQ(ReadCsvWithPython(ListCsv({})).size(), 1);
}

// A leading =, +, -, @, tab or CR would start a formula, so such a cell must read back with an
// apostrophe in front. The same signs later in a name, and a name that already starts with an
// apostrophe, stay as they are.
TEST(ListText, CsvCellsThatASpreadsheetWouldRunStayText)
{
    // Name, whether a spreadsheet would take the cell as a formula.
    const std::pair<const char *, bool> names[] = {
        {"=1+2.txt", true},        {"+SUM(1).txt", true},          {"-2+3.txt", true},   {"@at.txt", true},
        {"\tTab.txt", true},       {"\rCR.txt", true},             {"=HYPERLINK(\"http://x\";\"y\")", true},
        {"a=1.txt", false},        {"1+2.txt", false},             {"'quote.txt", false}, {"plain.txt", false},
    };
    std::vector<ResultEntry> rows;
    for (const auto &[name, formula] : names)
        rows.push_back(HitRow("/d/", name));
    rows.push_back(HitRow("=/x/", "f.txt")); // a folder is a cell like any other
    const QList<QStringList> read = ReadCsvWithPython(ListCsv(rows));
    // The header, one row per name, and the extra row with the = folder.
    ASSERT_EQ(read.size(), qsizetype(std::size(names)) + 2);
    for (size_t i = 0; i < std::size(names); ++i) {
        const QString name = QString::fromUtf8(names[i].first);
        EXPECT_EQ(read[qsizetype(i) + 1][0], names[i].second ? QLatin1Char('\'') + name : name) << names[i].first;
    }
    EXPECT_EQ(read.last()[1], QStringLiteral("'=/x/"));
    // The other outputs keep the names as they are.
    EXPECT_TRUE(ListText(rows, ltNames).startsWith("=1+2.txt\n+SUM(1).txt\n-2+3.txt\n@at.txt\n\tTab.txt\n"));
}

TEST(ListText, CsvFileNamesEndWithDotCsvInAnyCase)
{
    for (const char *yes : {"/home/u/liste.csv", "/home/u/LISTE.CSV", "/x/.csv"})
        EXPECT_TRUE(IsCsvFileName(yes)) << yes;
    for (const char *no : {"/home/u/liste.txt", "/home/u/a.csv/liste", "/home/u/liste.csvx", "/home/u/csv"})
        EXPECT_FALSE(IsCsvFileName(no)) << no;
}
