/*
 * Gives callers the bytes and document lines of an entry, whether a regular file on disk or a
 * member of an archive, possibly nested. TFileData and TMemberData share the TEntryData interface,
 * and WithEntryData picks one. For members, WithMembersOfArchive opens one archive and
 * TArchivePass reads it forward once, descending into inner archives through OpenInner and calling
 * use on each member reached. ExtractMember copies a member into a private temporary folder, made
 * once per process and removed at exit, so it can be opened by path.
 */
#include "documents/MemberAccess.h"

#include "documents/ArchiveReader.h"
#include "documents/DocumentSearch.h"
#include "documents/MemberPath.h"
#include "platform/RegularFile.h"
#include "support/Log.h"
#include "support/PathText.h"
#include "support/SystemError.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <unistd.h>

namespace {

// Only the Compressed kind is read as a single compressed file; every other kind, Office documents
// included, is opened as an archive.
TArchiveFormat FormatOf(TDocumentKind kind)
{
    return kind == TDocumentKind::Compressed ? TArchiveFormat::Compressed : TArchiveFormat::Archive;
}

// lastIndexOf gives -1 when there is no "/", so mid(0) returns the whole name.
QByteArray LastNamePart(const QByteArray &name) { return name.mid(name.lastIndexOf('/') + 1); }

// A regular file on disk, opened.
class TFileData : public TEntryData {
public:
    // Takes ownership of fd, which the destructor closes.
    TFileData(QByteArray path, int fd, qint64 size, const TDocumentLimits &limits)
        : m_path(std::move(path)), m_fd(fd), m_size(size), m_limits(limits)
    {
    }
    ~TFileData() override { ::close(m_fd); }

    const QByteArray &ShownPath() const override { return m_path; }
    qint64 Size() const override { return m_size; }
    qint64 Read(char *buffer, qint64 count) override
    {
        // A read interrupted by a signal is retried; any other failure is logged and gives -1, and
        // 0 means end of file.
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, size_t(count));
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                WriteLog(llError, QStringLiteral("Fehler beim Lesen der Datei \"%1\". %2")
                                      .arg(PathToText(m_path), SystemErrorText(errno)));
                return -1;
            }
        }
    }
    bool DocumentLines(TDocumentKind kind, TDocumentLines &lines) override
    {
        // The lines are read by path, not through the descriptor held here.
        return ReadDocumentLines(kind, m_path, m_limits, lines);
    }

private:
    QByteArray m_path;
    int m_fd;
    qint64 m_size;
    TDocumentLimits m_limits;
};

// A member of an archive, its reader positioned on it.
class TMemberData : public TEntryData {
public:
    // Keeps a reference to the reader, so it serves only while the reader stays on this member;
    // the shown path is copied now.
    explicit TMemberData(TArchiveReader &reader) : m_reader(reader), m_path(reader.CurrentPath()) {}

    const QByteArray &ShownPath() const override { return m_path; }
    qint64 Size() const override { return m_reader.Current().size; }
    qint64 Read(char *buffer, qint64 count) override { return m_reader.Read(buffer, count); }
    bool DocumentLines(TDocumentKind kind, TDocumentLines &lines) override
    {
        return ReadMemberDocumentLines(kind, m_reader, lines);
    }

private:
    TArchiveReader &m_reader;
    QByteArray m_path;
};

} // namespace

std::unique_ptr<TEntryData> MemberData(TArchiveReader &reader) { return std::make_unique<TMemberData>(reader); }

namespace {

// The archive that the reader's current member is, opened one level deeper; null (logged) when
// it cannot be. Opened as the walk opens it, so its members count alike.
std::unique_ptr<TArchiveReader> OpenInner(TArchiveReader &outer)
{
    const QByteArray name = LastNamePart(outer.Current().name);
    auto inner = std::make_unique<TArchiveReader>(outer.Limits(), FormatOf(DocumentKindOfName(name)),
                                                  outer.CurrentPath());
    inner->SetSingleMember(CompressedMemberName(name), outer.Current().mtimeMs);
    if (!inner->OpenNested(outer))
        return nullptr;
    return inner;
}

// One pass over the members of one archive for the wanted positions of members, whose steps
// above level lead to this reader. Members are counted as the walk counts them (Next), so a
// step's index names the same member the walk found.
class TArchivePass {
public:
    // Holds references to members and use, which must outlive the pass. Locations that are not
    // members are never reached, so NotReached lists them too.
    TArchivePass(const QList<TEntryLocation> &members, const std::function<bool(qsizetype, TEntryData &)> &use)
        : m_members(members), m_use(use), m_reached(size_t(members.size()), false)
    {
    }

