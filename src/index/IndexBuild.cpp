/*
 * Builds and maintains the per-user name index on disk. UpdateIndexIn is the entry: it makes sure
 * the private folder exists and takes an exclusive flock on a lock file. It then removes temporary
 * files left by an interrupted write, merges newly given roots into the NUL-separated folder list
 * and calls BuildIndexFolders. That walks each root breadth-first, reusing a previous index's
 * entries for a folder whose stat is unchanged and otherwise reading the folder with ListForIndex.
 * The result is serialised and written by WriteIndexFile through a temporary file and a rename;
 * helpers also resolve index keys, lower thread priority and format the German status text.
 */
#include "index/IndexBuild.h"

#include "platform/Mounts.h"
#include "platform/RegularFile.h"
#include "search/Exclusions.h"
#include "support/AtomicFile.h"
#include "support/Errors.h"
#include "support/Log.h"
#include "support/Numbers.h"
#include "support/PathText.h"
#include "support/SystemError.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <deque>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

const char *const kDefaultIndexExclusions = ".cache/;**/.git/objects/;**/.local/share/Trash/;.Trash-*/";

namespace {

constexpr char kIndexFileName[] = "names.idx";
constexpr char kFolderListName[] = "folders";
constexpr char kLockName[] = "update.lock";
// mkostemp adds six characters after this prefix in WriteIndexFile, and UpdateIndexIn deletes
// anything starting with it.
constexpr char kTempPrefix[] = ".names.idx.";

// Turns an errno into EZolvError carrying the path as text; it never returns.
[[noreturn]] void Fail(const QByteArray &path, int error)
{
    throw EZolvError(QStringLiteral("%1: %2").arg(PathToText(path), SystemErrorText(error)));
}

// Loops over partial writes and retries on EINTR, with at most 1 << 30 bytes per call. On failure
// it returns false with errno left by write; a size of 0 returns true at once.
bool WriteAll(int fd, const char *data, quint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<quint64>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= quint64(n);
    }
    return true;
}

// Flushing the folder makes a finished rename durable. Errors, including an open that fails, are
// ignored.
void SyncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// "/a/b" gives "/a", "/x" gives "/" (slash at 0), and "x" gives "." (no slash).
QByteArray FolderOfFile(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
}

// The mounts that are local drives, for the folders where the walk meets another device.
struct TLocalDrives {
    // Read once per build. An unreadable table gives an empty list, and then every other device
    // below a root is skipped.
    QList<TMountPoint> mounts = [] {
        QFile f(QStringLiteral("/proc/self/mountinfo"));
        return f.open(QIODevice::ReadOnly) ? ParseMountInfo(f.readAll(), IsBlockDeviceRemovable) : QList<TMountPoint>();
    }();

    // The path must equal a mount's path byte for byte.
    bool IsLocalDrive(const QByteArray &path) const
    {
        for (const TMountPoint &m : mounts)
            if (m.path == path)
                return m.driveType == dtFixed || m.driveType == dtRemovable || m.driveType == dtCdRom;
        return false; // a pseudo file system, or one the table does not know
    }
};

// The four values that must all stay equal for a listing to still be the folder's own.
struct TFolderStat {
    quint64 device = 0, inode = 0;
    qint64 ctimeSec = 0;
    quint32 ctimeNsec = 0;
};

TFolderStat StatOf(const struct stat &st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_ctim.tv_sec), quint32(st.st_ctim.tv_nsec)};
}

bool SameFolder(const TIndexFolder &f, const TFolderStat &s)
{
    return f.device == s.device && f.inode == s.inode && f.ctimeSec == s.ctimeSec && f.ctimeNsec == s.ctimeNsec;
}

