// The criteria fields and history lists of the main window, driven from the keyboard as
// a user would: size-field keys and ticks, change marks, Enter, leaving fields, erasing.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "support/TempTree.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTest>

#include <functional>

namespace {
QStringList Items(const QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// Types the text into the field and leaves it with Tab.
void TypeAndLeave(QComboBox *field, const QString &text)
{
    field->setFocus(Qt::TabFocusReason);
    field->lineEdit()->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}
} // namespace

class TestCriteriaFields : public QObject {
    Q_OBJECT

    std::unique_ptr<TFrmMain> NewWindow()
    {
        auto w = std::make_unique<TFrmMain>();
        w->show();
        QApplication::setActiveWindow(w.get());
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("window not active");
        return w;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void sizeFieldKeys()
    {
        TFakeDialogs dialogs;
        auto w = NewWindow();
        QLineEdit *from = w->EdtSizeFrom;
        from->setFocus();

        // The first digit into an empty field does not tick the box; the second key does.
        QTest::keyClick(from, Qt::Key_5);
        QCOMPARE(from->text(), QStringLiteral("5"));
        QVERIFY(!w->ChkSizeFrom->isChecked());
        QVERIFY(w->Modified() && w->ActSaveProfile->isEnabled());
        QTest::keyClick(from, Qt::Key_0);
        QCOMPARE(from->text(), QStringLiteral("50"));
        QVERIFY(w->ChkSizeFrom->isChecked());
        QTest::keyClick(from, Qt::Key_Backspace);
        QCOMPARE(from->text(), QStringLiteral("5"));
        // Delete as X11 reports it, with the character 127: it deletes, it is not swallowed.
        QTest::keyClick(from, Qt::Key_Home);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
        QApplication::sendEvent(from, &del);
        QCOMPARE(from->text(), QString());

        // A letter is swallowed, yet it marks the criteria and ticks a box of a filled field.
        QLineEdit *to = w->EdtSizeTo;
        to->setFocus();
        w->SetModified(false);
        QTest::keyClick(to, Qt::Key_A);
        QCOMPARE(to->text(), QString());
        QVERIFY(!w->ChkSizeTo->isChecked());
        QVERIFY(w->Modified());
        QTest::keyClick(to, Qt::Key_1);
        QTest::keyClicks(to, QStringLiteral("x-"));
        QCOMPARE(to->text(), QStringLiteral("1"));
        QVERIFY(w->ChkSizeTo->isChecked());
        // Enter is swallowed too: it starts no search from a size field.
        QTest::keyClick(to, Qt::Key_Return);
        QVERIFY(w->StatusPanel0->text().isEmpty());

        // Pasting keeps only the digits.
        QApplication::clipboard()->setText(QStringLiteral("1.234 KB"));
        to->clear();
        QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(to->text(), QStringLiteral("1234"));
        to->insert(QStringLiteral("-7a"));
        QCOMPARE(to->text(), QStringLiteral("12347"));
    }

    void changesMarkTheCriteria()
    {
        TFakeDialogs dialogs;
        auto w = NewWindow();
        QVERIFY(!w->Modified() && !w->ActSaveProfile->isEnabled());
        const std::pair<const char *, std::function<void()>> changes[] = {
            {"CbxPath", [&] { QTest::keyClicks(w->CbxPath, "/tmp"); }},
            {"CbxFileName", [&] { w->CbxFileName->setEditText("*.txt"); }},
            {"CbxTerm", [&] { QTest::keyClicks(w->CbxTerm, "x"); }},
            {"CbxEncoding", [&] { w->CbxEncoding->setCurrentIndex(3); }},
            {"ChkIncludeSubdirs", [&] { QTest::mouseClick(w->ChkIncludeSubdirs, Qt::LeftButton); }},
            {"ChkSearchFolders", [&] { w->ChkSearchFolders->setChecked(false); }},
            {"ChkCaseSensitiv", [&] { w->ChkCaseSensitiv->setChecked(true); }},
            {"ChkDateFrom", [&] { w->ChkDateFrom->setChecked(true); }},
            {"ChkSizeTo", [&] { w->ChkSizeTo->setChecked(true); }},
            {"CbxDateTo", [&] { w->CbxDateTo->setDate(QDate(2021, 3, 30)); }},
            {"EdtSizeFrom", [&] { w->EdtSizeFrom->setText("7"); }},
            {"ActShowPreview", [&] { w->ActShowPreview->setEnabled(true), w->ActShowPreview->trigger(); }},
        };
        for (const auto &[name, change] : changes) {
            w->SetModified(false);
            change();
            QVERIFY2(w->Modified() && w->ActSaveProfile->isEnabled(), name);
        }

        // A date typed into its field ticks the box; emptying the field leaves it ticked.
        w->ChkDateFrom->setChecked(false);
        w->CbxDateFrom->setFocus();
        QTest::keyClicks(w->CbxDateFrom, "30.03.2021");
        QVERIFY(w->ChkDateFrom->isChecked());
        w->CbxDateFrom->clear();
        QVERIFY(w->ChkDateFrom->isChecked());
        QVERIFY(w->CbxDateFrom->date().isNull());
    }

    void enterStartsTheSearch()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"));
        auto w = NewWindow();
        w->CbxPath->setEditText(tree.Root());

        // Enter in a field starts the search, whatever the modifiers, and leaves the focus in
        // the field; the field's text enters its history only when the field is left.
        w->CbxTerm->setFocus();
        QTest::keyClicks(w->CbxTerm, QStringLiteral("wort"));
        QTest::keyClick(w->CbxTerm, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY2(w->StatusPanel0->text().contains(QStringLiteral(" gefunden (")), qPrintable(w->StatusPanel0->text()));
        QCOMPARE(w->LastTerm(), QStringLiteral("wort"));
        QCOMPARE(w->focusWidget(), w->CbxTerm);
        QVERIFY(!Items(w->CbxTerm).contains(QStringLiteral("wort")));
        QTest::keyClick(w->CbxTerm, Qt::Key_Tab);
        QCOMPARE(w->CbxTerm->itemText(0), QStringLiteral("wort"));

        w->CbxTerm->clearEditText();
        w->CbxFileName->setFocus();
        QTest::keyClick(w->CbxFileName, Qt::Key_Enter);
        QCOMPARE(w->Results()->Count(), 1);

        // Enter with a drop-down list open is left to the list.
        w->CbxFileName->addItem(QStringLiteral("*.txt"));
        w->CbxFileName->showPopup();
        QVERIFY(w->CbxFileName->view()->isVisible());
        w->ClearResults();
        QTest::keyClick(w->CbxTerm, Qt::Key_Return);
        QCOMPARE(w->Results()->Count(), 0);
        w->CbxFileName->hidePopup();
    }

    void historyOfTheFields()
    {
        TFakeDialogs dialogs;
        auto w = NewWindow();
        const QString drives = w->CbxPath->itemText(0);

        // The folder field keeps its drive entry on top: a new folder goes to position 1; the
        // same folder in other letter case moves the first spelling there.
        TypeAndLeave(w->CbxPath, QStringLiteral("/tmp/Daten"));
        TypeAndLeave(w->CbxPath, QStringLiteral("/srv"));
        QCOMPARE(Items(w->CbxPath), QStringList({drives, "/srv", "/tmp/Daten"}));
        TypeAndLeave(w->CbxPath, QStringLiteral("/TMP/daten"));
        QCOMPARE(Items(w->CbxPath), QStringList({drives, "/tmp/Daten", "/srv"}));
        QCOMPARE(w->CbxPath->currentText(), QStringLiteral("/TMP/daten"));
        // Choosing the drive entry and leaving changes nothing.
        w->CbxPath->setFocus();
        w->CbxPath->setCurrentIndex(0);
        QTest::keyClick(w->CbxPath, Qt::Key_Tab);
        QCOMPARE(Items(w->CbxPath), QStringList({drives, "/tmp/Daten", "/srv"}));

        // The other fields start their history at the top; leaving an empty field puts an
        // empty entry there once.
        TypeAndLeave(w->CbxFileName, QStringLiteral("*.txt"));
        w->CbxFileName->setFocus();
        w->CbxFileName->clearEditText();
        QTest::keyClick(w->CbxFileName, Qt::Key_Tab);
        QTest::keyClick(w->CbxTerm, Qt::Key_Backtab);
        QTest::keyClick(w->CbxFileName, Qt::Key_Tab);
        QCOMPARE(Items(w->CbxFileName), QStringList({"", "*.txt"}));

        // 25 entries at most: the folder field holds 24 behind its drive entry.
        for (int i = 0; i < 30; ++i) {
            TypeAndLeave(w->CbxTerm, QStringLiteral("t%1").arg(i));
            TypeAndLeave(w->CbxPath, QStringLiteral("/p%1").arg(i));
        }
        QCOMPARE(w->CbxTerm->count(), 25);
        QCOMPARE(w->CbxTerm->itemText(0), QStringLiteral("t29"));
        QCOMPARE(w->CbxPath->count(), 25);
        QCOMPARE(w->CbxPath->itemText(0), drives);
        QCOMPARE(w->CbxPath->itemText(1), QStringLiteral("/p29"));
        QCOMPARE(w->CbxPath->itemText(24), QStringLiteral("/p6"));

        // The preview's search field keeps a history too, and completes from it. (It is
        // enabled only with found lines in the preview.)
        w->CbxSearchPreview->setEnabled(true);
        TypeAndLeave(w->CbxSearchPreview, QStringLiteral("Rechnung"));
        QCOMPARE(Items(w->CbxSearchPreview), QStringList({"Rechnung"}));
        QVERIFY(w->CbxSearchPreview->completer());
        QVERIFY(!w->CbxTerm->completer());
        for (QComboBox *c : {w->CbxPath, w->CbxFileName, w->CbxTerm, w->CbxSearchPreview})
            QCOMPARE(c->maxVisibleItems(), 12);
    }

    void eraseHistory()
    {
        TFakeDialogs dialogs;
        auto w = NewWindow();
        const QString drives = w->CbxPath->itemText(0);
        TypeAndLeave(w->CbxPath, QStringLiteral("/a"));
        TypeAndLeave(w->CbxFileName, QStringLiteral("*.c"));
        TypeAndLeave(w->CbxTerm, QStringLiteral("main"));
        w->CbxSearchPreview->setEnabled(true);
        TypeAndLeave(w->CbxSearchPreview, QStringLiteral("x"));

        dialogs.answers = {mbNo};
        w->ActEraseHistory->trigger();
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mkConfirmation);
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Auswahllisten leeren?"));
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("Sollen wirklich alle Auswahllisten geleert werden?"));
        QCOMPARE(dialogs.shown[0].buttons, TMessageButtons(mbYes | mbNo));
        QCOMPARE(Items(w->CbxPath), QStringList({drives, "/a"}));
        QCOMPARE(w->CbxTerm->count(), 1);

        dialogs.answers = {mbYes};
        w->ActEraseHistory->trigger();
        QCOMPARE(Items(w->CbxPath), QStringList({drives}));
        for (QComboBox *c : {w->CbxFileName, w->CbxTerm, w->CbxSearchPreview})
            QCOMPARE(c->count(), 0);
        // The texts in the fields stay.
        QCOMPARE(w->CbxPath->currentText(), QStringLiteral("/a"));
        QCOMPARE(w->CbxTerm->currentText(), QStringLiteral("main"));
    }
};

QTEST_MAIN(TestCriteriaFields)
#include "tst_CriteriaFields.moc"
