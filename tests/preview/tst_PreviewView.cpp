#include "actions/ui/StyledDocument.h"
#include "preview/ui/PreviewView.h"
#include "support/ThemePalettes.h"
#include "support/ui/ThemeColors.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

class TestPreviewView : public QObject {
    Q_OBJECT

    // The format of the character at a document position.
    static QTextCharFormat FormatAt(QTextEdit &view, int pos)
    {
        QTextCursor c(view.document());
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
    // Numbers in the theme's link colour, occurrences in red, both bold (pure blue and a dark
    // red in the light theme the tests run with).
    static bool IsBlueBold(const QTextCharFormat &f)
    {
        return f.foreground().color() == ThemeInks(QApplication::palette()).number && f.fontWeight() == QFont::Bold;
    }
    static bool IsRedBold(const QTextCharFormat &f)
    {
        return f.foreground().color() == ThemeInks(QApplication::palette()).occurrence && f.fontWeight() == QFont::Bold;
    }
    static bool IsPlain(const QTextCharFormat &f) { return f.fontWeight() != QFont::Bold; }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QApplication::setPalette(LightPalette());
    }

    // A shown line with its occurrences.
    static TShownLine Line(const QString &text, std::vector<TTextRange> marks = {})
    {
        TShownLine line;
        line.text = text;
        line.occurrences = std::move(marks);
        line.length = text.size();
        return line;
    }

