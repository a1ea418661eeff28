#pragma once
// The busy state of long work (a search run, the preview analysis, later the deletion):
// the window's idle state off, the wait cursor on and, for work that must keep selection
// events from starting an analysis, the in-progress flag set. All of it is undone when the
// scope ends, whether the work finished, was cancelled or threw.
#include <functional>

class TBusy {
public:
    // setIdle switches the window's enabled states; inProgress, when given, is the flag
    // held true for the scope's life.
    TBusy(std::function<void(bool idle)> setIdle, bool *inProgress = nullptr);
    ~TBusy();
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    std::function<void(bool)> m_setIdle;
    bool *m_inProgress;
};
