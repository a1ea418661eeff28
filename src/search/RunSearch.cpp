#include "search/RunSearch.h"

#include "content/ContentTest.h"
#include "content/RegexContentTest.h"
#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "search/ParallelWalk.h"
#include "search/SearchRun.h"

#include <QElapsedTimer>
#include <thread>

QByteArrayView THitEntry::Name() const { return m_listing ? m_listing->Name() : m_name; }
qint64 THitEntry::Size() const { return m_listing ? m_listing->Size() : m_size; }
qint64 THitEntry::MTimeMs() const { return m_listing ? m_listing->MTimeMs() : m_mtimeMs; }

int DefaultSearchThreads()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(n);
}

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
    TSinkHooks(TSearchSink &sink, const std::atomic<bool> *cancel) : m_sink(sink), m_cancel(cancel) {}

    bool Stopped() const { return m_stopped; }
    qint64 Hits() const { return m_hits; }

    bool Go(bool goOn)
    {
        if (!goOn || (m_cancel && m_cancel->load(std::memory_order_relaxed)))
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
    bool Cancelled() override { return !Go(true); }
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
        const THitEntry hit(entry);
        Go(m_sink.Hit(TSearchHit{hit, folder, isFolder}));
    }

private:
    TSearchSink &m_sink;
    const std::atomic<bool> *m_cancel;
    bool m_stopped = false;
    qint64 m_hits = 0;
};

} // namespace

std::shared_ptr<const TRegex> CompiledPattern(const TSearchCriteria &criteria)
{
    if (!criteria.regex || criteria.term.isEmpty())
        return nullptr;
    return std::make_shared<const TRegex>(criteria.term, TRegexOptions{criteria.caseSensitive, false});
}

TSearchSummary RunSearch(const TSearchCriteria &criteria, TSearchSink &sink, TStreamSearch *searchComp, int threads,
                         const std::atomic<bool> *cancel)
{
    // A pattern that does not compile ends the run before it begins (EZolvError); compiled
    // once, it serves every worker.
    const std::shared_ptr<const TRegex> regex = CompiledPattern(criteria);
    // Every test of a run is made here: the one thread's, or one per worker.
    const auto makeTest = [&criteria, &regex](TStreamSearch *engineOf, std::function<bool()> stopped) {
        auto test = std::make_unique<TEntryTest>(criteria.EntryCriteria());
        if (regex) {
            test->contentTest = MakeRegexContentTest(regex, LineDecodingOf(EncodingOfItemIndex(criteria.encodingIndex)),
                                                     criteria.encodingIndex == kAutomaticEncodingIndex,
                                                     std::move(stopped));
        } else if (!criteria.term.isEmpty()) {
            // The caller's engine is borrowed, never released here.
            std::shared_ptr<TStreamSearch> engine =
                engineOf ? std::shared_ptr<TStreamSearch>(std::shared_ptr<void>(), engineOf) : nullptr;
            test->contentTest = MakeContentTest(criteria.term, criteria.encodingIndex, !criteria.caseSensitive,
                                                engine, std::move(stopped));
        }
        return test;
    };
    TSinkHooks hooks(sink, cancel);
    QElapsedTimer timer;
    timer.start();
    TDirectoryQueue queue;
    TSearchWalk::BuildStartDirectories(criteria.path, queue);
    qint64 hits = 0;
    bool stopped = false;
    if (!hooks.Go(sink.Started(qsizetype(queue.size())))) {
        stopped = true;
    } else if (threads > 1) {
        TParallelWalkSetup setup;
        setup.threads = threads;
        setup.includeSubdirs = criteria.includeSubdirs;
        setup.foldersAreCandidates = criteria.searchFolders && criteria.term.isEmpty();
        setup.wantsSizeAndTime = sink.WantsSizeAndTime();
        setup.cancel = cancel;
        setup.makeTest = [&makeTest](std::function<bool()> stopped) { return makeTest(nullptr, std::move(stopped)); };
        stopped = ParallelWalk(setup, queue, sink, hits);
    } else {
        std::function<bool()> cancelled;
        if (cancel)
            cancelled = [cancel] { return cancel->load(std::memory_order_relaxed); };
        std::unique_ptr<TEntryTest> test = makeTest(searchComp, std::move(cancelled));
        TSearchWalk walk(*test, hooks);
        walk.includeSubdirs = criteria.includeSubdirs;
        walk.searchFolders = criteria.searchFolders;
        walk.lastTerm = criteria.term;
        walk.Walk(queue);
        hits = hooks.Hits();
        stopped = hooks.Stopped();
    }

    TSearchSummary summary;
    summary.seconds = double(timer.elapsed()) / 1000.0;
    summary.hits = hits;
    summary.stopped = stopped;
    sink.Finished(summary);
    return summary;
}