    // False when use stopped the pass.
    bool Level(TArchiveReader &reader, std::vector<qsizetype> wanted, qsizetype level)
    {
        // Sorting stably by this level's index groups locations that share a member here, keeping
        // their given order, so the archive is read forward once.
        std::stable_sort(wanted.begin(), wanted.end(),
                         [&](qsizetype a, qsizetype b) { return Step(a, level).index < Step(b, level).index; });
        qint64 next = 0; // the index of the member Next gives
        TArchiveMember m;
        for (size_t i = 0; i < wanted.size();) {
            const qint64 index = Step(wanted[i], level).index;
            size_t end = i;
            while (end < wanted.size() && Step(wanted[end], level).index == index)
                ++end;
            bool there = index >= next;
            // Next is called until the member at index is current: with next 2 and index 4 it is
            // called three times and next ends at 5.
            while (there && next <= index) {
                there = reader.Next(m);
                ++next;
            }
            // When the archive ends or stops, this group and every later one is logged as not
            // there; true is returned because use never asked to stop.
            if (!there) {
                for (size_t k = i; k < wanted.size(); ++k)
                    NotThere(reader, Step(wanted[k], level));
                return true;
            }
            qsizetype target = -1;
            std::vector<qsizetype> deeper;
            // A name mismatch is logged, a location with more levels goes deeper, and the first
            // that ends here becomes the target; later duplicates stay unreached.
            for (size_t k = i; k < end; ++k) {
                const qsizetype w = wanted[k];
                if (Step(w, level).name != m.name)
                    NotThere(reader, Step(w, level));
                else if (level + 1 < m_members[w].members.size())
                    deeper.push_back(w);
                else if (target < 0)
                    target = w;
            }
            // With a target, the deeper locations of this member stay unreached and come back from
            // NotReached.
            if (target >= 0) {
                // Its data is read now; what lies inside it cannot be reached in this pass.
                m_reached[size_t(target)] = true;
                TMemberData data(reader);
                if (!m_use(target, data))
                    return false;
            } else if (!deeper.empty()) {
                // A null inner reader (logged by OpenInner) leaves the deeper locations unreached,
                // and the walk goes on with the next group.
                const std::unique_ptr<TArchiveReader> inner = OpenInner(reader);
                if (inner && !Level(*inner, std::move(deeper), level + 1))
                    return false;
            }
            i = end;
        }
        return true;
    }

    QList<qsizetype> NotReached() const
    {
        QList<qsizetype> out;
        for (size_t i = 0; i < m_reached.size(); ++i)
            if (!m_reached[i])
                out.append(qsizetype(i));
        return out;
    }

private:
    const TMemberStep &Step(qsizetype which, qsizetype level) const { return m_members[which].members[level]; }
    // Silent once the reader has stopped, so a stopped reader does not log every remaining
    // location.
    static void NotThere(const TArchiveReader &reader, const TMemberStep &step)
    {
        if (!reader.Stopped())
            TArchiveReader::LogSkipped(MemberPath(reader.Where(), step.name), QStringLiteral("nicht im Archiv"));
    }

    const QList<TEntryLocation> &m_members;
    const std::function<bool(qsizetype, TEntryData &)> &m_use;
    std::vector<bool> m_reached;
};

} // namespace

// Every member location is walked through the archive of the first one, whose single member is
// given mtime 0.
QList<qsizetype> WithMembersOfArchive(const QList<TEntryLocation> &members, const TDocumentLimits &limits,
                                      const std::function<bool(qsizetype which, TEntryData &data)> &use)
{
    TArchivePass pass(members, use);
    std::vector<qsizetype> wanted;
    for (qsizetype i = 0; i < members.size(); ++i)
        if (members[i].IsMember())
            wanted.push_back(i);
    if (!wanted.empty()) {
        const TEntryLocation &first = members[wanted.front()];
        TArchiveReader reader(limits, FormatOf(DocumentKindOfName(first.name)), first.DiskPath());
        reader.SetSingleMember(CompressedMemberName(first.name), 0);
        // If the archive cannot be opened, nothing is reached and every index comes back.
        if (reader.OpenFile(AT_FDCWD, first.DiskPath().constData()))
            pass.Level(reader, std::move(wanted), 0);
    }
    return pass.NotReached();
}

