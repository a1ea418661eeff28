// Patterns in the main window, driven as a user would: a regular expression with the names
// left out and each file's own encoding, the preview marking every match, a pattern that
// does not compile, and the history of the exclusion field.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

#include <memory>

class TestPatterns : public QObject {
    Q_OBJECT

    QStringList Names(const TFrmMain &w) const
    {
        QStringList l;
        for (const ResultEntry &e : ResultsOf(&w)->Entries())
            l << e.caption;
        l.sort();
        return l;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void controlsOfThePatterns()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QCOMPARE(d.Button("ChkRegex")->text(), QStringLiteral("&Regulärer Ausdruck"));
        QVERIFY(!d.Checked("ChkRegex"));
        QVERIFY(d.Combo("CbxExclude")->isEditable());
        QCOMPARE(d.Combo("CbxExclude")->accessibleName(), QStringLiteral("Ausschließen"));
        QCOMPARE(d.Combo("CbxEncoding")->count(), 6);
        QCOMPARE(d.Combo("CbxEncoding")->itemText(5), QStringLiteral("Automatisch"));
        // Checking the box or typing masks marks the criteria as modified: the profile can be saved.
        d.SetChecked("ChkRegex", true);
        QVERIFY(w.ActSaveProfile->isEnabled());
    }

    void regexRunWithExclusionAndEachFilesEncoding()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File("log.txt", "start\nFehler: 12 und Error: 7\nende\n");
        tree.File("old.bak", "Fehler: 1\n");
        tree.File(".git/x.txt", "Fehler: 2\n");
        tree.File("wide.txt", QByteArray("\xFF\xFE" "F\0e\0h\0l\0e\0r\0:\0 \0" "9\0", 20));
        tree.File("none.txt", "Fehler ohne Zahl\n");
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.SetText("CbxPath", tree.Root());
        d.SetText("CbxTerm", QStringLiteral("(Fehler|Error): [0-9]+"));
        d.SetChecked("ChkRegex", true);
        d.SetText("CbxExclude", QStringLiteral(".git;*.bak"));
        d.Combo("CbxEncoding")->setCurrentIndex(5);
        d.Trigger("ActStartSearch");
        QCOMPARE(Names(w), (QStringList{"log.txt", "wide.txt"}));
        QVERIFY(dialogs.shown.isEmpty());

        // The preview marks every match; "Vorkommen" counts them.
        QTableView *list = d.Find<QTableView>("LVFiles");
        list->selectAll();
        const QString text = d.Find<QTextEdit>("RichEdit")->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("     2: Fehler: 12 und Error: 7")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("     1: Fehler: 9")), qPrintable(text));
        QCOMPARE(d.Find<TStatusPanel>("StatusPanel1")->text(), QStringLiteral("3 Vorkommen gefunden"));
    }

    void badPatternStartsNoSearch()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File("a.txt", "(x\n");
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        d.SetText("CbxPath", tree.Root());
        d.SetText("CbxTerm", QStringLiteral("(x"));
        d.Trigger("ActStartSearch");
        QCOMPARE(Names(w), QStringList{"a.txt"}); // a plain text without the box
        d.SetChecked("ChkRegex", true);
        d.Trigger("ActStartSearch");
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mkError);
        QCOMPARE(dialogs.shown[0].text,
                 QStringLiteral("Der reguläre Ausdruck '(x' ist ungültig: fehlende schließende Klammer ) (Position 3)"));
        QCOMPARE(Names(w), QStringList{"a.txt"}); // the list of the last run stays
        QVERIFY(d.Enabled("ActStartSearch"));
    }

    // Leaving the content field keeps its text in the history, unless it is a pattern that
    // does not compile; as plain text the same characters are kept.
    void invalidPatternStaysOutOfTheHistory()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QApplication::setActiveWindow(&w);
        QComboBox *term = d.Combo("CbxTerm");
        const auto leaveWith = [&](const QString &text) {
            term->setFocus(Qt::TabFocusReason);
            term->setEditText(text);
            QTest::keyClick(term, Qt::Key_Tab);
        };
        d.SetChecked("ChkRegex", true);
        leaveWith(QStringLiteral("(x"));
        QCOMPARE(term->count(), 0);
        leaveWith(QStringLiteral("(x)+"));
        QCOMPARE(term->count(), 1);
        d.SetChecked("ChkRegex", false);
        leaveWith(QStringLiteral("(x"));
        QCOMPARE(term->count(), 2);
        QCOMPARE(term->itemText(0), QStringLiteral("(x"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void exclusionFieldKeepsItsHistory()
    {
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(d.Show());
        QApplication::setActiveWindow(&w);
        QComboBox *exclude = d.Combo("CbxExclude");
        exclude->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(exclude, QStringLiteral("node_modules"));
        QTest::keyClick(exclude, Qt::Key_Tab);
        QCOMPARE(exclude->count(), 1);
        QCOMPARE(exclude->itemText(0), QStringLiteral("node_modules"));
    }
};

QTEST_MAIN(TestPatterns)
#include "tst_Patterns.moc"
