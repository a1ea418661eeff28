#include "actions/ui/DeleteFiles.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Trash.h"
#include "search/ResultList.h"
#include "support/Busy.h"
#include "support/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <algorithm>
#include <sys/stat.h>

std::vector<int> SelectedRows(const QItemSelectionModel *selection)
{
    std::vector<int> rows;
    if (!selection)
        return rows;
    // Ranges, not one index per cell: a selection of 100,000 rows stays cheap to read.
    for (const QItemSelectionRange &range : selection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::optional<TDeletionResult> DeleteFiles(QWidget *parent, const TResultList &list, const std::vector<int> &rows,
                                           const TDeleteHooks &hooks)
{
    const TDeletionPlan plan = CollectDeletion(list, rows);
    if (!plan.members.isEmpty()) {
        Dialogs().MessageBox(parent, mkError, MemberDeletionHeading(), MemberDeletionText(plan.members), mbOK);
        return std::nullopt;
    }
    if (plan.Total() == 0)
        return std::nullopt;
    if (Dialogs().MessageBox(parent, mkConfirmation, DeleteQuestionHeading(plan.Total()),
                             DeleteQuestionText(plan.Total()), mbYes | mbNo)
        != mbYes)
        return std::nullopt;

    TTrash &trash = Trash();
    TDeletionOps ops;
    ops.trashFile = [&trash](const QByteArray &path) { return trash.TrashFile(path); };
    ops.failedForNoTrash = [&trash](const QByteArray &) { return trash.LastFailure() == tfNoTrash; };
    // A folder hit that is a link to a folder is the link: it goes to the trash as one, and
    // what it points to is never touched (removing it as a folder would only fail).
    ops.removeFolder = [&trash](const QByteArray &path) {
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return trash.TrashFile(path);
        return trash.RemoveFolder(path);
    };
    // A long run keeps the window painted, a few times a second, but lets no key or click
    // through that could start other work on the rows being deleted.
    QElapsedTimer sincePaint;
    sincePaint.start();
    ops.between = [&](qsizetype done, qsizetype total) {
        if (sincePaint.elapsed() >= 40) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sincePaint.restart();
        }
        return hooks.progress ? hooks.progress(done, total) : true;
    };

    TDeletionResult result;
    {
        const TBusy busy(hooks.updateControlStates);
        result = RunDeletion(plan, ops);
    }
    if (!result.noTrash.isEmpty() &&
        Dialogs().MessageBox(parent, mkConfirmation, PermanentDeleteHeading(), PermanentDeleteText(result.noTrash.size()),
                             mbYes | mbNo, mbNo) == mbYes) {
        const TBusy busy(hooks.updateControlStates);
        DeleteNoTrashPermanently(result, [&trash](const QByteArray &path) { return trash.DeletePermanently(path); });
    }
    const TDeletionReport report = DeletionReport(result);
    Dialogs().MessageBox(parent, report.incomplete ? mkError : mkInformation, report.heading, report.text, mbOK);
    return result;
}
