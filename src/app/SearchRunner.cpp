#include "app/SearchRunner.h"

#include "app/ResultPanel.h"
#include "app/RunState.h"
#include "app/SearchPanel.h"
#include "app/StatusBar.h"
#include "app/Widgets.h"
#include "app/WindowRun.h"
#include "content/ContentTest.h"
#include "content/RegexMatcher.h"
#include "platform/ui/Dialogs.h"
#include "search/FolderField.h"
#include "search/ResultList.h"
#include "search/RunSearch.h"
#include "search/SearchRun.h"
#include "settings/ProgramSettings.h"
#include "support/Busy.h"
#include "support/Errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

TSearchRunner::TSearchRunner(const TParts &parts, TRunState &run, const TAppOptions &options,
                             std::function<TSearchCriteria()> readCriteria, std::function<void()> clear,
                             std::function<void(bool idle)> setIdle)
    : m_parts(parts), m_run(run), m_options(options), m_readCriteria(std::move(readCriteria)),
      m_clear(std::move(clear)), m_setIdle(std::move(setIdle))
{
    // Relative folders count from where the program was started: noted now, at the start.
    ExpandFolderField(QString());
}

void TSearchRunner::Walk(const TSearchCriteria &criteria, bool live)
{
    // The progress bar's length is the number of start folders, which the run reports first.
    // "Abbrechen" and closing set FCancel on this thread; the run hears it at the next frame,
    // or at once from "Abbrechen".
    TStatusBar &status = m_parts.status;
    TResultList &results = m_parts.results;
    const auto cancelled = [this] { return m_run.FCancel; };
    const auto took = [&](const TWindowRun::TProgress &p, std::vector<ResultEntry> &rows) {
        if (p.startFolders >= 0)
            status.SetProgress(0, p.startFolders);
        if (p.folderChanged)
            status.SetFolder(QString::fromUtf8(p.folder));
        if (p.position >= 0)
            status.SetProgress(p.position + 1, p.queueLength);
        if (!p.skipped.empty()) {
            m_run.FSkipped.insert(m_run.FSkipped.end(), p.skipped.begin(), p.skipped.end());
            status.SetSkipped(qsizetype(m_run.FSkipped.size()));
        }
        if (!rows.empty()) {
            results.AppendEntries(std::move(rows));
            if (live)
                status.SetCount(LiveCountText(results.Count()));
        }
    };
    const QString error = RunWhileResponsive(criteria, m_run.FEncodings, DefaultSearchThreads(), cancelled, took,
                                             &m_parts.cancelAction);
    if (!error.isNull())
        throw EZolvError(error);
}

void TSearchRunner::Start()
{
    if (m_run.FInProgress)
        return;
    QWidget &window = m_parts.window;
    // A ticked date that names no date (or none at all) would filter by nothing the user
    // meant: say so and leave the text in the field for mending.
    if (const QList<TDateEdit *> invalid = m_parts.criteria.InvalidDateFields(); !invalid.isEmpty()) {
        invalid.first()->setFocus(Qt::OtherFocusReason);
        const QString text = invalid.first()->text();
        Dialogs().ShowError(&window, text.isEmpty()
                                         ? QStringLiteral("Für \"%1\" ist kein Datum angegeben.").arg(invalid.first()->accessibleName())
                                         : QStringLiteral("\"%1\" ist kein gültiges Datum.").arg(text));
        return;
    }
    TSearchCriteria criteria = m_readCriteria();
    // "~" and relative folders as a shell takes them; the field keeps what was typed.
    criteria.path = ExpandFolderField(criteria.path);
    // A pattern that does not compile starts nothing: the list of the last run stays, and
    // the focus goes to the text for mending.
    std::shared_ptr<const TRegex> regex;
    try {
        regex = CompiledPattern(criteria);
    } catch (const EZolvError &e) {
        m_parts.criteria.FocusTerm();
        Dialogs().ShowError(&window, e.Message());
        return;
    }
    // Disabling the criteria takes the focus from the field the user was in; it comes back
    // there when the run ends.
    // The window's own focus field: a search started as the window opens (from the command
    // line) runs before the window is active, when the application has no focus widget yet.
    const QPointer<QWidget> focused = window.focusWidget();
    m_run.FCancel = false;
    m_run.FLastTerm = criteria.term;
    m_run.FLastIgnoreCase = !criteria.caseSensitive;
    m_run.FLastRegex = regex;
    m_run.FLastAutoEncoding = criteria.encodingIndex == kAutomaticEncodingIndex;
    m_run.FLastEncodingIndex = criteria.encodingIndex;
    m_run.FLastSearchDocuments = criteria.searchDocuments;
    TStatusBar &status = m_parts.status;
    TResultPanel &list = m_parts.list;
    QString error;
    {
        const TBusy busy(m_setIdle, &m_run.FInProgress);
        bool listFrozen = false;
        try {
            m_clear();
            m_run.FSkipped.clear();
            status.SetSkipped(0);
            status.SetCount(QStringLiteral("Verzeichnisse werden ermittelt..."));
            status.SetFolder(QString());
            status.ShowProgress();
            QCoreApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            const bool live = m_options.liveUpdate;
            if (!live) {
                // Without live results the list is painted once, at the end.
                status.SetCount(QStringLiteral("Dateien werden gesucht..."));
                list.SetUpdatesEnabled(false);
                listFrozen = true;
            }
            Walk(criteria, live);
            const double seconds = double(timer.elapsed()) / 1000.0;
            list.SortNow();
            list.FitColumns();
            // A folder that is not there is named; the count says when it is a part list.
            status.SetFolder(StartFolderProblem(criteria.path));
            status.SetCount(m_run.FCancel ? CancelledStatusText(m_parts.results.Count(), seconds)
                                          : FinalStatusText(m_parts.results.Count(), seconds));
            status.HideProgress();
        } catch (const EZolvError &e) {
            error = e.Message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        if (listFrozen)
            list.SetUpdatesEnabled(true);
    }
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
    // Shown, not logged: the log is for what the user does not see.
    if (!error.isNull())
        Dialogs().ShowError(&window, error);
}
