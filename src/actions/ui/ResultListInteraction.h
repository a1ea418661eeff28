#pragma once
// The result list's mouse and keyboard beyond plain selection: dragging the selected hits
// out as files (copy only), copying them as files, the context menu of the hit under the
// mouse (also from the keyboard), Delete, Ctrl+A and Ctrl+C, and selecting every row with
// one analysis at the end.
#include "platform/ui/Clipboard.h"

#include "documents/DocumentLimits.h"

#include <QByteArrayList>
#include <QTableView>
#include <functional>
#include <vector>

class QAction;
class QItemSelectionModel;
class QMenu;
class QMimeData;
class TAppChooser;
class TResultList;
struct ResultEntry;

// "file://" URLs of exact path bytes, one per line, each ended by CR LF as text/uri-list
// wants: bytes outside the unreserved set are percent-encoded, so names that are not UTF-8
// arrive byte for byte.
QByteArray FileUriList(const QByteArrayList &paths);

// Whether the row names a file or folder on disk; a member of an archive (its path in the
// member notation) is none, so no other program can take it by its path.
bool IsOnDisk(const ResultEntry &entry);
// Whether a selected row is on disk; stops at the first, so a large selection of files
// costs one look.
bool SelectionHoldsFileOnDisk(const TResultList &list, const QItemSelectionModel &selection);

// The given model rows, in the list's order, as copied files for the clipboard:
// text/uri-list of the exact paths, the GNOME form ("copy" and the URIs, a line each) and
// the KDE mark of a copy (not a cut) beside it, so a file manager pastes them, and the paths
// as plain text, one a line. Members of archives are left out of the file forms (the text
// names them still); with no row on disk there is nothing to copy and the list is empty.
TClipboardFormats CopiedFilesFormats(const TResultList &list, std::vector<int> rows);

// The drag's data for the given model rows, in the list's order: text/uri-list of the exact
// paths, and the paths as plain text, one a line. A member of an archive is dropped as its
// copy extracted under limits (those of the run that found it). The caller owns the result.
QMimeData *BuildDragMimeData(const TResultList &list, std::vector<int> rows,
                             const TDocumentLimits &limits = TDocumentLimits());

// What the context menu's entries do; each gets the model row under the mouse. An entry
// without a function stays in the menu, disabled.
struct THitMenuActions {
    std::function<void(int row)> open;            // "Öffnen": the associated program
    std::function<void(int row)> openAlternative; // "Datei mit alternativer Anwendung öffnen"
    std::function<void(int row)> openFolder;      // "Verzeichnis im Dateimanager öffnen"
    std::function<void(int row)> openInEditor;    // "Im Editor öffnen": at the first found line
    std::function<void(int row)> copyFiles;       // "Kopieren": the row's files onto the clipboard
    std::function<void(int row)> copyFolder;      // "Verzeichnis in die Zwischenablage kopieren"
    std::function<void(int row)> copyPath;        // "Pfad in die Zwischenablage kopieren"
    std::function<void(int row)> moveToTrash;     // "In den Papierkorb verschieben": this row only
};

// Fills the menu for one row: the entries above and the "Öffnen mit" submenu of the
// applications the chooser lists for the row's path, each launched with that exact path.
void FillHitMenu(QMenu &menu, const TResultList &list, int row, const THitMenuActions &actions,
                 TAppChooser &apps);

// Sets the bulk-selection flag, selects every row, and runs the analysis exactly once at the
// end, with the flag cleared, also when selecting throws.
void SelectAllRows(QAbstractItemView *view, bool &inSelecting, const std::function<void()> &analyze);

// The result list's view. Its model must be a TResultList (rows are model rows).
class TResultTableView : public QTableView {
    Q_OBJECT
public:
    explicit TResultTableView(QWidget *parent = nullptr);

    // Delete (any modifiers) triggers deleteAction, Ctrl+A (any further modifiers)
    // selectAllAction, Ctrl+C copyAction, each only while that action is enabled. Any may be
    // nullptr. The view's own Ctrl+C (the current cell's text) never runs.
    void SetKeyActions(QAction *deleteAction, QAction *selectAllAction, QAction *copyAction = nullptr);
    void SetHitMenuActions(THitMenuActions actions) { m_menuActions = std::move(actions); }
    // The window's commands on the whole list, below the hit's own entries of the menu.
    void SetListMenuActions(QList<QAction *> actions) { m_listActions = std::move(actions); }

    // How a drag is carried out: by default a QDrag with the copy action only. Takes
    // ownership of the data. Tests put a recorder here.
    using TDragStarter = std::function<void(QMimeData *mime)>;
    void SetDragStarter(TDragStarter starter) { m_dragStarter = std::move(starter); }
    // How the filled context menu is shown: by default at the global position, modally.
    using TMenuShower = std::function<void(QMenu &menu, int row, const QPoint &globalPos)>;
    void SetMenuShower(TMenuShower shower) { m_menuShower = std::move(shower); }
    // The limits of the run whose rows the list holds: a dragged member is extracted under them.
    void SetDocumentLimits(const TDocumentLimits &limits) { m_limits = limits; }

signals:
    // Enter on a selected hit (the current row, else the first selected one): opens it as a
    // double click does.
    void RowActivated(const QModelIndex &index);

protected:
    // Home and End (with or without Ctrl) go to the first and the last hit, not to the first
    // and last column of the row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // An empty list has no row to show the focus on: the view shows a focus frame instead.
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    TResultList *Results() const;

    QAction *m_deleteAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_copyAction = nullptr;
    THitMenuActions m_menuActions;
    QList<QAction *> m_listActions;
    TDragStarter m_dragStarter;
    TMenuShower m_menuShower;
    TDocumentLimits m_limits;
};
