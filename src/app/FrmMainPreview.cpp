// The found-lines preview of the main window: which hits are analysed when, and the text
// search inside the preview. The scan itself is the engine's; this is the glue to the list,
// the status bar and the view.
#include "app/FrmMain.h"
#include "preview/FoundLines.h"
#include "preview/ui/PreviewView.h"
#include "support/Globals.h"
#include "app/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTextEdit>
#include <QTableView>

void TFrmMain::ConnectPreviewHandlers()
{
    connect(EdtCountSurroundingLines, &QSpinBox::valueChanged, this,
            [this] { EdtCountSurroundingLinesPropertiesChange(EdtCountSurroundingLines); });
    connect(ActSearchPreview, &QAction::triggered, this, &TFrmMain::ActSearchPreviewExecute);
}

void TFrmMain::LVFilesSelectItem(QObject *sender, int row, bool selected)
{
    (void)sender;
    (void)row;
    // Deselecting leaves the preview as it is.
    if (selected)
        AnalyzeSelectedFiles();
}

void TFrmMain::EdtCountSurroundingLinesPropertiesChange(QObject *sender)
{
    (void)sender;
    if (EdtCountSurroundingLines->value() < 0)
        EdtCountSurroundingLines->setValue(0);
    SetModified(true);
    AnalyzeSelectedFiles();
}

void TFrmMain::AnalyzeSelectedFiles()
{
    // 1.
    QItemSelectionModel *selection = LVFiles->selectionModel();
    if (FInProgress || FInSelecting || !selection->hasSelection())
        return;
    // 2.
    TPreviewWriter writer(RichEdit);
    writer.Clear();
    // 3.
    if (!ActShowPreview->isChecked() || FLastTerm.isEmpty()) {
        UpdateControlStates(true);
        return;
    }
    // 4.
    FCancel = false;
    qint64 total = 0;
    StatusPanel1->setText(QStringLiteral("Datei wird analysiert..."));
    QCoreApplication::processEvents();
    BusyCursorOn();
    UpdateControlStates(false);
    // 6. The idle state comes back whatever ends the loop, an error included.
    const auto idleAgain = qScopeGuard([&] {
        UpdateControlStates(true);
        BusyCursorOff();
        StatusPanel1->setText(QStringLiteral("%1 Vorkommen gefunden").arg(GroupDigits(total)));
    });
    // 5. The row count is taken once; a row selected meanwhile starts an analysis of its own,
    //    which runs to its end before this one goes on with its next row.
    const int count = m_results->Count();
    for (int row = 0; row < count && row < m_results->Count(); ++row) {
        if (selection->isRowSelected(row, QModelIndex()))
            total += ShowFileOccurrences(m_results->Entry(row));
        QCoreApplication::processEvents();
        if (FCancel)
            break;
    }
}

int TFrmMain::ShowFileOccurrences(const ResultEntry &entry)
{
    const TFoundLinesScan scan =
        FoundLinesScanFor(FLastTerm, FLastIgnoreCase, EdtCountSurroundingLines->value(), &FCancel);
    const QByteArrayList found = CollectFoundLines(entry.NativePath(), scan);
    QStringList lines;
    lines.reserve(found.size());
    for (const QByteArray &line : found)
        lines << FoundLineText(line);
    // The header is formatted where it is written: looking it up again by its text would
    // mark an earlier line that happens to hold the same text.
    TPreviewWriter writer(RichEdit);
    const int count = writer.AppendFile(entry.FullPath(), lines, FLastTerm);
    writer.Finish();
    return count;
}

void TFrmMain::ActSearchPreviewExecute()
{
    SearchPreviewStep(RichEdit, CbxSearchPreview->currentText(), FLastSearchPreview);
}

bool TFrmMain::CbxSearchPreviewKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (CbxSearchPreview->view()->isVisible())
        return false; // the key belongs to the open list
    ActSearchPreview->trigger();
    return true;
}
