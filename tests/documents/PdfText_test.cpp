#include "documents/DocumentFixtures.h"
#include "documents/DocumentLimits.h"
#include "documents/DocumentSearch.h"
#include "documents/PdfText.h"

#include "support/QtPrint.h"
#include "support/TempTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Restores pdftotext when a test set a stand-in.
struct ProgramScope {
    explicit ProgramScope(const QByteArray &program) { SetPdfToTextProgram(program); }
    ~ProgramScope() { SetPdfToTextProgram("pdftotext"); }
};

const std::vector<QStringList> threePages{
    {"Seite eins", "Rechnung"}, {"Seite zwei"}, {"Seite drei", QString::fromUtf8("Gr\u00f6\u00dfe und Ma\u00df")}};

TEST(PdfText, SplitsPagesAtFormFeeds)
{
    TDocumentLines lines;
    SplitPdfText("a\n\nb\n\fc\n\f\fd", lines);
    std::vector<std::pair<QString, int>> got;
    for (const auto &l : lines)
        got.push_back({l.text, l.page});
    EXPECT_EQ(got, (std::vector<std::pair<QString, int>>{{"a", 1}, {"", 1}, {"b", 1}, {"c", 2}, {"d", 4}}));
}

// The text of each page, with umlauts, from the file (its path's exact bytes as one argument,
// even one that starts with "-" or is no UTF-8) and from a member of an archive, fed on the
// program's standard input.
TEST(PdfText, PagesFromFileAndMember)
{
    TempTree t;
    const QByteArray pdf = MakePdf(threePages);
    const QByteArray odd = t.NativeRoot() + "-odd \xFF name;$(x).pdf";
    const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, pdf.constData(), size_t(pdf.size())), pdf.size());
    ::close(fd);
    const QByteArray relative = "-odd \xFF name;$(x).pdf";
    ASSERT_EQ(::chdir(t.NativeRoot().constData()), 0);
    for (const QByteArray &path : {odd, relative}) {
        TDocumentLines lines;
        ASSERT_TRUE(ReadPdfLines(path, {}, lines)) << path.constData();
        const auto last = std::find_if(lines.begin(), lines.end(), [](const TTextLine &l) { return l.text.contains("Gr"); });
        ASSERT_NE(last, lines.end());
        EXPECT_EQ(last->text, QString::fromUtf8("Größe und Maß"));
        EXPECT_EQ(last->page, 3);
        EXPECT_EQ(lines.front().text, "Seite eins");
        EXPECT_EQ(lines.front().page, 1);
    }
    ASSERT_EQ(::chdir("/"), 0);

    t.File("akten.tar.xz", MakeArchive("ustar", "xz", {{"scan/rechnung.pdf", pdf}}));
    const QByteArray archive = QFile::encodeName(t.Path("akten.tar.xz"));
    int found = 0;
    WalkArchiveMembers(TDocumentKind::Archive, AT_FDCWD, archive.constData(), archive, 0, {},
                       [&](const TMemberEntry &m) {
                           TDocumentLines lines;
                           EXPECT_TRUE(ReadMemberDocumentLines(m.kind, *m.reader, lines));
                           for (const auto &l : lines)
                               if (l.text == QString::fromUtf8("Größe und Maß") && l.page == 3)
                                   ++found;
                           return true;
                       });
    EXPECT_EQ(found, 1);
}

// A pdftotext that hangs is stopped at the time limit; one that fails, a file that is no PDF
// and a missing program each give one log line and no text.
TEST(PdfText, FailuresGiveOneLogLine)
{
    TempTree t;
    const QString hang = t.File("haengt.sh", "#!/bin/sh\nsleep 60 &\nexec sleep 60\n");
    ::chmod(QFile::encodeName(hang).constData(), 0755);
    const QByteArray pdf = QFile::encodeName(t.File("a.pdf", MakePdf(threePages)));
    const QByteArray junk = QFile::encodeName(t.File("kaputt.pdf", "%PDF-1.4\nnichts\n"));
    TDocumentLimits limits;
    limits.pdfSeconds = 1;
    struct Case {
        QByteArray program, path;
        QString reason;
    };
    const std::vector<Case> cases{
        {QFile::encodeName(hang), pdf, "übersprungen: pdftotext brauchte länger als 1 s"},
        {"pdftotext", junk, "übersprungen: pdftotext meldet Fehler"},
        {"/nicht/da/pdftotext", pdf, "übersprungen: pdftotext nicht"},
    };
    for (const Case &c : cases) {
        ProgramScope program(c.program);
        TLogCapture log;
        TDocumentLines lines;
        EXPECT_FALSE(ReadPdfLines(c.path, limits, lines)) << c.program.constData();
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(log.lines.size(), 1) << c.program.constData();
        EXPECT_TRUE(log.lines[0].contains(c.reason)) << log.lines[0].toStdString();
        EXPECT_TRUE(log.lines[0].contains(QFile::decodeName(c.path))) << log.lines[0].toStdString();
    }
    // A missing pdftotext is said once, with the package that brings it, not once per PDF.
    ProgramScope program("/nicht/da/pdftotext");
    TLogCapture log;
    TDocumentLines lines;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ReadPdfLines(pdf, limits, lines));
    ASSERT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.lines[0].contains("pdftotext nicht gefunden (Paket poppler-utils installieren)"))
        << log.lines[0].toStdString();
}

// The search's question: whether a line passes, answered as the collected lines answer it (every
// line of the text, the last one too), and with the text read only up to that line: a pdftotext
// that writes a matching line and then hangs is stopped at once, without a log line.
TEST(PdfText, LineTestStopsAtTheFirstPassingLine)
{
    TempTree t;
    const QByteArray pdf = QFile::encodeName(t.File("a.pdf", MakePdf(threePages)));
    TDocumentLines lines;
    ASSERT_TRUE(ReadPdfLines(pdf, {}, lines));
    QStringList texts;
    for (const TTextLine &l : lines)
        texts << l.text;
    for (const QString &wanted : texts + QStringList{"fehlt", ""}) {
        QStringList asked;
        const bool passed = PdfHasLine(pdf, {}, [&](QStringView line) {
            asked << line.toString();
            return line == wanted;
        });
        EXPECT_EQ(passed, texts.contains(wanted)) << wanted.toStdString();
        // Lines are asked in order and no further than the first that passed.
        EXPECT_EQ(asked, texts.mid(0, passed ? texts.indexOf(wanted) + 1 : texts.size())) << wanted.toStdString();
    }

    const QString writesThenHangs =
        t.File("haengt.sh", "#!/bin/sh\nprintf 'Kopf\\nKunde Meier\\nRest'\nsleep 60 &\nexec sleep 60\n");
    ::chmod(QFile::encodeName(writesThenHangs).constData(), 0755);
    ProgramScope program(QFile::encodeName(writesThenHangs));
    TDocumentLimits limits;
    limits.pdfSeconds = 30;
    TLogCapture log;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(PdfHasLine(pdf, limits, [](QStringView line) { return line.contains(u"Meier"); }));
    EXPECT_LT(clock.elapsed(), 20000) << "waited for the time limit";
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    // A line that never comes: the time limit ends it, with its log line.
    limits.pdfSeconds = 1;
    EXPECT_FALSE(PdfHasLine(pdf, limits, [](QStringView line) { return line.contains(u"fehlt"); }));
    EXPECT_EQ(log.lines.size(), 1);
}

} // namespace
