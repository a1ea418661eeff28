#include "support/AtomicFile.h"

#include "support/Errors.h"
#include "support/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const QByteArray &path, int error)
{
    throw EZolvError(QStringLiteral("%1: %2").arg(QFile::decodeName(path), SystemErrorText(error)));
}

bool WriteAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

void SaveFileAtomically(const QByteArray &path, const QByteArray &data)
{
    // A folder, a pipe or a device in the target's place is refused before anything is
    // written: renaming over a folder fails anyway, and a pipe would block a plain open.
    struct stat st;
    const bool exists = ::stat(path.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        Fail(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        Fail(path, errno);
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    ::fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~[] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }()));
    int error = 0;
    if (!WriteAll(fd, data.constData(), data.size()) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.constData(), path.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        Fail(path, error);
    }
    // Make the rename itself durable: sync the folder that holds the file.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
