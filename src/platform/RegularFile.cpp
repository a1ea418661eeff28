#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(int dirFd, const char *name, const QByteArray &shownPath, qint64 &size, QString &error)
{
    const QString message = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden. %2");
    // Non-blocking, so that opening a named pipe cannot hang; the type of what was opened
    // is checked before anything is read.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = message.arg(QFile::decodeName(shownPath), QString::fromLocal8Bit(std::strerror(errno)));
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
