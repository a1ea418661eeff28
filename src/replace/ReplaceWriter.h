#pragma once
// Writing a planned replace, and undoing it.
//
// Every file is backed up first, all of them before the first is changed, under
// $XDG_STATE_HOME/zolvfind/backups/<time>/ (private to the user), with the list of their paths
// as exact bytes; a backup that cannot be made stops the run before anything is written. Then
// each file is read again and written only when it is still what the plan was made from
// (size, time, content): a temporary file beside it, flushed to the disk and renamed over it,
// with its mode, owner (where allowed), extended attributes (ACLs among them) and, when asked,
// its modification time. A link is written at its target and stays a link; a file of several
// hard links is written in place, so the links stay one file. Whatever fails, each file is
// entirely old or entirely new, and the run says which.
//
// Undo takes the latest run from the backup folder, so it works after a restart too: a file
// is restored only while it is still what the replace left; the others are named.
#include "replace/ReplacePlan.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct TReplaceWriteOptions {
    bool keepMTime = false; // "Änderungsdatum beibehalten"
    QByteArray backupRoot;  // empty: BackupRootFolder()
    // Writes the bytes to the descriptor; false with errno set. A test puts a full disk here.
    std::function<bool(int fd, QByteArrayView bytes)> writeData;
    // Before each file, with the number done and the total; false stops (the rest stays old).
    std::function<bool(qsizetype done, qsizetype total)> between;
};

// $XDG_STATE_HOME/zolvfind/backups, or ~/.local/state/zolvfind/backups.
QByteArray BackupRootFolder();

struct TFileOutcome {
    QByteArray path;
    qsizetype count = 0; // replacements written (or planned, for a file left old)
    bool written = false;
    QString reason;      // why the file stayed as it was
    // It should have been changed and was not (or cannot take the replacement); a document
    // or binary file a replace leaves alone is no failure.
    bool failed = false;
};

struct TReplaceRun {
    std::vector<TFileOutcome> files;
    QByteArray backupFolder;
    QString error; // the run wrote nothing: the backups could not be made
    bool cancelled = false;
    qsizetype Written() const;
    qsizetype Replacements() const;
};

// Writes the chosen edits of every plan that wants a write; plans skipped or without a chosen
// edit appear in the outcome with their reason and are not touched.
TReplaceRun WriteReplace(const std::vector<TFilePlan> &plans, const TReplaceWriteOptions &options);

struct TUndoRun {
    QByteArray folder;
    std::vector<QByteArray> restored;
    std::vector<TFileOutcome> refused;
    QString error;
};

// The backup folder of the latest run that wrote a file and was not undone; empty for none.
QByteArray LastReplaceFolder(const QByteArray &backupRoot = QByteArray());
// Restores the files of that run that are still as it left them.
TUndoRun UndoReplace(const QByteArray &folder, const TReplaceWriteOptions &options = {});

// The summary after a run, for the window's box and the command line.
QString ReplaceSummaryText(const TReplaceRun &run);
QString UndoSummaryText(const TUndoRun &run);
