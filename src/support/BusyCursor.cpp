/*
 * Forwards the busy cursor switches to the handlers SetBusyCursorHandler installs; without them
 * both calls do nothing.
 */
#include "support/BusyCursor.h"

namespace {
void (*g_busyOn)() = nullptr;
void (*g_busyOff)() = nullptr;
} // namespace

void SetBusyCursorHandler(void (*on)(), void (*off)())
{
    g_busyOn = on;
    g_busyOff = off;
}

void BusyCursorOn()
{
    if (g_busyOn)
        g_busyOn();
}

void BusyCursorOff()
{
    if (g_busyOff)
        g_busyOff();
}
