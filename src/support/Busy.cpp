#include "support/Busy.h"

#include "support/Globals.h"

TBusy::TBusy(std::function<void(bool idle)> setIdle, bool *inProgress)
    : m_setIdle(std::move(setIdle)), m_inProgress(inProgress)
{
    if (m_inProgress)
        *m_inProgress = true;
    BusyCursorOn();
    if (m_setIdle)
        m_setIdle(false);
}

TBusy::~TBusy()
{
    // A throwing enabled-state switch must not leave the cursor or the flag behind.
    try {
        if (m_setIdle)
            m_setIdle(true);
    } catch (...) {
    }
    BusyCursorOff();
    if (m_inProgress)
        *m_inProgress = false;
}
