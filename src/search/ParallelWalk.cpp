#include "search/ParallelWalk.h"

#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "support/Log.h"

#include <condition_variable>
#include <deque>
#include <exception>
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
    qint64 size = 0;
    qint64 mtimeMs = 0;
    QString message; // a log line
    std::exception_ptr error;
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

inline bool IsDotOrDotDot(QByteArrayView name)
{
    return (name.size() == 1 && name[0] == '.') || (name.size() == 2 && name[0] == '.' && name[1] == '.');
}

class TParallelRun {
public:
    TParallelRun(const TParallelWalkSetup &setup, std::vector<QByteArray> &queue, TSearchSink &sink)
        : m_setup(setup), m_queue(queue), m_sink(sink),
          m_window(size_t(64 + 16 * setup.threads)), m_slots(m_window)
    {
    }

    ~TParallelRun() { StopWorkers(); }

    bool Run(qint64 &hits)
    {
        for (int i = 0; i < m_setup.threads; ++i)
            m_workers.emplace_back([this] { Work(); });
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
    }

    // --- Workers ---

    void Work()
    {
        std::unique_ptr<TEntryTest> test = m_setup.makeTest([this] { return Stopping(); });
        for (;;) {
            size_t pos = 0;
            QByteArray folder;
            {
                std::unique_lock lock(m_mutex);
                m_workCv.wait(lock, [&] {
                    return m_abort || m_done || (m_dispatched < m_queue.size() && m_dispatched < m_committed + m_window);
                });
                if (m_abort || m_done)
                    return;
                pos = m_dispatched++;
                folder = m_queue[pos];
            }
            ListFolder(pos, folder, *test);
        }
    }

    // The one-thread walk's SearchDirectory, recording instead of calling the sink.
    void ListFolder(size_t pos, const QByteArray &folder, TEntryTest &test)
    {
        TChunk chunk;
        qint64 count = 0;
        const TLogDivert divert = [&](TLogLevel level, const QString &message) {
            TRecord r;
            r.kind = TRecord::rkLog;
            r.level = level;
            r.count = count;
            r.message = message;
            chunk.records.push_back(std::move(r));
        };
        SetThreadLogDivert(&divert);
        TDirListing listing;
        qint64 chunkStart = 0;
        if (listing.Open(folder)) {
            while (!Stopping() && listing.Next()) {
                const bool isFolder = listing.IsFolder();
                if (isFolder && !m_setup.includeSubdirs)
                    continue;
                ++count;
                if (isFolder) {
                    const QByteArrayView name = listing.Name();
                    if (IsDotOrDotDot(name))
                        continue;
                    bool excluded = false;
                    try {
                        excluded = test.Excluded(name);
                    } catch (...) {
                        TRecord r;
                        r.kind = TRecord::rkError;
                        r.count = count;
                        r.error = std::current_exception();
                        chunk.records.push_back(std::move(r));
                        break; // the walk ends here, as at an invalid name mask
                    }
                    if (excluded)
                        continue; // neither listed nor entered
                    if (!listing.IsLink()) {
                        TRecord r;
                        r.kind = TRecord::rkSubfolder;
                        r.count = count;
                        r.name = name.toByteArray();
                        chunk.records.push_back(std::move(r));
                    }
                    if (!m_setup.foldersAreCandidates)
                        continue;
                }
                bool matches = false;
                try {
                    matches = test.EntryMatches(listing, folder);
                } catch (...) {
                    TRecord r;
                    r.kind = TRecord::rkError;
                    r.count = count;
                    r.error = std::current_exception();
                    chunk.records.push_back(std::move(r));
                    break; // the walk ends here: nothing after it counts
                }
                if (matches) {
                    TRecord r;
                    r.kind = TRecord::rkHit;
                    r.isFolder = isFolder;
                    r.count = count;
                    r.name = listing.Name().toByteArray();
                    if (m_setup.wantsSizeAndTime) {
                        r.size = isFolder ? 0 : listing.Size();
                        r.mtimeMs = listing.MTimeMs();
                    }
                    chunk.records.push_back(std::move(r));
                }
                if (chunk.records.size() >= kChunkRecords || count - chunkStart >= kChunkEntries) {
                    chunk.endCount = count;
                    Hand(pos, chunk);
                    chunkStart = count;
                }
            }
        }
        SetThreadLogDivert(nullptr);
        chunk.endCount = count;
        chunk.last = true;
        Hand(pos, chunk);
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
                    case TRecord::rkLog: WriteLog(r.level, r.message); break;
                    case TRecord::rkError: std::rethrow_exception(r.error);
                    case TRecord::rkHit: {
                        ++hits;
                        const THitEntry entry(r.name, r.size, r.mtimeMs);
                        if (!Go(m_sink.Hit(TSearchHit{entry, folder, r.isFolder})))
                            return true;
                        break;
                    }
                    }
                }
                if (!CountTo(counted, chunk.endCount))
                    return true;
                if (!subfolders.empty()) {
                    {
                        const std::lock_guard lock(m_mutex);
                        for (QByteArray &s : subfolders)
                            m_queue.push_back(std::move(s));
                    }
                    subfolders.clear();
                    m_workCv.notify_all();
                }
            } while (!chunk.last);
            {
                const std::lock_guard lock(m_mutex);
                m_committed = p + 1;
            }
            m_workCv.notify_all();
            if (!Go(m_sink.FolderDone(qsizetype(p), qsizetype(m_queue.size()))))
                return true;
            if (p % 5 == 0 && !Go(m_sink.ProcessMessages()))
                return true;
        }
        return m_stopped;
    }

    const TParallelWalkSetup &m_setup;
    std::vector<QByteArray> &m_queue;
    TSearchSink &m_sink;
    const size_t m_window;
    std::vector<TSlot> m_slots;
    std::vector<std::thread> m_workers;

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
