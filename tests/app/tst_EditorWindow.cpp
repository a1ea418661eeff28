// Dates people say and hits opened at their line, as the window offers them: the presets
// beside the date fields, and "Im Editor öffnen" from the list, its context menu, the preview
// and its context menu, with the desktop's editor replaced by a recorder.
#include "actions/ui/ResultListInteraction.h"
#include "app/FrmMain.h"
#include "app/PreviewPanel.h"
#include "app/SearchPanel.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "documents/DocumentFixtures.h"
#include "documents/MemberAccess.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeEditorDesktop.h"
#include "platform/FakeLauncher.h"
#include "support/FreshHome.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/UseOptions.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {
// A wall-clock time in the local zone, as the injected clock of the search panel returns it.
QDateTime Local(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime); }

// Program followed by each argument in brackets, so an argument holding spaces stays one visible
// unit, e.g. "/opt/mein editor/ed [--zeile=3:8] [PATH]".
QString Show(const TEditorCommand &c)
{
    QStringList parts{QString::fromUtf8(c.program)};
    for (const QByteArray &a : c.arguments)
        parts << "[" + QString::fromUtf8(a) + "]";
    return parts.join(' ');
}
} // namespace


// Every test gets a fresh home, tree, dialog and launcher recorders, and a fake desktop whose
// default editor and known programs each test may change before it triggers an open.
class TestEditorWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TFreshHome> home;
    std::unique_ptr<TempTree> tree;
    std::unique_ptr<TFakeDialogs> dialogs;
    std::unique_ptr<TFakeLauncher> launcher;
    std::unique_ptr<TFakeEditorDesktop> desktop;
    std::unique_ptr<TFrmMain> w;
    std::unique_ptr<TWindowDriver> d;

    // Searches the tree root for the term; documents switches on the search inside archives and
    // office files.
    void Search(const QString &term, bool documents = false)
    {
        d->Combo("CbxPath")->setEditText(tree->Root());
        d->Combo("CbxTerm")->setEditText(term);
        d->SetChecked("ChkSearchDocuments", documents);
        d->Trigger("ActStartSearch");
    }
    // The result list as its own table type; looked up again on each call.
    TResultTableView *List() const { return d->Find<TResultTableView>("LVFiles"); }
    const TResultList &Rows() const { return *ResultsOf(w.get()); }
    // The centre of the row's second column, used both for left clicks and for context-menu
    // events.
    QPoint RowPoint(int row) const { return List()->visualRect(Rows().index(row, 1)).center(); }
    // Selects the row as a click does; the preview shows its found lines.
    int SelectRow(const QString &caption)
    {
        // A caption not in the list returns a negative row and clicks nothing; callers check the
        // result.
        const int row = RowOfCaption(Rows(), caption);
        if (row >= 0)
            QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, RowPoint(row));
        return row;
    }
    // The preview text widget, found by object name.
    QTextEdit *Preview() const { return d->Find<QTextEdit>("RichEdit"); }
    // The preview's block that holds the text.
    QTextCursor PreviewLine(const QString &text) const
    {
        // Returns the first block whose text contains the given text; a missing line aborts the
        // whole run through qFatal, and the return after it only satisfies the compiler.
        for (QTextBlock b = Preview()->document()->begin(); b.isValid(); b = b.next())
            if (b.text().contains(text))
                return QTextCursor(b);
        qFatal("no preview line holds \"%s\"", qPrintable(text));
        return {};
    }
    // The status bar's current note, where the window reports how a file was opened.
    QString Note() const { return d->Find<TStatusBar>("StatusBar")->Note(); }
    // Empty when no editor start has been recorded, otherwise the last start formatted by Show.
    QString LastStart() const { return desktop->starts.isEmpty() ? QString() : Show(desktop->starts.last()); }
    // Right-clicks the row and picks the entry of that name in the menu that opens.
    void PickFromRowMenu(int row, const char *entry)
    {
        // A zero-time single-shot timer runs once the event loop gets control again, such as in
        // the loop the popup runs, and then works on whichever popup is active.
        QTimer pick;
        pick.setSingleShot(true);
        connect(&pick, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // No popup means there is nothing to choose from.
            if (!menu)
                return;
            // The entry is found by object name, not by its text.
            QAction *chosen = menu->findChild<QAction *>(QLatin1String(entry));
            if (chosen && chosen->isEnabled()) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                // A missing or disabled entry closes the menu so the test does not hang on an open
                // popup.
                menu->close();
            }
        });
        // Started before the event is sent, so the timer is already pending when the menu opens.
        pick.start(0);
        QWidget *vp = List()->viewport();
        // A mouse-type event at the row's centre, with the global position mapped from the
        // viewport as a real right click would give.
        QContextMenuEvent ev(QContextMenuEvent::Mouse, RowPoint(row), vp->mapToGlobal(RowPoint(row)));
        QApplication::sendEvent(vp, &ev);
    }
    // Enters the template in the options dialog and confirms it with OK.
    void SetEditorCommand(const QString &command)
    {
        UseOptions(*d, [&](TFrmInfo &dlg) {
            dlg.EdtEditorCommand->setText(command);
            dlg.BtnOK->click();
        });
        // The window is the active one again, as after closing the dialog on a desktop.
        w->activateWindow();
        QTRY_VERIFY(w->isActiveWindow());
    }

