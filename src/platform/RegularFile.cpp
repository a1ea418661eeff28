#include "platform/RegularFile.h"

#include "support/SystemError.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Opens a path that is too long for one call: the longest leading piece that fits and ends
// at a "/" is opened as a folder, the rest relative to it, and so on. Every piece is resolved
// exactly as the kernel would resolve it within the whole path (links included).
int OpenLongPath(int dirFd, const char *path, size_t length, int flags)
{
    constexpr size_t maxPiece = PATH_MAX - 1;
    int base = dirFd;
    bool ownBase = false;
    size_t start = 0;
    std::string piece;
    while (length - start > maxPiece) {
        // The last "/" within the piece that fits; a piece of only slashes or one name longer
        // than the limit cannot be split.
        size_t cut = start + maxPiece;
        while (cut > start && path[cut] != '/')
            --cut;
        if (cut == start) {
            if (ownBase)
                ::close(base);
            errno = ENAMETOOLONG;
            return -1;
        }
        piece.assign(path + start, cut - start + 1);
        const int next = ::openat(base, piece.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
        const int savedErrno = errno;
        if (ownBase)
            ::close(base);
        if (next < 0) {
            errno = savedErrno;
            return -1;
        }
        base = next;
        ownBase = true;
        start = cut + 1;
        while (start < length && path[start] == '/')
            ++start;
    }
    const int fd = ::openat(base, start < length ? path + start : ".", flags);
    const int savedErrno = errno;
    if (ownBase)
        ::close(base);
    errno = savedErrno;
    return fd;
}

} // namespace

int OpenPathAt(int dirFd, const char *path, int flags)
{
    const int fd = ::openat(dirFd, path, flags);
    if (fd >= 0 || errno != ENAMETOOLONG)
        return fd;
    return OpenLongPath(dirFd, path, std::strlen(path), flags);
}

int OpenRegularFile(int dirFd, const char *name, const QByteArray &shownPath, qint64 &size, QString &error)
{
    const QString message = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden. %2");
    // Non-blocking, so that opening a named pipe cannot hang; the type of what was opened
    // is checked before anything is read.
    const int fd = OpenPathAt(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = message.arg(QFile::decodeName(shownPath), SystemErrorText(errno));
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = message.arg(QFile::decodeName(shownPath), QStringLiteral("Keine reguläre Datei."));
        return -1;
    }
    size = st.st_size;
    return fd;
}

namespace {
thread_local TReadWatch *t_readWatch = nullptr;
// Cleared for the process when the system has no reads from memory only (then every read
// is a plain one).
std::atomic<bool> g_noWaitReads{true};
} // namespace

void SetThreadReadWatch(TReadWatch *watch) { t_readWatch = watch; }
TReadWatch *ThreadReadWatch() { return t_readWatch; }

ssize_t ReadFileAt(int fd, char *buffer, size_t count, off_t position)
{
    TReadWatch *const watch = t_readWatch;
    if (watch && g_noWaitReads.load(std::memory_order_relaxed)) {
        struct iovec io = {buffer, count};
        const ssize_t r = ::preadv2(fd, &io, 1, position, RWF_NOWAIT);
        if (r >= 0 || (errno != EAGAIN && errno != EOPNOTSUPP && errno != EINVAL))
            return r;
        if (errno == EAGAIN) {
            watch->WouldBlock();
            const ssize_t waited = ::pread(fd, buffer, count, position);
            const int savedErrno = errno;
            watch->ReadDone();
            errno = savedErrno;
            return waited;
        }
        g_noWaitReads.store(false, std::memory_order_relaxed);
    }
    return ::pread(fd, buffer, count, position);
}
