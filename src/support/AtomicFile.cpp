#include "support/AtomicFile.h"

#include "support/Errors.h"
#include "support/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// The same limit the system puts on a chain of links.
constexpr int kMaxLinkHops = 40;

} // namespace

QByteArray WriteTargetOf(const QByteArray &path)
{
    QByteArray current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (n <= 0 || n >= link.size())
            return current; // changed meanwhile: the write then meets what is there
        link.truncate(n);
        current = link.startsWith('/') ? link : FolderOf(current) + '/' + link;
    }
    return current;
}

TFileUpdateLock::TFileUpdateLock(const QByteArray &path)
{
    m_fd = ::open(FolderOf(WriteTargetOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd >= 0) {
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

TFileUpdateLock::~TFileUpdateLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

void SaveFileAtomically(const QByteArray &linkOrPath, const QByteArray &data)
{
    // Written where the link points, once: replacing the link itself would split the file in
    // two, the old content at the target and the new one at the link's place.
    const QByteArray path = WriteTargetOf(linkOrPath);
    // A folder, a pipe or a device in the target's place is refused before anything is
    // written: renaming over a folder fails anyway, and a pipe would block a plain open.
    struct stat st;
    const bool exists = ::stat(path.constData(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        Fail(linkOrPath, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // The rename needs only the folder's permission, so it would replace a read-only file
    // without a word. A file without any write permission is read-only for root as well.
    if (exists && ::access(path.constData(), W_OK) != 0)
        Fail(linkOrPath, errno); // EACCES, or EROFS on a read-only mount
    if (exists && (st.st_mode & 0222) == 0)
        Fail(linkOrPath, EACCES);

    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        Fail(linkOrPath, errno);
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
        Fail(linkOrPath, error);
    }
    // Make the rename itself durable: sync the folder that holds the file.
    const int dirFd = ::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