// Reads a folder for the index. False when it cannot be opened or read to its end.
bool ListForIndex(const QByteArray &path, TBuiltFolder &out)
{
    // The clock the file system stamps with, read before the folder is opened: a change after
    // this moment leaves a later time on the folder.
    struct timespec listedAt {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &listedAt);
    const int fd = OpenPathAt(AT_FDCWD, path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    DIR *dir = nullptr;
    // On success fdopendir owns fd, so only closedir releases it afterwards; on failure the
    // descriptor is closed here.
    if (::fstat(fd, &st) != 0 || !(dir = ::fdopendir(fd))) {
        ::close(fd);
        return false;
    }
    const TFolderStat s = StatOf(st);
    out.device = s.device;
    out.inode = s.inode;
    out.ctimeSec = s.ctimeSec;
    out.ctimeNsec = s.ctimeNsec;
    // Whether this listing may be trusted later depends on when it began relative to the folder's
    // status-change time. Only trusted folders are reused by a rebuild or answered by a search.
    out.trusted = TrustedListing(s.ctimeSec, s.ctimeNsec, qint64(listedAt.tv_sec), quint32(listedAt.tv_nsec));
    // readdir returns null both at the end and on an error; only errno tells them apart.
    errno = 0;
    while (const struct dirent *e = ::readdir(dir)) {
        const QByteArrayView name(e->d_name, qsizetype(std::strlen(e->d_name)));
        if (name == QByteArrayView(".") || name == QByteArrayView(".."))
            continue;
        quint8 type = e->d_type;
        // File systems that do not fill d_type are asked per entry without following links.
        // Sockets, fifos and entries whose stat fails stay DT_UNKNOWN.
        if (type == DT_UNKNOWN) {
            struct stat est {};
            if (::fstatat(::dirfd(dir), e->d_name, &est, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(est.st_mode)   ? DT_DIR
                       : S_ISLNK(est.st_mode) ? DT_LNK
                       : S_ISREG(est.st_mode) ? DT_REG
                                              : DT_UNKNOWN;
        }
        out.Add(name, type, quint64(e->d_ino));
    }
    // errno is read before closedir, which could change it.
    const bool complete = errno == 0;
    ::closedir(dir);
    return complete;
}

} // namespace

// A relative $XDG_CACHE_HOME is ignored. With HOME "/home/u" the result is
// "/home/u/.cache/zolvfind/", and with neither variable it is "/tmp/.cache/zolvfind/".
QByteArray IndexFolder()
{
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    if (!base.startsWith('/')) {
        base = qgetenv("HOME");
        if (base.isEmpty())
            base = "/tmp";
        base += "/.cache";
    }
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    return base + "/zolvfind/";
}

bool EnsureIndexFolder(const QByteArray &folder)
{
    QByteArray path = folder;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    // The parents as the user's umask makes them; the index's own folder private.
    const qsizetype slash = path.lastIndexOf('/');
    // Parents are made only when the immediate parent is missing; failing mkdir calls on prefixes
    // that already exist are harmless and ignored.
    if (slash > 0) {
        const QByteArray parent = path.left(slash);
        struct stat st {};
        if (::stat(parent.constData(), &st) != 0) {
            for (qsizetype i = 1; i <= parent.size(); ++i)
                if (i == parent.size() || parent[i] == '/')
                    ::mkdir(parent.left(i).constData(), 0700);
        }
    }
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat refuses a link standing in for the folder, and a folder owned by another user is
    // refused too.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // chmod runs only when the mode differs from 0700.
    return (st.st_mode & 07777) == 0700 || ::chmod(path.constData(), 0700) == 0;
}

QByteArray IndexFileIn(const QByteArray &folder) { return folder + kIndexFileName; }
QByteArray IndexFolderListIn(const QByteArray &folder) { return folder + kFolderListName; }

std::vector<QByteArray> ReadIndexFolderList(const QByteArray &path)
{
    std::vector<QByteArray> folders;
    QFile f(PathToText(path));
    // A list over 1 MiB counts as empty. Pieces not both starting and ending with "/" are dropped,
    // among them the empty piece after the last NUL.
    if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20))
        return folders;
    for (const QByteArray &p : f.readAll().split('\0'))
        if (p.startsWith('/') && p.endsWith('/'))
            folders.push_back(p);
    return folders;
}

