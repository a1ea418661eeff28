// Replacing from the window: "Ersetzen durch", "Ersetzen…" with its preview and check boxes,
// the summary, and "Rückgängig: Letztes Ersetzen", all driven through the controls.
#include "app/FrmMain.h"
#include "platform/FakeDialogs.h"
#include "replace/ui/ReplaceDialog.h"
#include "support/Slurp.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"
#include "support/ui/ThemeColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QPalette>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

// Every test gets a fresh window over fresh temporary trees. The helpers below work the window
// only through named controls and actions, so each step goes through the same path as a user's
// click.
class TestReplaceWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    // A second temporary tree, set as XDG_STATE_HOME in init, so whatever the window keeps under
    // the state location stays out of the user's folders. undoSurvivesARestart depends on the run
    // kept there still being present for the next window.
    std::unique_ptr<TempTree> state;
    // Records each message the window shows in `shown`. Tests fill `answers` before an action that
    // asks a question, such as undo.
    std::unique_ptr<TFakeDialogs> dialogs;
    // Destroyed before `dialogs` and the trees, in the reverse order of creation; see cleanup.
    std::unique_ptr<TFrmMain> w;
    // Holds a raw pointer to `w`, so it must be reset before `w` is replaced or destroyed.
    std::unique_ptr<TWindowDriver> d;

    // Fills the path, term and replacement fields and starts the search. An empty `replacement`
    // leaves the field empty, which keeps ActReplace off.
    void Search(const QString &term, const QString &replacement)
    {
        d->SetText("CbxPath", tree->Root());
        d->SetText("CbxTerm", term);
        d->SetText("EdtReplace", replacement);
        d->Trigger("ActStartSearch");
    }
    // Returns null when ActReplace opened no dialog, as on the error path in
    // aBadGroupIsAnErrorBeforeAnyFile.
    TReplaceDialog *OpenPreview()
    {
        d->Trigger("ActReplace");
        return w->findChild<TReplaceDialog *>(QStringLiteral("DlgReplace"));
    }
    // Matches by substring on the first column and returns the first row that contains `name`. A
    // name must therefore not be part of an earlier row's text. Returns null when no row matches.
    static QTreeWidgetItem *FileItem(TReplaceDialog *dlg, const QString &name)
    {
        auto *tv = dlg->findChild<QTreeWidget *>(QStringLiteral("TvReplaceFiles"));
        for (int i = 0; i < tv->topLevelItemCount(); ++i)
            if (tv->topLevelItem(i)->text(0).contains(name))
                return tv->topLevelItem(i);
        return nullptr;
    }
    // The summary label, compared word for word with the German text.
    static QString Count(TReplaceDialog *dlg) { return dlg->findChild<QLabel *>(QStringLiteral("LblReplaceCount"))->text(); }

