// The preview of the main window driven as a user would: a content search, selecting hits,
// switching the preview, changing the number of context lines, searching inside it.
#include "support/ui/ThemeColors.h"
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace {
// Scans the result list in its current order and returns the first row whose caption matches, or
// -1 when no row has that caption.
int RowOf(const TFrmMain &w, const QString &caption)
{
    for (int r = 0; r < ResultsOf(&w)->Count(); ++r)
        if (ResultsOf(&w)->Entry(r).caption == caption)
            return r;
    return -1;
}

// Builds one selection from every given row and applies it in a single call, so the selection
// model emits one change rather than one per row.
void SelectRows(TFrmMain &w, std::initializer_list<int> rows)
{
    const TWindowDriver d(&w);
    QItemSelection sel;
    for (int r : rows)
        sel.select(ResultsOf(&w)->index(r, 0), ResultsOf(&w)->index(r, TResultList::colCount - 1));
    // ClearAndSelect drops any earlier selection first.
    d.Find<QTableView>("LVFiles")->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

// A one-character selection [pos, pos+1) makes charFormat() report the character at pos itself. A
// bare cursor at pos would report the character before it.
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
    std::unique_ptr<TWindowDriver> d;

    // Fills the path and term fields and triggers the search action. The tests read the results as
    // soon as this returns, so they rely on the run finishing inside trigger().
    void Search(const QString &term)
    {
        d->Combo("CbxPath")->setEditText(tree->Root());
        d->Combo("CbxTerm")->setEditText(term);
        d->Action("ActStartSearch")->trigger();
    }

private slots:
    // A German locale is set once for all tests, because the expected texts use German wording and
    // separators, such as "20.000 Zeichen".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        tree = new TempTree;
        tree->File("a.txt", "eins\nzwei Fehler\ndrei\nvier\nfünf fehler FEHLER\nsechs\n");
        tree->File("b.txt", "kein Treffer hier\nnur ein fehler\n");
        tree->File("c.log", "nichts\n");
        dialogs = new TFakeDialogs;
        w = new TFrmMain;
        d = std::make_unique<TWindowDriver>(w);
        w->show();
    }

    // Tears down in reverse order of creation, so the driver built on w is released before w is
    // deleted.
    void cleanup()
    {
        d.reset();
        delete w;
        delete dialogs;
        delete tree;
    }

    void selectingRowsFillsThePreviewWithLinesMarksAndCount()
    {
        Search("fehler");
        QCOMPARE(ResultsOf(w)->Count(), 2); // c.log does not hold the text
        // Rows are looked up by caption because the test does not assume which file sorts first.
        const int a = RowOf(*w, "a.txt"), b = RowOf(*w, "b.txt");
        SelectRows(*w, {a, b});
        // Files in list order, each header followed by its lines.
        QStringList expected;
        for (int r = 0; r < ResultsOf(w)->Count(); ++r) {
            if (r == a)
                expected << tree->Path("a.txt") + ":" << "     2: zwei Fehler" << "     5: fünf fehler FEHLER";
            else
                expected << tree->Path("b.txt") + ":" << "     2: nur ein fehler";
        }
        // Each header is the full path plus ":". Line numbers are right-aligned to width six and
        // followed by ": ", as in "     2: ".
        QCOMPARE(d->Find<QTextEdit>("RichEdit")->toPlainText(), expected.join('\n'));
        // Four occurrences: three in a.txt, since the search ignores case, plus one in b.txt.
        QCOMPARE(d->Find<TStatusPanel>("StatusPanel1")->text(), QStringLiteral("4 Vorkommen gefunden"));
        // Number prefix blue, the text red, the caret at the top.
        const int line = d->Find<QTextEdit>("RichEdit")->document()->findBlockByNumber(1).position();
        // Numbers and occurrences in the theme's readable blue and red.
        const TThemeInks inks = ThemeInks(d->Find<QTextEdit>("RichEdit")->palette());
        // `line` is the start of block 1, the first hit line of a.txt, so this checks the first
        // character of its number prefix.
        QCOMPARE(FormatAt(d->Find<QTextEdit>("RichEdit"), line).foreground().color(), inks.number);
        // The prefix "     2: " has 8 characters and "zwei " has 5, so offset 13 is the "F" of
        // "Fehler".
        QCOMPARE(FormatAt(d->Find<QTextEdit>("RichEdit"), line + 13).foreground().color(), inks.occurrence);
        QCOMPARE(d->Find<QTextEdit>("RichEdit")->textCursor().position(), 0);
        // With text in the preview, the search inside it becomes available.
        QVERIFY(d->Action("ActSearchPreview")->isEnabled());
    }

    void contextLinesFollowTheSpinBox()
    {
        Search("fehler");
        SelectRows(*w, {RowOf(*w, "a.txt")});
        d->Find<QSpinBox>("EdtCountSurroundingLines")->setValue(1);
        QCOMPARE(d->Find<QTextEdit>("RichEdit")->toPlainText(),
                 QStringList({tree->Path("a.txt") + ":", "     1: eins", "     2: zwei Fehler", "     3: drei",
                              "     4: vier", "     5: fünf fehler FEHLER", "     6: sechs"})
                     .join('\n'));
        QVERIFY(d->Enabled("ActSaveProfile"));
    }

    void previewOffOrNoTextOnlyEmptiesIt()
    {
        Search("fehler");
        SelectRows(*w, {RowOf(*w, "a.txt")});
        // The preview must hold text first, or the emptying checked below would prove nothing.
        QVERIFY(!d->Find<QTextEdit>("RichEdit")->document()->isEmpty());
        d->Find<QCheckBox>("ChkPreview")->click(); // switched off: emptied
        // The check box and ActShowPreview share one state: clicking the box unchecks the action.
        QVERIFY(!d->Action("ActShowPreview")->isChecked());
        QVERIFY(d->Find<QTextEdit>("RichEdit")->document()->isEmpty());
        d->Find<QCheckBox>("ChkPreview")->click(); // on again: filled again
        QVERIFY(d->Find<QTextEdit>("RichEdit")->toPlainText().contains("zwei Fehler"));

        // An empty term makes a name-only search, so every file is listed. The preview stays empty
        // because there is no text to show lines for.
        Search(QString());
        QVERIFY(ResultsOf(w)->Count() >= 3);
        SelectRows(*w, {RowOf(*w, "a.txt")});
        QVERIFY(d->Find<QTextEdit>("RichEdit")->document()->isEmpty());
    }

    void caseSensitiveSearchListsOnlyLinesWithThatCase()
    {
        d->Find<QCheckBox>("ChkCaseSensitiv")->setChecked(true);
        Search("FEHLER");
        QCOMPARE(ResultsOf(w)->Count(), 1);
        SelectRows(*w, {0});
        // The line holds it in capitals; both spellings in it are marked.
        QCOMPARE(d->Find<QTextEdit>("RichEdit")->toPlainText(), tree->Path("a.txt") + ":\n     5: fünf fehler FEHLER");
        QCOMPARE(d->Find<TStatusPanel>("StatusPanel1")->text(), QStringLiteral("2 Vorkommen gefunden"));
    }

    void cancelStopsTheAnalysisAfterTheCurrentFile()
    {
        // Added after init, so three files now hold "fehler".
        tree->File("d.txt", "fehler\n");
        Search("fehler");
        QCOMPARE(ResultsOf(w)->Count(), 3);
        // Abbrechen when the first file's lines show: the analysis ends after it.
        bool cancelled = false;
        // Presses Abbrechen on the first preview change while cancelling is possible. The flag
        // keeps it to one trigger.
        connect(d->Find<QTextEdit>("RichEdit"), &QTextEdit::textChanged, w, [&] {
            if (!cancelled && d->Action("ActCancelSearch")->isEnabled()) {
                cancelled = true;
                d->Action("ActCancelSearch")->trigger();
            }
        });
        SelectRows(*w, {0, 1, 2});
        QVERIFY(cancelled);
        // Each file header starts with the tree root, so one occurrence means only the first file
        // was analysed.
        QCOMPARE(d->Find<QTextEdit>("RichEdit")->toPlainText().count(tree->Root()), 1);
        QVERIFY(d->Find<TStatusPanel>("StatusPanel1")->text().endsWith(" Vorkommen gefunden"));
        QVERIFY(d->Action("ActStartSearch")->isEnabled()); // idle again
    }

    void tabIntoTheSearchFieldKeepsItsText()
    {
        Search("fehler");
        SelectRows(*w, {RowOf(*w, "a.txt")});
        QComboBox *field = d->Combo("CbxSearchPreview");
        QVERIFY(field->isEnabled());
        field->setEditText("Fehler");
        // The caret sits inside the text with nothing selected. The checks below require that
        // gaining focus does not select everything.
        field->lineEdit()->setCursorPosition(2);
        QWidget *before = d->Find<QWidget>("EdtCountSurroundingLines");
        // Focus starts elsewhere so that each setFocus(reason) below is a real move into the
        // field.
        before->setFocus(Qt::OtherFocusReason);
        // Tab into the field, as the user would, and back again with Shift+Tab.
        for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ShortcutFocusReason}) {
            before->setFocus(Qt::OtherFocusReason);
            field->setFocus(reason);
            QVERIFY(field->hasFocus());
            QVERIFY2(!field->lineEdit()->hasSelectedText(), qPrintable(field->lineEdit()->selectedText()));
            QTest::keyClick(field, Qt::Key_X);
            // "Fehler" has 6 characters, so an inserted X gives 7. Had the text been selected, the
            // X would have replaced it and left 1.
            QCOMPARE(field->currentText().size(), 7); // typed into the text, not over it
            // Restores the text for the next focus reason.
            field->setEditText("Fehler");
        }
        QCOMPARE(d->Find<QLabel>("LblCountSurroundingLines")->text(), QStringLiteral("&Zeilen vor/nach Fundort anzeigen"));
    }

    void aVeryLongLineIsShownShortenedWithAMark()
    {
        // One line of 20000 characters with the text near its start and far behind the cut.
        QByteArray line(20000, 'a');
        // Occurrences at offsets 100 and 15000, far apart in the 20000-character line.
        line.replace(100, 6, "fehler");
        line.replace(15000, 6, "fehler");
        tree->File("long.txt", "davor\n" + line + "\ndanach fehler\n");
        Search("fehler");
        SelectRows(*w, {RowOf(*w, "long.txt")});
        QTextEdit *view = d->Find<QTextEdit>("RichEdit");
        const QTextBlock shown = view->document()->findBlockByNumber(1);
        const QString text = shown.text();
        // The shown line must stay well below the raw length.
        QVERIFY2(text.size() < 4100, qPrintable(QString::number(text.size())));
        // Both occurrences with the text around them, joined by "…", and both marked; the
        // mark of the shortening itself is grey.
        const QString around(60, QLatin1Char('a')), cut(QChar(0x2026));
        // Each occurrence keeps 60 characters on either side, and "…" marks every gap. The note
        // gives the full length with the German thousands separator.
        QCOMPARE(text, "     2: " + cut + around + "fehler" + around + cut + around + "fehler" + around +
                           QStringLiteral(" … [Zeile gekürzt: 20.000 Zeichen]"));
        for (const qsizetype at : {text.indexOf("fehler"), text.lastIndexOf("fehler")})
            QCOMPARE(FormatAt(view, shown.position() + int(at)).foreground().color(), ThemeInks(view->palette()).occurrence);
        // size - 3 falls inside the trailing "[Zeile gekürzt: …]" note.
        QCOMPARE(FormatAt(view, shown.position() + text.size() - 3).foreground().color(), ThemeInks(view->palette()).note);
        // The line after the long one is shown unshortened.
        QCOMPARE(view->document()->findBlockByNumber(2).text(), QStringLiteral("     3: danach fehler"));
        // Every occurrence counts, the one behind the cut as well.
        QCOMPARE(d->Find<TStatusPanel>("StatusPanel1")->text(), QStringLiteral("3 Vorkommen gefunden"));
    }

    void f3AndEnterStepThroughThePreview()
    {
        Search("fehler");
        SelectRows(*w, {RowOf(*w, "a.txt")});
        d->Combo("CbxSearchPreview")->setEditText("FEHLER");
        QList<int> starts;
        // Alternates F3 on even passes and Return on odd ones, so both keys must move to the next
        // occurrence.
        for (int i = 0; i < 4; ++i) {
            if (i % 2)
                QTest::keyClick(d->Combo("CbxSearchPreview"), Qt::Key_Return);
            else
                QTest::keyClick(d->Combo("CbxSearchPreview"), Qt::Key_F3);
            // Records where the selected occurrence begins after each key.
            starts << d->Find<QTextEdit>("RichEdit")->textCursor().selectionStart();
        }
        const QString text = d->Find<QTextEdit>("RichEdit")->toPlainText();
        // The term is in capitals, but the expected hits include "Fehler" and "fehler", so the
        // preview search ignores case.
        const int first = text.indexOf("Fehler");
        const int second = text.indexOf("fehler", first + 6);
        const int third = text.indexOf("FEHLER");
        // Three occurrences, then no wrap-around: the last stays selected.
        QCOMPARE(starts, (QList<int>{first, second, third, third}));
    }
};

// QTEST_MAIN provides main() and runs every private slot. The .moc include is needed because a
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestFramePreview)
#include "tst_FramePreview.moc"
