// The actions on hits as the main window offers them: the list's toolbar, its double click,
// its context menu, its drag, Ctrl+A and Ctrl+C, after a real search over a temporary tree,
// with the launcher, clipboard, file dialogs, printer and dialogs replaced by recorders.
#include "actions/ui/DeleteFiles.h"
#include "actions/ui/ResultListInteraction.h"
#include "app/ControlStates.h"
#include "app/FrmMain.h"
#include "app/Widgets.h"
#include "documents/DocumentFixtures.h"
#include "platform/FakeAppChooser.h"
#include "platform/FakeClipboard.h"
#include "platform/FakeDialogs.h"
#include "platform/FakeFileDialogs.h"
#include "platform/FakeLauncher.h"
#include "platform/FakePrinter.h"
#include "platform/FakeTrash.h"
#include "support/FreshHome.h"
#include "support/ResultRows.h"
#include "support/TempTree.h"
#include "support/UseOptions.h"
#include "support/WindowDriver.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
// The actions of the list and the preview that this window test drives.
const QStringList kHitActions = {
    "ActCopyFiles",    "ActCopyPath",          "ActCopyPreview",  "ActCopySearchResult",
    "ActCopySearchResultIncludingPath", "ActDeleteFiles", "ActOpenFileAlternative", "ActOpenFileStd",
    "ActOpenFolder",   "ActPrintPreview",      "ActPrintSearchResult", "ActSavePreview",
    "ActSaveSearchResult", "ActSelectAllFiles"};

