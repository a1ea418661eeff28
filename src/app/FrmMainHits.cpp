// The actions on hits in the main window: open, copy, save and print the list and the found
// lines, select all rows and delete the selected hits. The work is THitActions' and
// DeleteFiles'; this is where the window's actions, the list's double click, keys and context
// menu, and the options meet it.
#include "actions/ui/DeleteFiles.h"
#include "actions/ui/HitActions.h"
#include "actions/ui/ResultListInteraction.h"
#include "app/Busy.h"
#include "app/FrmMain.h"
#include "app/PreviewPanel.h"
#include "app/ResultPanel.h"
#include "platform/ui/Clipboard.h"
#include "settings/ui/FrmInfo.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTextEdit>

#include <optional>

void TFrmMain::ConnectHitActions()
{
    FHitActions = std::make_shared<THitActions>(this, *FResults, *PnlFileList->LVFiles->selectionModel(),
                                                *PnlPreview->RichEdit);

    connect(ActOpenFileStd, &QAction::triggered, this, &TFrmMain::ActOpenFileStdExecute);
    connect(ActOpenFileAlternative, &QAction::triggered, this, &TFrmMain::ActOpenFileAlternativeExecute);
    connect(ActOpenFolder, &QAction::triggered, this, &TFrmMain::ActOpenFolderExecute);
    connect(ActCopyPath, &QAction::triggered, this, &TFrmMain::ActCopyPathExecute);
    connect(ActSaveSearchResult, &QAction::triggered, this, &TFrmMain::ActSaveSearchResultExecute);
    connect(ActPrintSearchResult, &QAction::triggered, this, &TFrmMain::ActPrintSearchResultExecute);
    connect(ActCopySearchResult, &QAction::triggered, this, &TFrmMain::ActCopySearchResultExecute);
    connect(ActCopySearchResultIncludingPath, &QAction::triggered, this,
            &TFrmMain::ActCopySearchResultIncludingPathExecute);
    connect(ActSelectAllFiles, &QAction::triggered, this, &TFrmMain::ActSelectAllFilesExecute);
    connect(ActDeleteFiles, &QAction::triggered, this, &TFrmMain::ActDeleteFilesExecute);
    connect(ActSavePreview, &QAction::triggered, this, &TFrmMain::ActSavePreviewExecute);
    connect(ActPrintPreview, &QAction::triggered, this, &TFrmMain::ActPrintPreviewExecute);
    connect(ActCopyPreview, &QAction::triggered, this, &TFrmMain::ActCopyPreviewExecute);
    connect(PnlFileList, &TResultPanel::RowDoubleClicked, this, &TFrmMain::LVFilesDblClick);

    // The context menu acts on the row under the mouse through the same code as the
    // toolbar, for that row only.
    THitMenuActions menu;
    menu.open = [this](int row) { ForRow(row, [](THitActions &a) { a.OpenFileStd(); }); };
    menu.openAlternative = [this](int row) {
        ForRow(row, [this](THitActions &a) { a.OpenFileAlternative(AlternativeProgram()); });
    };
    menu.openFolder = [this](int row) { ForRow(row, [](THitActions &a) { a.OpenFolder(); }); };
    menu.copyFolder = [this](int row) { ForRow(row, [](THitActions &a) { a.CopyPath(); }); };
    menu.copyPath = [this](int row) {
        if (row >= 0 && row < FResults->Count())
            Clipboard().SetText(FResults->Entry(row).FullPath());
    };
    menu.moveToTrash = [this](int row) { DeleteRows({row}); };
    PnlFileList->LVFiles->SetHitMenuActions(std::move(menu));
    PnlFileList->LVFiles->SetMenuShower([this](QMenu &shown, int, const QPoint &at) {
        // While a search, an analysis or a deletion holds the window the entries stay in
        // the menu but do nothing, as the toolbar's buttons do; deleting or opening from
        // inside a running search would act on a list that is still growing.
        if (!FIdle)
            for (QAction *entry : shown.actions())
                entry->setEnabled(false);
        shown.exec(at);
    });
}

QString TFrmMain::AlternativeProgram() const
{
    return FrmInfo ? FrmInfo->EdtAlternativeEditor->text() : QString();
}

void TFrmMain::ForRow(int row, const std::function<void(THitActions &)> &action)
{
    if (row < 0 || row >= FResults->Count())
        return;
    // A selection of that row alone, beside the user's, which stays as it is.
    QItemSelectionModel only(FResults);
    only.select(FResults->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    THitActions actions(this, *FResults, only, *PnlPreview->RichEdit);
    action(actions);
}

void TFrmMain::ActOpenFileStdExecute() { FHitActions->OpenFileStd(); }

void TFrmMain::ActOpenFileAlternativeExecute() { FHitActions->OpenFileAlternative(AlternativeProgram()); }

void TFrmMain::ActOpenFolderExecute() { FHitActions->OpenFolder(); }

void TFrmMain::LVFilesDblClick(const QModelIndex &index)
{
    const bool alternativeChosen = FrmInfo && FrmInfo->RadOpenFileAlternative->isChecked();
    FHitActions->LVFilesDblClick(index, alternativeChosen, AlternativeProgram());
}

void TFrmMain::ActCopyPathExecute() { FHitActions->CopyPath(); }

void TFrmMain::ActSaveSearchResultExecute() { FHitActions->SaveSearchResult(); }

void TFrmMain::ActPrintSearchResultExecute() { FHitActions->PrintSearchResult(); }

void TFrmMain::ActCopySearchResultExecute() { FHitActions->CopySearchResult(); }

void TFrmMain::ActCopySearchResultIncludingPathExecute() { FHitActions->CopySearchResultIncludingPath(); }

void TFrmMain::ActSelectAllFilesExecute()
{
    // The per-row notices do nothing while FInSelecting is set; one analysis of all
    // selected rows follows at the end, also when selecting fails.
    SelectAllRows(PnlFileList->LVFiles, FInSelecting, [this] { LVFilesSelectItem(true); });
}

void TFrmMain::ActDeleteFilesExecute() { DeleteRows(SelectedRows(PnlFileList->LVFiles->selectionModel())); }

void TFrmMain::DeleteRows(const std::vector<int> &rows)
{
    // The busy state lasts from the first entry to the last, not over the question or the
    // report; closing the window meanwhile sets FCancel and ends the run after the entry at
    // hand.
    std::optional<TBusy> busy;
    TDeleteHooks hooks;
    hooks.updateControlStates = [this, &busy](bool idle) {
        if (idle) {
            busy.reset();
            return;
        }
        FCancel = false;
        busy.emplace([this](bool nowIdle) { UpdateControlStates(nowIdle); });
    };
    hooks.progress = [this](qsizetype, qsizetype) { return !FCancel; };
    DeleteFiles(this, *FResults, rows, hooks);
}

void TFrmMain::ActSavePreviewExecute() { FHitActions->SavePreview(); }

void TFrmMain::ActPrintPreviewExecute() { FHitActions->PrintPreview(); }

void TFrmMain::ActCopyPreviewExecute() { FHitActions->CopyPreview(); }
