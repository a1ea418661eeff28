#pragma once
// The busy state of long work (a search run, the preview analysis, a deletion, saving or
// printing, the update check): the wait cursor on, the window's enabled states switched to
// busy when the work holds the window, and, for work that must keep selection events from
// starting an analysis, the in-progress flag set. All of it is undone when the scope ends,
// whether the work finished, was cancelled or threw.
#include <functional>

class TBusy {
public:
    // setIdle, when given, switches the window's enabled states; inProgress, when given, is
    // the flag held true for the scope's life. With neither it is the wait cursor alone.
    explicit TBusy(std::function<void(bool idle)> setIdle = {}, bool *inProgress = nullptr);
    ~TBusy();
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    std::function<void(bool)> m_setIdle;
    bool *m_inProgress;
};
