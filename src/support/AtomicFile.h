#pragma once
// Files the program writes for the user and for itself (settings, profiles, saved lists) are
// never left torn: the new content goes into a temporary file beside the target, is flushed
// to the disk, and then renamed over the target. A crash, a full disk or a killed process
// leaves either the old file or the new one.
//
// A symbolic link in the target's place is followed: the file it points to is replaced, in
// that file's own folder, and the link stays a link (dotfile managers and users link their
// settings and lists from elsewhere). A file the user may not write (no write permission,
// such as mode 0444) is refused, although the rename would pass: read-only is meant.
#include <QByteArray>
#include <QString>

#include "support/SystemError.h" // the failure texts it raises

// Writes data to path (exact bytes) that way. Throws EZolvError with the system's own text
// of the failure when the file cannot be written; the old file is then left as it was.
void SaveFileAtomically(const QByteArray &path, const QByteArray &data);

// The file a write to path lands in: path itself, or the end of the chain of symbolic links
// at its place (which need not exist yet). Exact bytes; a relative link is taken from the
// folder of the link.
QByteArray WriteTargetOf(const QByteArray &path);

// Serialises read-modify-write of one file between processes and threads: holds an exclusive
// lock on the folder of the file's write target (flock), from construction to destruction.
// A folder that cannot be opened gives no lock; the write then fails on its own.
class TFileUpdateLock {
public:
    explicit TFileUpdateLock(const QByteArray &path);
    ~TFileUpdateLock();
    TFileUpdateLock(const TFileUpdateLock &) = delete;
    TFileUpdateLock &operator=(const TFileUpdateLock &) = delete;

private:
    int m_fd = -1;
};
