#pragma once
// Opening a file for reading that must be a regular file. A named pipe, a device or a
// socket is refused without ever blocking: opening a pipe waits for a writer forever and
// reading a device may never end.
#include <QByteArray>
#include <QString>

// openat() for a path of any length: a path the system refuses as too long (more than
// PATH_MAX bytes) is opened piece by piece, each piece relative to the folder opened before
// it, so a file deep below long folder names opens like any other. Returns the descriptor,
// or -1 with errno set.
int OpenPathAt(int dirFd, const char *path, int flags);

// Opens name (relative to dirFd, or absolute; AT_FDCWD for a plain path; of any length)
// read-only and non-blocking and checks what was opened. Returns the descriptor and the
// file's size, or -1 with the German message for the log or the user; shownPath is the path
// that message names.
int OpenRegularFile(int dirFd, const char *name, const QByteArray &shownPath, qint64 &size, QString &error);