private slots:
    // The state folder is set before the window is built, so the window reads it from its start.
    // The window must be exposed before any control is driven.
    void init()
    {
        tree = std::make_unique<TempTree>();
        state = std::make_unique<TempTree>();
        qputenv("XDG_STATE_HOME", state->NativeRoot());
        dialogs = std::make_unique<TFakeDialogs>();
        w = std::make_unique<TFrmMain>();
        d = std::make_unique<TWindowDriver>(w.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // Reverse order of init: the driver goes before the window it points at.
    void cleanup()
    {
        d.reset();
        w.reset();
        dialogs.reset();
        state.reset();
        tree.reset();
    }

    void replaceIsOffUntilTheFieldIsFilled()
    {
        tree->File("a.txt", "alt\n");
        QCOMPARE(d->Edit("EdtReplace")->placeholderText(), QStringLiteral("Ersetzen durch"));
        Search(QStringLiteral("alt"), QString());
        QVERIFY(!d->Enabled("ActReplace"));
        d->SetText("EdtReplace", QStringLiteral("neu"));
        QVERIFY(d->Enabled("ActReplace"));
        QCOMPARE(d->Action("ActReplace")->text(), QStringLiteral("&Ersetzen…"));
        QCOMPARE(d->Action("ActReplace")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
        // Nothing has been replaced yet, so there is nothing to undo.
        QVERIFY(!d->Enabled("ActUndoReplace"));
        // A list without content hits offers nothing to replace.
        d->SetText("CbxTerm", QString());
        d->Trigger("ActStartSearch");
        QVERIFY(!d->Enabled("ActReplace"));
    }

    // Matching ignores case here. eins has "alt", "alt" and "ALT", zwei has "Alt" and drei has
    // "alt", which gives 5 in 3 files.
    void previewChecksReplaceAndUndo()
    {
        tree->File("eins.txt", "alt und alt\nnichts\nALT\n");
        tree->File("zwei.txt", "Alt\r\n");
        tree->File("drei.txt", "nur alt\n");
        Search(QStringLiteral("alt"), QStringLiteral("neu"));
        TReplaceDialog *dlg = OpenPreview();
        QVERIFY(dlg);
        QCOMPARE(Count(dlg), QStringLiteral("5 Ersetzungen in 3 Dateien"));

        // One occurrence and one whole file left out.
        QTreeWidgetItem *eins = FileItem(dlg, QStringLiteral("eins.txt"));
        QVERIFY(eins);
        QCOMPARE(eins->childCount(), 3);
        QVERIFY(eins->child(2)->text(0).startsWith(QStringLiteral("Zeile 3: „ALT“ → „neu“")));
        eins->child(1)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(Count(dlg), QStringLiteral("4 Ersetzungen in 3 Dateien"));
        FileItem(dlg, QStringLiteral("drei.txt"))->setCheckState(0, Qt::Unchecked);
        QCOMPARE(Count(dlg), QStringLiteral("3 Ersetzungen in 2 Dateien"));

        // The changes of the current file: the line before and after, the parts marked.
        dlg->findChild<QTreeWidget *>(QStringLiteral("TvReplaceFiles"))->setCurrentItem(eins);
        const QString shown = dlg->findChild<QTextEdit *>(QStringLiteral("EdtReplaceChanges"))->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("- alt und alt")) && shown.contains(QStringLiteral("+ neu und alt")),
                 qPrintable(shown));

        // Keeping the case plans again and keeps the choices.
        dlg->findChild<QCheckBox *>(QStringLiteral("ChkKeepCase"))->setChecked(true);
        // The count stays at 3 in 2, which shows that the choices made above survive the new plan.
        QCOMPARE(Count(dlg), QStringLiteral("3 Ersetzungen in 2 Dateien"));

        QTest::mouseClick(dlg->findChild<QWidget *>(QStringLiteral("BtnReplace")), Qt::LeftButton);
        // The second "alt" stays because it was unchecked. "ALT" becomes "NEU" and "Alt" becomes
        // "Neu" because case is kept, and the CRLF line end of zwei is kept as well.
        QCOMPARE(Slurp(tree->Path("eins.txt")), QByteArray("neu und alt\nnichts\nNEU\n"));
        QCOMPARE(Slurp(tree->Path("zwei.txt")), QByteArray("Neu\r\n"));
        QCOMPARE(Slurp(tree->Path("drei.txt")), QByteArray("nur alt\n"));
        // One information message is the only dialog, and it repeats the summary count.
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown[0].heading, QStringLiteral("Ersetzen"));
        QCOMPARE(dialogs->shown[0].kind, mkInformation);
        QVERIFY2(dialogs->shown[0].text.startsWith(QStringLiteral("3 Ersetzungen in 2 Dateien geändert.")),
                 qPrintable(dialogs->shown[0].text));

        // Undo, after the file of one of them was edited by hand.
        tree->File("zwei.txt", "von Hand\r\n");
        // Undo stays offered even though one file has changed since the replace.
        QVERIFY(d->Enabled("ActUndoReplace"));
        dialogs->answers = {mbYes};
        d->Trigger("ActUndoReplace");
        // eins is restored. zwei keeps its hand edit and is named in a warning, and after that
        // undo is off.
        QCOMPARE(Slurp(tree->Path("eins.txt")), QByteArray("alt und alt\nnichts\nALT\n"));
        QCOMPARE(Slurp(tree->Path("zwei.txt")), QByteArray("von Hand\r\n"));
        QCOMPARE(dialogs->shown.last().kind, mkWarning);
        QVERIFY(dialogs->shown.last().text.contains(QStringLiteral("zwei.txt: wurde nach dem Ersetzen geändert")));
        QVERIFY(!d->Enabled("ActUndoReplace"));
    }

    // The marked parts of the changes stay readable on a dark theme: each marked piece has its
    // own background, and its text stands out from it as ordinary text must.
    void marksAreReadableOnADarkTheme()
    {
        // Kept so the application palette can be put back at the end.
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
        tree->File("a.txt", "ein alt wort\n");
        Search(QStringLiteral("alt"), QStringLiteral("neu"));
        TReplaceDialog *dlg = OpenPreview();
        QVERIFY(dlg);
        auto *changes = dlg->findChild<QTextEdit *>(QStringLiteral("EdtReplaceChanges"));
        // Counts the fragments that have a background brush. One change in one line must give
        // exactly two of them.
        int marked = 0;
        for (QTextBlock b = changes->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (f.background().style() == Qt::NoBrush)
                    continue;
                ++marked;
                // With no foreground of its own, a fragment is drawn in the editor's Text colour,
                // so that is the colour checked.
                const QColor ink = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color()
                                                                                : changes->palette().color(QPalette::Text);
                // On failure, the message names the fragment's text and both colours.
                QVERIFY2(ContrastRatio(ink, f.background().color()) >= kMinTextContrast,
                         qPrintable(it.fragment().text() + QStringLiteral(": ") + ink.name() + QStringLiteral(" on ") +
                                    f.background().color().name()));
            }
        }
        QCOMPARE(marked, 2);
        // Closing without replacing keeps the file unchanged.
        dlg->reject();
        QApplication::setPalette(before);
    }

    void undoSurvivesARestart()
    {
        tree->File("a.txt", "alt\n");
        Search(QStringLiteral("alt"), QStringLiteral("neu"));
        TReplaceDialog *dlg = OpenPreview();
        QVERIFY(dlg);
        QTest::mouseClick(dlg->findChild<QWidget *>(QStringLiteral("BtnReplace")), Qt::LeftButton);
        QCOMPARE(Slurp(tree->Path("a.txt")), QByteArray("neu\n"));
        // A new window finds the run in the backup folder.
        d.reset();
        // The new window is built before the assignment destroys the old one. d was reset first
        // because it points at the old window.
        w = std::make_unique<TFrmMain>();
        d = std::make_unique<TWindowDriver>(w.get());
        QVERIFY(d->Enabled("ActUndoReplace"));
        dialogs->answers = {mbYes};
        d->Trigger("ActUndoReplace");
        QCOMPARE(Slurp(tree->Path("a.txt")), QByteArray("alt\n"));
    }

    // The pattern has one group but the replacement asks for group 2. The error must come before
    // any preview opens or any file is written.
    void aBadGroupIsAnErrorBeforeAnyFile()
    {
        tree->File("a.txt", "alt\n");
        d->SetChecked("ChkRegex", true);
        Search(QStringLiteral("(a)lt"), QStringLiteral("$2"));
        d->Trigger("ActReplace");
        QVERIFY(!w->findChild<TReplaceDialog *>(QStringLiteral("DlgReplace")));
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown[0].kind, mkError);
        QCOMPARE(Slurp(tree->Path("a.txt")), QByteArray("alt\n"));
    }
};

// Provides main and the QApplication the window needs.
QTEST_MAIN(TestReplaceWindow)
#include "tst_ReplaceWindow.moc"
