#include "documents/ArchiveReader.h"

#include "documents/LibArchive.h"
#include "documents/MemberPath.h"
#include "support/Log.h"
#include "support/PathText.h"


#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 blockSize = 65536;

QString Bytes(qint64 n)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(n);
}
} // namespace

// What the archive on disk let out so far, shared with every archive read from inside it.
struct TArchiveReader::TBudget {
    qint64 in = 0;   // bytes read from the file on disk
    qint64 out = 0;  // bytes every reader of the tree handed out
    bool stopped = false;
};

struct TArchiveCallbacks {
    static la_ssize_t Read(struct archive *a, void *data, const void **buffer)
    {
        auto *self = static_cast<TArchiveReader *>(data);
        *buffer = self->m_block.get();
        if (self->m_outer) {
            const qint64 n = self->m_outer->Read(self->m_block.get(), blockSize);
            if (n < 0) {
                self->m_lib->archive_set_error(a, EIO, "outer member stopped");
                return -1;
            }
            return n;
        }
        for (;;) {
            const ssize_t n = ::read(self->m_fd, self->m_block.get(), blockSize);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                self->m_lib->archive_set_error(a, errno, "read error");
                return -1;
            }
            self->m_budget->in += n;
            return n;
        }
    }
    static la_int64_t Seek(struct archive *, void *data, la_int64_t offset, int whence)
    {
        auto *self = static_cast<TArchiveReader *>(data);
        const off_t at = ::lseek(self->m_fd, offset, whence);
        return at < 0 ? ARCHIVE_FATAL : at;
    }
    static la_int64_t Skip(struct archive *, void *data, la_int64_t request)
    {
        auto *self = static_cast<TArchiveReader *>(data);
        const off_t from = ::lseek(self->m_fd, 0, SEEK_CUR);
        if (from < 0)
            return 0;
        struct stat st;
        if (::fstat(self->m_fd, &st) != 0)
            return 0;
        const la_int64_t step = std::min<la_int64_t>(request, std::max<la_int64_t>(st.st_size - from, 0));
        return ::lseek(self->m_fd, step, SEEK_CUR) < 0 ? 0 : step;
    }
};

TArchiveReader::TArchiveReader(const TDocumentLimits &limits, TArchiveFormat format, QByteArray where)
    : m_limits(limits), m_format(format), m_where(std::move(where)), m_block(new char[blockSize])
{
}

TArchiveReader::~TArchiveReader()
{
    if (m_archive)
        m_lib->archive_read_free(m_archive);
    if (m_fd >= 0)
        ::close(m_fd);
}

void TArchiveReader::SetSingleMember(QByteArray name, qint64 mtimeMs)
{
    m_singleName = std::move(name);
    m_singleMTimeMs = mtimeMs;
}

void TArchiveReader::LogSkipped(QByteArrayView what, const QString &reason)
{
    WriteLog(llWarning, QStringLiteral("%1 übersprungen: %2").arg(PathToText(what), reason));
}

bool TArchiveReader::Stopped() const
{
    return m_stopped || (m_budget && m_budget->stopped);
}

bool TArchiveReader::Fail(QByteArrayView what, const QString &reason)
{
    LogSkipped(what, reason);
    m_stopped = true;
    return false;
}

