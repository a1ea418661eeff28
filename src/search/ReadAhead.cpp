#include "search/ReadAhead.h"

#include "platform/DirListing.h"
#include "platform/RegularFile.h"
#include "search/EntryTest.h"
#include "support/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The listing threads stay this far ahead of the reading threads and no further.
constexpr size_t kMaxWaitingJobs = 4096;
constexpr size_t kMaxPlans = 512;
constexpr size_t kPlanJobs = 512;
// This many files in a row found in memory already: the data ahead is warm, the read-ahead
// sleeps until a matching thread's read would wait again.
constexpr int kWarmStreak = 64;

// A read of bytes in memory ends within this time; one from a disk, even a fast one, does not.
// Asking the system first (a read that must not wait) would start a small read of its own
// when the bytes are not there: two requests for one file.
constexpr auto kMemoryTime = std::chrono::microseconds(15);
} // namespace

// A listed folder, open for the reading threads.
struct TReadAhead::TFolder {
    size_t pos = 0;
    QByteArray path;
    int fd = -1;

    ~TFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Files of a folder the matching thread will open, in listing order: a large folder comes in
// several plans, so reading begins before its listing ends.
struct TReadAhead::TPlan {
    std::shared_ptr<const TFolder> folder;
    size_t first = 0; // the listing's count of such files before jobs[0]
    std::vector<TJob> jobs;
    std::vector<quint32> order; // the order the jobs are read in
    size_t next = 0;            // into order: the next job to take
    size_t reclaimed = 0;       // jobs before this one have been reached by the matching thread
};

// A matching thread's watch: the folder it is in and how many files of it it has opened.
class TReadAhead::TWatch : public TReadWatch {
public:
    explicit TWatch(TReadAhead &owner) : m_owner(owner) {}

    void Enter(size_t pos)
    {
        opened.store(0, std::memory_order_relaxed);
        this->pos.store(pos, std::memory_order_release);
    }
    void FileOpened() override { opened.store(opened.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    void WouldBlock() override
    {
        if (!m_owner.m_active.load(std::memory_order_relaxed))
            m_owner.Wake();
        if (m_owner.m_setup.diskOrder)
            m_owner.AcquireDisk();
    }
    void ReadDone() override
    {
        if (m_owner.m_setup.diskOrder)
            m_owner.ReleaseDisk();
    }

    std::atomic<size_t> pos{SIZE_MAX};
    std::atomic<size_t> opened{0};

private:
    TReadAhead &m_owner;
};

TReadAhead::TReadAhead(TReadAheadSetup setup) : m_setup(std::move(setup))
{
    for (int i = 0; i < m_setup.workers; ++i)
        m_watches.push_back(std::make_unique<TWatch>(*this));
}

TReadAhead::~TReadAhead() { Stop(); }

void TReadAhead::Stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_stopping.store(true, std::memory_order_relaxed);
    }
    m_listCv.notify_all();
    m_roomCv.notify_all();
    m_readCv.notify_all();
    for (std::thread &t : m_threads)
        t.join();
    m_threads.clear();
}

TReadWatch *TReadAhead::Watch(int worker) { return m_watches[size_t(worker)].get(); }

void TReadAhead::Queued(const std::vector<QByteArray> &folders)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.insert(m_queue.end(), folders.begin(), folders.end());
    }
    m_listCv.notify_one();
}

void TReadAhead::Committed(size_t pos)
{
    const std::lock_guard lock(m_mutex);
    m_committed = pos;
    // Folders the walk has finished before the listing came to them are never listed.
    if (m_listCursor < pos) {
        const size_t drop = std::min(pos - m_listCursor, m_queue.size());
        m_queue.erase(m_queue.begin(), m_queue.begin() + qsizetype(drop));
        m_listCursor += drop;
    }
}

void TReadAhead::Enter(int worker, size_t pos)
{
    m_watches[size_t(worker)]->Enter(pos);
    const std::lock_guard lock(m_mutex);
    m_enteredEnd = std::max(m_enteredEnd, pos + 1);
}

void TReadAhead::Wake()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stop || m_broken)
            return;
        m_active.store(true, std::memory_order_relaxed);
        m_warmStreak = 0;
        if (!m_started) {
            m_started = true;
            // Folders are listed a few at once too: a cold folder is a read of its own. On a
            // rotating disk one at a time, in walk order.
            for (int i = m_setup.diskOrder ? 1 : std::max(1, m_setup.depth / 4); i > 0; --i)
                m_threads.emplace_back([this] { ListLoop(); });
            for (int i = 0; i < m_setup.depth; ++i)
                m_threads.emplace_back([this] { ReadLoop(); });
        }
    }
    m_listCv.notify_all();
    m_roomCv.notify_all();
    m_readCv.notify_all();
}

