// The window as someone who works with the keyboard uses it: where the focus starts, Tab
// going round every visible control, an access key for every labelled control (and none
// twice in one window or dialog), the result list's keys and Enter in the criteria.
#include "actions/ui/ResultListInteraction.h"
#include "app/FrmMain.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeLauncher.h"
#include "settings/ui/FrmInfo.h"
#include "settings/ui/FrmSelectDirs.h"
#include "support/FreshHome.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/WindowDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {
QString Describe(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(keine)");
    return QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()));
}

// The focus is where the user sees it: on a shown control of the window, not clipped away.
bool FocusVisible(const QWidget *window, const QWidget *focus)
{
    return focus && focus->window() == window && focus->isVisible() && !focus->visibleRegion().isEmpty();
}

// The stops Tab (or Shift+Tab) passes from the focus until it comes back there; empty when it
// never comes back. Every stop is checked to be visible, and to look otherwise with the
// focus than without it (a focus frame, a caret, a highlighted row).
QList<QWidget *> TabRing(QWidget *window, bool backwards, QStringList &invisible)
{
    QWidget *start = QApplication::focusWidget();
    QList<QWidget *> stops;
    for (int i = 0; i < 200; ++i) {
        QWidget *before = QApplication::focusWidget();
        const QImage focused = before->grab().toImage();
        QTest::keyClick(before, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *now = QApplication::focusWidget();
        if (!FocusVisible(window, now))
            invisible << Describe(now);
        if (now != before && before->grab().toImage() == focused)
            invisible << QStringLiteral("%1 looks the same without the focus").arg(Describe(before));
        if (now == start)
            return stops;
        stops << now;
    }
    QStringList last;
    for (QWidget *stop : stops.mid(stops.size() - 6))
        last << Describe(stop);
    invisible << QStringLiteral("Tab kommt nicht zurück, zuletzt: ") + last.join(QStringLiteral(", "));
    return {};
}

// A control that shows a caption the user reads as its name, and what its access key acts
// on: a check box, radio or push button itself, a label's buddy. Tool buttons are commands
// of a tool row with their own keys; they count only when their caption marks a letter.
struct TLabelled {
    QWidget *control;
    QWidget *target;
    QString caption;
};

QList<TLabelled> LabelledControls(QWidget *window)
{
    QList<TLabelled> found;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        if (qobject_cast<QToolButton *>(b) && !b->text().contains(QLatin1Char('&')))
            continue;
        // In a dialog, Enter, Escape and F1 are the keys of these three.
        if (qobject_cast<QDialog *>(window) && qobject_cast<QPushButton *>(b) &&
            QStringList{"OK", "Abbrechen", "Hilfe"}.contains(b->text()))
            continue;
        found.append({b, b, b->text()});
    }
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->isVisible() && l->buddy())
            found.append({l, l->buddy(), l->text()});
    return found;
}

// The problems of a window's access keys as the window shows them now: labelled controls
// without one, letters taken twice, and keys that do not reach their control.
QStringList AccessKeyProblems(QWidget *window, const QList<QWidget *> &alwaysThere = {})
{
    QStringList problems;
    QMap<QKeySequence, QString> taken;
    auto take = [&](const QKeySequence &key, const QString &who) {
        if (taken.contains(key))
            problems << QStringLiteral("%1 zweimal: %2 und %3").arg(key.toString(), taken[key], who);
        taken.insert(key, who);
    };
    for (QTabBar *bar : window->findChildren<QTabBar *>())
        if (bar->isVisible())
            for (int i = 0; i < bar->count(); ++i)
                take(QKeySequence::mnemonic(bar->tabText(i)), bar->tabText(i));
    for (const TLabelled &l : LabelledControls(window)) {
        const QKeySequence key = QKeySequence::mnemonic(l.caption);
        if (key.isEmpty()) {
            problems << QStringLiteral("ohne Zugriffstaste: %1 \"%2\"").arg(Describe(l.control), l.caption);
            continue;
        }
        take(key, l.caption);
        if (!l.target->isEnabled())
            continue;
        // Pressed where the focus is, the key brings the focus to its control.
        QWidget *from = alwaysThere.isEmpty() ? window : alwaysThere.first();
        QApplication::setActiveWindow(window);
        from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key[0].key(),
                        Qt::AltModifier);
        // A button that takes no focus by click (a tool button) is pressed instead: it shows
        // down until its click comes.
        auto *button = qobject_cast<QAbstractButton *>(l.target);
        if (!l.target->hasFocus() && !(button && button->isDown()))
            problems << QStringLiteral("%1 erreicht %2 nicht (Fokus: %3)")
                            .arg(key.toString(), Describe(l.target), Describe(QApplication::focusWidget()));
    }
    return problems;
}

