#pragma once
// The busy cursor, switched by the window where there is one.

void BusyCursorOn();
void BusyCursorOff();
// The window installs the real cursor switch; the engine alone has no screen cursor.
void SetBusyCursorHandler(void (*on)(), void (*off)());
