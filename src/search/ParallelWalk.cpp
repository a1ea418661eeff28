#include "search/ParallelWalk.h"

#include "documents/DocumentSearch.h"

#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "search/SearchRun.h"
#include "support/Log.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One thing a folder gave, at the entry count of the one-thread walk (the count that decides
// where the sink's ProcessMessages falls).
struct TRecord {
    enum Kind : quint8 { rkSubfolder, rkHit, rkLog, rkError };
    Kind kind = rkHit;
    bool isFolder = false;
    TLogLevel level = llError;
    qint64 count = 0;
    QByteArray name; // the entry name (hit, subfolder)
    QByteArray memberFolder; // a member of an archive: its row's folder (member notation); a
                             // start file: its folder, which may be empty (a bare name)
    bool ownFolder = false;  // memberFolder holds the hit's folder
    std::shared_ptr<const TEntryLocation> member; // a member of an archive: where it lives
    qint64 size = 0;
    qint64 mtimeMs = 0;
    QString message; // a log line
    std::unique_ptr<TSkippedEntry> skipped; // what a log line reports as not searched
    std::exception_ptr error;
    std::shared_ptr<TCollectedLines> lines; // a hit's found lines, when the run collects them
};

struct TChunk {
    std::vector<TRecord> records;
    qint64 endCount = 0; // entries counted up to the end of this chunk
    bool last = false;   // the folder is done
};

struct TSlot {
    std::deque<TChunk> chunks;
};

// A chunk is handed over after this many records or counted entries, whichever comes first;
// a folder that is not being replayed holds at most kMaxChunks of them.
constexpr size_t kChunkRecords = 256;
constexpr qint64 kChunkEntries = 4096;
constexpr size_t kMaxChunks = 4;

// A start path that names a file (or a link to one): its folder is listed with that one
// entry. The folder is what the path gives before its last "/" (nothing for a bare name, which
// is listed in the current folder).
bool OpenStartFile(const QByteArray &start, TDirListing &listing, QByteArray &folder, QByteArray &name)
{
    QByteArray path = start;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    folder = path.left(slash + 1);
    name = path.mid(slash + 1);
    return !name.isEmpty() && listing.Open(folder.isEmpty() ? QByteArray("./") : folder);
}

// The listing rules of the walk, written once for both ways of running it: which entries are
// counted (the count decides where the sink's ProcessMessages falls), which folders are
// queued, which entries go to the entry test. A folder that cannot be listed is a log line at
// error level, and a start path that names a file is listed as the one entry of its folder.
// base is the length of the start folder the walk came from (for masks with a slash). out
// receives what the folder gives:
//   bool Stopped()                      asked before each entry
//   bool Counted(qint64 count)          an entry was counted; false ends the folder
//   void Subfolder(qint64 count, QByteArrayView name)
//   bool Hit(qint64 count, TDirListing &listing, bool isFolder, const QByteArray *otherFolder, lines)
//                                       false ends the folder; otherFolder is the hit's folder
//                                       when it is not the one queued (a start file); lines
//                                       the found lines the content test collected
//   bool Member(qint64 count, const TMemberEntry &member, lines)    a member of an archive that
//                                       passed, with the lines its test collected; false ends
//                                       the folder
//   void Error(qint64 count, std::exception_ptr error)            the walk ends there
template <class TOut>
void ListFolder(const QByteArray &queued, bool isStart, qsizetype base, TEntryTest &test,
                const TParallelWalkSetup &setup, TOut &out)
{
    TDirListing listing;
    QByteArray startFolder, only; // a start path that names a file: its folder and its name
    if (!(setup.openListed && setup.openListed(listing, queued, base)) && !listing.Open(queued)) {
        const int error = listing.Error();
        if (!isStart || error != ENOTDIR || !OpenStartFile(queued, listing, startFolder, only)) {
            ReportFolderError(queued, error);
            return;
        }
        base = startFolder.size();
    }
    const QByteArray &folder = only.isEmpty() ? queued : startFolder;
    const QByteArray *otherFolder = only.isEmpty() ? nullptr : &startFolder;
    bool onlyFound = false;
    qint64 count = 0;
    while (!out.Stopped() && listing.Next()) {
        if (!only.isEmpty()) {
            if (onlyFound)
                break;
            if (listing.Name() != only)
                continue;
            onlyFound = true;
        }
        const bool isFolder = listing.IsFolder();
        if (isFolder && !setup.includeSubdirs)
            continue;
        ++count;
        if (!out.Counted(count))
            return;
        if (isFolder && IsDotOrDotDot(listing.Name()))
            continue;
        bool excluded = false;
        try {
            excluded = (isFolder && test.Excluded(listing.Name(), true)) ||
                       test.ExcludedPath(folder, base, listing.Name(), isFolder);
        } catch (...) {
            out.Error(count, std::current_exception());
            return; // an invalid exclusion mask ends the walk as an invalid name mask does
        }
        if (excluded)
            continue; // neither listed nor entered (nor read)
        if (isFolder) {
            // A link to a folder is listed like a folder but never walked into: following
            // it would walk a link to an ancestor forever.
            if (!listing.IsLink())
                out.Subfolder(count, listing.Name());
            if (!setup.foldersAreCandidates)
                continue;
        }
        bool matches = false;
        try {
            matches = test.EntryMatches(listing, folder);
        } catch (...) {
            out.Error(count, std::current_exception());
            return; // the walk ends here: nothing after it counts
        }
        std::shared_ptr<TCollectedLines> lines = std::move(test.foundLines);
        if (matches && !out.Hit(count, listing, isFolder, otherFolder, std::move(lines)))
            return;
        // The members of an archive follow it as entries of their own, at its count.
        if (!isFolder && test.openArchives) {
            bool go = true;
            try {
                test.ArchiveMembers(listing, folder, [&](const TMemberEntry &member) {
                    return go = !out.Stopped() && out.Member(count, member, std::move(test.foundLines));
                });
            } catch (...) {
                out.Error(count, std::current_exception());
                return;
            }
            if (!go)
                return;
        }
    }
    if (!only.isEmpty() && !onlyFound && !out.Stopped())
        ReportFolderError(queued, ENOENT); // gone between the two looks
}

