#pragma once
// The walk of a search run, on several threads with the results of the walk on one, or on
// the calling thread alone. The listing rules (which entries count, which folders are queued,
// which entries are tested) are written once and serve both.
//
// With one thread (threads 1 or less) the calling thread lists each folder when its turn
// comes and calls the sink as it goes.
//
// With more, workers take folders from the breadth-first queue in queue order, list them
// and put every entry to their own entry test (and content test). What a folder gives (hits, subfolders,
// log lines, an error) is written into that folder's slot in small chunks; the calling thread
// replays the slots strictly in queue order and alone talks to the sink, so the sink sees the
// calls of the one-thread walk, in its order, at its points. Only a bounded window of folders
// past the one being replayed is handed out, and a worker whose folder is not the one being
// replayed stops after a few chunks until it is: memory stays flat on any tree.
#include "search/ReadAhead.h"
#include "search/RunSearch.h"

#include <functional>
#include <memory>

class TDirListing;
class TEntryTest;

struct TParallelWalkSetup {
    int threads = 1; // 1 or less: no workers, the calling thread lists
    bool includeSubdirs = true;
    bool foldersAreCandidates = true; // folders are hits when they pass the entry test
    bool wantsSizeAndTime = true;     // the sink reads a hit's size and time
    const std::atomic<bool> *cancel = nullptr;
    // Makes the entry test of one worker (or the one of a run in place); it is given the stop
    // test, to be asked between the blocks of a file.
    std::function<std::unique_ptr<TEntryTest>(std::function<bool()> stopped)> makeTest;
    // Reading the files ahead of the workers when they are not in memory (ReadAhead.h); a
    // depth of 0 reads nothing ahead. Its worker count is the walk's.
    TReadAheadSetup readAhead;
    // Set at the end of the run: the files read ahead (0 when the data was in memory).
    qint64 *filesReadAhead = nullptr;
    // Lists a folder from the index of names instead of reading it, when that may be done
    // (index/IndexAnswer.h); false reads it. base is the length of its start folder. Called
    // on the thread that lists the folder.
    std::function<bool(TDirListing &listing, const QByteArray &folder, qsizetype base)> openListed;
};

// Walks the queue (the start folders) to its end or to a stop, through the sink. Returns
// whether the sink or the cancel flag stopped it; the hits passed on are counted in hits.
// Throws what the walk would have thrown at that point, after the workers are stopped.
bool ParallelWalk(const TParallelWalkSetup &setup, std::vector<QByteArray> &queue, TSearchSink &sink, qint64 &hits);
