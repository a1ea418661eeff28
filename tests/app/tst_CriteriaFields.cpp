// The criteria fields and history lists of the main window, driven from the keyboard as
// a user would: size-field keys and ticks, change marks, Enter, leaving fields, erasing.
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "platform/FakeDialogs.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QSpinBox>
#include <QTextEdit>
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
        TWindowDriver d(w.get());
        QLineEdit *from = d.Edit("EdtSizeFrom");
        from->setFocus();

        // The first digit into an empty field does not tick the box; the second key does.
        QTest::keyClick(from, Qt::Key_5);
        QCOMPARE(from->text(), QStringLiteral("5"));
        QVERIFY(!d.Find<QCheckBox>("ChkSizeFrom")->isChecked());
        QVERIFY(d.Action("ActSaveProfile")->isEnabled());
        QTest::keyClick(from, Qt::Key_0);
        QCOMPARE(from->text(), QStringLiteral("50"));
        QVERIFY(d.Find<QCheckBox>("ChkSizeFrom")->isChecked());
        QTest::keyClick(from, Qt::Key_Backspace);
        QCOMPARE(from->text(), QStringLiteral("5"));
        // Delete as X11 reports it, with the character 127: it deletes, it is not swallowed.
        QTest::keyClick(from, Qt::Key_Home);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
        QApplication::sendEvent(from, &del);
        QCOMPARE(from->text(), QString());

        // A letter is swallowed, yet it marks the criteria and ticks a box of a filled field.
        QLineEdit *to = d.Edit("EdtSizeTo");
        to->setFocus();
        w->SetModified(false);
        QTest::keyClick(to, Qt::Key_A);
        QCOMPARE(to->text(), QString());
        QVERIFY(!d.Find<QCheckBox>("ChkSizeTo")->isChecked());
        QVERIFY(d.Enabled("ActSaveProfile"));
        QTest::keyClick(to, Qt::Key_1);
        QTest::keyClicks(to, QStringLiteral("x-"));
        QCOMPARE(to->text(), QStringLiteral("1"));
        QVERIFY(d.Find<QCheckBox>("ChkSizeTo")->isChecked());
        // Enter is swallowed too: it starts no search from a size field.
        QTest::keyClick(to, Qt::Key_Return);
        QVERIFY(d.Find<TStatusPanel>("StatusPanel0")->text().isEmpty());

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
        TWindowDriver d(w.get());
        QVERIFY(!d.Action("ActSaveProfile")->isEnabled());
        const std::pair<const char *, std::function<void()>> changes[] = {
            {"CbxPath", [&] { QTest::keyClicks(d.Combo("CbxPath"), "/tmp"); }},
            {"CbxFileName", [&] { d.Combo("CbxFileName")->setEditText("*.txt"); }},
            {"CbxTerm", [&] { QTest::keyClicks(d.Combo("CbxTerm"), "x"); }},
            {"CbxEncoding", [&] { d.Combo("CbxEncoding")->setCurrentIndex(3); }},
            {"ChkIncludeSubdirs", [&] { QTest::mouseClick(d.Find<QCheckBox>("ChkIncludeSubdirs"), Qt::LeftButton); }},
            {"ChkSearchFolders", [&] { d.Find<QCheckBox>("ChkSearchFolders")->setChecked(false); }},
            {"ChkCaseSensitiv", [&] { d.Find<QCheckBox>("ChkCaseSensitiv")->setChecked(true); }},
            {"ChkSearchDocuments", [&] { QTest::mouseClick(d.Find<QCheckBox>("ChkSearchDocuments"), Qt::LeftButton); }},
            {"ChkSkipBinary", [&] { QTest::mouseClick(d.Find<QCheckBox>("ChkSkipBinary"), Qt::LeftButton); }},
            {"ChkDateFrom", [&] { d.Find<QCheckBox>("ChkDateFrom")->setChecked(true); }},
            {"ChkSizeTo", [&] { d.Find<QCheckBox>("ChkSizeTo")->setChecked(true); }},
            {"CbxDateTo", [&] { d.Find<TDateEdit>("CbxDateTo")->setDate(QDate(2021, 3, 30)); }},
            {"EdtSizeFrom", [&] { d.Edit("EdtSizeFrom")->setText("7"); }},
            {"ActShowPreview", [&] { d.Action("ActShowPreview")->setEnabled(true), d.Action("ActShowPreview")->trigger(); }},
        };
        for (const auto &[name, change] : changes) {
            w->SetModified(false);
            change();
            QVERIFY2(d.Action("ActSaveProfile")->isEnabled(), name);
        }

        // A date typed into its field ticks the box; emptying the field leaves it ticked.
        d.Find<QCheckBox>("ChkDateFrom")->setChecked(false);
        d.Find<TDateEdit>("CbxDateFrom")->setFocus();
        QTest::keyClicks(d.Find<TDateEdit>("CbxDateFrom"), "30.03.2021");
        QVERIFY(d.Find<QCheckBox>("ChkDateFrom")->isChecked());
        d.Find<TDateEdit>("CbxDateFrom")->clear();
        QVERIFY(d.Find<QCheckBox>("ChkDateFrom")->isChecked());
        QVERIFY(d.Find<TDateEdit>("CbxDateFrom")->date().isNull());
    }

    void enterStartsTheSearch()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"));
        auto w = NewWindow();
        TWindowDriver d(w.get());
        d.Combo("CbxPath")->setEditText(tree.Root());

        // Enter in a field starts the search, whatever the modifiers, and leaves the focus in
        // the field; the field's text enters its history only when the field is left.
        d.Combo("CbxTerm")->setFocus();
        QTest::keyClicks(d.Combo("CbxTerm"), QStringLiteral("wort"));
        QTest::keyClick(d.Combo("CbxTerm"), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY2(d.Find<TStatusPanel>("StatusPanel0")->text().contains(QStringLiteral(" gefunden (")), qPrintable(d.Find<TStatusPanel>("StatusPanel0")->text()));
        QCOMPARE(w->focusWidget(), d.Combo("CbxTerm"));
        QVERIFY(!Items(d.Combo("CbxTerm")).contains(QStringLiteral("wort")));
        QTest::keyClick(d.Combo("CbxTerm"), Qt::Key_Tab);
        QCOMPARE(d.Combo("CbxTerm")->itemText(0), QStringLiteral("wort"));

        d.Combo("CbxTerm")->clearEditText();
        d.Combo("CbxFileName")->setFocus();
        QTest::keyClick(d.Combo("CbxFileName"), Qt::Key_Enter);
        QCOMPARE(ResultsOf(w.get())->Count(), 1);

        // Enter with a drop-down list open is left to the list.
        d.Combo("CbxFileName")->addItem(QStringLiteral("*.txt"));
        d.Combo("CbxFileName")->showPopup();
        QVERIFY(d.Combo("CbxFileName")->view()->isVisible());
        w->ClearResults();
        QTest::keyClick(d.Combo("CbxTerm"), Qt::Key_Return);
        QCOMPARE(ResultsOf(w.get())->Count(), 0);
        d.Combo("CbxFileName")->hidePopup();
    }

    void typedDatesFilterTheRun()
    {
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("old.txt"));
        tree.SetMTime(QStringLiteral("old.txt"), QDateTime(QDate(2020, 6, 1), QTime(12, 0)));
        tree.File(QStringLiteral("new.txt"));
        tree.SetMTime(QStringLiteral("new.txt"), QDateTime(QDate(2024, 5, 2), QTime(8, 0)));
        auto w = NewWindow();
        TWindowDriver d(w.get());
        d.SetText("CbxPath", tree.Root());
        d.SetChecked("ChkSearchFolders", false);
        auto names = [&] {
            QStringList l;
            for (const ResultEntry &e : ResultsOf(w.get())->Entries())
                l << e.caption;
            return l;
        };

        // A two-digit year, typed: the box ticks, leaving the field writes the date out.
        d.Type("CbxDateTo", QStringLiteral("30.3.21"));
        QVERIFY(d.Checked("ChkDateTo"));
        QTest::keyClick(d.Find<QWidget>("CbxDateTo"), Qt::Key_Tab);
        QCOMPARE(d.Edit("CbxDateTo")->text(), QStringLiteral("30.03.2021"));
        d.Trigger("ActStartSearch");
        QCOMPARE(names(), QStringList({"old.txt"}));

        d.Edit("CbxDateTo")->clear();
        d.SetChecked("ChkDateTo", false);
        d.Type("CbxDateFrom", QStringLiteral("30.03.21"));
        d.Trigger("ActStartSearch");
        QCOMPARE(names(), QStringList({"new.txt"}));
        QVERIFY(dialogs.shown.isEmpty());

        // Not a date: the text stays, marked, and the run does not start but says why.
        d.Edit("CbxDateFrom")->clear();
        d.Type("CbxDateFrom", QStringLiteral("31.02.21"));
        QTest::keyClick(d.Find<QWidget>("CbxDateFrom"), Qt::Key_Tab);
        QCOMPARE(d.Edit("CbxDateFrom")->text(), QStringLiteral("31.02.21"));
        QCOMPARE(d.Edit("CbxDateFrom")->toolTip(), QStringLiteral("Ungültiges Datum"));
        d.Trigger("ActStartSearch");
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mkError);
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("\"31.02.21\" ist kein gültiges Datum."));
        QCOMPARE(names(), QStringList({"new.txt"})); // the list of the last run stays
        QCOMPARE(w->focusWidget(), d.Find<QWidget>("CbxDateFrom"));
        QVERIFY(d.Enabled("ActStartSearch"));
        // Unticked, the field's text restricts nothing and stops nothing.
        d.SetChecked("ChkDateFrom", false);
        d.Trigger("ActStartSearch");
        QCOMPARE(names(), QStringList({"new.txt", "old.txt"}));
        QCOMPARE(dialogs.shown.size(), 1);
    }

    void criteriaRoundTripThroughTheControls()
    {
        TFakeDialogs dialogs;
        auto w = NewWindow();
        TWindowDriver d(w.get());
        TSearchCriteria c;
        c.path = QStringLiteral("/srv/daten;/home/anna");
        c.fileNames = QStringLiteral("*.txt;*.log");
        c.term = QStringLiteral("Rechnung 2021");
        c.encodingIndex = 3;
        c.includeSubdirs = false;
        c.searchFolders = false;
        c.caseSensitive = true;
        c.dateFromOn = true;
        c.dateFrom = QDate(2021, 3, 30);
        c.dateToOn = false; // a filled field with its box unticked
        c.dateTo = QDate(2022, 1, 2);
        c.sizeFromOn = true;
        c.sizeFromText = QStringLiteral("1024");
        c.sizeToOn = false;
        c.sizeToText = QString();
        c.showPreview = false;
        c.countSurroundingLines = 4;
        w->CriteriaToControls(c);
        QCOMPARE(w->CriteriaFromControls(), c);
        // What the controls show is what a run would read.
        QCOMPARE(d.Combo("CbxEncoding")->currentText(), QStringLiteral("Unicode (UTF-16 LE)"));
        QCOMPARE(d.Edit("CbxDateFrom")->text(), QStringLiteral("30.03.2021"));
        QVERIFY(!d.Checked("ChkDateTo") && !d.Checked("ChkPreview"));
        QCOMPARE(d.Find<QSpinBox>("EdtCountSurroundingLines")->value(), 4);
        // And back to the start-up state.
        w->CriteriaToControls(TSearchCriteria());
        QCOMPARE(w->CriteriaFromControls(), TSearchCriteria());
    }

    void historyOfTheFields()
    {
        TFakeDialogs dialogs;
        auto w = NewWindow();
        TWindowDriver d(w.get());
        const QString drives = d.Combo("CbxPath")->itemText(0);
        // Only folders that exist go into the history: two that differ by letter case.
        TempTree t;
        QDir().mkpath(t.Path("Daten"));
        QDir().mkpath(t.Path("daten"));
        const QString upper = t.Path("Daten"), lower = t.Path("daten");

        // The folder field keeps its drive entry on top: a new folder goes to position 1; the
        // same folder in other letter case moves the first spelling there.
        TypeAndLeave(d.Combo("CbxPath"), upper);
        TypeAndLeave(d.Combo("CbxPath"), QStringLiteral("/tmp"));
        QCOMPARE(Items(d.Combo("CbxPath")), QStringList({drives, "/tmp", upper}));
        TypeAndLeave(d.Combo("CbxPath"), lower);
        QCOMPARE(Items(d.Combo("CbxPath")), QStringList({drives, upper, "/tmp"}));
        QCOMPARE(d.Combo("CbxPath")->currentText(), lower);
        // Choosing the drive entry and leaving changes nothing.
        d.Combo("CbxPath")->setFocus();
        d.Combo("CbxPath")->setCurrentIndex(0);
        QTest::keyClick(d.Combo("CbxPath"), Qt::Key_Tab);
        QCOMPARE(Items(d.Combo("CbxPath")), QStringList({drives, upper, "/tmp"}));

        // The other fields start their history at the top; leaving an empty field puts an
        // empty entry there once.
        TypeAndLeave(d.Combo("CbxFileName"), QStringLiteral("*.txt"));
        d.Combo("CbxFileName")->setFocus();
        d.Combo("CbxFileName")->clearEditText();
        QTest::keyClick(d.Combo("CbxFileName"), Qt::Key_Tab);
        QTest::keyClick(d.Combo("CbxTerm"), Qt::Key_Backtab);
        QTest::keyClick(d.Combo("CbxFileName"), Qt::Key_Tab);
        QCOMPARE(Items(d.Combo("CbxFileName")), QStringList({"", "*.txt"}));

        // 25 entries at most: the folder field holds 24 behind its drive entry.
        for (int i = 0; i < 30; ++i) {
            QDir().mkpath(t.Path(QStringLiteral("p%1").arg(i)));
            TypeAndLeave(d.Combo("CbxTerm"), QStringLiteral("t%1").arg(i));
            TypeAndLeave(d.Combo("CbxPath"), t.Path(QStringLiteral("p%1").arg(i)));
        }
        QCOMPARE(d.Combo("CbxTerm")->count(), 25);
        QCOMPARE(d.Combo("CbxTerm")->itemText(0), QStringLiteral("t29"));
        QCOMPARE(d.Combo("CbxPath")->count(), 25);
        QCOMPARE(d.Combo("CbxPath")->itemText(0), drives);
        QCOMPARE(d.Combo("CbxPath")->itemText(1), t.Path("p29"));
        QCOMPARE(d.Combo("CbxPath")->itemText(24), t.Path("p6"));

        // The preview's search field keeps a history too, and completes from it. (It is
        // enabled only with found lines in the preview.)
        d.Combo("CbxSearchPreview")->setEnabled(true);
        TypeAndLeave(d.Combo("CbxSearchPreview"), QStringLiteral("Rechnung"));
        QCOMPARE(Items(d.Combo("CbxSearchPreview")), QStringList({"Rechnung"}));
        QVERIFY(d.Combo("CbxSearchPreview")->completer());
        QVERIFY(!d.Combo("CbxTerm")->completer());
        for (QComboBox *c : {d.Combo("CbxPath"), d.Combo("CbxFileName"), d.Combo("CbxTerm"), d.Combo("CbxSearchPreview")})
            QCOMPARE(c->maxVisibleItems(), 12);
    }

    void eraseHistory()
    {
        TFakeDialogs dialogs;
        auto w = NewWindow();
        TWindowDriver d(w.get());
        const QString drives = d.Combo("CbxPath")->itemText(0);
        TypeAndLeave(d.Combo("CbxPath"), QStringLiteral("/tmp"));
        TypeAndLeave(d.Combo("CbxFileName"), QStringLiteral("*.c"));
        TypeAndLeave(d.Combo("CbxTerm"), QStringLiteral("main"));
        d.Combo("CbxSearchPreview")->setEnabled(true);
        TypeAndLeave(d.Combo("CbxSearchPreview"), QStringLiteral("x"));

        dialogs.answers = {mbNo};
        d.Action("ActEraseHistory")->trigger();
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, mkConfirmation);
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Auswahllisten leeren?"));
        QCOMPARE(dialogs.shown[0].text, QStringLiteral("Sollen wirklich alle Auswahllisten geleert werden?"));
        QCOMPARE(dialogs.shown[0].buttons, TMessageButtons(mbYes | mbNo));
        QCOMPARE(Items(d.Combo("CbxPath")), QStringList({drives, "/tmp"}));
        QCOMPARE(d.Combo("CbxTerm")->count(), 1);

        dialogs.answers = {mbYes};
        d.Action("ActEraseHistory")->trigger();
        QCOMPARE(Items(d.Combo("CbxPath")), QStringList({drives}));
        for (QComboBox *c : {d.Combo("CbxFileName"), d.Combo("CbxTerm"), d.Combo("CbxSearchPreview")})
            QCOMPARE(c->count(), 0);
        // The texts in the fields stay.
        QCOMPARE(d.Combo("CbxPath")->currentText(), QStringLiteral("/tmp"));
        QCOMPARE(d.Combo("CbxTerm")->currentText(), QStringLiteral("main"));
    }
};

QTEST_MAIN(TestCriteriaFields)
#include "tst_CriteriaFields.moc"
