// The search run of the main window: set-up and report around the walk. The walk itself is
// RunSearch, the one place that builds the entry test, the content test and the walk; here it
// runs on threads of its own (WindowRun) while the window stays responsive.
#include "app/FrmMain.h"
#include "app/ResultPanel.h"
#include "app/SearchPanel.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "app/WindowRun.h"
#include "platform/ui/Dialogs.h"
#include "search/ResultList.h"
#include "search/RunSearch.h"
#include "search/SearchRun.h"
#include "support/Busy.h"
#include "support/Errors.h"
#include "support/Globals.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

void TFrmMain::RunSearch(const TSearchCriteria &criteria, bool live)
{
    // The progress bar's length is the number of start folders, which the run reports first.
    // "Abbrechen" and closing set FCancel on this thread; the run hears it at the next frame,
    // or at once from "Abbrechen".
    const auto cancelled = [this] { return FCancel; };
    const auto took = [&](const TWindowRun::TProgress &p, std::vector<ResultEntry> &rows) {
        if (p.startFolders >= 0)
            StatusBar->SetProgress(0, p.startFolders);
        if (p.folderChanged)
            StatusBar->SetFolder(QString::fromUtf8(p.folder));
        if (p.position >= 0)
            StatusBar->SetProgress(p.position + 1, p.queueLength);
        if (!rows.empty()) {
            FResults->AppendEntries(std::move(rows));
            if (live)
                StatusBar->SetCount(LiveCountText(FResults->Count()));
        }
    };
    const QString error = RunWhileResponsive(criteria, FEncodings, DefaultSearchThreads(), cancelled, took, ActCancelSearch);
    if (!error.isNull())
        throw EZolvError(error);
}

void TFrmMain::ActStartSearchExecute()
{
    if (FInProgress)
        return;
    // A ticked date that names no date (or none at all) would filter by nothing the user
    // meant: say so and leave the text in the field for mending.
    if (const QList<TDateEdit *> invalid = PnlMain->InvalidDateFields(); !invalid.isEmpty()) {
        invalid.first()->setFocus(Qt::OtherFocusReason);
        const QString text = invalid.first()->text();
        Dialogs().ShowError(this, text.isEmpty()
                                      ? QStringLiteral("Für \"%1\" ist kein Datum angegeben.").arg(invalid.first()->accessibleName())
                                      : QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
        return;
    }
    const TSearchCriteria criteria = CriteriaFromControls();
    // Disabling the criteria takes the focus from the field the user was in; it comes back
    // there when the run ends.
    // The window's own focus field: a search started as the window opens (from the command
    // line) runs before the window is active, when the application has no focus widget yet.
    const QPointer<QWidget> focused = focusWidget();
    FCancel = false;
    FLastTerm = criteria.term;
    FLastIgnoreCase = !criteria.caseSensitive;
    QString error;
    {
        const TBusy busy([this](bool idle) { UpdateControlStates(idle); }, &FInProgress);
        bool listFrozen = false;
        try {
            ClearResults();
            StatusBar->SetCount(QStringLiteral("Verzeichnisse werden ermittelt..."));
            StatusBar->SetFolder(QString());
            StatusBar->ShowProgress();
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            const bool live = FOptions.liveUpdate;
            if (!live) {
                // Without live results the list is painted once, at the end.
                StatusBar->SetCount(QStringLiteral("Dateien werden gesucht..."));
                PnlFileList->SetUpdatesEnabled(false);
                listFrozen = true;
            }
            RunSearch(criteria, live);
            const double seconds = double(timer.elapsed()) / 1000.0;
            PnlFileList->SortNow();
            PnlFileList->FitColumns();
            // A folder that is not there is named; the count says when it is a part list.
            StatusBar->SetFolder(StartFolderProblem(criteria.path));
            StatusBar->SetCount(FCancel ? CancelledStatusText(FResults->Count(), seconds)
                                        : FinalStatusText(FResults->Count(), seconds));
            StatusBar->HideProgress();
        } catch (const EZolvError &e) {
            error = e.Message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        if (listFrozen)
            PnlFileList->SetUpdatesEnabled(true);
    }
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
    // Shown, not logged: the log is for what the user does not see.
    if (!error.isNull())
        Dialogs().ShowError(this, error);
}