// True when use was called: for a member, when the pass reached it; for a file, when it opened as
// a regular file.
bool WithEntryData(const TEntryLocation &location, const TDocumentLimits &limits,
                   const std::function<void(TEntryData &data)> &use)
{
    if (location.IsMember())
        return WithMembersOfArchive({location}, limits, [&](qsizetype, TEntryData &data) {
                   use(data);
                   return true;
               }).isEmpty();
    const QByteArray path = location.DiskPath();
    qint64 size = 0;
    QString error;
    const int fd = OpenRegularFile(AT_FDCWD, path.constData(), path, size, error);
    if (fd < 0) {
        WriteLog(llError, error);
        return false;
    }
    // data closes fd when it goes out of scope after use returns.
    TFileData data(path, fd, size, limits);
    use(data);
    return true;
}

namespace {

// extractLock guards extractFolder, made once and kept for the rest of the process.
QMutex extractLock;
QByteArray extractFolder;

// Each entry is removed, with errors ignored; returning 0 lets nftw go on.
int RemoveOne(const char *path, const struct stat *, int, struct FTW *)
{
    ::remove(path);
    return 0;
}

void RemoveExtractFolder()
{
    if (!extractFolder.isEmpty())
        ::nftw(extractFolder.constData(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

QByteArray PrivateExtractFolder()
{
    QMutexLocker lock(&extractLock);
    if (extractFolder.isEmpty()) {
        // mkdtemp makes the folder with mode 0700: no other user sees what was opened.
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/zolvfind-XXXXXX";
        // Nothing is stored on failure, so a later call tries again.
        if (!::mkdtemp(pattern.data()))
            return {};
        extractFolder = pattern;
        // Registered only on the first success, so the folder is removed once at exit.
        std::atexit(&RemoveExtractFolder);
    }
    return extractFolder;
}

// Each copy gets its own mkdtemp subfolder, so two members of one name never meet; a name that is
// empty, "." or ".." becomes "_" so the path names a file inside that subfolder.
QByteArray PrivateCopyPath(QByteArray name, const QByteArray &suffix)
{
    const QByteArray base = PrivateExtractFolder();
    if (base.isEmpty())
        return {};
    QByteArray folder = base + "/XXXXXX";
    if (!::mkdtemp(folder.data()))
        return {};
    if (name.isEmpty() || name == "." || name == "..")
        name = "_";
    return folder + '/' + name + suffix;
}

QByteArray ExtractMember(const TEntryLocation &member, const TDocumentLimits &limits)
{
    if (!member.IsMember())
        return {};
    const QByteArray target = PrivateCopyPath(member.ShownName());
    if (target.isEmpty())
        return {};
    bool written = false;
    WithEntryData(member, limits, [&](TEntryData &data) {
        // O_EXCL and O_NOFOLLOW refuse an existing file or link at the target; mode 0600 gives
        // access to the owner only.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return;
        char block[65536];
        qint64 n = 0;
        bool ok = true;
        // Copies in 64 KiB blocks until Read gives 0 or less or a write falls short; only an end
        // at 0 with every write complete counts as written.
        while (ok && (n = data.Read(block, sizeof block)) > 0)
            ok = ::write(fd, block, size_t(n)) == n;
        ::close(fd);
        written = ok && n == 0;
    });
    // On failure the partial file and the subfolder made for it are removed and an empty path is
    // returned.
    if (!written) {
        ::unlink(target.constData());
        ::rmdir(target.left(target.lastIndexOf('/')).constData());
        return {};
    }
    return target;
}

QByteArray OpenableEntryPath(const TEntryLocation &location, const TDocumentLimits &limits)
{
    // A file on disk is used in place; a member is copied out first, giving an empty path when
    // that fails.
    return location.IsMember() ? ExtractMember(location, limits) : location.DiskPath();
}