void TReadAhead::AcquireDisk()
{
    std::unique_lock lock(m_diskMutex);
    m_diskCv.wait(lock, [&] { return m_diskTurns < m_setup.depth; });
    ++m_diskTurns;
}

void TReadAhead::ReleaseDisk()
{
    {
        const std::lock_guard lock(m_diskMutex);
        --m_diskTurns;
    }
    m_diskCv.notify_one();
}

// --- Listing ---

void TReadAhead::ListLoop()
{
    // Nothing the listing meets is the run's to report: the matching threads report it.
    const TLogDivert silence = [](TLogLevel, const QString &, const TSkippedEntry *) {};
    SetThreadLogDivert(&silence);
    std::unique_ptr<TEntryTest> test;
    try {
        test = m_setup.makeTest();
    } catch (...) {
    }
    for (;;) {
        size_t pos = 0;
        QByteArray folder;
        {
            std::unique_lock lock(m_mutex);
            m_listCv.wait(lock, [&] {
                return m_stop || m_broken || (m_active.load(std::memory_order_relaxed) && !m_queue.empty());
            });
            if (m_stop || m_broken)
                break;
            pos = m_listCursor++;
            folder = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!test || !ListFolder(pos, folder, *test)) {
            const std::lock_guard lock(m_mutex);
            m_broken = true;
            m_active.store(false, std::memory_order_relaxed);
            break;
        }
    }
    SetThreadLogDivert(nullptr);
}

bool TReadAhead::Hand(std::shared_ptr<TPlan> plan)
{
    if (m_setup.diskOrder)
        std::stable_sort(plan->order.begin(), plan->order.end(),
                         [&](quint32 a, quint32 b) { return plan->jobs[a].inode < plan->jobs[b].inode; });
    std::unique_lock lock(m_mutex);
    while (!m_stop && (m_waiting >= kMaxWaitingJobs || m_plans.size() >= kMaxPlans)) {
        // Far enough ahead: look again when the matching threads may have moved on (or,
        // asleep, when a read would wait again).
        if (m_active.load(std::memory_order_relaxed))
            m_roomCv.wait_for(lock, std::chrono::milliseconds(5));
        else
            m_roomCv.wait(lock);
        Reclaim();
    }
    if (m_stop || plan->folder->pos < m_committed)
        return false; // the walk has finished the folder already
    m_waiting += plan->jobs.size();
    // In walk order: the listing threads finish their folders in any order.
    auto at = m_plans.end();
    while (at != m_plans.begin() && (*(at - 1))->folder->pos > plan->folder->pos)
        --at;
    const size_t jobs = plan->jobs.size();
    m_plans.insert(at, std::move(plan));
    lock.unlock();
    // Each wake-up costs a switch: as many readers as there are new jobs.
    for (size_t i = std::min(jobs, size_t(m_setup.depth)); i > 0; --i)
        m_readCv.notify_one();
    return true;
}

// Hands the reading threads the files of the folder the matching thread will open: those the
// entry test passes that are regular files or whose look through links finds no other kind
// (the content test's rule). False when the entry test fails.
bool TReadAhead::ListFolder(size_t pos, const QByteArray &path, TEntryTest &test)
{
    TDirListing listing;
    if (!listing.Open(path))
        return true;
    auto folder = std::make_shared<TFolder>();
    folder->pos = pos;
    folder->path = path;
    folder->fd = ::fcntl(listing.DirFd(), F_DUPFD_CLOEXEC, 0);
    if (folder->fd < 0)
        return true;
    size_t count = 0;
    auto plan = std::make_shared<TPlan>();
    plan->folder = folder;
    const auto hand = [&] {
        plan->order.resize(plan->jobs.size());
        std::iota(plan->order.begin(), plan->order.end(), 0u);
        const bool goOn = plan->jobs.empty() || Hand(std::move(plan));
        plan = std::make_shared<TPlan>();
        plan->folder = folder;
        plan->first = count;
        return goOn;
    };
    while (listing.Next()) {
        if (listing.IsFolder())
            continue;
        bool passes = false;
        try {
            passes = test.EntryMatches(listing, path);
        } catch (...) {
            return false;
        }
        if (!passes)
            continue;
        if (!listing.IsKnownRegularFile()) {
            struct stat st;
            if (::fstatat(folder->fd, listing.Name().data(), &st, 0) == 0 && !S_ISREG(st.st_mode))
                continue;
        }
        plan->jobs.push_back(TJob{listing.Name().toByteArray(), listing.Inode(), 0});
        ++count;
        if (plan->jobs.size() >= kPlanJobs && !hand())
            return true;
    }
    hand();
    return true;
}

