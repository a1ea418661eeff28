// The result list's mouse and keyboard: drag, copying as files, context menu, Delete,
// Ctrl+A, Ctrl+C and select-all, driven through the view as a user would, with the drag and
// the menu recorded.
#include "actions/ui/DeleteFiles.h"
#include "actions/ui/ResultListInteraction.h"
#include "platform/FakeAppChooser.h"
#include "platform/FakeClipboard.h" // how a copied form reads in a failure
#include "platform/FakeDialogs.h"
#include "platform/FakeTrash.h"
#include "search/ResultList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

namespace {
// Builds one result row: caption and folder text are decoded through QFile::decodeName, while
// nativeFolder and nativeName keep the exact bytes given, which later helpers are checked against;
// a folder row gets no size text and its own type text.
ResultEntry Row(const QByteArray &folder, const QByteArray &name, bool isFolder = false)
{
    ResultEntry e;
    e.caption = QFile::decodeName(name);
    e.folder = QFile::decodeName(folder);
    e.sizeText = isFolder ? QString() : QStringLiteral("1 KB");
    e.typeText = isFolder ? QStringLiteral("Dateiordner") : QStringLiteral("TXT-Datei");
    e.nativeFolder = folder;
    e.nativeName = name;
    return e;
}

// Clears the selection and then selects each listed row as a whole row, in the order given; tests
// pass unsorted orders such as {6, 1, 3, 4, 0} to check that results still come out in list order.
void SelectRows(QAbstractItemView &view, std::initializer_list<int> rows)
{
    view.selectionModel()->clearSelection();
    for (int r : rows)
        view.selectionModel()->select(view.model()->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A view whose selecting fails, for the guard of select-all.
class TFailingView : public QTableView {
public:
    // Selects every row first and then throws, so the caller sees both a finished selection and an
    // escaping exception; used to check that SelectAllRows still runs its analysis and resets its
    // flag.
    void selectAll() override
    {
        QTableView::selectAll();
        throw std::runtime_error("kaputt");
    }
};
} // namespace

// Qt Test runs init before and cleanup after each private slot, so every test starts with an empty
// list shown in a fresh view.
class TstResultListView : public QObject {
    Q_OBJECT
    TResultList *m_list = nullptr;
    TResultTableView *m_view = nullptr;

    // Appends rows named f0.txt, f1.txt and so on, all in folder "/d/"; Fill(3) gives f0.txt to
    // f2.txt.
    void Fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            m_list->AppendEntry(Row("/d/", "f" + QByteArray::number(i) + ".txt"));
    }
    // Centre of the row's first cell in viewport coordinates, where the mouse and context-menu
    // events below are aimed.
    QPoint RowCenter(int row) const { return m_view->visualRect(m_list->index(row, 0)).center(); }

private slots:
    // Whole-row, extended selection lets several rows be selected at once; the fixed size gives
    // the viewport room for the rows the mouse tests hit.
    void init()
    {
        m_list = new TResultList;
        m_view = new TResultTableView;
        m_view->setModel(m_list);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view->resize(600, 400);
    }
    // The view does not take ownership of the model set on it, so both objects are deleted here.
    void cleanup()
    {
        delete m_view;
        delete m_list;
    }

    void dragDataHoldsExactPathsInListOrder();
    void dragFromASelectedRowOffersTheWholeSelection();
    void copiedFilesAreExactPathsWithoutArchiveMembers();
    void contextMenuIsForTheRowUnderTheMouse();
    void contextMenuBelowTheLastRowShowsNothing();
    void keysTriggerTheirActionsOnlyWhenEnabled();
    void deleteWithoutSelectionDoesNothing();
    void selectAllRunsOneAnalysis();
    void selectAllAnalysesAlsoWhenSelectingFails();
};

// Rows are requested as {3, 1, 2}, yet the URI list comes out as rows 1, 2, 3, in list order, with
// row 0 absent; the space becomes %20 and the percent sign %25, and every line ends in CRLF.
void TstResultListView::dragDataHoldsExactPathsInListOrder()
{
    m_list->AppendEntry(Row("/d/", "a.txt"));
    m_list->AppendEntry(Row("/d/", "caf\xe9 1.txt"));
    m_list->AppendEntry(Row("/d/sub/", "x%y"));
    m_list->AppendEntry(Row("/d/", "ordner", true));
    // The returned mime data is owned by the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> mime(BuildDragMimeData(*m_list, {3, 1, 2}));
    QCOMPARE(mime->data("text/uri-list"),
             QByteArray("file:///d/caf%E9%201.txt\r\nfile:///d/sub/x%25y\r\nfile:///d/ordner\r\n"));
    QVERIFY(mime->hasText());
    // Three parts from splitting on '\n' show that the plain text, unlike the URI list, has no
    // line break after its last path.
    QCOMPARE(mime->text().split('\n').size(), 3);
    QCOMPARE(mime->text().split('\n').at(2), QStringLiteral("/d/ordner"));
    // The URLs decode back to exactly the bytes of the rows.
    const QList<QByteArray> lines = mime->data("text/uri-list").split('\n');
    QCOMPARE(QByteArray::fromPercentEncoding(lines[0].trimmed().mid(7)), QByteArray("/d/caf\xe9 1.txt"));
}

void TstResultListView::dragFromASelectedRowOffersTheWholeSelection()
{
    Fill(8);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QList<QByteArray> dragged;
    int drags = 0;
    // The drag starter replaces the real drag: it receives the mime data, and this callback
    // deletes it after recording the URI lines.
    m_view->SetDragStarter([&](QMimeData *mime) {
        ++drags;
        dragged = mime->data("text/uri-list").split('\n');
        delete mime;
    });
    SelectRows(*m_view, {6, 1, 3, 4, 0});

    QWidget *vp = m_view->viewport();
    const QPoint start = RowCenter(3);
    // Row 3 is among the selected rows, so the press must not collapse the selection to that row.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, start);
    // Pressing a selected row keeps the selection, since it may be the start of a drag.
    QCOMPARE(SelectedRows(m_view->selectionModel()).size(), size_t(5));
    // Three moves, each a further startDragDistance down with the left button held; drags == 1
    // below shows the drag starts once, not once per move.
    for (int step = 1; step <= 3; ++step) {
        const QPoint p = start + QPoint(0, step * QApplication::startDragDistance());
        QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QCOMPARE(drags, 1);
    // Splitting on '\n' leaves a '\r' on each URL and an empty last element after the final CRLF;
    // only that empty element is removed.
    dragged.removeAll(QByteArray());
    QCOMPARE(dragged, (QList<QByteArray>{"file:///d/f0.txt\r", "file:///d/f1.txt\r", "file:///d/f3.txt\r",
                                         "file:///d/f4.txt\r", "file:///d/f6.txt\r"}));
}

void TstResultListView::copiedFilesAreExactPathsWithoutArchiveMembers()
{
    m_list->AppendEntry(Row("/d/", "a.txt"));
    m_list->AppendEntry(Row("/d/", "caf\xe9 1.txt"));
    // Rows 2 and 4 are archive members, marked by their member field; the other three rows are a
    // plain file, another file and a folder.
    ResultEntry inner = Row("/d/pack.zip//", "inner.txt"); // a member of an archive
    inner.member = std::make_shared<const TEntryLocation>(TEntryLocation{"/d/", "pack.zip", {{"inner.txt", 0}}});
    m_list->AppendEntry(inner);
    m_list->AppendEntry(Row("/d/", "ordner", true));
    ResultEntry deep = Row("/d/pack.zip//sub/", "tief.txt");
    deep.member = std::make_shared<const TEntryLocation>(TEntryLocation{"/d/", "pack.zip", {{"sub/tief.txt", 1}}});
    m_list->AppendEntry(deep);

    // Rows {3, 2, 1, 3} hold a duplicate and a member: the duplicate appears once, output follows
    // list order 1, 2, 3, and the member appears only in text/plain, not in the URI-based formats.
    const TClipboardFormats formats = CopiedFilesFormats(*m_list, {3, 2, 1, 3});
    const TClipboardFormats expected = {
        {"text/uri-list", "file:///d/caf%E9%201.txt\r\nfile:///d/ordner\r\n"},
        {"x-special/gnome-copied-files", "copy\nfile:///d/caf%E9%201.txt\nfile:///d/ordner"},
        {"application/x-kde-cutselection", "0"},
        // The text names every row, the member too.
        {"text/plain", (m_list->Entry(1).FullPath() + "\n/d/pack.zip//inner.txt\n/d/ordner").toUtf8()},
    };
    QCOMPARE(formats, expected);

    // Members alone are nothing a file manager could paste.
    QVERIFY(CopiedFilesFormats(*m_list, {2, 4}).isEmpty());
    // A selection model of its own on the list, apart from the view, which is all
    // SelectionHoldsFileOnDisk needs.
    QItemSelectionModel selection(m_list);
    const auto select = [&](std::initializer_list<int> rows) {
        selection.clearSelection();
        for (int r : rows)
            selection.select(m_list->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    select({2, 4});
    // Rows 2 and 4 are both members, so nothing on disk; adding plain row 0 makes the check true.
    QVERIFY(!SelectionHoldsFileOnDisk(*m_list, selection));
    select({2, 4, 0});
    QVERIFY(SelectionHoldsFileOnDisk(*m_list, selection));
}

void TstResultListView::contextMenuIsForTheRowUnderTheMouse()
{
    Fill(10);
    m_list->AppendEntry(Row("/d/", "caf\xe9.txt"));
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    SelectRows(*m_view, {0});
    // Row 0 is made selected and current so the end of the test can show the menu left them alone.
    m_view->setCurrentIndex(m_list->index(0, 0));

    // The fake records the paths it was asked about and each launch as an app id with a path.
    TFakeAppChooser apps;
    apps.apps = {{"org.example.Edit.desktop", "Texteditor", "accessories-text-editor"},
                 {"org.example.View.desktop", "Betrachter", ""}};
    QList<int> copied, opened;
    // Only copyPath and open are supplied; the alternative-open entry, left without a callback,
    // shows up disabled.
    THitMenuActions actions;
    actions.copyPath = [&](int row) { copied.append(row); };
    actions.open = [&](int row) { opened.append(row); };
    m_view->SetHitMenuActions(actions);

    int shownRow = -1;
    QPoint shownAt;
    QStringList texts;
    // The shower replaces showing the menu: it gets the built menu, the row hit and the global
    // point, and triggers entries while the menu still exists.
    m_view->SetMenuShower([&](QMenu &menu, int row, const QPoint &global) {
        shownRow = row;
        shownAt = global;
        for (QAction *a : menu.actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(menu.findChild<QAction *>("MnuOpenAlternative")->isEnabled(), false); // not supplied
        QMenu *with = menu.findChild<QMenu *>("MnuOpenWith");
        QVERIFY(with && with->isEnabled());
        QCOMPARE(with->actions().size(), 2);
        QCOMPARE(with->actions().at(0)->text(), QStringLiteral("Texteditor"));
        // The second open-with entry launches "org.example.View.desktop" with row 10's path, as
        // checked after the event.
        with->actions().at(1)->trigger();
        menu.findChild<QAction *>("MnuCopyPath")->trigger();
    });

    // Row 10 is the last, appended row; the small offset keeps the point inside that row without
    // hitting its exact centre.
    const QPoint at = RowCenter(10) + QPoint(7, 1);
    const QPoint global = m_view->viewport()->mapToGlobal(at);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, global);
    QApplication::sendEvent(m_view->viewport(), &ev);

    // The menu is for row 10 under the mouse, not for row 0, which is selected and current.
    QCOMPARE(shownRow, 10);
    QCOMPARE(shownAt, global);
    QCOMPARE(texts, (QStringList{"Öffnen", "Öffnen mit", "Datei mit alternativer Anwendung öffnen",
                                 "Im Editor öffnen", "Verzeichnis im Dateimanager öffnen", "Kopieren",
                                 "Verzeichnis in die Zwischenablage kopieren",
                                 "Pfad in die Zwischenablage kopieren", "In den Papierkorb verschieben"}));
    QCOMPARE(copied, QList<int>{10});
    QVERIFY(opened.isEmpty());
    QCOMPARE(apps.asked, QList<QByteArray>{"/d/caf\xe9.txt"});
    QCOMPARE(apps.launched.size(), 1);
    QCOMPARE(apps.launched[0].first, QStringLiteral("org.example.View.desktop"));
    QCOMPARE(apps.launched[0].second, QByteArray("/d/caf\xe9.txt"));
    // The selection and the current row are left as they were.
    QCOMPARE(SelectedRows(m_view->selectionModel()), std::vector<int>{0});
}

void TstResultListView::contextMenuBelowTheLastRowShowsNothing()
{
    Fill(3);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    bool shown = false;
    m_view->SetMenuShower([&](QMenu &, int, const QPoint &) { shown = true; });
    // A point 100 pixels below the last row's centre; the next check keeps it inside the viewport,
    // so the event reaches the view but hits no row.
    const QPoint below = RowCenter(2) + QPoint(0, 100);
    QVERIFY(below.y() < m_view->viewport()->height());
    QContextMenuEvent ev(QContextMenuEvent::Mouse, below, m_view->viewport()->mapToGlobal(below));
    QApplication::sendEvent(m_view->viewport(), &ev);
    QVERIFY(!shown);
}

void TstResultListView::keysTriggerTheirActionsOnlyWhenEnabled()
{
    Fill(5);
    QAction del, all, copy;
    int deletes = 0, selects = 0, copies = 0;
    connect(&del, &QAction::triggered, this, [&] { ++deletes; });
    connect(&all, &QAction::triggered, this, [&] { ++selects; });
    connect(&copy, &QAction::triggered, this, [&] { ++copies; });
    m_view->SetKeyActions(&del, &all, &copy);
    SelectRows(*m_view, {1});
    m_view->setCurrentIndex(m_list->index(1, 0));
    // Cleared, so the empty text checked later shows the view's own Ctrl+C never wrote to the
    // clipboard.
    QGuiApplication::clipboard()->clear();

    // Delete with or without Shift counts twice, Ctrl+A with or without Shift twice, a plain A not
    // at all, and Ctrl+C once.
    QTest::keyClick(m_view, Qt::Key_Delete);
    QTest::keyClick(m_view, Qt::Key_Delete, Qt::ShiftModifier);
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(m_view, Qt::Key_A); // a plain A is the list's own affair
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(deletes, 2);
    QCOMPARE(selects, 2);
    QCOMPARE(copies, 1);

    // During a search the actions are disabled: the keys do nothing, and the view's own
    // Ctrl+A and Ctrl+C do not select or copy behind the window's back either.
    del.setEnabled(false);
    all.setEnabled(false);
    copy.setEnabled(false);
    QTest::keyClick(m_view, Qt::Key_Delete);
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(deletes, 2);
    QCOMPARE(selects, 2);
    QCOMPARE(copies, 1);
    // Row 1 alone is still selected, so no Ctrl+A, enabled or disabled, selected all rows through
    // the view.
    QCOMPARE(SelectedRows(m_view->selectionModel()), std::vector<int>{1});
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());

    // The list's own keys go on working next to them.
    m_view->setCurrentIndex(m_list->index(1, 0));
    // Down moves the current row from 1 to 2.
    QTest::keyClick(m_view, Qt::Key_Down);
    QCOMPARE(m_view->currentIndex().row(), 2);
}

void TstResultListView::deleteWithoutSelectionDoesNothing()
{
    Fill(5);
    TFakeDialogs dialogs;
    TFakeTrash trash;
    QAction del;
    // As the window wires it: enabled only with a selection, running the deletion of the
    // selected rows.
    connect(&del, &QAction::triggered, this,
            [&] { DeleteFiles(m_view, *m_list, SelectedRows(m_view->selectionModel())); });
    // The action follows hasSelection, so with no rows selected it is disabled and Delete reaches
    // nothing.
    auto update = [&] { del.setEnabled(m_view->selectionModel()->hasSelection()); };
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
    update();
    m_view->SetKeyActions(&del, nullptr);

    QTest::keyClick(m_view, Qt::Key_Delete);
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(trash.calls.isEmpty());

    // Rows selected as 3, 0 reach the trash in list order, f0 then f3, with two dialogs shown;
    // Count stays 5, so the rows remain in the list.
    SelectRows(*m_view, {3, 0});
    QTest::keyClick(m_view, Qt::Key_Delete);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(trash.calls, (QByteArrayList{"file:/d/f0.txt", "file:/d/f3.txt"}));
    QCOMPARE(m_list->Count(), 5);
}

void TstResultListView::selectAllRunsOneAnalysis()
{
    Fill(1000);
    bool inSelecting = false;
    int analyses = 0, notices = 0;
    qsizetype selectedAtAnalysis = 0;
    // Records how many rows were selected when the analysis ran, to show it ran only after the
    // whole selection was made.
    auto analyze = [&] {
        ++analyses;
        selectedAtAnalysis = qsizetype(SelectedRows(m_view->selectionModel()).size());
    };
    // The window's selection handler: a notice starts the analysis unless bulk selecting.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [&] {
        ++notices;
        if (!inSelecting)
            analyze();
    });
    QAction all;
    connect(&all, &QAction::triggered, this, [&] {
        QVERIFY(!inSelecting);
        // SelectAllRows is expected to set inSelecting while selecting and to call back once after
        // clearing it; the checks before and inside the callback hold it to that.
        SelectAllRows(m_view, inSelecting, [&] {
            QVERIFY(!inSelecting);
            analyze();
        });
    });
    m_view->SetKeyActions(nullptr, &all);

    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(notices >= 1);
    // One analysis seeing all 1000 rows: the handler skipped every notice while selecting, else
    // the count would exceed one.
    QCOMPARE(analyses, 1);
    QCOMPARE(selectedAtAnalysis, 1000);
    QVERIFY(!inSelecting);
}

void TstResultListView::selectAllAnalysesAlsoWhenSelectingFails()
{
    // A second view on the same list; the rows are added after setModel, and its selectAll throws
    // once it has selected them.
    TFailingView view;
    view.setModel(m_list);
    Fill(10);
    bool inSelecting = false;
    int analyses = 0;
    bool threw = false;
    // The exception still leaves SelectAllRows, yet the callback ran once and the flag was reset,
    // so the helper restores its state on the way out.
    try {
        SelectAllRows(&view, inSelecting, [&] { ++analyses; });
    } catch (const std::runtime_error &) {
        threw = true;
    }
    QVERIFY(threw);
    QCOMPARE(analyses, 1);
    QVERIFY(!inSelecting);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot of the
// class.
QTEST_MAIN(TstResultListView)
#include "tst_ResultListView.moc"