void WriteIndexFolderList(const QByteArray &path, const std::vector<QByteArray> &folders)
{
    QByteArray data;
    for (const QByteArray &f : folders)
        data.append(f).append('\0');
    WriteIndexFile(path, data);
}

// realpath resolves relative paths against the working directory and returns no trailing slash
// except for "/". The stat rejects a path that resolves to a file.
QByteArray IndexKeyOfFolder(const QByteArray &folder)
{
    char *real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return QByteArray();
    QByteArray key(real);
    std::free(real);
    struct stat st {};
    if (::stat(key.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QByteArray();
    if (!key.endsWith('/'))
        key.append('/');
    return key;
}

void WriteIndexFile(const QByteArray &path, const QByteArray &bytes, const std::function<void()> &midWrite)
{
    const QByteArray folder = FolderOfFile(path);
    // The temporary file sits in the target's folder so that rename replaces the target within one
    // file system.
    QByteArray temp = folder + '/' + kTempPrefix + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        Fail(path, errno);
    // Every failure after mkostemp closes and removes the temporary file before throwing, so only
    // the old file remains.
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.constData());
        Fail(path, error);
    };
    if (::fchmod(fd, 0600) != 0)
        fail(errno);
    // 11 bytes are written as 5 and then 6. Empty bytes make two writes of zero bytes.
    const quint64 half = quint64(bytes.size()) / 2;
    if (!WriteAll(fd, bytes.constData(), half))
        fail(errno);
    if (midWrite)
        midWrite();
    // fsync comes before the rename, so the name never points at data that is not yet on the disk.
    if (!WriteAll(fd, bytes.constData() + half, quint64(bytes.size()) - half) || ::fsync(fd) != 0)
        fail(errno);
    // A failing close is treated as a lost write and the temporary file is discarded.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        Fail(path, error);
    }
    if (::rename(temp.constData(), path.constData()) != 0) {
        const int error = errno;
        ::unlink(temp.constData());
        Fail(path, error);
    }
    SyncFolder(folder);
}

