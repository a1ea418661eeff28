#include "search/RunSearch.h"

#include "content/ContentTest.h"
#include "content/RegexContentTest.h"
#include "documents/DocumentSearch.h"
#include "documents/PdfText.h"
#include "index/IndexAnswer.h"
#include "platform/DirListing.h"
#include "platform/Mounts.h"
#include "preview/RunPreview.h"
#include "search/EntryTest.h"
#include "search/ParallelWalk.h"
#include "search/SearchRun.h"

#include <QElapsedTimer>
#include <algorithm>
#include <thread>

#include <unistd.h>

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

TEntryLocation TSearchHit::Location() const
{
    return member ? *member : TEntryLocation{folder, entry.Name().toByteArray(), {}};
}

std::shared_ptr<const TRegex> CompiledPattern(const TSearchCriteria &criteria)
{
    if (!criteria.regex || criteria.term.isEmpty())
        return nullptr;
    return std::make_shared<const TRegex>(criteria.term, TRegexOptions{criteria.caseSensitive, false});
}

namespace {

// The search in documents and archives: documents are tested by their text, archives give their
// members as entries, each member tested by an engine of its own (the file engine may be the
// caller's, and a member's test runs while the archive is open).
void OpenDocuments(TEntryTest &test, const TSearchCriteria &criteria, const TEncodingContext &encodings,
                   const std::shared_ptr<const TRegex> &regex, std::function<bool()> stopped)
{
    test.openArchives = true;
    if (criteria.term.isEmpty())
        return;
    test.contentTest =
        WithDocumentText(std::move(test.contentTest),
                         regex ? TTextMatcher(regex) : TTextMatcher(criteria.term, criteria.caseSensitive), test.limits);
    auto engine = std::make_shared<TStreamSearch>();
    engine->SetEncodingContext(encodings);
    if (stopped)
        engine->OnProgress = [stopped](qint64, qint64, bool &continueSearching) {
            if (stopped())
                continueSearching = false;
        };
    TMemberContentTest member;
    member.term = criteria.term;
    member.encoding = EncodingOfItemIndex(criteria.encodingIndex);
    member.caseSensitive = criteria.caseSensitive;
    member.autoDetect = criteria.encodingIndex == kAutomaticEncodingIndex;
    member.skipBinary = criteria.skipBinary;
    member.regex = regex;
    member.decoding = LineDecodingOf(member.encoding, encodings);
    // One pattern matcher for the worker: its match state is not shared between threads.
    std::shared_ptr<TRegexMatcher> matcher = regex ? std::make_shared<TRegexMatcher>(regex) : nullptr;
    test.memberContentTest = [engine, member, matcher](const TMemberEntry &m) {
        return member.Test(m, *engine, matcher.get());
    };
}

// The read-ahead of a run with a content text, as the storage of its first start folder suits.
TReadAheadSetup ReadAheadFor(const TSearchCriteria &criteria, const std::vector<QByteArray> &queue, int readDepth)
{
    TReadAheadSetup setup;
    if (criteria.term.isEmpty() || readDepth == 0 || queue.empty())
        return setup;
    const TStorageKind kind = StorageKindOfFolder(queue.front());
    setup.depth = readDepth > 0 ? readDepth : ReadDepthOf(kind);
    setup.diskOrder = kind == TStorageKind::Rotating;
    // What is read ahead stays in memory until reached: at most an eighth of it.
    const qint64 memory = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
    if (memory > 0)
        setup.aheadBytes = std::min(setup.aheadBytes, memory / 8);
    const TEntryCriteria entryCriteria = criteria.EntryCriteria();
    setup.makeTest = [entryCriteria] { return std::make_unique<TEntryTest>(entryCriteria); };
    return setup;
}
} // namespace

TSearchSummary RunSearch(const TSearchCriteria &criteria, const TEncodingContext &encodings, TSearchSink &sink,
                         int threads, const std::atomic<bool> *cancel, int readDepth,
                         std::shared_ptr<const TNameIndex> index)
{
    // A pattern that does not compile ends the run before it begins (EZolvError).
    return RunSearch(criteria, CompiledPattern(criteria), encodings, sink, threads, cancel, readDepth, std::move(index));
}

