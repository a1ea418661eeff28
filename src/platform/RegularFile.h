#pragma once
// Opening a file for reading that must be a regular file. A named pipe, a device or a
// socket is refused without ever blocking: opening a pipe waits for a writer forever and
// reading a device may never end.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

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

// Watches the file reads of one thread. A search's worker thread carries one, so that reading
// ahead of it knows how far it got and when its reads begin to wait for the storage.
class TReadWatch {
public:
    virtual ~TReadWatch() = default;
    // A file is about to be opened for its content (also when the open then fails).
    virtual void FileOpened() = 0;
    // A read found its bytes not in memory and is about to wait for the storage; ReadDone
    // follows when it is over. WouldBlock may wait itself, for its turn at a disk.
    virtual void WouldBlock() = 0;
    virtual void ReadDone() {}
};
// The calling thread's watch (none by default; nullptr removes it).
void SetThreadReadWatch(TReadWatch *watch);
TReadWatch *ThreadReadWatch();

// pread(). On a thread with a watch the bytes are asked from memory first (RWF_NOWAIT), which
// costs what a plain read costs when they are there; a read that would wait is told to the
// watch and then made as usual.
ssize_t ReadFileAt(int fd, char *buffer, size_t count, off_t position);
