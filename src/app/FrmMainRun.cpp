// The search run of the main window: set-up and report around the walk. The walk itself is
// RunSearch, the one place that builds the entry test, the content test and the walk.
#include "app/Busy.h"
#include "app/FrmMain.h"
#include "app/ResultPanel.h"
#include "app/SearchPanel.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "content/ContentTest.h"
#include "platform/DirListing.h"
#include "platform/ui/Dialogs.h"
#include "search/EntryTest.h"
#include "support/Errors.h"
#include "support/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>

// What the walk asks of the window at its fixed points.
class TFrmMain::TWindowHooks : public TSearchHooks {
public:
    TWindowHooks(TFrmMain &window, bool live) : w(window), liveResults(live) { frameClock.start(); }
    ~TWindowHooks() override { Paint(true); }

    void FolderStarted(const QByteArray &folder) override
    {
        w.StatusBar->StatusPanel1->setText(QString::fromUtf8(folder));
    }
    void ProcessMessages() override
    {
        // Input (the cancel action, closing, scrolling) is handled at every point; the list
        // and the status bar are painted at most once a frame, since painting them at every
        // point would cost more than the walk itself.
        const bool paint = frameClock.elapsed() >= kFrameMs;
        Paint(paint);
        QCoreApplication::processEvents();
        if (paint) {
            Paint(false);
            frameClock.restart();
        }
    }
    bool Cancelled() override { return w.FCancel; }
    void FolderDone(qsizetype p, qsizetype queueLength) override
    {
        w.StatusBar->Progress->setMaximum(int(qMin<qsizetype>(queueLength, INT_MAX)));
        w.StatusBar->Progress->setValue(int(qMin<qsizetype>(p + 1, INT_MAX)));
    }
    void Hit(TDirListing &entry, const QByteArray &folder, bool isFolder) override
    {
        w.AddResultEntry(entry.Name().toByteArray(), folder, isFolder, entry.MTimeMs(), isFolder ? 0 : entry.Size());
        if (liveResults)
            w.StatusBar->StatusPanel0->setText(LiveCountText(w.FResults->Count()));
    }

private:
    static constexpr qint64 kFrameMs = 40;

    void Paint(bool on)
    {
        if (liveResults)
            w.PnlFileList->LVFiles->setUpdatesEnabled(on);
        w.StatusBar->setUpdatesEnabled(on);
    }

    TFrmMain &w;
    bool liveResults;
    QElapsedTimer frameClock;
};

void TFrmMain::RunSearch(const TSearchCriteria &criteria, bool live)
{
    TDirectoryQueue queue;
    TSearchWalk::BuildStartDirectories(criteria.path, queue);
    StatusBar->Progress->setMaximum(int(qMin<size_t>(queue.size(), INT_MAX)));
    TEntryTest test(criteria.EntryCriteria());
    if (!criteria.term.isEmpty())
        test.contentTest =
            MakeContentTest(criteria.term, criteria.encodingIndex, !criteria.caseSensitive, FSearchComp);
    TWindowHooks hooks(*this, live);
    TSearchWalk walk(test, hooks);
    walk.includeSubdirs = criteria.includeSubdirs;
    walk.searchFolders = criteria.searchFolders;
    walk.lastTerm = criteria.term;
    walk.Walk(queue);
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
    const QPointer<QWidget> focused = QApplication::focusWidget();
    FCancel = false;
    FLastTerm = criteria.term;
    FLastIgnoreCase = !criteria.caseSensitive;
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