private slots:
    // The expected dates, menu texts and notes are German, so the locale is set once before the
    // first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        home = std::make_unique<TFreshHome>();
        tree = std::make_unique<TempTree>();
        dialogs = std::make_unique<TFakeDialogs>();
        launcher = std::make_unique<TFakeLauncher>();
        desktop = std::make_unique<TFakeEditorDesktop>();
        desktop->defaultApp = {QStringLiteral("org.gnome.gedit.desktop"), QStringLiteral("Texteditor"), "gedit"};
        desktop->programs = {"gedit", "vim", "x-terminal-emulator"};
        w = std::make_unique<TFrmMain>();
        d = std::make_unique<TWindowDriver>(w.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        // The window's keyboard shortcuts act only in the active window.
        QTRY_VERIFY(w->isActiveWindow()); // the window's keys act only in the active window
        // A tall window so the list and the preview have room for the rows and lines clicked
        // below.
        w->resize(800, 900);
    }

    // Released in reverse order of creation: driver, window, the fakes, then tree and home.
    void cleanup()
    {
        d.reset();
        w.reset();
        desktop.reset();
        launcher.reset();
        dialogs.reset();
        tree.reset();
        home.reset();
    }

    // Each row fixes "now" and the dates a preset must produce; both ends are inclusive, e.g.
    // "Letzte 7 Tage" on 30 March runs from 24 (30 − 6) to 30 March, and "Letzte 30 Tage" on 26
    // October from 27 September.
    void presetFillsTheDateFields_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // A quarter past midnight on New Year's Day, so "Gestern" and "Letztes Jahr" must fall
        // back into the previous year.
        const QDateTime newYear = Local(2027, 1, 1, 0, 15);
        QTest::newRow("Heute at New Year") << "Heute" << newYear << QDate(2027, 1, 1) << QDate(2027, 1, 1);
        QTest::newRow("Gestern at New Year") << "Gestern" << newYear << QDate(2026, 12, 31) << QDate(2026, 12, 31);
        QTest::newRow("Letztes Jahr") << "Letztes Jahr" << newYear << QDate(2026, 1, 1) << QDate(2026, 12, 31);
        // "Dieses Jahr" ends on the current day, not on 31 December.
        QTest::newRow("Dieses Jahr") << "Dieses Jahr" << Local(2026, 12, 13, 17, 0) << QDate(2026, 1, 1)
                                     << QDate(2026, 12, 13);
        // Shortly after midnight, when counting back by a fixed number of hours instead of days
        // would land on the wrong date.
        QTest::newRow("Letzte 7 Tage after the clocks went forward")
            << "Letzte 7 Tage" << Local(2026, 3, 30, 0, 30) << QDate(2026, 3, 24) << QDate(2026, 3, 30);
        QTest::newRow("Letzte 30 Tage") << "Letzte 30 Tage" << Local(2026, 10, 26, 0, 10) << QDate(2026, 9, 27)
                                        << QDate(2026, 10, 26);
    }
    void presetFillsTheDateFields()
    {
        QFETCH(QString, preset);
        QFETCH(QDateTime, now);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The panel asks this clock for the current time, so a preset fills its fields from the
        // row's "now".
        d->Find<TSearchPanel>("PnlMain")->clock = [now] { return now; };
        QComboBox *presets = d->Combo("CbxDatePreset");
        QCOMPARE(presets->currentText(), QStringLiteral("Frei"));
        QCOMPARE(presets->accessibleName(), QStringLiteral("Zeitraum"));
        // Picks the preset by its visible text.
        presets->setCurrentIndex(presets->findText(preset));
        QCOMPARE(d->Find<TDateEdit>("CbxDateFrom")->date(), from);
        QCOMPARE(d->Find<TDateEdit>("CbxDateTo")->date(), to);
        QVERIFY(d->Checked("ChkDateFrom") && d->Checked("ChkDateTo"));
        // Filling the date fields changes the criteria, so the profile can be saved.
        QVERIFY(d->Enabled("ActSaveProfile"));
        // A limit changed by hand ends the preset; the fields keep what they show.
        d->SetChecked("ChkDateTo", false);
        // Switching a limit off by hand sets the preset back to "Frei".
        QCOMPARE(presets->currentText(), QStringLiteral("Frei"));
        QCOMPARE(d->Find<TDateEdit>("CbxDateFrom")->date(), from);
    }

    // Made 1 and 20 days ago, the two files fall inside and outside "Letzte 7 Tage" when counted
    // from the day of the search.
    void presetSearchesTheDaysBeforeTheSearch()
    {
        tree->File("neu.txt");
        tree->SetMTime("neu.txt", QDateTime::currentDateTime().addDays(-1));
        tree->File("alt.txt");
        tree->SetMTime("alt.txt", QDateTime::currentDateTime().addDays(-20));
        QComboBox *presets = d->Combo("CbxDatePreset");
        presets->setCurrentIndex(presets->findText(QStringLiteral("Letzte 7 Tage")));
        // The fields were filled long ago: the search counts from its own day all the same.
        d->Find<TDateEdit>("CbxDateFrom")->blockSignals(true);
        d->Find<TDateEdit>("CbxDateFrom")->setDate(QDate(2000, 1, 1));
        d->Find<TDateEdit>("CbxDateFrom")->blockSignals(false);
        // An empty term leaves the date range as the only filter.
        Search(QString());
        QCOMPARE(Rows().Count(), 1);
        QCOMPARE(Rows().Entry(0).caption, QStringLiteral("neu.txt"));
    }

    // Expected starts with PATH in place of the file; "3:8" is the first found line and column in
    // the format each editor takes.
    void openInTheUsersEditor_data()
    {
        QTest::addColumn<QString>("commandTemplate");
        QTest::addColumn<QByteArray>("defaultEditor");
        QTest::addColumn<QString>("expected"); // the start, PATH standing for the file
        QTest::newRow("gedit, the desktop's default") << QString() << QByteArray("gedit")
                                                      << "/usr/bin/gedit [+3:8] [PATH]";
        QTest::newRow("vim runs in a terminal")
            << QString() << QByteArray("vim")
            << "/usr/bin/x-terminal-emulator [-e] [vim] [+call setcursorcharpos(3,8)] [PATH]";
        // A quoted program path with a space, and %l, %c and %f as the line, column and file
        // placeholders.
        QTest::newRow("the options' template over the default")
            << QStringLiteral("\"/opt/mein editor/ed\" --zeile=%l:%c %f") << QByteArray("gedit")
            << "/opt/mein editor/ed [--zeile=3:8] [PATH]";
    }
    void openInTheUsersEditor()
    {
        QFETCH(QString, commandTemplate);
        QFETCH(QByteArray, defaultEditor);
        QFETCH(QString, expected);
        const QString file = tree->File("brief 100%f.txt", "eins\nzwei\n  drei Rechnung\nvier Rechnung\n");
        desktop->defaultApp.executable = defaultEditor;
        if (!commandTemplate.isEmpty())
            SetEditorCommand(commandTemplate);
        // The lower-case term still finds "Rechnung".
        Search(QStringLiteral("rechnung"));
        const int row = SelectRow(QStringLiteral("brief 100%f.txt"));
        QVERIFY(row >= 0);
        // The preview fills in after the click; the test waits until the second found line is
        // there.
        QTRY_VERIFY(Preview()->toPlainText().contains(QStringLiteral("vier")));
        // at4 covers both forms: "3:8" for gedit and the template, "(3,8)" for the vim call.
        const QString at3 = QString(expected).replace("PATH", file);
        const QString at4 = QString(at3).replace("3:8", "4:6").replace("(3,8)", "(4,6)");

        // From the list (the focus there): the hit's first found line.
        List()->setFocus();
        // With the focus in the list, the open goes to the hit's first found line.
        d->Trigger("ActOpenInEditor");
        QCOMPARE(LastStart(), at3);
        // From the preview: the line under the caret; its header stands for the first found line.
        Preview()->setFocus();
        Preview()->setTextCursor(PreviewLine(QStringLiteral("vier")));
        // Ctrl+E opens from the preview, at the line under the caret.
        QTest::keyClick(Preview(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(LastStart(), at4);
        // The header line names the file and opens at its first found line.
        Preview()->setTextCursor(PreviewLine(QStringLiteral("brief 100%f.txt:")));
        d->Trigger("ActOpenInEditor");
        QCOMPARE(LastStart(), at3);
        // The preview's context menu: the line under the mouse.
        d->Find<TPreviewPanel>("PnlPreview")->menuShower = [](QMenu &menu) {
            QAction *entry = menu.findChild<QAction *>(QStringLiteral("MnuPreviewOpenInEditor"));
            QVERIFY(entry && entry->isEnabled() && entry->text() == QStringLiteral("Im Editor öffnen"));
            entry->trigger();
        };
        const QPoint line4 = Preview()->cursorRect(PreviewLine(QStringLiteral("vier"))).center();
        // Emitting the signal directly skips the mouse; the position is that of the line with
        // "vier".
        emit Preview()->customContextMenuRequested(line4);
        QCOMPARE(LastStart(), at4);
        // The hit's context menu.
        desktop->starts.clear();
        PickFromRowMenu(row, "MnuOpenInEditor");
        QCOMPARE(LastStart(), at3);
        QCOMPARE(desktop->starts.size(), 1);
        // No message box appeared and no file went to the plain launcher: every open reached the
        // editor.
        QVERIFY(dialogs->shown.isEmpty());
        QVERIFY(launcher->launches.isEmpty());
    }

    // Where the editor cannot be given a line, the window falls back to a plain open with a note,
    // or shows a message.
    void whatCannotTakeALineIsSaid()
    {
        const QString file = tree->File("a.txt", "x\nRechnung\n");
        Search(QStringLiteral("Rechnung"));
        SelectRow(QStringLiteral("a.txt"));
        List()->setFocus();
        // An application the table does not know opens the file without the line, and says so.
        desktop->defaultApp = {QStringLiteral("org.gnome.eog.desktop"), QStringLiteral("Bildbetrachter"), "eog"};
        d->Trigger("ActOpenInEditor");
        QVERIFY(desktop->starts.isEmpty());
        QCOMPARE(launcher->launches.size(), 1);
        // The launcher receives the file's encoded name without any line argument.
        QCOMPARE(launcher->launches.front().target, QFile::encodeName(file));
        QVERIFY2(Note().contains(QStringLiteral("\"Bildbetrachter\" ist kein bekannter Editor")), qPrintable(Note()));
        // A terminal editor without any terminal, and a template that names no program: a message.
        desktop->defaultApp.executable = "nano";
        desktop->programs.clear();
        d->Trigger("ActOpenInEditor");
        // %x is no known placeholder, so this template is refused.
        SetEditorCommand(QStringLiteral("ed --datei=%x"));
        d->Trigger("ActOpenInEditor");
        QVERIFY(desktop->starts.isEmpty());
        // One message for each failed open, in order: the missing terminal, then the unknown
        // placeholder.
        QCOMPARE(dialogs->shown.size(), 2);
        QVERIFY(dialogs->shown[0].text.contains(QStringLiteral("kein Terminal")));
        QVERIFY(dialogs->shown[1].text.contains(QStringLiteral("Unbekannter Platzhalter \"%x\"")));
    }

    // A zip member and the text of a docx open as copies in the private extract folder, with no
    // write permission, at the line and column of the hit.
    void membersAndDocumentsOpenAsReadOnlyCopies()
    {
        tree->File("akten.zip", MakeZip({{"akten/brief.txt", "Anrede\nDie Rechnung folgt\n"}}));
        tree->File("bericht.docx", MakeDocx("<w:p><w:r><w:t>Anrede</w:t></w:r></w:p>"
                                            "<w:p><w:r><w:t>Eine Rechnung</w:t></w:r></w:p>"));
        Search(QStringLiteral("Rechnung"), true);
        struct Case {
            const char *caption;
            const char *line;
            QByteArray copy;
            const char *note;
        };
        const Case cases[] = {
            {"brief.txt", "+2:5", "Anrede\nDie Rechnung folgt\n", "Schreibgeschützte Kopie von"},
            {"bericht.docx", "+2:6", "Anrede\nEine Rechnung\n", "Schreibgeschützte Textkopie von"},
        };
        for (const Case &c : cases) {
            const int row = SelectRow(QString::fromUtf8(c.caption));
            QVERIFY2(row >= 0, c.caption);
            List()->setFocus();
            desktop->starts.clear();
            d->Trigger("ActOpenInEditor");
            QCOMPARE(desktop->starts.size(), 1);
            const TEditorCommand &start = desktop->starts.front();
            QCOMPARE(start.arguments.value(0), QByteArray(c.line));
            const QByteArray copy = start.arguments.value(1);
            // The second argument is the copy's path, which must lie inside the private extract
            // folder.
            QVERIFY2(copy.startsWith(PrivateExtractFolder() + '/'), copy.constData());
            QFile f(QFile::decodeName(copy));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), c.copy);
            // None of the owner, group or other write bits may be set on the copy.
            QCOMPARE(QFileInfo(f).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
            // The note tells a copied member ("Kopie") from the extracted text of a document
            // ("Textkopie").
            QVERIFY2(Note().startsWith(QString::fromUtf8(c.note)), qPrintable(Note()));
        }
        QVERIFY(dialogs->shown.isEmpty());
    }
};

QTEST_MAIN(TestEditorWindow)
#include "tst_EditorWindow.moc"
