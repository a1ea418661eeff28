#pragma once
// Opening a file for reading that must be a regular file. A named pipe, a device or a
// socket is refused without ever blocking: opening a pipe waits for a writer forever and
// reading a device may never end.
#include <QByteArray>
#include <QString>

// Opens name (relative to dirFd, or absolute; AT_FDCWD for a plain path) read-only and
// non-blocking and checks what was opened. Returns the descriptor and the file's size, or
// -1 with the German message for the log or the user; shownPath is the path that message
// names.
int OpenRegularFile(int dirFd, const char *name, const QByteArray &shownPath, qint64 &size, QString &error);