bool Activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}
} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void focusStartsInTheFolderField()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFrmMain w;
        QVERIFY(Activate(&w));
        QTRY_COMPARE(QApplication::focusWidget(), w.findChild<QWidget *>(QStringLiteral("CbxPath")));
        // Typing goes into the field at once.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/tmp"));
        QCOMPARE(TWindowDriver(&w).Combo("CbxPath")->currentText(), QStringLiteral("/tmp"));
    }

    // Tab and Shift+Tab pass the same visible stops, in opposite orders, and come back; at
    // the narrowest window too.
    void tabGoesRoundEveryVisibleControl_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("designed size") << QSize();
        QTest::newRow("narrowest") << QSize(700, 560);
    }

    void tabGoesRoundEveryVisibleControl()
    {
        QFETCH(QSize, size);
        TFreshHome home;
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(Activate(&w));
        if (size.isValid()) {
            w.resize(size);
            QTRY_COMPARE(w.size(), size);
        }
        QTRY_VERIFY(d.Combo("CbxPath")->hasFocus());
        QStringList invisible;
        const QList<QWidget *> forward = TabRing(&w, false, invisible);
        QVERIFY2(invisible.isEmpty(), qPrintable(invisible.join(QStringLiteral(", "))));
        QVERIFY2(!forward.isEmpty(), "Tab never came back to the folder field");
        QList<QWidget *> backward = TabRing(&w, true, invisible);
        QVERIFY2(invisible.isEmpty(), qPrintable(invisible.join(QStringLiteral(", "))));
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, forward);
        // The main controls are stops: fields, switches, the ribbon's commands, the list.
        for (const char *name : {"CbxFileName", "CbxEncoding", "ChkRegex", "EdtSizeTo", "BtnStartSearch", "LVFiles"})
            QVERIFY2(forward.contains(d.Find<QWidget>(name)), name);
        for (QWidget *stop : forward)
            QVERIFY2(forward.count(stop) == 1, qPrintable(Describe(stop)));
    }

    void everyLabelledControlHasItsOwnAccessKey()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(Activate(&w));
        // Keys of disabled controls are checked for clashes; the enabled ones are pressed.
        QStringList problems = AccessKeyProblems(&w, {d.Combo("CbxPath")});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        for (const char *name : {"ChkRegex", "ChkSearchDocuments", "ChkDateFrom", "ChkSizeTo", "ChkPreview",
                                 "BtnStartSearch", "BtnCancelSearch"})
            QVERIFY2(!QKeySequence::mnemonic(d.Button(name)->text()).isEmpty(), name);
        QVERIFY(!QKeySequence::mnemonic(d.Find<QLabel>("LblCountSurroundingLines")->text()).isEmpty());

        // The options dialog, page by page (the tabs' keys stay on every page).
        TFrmInfo info(QStringLiteral("/opt/zolv/"), QStringLiteral("/home/u/.config/Tarnel/Zolvane/"), &w);
        QVERIFY(Activate(&info));
        for (int page = 0; page < info.PageControl->count(); ++page) {
            info.PageControl->setCurrentIndex(page);
            problems = AccessKeyProblems(&info, {info.PageControl->tabBar()});
            QVERIFY2(problems.isEmpty(), qPrintable(info.PageControl->tabText(page) + ": " + problems.join('\n')));
        }
        info.hide();

        // The dialog of several folders.
        TFrmSelectDirs dirs(&w);
        QVERIFY(Activate(&dirs));
        problems = AccessKeyProblems(&dirs, {dirs.findChild<QWidget *>(QStringLiteral("CbxDir"))});
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        dirs.hide();
    }

    // Enter in a switch, in "Codierung" or in "Ersetzen durch" starts the search, as in the
    // text fields.
    void enterInSwitchesStartsTheSearch_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *name : {"ChkIncludeSubdirs", "ChkSearchFolders", "ChkCaseSensitiv", "ChkRegex",
                                 "ChkSearchDocuments", "ChkDateTo", "ChkSizeFrom", "CbxEncoding", "EdtReplace"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void enterInSwitchesStartsTheSearch()
    {
        QFETCH(QString, control);
        TFreshHome home;
        TFakeDialogs dialogs;
        TempTree tree;
        tree.File(QStringLiteral("a.txt"), "eins");
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(Activate(&w));
        d.SetText("CbxPath", tree.Root());
        QWidget *target = d.Find<QWidget>(qPrintable(control));
        const bool checked = qobject_cast<QCheckBox *>(target) && static_cast<QCheckBox *>(target)->isChecked();
        d.Press(qPrintable(control), Qt::Key_Return);
        QTRY_COMPARE(ResultsOf(&w)->Count(), 1);
        if (auto *box = qobject_cast<QCheckBox *>(target))
            QCOMPARE(box->isChecked(), checked); // Enter is no click
        QVERIFY(dialogs.shown.isEmpty());
    }

    void resultListKeys()
    {
        TFreshHome home;
        TFakeDialogs dialogs;
        TFakeLauncher launcher;
        TempTree tree;
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            tree.File(QString::fromLatin1(name), "ein Wort\n");
        TFrmMain w;
        TWindowDriver d(&w);
        QVERIFY(Activate(&w));
        d.SetText("CbxPath", tree.Root());
        d.SetText("CbxTerm", QStringLiteral("Wort"));
        d.Trigger("ActStartSearch");
        QCOMPARE(ResultsOf(&w)->Count(), 4);
        auto *list = d.Find<QTableView>("LVFiles");
        auto *preview = d.Find<QTextEdit>("RichEdit");
        list->setFocus(Qt::OtherFocusReason);
        // The focus has just come: the first row is current, yet nothing is selected.
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(list->selectionModel()->selectedRows().first().row(), 0);
        list->selectRow(1);
        const auto selectedRows = [&] {
            QList<int> rows;
            for (const QModelIndex &i : list->selectionModel()->selectedRows())
                rows << i.row();
            return rows;
        };

        // Home and End select the first and the last hit, with Ctrl too.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int row;
        } moves[] = {{Qt::Key_End, Qt::NoModifier, 3},
                     {Qt::Key_Home, Qt::NoModifier, 0},
                     {Qt::Key_End, Qt::ControlModifier, 3},
                     {Qt::Key_Home, Qt::ControlModifier, 0}};
        for (const auto &m : moves) {
            QTest::keyClick(list, m.key, m.mods);
            QCOMPARE(selectedRows(), QList<int>{m.row});
            QCOMPARE(list->currentIndex().row(), m.row);
            QTRY_VERIFY(preview->toPlainText().contains(ResultsOf(&w)->Entry(m.row).caption));
        }

        // Enter opens the selected hit as a double click does.
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(launcher.launches.size(), 1);
        QCOMPARE(launcher.launches[0].target, ResultsOf(&w)->Entry(3).NativePath());
        QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(launcher.launches.size(), 2);

        // A click into the empty part of the list: nothing selected, no file in the preview.
        QVERIFY(!preview->document()->isEmpty());
        const QPoint below(10, list->visualRect(ResultsOf(&w)->index(3, 0)).bottom() + 20);
        QVERIFY(list->viewport()->rect().contains(below));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
        QVERIFY(selectedRows().isEmpty());
        QVERIFY(preview->document()->isEmpty());
        // Enter without a selected hit opens nothing.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(launcher.launches.size(), 2);
        QVERIFY(dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_Keyboard.moc"