bool TArchiveReader::OpenFile(int dirFd, const char *path)
{
    m_budget = std::make_shared<TBudget>();
    m_fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return Fail(m_where, QStringLiteral("nicht lesbar (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(m_where, QStringLiteral("keine reguläre Datei"));
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return Open(true);
}

bool TArchiveReader::OpenNested(TArchiveReader &outer)
{
    m_outer = &outer;
    m_budget = outer.m_budget;
    m_depth = outer.m_depth + 1;
    if (m_depth > m_limits.depth)
        return Fail(m_where, QStringLiteral("mehr als %1 Archive ineinander").arg(m_limits.depth));
    return Open(false);
}

bool TArchiveReader::Open(bool seekable)
{
    QString error;
    m_lib = LibArchive(&error);
    if (!m_lib)
        return Fail(m_where, QStringLiteral("libarchive nicht ladbar (%1)").arg(error));
    m_archive = m_lib->archive_read_new();
    m_lib->archive_read_support_filter_all(m_archive);
    switch (m_format) {
    case TArchiveFormat::Archive:
        m_lib->archive_read_support_format_zip(m_archive);
        m_lib->archive_read_support_format_7zip(m_archive);
        m_lib->archive_read_support_format_tar(m_archive);
        m_lib->archive_read_support_format_gnutar(m_archive);
        m_lib->archive_read_support_format_cpio(m_archive);
        break;
    case TArchiveFormat::Compressed: m_lib->archive_read_support_format_raw(m_archive); break;
    case TArchiveFormat::Container: m_lib->archive_read_support_format_zip(m_archive); break;
    }
    m_lib->archive_read_set_callback_data(m_archive, this);
    m_lib->archive_read_set_read_callback(m_archive, &TArchiveCallbacks::Read);
    if (seekable) {
        m_lib->archive_read_set_seek_callback(m_archive, &TArchiveCallbacks::Seek);
        m_lib->archive_read_set_skip_callback(m_archive, &TArchiveCallbacks::Skip);
    }
    if (m_lib->archive_read_open1(m_archive) != ARCHIVE_OK)
        return Fail(m_where, QStringLiteral("beschädigt oder kein Archiv (%1)")
                                 .arg(QString::fromUtf8(m_lib->archive_error_string(m_archive))));
    return true;
}

bool TArchiveReader::CountOut(qint64 n)
{
    m_memberOut += n;
    TBudget &b = *m_budget;
    b.out += n;
    if (b.stopped)
        return false;
    if (b.out > m_limits.archiveBytes) {
        b.stopped = true;
        return Fail(m_where, QStringLiteral("mehr als %1 Bytes entpackt").arg(Bytes(m_limits.archiveBytes)));
    }
    if (b.out > m_limits.ratioFloor && b.out / std::max<qint64>(b.in, 1) > m_limits.ratio) {
        b.stopped = true;
        return Fail(m_where,
                    QStringLiteral("entpackt mehr als das %1fache der gepackten Größe").arg(m_limits.ratio));
    }
    return true;
}

qint64 TArchiveReader::Read(char *buffer, qint64 count)
{
    if (!m_inMember || m_memberFailed || Stopped())
        return -1;
    if (m_memberEnded)
        return 0;
    if (m_memberOut >= m_limits.memberBytes) {
        m_memberFailed = true;
        LogSkipped(CurrentPath(), QStringLiteral("größer als %1 Bytes").arg(Bytes(m_limits.memberBytes)));
        return -1;
    }
    count = std::min(count, m_limits.memberBytes - m_memberOut + 1);
    la_ssize_t n = m_lib->archive_read_data(m_archive, buffer, size_t(count));
    if (n < 0) {
        m_memberFailed = true;
        if (!Stopped())
            LogSkipped(CurrentPath(), QStringLiteral("nicht lesbar (%1)")
                                          .arg(QString::fromUtf8(m_lib->archive_error_string(m_archive))));
        if (n == ARCHIVE_FATAL)
            m_stopped = true;
        return -1;
    }
    if (n == 0) {
        m_memberEnded = true;
        return 0;
    }
    if (!CountOut(n)) {
        m_memberFailed = true;
        return -1;
    }
    if (m_memberOut > m_limits.memberBytes) {
        n -= m_memberOut - m_limits.memberBytes;
        m_memberOut = m_limits.memberBytes;
    }
    return n;
}

bool TArchiveReader::ReadAll(QByteArray &out, qint64 max)
{
    out.clear();
    for (;;) {
        const qint64 room = std::min<qint64>(blockSize, max - out.size() + 1);
        const qsizetype at = out.size();
        out.resize(at + room);
        const qint64 n = Read(out.data() + at, room);
        out.resize(at + std::max<qint64>(n, 0));
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.size() > max) {
            out.truncate(max);
            m_memberFailed = true;
            LogSkipped(CurrentPath(), QStringLiteral("Text größer als %1 Bytes").arg(Bytes(max)));
            return false;
        }
    }
}

// The rest of a member that was not read to its end: where passing over it costs a seek (a
// ZIP or an uncompressed tar on disk) libarchive skips it; elsewhere (a compressed stream, a
// solid 7z, an archive read from a member) passing over it means unpacking it, so it is read
// here, where the bytes and the ratio are counted.
bool TArchiveReader::Drain()
{
    if (!m_inMember || m_memberEnded || m_memberFailed)
        return !Stopped();
    const int format = m_lib->archive_format(m_archive) & ARCHIVE_FORMAT_BASE_MASK;
    const bool cheap = !m_outer && (format == ARCHIVE_FORMAT_ZIP ||
                                    (m_lib->archive_filter_code(m_archive, 0) == ARCHIVE_FILTER_NONE &&
                                     format != ARCHIVE_FORMAT_7ZIP));
    if (cheap)
        return true;
    // Not into m_block: that holds the packed input libarchive is reading from.
    if (!m_drain)
        m_drain.reset(new char[blockSize]);
    for (;;) {
        const la_ssize_t n = m_lib->archive_read_data(m_archive, m_drain.get(), blockSize);
        if (n == 0)
            return true;
        if (n < 0) {
            if (n == ARCHIVE_FATAL)
                return Fail(m_where, QStringLiteral("beschädigt (%1)")
                                         .arg(QString::fromUtf8(m_lib->archive_error_string(m_archive))));
            return true;
        }
        if (!CountOut(n))
            return false;
    }
}

bool TArchiveReader::Next(TArchiveMember &member)
{
    if (!m_archive || Stopped())
        return false;
    if (!Drain())
        return false;
    for (;;) {
        m_inMember = false;
        struct archive_entry *entry = nullptr;
        const int r = m_lib->archive_read_next_header(m_archive, &entry);
        if (r == ARCHIVE_EOF)
            return false;
        if (r < ARCHIVE_WARN)
            return Fail(m_where, QStringLiteral("beschädigt (%1)")
                                     .arg(QString::fromUtf8(m_lib->archive_error_string(m_archive))));
        if (++m_members > m_limits.members)
            return Fail(m_where, QStringLiteral("mehr als %1 Einträge").arg(Bytes(m_limits.members)));
        m_inMember = true;
        m_memberEnded = m_memberFailed = false;
        m_memberOut = 0;
        if (m_format == TArchiveFormat::Compressed) {
            m_current = {m_singleName, -1, m_singleMTimeMs};
            member = m_current;
            return true;
        }
        if (m_lib->archive_entry_filetype(entry) != AE_IFREG) {
            m_memberEnded = true; // nothing to read or pass over
            continue;
        }
        TArchiveMember m;
        const char *name = m_lib->archive_entry_pathname(entry);
        m.name = CleanMemberName(name ? QByteArrayView(name) : QByteArrayView());
        if (m.name.isEmpty()) {
            if (!Drain())
                return false;
            continue;
        }
        m.size = m_lib->archive_entry_size_is_set(entry) ? m_lib->archive_entry_size(entry) : -1;
        if (m_lib->archive_entry_mtime_is_set(entry))
            m.mtimeMs = qint64(m_lib->archive_entry_mtime(entry)) * 1000 + m_lib->archive_entry_mtime_nsec(entry) / 1000000;
        m_current = m;
        member = m_current;
        return true;
    }
}

QByteArray TArchiveReader::CurrentPath() const
{
    return MemberPath(m_where, m_current.name);
}
