#pragma once
// The main window's search run on a thread of its own. The run thread drives RunSearch (on
// every core) through a sink that makes the rows with their texts there and keeps them until
// the window takes them; the window takes what came once a frame, so its thread stays free for
// input, painting and queued calls while the engine works.
#include "search/ResultList.h"
#include "search/RunSearch.h"
#include "search/SearchCriteria.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QAction;

class TWindowRun {
public:
    // What came since the window last asked.
    struct TProgress {
        std::vector<ResultEntry> rows; // in the run: the rows not yet taken
        qsizetype startFolders = -1;   // the start folders, once the run has built them
        bool folderChanged = false;
        QByteArray folder;          // the folder being listed (status panel 1)
        qsizetype position = -1;    // the last folder done, -1 when none since
        qsizetype queueLength = 0;  // the queue length then
        bool finished = false;      // the run is over; nothing comes after this
        QString error;              // the message of an error that ended the run (null: none)
        std::vector<TSkippedEntry> skipped; // what the run passed over since, in walk order
    };

    // onFinished is called on the run thread when the run is over (to wake the window).
    TWindowRun(const TSearchCriteria &criteria, const TEncodingContext &encodings, int threads,
               std::function<void()> onFinished);
    // Cancels a run still going and waits for its threads.
    ~TWindowRun();
    TWindowRun(const TWindowRun &) = delete;
    TWindowRun &operator=(const TWindowRun &) = delete;

    void Start();
    // Sets the cancel flag every thread of the run tests (between entries and between the
    // blocks of a file).
    void Cancel();
    // Takes the state and, in rows, the rows that came since the last call (window thread).
    // What rows held is dropped and its room goes to the run for the next rows, so the two
    // lists change places at each call instead of being made and grown anew for each batch.
    TProgress Take(std::vector<ResultEntry> &rows);
    // Waits for the run thread (after Take reported the end).
    void Join();

private:
    class TSink;
    void Run();

    const TSearchCriteria m_criteria;
    const TEncodingContext m_encodings;
    const int m_threads;
    std::function<void()> m_onFinished;
    std::atomic<bool> m_cancel = false;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_room; // the window took rows, or the run was cancelled
    TProgress m_pending;
    // Rows the run may keep before it waits for the window: it starts small, so the first
    // rows show (and a cancel of a short run takes effect) within the first frames, and
    // doubles with each batch taken, so a long run is not held up by the frame rate.
    size_t m_cap = 64;
};

// The window's side of a run: the engine runs on its own threads while this thread waits in
// an event loop, free for input (the cancel action, closing, scrolling), painting and queued
// calls. Once a frame, at the end, and at once when CancelAction is triggered, it asks
// Cancelled (true cancels the run) and hands Took the state and the rows that came since.
// Returns the message of an error that ended the run (null: none).
QString RunWhileResponsive(const TSearchCriteria &criteria, const TEncodingContext &encodings, int threads, const std::function<bool()> &cancelled,
                           const std::function<void(const TWindowRun::TProgress &, std::vector<ResultEntry> &)> &took,
                           QAction *cancelAction);
