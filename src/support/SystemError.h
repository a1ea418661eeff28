#pragma once
// The system's error texts in the program's language. The C library speaks German where the
// machine has its German messages (the de_DE.UTF-8 locale and the C library's translations);
// otherwise a short table of German texts covers the errors a file search meets.
#include <QString>

// The German text of an errno value.
QString SystemErrorText(int error);

// The program's own German text of an errno value, or an empty text when the table does not
// know it. SystemErrorText falls back to it.
QString GermanErrorTableText(int error);