std::vector<TBuiltFolder> BuildIndexFolders(const std::vector<QByteArray> &roots, const QString &exclusions,
                                            const TNameIndex *previous, TIndexBuildStats &stats,
                                            const std::function<void(qint64 done)> &progress,
                                            const std::atomic<bool> *cancel)
{
    std::vector<TBuiltFolder> folders;
    TExclusions exclude(exclusions);
    const TLocalDrives drives;
    for (const QByteArray &root : roots) {
        // A root inside another root is indexed with it.
        bool inside = false;
        for (const QByteArray &other : roots)
            if (other != root && root.startsWith(other))
                inside = true;
        if (inside)
            continue;
        // Each folder with the device of the folder it was found in (none for the root).
        std::deque<std::pair<QByteArray, quint64>> queue{{root, 0}};
        bool first = true;
        while (!queue.empty()) {
            // Checked before each folder; the folders so far come back with cancelled set, and
            // stats.folders stays unset.
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stats.cancelled = true;
                return folders;
            }
            const auto [path, parentDevice] = std::move(queue.front());
            queue.pop_front();
            const bool isRoot = std::exchange(first, false);
            TBuiltFolder folder;
            folder.path = path;
            const TIndexFolder *old = previous ? previous->FindFolder(path) : nullptr;
            struct stat st {};
            // Reuse needs a trusted old listing and a stat equal in all four values; otherwise the
            // folder is read again.
            if (old && (old->flags & ifTrusted) && ::stat(path.constData(), &st) == 0 && SameFolder(*old, StatOf(st))) {
                // Unchanged since it was listed: the listing is still the folder's.
                const TFolderStat s = StatOf(st);
                folder.device = s.device;
                folder.inode = s.inode;
                folder.ctimeSec = s.ctimeSec;
                folder.ctimeNsec = s.ctimeNsec;
                folder.trusted = true;
                folder.entries.reserve(size_t(old->entryCount));
                for (quint64 i = old->firstEntry; i < old->firstEntry + old->entryCount; ++i) {
                    const TIndexEntry &e = previous->Entry(i);
                    folder.Add(previous->EntryName(e), e.type, e.inode);
                }
                ++stats.reused;
            } else if (ListForIndex(path, folder)) {
                ++stats.listed;
            } else {
                ++stats.skipped; // unreadable: a search lists it live and says so as a walk does
                continue;
            }
            // Another device below an indexed folder: followed only onto a local drive.
            if (!isRoot && folder.device != parentDevice && !drives.IsLocalDrive(path)) {
                ++stats.skipped;
                continue;
            }
            for (const TBuiltFolder::TEntry &e : folder.entries) {
                if (e.type != DT_DIR)
                    continue; // links to folders are never walked into
                const QByteArrayView name = folder.Name(e);
                // Exclusions are tested both on the bare name and on the path relative to the
                // root, root.size() being where the relative part starts.
                if (exclude.ExcludesName(name, true) || exclude.ExcludesPath(path, root.size(), name, true)) {
                    ++stats.skipped;
                    continue;
                }
                QByteArray sub;
                sub.reserve(path.size() + name.size() + 1);
                sub.append(path).append(name).append('/');
                // The subfolder path ends with "/" and carries this folder's device for the check
                // at its own turn.
                queue.emplace_back(std::move(sub), folder.device);
            }
            // Only folders that are kept add to the entry count.
            stats.entries += qint64(folder.entries.size());
            folders.push_back(std::move(folder));
            if (progress)
                progress(qint64(folders.size()));
        }
    }
    stats.folders = qint64(folders.size());
    return folders;
}

std::shared_ptr<const TNameIndex> OpenIndexIn(const QByteArray &folder)
{
    const QByteArray path = IndexFileIn(folder);
    QString error;
    bool missing = false;
    std::shared_ptr<const TNameIndex> index = TNameIndex::Open(path, error, &missing);
    // A missing file returns null quietly; any other failure to open logs a warning and deletes
    // the file.
    if (!index && !missing) {
        // A warning: a search without the index is still whole, so its exit code stays.
        WriteLog(llWarning, QStringLiteral("%1; er wird verworfen und neu aufgebaut").arg(error));
        ::unlink(path.constData());
    }
    return index;
}

