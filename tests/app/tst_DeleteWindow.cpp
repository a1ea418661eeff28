// Deleting hits from the main window: the Delete key and the toolbar's button after a real
// search, into the desktop's trash of a private home (GLib reads HOME and XDG_DATA_HOME once,
// so main() points them at a fresh folder before anything else runs), or into a recording
// trash where a test needs entries that cannot be deleted.
#include "app/FrmMain.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeTrash.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/UseOptions.h"
#include "support/WindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {
// Filled by main() before QApplication exists and before any test runs, so every path built from
// it points into the private home and never into the real one.
QString g_home; // the private home of this program

// Only the desktop trash's real location because main() set XDG_DATA_HOME to g_home +
// "/.local/share"; a trashed "a.txt" is then expected at g_home +
// "/.local/share/Trash/files/a.txt".
QString TrashFiles() { return g_home + QStringLiteral("/.local/share/Trash/files/"); }

bool Exists(const QString &path) { return QFileInfo::exists(path); }
} // namespace

// init() builds a fresh tree, dialog recorder, window and driver for every test function, and
// cleanup() drops them again, so no selection, box or busy count carries over from one test to the
// next.
class TestDeleteWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    // Stands in for the message boxes: it records each box shown (kind, buttons, heading, text)
    // and answers from its answers list.
    std::unique_ptr<TFakeDialogs> dialogs;
    std::unique_ptr<TFrmMain> w;
    std::unique_ptr<TWindowDriver> d;
    // Counts only switches to enabled, since the connected lambda adds the bool (1 for on, 0 for
    // off); a single delete run therefore counts 1 however many entries it handles.
    int busyRuns = 0; // how often the window went busy (Abbrechen switched on)

    // Searches the tree's root with whatever term the window already holds, so every file made
    // beforehand becomes a row.
    void Search()
    {
        d->Combo("CbxPath")->setEditText(tree->Root());
        d->Trigger("ActStartSearch");
        // Reset after the search because the search itself also switches Abbrechen on; from here
        // on only the delete run is counted.
        busyRuns = 0;
    }
    // The result list found by object name; looked up again on each call rather than cached.
    QTableView *List() const { return d->Find<QTableView>("LVFiles"); }
    // Row index of the hit whose caption matches, looked up in the window's result model.
    int RowOf(const QString &caption) const { return RowOfCaption(*ResultsOf(w.get()), caption); }
    // Selects exactly the given captions as whole rows; clearing first drops any selection left by
    // a click or an earlier call.
    void Select(const QStringList &captions)
    {
        List()->clearSelection();
        for (const QString &c : captions)
            List()->selectionModel()->select(ResultsOf(w.get())->index(RowOf(c), 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Joins heading and text with " / " so one QCOMPARE checks both the order and the wording of
    // every box shown.
    QStringList Boxes() const
    {
        QStringList out;
        for (const TFakeDialogs::Shown &s : dialogs->shown)
            out << s.heading + " / " + s.text;
        return out;
    }

private slots:
    // The recorders are made before the window, and the signal is connected before show(), so the
    // window meets the fakes from the start and no busy switch is missed.
    void init()
    {
        tree = std::make_unique<TempTree>();
        dialogs = std::make_unique<TFakeDialogs>();
        w = std::make_unique<TFrmMain>();
        d = std::make_unique<TWindowDriver>(w.get());
        connect(d->Action("ActCancelSearch"), &QAction::enabledChanged, this, [this](bool on) { busyRuns += on; });
        w->show();
        // Mouse clicks below land on the view's geometry, which is only laid out once the window
        // is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // A busy run must not leave an override cursor behind; the driver goes before the window it
    // points to, and the window goes before the fakes it may use.
    void cleanup()
    {
        QVERIFY(!QApplication::overrideCursor());
        d.reset();
        w.reset();
        dialogs.reset();
        tree.reset();
    }

    // One file chosen the way a user does it, by a click on its row and the Delete key, goes to
    // the real trash of the private home.
    void oneFileGoesToTheTrashAndItsRowStays()
    {
        const QString brief = tree->File("Brief an Anna.txt", "x");
        tree->File("bleibt.txt", "x");
        Search();
        const int row = RowOf("Brief an Anna.txt");
        // Clicks the centre of the row's first cell so the selection comes from the view's own
        // mouse handling, not from the model.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualRect(ResultsOf(w.get())->index(row, 0)).center());
        QTest::keyClick(List(), Qt::Key_Delete);
        QCOMPARE(Boxes(), QStringList({"Element löschen? / Soll das markierte Element gelöscht werden?",
                                       "Löschen erfolgreich / Es wurde 1 Element erfolgreich gelöscht."}));
        // The question is a confirmation with Yes and No; the final report is an information box
        // because nothing failed.
        QCOMPARE(dialogs->shown[0].kind, mkConfirmation);
        QCOMPARE(dialogs->shown[0].buttons, mbYes | mbNo);
        QCOMPARE(dialogs->shown[1].kind, mkInformation);
        // The file has left its folder and arrived in the trash under its own name, while the
        // unselected neighbour is untouched.
        QVERIFY(!Exists(brief));
        QVERIFY(Exists(TrashFiles() + "Brief an Anna.txt"));
        QVERIFY(Exists(tree->Path("bleibt.txt")));
        // The rows stay, selected as they were; the window was busy once and is idle again.
        QCOMPARE(ResultsOf(w.get())->Count(), 2);
        // The row clicked at the start is still selected after the run.
        QVERIFY(List()->selectionModel()->isRowSelected(row, {}));
        QCOMPARE(busyRuns, 1);
        QVERIFY(d->Enabled("ActStartSearch") && d->Enabled("ActDeleteFiles"));
    }

    // The counts pick the verb: 2 failures give "konnten", 1 failure gives "konnte"; "von 5" is
    // the number selected, not the six files made.
    void failuresAreCountedAndTheWindowIsBusyMeanwhile_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("report");
        QTest::newRow("two of five") << QStringList{"b.txt", "d.txt"}
                                     << "Löschen unvollständig / 2 von 5 Elemente konnten nicht gelöscht werden.";
        QTest::newRow("one of five") << QStringList{"e.txt"}
                                     << "Löschen unvollständig / 1 von 5 Elemente konnte nicht gelöscht werden.";
    }
    // Five of six files are selected, some marked as failing in a recording trash that checks the
    // window's state on every entry.
    void failuresAreCountedAndTheWindowIsBusyMeanwhile()
    {
        QFETCH(QStringList, failing);
        QFETCH(QString, report);
        // A recording trash that, on each entry, notes whether the window showed itself idle
        // before passing the call on.
        struct TWatchingTrash : TFakeTrash {
            TWindowDriver *driver = nullptr;
            bool idleSeen = false;
            bool TrashFile(const QByteArray &path) override
            {
                // Sticky through the ||: a single entry seen with Start or Delete enabled keeps it
                // true for the rest of the run.
                idleSeen = idleSeen || driver->Enabled("ActStartSearch") || driver->Enabled("ActDeleteFiles");
                return TFakeTrash::TrashFile(path);
            }
        } trash;
        trash.driver = d.get();
        // f.txt is made but never selected, so the five calls and "5 markierten" show that only
        // the selection is handled.
        const QStringList names = {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"};
        for (const QString &n : names)
            tree->File(n, "x");
        for (const QString &n : failing)
            trash.failing.insert(tree->NativeRoot() + n.toUtf8());
        Search();
        Select(names.mid(0, 5));
        d->Trigger("ActDeleteFiles");
        QCOMPARE(Boxes(), QStringList({"Elemente löschen? / Sollen die 5 markierten Elemente gelöscht werden?", report}));
        QCOMPARE(dialogs->shown[1].kind, mkError);
        // All five entries are tried: a failing one does not stop the run.
        QCOMPARE(trash.calls.size(), 5);
        QVERIFY(!trash.idleSeen);
        QCOMPARE(busyRuns, 1);
        // All six rows stay, including those whose files were deleted.
        QCOMPARE(ResultsOf(w.get())->Count(), 6);
    }

    // Answering No leaves the files alone and never starts a run.
    void answerNoChangesNothing()
    {
        // Its recorded calls would show any attempt to trash a file during this test.
        TFakeTrash trash;
        tree->File("a.txt", "x");
        tree->File("b.txt", "x");
        Search();
        Select({"a.txt", "b.txt"});
        // The one answer is used by the confirmation box.
        dialogs->answers = {mbNo};
        // Shift+Delete asks the same question as plain Delete.
        QTest::keyClick(List(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(Boxes(), QStringList({"Elemente löschen? / Sollen die 2 markierten Elemente gelöscht werden?"}));
        QVERIFY(trash.calls.isEmpty());
        // No busy switch: the run never began.
        QCOMPARE(busyRuns, 0);
    }

    // With no row selected, both the key and a direct trigger of the disabled action show no box
    // and trash nothing.
    void deleteWithoutSelectionDoesNothing()
    {
        TFakeTrash trash;
        tree->File("a.txt", "x");
        Search();
        QVERIFY(!d->Enabled("ActDeleteFiles"));
        QTest::keyClick(List(), Qt::Key_Delete);
        d->Trigger("ActDeleteFiles");
        QVERIFY(dialogs->shown.isEmpty());
        QVERIFY(trash.calls.isEmpty());
    }

    // Files first, then folders from the last listed up: what that order allows on disk.
    void foldersOnDisk_data()
    {
        QTest::addColumn<QStringList>("files");    // made in the tree
        QTest::addColumn<QStringList>("selected"); // rows by caption
        QTest::addColumn<QStringList>("gone");     // paths removed afterwards
        QTest::addColumn<QStringList>("left");     // paths still there
        QTest::addColumn<QString>("report");
        // The file goes to the trash first, which leaves the folder empty, so removing the folder
        // also succeeds: 2 of 2.
        QTest::newRow("a file and its folder")
            << QStringList{"Ordner/nur.txt"} << QStringList{"Ordner", "nur.txt"} << QStringList{"Ordner"}
            << QStringList{} << "Löschen erfolgreich / Es wurden 2 Elemente erfolgreich gelöscht.";
        // a.txt is trashed, but b.txt keeps the folder non-empty, so removing it fails: 1 of 2,
        // and the folder and b.txt stay.
        QTest::newRow("a folder with other files")
            << QStringList{"Ordner/a.txt", "Ordner/b.txt"} << QStringList{"Ordner", "a.txt"}
            << QStringList{"Ordner/a.txt"} << QStringList{"Ordner", "Ordner/b.txt"}
            << "Löschen unvollständig / 1 von 2 Elemente konnte nicht gelöscht werden.";
        // x.txt goes first, then unten, now empty, and then oben, empty by then: all 3 succeed.
        QTest::newRow("a folder and its subfolder")
            << QStringList{"oben/unten/x.txt"} << QStringList{"oben", "unten", "x.txt"} << QStringList{"oben"}
            << QStringList{} << "Löschen erfolgreich / Es wurden 3 Elemente erfolgreich gelöscht.";
    }
    // For each row, the files are made, the search is run, the listed captions are selected and
    // deleted, and the paths that must be gone or left are checked.
    void foldersOnDisk()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, left);
        QFETCH(QString, report);
        for (const QString &f : files)
            tree->File(f, "x");
        Search();
        // Taken before deleting, to show that the row count does not change.
        const int rows = ResultsOf(w.get())->Count();
        Select(selected);
        d->Trigger("ActDeleteFiles");
        // value(1) yields an empty string when fewer than two boxes appeared, so a missing report
        // fails the comparison instead of indexing past the end.
        QCOMPARE(Boxes().value(1), report);
        for (const QString &p : gone)
            QVERIFY2(!Exists(tree->Path(p)), qPrintable(p));
        for (const QString &p : left)
            QVERIFY2(Exists(tree->Path(p)), qPrintable(p));
        // Folders are removed, never put into the trash.
        for (const QString &c : selected)
            if (ResultsOf(w.get())->Entry(RowOf(c)).sizeText.isEmpty())
                QVERIFY2(!Exists(TrashFiles() + c), qPrintable(c));
        // Deleted entries, folders included, keep their rows.
        QCOMPARE(ResultsOf(w.get())->Count(), rows);
    }

    // A close that arrives while the run is going on ends it after the current entry; the rest are
    // counted as not deleted.
    void closingTheWindowStopsTheRun()
    {
        struct TClosingTrash : TFakeTrash {
            QWidget *window = nullptr;
            // Closes the window on the first entry, then lets that entry proceed, so exactly one
            // call is recorded.
            bool TrashFile(const QByteArray &path) override
            {
                window->close(); // as the window manager's close would arrive between entries
                return TFakeTrash::TrashFile(path);
            }
        } trash;
        trash.window = w.get();
        // The typed folder changed the criteria; closing asks nothing about them here.
        UseOptions(*d, [](TFrmInfo &dlg) {
            // Without this, closing would first ask about saving the changed criteria, and that
            // box would take index 1 from the report.
            dlg.ChkAskForSaveProfileOnClose->setChecked(false);
            dlg.BtnOK->click();
        });
        for (const char *n : {"a.txt", "b.txt", "c.txt"})
            tree->File(QString::fromLatin1(n), "x");
        Search();
        Select({"a.txt", "b.txt", "c.txt"});
        d->Trigger("ActDeleteFiles");
        // Only the first of the three entries reached the trash; the report below counts the other
        // 2 as failures.
        QCOMPARE(trash.calls.size(), 1);
        QCOMPARE(Boxes().value(1), QStringLiteral("Löschen unvollständig / 2 von 3 Elemente konnten nicht gelöscht werden."));
    }
};

// Makes a unique temporary folder, points HOME and XDG_DATA_HOME into it, runs the tests and
// removes the folder.
int main(int argc, char **argv)
{
    // Before the first use of GLib's folder functions: they cache what they read.
    QByteArray base = QDir::tempPath().toLocal8Bit() + "/zolv-delwin-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place; if it fails the program exits with 2 before
    // touching HOME.
    if (!::mkdtemp(base.data()))
        return 2;
    // A subfolder serves as home, so the trash and everything else the desktop writes stay inside
    // base.
    g_home = QString::fromLocal8Bit(base) + QStringLiteral("/home");
    QDir().mkpath(g_home);
    ::setenv("HOME", QFile::encodeName(g_home).constData(), 1);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(g_home + "/.local/share").constData(), 1);
    // The application is created only after both variables are set.
    QApplication app(argc, argv);
    // The expected box texts are German, so the default locale is set before any window is built.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TestDeleteWindow test;
    const int rc = QTest::qExec(&test, argc, argv);
    // Removes the whole temporary tree, the trash inside the private home included, whatever the
    // tests' outcome.
    QDir(QString::fromLocal8Bit(base)).removeRecursively();
    return rc;
}

#include "tst_DeleteWindow.moc"
