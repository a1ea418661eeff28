// The preview of the main window driven as a user would: a content search, selecting hits,
// switching the preview, changing the number of context lines, searching inside it.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "support/TempTree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {
int RowOf(const TFrmMain &w, const QString &caption)
{
    for (int r = 0; r < w.Results()->Count(); ++r)
        if (w.Results()->Entry(r).caption == caption)
            return r;
    return -1;
}

void SelectRows(TFrmMain &w, std::initializer_list<int> rows)
{
    QItemSelection sel;
    for (int r : rows)
        sel.select(w.Results()->index(r, 0), w.Results()->index(r, TResultList::colCount - 1));
    w.LVFiles->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

QTextCharFormat FormatAt(QTextEdit *view, int pos)
{
    QTextCursor c(view->document());
    c.setPosition(pos);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    return c.charFormat();
}
} // namespace

class TestFramePreview : public QObject {
    Q_OBJECT

    TempTree *tree = nullptr;
    TFrmMain *w = nullptr;
    TFakeDialogs *dialogs = nullptr;

    void Search(const QString &term)
    {
        w->CbxPath->setEditText(tree->Root());
        w->CbxTerm->setEditText(term);
        w->ActStartSearch->trigger();
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        tree = new TempTree;
        tree->File("a.txt", "eins\nzwei Fehler\ndrei\nvier\nfünf fehler FEHLER\nsechs\n");
        tree->File("b.txt", "kein Treffer hier\nnur ein fehler\n");
        tree->File("c.log", "nichts\n");
        dialogs = new TFakeDialogs;
        w = new TFrmMain;
        w->show();
    }

    void cleanup()
    {
        delete w;
        delete dialogs;
        delete tree;
    }

    void selectingRowsFillsThePreviewWithLinesMarksAndCount()
    {
        Search("fehler");
        QCOMPARE(w->Results()->Count(), 2); // c.log does not hold the text
        const int a = RowOf(*w, "a.txt"), b = RowOf(*w, "b.txt");
        SelectRows(*w, {a, b});
        // Files in list order, each header followed by its lines.
        QStringList expected;
        for (int r = 0; r < w->Results()->Count(); ++r) {
            if (r == a)
                expected << tree->Path("a.txt") + ":" << "     2: zwei Fehler" << "     5: fünf fehler FEHLER";
            else
                expected << tree->Path("b.txt") + ":" << "     2: nur ein fehler";
        }
        QCOMPARE(w->RichEdit->toPlainText(), expected.join('\n'));
        QCOMPARE(w->StatusPanel1->text(), QStringLiteral("4 Vorkommen gefunden"));
        // Number prefix blue, the text red, the caret at the top.
        const int line = w->RichEdit->document()->findBlockByNumber(1).position();
        QCOMPARE(FormatAt(w->RichEdit, line).foreground().color(), QColor(0, 0, 255));
        QCOMPARE(FormatAt(w->RichEdit, line + 13).foreground().color(), QColor(255, 0, 0));
        QCOMPARE(w->RichEdit->textCursor().position(), 0);
        QVERIFY(w->ActSearchPreview->isEnabled());
    }

    void contextLinesFollowTheSpinBox()
    {
        Search("fehler");
        SelectRows(*w, {RowOf(*w, "a.txt")});
        w->EdtCountSurroundingLines->setValue(1);
        QCOMPARE(w->RichEdit->toPlainText(),
                 QStringList({tree->Path("a.txt") + ":", "     1: eins", "     2: zwei Fehler", "     3: drei",
                              "     4: vier", "     5: fünf fehler FEHLER", "     6: sechs"})
                     .join('\n'));
        QVERIFY(w->Modified());
    }

    void previewOffOrNoTextOnlyEmptiesIt()
    {
        Search("fehler");
        SelectRows(*w, {RowOf(*w, "a.txt")});
        QVERIFY(!w->RichEdit->document()->isEmpty());
        w->ChkPreview->click(); // switched off: emptied
        QVERIFY(!w->ActShowPreview->isChecked());
        QVERIFY(w->RichEdit->document()->isEmpty());
        w->ChkPreview->click(); // on again: filled again
        QVERIFY(w->RichEdit->toPlainText().contains("zwei Fehler"));

        Search(QString());
        QVERIFY(w->Results()->Count() >= 3);
        SelectRows(*w, {RowOf(*w, "a.txt")});
        QVERIFY(w->RichEdit->document()->isEmpty());
    }

    void caseSensitiveSearchListsOnlyLinesWithThatCase()
    {
        w->ChkCaseSensitiv->setChecked(true);
        Search("FEHLER");
        QCOMPARE(w->Results()->Count(), 1);
        SelectRows(*w, {0});
        // The line holds it in capitals; both spellings in it are marked.
        QCOMPARE(w->RichEdit->toPlainText(), tree->Path("a.txt") + ":\n     5: fünf fehler FEHLER");
        QCOMPARE(w->StatusPanel1->text(), QStringLiteral("2 Vorkommen gefunden"));
    }

    void cancelStopsTheAnalysisAfterTheCurrentFile()
    {
        tree->File("d.txt", "fehler\n");
        Search("fehler");
        QCOMPARE(w->Results()->Count(), 3);
        // Abbrechen while the first file's lines are written: the analysis ends after it.
        bool cancelled = false;
        connect(w->RichEdit->document(), &QTextDocument::contentsChanged, w, [&] {
            if (!cancelled && w->ActCancelSearch->isEnabled()) {
                cancelled = true;
                w->ActCancelSearch->trigger();
            }
        });
        SelectRows(*w, {0, 1, 2});
        QVERIFY(cancelled);
        QCOMPARE(w->RichEdit->toPlainText().count(tree->Root()), 1);
        QVERIFY(w->StatusPanel1->text().endsWith(" Vorkommen gefunden"));
        QVERIFY(w->ActStartSearch->isEnabled()); // idle again
    }

    void f3AndEnterStepThroughThePreview()
    {
        Search("fehler");
        SelectRows(*w, {RowOf(*w, "a.txt")});
        w->CbxSearchPreview->setEditText("FEHLER");
        QList<int> starts;
        for (int i = 0; i < 4; ++i) {
            if (i % 2)
                QTest::keyClick(w->CbxSearchPreview, Qt::Key_Return);
            else
                QTest::keyClick(w->CbxSearchPreview, Qt::Key_F3);
            starts << w->RichEdit->textCursor().selectionStart();
        }
        const QString text = w->RichEdit->toPlainText();
        const int first = text.indexOf("Fehler");
        const int second = text.indexOf("fehler", first + 6);
        const int third = text.indexOf("FEHLER");
        // Three occurrences, then no wrap-around: the last stays selected.
        QCOMPARE(starts, (QList<int>{first, second, third, third}));
    }
};

QTEST_MAIN(TestFramePreview)
#include "tst_FramePreview.moc"
