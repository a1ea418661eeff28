// The found-lines preview of the main window: which hits are analysed when. The scan is the
// engine's and the writing the view's; this is the glue to the list and the status bar.
#include "app/Busy.h"
#include "app/FrmMain.h"
#include "app/PreviewPanel.h"
#include "app/ResultPanel.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "preview/FoundLines.h"
#include "preview/RunPreview.h"
#include "preview/ui/PreviewView.h"
#include "support/Globals.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>

void TFrmMain::LVFilesSelectItem(bool selected)
{
    // While select-all selects row after row nothing happens; it analyses once at its end.
    if (FInSelecting)
        return;
    // Deselecting leaves the preview as it is.
    if (selected)
        AnalyzeSelectedFiles();
}

void TFrmMain::EdtCountSurroundingLinesPropertiesChange()
{
    SetModified(true);
    AnalyzeSelectedFiles();
}

void TFrmMain::AnalyzeSelectedFiles()
{
    QItemSelectionModel *selection = PnlFileList->LVFiles->selectionModel();
    if (FInProgress || FInSelecting || !selection->hasSelection())
        return;
    // A row selected while an analysis lets messages through starts a new analysis; the
    // one it interrupted then ends without writing into the new preview.
    static int analysis = 0;
    const int thisAnalysis = ++analysis;
    TPreviewWriter writer(PnlPreview->RichEdit, [this, thisAnalysis] {
        QCoreApplication::processEvents();
        return !FCancel && analysis == thisAnalysis;
    }, FEncodings);
    writer.Clear();
    // Without the preview or a content text there is nothing to show; the selection still
    // changes which actions apply.
    if (!ActShowPreview->isChecked() || FLastTerm.isEmpty()) {
        UpdateControlStates(true);
        return;
    }
    FCancel = false;
    StatusBar->StatusPanel1->setText(QStringLiteral("Datei wird analysiert..."));
    QCoreApplication::processEvents();
    if (analysis != thisAnalysis)
        return;
    const auto report = qScopeGuard([&] {
        if (analysis == thisAnalysis)
            StatusBar->StatusPanel1->setText(
                QStringLiteral("%1 Vorkommen gefunden").arg(GroupDigits(writer.Occurrences())));
    });
    const TBusy busy([this](bool idle) { UpdateControlStates(idle); });
    // The selected rows in list order, taken once.
    QList<QByteArray> paths;
    for (int row = 0; row < FResults->Count(); ++row) {
        if (selection->isRowSelected(row, QModelIndex()))
            paths.append(FResults->Entry(row).NativePath());
    }
    RunPreview(paths, FLastTerm, FLastIgnoreCase, PnlPreview->EdtCountSurroundingLines->value(), FEncodings, writer,
               &FCancel, FLastSearchDocuments);
    if (analysis == thisAnalysis)
        writer.Finish();
}
