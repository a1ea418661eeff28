#pragma once
// Building and keeping the index of names: the user's index file and its list of folders,
// the listing of the indexed folders by the walk's own rules, the rescan that takes over every
// folder whose status-change time is unchanged, and the atomic replacement of the file.
#include "index/NameIndex.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Folders an index leaves out unless the user names them, in the syntax of the exclusion field
// (Exclusions.h): caches, the object store of git, the trash. A folder left out is not in the
// index and is listed live when a search comes to it, so it is never missing from a result.
// Pseudo file systems and network mounts below an indexed folder are left out the same way.
extern const char *const kDefaultIndexExclusions;

// Where the user's index lives: $XDG_CACHE_HOME/zolvfind/ (an absolute $XDG_CACHE_HOME, else
// ~/.cache), ending with "/". EnsureIndexFolder creates it with mode 0700 (and makes an
// existing one 0700); false when that fails.
QByteArray IndexFolder();
bool EnsureIndexFolder(const QByteArray &folder);
// The index file and the list of indexed folders in a folder of that kind.
QByteArray IndexFileIn(const QByteArray &folder);
QByteArray IndexFolderListIn(const QByteArray &folder);

// The list of folders to index: full paths, each ending with "/", kept NUL-separated (a name
// may hold any byte but NUL and "/"). A missing or unreadable list is empty.
std::vector<QByteArray> ReadIndexFolderList(const QByteArray &path);
void WriteIndexFolderList(const QByteArray &path, const std::vector<QByteArray> &folders);

// The full path of a folder as the index keys it: its links resolved, ending with "/"; empty
// when it does not exist or is no folder.
QByteArray IndexKeyOfFolder(const QByteArray &folder);

// Writes the bytes to path atomically: a private temporary file (0600) beside it, flushed to
// the disk, renamed over it, the folder flushed. midWrite, when given, is called once when half
// of the bytes are written (tests end the process there). Throws EZolvError when it fails; the
// old file then stays as it was.
void WriteIndexFile(const QByteArray &path, const QByteArray &bytes, const std::function<void()> &midWrite = {});

struct TIndexBuildStats {
    qint64 folders = 0;   // folders in the new index
    qint64 entries = 0;
    qint64 reused = 0;    // folders taken over unchanged from the previous index
    qint64 listed = 0;    // folders read from the disk
    qint64 skipped = 0;   // folders left out (exclusions, other file systems, unreadable)
    bool cancelled = false;
};

// Lists the roots and every folder below them breadth-first, as the walk does: every entry of
// a folder, hidden ones too; links are entries but never followed; a folder the user cannot
// read is left out; a folder on another file system is followed only when that is a local
// drive (no pseudo or network file system); folders the exclusion masks name are left out.
// A folder of previous that is trusted and whose device, inode and status-change time are
// those of now keeps its entries without being read. progress (when given) is called after
// each folder with the number done; cancel (when given) ends the build early (the result is
// then not to be written).
std::vector<TBuiltFolder> BuildIndexFolders(const std::vector<QByteArray> &roots, const QString &exclusions,
                                            const TNameIndex *previous, TIndexBuildStats &stats,
                                            const std::function<void(qint64 done)> &progress = {},
                                            const std::atomic<bool> *cancel = nullptr);

// The user's index in one folder: opened and checked, or discarded with a log line when it is
// foreign or corrupt (the file is then removed, so the next update builds it anew).
std::shared_ptr<const TNameIndex> OpenIndexIn(const QByteArray &folder);

// Brings the index of a folder up to date: the listed folders plus add (which are added to the
// list), under a lock against other updates; leftovers of an update that was killed are
// removed first. Throws EZolvError when the index cannot be written.
struct TIndexUpdate {
    std::vector<QByteArray> add;
    QString exclusions = QString::fromLatin1(kDefaultIndexExclusions);
    std::function<void(qint64 done)> progress;
    const std::atomic<bool> *cancel = nullptr;
};
TIndexBuildStats UpdateIndexIn(const QByteArray &folder, const TIndexUpdate &update);

// Lowers the calling thread to the idle classes of CPU and I/O, so an update running beside
// the user's work takes only what nobody else wants.
void LowerThreadPriority();

// What --index-status prints: the indexed folders, the entry count, the size on disk and the
// age ("vor 5 Minuten"), or that there is no index.
QString IndexStatusText(const QByteArray &folder, qint64 nowMs);
// The age of an index in German words ("vor 12 Sekunden", "vor 3 Minuten", "vor 2 Stunden",
// "vor 4 Tagen").
QString IndexAgeText(qint64 createdMs, qint64 nowMs);
