#include "app/ResultPanel.h"

#include "actions/ui/DeleteFiles.h"
#include "actions/ui/HitActions.h"
#include "app/MainActions.h"
#include "app/RunState.h"
#include "platform/ui/Clipboard.h"
#include "settings/ProgramSettings.h"
#include "settings/ui/DisplayOptions.h"

#include <QAction>
#include <QMenu>
#include <QHeaderView>
#include <QItemSelection>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace {
// The designed widths of Name, Folder, Size, Type and Date.
constexpr int kDesignedWidths[TResultList::colCount] = {150, 250, 80, 120, 120};
// Name and folder may ask for so much room only; beyond that the user widens them.
constexpr int kMaxFittedWidth = 1200;
// Below this share of its designed width Name or Verzeichnis does not shrink to make room
// in a narrow list; the list then scrolls sideways.
constexpr int kShrinkPercent = 60;
// Widest column a hand-edited file may set; beyond it a column would push the others out
// of reach.
constexpr int kMaxColumnWidth = 10000;
// Texts measured per column: the longest by character count stand for the rest, so a
// million rows cost one pass over their lengths and a few font measurements.
constexpr int kMeasuredTexts = 32;
// A row a fingertip hits without touching its neighbours.
constexpr int kTouchRowHeight = 40;
} // namespace

void NameToolButtons(QToolBar *bar)
{
    for (QAction *action : bar->actions())
        if (QWidget *button = bar->widgetForAction(action); button && button->accessibleName().isEmpty())
            button->setAccessibleName(PlainCaption(action->text()));
}

QToolBar *SetUpLowerPanel(QWidget *panel, const QString &name, const QString &barName, int smallIcon)
{
    panel->setObjectName(name);
    panel->setMinimumHeight(50);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool row sits on its content in touch mode too: its buttons have their own padding.
    SetTouchSpacing(layout, 0);
    auto *bar = new QToolBar(panel);
    bar->setObjectName(barName);
    bar->setIconSize(QSize(smallIcon, smallIcon));
    layout->addWidget(bar);
    return bar;
}

TResultPanel::TResultPanel(TResultList *results, const TMainActions &a, int smallIcon, QWidget *parent)
    : QWidget(parent), m_results(results)
{
    QToolBar *bar = SetUpLowerPanel(this, QStringLiteral("PnlFileList"), QStringLiteral("TbFileList"), smallIcon);
    m_bar = bar;
    setAccessibleName(QStringLiteral("Suchergebnis"));
    bar->setAccessibleName(QStringLiteral("Befehle zur Ergebnisliste"));
    bar->addActions({a.ActOpenFileStd, a.ActOpenFileAlternative});
    bar->addSeparator();
    bar->addActions({a.ActOpenFolder, a.ActCopyPath});
    bar->addSeparator();
    bar->addActions(
        {a.ActSaveSearchResult, a.ActPrintSearchResult, a.ActCopySearchResult, a.ActCopySearchResultIncludingPath});
    bar->addSeparator();
    bar->addActions({a.ActSelectAllFiles, a.ActDeleteFiles});
    bar->addSeparator();
    bar->addActions({a.ActReplace, a.ActUndoReplace});
    NameToolButtons(bar);

    // A table view keeps no per-row layout, so rows appended during a run cost the same
    // however long the list has grown; fixed row heights keep a million rows smooth.
    // The view drags the selected hits out as files, shows the menu of the hit under the
    // mouse and turns Delete and Ctrl+A into the window's actions.
    LVFiles = new TResultTableView(this);
    LVFiles->setObjectName(QStringLiteral("LVFiles"));
    LVFiles->setAccessibleName(QStringLiteral("Ergebnisliste"));
    LVFiles->setModel(m_results);
    LVFiles->setShowGrid(false);
    LVFiles->setWordWrap(false);
    LVFiles->verticalHeader()->hide();
    LVFiles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SetTouchRows(false);
    LVFiles->horizontalHeader()->setHighlightSections(false);
    LVFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the preview; the arrow keys move between the rows.
    LVFiles->setTabKeyNavigation(false);
    LVFiles->setSortingEnabled(false); // the window sorts, by LVFilesCompare's rules
    QHeaderView *header = LVFiles->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    FitColumns();
    LVFiles->SetKeyActions(a.ActDeleteFiles, a.ActSelectAllFiles, a.ActCopyFiles);
    LVFiles->SetListMenuActions({a.ActReplace, a.ActUndoReplace});
    LVFiles->viewport()->installEventFilter(this);
    connect(LVFiles, &TResultTableView::RowActivated, this, &TResultPanel::RowDoubleClicked);
    connect(header, &QHeaderView::sectionClicked, this, &TResultPanel::LVFilesColumnClick);
    // A column edge dragged by the user: the columns keep the user's widths from now on.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (!m_spreading)
            m_followViewport = false;
    });
    connect(LVFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                if (!selected.isEmpty())
                    emit RowSelected(selected.indexes().first().row(), true);
                else if (!deselected.isEmpty())
                    emit RowSelected(deselected.indexes().first().row(), false);
            });
    layout()->addWidget(LVFiles);
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(LVFiles, 1);
}

