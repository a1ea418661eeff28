#include "preview/ui/PreviewView.h"

#include <QLocale>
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
    static bool IsBlueBold(const QTextCharFormat &f) { return f.foreground().color() == QColor(0, 0, 255) && f.fontWeight() == QFont::Bold; }
    static bool IsRedBold(const QTextCharFormat &f) { return f.foreground().color() == QColor(255, 0, 0) && f.fontWeight() == QFont::Bold; }
    static bool IsPlain(const QTextCharFormat &f) { return f.fontWeight() != QFont::Bold; }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    // A shown line with its occurrences.
    static TShownLine Line(const QString &text, std::vector<TTextRange> marks = {})
    {
        TShownLine line;
        line.text = text;
        line.occurrences = std::move(marks);
        line.length = text.size();
        return line;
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
        QCOMPARE(lines[1], "     1: " + QString(4000, 'a') + QString::fromUtf8(" … [Zeile gekürzt: 5.007 Zeichen]"));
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
};

QTEST_MAIN(TestPreviewView)
#include "tst_PreviewView.moc"