class TParallelRun {
public:
    TParallelRun(const TParallelWalkSetup &setup, std::vector<QByteArray> &queue, TSearchSink &sink)
        : m_setup(setup), m_queue(queue), m_sink(sink),
          m_window(size_t(64 + 16 * setup.threads)), m_slots(m_window), m_starts(queue.size())
    {
        for (const QByteArray &start : queue)
            m_bases.push_back(start.size());
        if (setup.readAhead.depth > 0) {
            TReadAheadSetup ahead = setup.readAhead;
            ahead.workers = std::max(setup.threads, 1);
            m_readAhead = std::make_unique<TReadAhead>(std::move(ahead));
            m_readAhead->Queued(queue);
        }
    }

    ~TParallelRun() { StopWorkers(); }

    bool Run(qint64 &hits)
    {
        // The thread that matches carries the read-ahead's watch for the run (and only then:
        // it may read files afterwards, a preview, with no read-ahead behind it).
        struct TWatchScope {
            bool set = false;
            ~TWatchScope()
            {
                if (set)
                    SetThreadReadWatch(nullptr);
            }
        } watchScope;
        if (m_setup.threads <= 1) {
            m_inPlace = m_setup.makeTest([this] { return Stopping(); });
            if (m_readAhead) {
                SetThreadReadWatch(m_readAhead->Watch(0));
                watchScope.set = true;
            }
        } else {
            for (int i = 0; i < m_setup.threads; ++i)
                m_workers.emplace_back([this, i] { Work(i); });
        }
        const bool stopped = Commit(hits);
        StopWorkers();
        return stopped;
    }

private:
    bool Stopping() const
    {
        return m_abort.load(std::memory_order_relaxed) ||
               (m_setup.cancel && m_setup.cancel->load(std::memory_order_relaxed));
    }

