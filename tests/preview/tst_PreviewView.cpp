#include "preview/ui/PreviewView.h"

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
    void filesFollowEachOtherWithFormatsAndCounts()
    {
        QTextEdit view;
        TPreviewWriter w(&view);
        const int first = w.AppendFile("/d/a.txt", {"     3: ein Fehler und FEHLER", "     4: danach"}, "fehler");
        const int second = w.AppendFile("/d/leer.txt", {"     1: siehe /d/b.txt: hier"}, "fehler");
        w.AppendFile("/d/b.txt", {}, "fehler");
        w.Finish();
        QCOMPARE(first, 2);
        QCOMPARE(second, 0);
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

    void digitsOfTheNumberPrefixCountAndOccurrencesDoNotOverlap()
    {
        QTextEdit view;
        TPreviewWriter w(&view);
        // "1" occurs in the prefix and twice in the text; "aa" in "aaaa" twice without overlap.
        QCOMPARE(w.AppendFile("/x", {"     1: 1 und 1"}, "1"), 3);
        QCOMPARE(w.AppendFile("/y", {"     2: aaaa"}, "aa"), 2);
        // Seven-digit numbers: the blue part covers the digits, not the colon.
        w.Clear();
        w.AppendFile("/z", {"1000000: x"}, "x");
        const int line = view.document()->findBlockByNumber(1).position();
        QVERIFY(IsBlueBold(FormatAt(view, line + 6)));
        QVERIFY(!IsBlueBold(FormatAt(view, line + 7)));
        QCOMPARE(view.toPlainText(), QString("/z:\n1000000: x"));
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
        QStringList lines;
        for (int i = 1; i <= 20000; ++i)
            lines << QString("%1: Zeile mit Treffer %2").arg(i, 6).arg(i);
        QCOMPARE(w.AppendFile("/gross.txt", lines, "treffer"), 20000);
        QCOMPARE(view.document()->blockCount(), 20001);
        QCOMPARE(view.document()->lastBlock().text(), lines.last());
    }
};

QTEST_MAIN(TestPreviewView)
#include "tst_PreviewView.moc"
