#include "search/RunSearch.h"

#include "content/ContentTest.h"
#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "search/SearchRun.h"

#include <QElapsedTimer>

QByteArray TSearchHit::Path() const
{
    const QByteArrayView name = entry.Name();
    QByteArray path;
    path.reserve(folder.size() + name.size());
    path.append(folder).append(name);
    return path;
}

namespace {

// The walk's fixed points passed on to the sink; the first false return stops the walk at
// its next point, and nothing more reaches the sink.
class TSinkHooks : public TSearchHooks {
public:
    explicit TSinkHooks(TSearchSink &sink) : m_sink(sink) {}

    bool Stopped() const { return m_stopped; }
    qint64 Hits() const { return m_hits; }

    bool Go(bool goOn)
    {
        if (!goOn)
            m_stopped = true;
        return !m_stopped;
    }

    void FolderStarted(const QByteArray &folder) override
    {
        if (!m_stopped)
            Go(m_sink.FolderStarted(folder));
    }
    void ProcessMessages() override
    {
        if (!m_stopped)
            Go(m_sink.ProcessMessages());
    }
    bool Cancelled() override { return m_stopped; }
    void FolderDone(qsizetype p, qsizetype queueLength) override
    {
        if (!m_stopped)
            Go(m_sink.FolderDone(p, queueLength));
    }
    void Hit(TDirListing &entry, const QByteArray &folder, bool isFolder) override
    {
        if (m_stopped)
            return;
        ++m_hits;
        Go(m_sink.Hit(TSearchHit{entry, folder, isFolder}));
    }

private:
    TSearchSink &m_sink;
    bool m_stopped = false;
    qint64 m_hits = 0;
};

} // namespace

TSearchSummary RunSearch(const TSearchCriteria &criteria, TSearchSink &sink, TStreamSearch *searchComp)
{
    TEntryTest test(criteria.EntryCriteria());
    if (!criteria.term.isEmpty()) {
        // The caller's engine is borrowed, never released here.
        std::shared_ptr<TStreamSearch> engine =
            searchComp ? std::shared_ptr<TStreamSearch>(std::shared_ptr<void>(), searchComp) : nullptr;
        test.contentTest = MakeContentTest(criteria.term, criteria.encodingIndex, !criteria.caseSensitive, engine);
    }
    TSinkHooks hooks(sink);
    TSearchWalk walk(test, hooks);
    walk.includeSubdirs = criteria.includeSubdirs;
    walk.searchFolders = criteria.searchFolders;
    walk.lastTerm = criteria.term;

    QElapsedTimer timer;
    timer.start();
    TDirectoryQueue queue;
    TSearchWalk::BuildStartDirectories(criteria.path, queue);
    if (hooks.Go(sink.Started(qsizetype(queue.size()))))
        walk.Walk(queue);

    TSearchSummary summary;
    summary.seconds = double(timer.elapsed()) / 1000.0;
    summary.hits = hooks.Hits();
    summary.stopped = hooks.Stopped();
    sink.Finished(summary);
    return summary;
}