QByteArray ReadFile(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestHitActionsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TFreshHome> home;
    std::unique_ptr<TempTree> tree;
    std::unique_ptr<TFakeDialogs> dialogs;
    std::unique_ptr<TFakeLauncher> launcher;
    std::unique_ptr<TFakeClipboard> clipboard;
    std::unique_ptr<TFakeFileDialogs> files;
    std::unique_ptr<TFakePrinter> printer;
    std::unique_ptr<TFakeAppChooser> apps;
    std::unique_ptr<TFrmMain> w;
    std::unique_ptr<TWindowDriver> d;

    void Search(const QString &term, bool folders = true)
    {
        d->Combo("CbxPath")->setEditText(tree->Root());
        d->Combo("CbxTerm")->setEditText(term);
        d->SetChecked("ChkSearchFolders", folders);
        d->Trigger("ActStartSearch");
    }
    TResultTableView *List() const { return d->Find<TResultTableView>("LVFiles"); }
    const TResultList &Rows() const { return *ResultsOf(w.get()); }
    QByteArray PathOf(int row) const { return Rows().Entry(row).NativePath(); }
    int RowOf(const QString &caption) const { return RowOfCaption(Rows(), caption); }
    QPoint RowPoint(int row) const { return List()->visualRect(Rows().index(row, 1)).center(); }
    // A click on the row, as a user selects: plain replaces the selection, Ctrl adds to it.
    void ClickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, mods, RowPoint(row));
    }
    void DoubleClickAt(const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *vp = List()->viewport();
        QTest::mouseClick(vp, button, {}, at);
        QTest::mouseDClick(vp, button, {}, at);
        QTest::mouseRelease(vp, button, {}, at);
    }
    // A point just below the last row, inside the list.
    QPoint BelowTheRows() const
    {
        const QRect last = List()->visualRect(Rows().index(Rows().Count() - 1, 1));
        const QPoint below(last.center().x(), last.bottom() + last.height() / 2);
        if (below.y() >= List()->viewport()->height())
            qFatal("the list is too low to click below its rows");
        return below;
    }
    std::vector<int> Selected() const { return SelectedRows(List()->selectionModel()); }
    void ClickHeader(int column)
    {
        QHeaderView *h = List()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }
    // The double-click choice and the alternative program, chosen in the options dialog.
    void SetOptions(bool alternativeChosen, const QString &program)
    {
        UseOptions(*d, [&](TFrmInfo &dlg) {
            (alternativeChosen ? dlg.RadOpenFileAlternative : dlg.RadOpenFileStd)->setChecked(true);
            dlg.EdtAlternativeEditor->setText(program);
            dlg.BtnOK->click();
        });
    }
    // What the last action did, as one text: a launch, a clipboard text, a trash call or a
    // message box; the recorders are emptied for the next.
    QString Effect()
    {
        QStringList out;
        for (const TFakeLauncher::Launch &l : launcher->launches) {
            switch (l.kind) {
            case TFakeLauncher::lkDocument: out << "document " + QString::fromUtf8(l.target); break;
            case TFakeLauncher::lkProgram:
                out << "program " + QString::fromUtf8(l.target) + " [" + QString::fromUtf8(l.argument) + "]";
                break;
            case TFakeLauncher::lkFolder:
                out << "folder " + QString::fromUtf8(l.target) + " in " + QString::fromUtf8(l.argument);
                break;
            case TFakeLauncher::lkUrl: out << "url " + l.url.toString(); break;
            }
        }
        if (clipboard->copies > 0)
            out << "clipboard " + clipboard->text;
        for (const TFakeDialogs::Shown &s : dialogs->shown)
            out << "box " + s.heading;
        launcher->launches.clear();
        clipboard->copies = 0;
        dialogs->shown.clear();
        return out.join(" | ");
    }
    // Right-clicks at the point in the list and, in the menu that opens, picks the entry of
    // that object name as a user would (highlighted, then Return). Returns the entries'
    // enabled states by object name; empty when no menu opened.
    QMap<QString, bool> PickFromMenu(const QPoint &at, const char *entry)
    {
        QMap<QString, bool> enabled;
        QTimer pick;
        pick.setSingleShot(true);
        connect(&pick, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    enabled[a->objectName()] = a->isEnabled();
            QAction *chosen = menu->findChild<QAction *>(QLatin1String(entry));
            if (chosen && chosen->isEnabled()) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        pick.start(0);
        QWidget *vp = List()->viewport();
        QContextMenuEvent ev(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
        QApplication::sendEvent(vp, &ev);
        pick.stop();
        return enabled;
    }
    QStringList EnabledHitActions() const
    {
        QStringList on;
        for (const QString &name : kHitActions)
            if (d->Enabled(name.toLatin1().constData()))
                on << name;
        return on;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        home = std::make_unique<TFreshHome>(); // the options one test stores stay its own
        tree = std::make_unique<TempTree>();
        dialogs = std::make_unique<TFakeDialogs>();
        launcher = std::make_unique<TFakeLauncher>();
        clipboard = std::make_unique<TFakeClipboard>();
        files = std::make_unique<TFakeFileDialogs>();
        printer = std::make_unique<TFakePrinter>();
        apps = std::make_unique<TFakeAppChooser>();
        w = std::make_unique<TFrmMain>();
        d = std::make_unique<TWindowDriver>(w.get());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Room below the rows of the list; before the showing, the stored placement would
        // take its place.
        w->resize(800, 900);
    }

    void cleanup()
    {
        // No action leaves the hourglass behind.
        QVERIFY(!QApplication::overrideCursor());
        d.reset();
        w.reset();
        apps.reset();
        printer.reset();
        files.reset();
        clipboard.reset();
        launcher.reset();
        dialogs.reset();
        tree.reset();
        home.reset();
    }

    void enabledStatesFollowTheWindowsState()
    {
        const auto expected = [](bool sel, bool rows, bool preview) {
            TControlState s;
            s.selection = sel;
            s.fileSelection = sel;
            s.rows = rows;
            s.preview = preview;
            s.lastTerm = true;
            QStringList on;
            for (const QString &name : EnabledTargetNames(s))
                if (kHitActions.contains(name))
                    on << name;
            return on;
        };
        QCOMPARE(EnabledHitActions(), expected(false, false, false));
        tree->File("a.txt", "euro\n");
        tree->File("b.txt", "euro\n");
        Search("euro");
        QCOMPARE(Rows().Count(), 2);
        QCOMPARE(EnabledHitActions(), expected(false, true, false));
        // A disabled action does nothing, whichever way it is reached.
        d->Trigger("ActOpenFileStd");
        QTest::keyClick(List(), Qt::Key_Delete);
        QCOMPARE(Effect(), QString());

        ClickRow(1); // selecting runs the analysis, which fills the preview
        QVERIFY(!d->Find<QTextEdit>("RichEdit")->document()->isEmpty());
        QCOMPARE(EnabledHitActions(), expected(true, true, true));

        // While the window is busy only Abbrechen applies: the toolbar, the keys and the
        // context menu's entries are all off.
        w->UpdateControlStates(false);
        QCOMPARE(EnabledHitActions(), QStringList());
        QTest::keyClick(List(), Qt::Key_Delete);
        const QMap<QString, bool> entries = PickFromMenu(RowPoint(0), "MnuOpen");
        QVERIFY(!entries.isEmpty());
        QVERIFY(!entries.values().contains(true));
        QCOMPARE(Effect(), QString());
        w->UpdateControlStates(true);
        QCOMPARE(EnabledHitActions(), expected(true, true, true));
    }

    void openingTakesTheFirstSelectedRowInPresentOrder()
    {
        for (const char *name : {"anna.txt", "bert.txt", "carl.txt", "dora.txt"})
            tree->File(QString::fromLatin1(name), "x");
        const QString blanks = QStringLiteral("Bericht \"final\" 'v2' $HOME; -x.txt");
        tree->File(blanks, "x");
        Search(QString());
        QCOMPARE(Rows().Count(), 5);
        const int bert = RowOf("bert.txt"), carl = RowOf("carl.txt"), dora = RowOf("dora.txt");
        ClickRow(dora);
        ClickRow(bert, Qt::ControlModifier);
        ClickRow(carl, Qt::ControlModifier);
        QCOMPARE(Selected().size(), size_t(3));

        SetOptions(false, QStringLiteral("/bin/true"));
        d->Trigger("ActOpenFileStd");
        QCOMPARE(Effect(), "document " + tree->Path("bert.txt"));
        d->Trigger("ActOpenFileAlternative");
        QCOMPARE(Effect(), "program /bin/true [" + tree->Path("bert.txt") + "]");
        d->Trigger("ActOpenFolder");
        QCOMPARE(Effect(), "folder " + tree->Path("bert.txt") + " in " + tree->Root());

        // Sorted the other way round, the first selected row is another.
        ClickHeader(TResultList::colName);
        QCOMPARE(Rows().Entry(0).caption, QStringLiteral("dora.txt"));
        QCOMPARE(Selected().size(), size_t(3));
        d->Trigger("ActOpenFileStd");
        QCOMPARE(Effect(), "document " + tree->Path("dora.txt"));

        // A name with blanks, quotes, "$", ";" and a "-" reaches the program as one argument.
        ClickRow(RowOf(blanks));
        d->Trigger("ActOpenFileAlternative");
        QCOMPARE(launcher->launches.size(), 1);
        QCOMPARE(launcher->launches[0].argument, tree->NativeRoot() + blanks.toUtf8());
        QCOMPARE(Effect(), "program /bin/true [" + tree->Path(blanks) + "]");

        // The program comes from the options dialog as it stands now.
        SetOptions(false, QString());
        d->Trigger("ActOpenFileAlternative");
        QCOMPARE(Effect(), QStringLiteral("box Keine alternative Anwendung definiert"));
        SetOptions(false, tree->Root());
        d->Trigger("ActOpenFileAlternative");
        QCOMPARE(Effect(), QStringLiteral("box Anwendung nicht gefunden"));
    }

    void doubleClickFollowsTheOptions_data()
    {
        QTest::addColumn<bool>("alternativeChosen");
        QTest::addColumn<QString>("program"); // "<folder>" is a folder of the tree
        QTest::addColumn<QString>("effect");  // "<path>" is the double-clicked hit
        QTest::newRow("associated") << false << QString() << "document <path>";
        QTest::newRow("associated, a program named") << false << "/bin/true" << "document <path>";
        QTest::newRow("alternative") << true << "/bin/true" << "program /bin/true [<path>]";
        QTest::newRow("alternative without a program") << true << QString() << "document <path>";
        QTest::newRow("alternative is a folder") << true << "<folder>" << "box Anwendung nicht gefunden";
    }
    void doubleClickFollowsTheOptions()
    {
        QFETCH(bool, alternativeChosen);
        QFETCH(QString, program);
        QFETCH(QString, effect);
        tree->File("eins.txt", "x");
        tree->File("zwei drei.txt", "x");
        Search(QString());
        SetOptions(alternativeChosen, program.replace("<folder>", tree->Root()));
        const int row = RowOf("zwei drei.txt");
        DoubleClickAt(RowPoint(row));
        QCOMPARE(Effect(), effect.replace("<path>", tree->Path("zwei drei.txt")));

        // Below the last row, and with the right button, a double click opens nothing.
        DoubleClickAt(BelowTheRows());
        DoubleClickAt(RowPoint(0), Qt::RightButton);
        QCOMPARE(Effect(), QString());
    }

    void listCopiesSavesAndPrintsEveryRowInPresentOrder()
    {
        tree->File("a.txt", "x");
        tree->File("Projekte/b.txt", "x");
        Search(QString());
        QCOMPARE(Rows().Count(), 3);
        const QString root = tree->Root();
        ClickRow(RowOf("Projekte")); // a folder hit; only some rows selected
        d->Trigger("ActCopySearchResult");
        QCOMPARE(Effect(), QStringLiteral("clipboard a.txt\nb.txt\nProjekte\n"));
        d->Trigger("ActCopySearchResultIncludingPath");
        QCOMPARE(Effect(), "clipboard " + root + "a.txt\n" + root + "Projekte/b.txt\n" + root + "Projekte\n");
        d->Trigger("ActCopyPath");
        QCOMPARE(Effect(), "clipboard " + root); // the folder hit's parent, no line end

        ClickHeader(TResultList::colName); // descending
        d->Trigger("ActCopySearchResult");
        QCOMPARE(Effect(), QStringLiteral("clipboard Projekte\nb.txt\na.txt\n"));

        const QByteArray target = tree->NativeRoot() + "liste.txt";
        files->answers << target;
        d->Trigger("ActSaveSearchResult");
        QCOMPARE(files->asked.size(), 1);
        QCOMPARE(files->asked[0].request.title, QStringLiteral("Suchergebnisliste als Datei speichern"));
        QCOMPARE(ReadFile(target), (root + "Projekte\n" + root + "Projekte/b.txt\n" + root + "a.txt\n").toUtf8());

        d->Trigger("ActPrintSearchResult");
        QCOMPARE(printer->printed.size(), size_t(1));
        QCOMPARE(printer->printed[0]->toPlainText(),
                 root + "Projekte\n" + root + "Projekte/b.txt\n" + root + "a.txt");
        printer->failure = QStringLiteral("Es ist kein Standarddrucker eingerichtet.");
        d->Trigger("ActPrintSearchResult");
        QCOMPARE(printer->printed.size(), size_t(1));
        QCOMPARE(dialogs->shown.size(), 1);
        QCOMPARE(dialogs->shown[0].text, printer->failure);
        QCOMPARE(Effect(), QStringLiteral("box ") + dialogs->shown[0].heading);
    }

    void previewCopiesSavesAndPrintsTheWholePreview()
    {
        tree->File("a.txt", "Preis in Euro\nnichts\n");
        tree->File("b.txt", "1 EURO = 100 Cent\n");
        Search("euro");
        ClickRow(0);
        ClickRow(1, Qt::ControlModifier);
        auto *view = d->Find<QTextEdit>("RichEdit");
        const QString whole = view->toPlainText();
        QVERIFY(whole.contains(QStringLiteral("Preis in Euro")) && whole.contains(QStringLiteral("1 EURO")));

        // The user's selection of three characters stays; the whole preview is copied.
        QTextCursor c = view->textCursor();
        c.setPosition(5);
        c.setPosition(8, QTextCursor::KeepAnchor);
        view->setTextCursor(c);
        d->Trigger("ActCopyPreview");
        QVERIFY(clipboard->rtf.startsWith("{\\rtf1"));
        QCOMPARE(Effect(), "clipboard " + whole + '\n');
        QCOMPARE(view->textCursor().anchor(), 5);
        QCOMPARE(view->textCursor().position(), 8);

        // RTF wherever ".rtf" stands in lower case, the folder included; plain text else.
        tree->Folder("Daten.rtf");
        for (const auto &[name, rtf] : {std::pair{"Daten.rtf/fund.txt", true}, {"X.RTF", false}}) {
            const QByteArray target = tree->NativeRoot() + name;
            files->answers << target;
            d->Trigger("ActSavePreview");
            const QByteArray written = ReadFile(target);
            QVERIFY2(written.startsWith("{\\rtf1") == rtf, name);
            if (!rtf)
                QCOMPARE(written, (whole + '\n').toUtf8());
        }
        QCOMPARE(files->asked.last().request.title, QStringLiteral("Fundstellen als Datei speichern"));

        d->Trigger("ActPrintPreview");
        QCOMPARE(printer->printed.size(), size_t(1));
        QCOMPARE(printer->printed[0]->toPlainText(), whole);
        QCOMPARE(view->textCursor().anchor(), 5);
        QCOMPARE(Effect(), QString());
    }

    void contextMenuActsOnTheRowUnderTheMouse()
    {
        tree->File("erste.txt", "x");
        tree->File("Ordner/zweite.txt", "x");
        tree->File("dritte.txt", "x");
        Search(QString());
        SetOptions(false, QStringLiteral("/bin/true"));
        TFakeTrash trash;
        dialogs->answers = {mbYes};
        const int first = RowOf("dritte.txt");
        const int row = RowOf("zweite.txt"); // not selected
        ClickRow(first);
        const QString path = tree->Path("Ordner/zweite.txt");
        const QString folder = tree->Path("Ordner/");
        const QList<std::pair<const char *, QString>> cases = {
            {"MnuOpen", "document " + path},
            {"MnuOpenAlternative", "program /bin/true [" + path + "]"},
            {"MnuOpenFolder", "folder " + path + " in " + folder},
            {"MnuCopyFolder", "clipboard " + folder},
            {"MnuCopyPath", "clipboard " + path},
            {"MnuMoveToTrash", "box Element in den Papierkorb verschieben? | box In den Papierkorb verschoben"},
        };
        for (const auto &[entry, effect] : cases) {
            const QMap<QString, bool> entries = PickFromMenu(RowPoint(row), entry);
            QVERIFY2(entries.value(QLatin1String(entry)), entry);
            QCOMPARE(Effect(), effect);
            // The user's selection is not what the menu acted on, and it stays.
            QCOMPARE(Selected(), std::vector<int>{first});
        }
        QCOMPARE(trash.calls, QByteArrayList{"file:" + path.toUtf8()});
        QCOMPARE(Rows().Count(), 4); // the trashed row stays listed

        // Below the last row no menu opens.
        QVERIFY(PickFromMenu(BelowTheRows(), "MnuOpen").isEmpty());
    }

    void copyingFilesPutsThemOnTheClipboardAsFiles()
    {
        tree->File("a b.txt", "x");
        tree->File("c.txt", "x");
        const QByteArray odd = tree->NativeRoot() + "caf\xe9.txt"; // not UTF-8
        const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        Search(QString());
        QCOMPARE(Rows().Count(), 3);
        int oddRow = -1;
        for (int r = 0; r < Rows().Count(); ++r)
            if (PathOf(r) == odd)
                oddRow = r;
        const int plain = RowOf("a b.txt"), other = RowOf("c.txt");
        QVERIFY(plain < oddRow); // the list's order, by name

        ClickRow(oddRow);
        ClickRow(plain, Qt::ControlModifier);
        QVERIFY(d->Enabled("ActCopyFiles"));
        d->Press("LVFiles", Qt::Key_C, Qt::ControlModifier);
        const QByteArray root = "file://" + tree->NativeRoot().toPercentEncoding("/");
        const TClipboardFormats expected = {
            {"text/uri-list", root + "a%20b.txt\r\n" + root + "caf%E9.txt\r\n"},
            {"x-special/gnome-copied-files", "copy\n" + root + "a%20b.txt\n" + root + "caf%E9.txt"},
            {"application/x-kde-cutselection", "0"},
            {"text/plain", (tree->Path("a b.txt") + '\n' + Rows().Entry(oddRow).FullPath()).toUtf8()},
        };
        QCOMPARE(clipboard->formats, expected);
        QCOMPARE(clipboard->copies, 1);

        // The menu's "Kopieren": the whole selection from a selected row, the row alone from
        // another; the selection stays.
        clipboard->formats.clear();
        QVERIFY(PickFromMenu(RowPoint(oddRow), "MnuCopyFiles").value("MnuCopyFiles"));
        QCOMPARE(clipboard->formats, expected);
        PickFromMenu(RowPoint(other), "MnuCopyFiles");
        QCOMPARE(clipboard->Data("text/uri-list"), root + "c.txt\r\n");
        QCOMPARE(Selected(), (std::vector<int>{plain, oddRow}));

        // Elsewhere in the window Ctrl+C is the field's own copy of its text.
        clipboard->copies = 0;
        d->Combo("CbxPath")->lineEdit()->selectAll();
        d->Press("CbxPath", Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->copies, 0);

        // Without a selection there is nothing to copy.
        List()->clearSelection();
        QVERIFY(!d->Enabled("ActCopyFiles"));
        d->Press("LVFiles", Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->copies, 0);
    }

    // A member of an archive is no file a file manager could take: alone it leaves the
    // clipboard as it is, beside a file only the file is copied as one.
    void membersOfArchivesAreNoFilesToCopy()
    {
        tree->File("a.txt", "euro\n");
        tree->File("pack.zip", MakeZip({{"innen.txt", "euro\n"}}));
        d->SetChecked("ChkSearchDocuments", true);
        Search("euro", false);
        const int file = RowOf("a.txt"), member = RowOf("innen.txt");
        ClickRow(member);
        QVERIFY(!d->Enabled("ActCopyFiles"));
        d->Press("LVFiles", Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!PickFromMenu(RowPoint(member), "MnuCopyFiles").value("MnuCopyFiles", true));
        QCOMPARE(clipboard->copies, 0);

        ClickRow(file, Qt::ControlModifier);
        QVERIFY(d->Enabled("ActCopyFiles"));
        d->Press("LVFiles", Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->Data("text/uri-list"),
                 "file://" + tree->NativeRoot().toPercentEncoding("/") + "a.txt\r\n");
        QCOMPARE(clipboard->text, tree->Path("a.txt") + '\n' + Rows().Entry(member).FullPath());

        // Deselecting the file leaves the member alone, and the action off.
        ClickRow(file, Qt::ControlModifier);
        QVERIFY(!d->Enabled("ActCopyFiles"));
    }

    // The open menu is announced: a popup menu of the window that the accessible tree reaches
    // from the application, with the texts its entries show.
    void hitMenuIsOnTheAccessibilityTree()
    {
        tree->File("eins.txt", "x");
        Search(QString());
        ClickRow(0);
        struct {
            bool shown = false, visible = false, ownedByWindow = false, childOfApplication = false,
                 listedByApplication = false;
            QAccessible::Role role = QAccessible::NoRole;
            QString name;
            QStringList entries;
        } seen;
        QTimer look;
        look.setSingleShot(true);
        connect(&look, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            seen.shown = true;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(menu);
            seen.visible = menu->isVisible() && !a->state().invisible;
            seen.role = a->role();
            seen.name = a->text(QAccessible::Name);
            seen.ownedByWindow = menu->parentWidget() && menu->parentWidget()->window() == w.get();
            QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
            seen.childOfApplication = a->parent() == application && application->indexOfChild(a) >= 0;
            for (int i = 0; i < application->childCount(); ++i)
                seen.listedByApplication |= application->child(i)->object() == menu;
            for (int i = 0; i < a->childCount(); ++i)
                if (QAccessibleInterface *entry = a->child(i); entry->role() != QAccessible::Separator)
                    seen.entries << entry->text(QAccessible::Name);
            menu->close();
        });
        look.start(0);
        d->Press("LVFiles", Qt::Key_F10, Qt::ShiftModifier); // the keyboard's way to the menu
        QVERIFY(seen.shown);
        QVERIFY(seen.visible);
        QCOMPARE(seen.role, QAccessible::PopupMenu);
        QCOMPARE(seen.name, QStringLiteral("Aktionen für den Treffer"));
        QVERIFY(seen.ownedByWindow);
        QVERIFY(seen.childOfApplication);
        QVERIFY(seen.listedByApplication);
        QCOMPARE(seen.entries,
                 (QStringList{"Öffnen", "Öffnen mit", "Datei mit alternativer Anwendung öffnen", "Im Editor öffnen",
                              "Verzeichnis im Dateimanager öffnen", "Kopieren",
                              "Verzeichnis in die Zwischenablage kopieren", "Pfad in die Zwischenablage kopieren",
                              "In den Papierkorb verschieben", "Ersetzen…", "Rückgängig: Letztes Ersetzen"}));
    }

    void dragOffersTheSelectedFilesInListOrder()
    {
        for (int i = 0; i < 6; ++i)
            tree->File(QStringLiteral("f%1.txt").arg(i), "x");
        Search(QString());
        QByteArray dragged;
        int drags = 0;
        List()->SetDragStarter([&](QMimeData *mime) {
            ++drags;
            dragged = mime->data("text/uri-list");
            delete mime;
        });
        ClickRow(4);
        ClickRow(1, Qt::ControlModifier);
        ClickRow(3, Qt::ControlModifier);
        ClickHeader(TResultList::colName); // descending: f5, f4, f3, ...
        QWidget *vp = List()->viewport();
        const QPoint start = RowPoint(RowOf("f3.txt"));
        QTest::mousePress(vp, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 3; ++step) {
            const QPoint p = start + QPoint(0, step * QApplication::startDragDistance());
            QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        QTest::mouseRelease(vp, Qt::LeftButton, {}, start);
        QCOMPARE(drags, 1);
        const QByteArray root = "file://" + tree->NativeRoot();
        QCOMPARE(dragged, root + "f4.txt\r\n" + root + "f3.txt\r\n" + root + "f1.txt\r\n");
    }

    void ctrlASelectsEveryRowAndAnalysesOnce()
    {
        for (int i = 0; i < 1000; ++i)
            tree->File(QStringLiteral("f%1.txt").arg(i, 4, 10, QLatin1Char('0')), "ein euro\n");
        Search("euro");
        QCOMPARE(Rows().Count(), 1000);
        // Each analysis holds the window busy once: Abbrechen is switched on once per run.
        int analyses = 0;
        connect(d->Action("ActCancelSearch"), &QAction::enabledChanged, this, [&](bool on) { analyses += on; });
        List()->setFocus();
        for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
            List()->clearSelection();
            analyses = 0;
            QTest::keyClick(List(), Qt::Key_A, mods);
            QCOMPARE(Selected().size(), size_t(1000));
            QCOMPARE(analyses, 1);
            QCOMPARE(d->Find<TStatusPanel>("StatusPanel1")->text(), QStringLiteral("1.000 Vorkommen gefunden"));
            QCOMPARE(d->Find<QTextEdit>("RichEdit")->document()->blockCount(), 2000); // a header and a line each
        }
        // The toolbar's button does the same.
        List()->clearSelection();
        analyses = 0;
        d->Trigger("ActSelectAllFiles");
        QCOMPARE(Selected().size(), size_t(1000));
        QCOMPARE(analyses, 1);
    }
};

QTEST_MAIN(TestHitActionsWindow)
#include "tst_HitActionsWindow.moc"
