#include "documents/ArchiveReader.h"

#include "documents/LibArchive.h"
#include "documents/MemberPath.h"
#include "support/Log.h"
#include "support/PathText.h"


#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QStringList>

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

// How many cut members the archive's log line names; the rest it counts.
constexpr int namedCuts = 3;

// Formats whose reader holds a table of all members (read from the archive's end) or must seek.
bool NeedsSeeking(QByteArrayView name)
{
    return name.toByteArray().toLower().endsWith(".7z");
}
} // namespace

// What the archive on disk let out so far, shared with every archive read from inside it.
struct TArchiveReader::TBudget {
    qint64 in = 0;   // bytes read from the file on disk
    qint64 out = 0;  // bytes every reader of the tree handed out
    qint64 nested = 0; // archives opened inside
    qint64 nestedOut = 0; // bytes they let out
    bool nestedSpent = false;
    QElapsedTimer clock;
    bool spent = false;   // the bytes or the time are used up: no more data, no archive opened
    bool stopped = false; // the archive ends (time up twice over, or damaged)
    QByteArray root;      // the archive on disk
    qint64 cuts = 0;
    qint64 listed = 0; // members handed out
    std::vector<std::pair<QByteArray, QString>> named; // the first cuts
};

struct TArchiveCallbacks {
    static la_ssize_t Read(struct archive *a, void *data, const void **buffer)
    {
        auto *self = static_cast<TArchiveReader *>(data);
        *buffer = self->m_block.get();
        if (self->m_fd < 0 && self->m_outer) {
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
    if (m_budget && !m_outer)
        WriteSummary();
    if (m_archive)
        m_lib->archive_read_free(m_archive);
    if (m_fd >= 0)
        ::close(m_fd);
}

void TArchiveReader::SetSingleMember(QByteArray name, qint64 mtimeMs, qint64 size)
{
    m_singleName = std::move(name);
    m_singleMTimeMs = mtimeMs;
    m_singleSize = size;
}

qint64 TArchiveReader::GzipRecordedSize(int dirFd, const char *path)
{
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    qint64 size = -1;
    struct stat st;
    unsigned char head[3], tail[4];
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 18 && ::pread(fd, head, 3, 0) == 3 &&
        head[0] == 0x1f && head[1] == 0x8b && head[2] == 8 && ::pread(fd, tail, 4, st.st_size - 4) == 4) {
        const qint64 isize = qint64(tail[0]) | qint64(tail[1]) << 8 | qint64(tail[2]) << 16 | qint64(tail[3]) << 24;
        // Deflate packs at best about 1:1032; a smaller number is the size modulo 4 GiB or the
        // last of several members, and says nothing.
        if ((isize + 1) * 1032 >= st.st_size - 18)
            size = isize;
    }
    ::close(fd);
    return size;
}

void TArchiveReader::LogSkipped(QByteArrayView what, const QString &reason)
{
    WriteSkipped(llWarning, QStringLiteral("%1 übersprungen: %2").arg(PathToText(what), reason),
                 {what.toByteArray(), reason});
}

bool TArchiveReader::Stopped() const
{
    return m_stopped || (m_budget && m_budget->stopped);
}

void TArchiveReader::NoteCut(QByteArrayView what, const QString &reason)
{
    if (!m_budget) {
        LogSkipped(what, reason);
        return;
    }
    TBudget &b = *m_budget;
    ++b.cuts;
    if (b.named.size() < size_t(namedCuts))
        b.named.emplace_back(what.toByteArray(), reason);
}

// One line for the archive on disk: the archive itself skipped, or what of it was cut.
void TArchiveReader::WriteSummary()
{
    const TBudget &b = *m_budget;
    if (b.cuts == 0)
        return;
    if (b.cuts == 1 && b.named[0].first == b.root && b.listed == 0) {
        LogSkipped(b.root, b.named[0].second);
        return;
    }
    QStringList parts;
    for (const auto &[what, reason] : b.named) {
        const QByteArrayView inside = what.startsWith(b.root + "//") ? QByteArrayView(what).sliced(b.root.size() + 2)
                                                                     : QByteArrayView("Rest");
        parts << QStringLiteral("%1 (%2)").arg(PathToText(inside), reason);
    }
    if (b.cuts > qint64(b.named.size()))
        parts << QStringLiteral("…");
    const QString cut = QStringLiteral("nicht ganz durchsucht: %1").arg(parts.join(QStringLiteral("; ")));
    WriteSkipped(llWarning, QStringLiteral("%1: %2 %3").arg(PathToText(b.root), Bytes(b.cuts), cut), {b.root, cut});
}

// libarchive's message on one line: some of its messages hold a line end.
QString TArchiveReader::ErrorText() const
{
    const char *text = m_lib->archive_error_string(m_archive);
    QString s = QString::fromUtf8(text ? text : "unbekannter Fehler");
    s.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.simplified();
}

bool TArchiveReader::Fail(QByteArrayView what, const QString &reason)
{
    NoteCut(what, reason);
    m_stopped = true;
    return false;
}

bool TArchiveReader::OverTime(qint64 ms) const
{
    return m_budget->clock.elapsed() > ms;
}

bool TArchiveReader::OpenFile(int dirFd, const char *path)
{
    m_budget = std::make_shared<TBudget>();
    m_budget->root = m_where;
    m_budget->clock.start();
    m_fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return Fail(m_where, errno == EACCES ? QStringLiteral("Keine Berechtigung")
                                             : QStringLiteral("nicht lesbar (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail(m_where, QStringLiteral("keine reguläre Datei"));
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return Open(true);
}

// A format that must seek (7z keeps its directory at its end) cannot be read from a member's
// stream: the member is copied into a private temporary file first, within the member limit,
// and read from there. The file has no name: it goes when it is closed.
bool TArchiveReader::SpillOuterMember(TArchiveReader &outer)
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        QByteArray name = folder + "/zolvfind-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd >= 0)
            ::unlink(name.constData());
    }
    if (m_fd < 0)
        return Fail(m_where, QStringLiteral("keine temporäre Datei (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
    for (;;) {
        const qint64 n = outer.Read(m_block.get(), blockSize);
        if (n < 0) {
            m_stopped = true; // the outer member's cut is noted already
            return false;
        }
        if (n == 0)
            break;
        for (qint64 at = 0; at < n;) {
            const ssize_t w = ::write(m_fd, m_block.get() + at, size_t(n - at));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return Fail(m_where, QStringLiteral("temporäre Datei nicht schreibbar (%1)")
                                         .arg(QString::fromLocal8Bit(strerror(errno))));
            at += w;
        }
    }
    ::lseek(m_fd, 0, SEEK_SET);
    return Open(true);
}

bool TArchiveReader::OpenNested(TArchiveReader &outer)
{
    m_outer = &outer;
    m_budget = outer.m_budget;
    m_depth = outer.m_depth + 1;
    if (m_depth > m_limits.depth)
        return Fail(m_where, QStringLiteral("mehr als %1 Archive ineinander").arg(m_limits.depth));
    if (m_budget->spent || m_budget->nestedSpent || outer.Stopped())
        return Fail(m_where, QStringLiteral("nicht geöffnet, das Archiv hat seine Grenze erreicht"));
    if (++m_budget->nested > m_limits.members)
        return Fail(m_where, QStringLiteral("mehr als %1 Archive im Archiv").arg(Bytes(m_limits.members)));
    if (m_format == TArchiveFormat::Archive && NeedsSeeking(outer.Current().name))
        return SpillOuterMember(outer);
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
    m_seekable = seekable;
    if (m_lib->archive_read_open1(m_archive) != ARCHIVE_OK)
        return Fail(m_where, QStringLiteral("beschädigt oder kein Archiv (%1)").arg(ErrorText()));
    return true;
}

// Counts bytes handed out or passed over. Past the archive's bytes or time its budget is spent
// (no more data is read, but the names still come); past twice the time the archive ends.
bool TArchiveReader::CountOut(qint64 n)
{
    m_memberOut += n;
    TBudget &b = *m_budget;
    b.out += n;
    if (b.stopped)
        return false;
    const qint64 limitMs = qint64(m_limits.archiveSeconds) * 1000;
    if (OverTime(2 * limitMs)) {
        b.stopped = true;
        return Fail(b.root, QStringLiteral("länger als %1 s gelesen").arg(2 * m_limits.archiveSeconds));
    }
    if (!b.spent && (b.out > m_limits.archiveBytes || OverTime(limitMs)))
        b.spent = true;
    if (m_outer) {
        b.nestedOut += n;
        if (b.nestedOut > m_limits.nestedBytes && !b.nestedSpent) {
            b.nestedSpent = true;
            NoteCut(m_where, QStringLiteral("Archive im Archiv entpacken mehr als %1 Bytes").arg(Bytes(m_limits.nestedBytes)));
        }
        if (b.nestedSpent) {
            m_stopped = true;
            return false;
        }
    }
    // What an archive inside a member lets out counts for that member too: a nested bomb
    // spends its own member's budget, and its neighbours are still read.
    for (TArchiveReader *o = m_outer; o; o = o->m_outer) {
        o->m_nestedOut += n;
        if (o->m_nestedOut > m_limits.memberBytes && !o->m_memberFailed)
            o->CutMember(QStringLiteral("entpackt mehr als %1 Bytes").arg(Bytes(m_limits.memberBytes)));
        if (o->m_memberFailed) {
            m_stopped = true;
            return false;
        }
    }
    return true;
}

void TArchiveReader::CutMember(const QString &reason)
{
    m_memberFailed = true;
    NoteCut(CurrentPath(), reason);
}

qint64 TArchiveReader::Read(char *buffer, qint64 count)
{
    if (!m_inMember || m_memberFailed || Stopped())
        return -1;
    if (m_memberEnded)
        return 0;
    if (m_memberOut >= m_limits.memberBytes) {
        CutMember(QStringLiteral("größer als %1 Bytes").arg(Bytes(m_limits.memberBytes)));
        return -1;
    }
    // A member begun is read on; past the archive's budget the next ones are not.
    if (m_budget->spent && m_memberOut == 0 && m_nestedOut == 0) {
        CutMember(m_budget->out > m_limits.archiveBytes
                      ? QStringLiteral("mehr als %1 Bytes aus dem Archiv entpackt").arg(Bytes(m_limits.archiveBytes))
                      : QStringLiteral("Archiv länger als %1 s gelesen").arg(m_limits.archiveSeconds));
        return -1;
    }
    if (OverTime(m_memberStartMs + qint64(m_limits.memberSeconds) * 1000)) {
        CutMember(QStringLiteral("länger als %1 s gelesen").arg(m_limits.memberSeconds));
        return -1;
    }
    count = std::min(count, m_limits.memberBytes - m_memberOut + 1);
    la_ssize_t n = m_lib->archive_read_data(m_archive, buffer, size_t(count));
    if (n < 0) {
        m_memberFailed = true;
        if (!Stopped())
            NoteCut(CurrentPath(), QStringLiteral("nicht lesbar (%1)").arg(ErrorText()));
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
            CutMember(QStringLiteral("Text größer als %1 Bytes").arg(Bytes(max)));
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
    const bool cheap = m_seekable && (format == ARCHIVE_FORMAT_ZIP ||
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
                return Fail(m_where, QStringLiteral("beschädigt (%1)").arg(ErrorText()));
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
            return Fail(m_where, QStringLiteral("beschädigt (%1)").arg(ErrorText()));
        // A streamed tar or cpio is read to its end whatever it holds; a ZIP read from disk and
        // a 7z keep a table of all their members.
        const int format = m_lib->archive_format(m_archive) & ARCHIVE_FORMAT_BASE_MASK;
        const bool holdsTable = format == ARCHIVE_FORMAT_7ZIP || (format == ARCHIVE_FORMAT_ZIP && m_seekable);
        if (++m_members > m_limits.members && holdsTable)
            return Fail(m_where, QStringLiteral("mehr als %1 Einträge").arg(Bytes(m_limits.members)));
        m_inMember = true;
        m_memberEnded = m_memberFailed = false;
        m_memberOut = m_nestedOut = 0;
        m_memberStartMs = m_budget->clock.elapsed();
        if (m_format == TArchiveFormat::Compressed) {
            m_current = {m_singleName, m_singleSize, m_singleMTimeMs};
            ++m_budget->listed;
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
        ++m_budget->listed;
        return true;
    }
}

QByteArray TArchiveReader::CurrentPath() const
{
    return MemberPath(m_where, m_current.name);
}
