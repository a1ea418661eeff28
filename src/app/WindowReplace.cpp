// Replacing in the hits of the last run and undoing the last replace: the window's handlers.
// The work is the engine's (replace/); the preview is TReplaceDialog.
#include "app/FrmMain.h"
#include "app/PreviewPanel.h"
#include "app/SearchPanel.h"
#include "content/RegexMatcher.h"
#include "platform/ui/Dialogs.h"
#include "replace/ReplaceWriter.h"
#include "replace/ui/ReplaceDialog.h"
#include "search/ResultList.h"
#include "support/BusyCursor.h"
#include "support/Errors.h"

void TFrmMain::ActReplaceExecute()
{
    // Does nothing when the action is disabled or no search term was ever run, because there would
    // be nothing to replace.
    if (!ActReplace->isEnabled() || FLastTerm.isEmpty())
        return;
    TReplaceQuery query;
    // A regex query replaces by the compiled pattern's text; otherwise the plain term is used as
    // typed.
    query.term = FLastQuery.regex ? FLastQuery.regex->Pattern() : FLastTerm;
    query.regex = bool(FLastQuery.regex);
    query.caseSensitive = !FLastIgnoreCase;
    query.encodingIndex = FLastEncodingIndex;
    query.encodings = FEncodings;
    const QString replacement = PnlMain->ReplacementText();
    // A template that names no group of the pattern is refused before any file is read.
    try {
        // The object is built only to validate the template and is then discarded; the thrown
        // message is shown and no file is touched.
        TReplacement check(query, replacement, false);
    } catch (const EZolvError &e) {
        Dialogs().ShowError(this, e.Message());
        return;
    }
    // Each file's shown path, and whether it lies in an archive (never written).
    QList<std::pair<QByteArray, bool>> paths;
    // Folders have no content to replace, so only file rows are collected.
    for (const ResultEntry &e : FResults->Entries()) {
        if (!e.IsFolder())
            paths.append({e.NativePath(), !e.IsOnDisk()});
    }
    // Everything is captured by value, so the planner stays valid for as long as the dialog keeps
    // it; the dialog calls it with its keep-case choice.
    auto planner = [query, replacement, paths](bool keepCase) {
        BusyCursorOn();
        TFileMatches matches(query);
        TReplacement r(query, replacement, keepCase);
        std::vector<TFilePlan> plans;
        plans.reserve(size_t(paths.size()));
        TPlannedFiles planned;
        for (const auto &[path, inArchive] : paths) {
            // Archive members get a skipped plan and are never read or written.
            plans.push_back(inArchive ? SkippedMemberPlan(path) : PlanFile(path, query, matches, r));
            planned.Repeat(plans.back());
        }
        BusyCursorOff();
        return plans;
    };
    auto done = [this](const TReplaceRun &run) {
        // The summary is a warning as soon as the run reported an error or any single file failed.
        const bool whole = run.error.isEmpty() &&
                           std::none_of(run.files.begin(), run.files.end(), [](const TFileOutcome &f) { return f.failed; });
        Dialogs().MessageBox(this, whole ? mkInformation : mkWarning, QStringLiteral("Ersetzen"),
                             ReplaceSummaryText(run), mbOK);
        // Undo is offered only while a backup folder from the last replace exists.
        FUndoReplace = !LastReplaceFolder().isEmpty();
        UpdateControlStates(true);
        // The found lines show what the files hold now.
        AnalyzeSelectedFiles();
    };
    // The dialog owns the two callbacks and frees itself on close; open() returns at once, so
    // results arrive later through done.
    auto *dialog = new TReplaceDialog(planner, done, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TFrmMain::ActUndoReplaceExecute()
{
    const QByteArray folder = LastReplaceFolder();
    // Without a backup folder the stale undo flag is cleared and nothing is restored.
    if (folder.isEmpty()) {
        FUndoReplace = false;
        UpdateControlStates(FIdle);
        return;
    }
    if (Dialogs().MessageBox(this, mkConfirmation, QStringLiteral("Rückgängig: Letztes Ersetzen"),
                             QStringLiteral("Die Dateien des letzten Ersetzens wiederherstellen? Dateien, die seither "
                                            "geändert wurden, bleiben, wie sie sind."),
                             mbYes | mbNo) != mbYes)
        return;
    BusyCursorOn();
    const TUndoRun undo = UndoReplace(folder);
    BusyCursorOff();
    // Files that changed since the replace are refused; any refusal or error turns the summary
    // into a warning.
    Dialogs().MessageBox(this, undo.refused.empty() && undo.error.isEmpty() ? mkInformation : mkWarning,
                         QStringLiteral("Rückgängig: Letztes Ersetzen"), UndoSummaryText(undo), mbOK);
    FUndoReplace = !LastReplaceFolder().isEmpty();
    UpdateControlStates(true);
    AnalyzeSelectedFiles();
}