    // A tab moves the text to the next stop of eight columns counted from the line's text,
    // whatever stands before it: a short or a long line number, a PDF's page.
    void tabsStandEveryEightColumnsOfTheText()
    {
        QTextEdit view;
        QFont fixed;
        fixed.setFamilies({QStringLiteral("monospace")});
        fixed.setStyleHint(QFont::TypeWriter);
        QCOMPARE(QFontMetricsF(fixed).horizontalAdvance(QLatin1Char('i')), QFontMetricsF(fixed).horizontalAdvance(QLatin1Char('W')));
        view.document()->setDefaultFont(fixed);
        TPreviewWriter w(&view);
        struct Row {
            qint64 number;
            int page;
            QString text;
            int columnOfX; // where "X" stands, in columns of the text
        } const rows[] = {
            {12, 0, "1.9\tX", 8},          {12, 0, "abcdefgh\tX", 16}, {12, 0, "a\t\tX", 16},
            {1234567, 0, "1.9\tX", 8},     {3, 2, "ab\tX", 8},        {3, 0, "\tX", 8},
        };
        for (const Row &r : rows)
            w.AppendLine(r.number, Line(r.text), r.page);
        w.Finish();
        QTextDocument *doc = view.document();
        const qreal column = QFontMetricsF(doc->defaultFont()).horizontalAdvance(QLatin1Char(' '));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            const QTextBlock block = doc->findBlockByNumber(i);
            doc->documentLayout()->blockBoundingRect(block);
            const int textStart = int(block.text().size() - rows[i].text.size());
            const QTextLine line = block.layout()->lineAt(0);
            const qreal shift = line.cursorToX(int(block.text().lastIndexOf(QLatin1Char('X')))) - line.cursorToX(textStart);
            QVERIFY2(qAbs(shift - rows[i].columnOfX * column) < 1.0,
                     qPrintable(QStringLiteral("%1: %2 instead of %3").arg(block.text()).arg(shift).arg(rows[i].columnOfX * column)));
        }
        // The tab stays a tab in the text that is copied and saved.
        QVERIFY(view.toPlainText().contains(QStringLiteral("1.9\tX")));
    }

    void filesFollowEachOtherWithFormatsAndCounts()
    {
        QTextEdit view;
        TPreviewWriter w(&view);
        w.AppendHeader("/d/a.txt");
        w.AppendLine(3, Line("ein Fehler und FEHLER", {{4, 10}, {15, 21}}));
        w.AppendLine(4, Line("danach"));
        QCOMPARE(w.Occurrences(), 2);
        w.AppendHeader("/d/leer.txt");
        w.AppendLine(1, Line("siehe /d/b.txt: hier"));
        w.AppendHeader("/d/b.txt");
        w.Finish();
        QCOMPARE(w.Occurrences(), 2);
        QCOMPARE(view.toPlainText(), QString("/d/a.txt:\n     3: ein Fehler und FEHLER\n     4: danach\n/d/leer.txt:\n     1: siehe /d/b.txt: hier\n/d/b.txt:"));
        const QTextDocument *doc = view.document();
        QCOMPARE(doc->blockCount(), 6);
        QVERIFY(FormatAt(view, 0).fontWeight() == QFont::Bold); // header
        const int line = doc->findBlockByNumber(1).position();
        for (int i = 0; i < 7; ++i)
            QVERIFY2(IsBlueBold(FormatAt(view, line + i)), qPrintable(QString::number(i)));
        QVERIFY(IsPlain(FormatAt(view, line + 7)));
        const int at = view.toPlainText().indexOf("Fehler") ;
        for (int i = 0; i < 6; ++i)
            QVERIFY(IsRedBold(FormatAt(view, at + i)));
        QVERIFY(IsPlain(FormatAt(view, at + 6)));
        QVERIFY(IsRedBold(FormatAt(view, view.toPlainText().indexOf("FEHLER"))));
        QCOMPARE(view.textCursor().position(), 0);
        QVERIFY(!view.textCursor().hasSelection());
        // A header that appears inside an earlier file's lines does not take its format.
        const int inLine = view.toPlainText().indexOf("/d/b.txt:");
        QVERIFY(IsPlain(FormatAt(view, inLine)));
        QVERIFY(FormatAt(view, view.toPlainText().indexOf("/d/b.txt:", inLine + 1)).fontWeight() == QFont::Bold);
    }

    void onlyTheGivenOccurrencesAreMarked()
    {
        QTextEdit view;
        TPreviewWriter w(&view);
        // The number prefix is the number's, never an occurrence; adjacent occurrences are
        // marked one after the other.
        w.AppendHeader("/x");
        w.AppendLine(1, Line("1 und 1", {{0, 1}, {6, 7}}));
        w.AppendLine(2, Line("aaaa", {{0, 2}, {2, 4}}));
        QCOMPARE(w.Occurrences(), 4);
        w.Flush();
        const QTextDocument *doc = view.document();
        const int first = doc->findBlockByNumber(1).position();
        QVERIFY(IsBlueBold(FormatAt(view, first + 5)));
        QVERIFY(IsRedBold(FormatAt(view, first + 8)));
        QVERIFY(IsPlain(FormatAt(view, first + 9)));
        const int second = doc->findBlockByNumber(2).position();
        for (int i = 8; i < 12; ++i)
            QVERIFY(IsRedBold(FormatAt(view, second + i)));
        // Seven-digit numbers: the blue part covers the digits, not the colon.
        w.Clear();
        w.AppendHeader("/z");
        w.AppendLine(1000000, Line("x", {{0, 1}}));
        w.Finish();
        const int line = view.document()->findBlockByNumber(1).position();
        QVERIFY(IsBlueBold(FormatAt(view, line + 6)));
        QVERIFY(!IsBlueBold(FormatAt(view, line + 7)));
        QCOMPARE(view.toPlainText(), QString("/z:\n1000000: x"));
    }

    void longLinesAreShortenedWithTheirLength()
    {
        QTextEdit view;
        TPreviewWriter w(&view);
        const QString text = QString(5000, 'a') + "Treffer";
        w.AppendHeader("/lang");
        w.AppendLine(1, Line(text, {{10, 11}, {5000, 5007}}));
        // A line the scan shortened gives its whole length.
        TShownLine cut = Line("b");
        cut.shortened = true;
        cut.length = 2000000;
        w.AppendLine(2, cut);
        w.Finish();
        QCOMPARE(w.Occurrences(), 2);
        const QStringList lines = view.toPlainText().split('\n');
        // The hit behind the cut is shown too: the pieces around the occurrences, joined by "…".
        QCOMPARE(lines[1], "     1: " + QString(71, 'a') + QChar(0x2026) + QString(60, 'a') + "Treffer" +
                               QString::fromUtf8(" … [Zeile gekürzt: 5.007 Zeichen]"));
        const int treffer = view.document()->findBlockByNumber(1).position() + int(lines[1].indexOf("Treffer"));
        for (int i = 0; i < 7; ++i)
            QVERIFY(IsRedBold(FormatAt(view, treffer + i)));
        QCOMPARE(lines[2], QString::fromUtf8("     2: b … [Zeile gekürzt: 2.000.000 Zeichen]"));
    }

    void searchStepsThroughOverlappingOccurrencesWithoutWrapping()
    {
        QTextEdit view;
        view.setPlainText("aaaa");
        QString last;
        QList<int> starts;
        for (int i = 0; i < 4; ++i) {
            const bool found = SearchPreviewStep(&view, "aa", last);
            QCOMPARE(found, i < 3);
            starts << view.textCursor().selectionStart();
            QCOMPARE(view.textCursor().selectedText(), QString("aa"));
        }
        QCOMPARE(starts, (QList<int>{0, 1, 2, 2}));
        QCOMPARE(last, QString("aa"));
    }

    void searchIgnoresCaseAndRestartsOnChangedText()
    {
        QTextEdit view;
        view.setPlainText("Fehler ab\nab FEHLER");
        QString last;
        QVERIFY(SearchPreviewStep(&view, "FEHLER", last));
        QCOMPARE(view.textCursor().selectionStart(), 0);
        QVERIFY(SearchPreviewStep(&view, "FEHLER", last));
        QCOMPARE(view.textCursor().selectionStart(), 13);
        // A text differing only in case is a new text and starts at the top again.
        QVERIFY(SearchPreviewStep(&view, "fehler", last));
        QCOMPARE(view.textCursor().selectionStart(), 0);
        // Nothing found: the selection stays.
        QVERIFY(!SearchPreviewStep(&view, "fehlt", last));
        QCOMPARE(view.textCursor().selectionStart(), 0);
        QVERIFY(!SearchPreviewStep(&view, "", last));
    }

    void manyLinesBuildInOnePass()
    {
        QTextEdit view;
        TPreviewWriter w(&view);
        w.AppendHeader("/gross.txt");
        QString last;
        for (int i = 1; i <= 20000; ++i) {
            last = QString("Zeile mit Treffer %1").arg(i);
            w.AppendLine(i, Line(last, {{10, 17}}));
        }
        w.Finish();
        QCOMPARE(w.Occurrences(), 20000);
        QCOMPARE(view.document()->blockCount(), 20001);
        QCOMPARE(view.document()->lastBlock().text(), QString("%1: ").arg(20000, 6) + last);
    }

    // The lines are written while the view shows something else, and the view gets them when
    // a file is done; a preview that grows keeps the place the user scrolled to.
    void linesShowWhenTheFileIsDoneAndTheScrollPlaceStays()
    {
        QTextEdit view;
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        TPreviewWriter w(&view);
        w.Clear();
        w.FileStarted("/d/a.txt");
        for (int i = 1; i <= 300; ++i)
            w.AppendLine(i, Line(QString("Zeile %1 mit Treffer").arg(i), {{10, 17}}));
        QVERIFY(view.document()->isEmpty());
        w.FileDone("/d/a.txt", true);
        QCOMPARE(view.document()->blockCount(), 301);
        QTRY_VERIFY(view.verticalScrollBar()->maximum() > 1000);
        view.verticalScrollBar()->setValue(1000);
        const QString topLine = view.cursorForPosition(QPoint(0, 0)).block().text();
        w.FileStarted("/d/b.txt");
        w.AppendLine(1, Line("noch ein Treffer", {{9, 16}}));
        w.FileDone("/d/b.txt", true);
        w.Flush(); // files done in quick succession show together
        QCOMPARE(view.document()->blockCount(), 303);
        QCOMPARE(view.verticalScrollBar()->value(), 1000);
        QCOMPARE(view.cursorForPosition(QPoint(0, 0)).block().text(), topLine);
        // A new preview starts empty; a search in it finds what it holds.
        w.Clear();
        w.FileStarted("/d/c.txt");
        w.AppendLine(7, Line("Fund", {{0, 4}}));
        w.Finish();
        QCOMPARE(view.toPlainText(), QString("/d/c.txt:\n     7: Fund"));
        QString last;
        QVERIFY(SearchPreviewStep(&view, "fund", last));
    }

    // Numbers, occurrences and the note of a shortened line stand out from the view's
    // background in a light and a dark theme; copies for paper keep the light colours.
    void marksAreReadableInEveryThemeAndPaperKeepsItsColours_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << LightPalette();
        QTest::newRow("dark") << DarkPalette();
        QTest::newRow("dark with a light theme's blue") << DarkPalette(QColor(0, 0, 255));
    }
    void marksAreReadableInEveryThemeAndPaperKeepsItsColours()
    {
        QFETCH(QPalette, palette);
        QTextEdit view;
        view.setPalette(palette);
        TPreviewWriter w(&view);
        w.AppendHeader("/d/a.txt");
        TShownLine line = Line("ein Fehler", {{4, 10}});
        line.shortened = true;
        line.length = 9000;
        w.AppendLine(12, line);
        w.Finish();
        const QColor base = palette.color(QPalette::Base);
        const int at = view.document()->findBlockByNumber(1).position();
        const QColor number = FormatAt(view, at).foreground().color();
        const QColor found = FormatAt(view, at + 12).foreground().color();
        const QColor note = FormatAt(view, at + 20).foreground().color();
        QCOMPARE(FormatAt(view, at + 20).fontWeight(), int(QFont::Normal));
        for (const QColor &c : {number, found, note, palette.color(QPalette::Text)})
            QVERIFY2(ContrastRatio(c, base) >= 4.5, qPrintable(c.name() + " on " + base.name()));
        QVERIFY(number != found);

        const TStyledText paper = StyledTextFromDocument(*view.document(), palette.color(QPalette::Text));
        QCOMPARE(paper.lines.size(), size_t(2));
        const TStyledLine &runs = paper.lines[1];
        QCOMPARE(runs.size(), size_t(4));
        QCOMPARE(runs[0].text, QString("    12:"));
        QCOMPARE(runs[0].rgb, std::optional<quint32>(kNumberRgb));
        QCOMPARE(runs[1].rgb, std::nullopt);
        QCOMPARE(runs[2].text, QString("Fehler"));
        QCOMPARE(runs[2].rgb, std::optional<quint32>(kOccurrenceRgb));
        QCOMPARE(runs[3].rgb, std::optional<quint32>(kNoteRgb));
    }
};

QTEST_MAIN(TestPreviewView)
#include "tst_PreviewView.moc"
