#include "actions/ui/ResultListInteraction.h"

#include "documents/MemberAccess.h"

#include "actions/ui/DeleteFiles.h"
#include "platform/ui/AppChooser.h"
#include "search/ResultList.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace {
QByteArray FileUri(const QByteArray &path) { return "file://" + path.toPercentEncoding("/"); }

// The rows of the list among rows, each once, in list order.
std::vector<int> RowsInOrder(const TResultList &list, std::vector<int> rows)
{
    std::erase_if(rows, [&](int row) { return row < 0 || row >= list.Count(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
} // namespace

QByteArray FileUriList(const QByteArrayList &paths)
{
    QByteArray out;
    for (const QByteArray &path : paths) {
        out += FileUri(path);
        out += "\r\n";
    }
    return out;
}

bool IsOnDisk(const ResultEntry &entry) { return entry.IsOnDisk(); }

bool SelectionHoldsFileOnDisk(const TResultList &list, const QItemSelectionModel &selection)
{
    for (const QItemSelectionRange &range : selection.selection())
        for (int row = range.top(); row <= range.bottom() && row < list.Count(); ++row)
            if (IsOnDisk(list.Entry(row)))
                return true;
    return false;
}

TClipboardFormats CopiedFilesFormats(const TResultList &list, std::vector<int> rows)
{
    QByteArrayList paths;
    QStringList texts;
    for (int row : RowsInOrder(list, std::move(rows))) {
        const ResultEntry &entry = list.Entry(row);
        texts.append(entry.FullPath());
        if (IsOnDisk(entry))
            paths.append(entry.NativePath());
    }
    if (paths.isEmpty())
        return {};
    // Built from the bytes, not through QUrl, which turns a name that is not UTF-8 into
    // replacement characters: the paste would name another file.
    QByteArray gnome = "copy";
    for (const QByteArray &path : paths)
        gnome += '\n' + FileUri(path);
    return {
        {QStringLiteral("text/uri-list"), FileUriList(paths)},
        {QStringLiteral("x-special/gnome-copied-files"), gnome},
        {QStringLiteral("application/x-kde-cutselection"), QByteArrayLiteral("0")},
        {QStringLiteral("text/plain"), texts.join(QLatin1Char('\n')).toUtf8()},
    };
}

QMimeData *BuildDragMimeData(const TResultList &list, std::vector<int> rows, const TDocumentLimits &limits)
{
    QByteArrayList paths;
    QStringList texts;
    for (int row : RowsInOrder(list, std::move(rows))) {
        // A file inside an archive is dropped as its extracted copy (in the private folder);
        // the text keeps the member's notation. One that cannot be extracted is left out.
        const QByteArray path = OpenableEntryPath(list.Entry(row).Location(), limits);
        if (path.isEmpty())
            continue;
        paths.append(path);
        texts.append(list.Entry(row).FullPath());
    }
    auto *mime = new QMimeData;
    // Written as bytes, not through QMimeData::setUrls: QUrl would turn a name that is not
    // UTF-8 into replacement characters, and the drop would name another file.
    mime->setData(QStringLiteral("text/uri-list"), FileUriList(paths));
    mime->setText(texts.join(QLatin1Char('\n')));
    return mime;
}

namespace {
QIcon AppIcon(const QString &name)
{
    if (name.isEmpty())
        return QIcon();
    return QDir::isAbsolutePath(name) ? QIcon(name) : QIcon::fromTheme(name);
}

QAction *AddEntry(QMenu &menu, const char *objectName, const QString &text, const std::function<void(int)> &action,
                  int row)
{
    QAction *a = menu.addAction(text);
    a->setObjectName(QLatin1String(objectName));
    a->setEnabled(bool(action));
    if (action)
        QObject::connect(a, &QAction::triggered, &menu, [action, row] { action(row); });
    return a;
}
} // namespace

void FillHitMenu(QMenu &menu, const TResultList &list, int row, const THitMenuActions &actions, TAppChooser &apps)
{
    if (row < 0 || row >= list.Count())
        return;
    const QByteArray path = list.Entry(row).NativePath();

    QAction *open = AddEntry(menu, "MnuOpen", QStringLiteral("Öffnen"), actions.open, row);
    menu.setDefaultAction(open);

    QMenu *with = menu.addMenu(QStringLiteral("Öffnen mit"));
    with->setObjectName(QStringLiteral("MnuOpenWith"));
    with->menuAction()->setObjectName(QStringLiteral("MnuOpenWithAction"));
    const QList<TAppEntry> found = apps.AppsForFile(path);
    for (const TAppEntry &app : found) {
        QAction *a = with->addAction(AppIcon(app.iconName), app.name);
        a->setData(app.id);
        TAppChooser *chooser = &apps;
        const QString id = app.id;
        QObject::connect(a, &QAction::triggered, with, [chooser, id, path] { chooser->Launch(id, path); });
    }
    with->setEnabled(!found.isEmpty());

    AddEntry(menu, "MnuOpenAlternative", QStringLiteral("Datei mit alternativer Anwendung öffnen"),
             actions.openAlternative, row);
    QAction *editor = AddEntry(menu, "MnuOpenInEditor", QStringLiteral("Im Editor öffnen"), actions.openInEditor, row);
    // Shown beside the entry; the window's action takes the key.
    editor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    editor->setShortcutContext(Qt::WidgetShortcut);
    AddEntry(menu, "MnuOpenFolder", QStringLiteral("Verzeichnis im Dateimanager öffnen"), actions.openFolder, row);
    menu.addSeparator();
    QAction *copy = AddEntry(menu, "MnuCopyFiles", QStringLiteral("Kopieren"), actions.copyFiles, row);
    // Shown beside the entry; the list's own Ctrl+C does the same for the selection.
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    AddEntry(menu, "MnuCopyFolder", QStringLiteral("Verzeichnis in die Zwischenablage kopieren"), actions.copyFolder,
             row);
    AddEntry(menu, "MnuCopyPath", QStringLiteral("Pfad in die Zwischenablage kopieren"), actions.copyPath, row);
    menu.addSeparator();
    AddEntry(menu, "MnuMoveToTrash", QStringLiteral("In den Papierkorb verschieben"), actions.moveToTrash, row);
}

void SelectAllRows(QAbstractItemView *view, bool &inSelecting, const std::function<void()> &analyze)
{
    struct TGuard {
        bool &flag;
        const std::function<void()> &done;
        ~TGuard()
        {
            flag = false;
            if (done)
                done();
        }
    };
    inSelecting = true;
    TGuard guard{inSelecting, analyze};
    view->selectAll();
}

TResultTableView::TResultTableView(QWidget *parent) : QTableView(parent)
{
    // Qt recognises the drag (its own threshold, a press on a selected row keeping the
    // selection); startDrag below decides what is offered.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TResultTableView::SetKeyActions(QAction *deleteAction, QAction *selectAllAction, QAction *copyAction)
{
    m_deleteAction = deleteAction;
    m_selectAllAction = selectAllAction;
    m_copyAction = copyAction;
}

TResultList *TResultTableView::Results() const { return qobject_cast<TResultList *>(model()); }

void TResultTableView::startDrag(Qt::DropActions)
{
    TResultList *results = Results();
    if (!results)
        return;
    const std::vector<int> rows = SelectedRows(selectionModel());
    if (rows.empty())
        return;
    QMimeData *mime = BuildDragMimeData(*results, rows, m_limits);
    if (m_dragStarter) {
        m_dragStarter(mime);
        return;
    }
    // Copy only: a drop into a file manager copies the hits, also with Shift held, and
    // never moves them out from under the list.
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TResultTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!hasFocus() || currentIndex().isValid())
        return;
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.state |= QStyle::State_KeyboardFocusChange;
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TResultTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void TResultTableView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

QModelIndex TResultTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if ((cursorAction == MoveHome || cursorAction == MoveEnd) && model() && model()->rowCount() > 0) {
        const int row = cursorAction == MoveHome ? 0 : model()->rowCount() - 1;
        return model()->index(row, currentIndex().isValid() ? currentIndex().column() : 0);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void TResultTableView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        QModelIndex hit = currentIndex();
        if (!hit.isValid() || !selectionModel()->isRowSelected(hit.row(), QModelIndex())) {
            const std::vector<int> rows = SelectedRows(selectionModel());
            hit = rows.empty() ? QModelIndex() : model()->index(rows.front(), 0);
        }
        if (hit.isValid())
            emit RowActivated(hit);
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && !mods.testFlag(Qt::ShiftModifier)) {
        // Home and End, with Ctrl too, select the first or the last hit alone; the view would
        // move the current row with Ctrl without selecting, and do nothing when the row is
        // current already (the focus has just come to the list).
        if (model() && model()->rowCount() > 0) {
            const int row = event->key() == Qt::Key_Home ? 0 : model()->rowCount() - 1;
            const QModelIndex target = model()->index(row, currentIndex().isValid() ? currentIndex().column() : 0);
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(target);
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        if (m_deleteAction && m_deleteAction->isEnabled())
            m_deleteAction->trigger();
    } else if (event->key() == Qt::Key_A && event->modifiers().testFlag(Qt::ControlModifier)) {
        // The view's own Ctrl+A would select every row without the bulk flag, one analysis
        // per notice and even during a search; the action takes its place.
        if (m_selectAllAction && m_selectAllAction->isEnabled())
            m_selectAllAction->trigger();
        event->accept();
        return;
    } else if (event->matches(QKeySequence::Copy)) {
        // The view's own copy would put the current cell's text on the system's clipboard;
        // in this list Ctrl+C copies the selected files.
        if (m_copyAction && m_copyAction->isEnabled())
            m_copyAction->trigger();
        event->accept();
        return;
    } else if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // Shift+F10 opens the context menu as the menu key does; the window system turns only
        // the menu key into a context-menu event.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos(), event->modifiers());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TResultTableView::contextMenuEvent(QContextMenuEvent *event)
{
    TResultList *results = Results();
    if (!results)
        return;
    int row = -1;
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The row under the mouse, whatever is selected or current; nothing over the empty
        // part below the last row.
        row = indexAt(event->pos()).row();
    } else if (currentIndex().isValid()) {
        // The menu key: the current row, with the menu at that row.
        row = currentIndex().row();
        global = viewport()->mapToGlobal(visualRect(currentIndex()).center());
    }
    if (row < 0)
        return;
    event->accept();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MnuHit"));
    menu.setAccessibleName(QStringLiteral("Aktionen für den Treffer"));
    FillHitMenu(menu, *results, row, m_menuActions, AppChooser());
    if (!m_listActions.isEmpty()) {
        menu.addSeparator();
        menu.addActions(m_listActions);
    }
    if (m_menuShower)
        m_menuShower(menu, row, global);
    else
        menu.exec(global);
}
