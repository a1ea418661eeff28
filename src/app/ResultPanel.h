#pragma once
// The result panel PnlFileList: its tool row, the result list LVFiles, the sort by column
// header clicks and the column widths, and the actions on the hits: opening, clipboard,
// save and print of the list and the found lines, select all, the list's double click,
// context menu and drag, and the deletion.
#include "actions/ui/ResultListInteraction.h"
#include "search/ResultList.h"

#include "documents/DocumentLimits.h"

#include <QWidget>

#include <array>

#include <functional>
#include <memory>
#include <vector>

class QItemSelectionModel;
class QModelIndex;
class QTextEdit;
class QToolBar;
class THitActions;
struct TAppOptions;
struct TMainActions;
struct TProgramSettings;
struct TRunState;

// The frame the two lower panels share: a tool row of small icons above the content.
QToolBar *SetUpLowerPanel(QWidget *panel, const QString &name, const QString &barName, int smallIcon);
// Gives the buttons the tool row made for its actions the actions' captions as accessible
// names, for screen readers.
void NameToolButtons(QToolBar *bar);

class TResultPanel : public QWidget {
    Q_OBJECT
public:
    TResultPanel(TResultList *results, const TMainActions &actions, int smallIcon, QWidget *parent);
    ~TResultPanel() override;

    // A click on a column header: the same column turns the order, another sorts ascending.
    void LVFilesColumnClick(int column);
    void ShowSortArrow(int column, TSortDirection direction);
    // Sorts by Column in Direction and shows the arrow there (the stored sort).
    void SetSort(int column, TSortDirection direction);
    // Sorts the list by the current column and direction (after a run).
    void SortNow();
    // Fits the columns to the list's texts and its visible width: Größe, Typ and Datum as
    // wide as their texts (the designed widths the minimum), Name and Verzeichnis sharing
    // what is left by what their texts need. Until the user drags a column edge, the
    // columns follow the visible width when the window is resized.
    void FitColumns();
    // Scrolls the list back to its first column and row.
    void ScrollToStart();
    // Rows as high as their text, or in touch mode as high as a fingertip needs.
    void SetTouchRows(bool touch);
    int RowHeight() const;
    // The panel's height when its list shows Rows whole rows: tool row, column header, rows.
    int HeightForRows(int rows) const;
    bool HasSelection() const;
    // The first selected row in the list's present order; -1 without one.
    int CurrentRow() const;
    // Whether a selected row is a file or folder on disk (not a member of an archive).
    bool HasFileSelection() const;
    QItemSelectionModel *Selection() const;
    // Freezes the list's painting for a run without live results, and thaws it.
    void SetUpdatesEnabled(bool enabled);

    int SortColumn() const { return m_sortColumn; }
    TSortDirection SortDirection() const { return m_sortDirection; }
    // The sort and the column widths from the settings file, and back (also the current
    // state the settings file's missing keys fall back on).
    void LoadSettings(const TProgramSettings &settings);
    void SaveSettings(TProgramSettings &settings) const;

    // The hit actions' set-up: Preview is the found-lines view they save, print and copy;
    // the run state tells whether the window is idle and carries the cancel request; the
    // options name the alternative program; SetIdle is the window's UpdateControlStates.
    void ConnectHitActions(QTextEdit &preview, TRunState &run, const TAppOptions &options,
                           std::function<void(bool idle)> setIdle);
    // The limits of the run whose hits the list holds: members are opened, dragged and copied
    // under them.
    void SetDocumentLimits(const TDocumentLimits &limits);
    void ActOpenFileStdExecute();
    void ActOpenFileAlternativeExecute();
    void ActOpenFolderExecute();
    void LVFilesDblClick(const QModelIndex &index);
    void ActCopyPathExecute();
    void ActCopyFilesExecute();
    void ActSaveSearchResultExecute();
    void ActPrintSearchResultExecute();
    void ActCopySearchResultExecute();
    void ActCopySearchResultIncludingPathExecute();
    // Selects every row; Analyze runs once at the end, not per row.
    void ActSelectAllFilesExecute(const std::function<void()> &analyze);
    void ActDeleteFilesExecute();
    void ActSavePreviewExecute();
    void ActPrintPreviewExecute();
    void ActCopyPreviewExecute();

signals:
    // A row became selected (or, with selected false, deselected).
    void RowSelected(int row, bool selected);
    // A double click of the left button on a row; none below the last row.
    void RowDoubleClicked(const QModelIndex &index);
    // "Im Editor öffnen" in the context menu of that row.
    void OpenInEditorRequested(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs one of the hit actions on that row alone, whether or not it is selected.
    void ForRow(int row, const std::function<void(THitActions &)> &action);
    // Whether the menu's "Kopieren" on that row would copy a file on disk: the selection's
    // when the row is part of it, else the row's own.
    bool CopiesFileOnDisk(int row) const;
    // Asks, deletes the rows' paths and reports; the rows stay in the list.
    void DeleteRows(const std::vector<int> &rows);
    void ConnectContextMenu();
    // Lays the last fitted widths out over the visible width.
    void SpreadColumns();

    TResultTableView *LVFiles;
    QToolBar *m_bar;
    TResultList *m_results;
    // Set by ConnectHitActions.
    std::unique_ptr<THitActions> m_hitActions;
    QTextEdit *m_preview = nullptr;
    TRunState *m_run = nullptr;
    const TAppOptions *m_options = nullptr;
    std::function<void(bool)> m_setIdle;
    // The widths the texts of the last fit need, and whether the columns still follow the
    // visible width (a dragged column edge ends that until the next fit).
    std::array<int, TResultList::colCount> m_neededWidths{};
    bool m_followViewport = false;
    bool m_spreading = false;
    int m_sortColumn = 0;
    TSortDirection m_sortDirection = sdAscending;
};