// --- Reading ---

// How many files of the plan the matching threads have passed: all of a folder they have
// left, none of one they have not come to.
size_t TReadAhead::Progress(const TPlan &plan) const
{
    const size_t pos = plan.folder->pos;
    if (pos < m_committed)
        return plan.jobs.size();
    for (const auto &w : m_watches) {
        if (w->pos.load(std::memory_order_acquire) == pos) {
            const size_t opened = w->opened.load(std::memory_order_acquire);
            return opened <= plan.first ? 0 : std::min(plan.jobs.size(), opened - plan.first);
        }
    }
    return pos < m_enteredEnd ? plan.jobs.size() : 0;
}

void TReadAhead::Reclaim()
{
    for (auto it = m_plans.begin(); it != m_plans.end();) {
        TPlan &plan = **it;
        const size_t progress = Progress(plan);
        for (; plan.reclaimed < progress; ++plan.reclaimed) {
            m_aheadBytes -= plan.jobs[plan.reclaimed].bytes;
            plan.jobs[plan.reclaimed].bytes = 0;
        }
        if (plan.reclaimed == plan.jobs.size()) {
            m_waiting -= plan.order.size() - plan.next;
            plan.next = plan.order.size();
            it = m_plans.erase(it);
        } else {
            ++it;
        }
    }
}

bool TReadAhead::Take(std::shared_ptr<TPlan> &plan, size_t &index)
{
    Reclaim();
    for (const std::shared_ptr<TPlan> &p : m_plans) {
        while (p->next < p->order.size()) {
            const size_t i = p->order[p->next++];
            --m_waiting;
            if (i < p->reclaimed)
                continue; // the matching thread has opened it already
            plan = p;
            index = i;
            return true;
        }
    }
    return false;
}

void TReadAhead::ReadLoop()
{
    for (;;) {
        std::shared_ptr<TPlan> plan;
        size_t index = 0;
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                if (m_stop)
                    return;
                if (!m_active.load(std::memory_order_relaxed)) {
                    m_readCv.wait(lock);
                    continue;
                }
                if (m_aheadBytes >= m_setup.aheadBytes) {
                    // Far enough ahead: look again when the matching threads may have moved on.
                    m_readCv.wait_for(lock, std::chrono::milliseconds(5));
                    Reclaim();
                    continue;
                }
                if (Take(plan, index))
                    break;
                m_readCv.wait(lock); // until the listing hands more
            }
        }
        qint64 bytes = 0;
        const TFound found = ReadJob(*plan, plan->jobs[index], bytes);
        if (found == TFound::Read && m_setup.onRead)
            m_setup.onRead(plan->folder->path, plan->jobs[index].name);
        const std::lock_guard lock(m_mutex);
        if (index >= plan->reclaimed) {
            plan->jobs[index].bytes = bytes;
            m_aheadBytes += bytes;
        }
        if (found == TFound::Read) {
            m_warmStreak = 0;
            m_filesRead.fetch_add(1, std::memory_order_relaxed);
        } else if (found == TFound::InMemory && ++m_warmStreak >= kWarmStreak) {
            m_active.store(false, std::memory_order_relaxed);
        }
    }
}

TReadAhead::TFound TReadAhead::ReadJob(const TPlan &plan, const TJob &job, qint64 &bytes)
{
    bytes = 0;
    const int fd = ::openat(plan.folder->fd, job.name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return TFound::Nothing;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        ::close(fd);
        return TFound::Nothing;
    }
    const qint64 want = std::min<qint64>(st.st_size, m_setup.fileBytes);
    if (m_setup.diskOrder)
        AcquireDisk();
    // The whole part is asked for at once; waiting for its last byte then waits for the
    // reads the system made of it, so each reading thread has one file in flight.
    const auto start = std::chrono::steady_clock::now();
    ::posix_fadvise(fd, 0, off_t(want), POSIX_FADV_WILLNEED);
    char c;
    while (::pread(fd, &c, 1, off_t(want - 1)) < 0 && errno == EINTR) {
    }
    const bool inMemory = std::chrono::steady_clock::now() - start < kMemoryTime;
    if (m_setup.diskOrder)
        ReleaseDisk();
    if (inMemory) {
        ::close(fd);
        return TFound::InMemory;
    }
    ::close(fd);
    bytes = want;
    return TFound::Read;
}
