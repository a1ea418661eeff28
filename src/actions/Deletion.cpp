/*
 * Turns a selection of result rows into a deletion plan, runs it through operations the caller
 * supplies, and builds the texts of the questions and reports around it. CollectDeletion sorts the
 * rows into archive members, files and folders. RunDeletion takes the files and folders, not the
 * members, and fills a TDeletionResult. DeleteNoTrashPermanently can then shrink that result's
 * failures before DeletionReport turns it into a message. No function here touches the list or the
 * disk itself.
 */
#include "actions/Deletion.h"

#include "support/PathText.h"

#include "search/ResultList.h"

#include <algorithm>

TDeletionPlan CollectDeletion(const TResultList &list, std::vector<int> selectedRows)
{
    // Sorting and removing duplicates puts the plan in ascending row order, and a row selected
    // twice is planned once; rows {5,2,5} become {2,5}.
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    TDeletionPlan plan;
    for (int row : selectedRows) {
        // Rows outside the list are dropped without a word, so a stale selection yields a shorter
        // plan rather than an error.
        if (row < 0 || row >= list.Count())
            continue;
        const ResultEntry &entry = list.Entry(row);
        const QByteArray path = entry.NativePath();
        (!entry.IsOnDisk() ? plan.members : entry.IsFolder() ? plan.folders : plan.files).append(path);
    }
    return plan;
}

TDeletionResult RunDeletion(const TDeletionPlan &plan, const TDeletionOps &ops)
{
    // Members are not part of the total and are never tried here; the caller decides what to do
    // about plan.members.
    TDeletionResult result;
    result.total = plan.Total();
    qsizetype done = 0;
    auto step = [&](const QByteArray &path, const std::function<bool(const QByteArray &)> &action, bool isFile) {
        // Once cancelled, between is no longer asked, and every later entry falls through to
        // failures without its action being called. With three files and between(1,3) returning
        // false, one is deleted and two fail.
        if (!result.cancelled && ops.between && !ops.between(done, result.total))
            result.cancelled = true;
        ++done;
        // An empty action counts every entry as failed rather than as deleted.
        if (!result.cancelled && action && action(path)) {
            ++result.deleted;
            return;
        }
        result.failures.append(path);
        // Only files are checked for a missing trash, and only right after their own attempt
        // failed, so a cancelled entry is never listed in noTrash.
        if (isFile && !result.cancelled && ops.failedForNoTrash && ops.failedForNoTrash(path))
            result.noTrash.append(path);
    };
    for (const QByteArray &file : plan.files)
        step(file, ops.trashFile, true);
    // Reverse order lets a folder collected after its own subfolders be removed once they are
    // gone.
    for (auto it = plan.folders.crbegin(); it != plan.folders.crend(); ++it)
        step(*it, ops.removeFolder, false);
    return result;
}

QString DeleteQuestionHeading(qsizetype total)
{
    return total == 1 ? QStringLiteral("Element in den Papierkorb verschieben?") : QStringLiteral("Elemente in den Papierkorb verschieben?");
}

QString DeleteQuestionText(qsizetype total)
{
    return total == 1 ? QStringLiteral("Soll das markierte Element in den Papierkorb verschoben werden?")
                      : QStringLiteral("Sollen die %1 markierten Elemente in den Papierkorb verschoben werden?").arg(total);
}

QString PermanentDeleteHeading() { return QStringLiteral("Endgültig löschen?"); }

QString PermanentDeleteText(qsizetype count)
{
    return count == 1
        ? QStringLiteral("Ein Element liegt auf einem Datenträger ohne Papierkorb und wurde deshalb nicht "
                         "gelöscht.\n\nSoll es endgültig gelöscht werden? Es kann danach nicht "
                         "wiederhergestellt werden.")
        : QStringLiteral("%1 Elemente liegen auf einem Datenträger ohne Papierkorb und wurden deshalb nicht "
                         "gelöscht.\n\nSollen sie endgültig gelöscht werden? Sie können danach nicht "
                         "wiederhergestellt werden.")
              .arg(count);
}

void DeleteNoTrashPermanently(TDeletionResult &result, const std::function<bool(const QByteArray &path)> &remove)
{
    QByteArrayList left;
    // Each success moves the path out of failures and counts it both as deleted and as permanent;
    // an empty remove leaves noTrash as it was.
    for (const QByteArray &path : std::as_const(result.noTrash)) {
        if (remove && remove(path)) {
            result.failures.removeOne(path);
            ++result.deleted;
            ++result.permanent;
        } else {
            left.append(path);
        }
    }
    result.noTrash = left;
}

TDeletionReport DeletionReport(const TDeletionResult &result)
{
    TDeletionReport report;
    const qsizetype failed = result.failures.size();
    // Any remaining failure makes the report an error box, even when some entries went for good.
    if (failed > 0) {
        report.incomplete = true;
        report.heading = QStringLiteral("Nicht alles verschoben");
        report.text = failed == 1
            ? QStringLiteral("1 von %1 Elemente konnte nicht in den Papierkorb verschoben werden.").arg(result.total)
            : QStringLiteral("%1 von %2 Elemente konnten nicht in den Papierkorb verschoben werden.").arg(failed).arg(result.total);
        const qsizetype noTrash = result.noTrash.size();
        if (noTrash == 1)
            report.text += QStringLiteral("\n\nEin Element liegt auf einem Datenträger ohne Papierkorb.");
        else if (noTrash > 1)
            report.text += QStringLiteral("\n\n%1 Elemente liegen auf einem Datenträger ohne Papierkorb.").arg(noTrash);
    } else if (result.permanent > 0) {
        // What went for good is not in the trash: the report says which happened to how many.
        report.heading = QStringLiteral("Gelöscht");
        // Deleted includes the permanent ones, so the trash count is the difference: 5 deleted
        // with 2 permanent reads "3" and "2".
        report.text = QStringLiteral("In den Papierkorb verschoben: %1, endgültig gelöscht: %2.")
                          .arg(result.deleted - result.permanent)
                          .arg(result.permanent);
    } else {
        report.heading = QStringLiteral("In den Papierkorb verschoben");
        report.text = result.deleted == 1
            ? QStringLiteral("Es wurde 1 Element in den Papierkorb verschoben.")
            : QStringLiteral("Es wurden %1 Elemente in den Papierkorb verschoben.").arg(result.deleted);
    }
    return report;
}

QString MemberDeletionHeading()
{
    return QStringLiteral("Löschen nicht möglich");
}

QString MemberDeletionText(const QByteArrayList &members)
{
    // With no members the path shown is empty; the singular text is used only for exactly one
    // member.
    const QString first = members.isEmpty() ? QString() : PathToText(members.first());
    if (members.size() == 1)
        return QStringLiteral("\"%1\" liegt in einem Archiv und kann nicht einzeln gelöscht werden. "
                              "Es wurde nichts gelöscht.")
            .arg(first);
    return QStringLiteral("%1 der gewählten Dateien liegen in Archiven (etwa \"%2\") und können nicht einzeln "
                          "gelöscht werden. Es wurde nichts gelöscht.")
        .arg(members.size())
        .arg(first);
}
