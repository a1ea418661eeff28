// "Im Editor öffnen" of the main window: which place the action means, and the note it leaves.
#include "app/FrmMain.h"

#include "actions/EditorPlace.h"
#include "actions/ui/OpenInEditor.h"
#include "app/PreviewPanel.h"
#include "app/ResultPanel.h"
#include "app/StatusBar.h"
#include "search/ResultList.h"

void TFrmMain::ActOpenInEditorExecute()
{
    if (const std::optional<TEditorPlace> place = PnlPreview->PlaceForEditor())
        OpenPlaceInEditor(*place);
    else
        OpenRowInEditor(PnlFileList->CurrentRow());
}

void TFrmMain::OpenRowInEditor(int row)
{
    if (row < 0 || row >= FResults->Count() || FResults->Entry(row).IsFolder())
        return;
    const TRunState &run = *this;
    // The same lines the preview shows for the row, found again for this one file.
    OpenPlaceInEditor(FirstFoundPlace(FResults->Entry(row).Location(), run.FLastQuery));
}

void TFrmMain::OpenPlaceInEditor(const TEditorPlace &place)
{
    const QString note = OpenInEditor(this, place, FLastQuery.documents, FLastQuery.limits, FOptions.editorCommand);
    if (!note.isEmpty())
        StatusBar->ShowNote(note);
}
