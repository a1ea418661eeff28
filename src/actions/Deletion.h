#pragma once
// Deleting the selected hits, without a window: which paths go, in which order, how the run
// counts, and what the question and the report say. The window supplies the trash, the
// folder removal and a hook between entries; the result list is never changed.
#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <functional>
#include <vector>

class TResultList;

// The paths one run deletes, in the list's present order: files by the row's size text,
// folder hits (empty size text) apart.
struct TDeletionPlan {
    QByteArrayList files;
    QByteArrayList folders;
    // Files inside archives (member notation): they cannot be deleted one by one, and a run
    // that meets one deletes nothing.
    QByteArrayList members;
    qsizetype Total() const { return files.size() + folders.size(); }
};

// Rows are model rows of the list in any order; the plan follows the list's order.
TDeletionPlan CollectDeletion(const TResultList &list, std::vector<int> selectedRows);

struct TDeletionOps {
    std::function<bool(const QByteArray &path)> trashFile;     // into the trash; false on failure
    // Asked right after trashFile failed: whether the cause was a volume without a trash.
    // May be empty.
    std::function<bool(const QByteArray &path)> failedForNoTrash;
    std::function<bool(const QByteArray &path)> removeFolder;  // empty folders only
    // Called before each entry with the number done so far and the total; false stops the
    // run, and the entries not reached count as not deleted. May be empty.
    std::function<bool(qsizetype done, qsizetype total)> between;
};

struct TDeletionResult {
    qsizetype total = 0;
    qsizetype deleted = 0;
    QByteArrayList failures; // every collected path that was not deleted, in the order tried
    QByteArrayList noTrash;  // those of the failures whose volume has no trash
    qsizetype permanent = 0; // of the deleted, those removed for good (no trash on their volume)
    bool cancelled = false;
};

// Files first in their order, then folders from the last collected to the first, so a
// folder emptied by this run's own files (or subfolders below it) can go too.
TDeletionResult RunDeletion(const TDeletionPlan &plan, const TDeletionOps &ops);

// The message that refuses a run with members of archives among the rows.
QString MemberDeletionHeading();
QString MemberDeletionText(const QByteArrayList &members);

// The question before the run: heading and text for the total.
QString DeleteQuestionHeading(qsizetype total);
QString DeleteQuestionText(qsizetype total);

// The second question when files could not go into the trash because their volume has none:
// whether to delete them for good. Its default answer is "&Nein".
QString PermanentDeleteHeading();
QString PermanentDeleteText(qsizetype count);
// Deletes the files of result.noTrash for good with Remove; each success leaves the failures
// and counts as deleted.
void DeleteNoTrashPermanently(TDeletionResult &result, const std::function<bool(const QByteArray &path)> &remove);

// The report after the run; files left for want of a trash are named as such.
struct TDeletionReport {
    bool incomplete = false; // an error box, else an information box
    QString heading;
    QString text;
};
TDeletionReport DeletionReport(const TDeletionResult &result);
