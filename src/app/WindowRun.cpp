/*
 * Runs the search engine on a background thread and hands its output to the window thread in
 * batches. TSink runs on that thread: it builds each result row and records progress into the
 * shared m_pending under m_mutex. Take, on the window thread, swaps that state out and wakes a
 * sink that is waiting for room. RunWhileResponsive owns one TWindowRun, polls it every frame from
 * a local event loop, and quits once a taken progress reports finished. The destructor cancels and
 * then joins, so the thread never outlives its object.
 */
#include "app/WindowRun.h"

#include "support/Errors.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>

namespace {
// The list and the status bar take what the run found at most once a frame.
constexpr int kFrameMs = 16;
} // namespace

// Runs on the run thread: every sink call of RunSearch comes from there.
class TWindowRun::TSink : public TSearchSink {
public:
    explicit TSink(TWindowRun &run) : m_run(run) {}

    // Returning false tells the engine to stop; the row is built before locking to keep the lock
    // short.
    bool Hit(const TSearchHit &hit) override
    {
        // The texts are made here, off the window's thread.
        ResultEntry row = m_texts.Make(hit.entry.Name().toByteArray(), hit.folder, hit.isFolder,
                                       hit.entry.MTimeMs(), hit.isFolder ? 0 : hit.entry.Size());
        std::unique_lock lock(m_run.m_mutex);
        // With a cap of 64 and 64 rows pending, the sink blocks until Take empties the list or
        // Cancel wakes it.
        m_run.m_room.wait(lock, [this] {
            return m_run.m_pending.rows.size() < m_run.m_cap || m_run.m_cancel.load(std::memory_order_relaxed);
        });
        m_run.m_pending.rows.push_back(std::move(row));
        return !m_run.m_cancel.load(std::memory_order_relaxed);
    }
    bool Started(qsizetype queueLength) override
    {
        const std::lock_guard lock(m_run.m_mutex);
        m_run.m_pending.startFolders = queueLength;
        return !m_run.m_cancel.load(std::memory_order_relaxed);
    }
    bool FolderStarted(const QByteArray &folder) override
    {
        const std::lock_guard lock(m_run.m_mutex);
        m_run.m_pending.folder = folder;
        m_run.m_pending.folderChanged = true;
        return !m_run.m_cancel.load(std::memory_order_relaxed);
    }
    // Reads only the atomic flag, so no lock is needed.
    bool ProcessMessages() override { return !m_run.m_cancel.load(std::memory_order_relaxed); }
    void Skipped(const TSkippedEntry &entry) override
    {
        const std::lock_guard lock(m_run.m_mutex);
        m_run.m_pending.skipped.push_back(entry);
    }
    bool FolderDone(qsizetype position, qsizetype queueLength) override
    {
        const std::lock_guard lock(m_run.m_mutex);
        m_run.m_pending.position = position;
        m_run.m_pending.queueLength = queueLength;
        return !m_run.m_cancel.load(std::memory_order_relaxed);
    }

private:
    TWindowRun &m_run;
    TRowTexts m_texts;
};

TWindowRun::TWindowRun(const TSearchCriteria &criteria, const TEncodingContext &encodings, int threads,
                       std::function<void()> onFinished)
    : m_criteria(criteria), m_encodings(encodings), m_threads(threads), m_onFinished(std::move(onFinished))
{
}

// Cancelling first wakes a sink blocked waiting for room, otherwise the join could wait forever.
TWindowRun::~TWindowRun()
{
    Cancel();
    Join();
}

void TWindowRun::Start()
{
    // Start is called once per object; assigning over a thread that is still joinable would
    // terminate the program.
    m_thread = std::thread([this] { Run(); });
}

void TWindowRun::Cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        // Setting the flag under the mutex keeps a sink that is between its predicate check and
        // its wait from missing the notify.
        m_cancel = true;
    }
    m_room.notify_all();
}

void TWindowRun::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

TWindowRun::TProgress TWindowRun::Take(std::vector<ResultEntry> &rows)
{
    TProgress taken;
    rows.clear();
    {
        const std::lock_guard lock(m_mutex);
        // The cap only grows: 64 pending rows at a cap of 64 raise it to 128, and the next full
        // batch raises it to 256.
        m_cap = std::max(m_cap, 2 * m_pending.rows.size());
        taken = std::move(m_pending);
        m_pending = TProgress();
        // The caller's emptied list is where the run puts the next rows: no batch is made and
        // grown anew.
        m_pending.rows.swap(rows);
        rows.swap(taken.rows);
    }
    m_room.notify_all();
    return taken;
}

void TWindowRun::Run()
{
    QString error;
    try {
        TSink sink(*this);
        // Passing the flag itself lets every engine thread see a cancel without going through the
        // sink.
        RunSearch(m_criteria, m_encodings, sink, nullptr, m_threads, &m_cancel);
    } catch (const EZolvError &e) {
        error = e.Message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    {
        const std::lock_guard lock(m_mutex);
        // Finished is set only after RunSearch has returned, so no rows can follow it; the error
        // string stays null when nothing was thrown.
        m_pending.finished = true;
        m_pending.error = error;
    }
    // Called after the flag is stored, so the take it queues is sure to see the end.
    if (m_onFinished)
        m_onFinished();
}

QString RunWhileResponsive(const TSearchCriteria &criteria, const TEncodingContext &encodings, int threads, const std::function<bool()> &cancelled,
                           const std::function<void(const TWindowRun::TProgress &, std::vector<ResultEntry> &)> &took,
                           QAction *cancelAction)
{
    QEventLoop loop;
    QTimer frame;
    frame.setInterval(kFrameMs);
    std::function<void()> takeFound;
    // The callback runs on the run thread; the queued call moves the final take onto the loop's
    // thread.
    TWindowRun run(criteria, encodings, threads, [&loop, &takeFound] {
        // From the run thread: the end is taken at once, not at the next frame.
        QMetaObject::invokeMethod(&loop, [&takeFound] { takeFound(); }, Qt::QueuedConnection);
    });
    QString error;
    bool finished = false;
    std::vector<ResultEntry> rows;
    takeFound = [&] {
        // A frame tick or a queued call can arrive after the end, and this guard makes it a no-op.
        if (finished)
            return;
        if (cancelled())
            run.Cancel();
        const TWindowRun::TProgress p = run.Take(rows);
        took(p, rows);
        // The loop quits only after took has received the final batch.
        if (p.finished) {
            finished = true;
            error = p.error;
            loop.quit();
        }
    };
    QObject::connect(&frame, &QTimer::timeout, &loop, [&takeFound] { takeFound(); });
    // Its own handler, connected before, has set what Cancelled reads.
    QObject::connect(cancelAction, &QAction::triggered, &loop, [&takeFound] { takeFound(); });
    run.Start();
    frame.start();
    loop.exec();
    frame.stop();
    // The run thread has already reported finished, so the join waits only for it to return.
    run.Join();
    return error;
}