TIndexBuildStats UpdateIndexIn(const QByteArray &folder, const TIndexUpdate &update)
{
    if (!EnsureIndexFolder(folder))
        Fail(folder, errno ? errno : EACCES);
    const QByteArray lockPath = folder + kLockName;
    // O_NOFOLLOW refuses a link in place of the lock file.
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        Fail(lockPath, errno);
    // The destructor closes the descriptor on every exit, throws included, which releases the
    // flock.
    const struct TUnlock {
        int fd;
        ~TUnlock() { ::close(fd); } // releases the lock
    } unlock{lock};
    // The loop retries the lock only when a signal interrupted it.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    // What an update that was ended mid-write left behind.
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const struct dirent *e = ::readdir(dir))
            if (std::strncmp(e->d_name, kTempPrefix, sizeof kTempPrefix - 1) == 0)
                ::unlinkat(::dirfd(dir), e->d_name, 0);
        ::closedir(dir);
    }
    const QByteArray listPath = IndexFolderListIn(folder);
    std::vector<QByteArray> roots = ReadIndexFolderList(listPath);
    const std::shared_ptr<const TNameIndex> previous = OpenIndexIn(folder);
    bool listChanged = false;
    // Each added folder is resolved to its index key. One that cannot be resolved is logged and
    // skipped, and a key already listed is not added twice.
    for (const QByteArray &given : update.add) {
        const QByteArray key = IndexKeyOfFolder(given);
        if (key.isEmpty()) {
            WriteLog(llError, QStringLiteral("Ordner nicht gefunden: %1").arg(PathToText(given)));
            continue;
        }
        if (std::find(roots.begin(), roots.end(), key) == roots.end()) {
            roots.push_back(key);
            listChanged = true;
        }
    }
    // The list is rewritten only when a root was added.
    if (listChanged)
        WriteIndexFolderList(listPath, roots);
    // The stamp is taken before the walk starts.
    const qint64 createdMs = QDateTime::currentMSecsSinceEpoch();
    TIndexBuildStats stats;
    const std::vector<TBuiltFolder> folders =
        BuildIndexFolders(roots, update.exclusions, previous.get(), stats, update.progress, update.cancel);
    // A cancelled build writes nothing, so the old index stays in place.
    if (stats.cancelled)
        return stats;
    // Only roots the build actually listed are recorded, in list order; nested and unreadable
    // roots drop out here.
    std::vector<QByteArray> listedRoots;
    for (const QByteArray &root : roots)
        for (const TBuiltFolder &f : folders)
            if (f.path == root) {
                listedRoots.push_back(root);
                break;
            }
    WriteIndexFile(IndexFileIn(folder), SerializeIndex(folders, listedRoots, createdMs));
    return stats;
}

void LowerThreadPriority()
{
    // Linux keeps the nice value per thread: the calling thread's own.
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 19);
    constexpr int kIoprioClassIdle = 3, kIoprioClassShift = 13, kIoprioWhoProcess = 1;
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, int(::syscall(SYS_gettid)), kIoprioClassIdle << kIoprioClassShift);
}

QString IndexAgeText(qint64 createdMs, qint64 nowMs)
{
    // Division truncates and a negative age is clamped to 0. 119 s gives "vor 1 Minute" and 90000
    // s gives "vor 1 Tag".
    const qint64 s = std::max<qint64>(0, (nowMs - createdMs) / 1000);
    const auto words = [](qint64 n, const char *one, const char *many) {
        return QStringLiteral("vor %1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
    };
    if (s < 60)
        return words(s, "Sekunde", "Sekunden");
    if (s < 3600)
        return words(s / 60, "Minute", "Minuten");
    if (s < 86400)
        return words(s / 3600, "Stunde", "Stunden");
    return words(s / 86400, "Tag", "Tagen");
}

QString IndexStatusText(const QByteArray &folder, qint64 nowMs)
{
    // Opening may also delete a corrupt index file as a side effect.
    const std::shared_ptr<const TNameIndex> index = OpenIndexIn(folder);
    if (!index)
        return QStringLiteral("Kein Index vorhanden (%1).\n").arg(PathToText(IndexFileIn(folder)));
    QString text = QStringLiteral("Index: %1\n").arg(PathToText(IndexFileIn(folder)));
    text += QStringLiteral("Indizierte Ordner:\n");
    for (const QByteArrayView root : index->Roots())
        text += QStringLiteral("  %1\n").arg(PathToText(root.toByteArray()));
    text += QStringLiteral("Einträge: %1\n").arg(GroupDigits(qint64(index->EntryCount())));
    text += QStringLiteral("Ordner: %1\n").arg(GroupDigits(qint64(index->FolderCount())));
    text += QStringLiteral("Größe: %1 Bytes\n").arg(GroupDigits(qint64(index->FileSize())));
    // The creation time is shown in local time as day.month.year, followed by its age in words.
    text += QStringLiteral("Stand: %1 (%2)\n")
                .arg(QDateTime::fromMSecsSinceEpoch(index->CreatedMs()).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                     IndexAgeText(index->CreatedMs(), nowMs));
    return text;
}