TResultPanel::~TResultPanel() = default;

void TResultPanel::SetTouchRows(bool touch)
{
    const int textRow = LVFiles->fontMetrics().height() + 4;
    LVFiles->verticalHeader()->setDefaultSectionSize(touch ? qMax(textRow, kTouchRowHeight) : textRow);
}

int TResultPanel::RowHeight() const { return LVFiles->verticalHeader()->defaultSectionSize(); }

int TResultPanel::HeightForRows(int rows) const
{
    const QMargins margins = layout()->contentsMargins();
    return margins.top() + margins.bottom() + m_bar->sizeHint().height() + layout()->spacing() +
           LVFiles->horizontalHeader()->sizeHint().height() + rows * RowHeight() + 2 * LVFiles->frameWidth();
}

bool TResultPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The view's own double-click signal comes for every button; opening a hit is the left
    // button's alone, and a double click below the rows is no one's.
    if (watched == LVFiles->viewport() && event->type() == QEvent::Resize && m_followViewport)
        SpreadColumns();
    if (watched == LVFiles->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = LVFiles->indexAt(mouse->position().toPoint());
            if (index.isValid())
                emit RowDoubleClicked(index);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TResultPanel::LVFilesColumnClick(int column)
{
    if (column == m_sortColumn)
        m_sortDirection = m_sortDirection == sdAscending ? sdDescending : sdAscending;
    else
        m_sortDirection = sdAscending;
    m_sortColumn = column;
    m_results->Sort(m_sortColumn, m_sortDirection);
    ShowSortArrow(column, m_sortDirection);
}

void TResultPanel::ShowSortArrow(int column, TSortDirection direction)
{
    // The header shows one arrow at a time, so moving it to the new column removes it from
    // the old one.
    LVFiles->horizontalHeader()->setSortIndicator(column, direction == sdAscending ? Qt::AscendingOrder
                                                                                   : Qt::DescendingOrder);
}

void TResultPanel::SetSort(int column, TSortDirection direction)
{
    if (column < 0 || column >= TResultList::colCount)
        return;
    m_sortColumn = column;
    m_sortDirection = direction;
    SortNow();
    ShowSortArrow(column, direction);
}

void TResultPanel::SortNow() { m_results->Sort(m_sortColumn, m_sortDirection); }

bool TResultPanel::HasSelection() const { return LVFiles->selectionModel()->hasSelection(); }

bool TResultPanel::HasFileSelection() const
{
    return SelectionHoldsFileOnDisk(*m_results, *LVFiles->selectionModel());
}

QItemSelectionModel *TResultPanel::Selection() const { return LVFiles->selectionModel(); }

void TResultPanel::SetUpdatesEnabled(bool enabled) { LVFiles->setUpdatesEnabled(enabled); }

void TResultPanel::LoadSettings(const TProgramSettings &s)
{
    QHeaderView *header = LVFiles->horizontalHeader();
    SetSort(s.sortColumn, s.sortDirection == 1 ? sdDescending : sdAscending);
    for (int c = 0; c < s.columnWidths.size(); ++c) {
        const int width = s.columnWidths[c];
        if (width >= header->minimumSectionSize() && width <= kMaxColumnWidth && width != header->sectionSize(c)) {
            // Widths of an earlier run stay as they were until the next search fits them.
            m_followViewport = false;
            header->resizeSection(c, width);
        }
    }
}

void TResultPanel::ScrollToStart()
{
    LVFiles->horizontalScrollBar()->setValue(0);
    LVFiles->verticalScrollBar()->setValue(0);
}

void TResultPanel::SaveSettings(TProgramSettings &s) const
{
    s.sortColumn = m_sortColumn;
    s.sortDirection = m_sortDirection == sdDescending ? 1 : 0;
    for (int c = 0; c < s.columnWidths.size(); ++c)
        s.columnWidths[c] = LVFiles->horizontalHeader()->sectionSize(c);
}

void TResultPanel::FitColumns()
{
    QHeaderView *header = LVFiles->horizontalHeader();
    const QFontMetrics fm = LVFiles->fontMetrics();
    // Cell padding of the style and room for the header's sort arrow.
    const int padding = 2 * fm.averageCharWidth() + 8;
    // The longest texts of each column in one pass over the rows (in any order): only they
    // are measured in the font.
    const std::span<const ResultEntry> entries = m_results->EntriesAsAdded();
    std::array<std::vector<std::pair<qsizetype, size_t>>, TResultList::colCount> longest; // (length, row)
    for (size_t row = 0; row < entries.size(); ++row) {
        for (int c = 0; c < TResultList::colCount; ++c) {
            auto &kept = longest[size_t(c)];
            const qsizetype length = TResultList::ColumnTextRef(entries[row], c).size();
            if (kept.size() < size_t(kMeasuredTexts) || length > kept.back().first) {
                if (kept.size() == size_t(kMeasuredTexts))
                    kept.pop_back();
                kept.insert(std::upper_bound(kept.begin(), kept.end(), std::pair{length, row},
                                             [](const auto &x, const auto &y) { return x.first > y.first; }),
                            {length, row});
            }
        }
    }
    for (int c = 0; c < TResultList::colCount; ++c) {
        int width = qMax(kDesignedWidths[c], header->sectionSizeHint(c));
        const int cap = (c == TResultList::colName || c == TResultList::colFolder) ? kMaxFittedWidth : INT_MAX;
        for (const auto &[length, row] : longest[size_t(c)])
            width = qMax(width, qMin(cap, fm.horizontalAdvance(TResultList::ColumnTextRef(entries[row], c)) + padding));
        m_neededWidths[size_t(c)] = width;
    }
    m_followViewport = true;
    SpreadColumns();
}

void TResultPanel::SpreadColumns()
{
    const int name = TResultList::colName, folder = TResultList::colFolder;
    int fixed = 0;
    for (int c = 0; c < TResultList::colCount; ++c)
        if (c != name && c != folder)
            fixed += m_neededWidths[size_t(c)];
    // Name and Verzeichnis share the rest by what their texts need: more room than that
    // widens both, less narrows both, each down to its floor.
    const int rest = LVFiles->viewport()->width() - fixed;
    const int needName = m_neededWidths[size_t(name)], needFolder = m_neededWidths[size_t(folder)];
    const int floorName = kDesignedWidths[name] * kShrinkPercent / 100;
    const int floorFolder = kDesignedWidths[folder] * kShrinkPercent / 100;
    int nameWidth = int(qint64(qMax(0, rest)) * needName / qMax(1, needName + needFolder));
    nameWidth = qMax(floorName, nameWidth);
    const int folderWidth = qMax(floorFolder, rest - nameWidth);
    nameWidth = qMax(floorName, qMin(nameWidth, rest - folderWidth));
    const QScopedValueRollback<bool> spreading(m_spreading, true);
    QHeaderView *header = LVFiles->horizontalHeader();
    for (int c = 0; c < TResultList::colCount; ++c)
        header->resizeSection(c, c == name ? nameWidth : c == folder ? folderWidth : m_neededWidths[size_t(c)]);
}

// --- The actions on the hits ---

void TResultPanel::ConnectHitActions(QTextEdit &preview, TRunState &run, const TAppOptions &options,
                                     std::function<void(bool idle)> setIdle)
{
    m_preview = &preview;
    m_run = &run;
    m_options = &options;
    m_setIdle = std::move(setIdle);
    m_hitActions = std::make_unique<THitActions>(window(), *m_results, *LVFiles->selectionModel(), preview);
    ConnectContextMenu();
}

void TResultPanel::SetDocumentLimits(const TDocumentLimits &limits)
{
    m_hitActions->SetDocumentLimits(limits);
    LVFiles->SetDocumentLimits(limits);
}

void TResultPanel::ConnectContextMenu()
{
    // The context menu acts on the row under the mouse through the same code as the
    // toolbar, for that row only.
    THitMenuActions menu;
    menu.open = [this](int row) { ForRow(row, [](THitActions &a) { a.OpenFileStd(); }); };
    menu.openAlternative = [this](int row) {
        ForRow(row, [this](THitActions &a) { a.OpenFileAlternative(m_options->alternativeEditor); });
    };
    menu.openFolder = [this](int row) { ForRow(row, [](THitActions &a) { a.OpenFolder(); }); };
    menu.openInEditor = [this](int row) { emit OpenInEditorRequested(row); };
    menu.copyFolder = [this](int row) { ForRow(row, [](THitActions &a) { a.CopyPath(); }); };
    // Copying files takes the selection when the row is part of it, as a file manager does:
    // a right click on one of several marked files copies them all.
    menu.copyFiles = [this](int row) {
        if (LVFiles->selectionModel()->isRowSelected(row, QModelIndex()))
            m_hitActions->CopyFiles();
        else
            ForRow(row, [](THitActions &a) { a.CopyFiles(); });
    };
    menu.copyPath = [this](int row) {
        if (row >= 0 && row < m_results->Count())
            Clipboard().SetText(m_results->Entry(row).FullPath());
    };
    menu.moveToTrash = [this](int row) { DeleteRows({row}); };
    LVFiles->SetHitMenuActions(std::move(menu));
    LVFiles->SetMenuShower([this](QMenu &shown, int row, const QPoint &at) {
        // While a search, an analysis or a deletion holds the window the entries stay in
        // the menu but do nothing, as the toolbar's buttons do; deleting or opening from
        // inside a running search would act on a list that is still growing.
        if (!m_run->FIdle)
            for (QAction *entry : shown.actions())
                entry->setEnabled(false);
        // Members of archives alone are nothing a file manager could paste.
        if (QAction *copy = shown.findChild<QAction *>(QStringLiteral("MnuCopyFiles")))
            copy->setEnabled(copy->isEnabled() && CopiesFileOnDisk(row));
        shown.exec(at);
    });
}

bool TResultPanel::CopiesFileOnDisk(int row) const
{
    if (row < 0 || row >= m_results->Count())
        return false;
    if (LVFiles->selectionModel()->isRowSelected(row, QModelIndex()))
        return HasFileSelection();
    return IsOnDisk(m_results->Entry(row));
}

void TResultPanel::ForRow(int row, const std::function<void(THitActions &)> &action)
{
    if (row < 0 || row >= m_results->Count())
        return;
    // A selection of that row alone, beside the user's, which stays as it is.
    QItemSelectionModel only(m_results);
    only.select(m_results->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    THitActions actions(window(), *m_results, only, *m_preview);
    action(actions);
}

int TResultPanel::CurrentRow() const { return m_hitActions ? m_hitActions->CurrentRow() : -1; }

void TResultPanel::ActOpenFileStdExecute() { m_hitActions->OpenFileStd(); }

void TResultPanel::ActOpenFileAlternativeExecute() { m_hitActions->OpenFileAlternative(m_options->alternativeEditor); }

void TResultPanel::ActOpenFolderExecute() { m_hitActions->OpenFolder(); }

void TResultPanel::LVFilesDblClick(const QModelIndex &index)
{
    m_hitActions->LVFilesDblClick(index, m_options->openFileAlternative, m_options->alternativeEditor);
}

void TResultPanel::ActCopyPathExecute() { m_hitActions->CopyPath(); }

void TResultPanel::ActCopyFilesExecute() { m_hitActions->CopyFiles(); }

void TResultPanel::ActSaveSearchResultExecute() { m_hitActions->SaveSearchResult(); }

void TResultPanel::ActPrintSearchResultExecute() { m_hitActions->PrintSearchResult(); }

void TResultPanel::ActCopySearchResultExecute() { m_hitActions->CopySearchResult(); }

void TResultPanel::ActCopySearchResultIncludingPathExecute() { m_hitActions->CopySearchResultIncludingPath(); }

void TResultPanel::ActSelectAllFilesExecute(const std::function<void()> &analyze)
{
    // The per-row notices do nothing while FInSelecting is set; one analysis of all
    // selected rows follows at the end, also when selecting fails.
    SelectAllRows(LVFiles, m_run->FInSelecting, analyze);
}

void TResultPanel::ActDeleteFilesExecute() { DeleteRows(SelectedRows(LVFiles->selectionModel())); }

void TResultPanel::DeleteRows(const std::vector<int> &rows)
{
    // The busy state lasts from the first entry to the last, not over the question or the
    // report; closing the window meanwhile sets FCancel and ends the run after the entry at
    // hand.
    TDeleteHooks hooks;
    hooks.updateControlStates = [this](bool idle) {
        if (!idle)
            m_run->FCancel = false;
        m_setIdle(idle);
    };
    hooks.progress = [this](qsizetype, qsizetype) { return !m_run->FCancel; };
    DeleteFiles(window(), *m_results, rows, hooks);
}

void TResultPanel::ActSavePreviewExecute() { m_hitActions->SavePreview(); }

void TResultPanel::ActPrintPreviewExecute() { m_hitActions->PrintPreview(); }

void TResultPanel::ActCopyPreviewExecute() { m_hitActions->CopyPreview(); }