    void StopWorkers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_abort = true;
        }
        m_workCv.notify_all();
        for (std::thread &t : m_workers)
            t.join();
        m_workers.clear();
        if (m_readAhead) {
            m_readAhead->Stop();
            if (m_setup.filesReadAhead)
                *m_setup.filesReadAhead = m_readAhead->FilesRead();
        }
    }

    // --- Workers ---

    void Work(int worker)
    {
        std::unique_ptr<TEntryTest> test = m_setup.makeTest([this] { return Stopping(); });
        SetThreadReadWatch(m_readAhead ? m_readAhead->Watch(worker) : nullptr);
        for (;;) {
            size_t pos = 0;
            QByteArray folder;
            qsizetype base = 0;
            {
                std::unique_lock lock(m_mutex);
                m_workCv.wait(lock, [&] {
                    return m_abort || m_done || (m_dispatched < m_queue.size() && m_dispatched < m_committed + m_window);
                });
                if (m_abort || m_done)
                    break;
                pos = m_dispatched++;
                folder = m_queue[pos];
                base = m_bases[pos];
                if (m_readAhead)
                    m_readAhead->Enter(worker, pos);
            }
            ListFolderInto(pos, folder, base, *test);
        }
        SetThreadReadWatch(nullptr);
    }

    // A worker's listing of one folder: what it gives is recorded into chunks for the replay.
    void ListFolderInto(size_t pos, const QByteArray &folder, qsizetype base, TEntryTest &test)
    {
        struct TRecorder {
            TParallelRun &run;
            size_t pos;
            TChunk chunk;
            qint64 chunkStart = 0;
            qint64 count = 0;

            TRecord &Add(TRecord::Kind kind, qint64 at)
            {
                TRecord &r = chunk.records.emplace_back();
                r.kind = kind;
                r.count = at;
                return r;
            }
            bool Stopped() const { return run.Stopping(); }
            bool Counted(qint64 at)
            {
                // The chunk so far is handed over once it is full: at most one entry late.
                if (chunk.records.size() >= kChunkRecords || count - chunkStart >= kChunkEntries) {
                    chunk.endCount = count;
                    run.Hand(pos, chunk);
                    chunkStart = count;
                }
                count = at;
                return true;
            }
            void Subfolder(qint64 at, QByteArrayView name) { Add(TRecord::rkSubfolder, at).name = name.toByteArray(); }
            bool Hit(qint64 at, TDirListing &listing, bool isFolder, const QByteArray *otherFolder,
                     std::shared_ptr<TCollectedLines> lines)
            {
                TRecord &r = Add(TRecord::rkHit, at);
                r.isFolder = isFolder;
                r.lines = std::move(lines);
                r.name = listing.Name().toByteArray();
                if (otherFolder) {
                    r.memberFolder = *otherFolder;
                    r.ownFolder = true;
                }
                if (run.m_setup.wantsSizeAndTime) {
                    r.size = isFolder ? 0 : listing.Size();
                    r.mtimeMs = listing.MTimeMs();
                }
                return true;
            }
            bool Member(qint64 at, const TMemberEntry &member, std::shared_ptr<TCollectedLines> lines)
            {
                TRecord &r = Add(TRecord::rkHit, at);
                r.lines = std::move(lines);
                r.name = member.name;
                r.memberFolder = member.folder;
                r.ownFolder = true;
                r.member = std::make_shared<const TEntryLocation>(*member.location);
                r.size = member.size;
                r.mtimeMs = member.mtimeMs;
                // A large archive hands its members over as it goes, not all at its end.
                if (chunk.records.size() >= kChunkRecords) {
                    chunk.endCount = count;
                    run.Hand(pos, chunk);
                    chunkStart = count;
                }
                return true;
            }
            void Error(qint64 at, std::exception_ptr error) { Add(TRecord::rkError, at).error = std::move(error); }
        } out{*this, pos, {}};
        const TLogDivert divert = [&out](TLogLevel level, const QString &message, const TSkippedEntry *skipped) {
            TRecord &r = out.Add(TRecord::rkLog, out.count);
            r.level = level;
            r.message = message;
            if (skipped)
                r.skipped = std::make_unique<TSkippedEntry>(*skipped);
        };
        SetThreadLogDivert(&divert);
        ListFolder(folder, pos < m_starts, base, test, m_setup, out);
        SetThreadLogDivert(nullptr);
        out.chunk.endCount = out.count;
        out.chunk.last = true;
        Hand(pos, out.chunk);
    }

    // Hands a chunk to the folder's slot; a folder that is not being replayed waits while its
    // slot is full.
    void Hand(size_t pos, TChunk &chunk)
    {
        TSlot &slot = m_slots[pos % m_window];
        {
            std::unique_lock lock(m_mutex);
            m_workCv.wait(lock, [&] { return m_abort || pos == m_committed || slot.chunks.size() < kMaxChunks; });
            slot.chunks.push_back(std::move(chunk));
        }
        m_commitCv.notify_one();
        chunk = TChunk();
        chunk.records.reserve(16);
    }

    // --- The committing thread ---

    // Asks the sink at one of the walk's points; false (or the cancel flag) stops the run.
    bool Go(bool goOn)
    {
        if (!goOn || (m_setup.cancel && m_setup.cancel->load(std::memory_order_relaxed)))
            m_stopped = true;
        return !m_stopped;
    }

    // The next chunk of the folder being replayed. A cancel from outside needs no wake-up
    // here: the worker of this folder tests the flag between entries and between the blocks
    // of a file, and then hands over its last chunk at once.
    bool NextChunk(TSlot &slot, TChunk &chunk)
    {
        std::unique_lock lock(m_mutex);
        m_commitCv.wait(lock, [&] { return !slot.chunks.empty(); });
        chunk = std::move(slot.chunks.front());
        slot.chunks.pop_front();
        lock.unlock();
        m_workCv.notify_all(); // room in the slot
        return true;
    }

    // The sink's message points between entry counts from+1 and to, as the one-thread walk
    // passes them (before every tenth counted entry).
    bool CountTo(qint64 &counted, qint64 to)
    {
        while (counted < to) {
            ++counted;
            if (counted % 10 == 0 && !Go(m_sink.ProcessMessages()))
                return false;
        }
        return true;
    }

    bool Commit(qint64 &hits)
    {
        std::vector<QByteArray> subfolders;
        for (size_t p = 0;; ++p) {
            {
                const std::lock_guard lock(m_mutex);
                if (p >= m_queue.size()) {
                    m_done = true;
                    break;
                }
            }
            m_workCv.notify_all();
            // Only this thread appends to the queue, so reading it needs no lock. The folder is
            // copied (a shared reference, no bytes): the subfolders this folder adds between
            // its chunks may move the queue's storage.
            const QByteArray folder = m_queue[p];
            if (!Go(m_sink.FolderStarted(folder)))
                return true;
            if (m_inPlace) {
                const size_t queued = m_queue.size();
                if (m_readAhead)
                    m_readAhead->Enter(0, p);
                if (!ListInPlace(p, folder, hits))
                    return true;
                if (m_readAhead) {
                    if (m_queue.size() > queued)
                        m_readAhead->Queued(std::vector<QByteArray>(m_queue.begin() + qsizetype(queued), m_queue.end()));
                    m_readAhead->Committed(p + 1);
                }
                if (!FolderDone(p))
                    return true;
                continue;
            }
            TSlot &slot = m_slots[p % m_window];
            qint64 counted = 0;
            TChunk chunk;
            do {
                if (!NextChunk(slot, chunk))
                    return true;
                for (TRecord &r : chunk.records) {
                    if (!CountTo(counted, r.count) || !Go(true))
                        return true;
                    switch (r.kind) {
                    case TRecord::rkSubfolder: {
                        QByteArray sub;
                        sub.reserve(folder.size() + r.name.size() + 1);
                        sub.append(folder).append(r.name).append('/');
                        subfolders.push_back(std::move(sub));
                        break;
                    }
                    case TRecord::rkLog:
                        if (r.skipped)
                            WriteSkipped(r.level, r.message, *r.skipped);
                        else
                            WriteLog(r.level, r.message);
                        break;
                    case TRecord::rkError: std::rethrow_exception(r.error);
                    case TRecord::rkHit: {
                        ++hits;
                        const THitEntry entry(r.name, r.size, r.mtimeMs);
                        const QByteArray &hitFolder = r.ownFolder ? r.memberFolder : folder;
                        if (!Go(m_sink.Hit(TSearchHit{entry, hitFolder, r.isFolder, r.lines, std::move(r.member)})))
                            return true;
                        break;
                    }
                    }
                }
                if (!CountTo(counted, chunk.endCount))
                    return true;
                if (!subfolders.empty()) {
                    if (m_readAhead)
                        m_readAhead->Queued(subfolders);
                    {
                        const std::lock_guard lock(m_mutex);
                        for (QByteArray &s : subfolders) {
                            m_queue.push_back(std::move(s));
                            m_bases.push_back(m_bases[p]);
                        }
                    }
                    subfolders.clear();
                    m_workCv.notify_all();
                }
            } while (!chunk.last);
            {
                const std::lock_guard lock(m_mutex);
                m_committed = p + 1;
            }
            if (m_readAhead)
                m_readAhead->Committed(p + 1);
            m_workCv.notify_all();
            if (!FolderDone(p))
                return true;
        }
        return m_stopped;
    }

    // The sink's points after queue position p is done.
    bool FolderDone(size_t p)
    {
        if (!Go(m_sink.FolderDone(qsizetype(p), qsizetype(m_queue.size()))))
            return false;
        return p % 5 != 0 || Go(m_sink.ProcessMessages());
    }

    // With no workers the committing thread lists the folder itself and calls the sink as it
    // goes: a hit is read from the listing (size and time only when the sink asks), a log
    // line is written where it falls, an error leaves at once. Returns false when stopped.
    bool ListInPlace(size_t p, const QByteArray &folder, qint64 &hits)
    {
        struct TDirect {
            TParallelRun &run;
            const QByteArray &folder;
            qsizetype base;
            qint64 &hits;

            bool Stopped() { return !run.Go(true); }
            bool Counted(qint64 count) { return count % 10 != 0 || run.Go(run.m_sink.ProcessMessages()); }
            void Subfolder(qint64, QByteArrayView name)
            {
                // No worker reads the queue, so it grows here without a lock.
                QByteArray sub;
                sub.reserve(folder.size() + name.size() + 1);
                sub.append(folder).append(name).append('/');
                run.m_queue.push_back(std::move(sub));
                run.m_bases.push_back(base);
            }
            bool Hit(qint64, TDirListing &listing, bool isFolder, const QByteArray *otherFolder,
                     std::shared_ptr<TCollectedLines> lines)
            {
                ++hits;
                const THitEntry entry(listing);
                return run.Go(
                    run.m_sink.Hit(TSearchHit{entry, otherFolder ? *otherFolder : folder, isFolder, std::move(lines)}));
            }
            bool Member(qint64, const TMemberEntry &member, std::shared_ptr<TCollectedLines> lines)
            {
                ++hits;
                const THitEntry entry(member.name, member.size, member.mtimeMs);
                return run.Go(run.m_sink.Hit(TSearchHit{entry, member.folder, false, std::move(lines),
                                                        std::make_shared<const TEntryLocation>(*member.location)}));
            }
            [[noreturn]] void Error(qint64, std::exception_ptr error) { std::rethrow_exception(error); }
        } out{*this, folder, m_bases[p], hits};
        ListFolder(folder, p < m_starts, m_bases[p], *m_inPlace, m_setup, out);
        return !m_stopped;
    }

    const TParallelWalkSetup &m_setup;
    std::vector<QByteArray> &m_queue;
    TSearchSink &m_sink;
    const size_t m_window;
    std::vector<TSlot> m_slots;
    std::unique_ptr<TReadAhead> m_readAhead;
    std::vector<std::thread> m_workers;
    std::unique_ptr<TEntryTest> m_inPlace; // the entry test when the run has no workers
    const size_t m_starts;                 // the first queue positions are the start paths
    std::vector<qsizetype> m_bases;        // per queue position: the length of its start folder

    std::mutex m_mutex;
    std::condition_variable m_workCv;   // workers: a folder to take, room in a slot, the end
    std::condition_variable m_commitCv; // the committing thread: a chunk arrived
    size_t m_dispatched = 0;            // folders handed to workers (queue positions)
    size_t m_committed = 0;             // folders replayed to the end
    bool m_done = false;                // the queue is exhausted
    std::atomic<bool> m_abort = false;
    bool m_stopped = false; // committing thread only
};

} // namespace

bool ParallelWalk(const TParallelWalkSetup &setup, std::vector<QByteArray> &queue, TSearchSink &sink, qint64 &hits)
{
    // On the heap: each run's mutex and slots are fresh memory, never a reused stack frame.
    const auto run = std::make_unique<TParallelRun>(setup, queue, sink);
    return run->Run(hits);
}
