#pragma once
// The result panel PnlFileList: its tool row, the result list LVFiles, the sort by column
// header clicks and the column widths.
#include "actions/ui/ResultListInteraction.h"
#include "search/ResultList.h"

#include <QWidget>

class QModelIndex;
class QToolBar;
struct TMainActions;

// The frame the two lower panels share: a tool row of small icons above the content.
QToolBar *SetUpLowerPanel(QWidget *panel, const QString &name, const QString &barName, int smallIcon);
// Gives the buttons the tool row made for its actions the actions' captions as accessible
// names, for screen readers.
void NameToolButtons(QToolBar *bar);

class TResultPanel : public QWidget {
    Q_OBJECT
public:
    TResultPanel(TResultList *results, const TMainActions &actions, int smallIcon, QWidget *parent);

    // A click on a column header: the same column turns the order, another sorts ascending.
    void LVFilesColumnClick(int column);
    void ShowSortArrow(int column, TSortDirection direction);
    // Sorts by Column in Direction and shows the arrow there (the stored sort).
    void SetSort(int column, TSortDirection direction);
    // Sorts the list by the current column and direction (after a run).
    void SortNow();
    // Widens the columns to their texts; the designed widths stay the minimum.
    void FitColumns();
    bool HasSelection() const;

    int SortColumn() const { return m_sortColumn; }
    TSortDirection SortDirection() const { return m_sortDirection; }

    TResultTableView *LVFiles;

signals:
    // A row became selected (or, with selected false, deselected).
    void RowSelected(int row, bool selected);
    // A double click of the left button on a row; none below the last row.
    void RowDoubleClicked(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TResultList *m_results;
    int m_sortColumn = 0;
    TSortDirection m_sortDirection = sdAscending;
};
