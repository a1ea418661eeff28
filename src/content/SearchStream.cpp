#include "content/SearchStream.h"

#include "platform/RegularFile.h"
#include "support/Errors.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileStream::TFileStream(const QByteArray &nativePath) { Open(AT_FDCWD, nativePath.constData(), QByteArray()); }

TFileStream::~TFileStream() { Close(); }

void TFileStream::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_position = 0;
    m_size = 0;
    m_sizeFresh = false;
    m_aheadLength = -1;
}

void TFileStream::Open(int dirFd, const char *path, const QByteArray &folder)
{
    Close();
    if (TReadWatch *watch = ThreadReadWatch())
        watch->FileOpened();
    QString error;
    m_fd = OpenRegularFile(dirFd, path, folder + path, m_size, error);
    if (m_fd < 0)
        throw EZolvError(error);
    m_sizeFresh = true;
    // A file larger than one read ahead is read from its start towards its end: from a cold
    // cache the system then reads ahead further. Small files, the most of a run, are read
    // with one call anyway and are spared the extra call.
    if (m_size > ReadAheadSize)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

qint64 TFileStream::Size()
{
    // The size taken when the file was opened serves the first search; later searches ask
    // again, since the file may have grown or shrunk meanwhile. What was read ahead is
    // dropped with it: a new search reads the file as it is now.
    m_aheadLength = -1;
    if (m_sizeFresh) {
        m_sizeFresh = false;
        return m_size;
    }
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return m_size = st.st_size;
}

qint64 TFileStream::ReadAt(char *buffer, qint64 position, qint64 count)
{
    if (m_fd < 0)
        return -1;
    qint64 done = 0;
    while (done < count) {
        const ssize_t r = ReadFileAt(m_fd, buffer + done, size_t(count - done), off_t(position + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return done > 0 ? done : -1; // a failed read is the end of the data
        if (r == 0)
            break;
        done += r;
        // A short read that reached the known end: asking again would only return 0.
        if (done < count && position + done >= m_size)
            break;
    }
    return done;
}

qint64 TFileStream::Read(char *buffer, qint64 count)
{
    const qint64 done = ReadAt(buffer, m_position, count);
    if (done > 0)
        m_position += done;
    return done;
}

qint64 TFileStream::ReadBlock(qint64 position, qint64 count, char *scratch, const char *&data)
{
    m_position = position;
    if (count > ReadAheadSize || position < 0) {
        data = scratch;
        return Read(scratch, count);
    }
    const qint64 aheadEnd = m_aheadStart + std::max<qint64>(m_aheadLength, 0);
    const bool inside = m_aheadLength >= 0 && position >= m_aheadStart && position <= aheadEnd &&
                        (position + count <= aheadEnd || m_aheadEnded);
    if (!inside) {
        // Moving towards the end, read ahead; moving back (a backward search), read only
        // the block, since what lies after it was searched already.
        const bool forward = m_aheadLength < 0 || position >= m_aheadStart;
        const qint64 want = forward ? ReadAheadSize : count;
        if (!m_ahead)
            m_ahead.reset(new char[size_t(ReadAheadSize)]);
        const qint64 got = ReadAt(m_ahead.get(), position, want);
        m_aheadStart = position;
        m_aheadLength = std::max<qint64>(got, 0);
        m_aheadEnded = got < want;
    }
    // Inside, position lies within the bytes read ahead or at their end (the end of the
    // data): the rest of them, up to count, is what a read would have returned.
    data = m_ahead.get() + (position - m_aheadStart);
    const qint64 n = std::min(count, m_aheadStart + m_aheadLength - position);
    m_position += n;
    return n;
}

qint64 TMemoryStream::Read(char *buffer, qint64 count)
{
    if (m_position < 0 || m_position >= m_bytes.size() || count <= 0)
        return 0;
    const qint64 n = std::min<qint64>(count, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

// ---------------------------------------------------------------------------------------
// The prepared search text
