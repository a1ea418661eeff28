#pragma once
// One search run without a window: the criteria go in, the hits come out through a sink.
// This is the only place that builds the entry test, the content test and the walk; the main
// window and the headless front end are two sinks of it.
#include "search/SearchCriteria.h"

#include <QByteArray>

class TDirListing;
class TStreamSearch;

// One hit, valid only during the sink's Hit call.
struct TSearchHit {
    // The listing, positioned on the hit: Name() (exact bytes), Size() (0 for folders) and
    // MTimeMs() (UTC milliseconds) are read from it, the latter two only when asked.
    TDirListing &entry;
    // The folder being listed, exact bytes ending with "/".
    const QByteArray &folder;
    bool isFolder;

    // Folder and name joined: the full path, exact bytes.
    QByteArray Path() const;
};

// What a finished (or stopped) run reports.
struct TSearchSummary {
    qint64 hits = 0;
    // Building the start folders and the walk, in seconds (not what the sink does before
    // the run or after it).
    double seconds = 0;
    // A sink method returned false (the user cancelled).
    bool stopped = false;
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
    // The run is over, by exhausting the queue or by a stop. Not called when an error (an
    // invalid mask) ends the run: RunSearch throws that instead.
    virtual void Finished(const TSearchSummary &summary) { (void)summary; }
};

// Runs the search: the start folders are the ";"-separated elements of criteria.path up to
// the first empty one (exact bytes through TextToPath), walked breadth-first; every entry
// goes to the entry test, and with a content text the files that pass the cheaper tests to
// the content test, and no folder is a hit. The content test uses searchComp (kept open by
// the caller between runs, as the window does) or, when none is given, an engine of its own.
// Throws EZolvError for an invalid mask, when the first name reaches it.
TSearchSummary RunSearch(const TSearchCriteria &criteria, TSearchSink &sink, TStreamSearch *searchComp = nullptr);