TSearchSummary RunSearch(const TSearchCriteria &criteria, std::shared_ptr<const TRegex> regex,
                         const TEncodingContext &encodings, TSearchSink &sink, int threads,
                         const std::atomic<bool> *cancel, int readDepth, std::shared_ptr<const TNameIndex> index)
{
    // Compiled once, the pattern serves every worker.
    if (criteria.searchDocuments)
        ResetPdfNotices();
    QElapsedTimer timer;
    timer.start();
    std::vector<QByteArray> queue;
    BuildStartDirectories(criteria.path, queue);
    // The found lines, when the sink wants them, come from the read that tests each file, each
    // document's text and each member while its archive streams past.
    const bool collectLines = sink.FoundLinesContext() >= 0 && !criteria.term.isEmpty();
    TPreviewQuery linesQuery = PreviewQueryFor(criteria, encodings, regex);
    linesQuery.surroundingLines = sink.FoundLinesContext();
    TParallelWalkSetup setup;
    setup.threads = std::max(threads, 1);
    setup.includeSubdirs = criteria.includeSubdirs;
    setup.foldersAreCandidates = criteria.searchFolders && criteria.term.isEmpty();
    setup.wantsSizeAndTime = sink.WantsSizeAndTime();
    setup.cancel = cancel;
    // Every test of a run is made here: the one of a run in place, or one per worker.
    setup.makeTest = [&](std::function<bool()> stopped) {
        auto test = std::make_unique<TEntryTest>(criteria.EntryCriteria());
        test->limits = criteria.documentLimits;
        if (collectLines) {
            // The lines are found in the pass that tests the file: a hit always has them.
            test->contentTest = MakeFoundLinesContentTest(linesQuery, &test->foundLines, stopped);
        } else if (regex) {
            test->contentTest = MakeRegexContentTest(
                regex, LineDecodingOf(EncodingOfItemIndex(criteria.encodingIndex), encodings),
                criteria.encodingIndex == kAutomaticEncodingIndex, stopped, criteria.skipBinary);
        } else if (!criteria.term.isEmpty()) {
            test->contentTest = MakeContentTest(criteria.term, criteria.encodingIndex, !criteria.caseSensitive,
                                                encodings, nullptr, stopped, criteria.skipBinary);
        }
        if (criteria.searchDocuments && collectLines) {
            test->openArchives = true;
            test->memberContentTest = MakeFoundLinesMemberTest(linesQuery, &test->foundLines, std::move(stopped));
        } else if (criteria.searchDocuments) {
            OpenDocuments(*test, criteria, encodings, regex, std::move(stopped));
        }
        return test;
    };
    std::unique_ptr<TIndexAnswer> fromIndex;
    if (index) {
        fromIndex = std::make_unique<TIndexAnswer>(std::move(index), queue, criteria.fileNames);
        setup.openListed = [&fromIndex](TDirListing &listing, const QByteArray &folder, qsizetype base) {
            return fromIndex->Open(listing, folder, base);
        };
    }
    qint64 hits = 0;
    qint64 filesReadAhead = 0;
    setup.readAhead = ReadAheadFor(criteria, queue, readDepth);
    setup.filesReadAhead = &filesReadAhead;
    // What the walk reports as not searched reaches the sink on this thread, in walk order.
    const TSkipListener skipped = [&sink](const TSkippedEntry &entry) { sink.Skipped(entry); };
    struct TListening {
        explicit TListening(const TSkipListener *l) { SetThreadSkipListener(l); }
        ~TListening() { SetThreadSkipListener(nullptr); }
    } listening(&skipped);
    bool stopped = !sink.Started(qsizetype(queue.size())) || (cancel && cancel->load(std::memory_order_relaxed));
    if (!stopped)
        stopped = ParallelWalk(setup, queue, sink, hits);

    TSearchSummary summary;
    summary.seconds = double(timer.elapsed()) / 1000.0;
    summary.hits = hits;
    summary.stopped = stopped;
    summary.filesReadAhead = filesReadAhead;
    summary.foldersFromIndex = fromIndex ? fromIndex->FoldersAnswered() : 0;
    sink.Finished(summary);
    return summary;
}
