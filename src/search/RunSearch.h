#pragma once
// One search run without a window: the criteria go in, the hits come out through a sink.
// This is the only place that builds the entry test, the content test and the walk; the main
// window and the headless front end are two sinks of it.
#include "documents/EntryLocation.h"
#include "platform/EncodingContext.h"
#include "search/SearchCriteria.h"
#include "support/Log.h"

#include <QByteArray>
#include <QByteArrayView>
#include <atomic>
#include <memory>

class TCollectedLines;
class TNameIndex;
class TDirListing;
class TRegex;

// The entry of a hit: Name() (exact bytes), Size() (0 for folders) and MTimeMs() (UTC
// milliseconds). On one thread they are read from the listing positioned on the hit, size
// and time only when asked; a parallel run hands over what a worker read.
class THitEntry {
public:
    explicit THitEntry(TDirListing &listing) : m_listing(&listing) {}
    THitEntry(QByteArrayView name, qint64 size, qint64 mtimeMs) : m_name(name), m_size(size), m_mtimeMs(mtimeMs) {}

    QByteArrayView Name() const;
    qint64 Size() const;
    qint64 MTimeMs() const;

private:
    TDirListing *m_listing = nullptr;
    QByteArrayView m_name;
    qint64 m_size = 0;
    qint64 m_mtimeMs = 0;
};

// One hit, valid only during the sink's Hit call.
struct TSearchHit {
    const THitEntry &entry;
    // The folder being listed, exact bytes ending with "/"; for a member of an archive the
    // folder its row shows (member notation).
    const QByteArray &folder;
    bool isFolder;
    // The hit's found lines, collected in the pass that tested it, when the sink asked for
    // them (FoundLinesContext); null otherwise.
    std::shared_ptr<const TCollectedLines> lines;
    // A member of an archive: where it lives. Null for an entry on disk (folder and name).
    std::shared_ptr<const TEntryLocation> member = nullptr;

    // Folder and name joined: the full path as shown, exact bytes.
    QByteArray Path() const;
    // Where the hit lives, for everything that reads it later.
    TEntryLocation Location() const;
};

// What a finished (or stopped) run reports.
struct TSearchSummary {
    qint64 hits = 0;
    // Building the start folders and the walk, in seconds (not what the sink does before
    // the run or after it).
    double seconds = 0;
    // A sink method returned false (the user cancelled).
    bool stopped = false;
    // Files read into memory ahead of the workers (none when they were there already).
    qint64 filesReadAhead = 0;
    // Folders whose listing came from the index of names (0 without one).
    qint64 foldersFromIndex = 0;
};

// Receives a run as it goes, in the manner of a ripgrep sink: only Hit is required. Every
// method that returns bool stops the run with false; the walk then ends at its next point
// (before the next entry, after the folder), calls no further method but Finished, and the
// run ends like a finished one.
class TSearchSink {
public:
    virtual ~TSearchSink() = default;

    // An entry passed every test (folders only where folders can be hits).
    virtual bool Hit(const TSearchHit &hit) = 0;

    // The lines before and after each found line (0 to 10) when Hit wants the found lines of
    // each hit: the run then finds them in the same pass that tests the file, on the thread
    // that reads it (a document by its text, a member of an archive while the archive streams
    // past). -1, the default: no lines.
    virtual int FoundLinesContext() const { return -1; }

    // Whether Hit reads Size() and MTimeMs(): a parallel run then reads them on its workers;
    // a sink that writes paths only spares every hit that look at the file system.
    virtual bool WantsSizeAndTime() const { return true; }

    // The start folders are built and the walk begins with that many queued folders.
    virtual bool Started(qsizetype queueLength) { (void)queueLength; return true; }
    // A folder is about to be listed (the window shows it in its status bar).
    virtual bool FolderStarted(const QByteArray &folder) { (void)folder; return true; }
    // The fixed points where a window lets pending messages be processed: after every fifth
    // folder and before every tenth entry of a folder. False when the user cancelled.
    virtual bool ProcessMessages() { return true; }
    // Queue position `position` (from 0) is done; the queue now holds queueLength folders,
    // so the position may fall behind as subfolders are found.
    virtual bool FolderDone(qsizetype position, qsizetype queueLength)
    {
        (void)position, (void)queueLength;
        return true;
    }
    // An entry the run could not read or passed over (a folder without permission, an
    // archive over a limit, a broken document), in walk order, from the calling thread; the
    // log line about it has been written already.
    virtual void Skipped(const TSkippedEntry &entry) { (void)entry; }
    // The run is over, by exhausting the queue or by a stop. Not called when an error (an
    // invalid mask) ends the run: RunSearch throws that instead.
    virtual void Finished(const TSearchSummary &summary) { (void)summary; }
};

// Runs the search: the start folders are the ";"-separated elements of criteria.path up to
// the first empty one (exact bytes through TextToPath), walked breadth-first; every entry
// goes to the entry test, and with a content text the files that pass the cheaper tests to
// the content test, and no folder is a hit. The content test reads files under encodings
// (what "ANSI", OEM and Mac stand for; every worker reads the same value); every test has an
// engine of its own. When the sink wants the
// found lines (FoundLinesContext), the content test is the scan of the found lines itself: a
// file is a hit exactly when it has a found line, and the lines go with the hit. Throws
// EZolvError for an invalid mask, when the first name reaches it.
//
// The walk is the one of ParallelWalk.h: with threads 1 (or less) the calling thread lists
// each folder itself when its turn comes; threads above 1 lists folders and tests entries on
// that many worker threads, each with its own entry test and content engine; what reaches the sink, and in which order, is exactly what one thread
// gives: every call comes from the calling thread, log lines written by the tests are passed
// on in walk order, and an error is raised where the walk would meet it. cancel, when given, is a flag another thread may set: every thread
// tests it between entries and between the blocks of a file, and the run then stops as after
// a false return of the sink (the hits committed before are a prefix of the full result).
//
// readDepth is how many files a run reads at once ahead of its matching threads when their
// contents are not in memory (ReadAhead.h): 0 none, below 0 as suits the storage of the first
// start folder (ReadDepthOf; a rotating disk also gets its files in inode order).
//
// index, when given, is the user's index of names: the walk takes the listing of each folder
// it holds unchanged from there instead of reading it (index/IndexAnswer.h); the hits are
// those of a walk without it.
TSearchSummary RunSearch(const TSearchCriteria &criteria, const TEncodingContext &encodings, TSearchSink &sink,
                         int threads = 1, const std::atomic<bool> *cancel = nullptr, int readDepth = -1,
                         std::shared_ptr<const TNameIndex> index = nullptr);
// The same with the run's pattern compiled by the caller (CompiledPattern of these criteria),
// which checked it before the run and hands the same value on to the preview afterwards: a
// pattern is compiled once per run.
TSearchSummary RunSearch(const TSearchCriteria &criteria, std::shared_ptr<const TRegex> regex,
                         const TEncodingContext &encodings, TSearchSink &sink, int threads,
                         const std::atomic<bool> *cancel, int readDepth,
                         std::shared_ptr<const TNameIndex> index = nullptr);

// The run's regular expression, compiled: none when the content text is no pattern (or empty).
// Throws EZolvError with the German message when it does not compile; the window and the
// headless front end ask this before a run, so that a bad pattern starts nothing.
std::shared_ptr<const TRegex> CompiledPattern(const TSearchCriteria &criteria);

// The thread count "one per core" means here (at least 1).
int DefaultSearchThreads();
