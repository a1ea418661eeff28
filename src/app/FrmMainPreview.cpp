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
    TPreviewWriter writer(PnlPreview->RichEdit);
    writer.Clear();
    // Without the preview or a content text there is nothing to show; the selection still
    // changes which actions apply.
    if (!ActShowPreview->isChecked() || FLastTerm.isEmpty()) {
        UpdateControlStates(true);
        return;
    }
    FCancel = false;
    qint64 total = 0;
    StatusBar->StatusPanel1->setText(QStringLiteral("Datei wird analysiert..."));
    QCoreApplication::processEvents();
    // The analysis holds no in-progress flag: a row selected while it lets messages through
    // starts a nested analysis, which runs to its end before this one goes on.
    const auto report = qScopeGuard(
        [&] { StatusBar->StatusPanel1->setText(QStringLiteral("%1 Vorkommen gefunden").arg(GroupDigits(total))); });
    const TBusy busy([this](bool idle) { UpdateControlStates(idle); });
    // The row count is taken once; rows are looked up anew, since a nested analysis may
    // have run in between.
    const int count = FResults->Count();
    for (int row = 0; row < count && row < FResults->Count(); ++row) {
        if (selection->isRowSelected(row, QModelIndex()))
            total += ShowFileOccurrences(FResults->Entry(row));
        QCoreApplication::processEvents();
        if (FCancel)
            break;
    }
}

namespace {
// One file's found lines as the pane shows them, from the preview loop.
class TPaneLines : public TPreviewSink {
public:
    explicit TPaneLines(const TEncodingContext &encodings) : m_encodings(encodings) {}
    QStringList lines;
    bool FoundLine(QByteArrayView line) override
    {
        lines << FoundLineText(line, m_encodings);
        return true;
    }

private:
    const TEncodingContext &m_encodings;
};
} // namespace

int TFrmMain::ShowFileOccurrences(const ResultEntry &entry)
{
    TPaneLines found(FEncodings);
    RunPreview({entry.NativePath()}, FLastTerm, FLastIgnoreCase, PnlPreview->EdtCountSurroundingLines->value(),
               FEncodings, found, &FCancel);
    // The header is formatted where it is written: looking it up again by its text would
    // mark an earlier line that happens to hold the same text.
    TPreviewWriter writer(PnlPreview->RichEdit);
    const int count = writer.AppendFile(entry.FullPath(), found.lines, FLastTerm);
    writer.Finish();
    return count;
}
