#pragma once
// Reading ahead of a search's matching threads while the files are not in memory.
//
// The matching threads read each file when they come to it, so a run has no more reads in
// flight than it has threads: right for the cores, too few for a solid-state or network disk
// and its first search of the day. The read-ahead follows the walk's queue in walk order,
// lists the folders itself, picks the files the matching threads will open (the entry test
// without its content step) and has them read into the system's page cache by threads of its
// own, as many at once as the storage likes. The matching threads then find their bytes in
// memory and read them as ever; nothing they report changes, only when.
//
// It costs nothing while the data is in memory: it starts only when a matching thread's read
// would wait for the storage (its watch is told, platform/RegularFile.h), and sleeps again
// when the files ahead prove to be in memory already. It never reads ahead of a file a
// matching thread has already opened, holds a bounded number of bytes read and not yet
// reached, and reads at most the first part of a large file (the system's own sequential
// read-ahead serves the rest).
#include "platform/RegularFile.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TDirListing;
class TEntryTest;

struct TReadAheadSetup {
    int depth = 0;          // reads in flight; 0 reads nothing ahead
    // A rotating disk: a folder's files are read in the order of their inodes, and no more
    // than depth reads wait for the disk at once, the matching threads' own included.
    bool diskOrder = false;
    int workers = 1;        // matching threads, one watch each
    qint64 aheadBytes = qint64(256) << 20; // most bytes read and not yet reached
    qint64 fileBytes = qint64(8) << 20;    // most bytes read ahead of one file
    // The entry test without its content step: the files it passes are the ones the matching
    // threads open. Made once, on the read-ahead's listing thread.
    std::function<std::unique_ptr<TEntryTest>()> makeTest;
    // Told of every file read into memory, from the reading thread (tests watch the order).
    std::function<void(const QByteArray &folder, const QByteArray &name)> onRead;
};

class TReadAhead {
public:
    explicit TReadAhead(TReadAheadSetup setup);
    ~TReadAhead();
    TReadAhead(const TReadAhead &) = delete;
    TReadAhead &operator=(const TReadAhead &) = delete;

    // The walk's queue grew by these folders (in queue order; from one thread).
    void Queued(const std::vector<QByteArray> &folders);
    // Every folder before queue position pos is done.
    void Committed(size_t pos);
    // Matching thread `worker` takes the folder at queue position pos. Called in queue order,
    // before the next folder is handed out.
    void Enter(int worker, size_t pos);
    // The watch matching thread `worker` sets on itself (SetThreadReadWatch).
    TReadWatch *Watch(int worker);
    // Ends the reading threads (also done by the destructor).
    void Stop();

    // Files read into memory so far (for tests: whether it ran at all).
    qint64 FilesRead() const { return m_filesRead.load(std::memory_order_relaxed); }

private:
    struct TJob {
        QByteArray name;
        quint64 inode = 0;
        qint64 bytes = 0; // read into memory and not yet reached
    };
    struct TFolder;
    struct TPlan;
    class TWatch;

    void Wake();
    // A turn at a rotating disk (diskOrder only).
    void AcquireDisk();
    void ReleaseDisk();
    void ListLoop();
    void ReadLoop();
    bool ListFolder(size_t pos, const QByteArray &path, TEntryTest &test);
    // Gives the reading threads a plan once there is room; false when the walk is past it.
    bool Hand(std::shared_ptr<TPlan> plan);
    size_t Progress(const TPlan &plan) const;
    void Reclaim();
    bool Take(std::shared_ptr<TPlan> &plan, size_t &index);
    // Brings the start of the file into memory (bytes: how many were read).
    enum class TFound { Read, InMemory, Nothing };
    TFound ReadJob(const TPlan &plan, const TJob &job, qint64 &bytes);

    const TReadAheadSetup m_setup;
    std::vector<std::unique_ptr<TWatch>> m_watches;
    std::atomic<bool> m_active{false}; // reading ahead (else asleep until a read would wait)
    std::atomic<qint64> m_filesRead{0};

    std::mutex m_mutex;
    std::condition_variable m_listCv; // the listing threads: a folder, the end
    std::condition_variable m_roomCv; // a listing thread: room for more jobs, the end
    std::condition_variable m_readCv; // the reading threads: a job, the end
    bool m_started = false;
    bool m_stop = false;
    std::atomic<bool> m_stopping{false}; // m_stop, for a listing in progress
    bool m_broken = false;          // the entry test failed: the walk stops there anyway
    std::deque<QByteArray> m_queue; // queued folders from position m_listCursor on
    size_t m_listCursor = 0;        // the next folder to list
    size_t m_committed = 0;
    size_t m_enteredEnd = 0;               // one past the last folder a matching thread took
    std::deque<std::shared_ptr<TPlan>> m_plans; // listed folders with files to read, in queue order
    size_t m_waiting = 0;                  // jobs listed and not yet taken
    qint64 m_aheadBytes = 0;               // bytes read and not yet reached
    int m_warmStreak = 0;                  // files found in memory one after another
    std::vector<std::thread> m_threads;
    std::mutex m_diskMutex;
    std::condition_variable m_diskCv;
    int m_diskTurns = 0; // reads waiting for a rotating disk
};
