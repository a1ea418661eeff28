// The search run of the main window: set-up and report around the walk. The walk itself is
// RunSearch, the one place that builds the entry test, the content test and the walk; here it
// runs on threads of its own (WindowRun) while the window stays responsive.
#include "app/Busy.h"
#include "app/FrmMain.h"
#include "app/ResultPanel.h"
#include "app/SearchPanel.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "app/WindowRun.h"
#include "platform/ui/Dialogs.h"
#include "search/RunSearch.h"
#include "support/Errors.h"
#include "support/Globals.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>

namespace {
// The list and the status bar take what the run found at most once a frame.
constexpr int kFrameMs = 16;
} // namespace

void TFrmMain::RunSearch(const TSearchCriteria &criteria, bool live)
{
    // The engine runs on its own threads; this thread waits in an event loop, free for input
    // (the cancel action, closing, scrolling), painting and queued calls. Once a frame it takes
    // the rows found since and the run's state.
    QEventLoop loop;
    QTimer frame;
    frame.setInterval(kFrameMs);
    std::function<void()> takeFound;
    TWindowRun run(criteria, FEncodings, DefaultSearchThreads(), [&loop, &takeFound] {
        // From the run thread: the end is taken at once, not at the next frame.
        QMetaObject::invokeMethod(&loop, [&takeFound] { takeFound(); }, Qt::QueuedConnection);
    });
    QString error;
    bool finished = false;
    std::vector<ResultEntry> rows;
    takeFound = [&] {
        if (finished)
            return;
        // "Abbrechen" and closing set FCancel on this thread; the run hears it here.
        if (FCancel)
            run.Cancel();
        const TWindowRun::TProgress p = run.Take(rows);
        if (p.startFolders >= 0)
            StatusBar->Progress->setMaximum(int(qMin<qsizetype>(p.startFolders, INT_MAX)));
        if (p.folderChanged)
            StatusBar->StatusPanel1->setText(QString::fromUtf8(p.folder));
        if (p.position >= 0) {
            StatusBar->Progress->setMaximum(int(qMin<qsizetype>(p.queueLength, INT_MAX)));
            StatusBar->Progress->setValue(int(qMin<qsizetype>(p.position + 1, INT_MAX)));
        }
        if (!rows.empty()) {
            FResults->AppendEntries(std::move(rows));
            if (live)
                StatusBar->StatusPanel0->setText(LiveCountText(FResults->Count()));
        }
        if (p.finished) {
            finished = true;
            error = p.error;
            loop.quit();
        }
    };
    connect(&frame, &QTimer::timeout, &loop, [&takeFound] { takeFound(); });
    // "Abbrechen" reaches the run at once, not at the next frame (its own handler, connected
    // before, has set FCancel).
    connect(ActCancelSearch, &QAction::triggered, &loop, [&takeFound] { takeFound(); });
    run.Start();
    frame.start();
    loop.exec();
    frame.stop();
    run.Join();
    if (!error.isNull())
        throw EZolvError(error);
}

void TFrmMain::ActStartSearchExecute()
{
    if (FInProgress)
        return;
    // A ticked date that names no date would filter by nothing the user meant: say so and
    // leave the text in the field for mending.
    if (const QList<TDateEdit *> invalid = PnlMain->InvalidDateFields(); !invalid.isEmpty()) {
        invalid.first()->setFocus(Qt::OtherFocusReason);
        Dialogs().ShowError(this, QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(invalid.first()->text()));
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
    FLastSearchDocuments = criteria.searchDocuments;
    QTableView *list = PnlFileList->LVFiles;
    QString error;
    {
        const TBusy busy([this](bool idle) { UpdateControlStates(idle); }, &FInProgress);
        bool listFrozen = false;
        try {
            ClearResults();
            StatusBar->StatusPanel0->setText(QStringLiteral("Verzeichnisse werden ermittelt..."));
            StatusBar->StatusPanel1->setText(QString());
            StatusBar->Progress->setVisible(true);
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            const bool live = LiveUpdate();
            if (!live) {
                // Without live results the list is painted once, at the end.
                StatusBar->StatusPanel0->setText(QStringLiteral("Dateien werden gesucht..."));
                list->setUpdatesEnabled(false);
                listFrozen = true;
            }
            RunSearch(criteria, live);
            const double seconds = double(timer.elapsed()) / 1000.0;
            PnlFileList->SortNow();
            PnlFileList->FitColumns();
            StatusBar->StatusPanel1->setText(QString());
            StatusBar->StatusPanel0->setText(FinalStatusText(FResults->Count(), seconds));
            StatusBar->Progress->setValue(0);
            StatusBar->Progress->setVisible(false);
        } catch (const EZolvError &e) {
            error = e.Message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        if (listFrozen)
            list->setUpdatesEnabled(true);
    }
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
    // Shown, not logged: the log is for what the user does not see.
    if (!error.isNull())
        Dialogs().ShowError(this, error);
}
