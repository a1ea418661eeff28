#pragma once
// The walk of a search run: a queue of folders that grows behind its read position, so the
// walk is breadth-first; every entry goes to the entry test and each that passes is a hit.
#include <QByteArray>
#include <QString>
#include <vector>

class TDirListing;
class TEntryTest;

using TDirectoryQueue = std::vector<QByteArray>;

// What the owner of a walk does at the fixed points of the walk. RunSearch (RunSearch.h)
// drives the walk through these for its sink; the window still uses them directly.
class TSearchHooks {
public:
    virtual ~TSearchHooks() = default;
    // A folder is about to be listed (the window shows it in status panel 1).
    virtual void FolderStarted(const QByteArray &folder) { (void)folder; }
    // Let the window system process pending messages.
    virtual void ProcessMessages() {}
    // The cancel flag.
    virtual bool Cancelled() { return false; }
    // Queue position p is done; the queue now holds queueLength folders.
    virtual void FolderDone(qsizetype p, qsizetype queueLength) { (void)p, (void)queueLength; }
    // An entry passed the entry test. The listing is positioned on it.
    virtual void Hit(TDirListing &entry, const QByteArray &folder, bool isFolder) = 0;
};

class TSearchWalk {
public:
    TSearchWalk(TEntryTest &test, TSearchHooks &hooks) : m_test(test), m_hooks(hooks) {}

    bool includeSubdirs = true; // ChkIncludeSubdirs
    bool searchFolders = true;  // ChkSearchFolders
    QString lastTerm;           // FLastTerm: with a content text no folder is a hit

    // Fills the queue from the folder field text: the ";"-separated elements up to the first
    // empty one, each with a trailing "/", untrimmed and unchecked, as exact bytes (TextToPath:
    // a byte that was not UTF-8 comes back as itself).
    static void BuildStartDirectories(const QString &pathText, TDirectoryQueue &queue);

    // Lists one folder: queues its subfolders and tests its entries.
    void SearchDirectory(const QByteArray &folder, TDirectoryQueue &queue);

    // Walks the queue from its front while it grows, until it is exhausted or cancelled.
    void Walk(TDirectoryQueue &queue);

private:
    TEntryTest &m_test;
    TSearchHooks &m_hooks;
};

// Status texts of a run: the live count ("1234 Dateien gefunden", ungrouped), the final
// count ("1.234 Dateien gefunden", grouped) and the final text with the elapsed seconds
// ("1.234 Dateien gefunden (3,5s)", one decimal in the locale's notation).
QString LiveCountText(qint64 count);
QString FinalCountText(qint64 count);
QString FinalStatusText(qint64 count, double seconds);
