#pragma once
// The run's walk with an entry test the test makes itself, on the calling thread.
#include "search/EntryTest.h"
#include "search/ParallelWalk.h"
#include "search/SearchRun.h"

#include <QFile>
#include <QStringList>

// Walks the start folders (exact bytes, ending with "/") with a copy of test; returns
// whether the sink stopped the walk.
inline bool WalkWith(const TEntryTest &test, std::vector<QByteArray> queue, TSearchSink &sink,
                     bool includeSubdirs = true, bool foldersAreCandidates = true)
{
    TParallelWalkSetup setup;
    setup.includeSubdirs = includeSubdirs;
    setup.foldersAreCandidates = foldersAreCandidates;
    setup.makeTest = [&test](std::function<bool()>) { return std::make_unique<TEntryTest>(test); };
    qint64 hits = 0;
    return ParallelWalk(setup, queue, sink, hits);
}

// The hits of a walk as paths below root.
struct PathRecorder : TSearchSink {
    QString root;
    QStringList hits;
    bool Hit(const TSearchHit &hit) override
    {
        hits << QFile::decodeName(hit.Path()).mid(root.size());
        return true;
    }
};
