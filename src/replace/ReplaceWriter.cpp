/*
 * Carries out a replace in two phases, and undoes it from what those phases leave on disk.
 * WriteReplace first creates a fresh private run folder under the backup root. MakeBackups then
 * copies every file to write into numbered backups and, after one file system flush, writes the
 * NUL-separated path list. Only when all of that succeeded does WriteReplace read each file again,
 * check it against the plan's stamp and write the edited bytes through WriteInPlaceOf. Each
 * outcome appends a line to the run's state log, which ReadRunRecord parses so that
 * LastReplaceFolder and UndoReplace can find and restore a run; a backup's number is also its
 * place in the path list.
 */
#include "replace/ReplaceWriter.h"

#include "support/AtomicFile.h"
#include "support/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Names of two files inside a run folder: the NUL-separated list of original paths, where entry n
// belongs to backup n, and the append-only log of W, F and U lines.
const char kPathsFile[] = "paths";
const char kStateFile[] = "state";

// Paths are kept as raw bytes; this turns one into a QString with the local file name encoding,
// only for messages.
QString Shown(const QByteArray &path) { return QFile::decodeName(path); }

// Loops because write may take fewer bytes than asked. EINTR is retried, while any other error or
// a zero-byte write stops with false. Its signature matches TReplaceWriteOptions::writeData, so it
// serves as the default writer.
bool WriteFully(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// Reads a whole regular file and fills st from the same descriptor, so the size and times belong
// to the bytes read. O_NONBLOCK keeps open from hanging on a FIFO, which S_ISREG then rejects.
// errno is saved across close so the caller sees the failing step's error.
bool ReadFile(const QByteArray &path, QByteArray &out, struct stat &st)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        // Starts at the size fstat reported; a file that grows meanwhile is read on in 4096-byte
        // steps, and one that shrinks is cut back to what was read.
        out.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        while (ok) {
            if (done == out.size())
                out.resize(out.size() + 4096); // grew since fstat: read to its real end
            const ssize_t n = ::read(fd, out.data() + done, size_t(out.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                ok = false;
            // Zero is end of file; a negative result has already cleared ok.
            if (n <= 0)
                break;
            done += n;
        }
        out.truncate(done);
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// For example "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// Flushes a directory so that a new or renamed entry in it survives a crash; failures to open or
// sync it are ignored.
void SyncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// One number, so that it fits a TFileStamp and compares exactly: 1 s and 5 ns give 1000000005.
qint64 MTimeNs(const struct stat &st) { return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// The extended attributes of one file onto another; ACLs are among them
// (system.posix_acl_access). False with errno when one cannot be set.
bool CopyXattrs(int from, int to)
{
    // A null buffer only asks for the size of the NUL-separated name list. The second call fetches
    // it, and truncate keeps only what it really returned.
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP; // a file system without them has none to lose
    QByteArray names(size, Qt::Uninitialized);
    size = ::flistxattr(from, names.data(), size_t(names.size()));
    if (size < 0)
        return false;
    names.truncate(size);
    // Splitting at NUL leaves an empty piece after the last terminator, which is skipped.
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        // Each value is sized first and then read; only the bytes actually got are set, with flags
        // 0 so the attribute is created or replaced.
        const ssize_t len = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (len < 0)
            return false;
        QByteArray value(len, Qt::Uninitialized);
        const ssize_t got = ::fgetxattr(from, name.constData(), value.data(), size_t(value.size()));
        if (got < 0)
            return false;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0) != 0)
            return false;
    }
    return true;
}

// Puts data in the place of the file at target (a regular file, not a link) so that it is
// entirely old or entirely new. mtime, when given, is set on the new content.
bool WriteInPlaceOf(const QByteArray &target, const struct stat &st, QByteArrayView data, QByteArrayView old,
                    const struct timespec *mtime, const TReplaceWriteOptions &options, QString &error,
                    bool *torn = nullptr)
{
    // The rollback below always uses WriteFully, so a test writer that fails on purpose cannot
    // also block the restore.
    const auto write = options.writeData ? options.writeData : WriteFully;
    const auto fail = [&](int code) {
        error = SystemErrorText(code);
        return false;
    };
    // futimens takes access time, then modification time. UTIME_OMIT leaves the access time alone,
    // and the modification time too when none is given.
    const struct timespec times[2] = {{0, UTIME_OMIT}, mtime ? *mtime : timespec{0, UTIME_OMIT}};
    if (st.st_nlink > 1) {
        // Several names of one file: renaming a copy over one name would part it from the
        // others, so this file is overwritten where it is; the backup is already safe.
        const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        // ftruncate after the write cuts off the old tail when the new content is shorter. errno
        // is taken before the rollback calls can change it.
        bool ok = write(fd, data) && ::ftruncate(fd, off_t(data.size())) == 0 && ::fsync(fd) == 0;
        int code = errno;
        if (!ok) {
            // Put the old content back at once, so the file is whole again.
            const bool back = ::lseek(fd, 0, SEEK_SET) == 0 && WriteFully(fd, old) &&
                              ::ftruncate(fd, off_t(old.size())) == 0 && ::fsync(fd) == 0;
            ::close(fd);
            error = SystemErrorText(code);
            // Only when the rollback fails as well is the file reported as torn, so the caller can
            // log it for undo.
            if (!back) {
                error += QStringLiteral(" – die Datei ist unvollständig; „Rückgängig“ stellt sie aus der Sicherung her");
                if (torn)
                    *torn = true;
            }
            return false;
        }
        if (mtime)
            ::futimens(fd, times);
        ::close(fd);
        return true;
    }
    const qsizetype slash = target.lastIndexOf('/');
    // Beside the file, so the rename stays on its file system; a long name is cut so the
    // temporary one stays within the system's limit.
    QByteArray temp = FolderOf(target) + "/." + target.mid(slash + 1).left(200) + ".zolv-XXXXXX";
    // mkostemp fills in the XXXXXX in place and creates the file exclusively; its mode is then
    // replaced by the original's.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    // The original is opened here only as the source of its extended attributes.
    const int src = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool ok = src >= 0;
    int code = errno;
    if (ok) {
        // The owner first: changing it may clear the set-id bits, which fchmod then restores.
        // Not allowed (another user's file), the file becomes the writer's, as any editor's.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM)
            ok = false;
        // 07777 keeps the set-uid, set-gid and sticky bits as well as the permissions. Any failing
        // step leaves ok false and its errno in code.
        ok = ok && ::fchmod(fd, st.st_mode & 07777) == 0 && CopyXattrs(src, fd) && write(fd, data) &&
             ::fsync(fd) == 0;
        code = errno;
        ::close(src);
    }
    if (ok && mtime)
        ::futimens(fd, times);
    // close can report a late write error, so it counts whenever everything before it succeeded.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    // rename replaces the target atomically, so a reader sees the whole old or the whole new file.
    // On any failure the temporary file is removed and the target is left untouched.
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return fail(code);
    }
    // The folder is flushed so that the rename itself reaches the disk.
    SyncFolder(FolderOf(target));
    return true;
}

// Works like mkdir -p, with mode 0700 (still limited by the umask); a folder that already exists
// counts as success whatever its mode. The recursion ends at "/" or ".", where FolderOf returns
// the path itself.
bool MakePrivateFolders(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const QByteArray parent = FolderOf(path);
    return parent != path && MakePrivateFolders(parent) && (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST);
}

// For example 7 gives "000007", so up to six digits the names sort in index order.
QByteArray BackupName(qsizetype index) { return QByteArray::number(index).rightJustified(6, '0'); }

// Each line is appended with O_APPEND and fsynced, so a crash leaves the earlier lines intact. The
// log is created with mode 0600 on first use.
bool AppendState(const QByteArray &folder, const QByteArray &line)
{
    const int fd = ::open((folder + '/' + kStateFile).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = WriteFully(fd, line) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString ChangedReason() { return QStringLiteral("wurde seit der Suche geändert"); }

// Links a backed-up file to its plan index, the resolved path that is read and written, and its
// backup number.
struct TBackedUp {
    size_t plan = 0;
    QByteArray target;
    qsizetype index = 0;
};

// Backs up every file to write; nothing when one of them fails (error set).
bool MakeBackups(const std::vector<TFilePlan> &plans, const QByteArray &folder, std::vector<TBackedUp> &done,
                 std::vector<TFileOutcome> &outcomes, QString &error)
{
    // Filled in the same order as done, so entry n of this list is the path of backup n.
    QByteArray paths;
    for (size_t i = 0; i < plans.size(); ++i) {
        const TFilePlan &plan = plans[i];
        if (!plan.WantsWrite())
            continue;
        // The resolved target is what gets read, backed up and written, while the plan's own path
        // is what gets recorded and shown.
        const QByteArray target = WriteTargetOf(plan.path);
        QByteArray content;
        struct stat st {};
        // A file that cannot be read, is read-only or has changed gets a reason in its outcome and
        // no backup; it does not stop the run.
        if (!ReadFile(target, content, st)) {
            outcomes[i].reason = errno == ENOENT ? QStringLiteral("ist nicht mehr vorhanden") : SystemErrorText(errno);
            continue;
        }
        // access checks the writer's rights. The mode check also refuses a file whose mode lets no
        // one write, which access alone allows for root.
        if (::access(target.constData(), W_OK) != 0 || (st.st_mode & 0222) == 0) {
            outcomes[i].reason = QStringLiteral("ist schreibgeschützt");
            continue;
        }
        // Size, modification time in nanoseconds and content hash must all match the plan, so a
        // file edited since the search is left alone.
        if (TFileStamp{qint64(content.size()), MTimeNs(st), ContentHash(content)} != plan.stamp) {
            outcomes[i].reason = ChangedReason();
            continue;
        }
        // Numbers count only the files really backed up, so they run without gaps from 0.
        const qsizetype index = qsizetype(done.size());
        const QByteArray backup = folder + '/' + BackupName(index);
        // O_EXCL refuses an existing name in the fresh run folder. The backup takes the original's
        // access and modification times, and undo later gives that modification time back to the
        // file.
        const int fd = ::open(backup.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        const bool ok = fd >= 0 && WriteFully(fd, content) && ::futimens(fd, times) == 0;
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        // One failed backup ends the whole run before any file is written.
        if (!ok) {
            error = QStringLiteral("Die Sicherung von %1 ließ sich nicht anlegen: %2")
                        .arg(Shown(plan.path), SystemErrorText(code));
            return false;
        }
        paths.append(plan.path).append('\0');
        done.push_back({i, target, index});
    }
    // One flush of the file system for all backups, then the list that names them.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = dirFd >= 0 && ::syncfs(dirFd) == 0;
    if (dirFd >= 0)
        ::close(dirFd);
    // The path list follows the flush, so the backups it names reach the disk first. When every
    // file was refused, the list is empty and done stays empty.
    const int fd = ::open((folder + '/' + kPathsFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ok = ok && fd >= 0 && WriteFully(fd, paths) && ::fsync(fd) == 0;
    const int code = errno;
    if (fd >= 0)
        ::close(fd);
    SyncFolder(folder);
    if (!ok)
        error = QStringLiteral("Die Sicherung ließ sich nicht anlegen: %1").arg(SystemErrorText(code));
    return ok;
}

// Names the run folder after the current UTC time to the millisecond, in a fixed-width form that
// sorts by name in time order. On a clash it tries the suffixes -1 to -999, and any error other
// than EEXIST stops at once.
QByteArray NewRunFolder(const QByteArray &root, QString &error)
{
    if (!MakePrivateFolders(root)) {
        error = QStringLiteral("Der Ordner für die Sicherungen %1 ließ sich nicht anlegen: %2")
                    .arg(Shown(root), SystemErrorText(errno));
        return QByteArray();
    }
    const QByteArray stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")).toLatin1();
    for (int n = 0; n < 1000; ++n) {
        const QByteArray folder = root + '/' + stamp + (n ? '-' + QByteArray::number(n) : QByteArray());
        if (::mkdir(folder.constData(), 0700) == 0)
            return folder;
        if (errno != EEXIST)
            break;
    }
    error = QStringLiteral("Der Ordner für die Sicherungen %1 ließ sich nicht anlegen: %2")
                .arg(Shown(root), SystemErrorText(errno));
    return QByteArray();
}

} // namespace

QByteArray BackupRootFolder()
{
    // An XDG_STATE_HOME that is unset, empty or relative is ignored, and HOME's .local/state is
    // used instead.
    QByteArray state = qgetenv("XDG_STATE_HOME");
    if (!state.startsWith('/'))
        state = qgetenv("HOME") + "/.local/state";
    return state + "/zolvfind/backups";
}

qsizetype TReplaceRun::Written() const
{
    return std::count_if(files.begin(), files.end(), [](const TFileOutcome &f) { return f.written; });
}

// Only written files add their counts, so the planned counts of files left old are not included.
qsizetype TReplaceRun::Replacements() const
{
    qsizetype n = 0;
    for (const TFileOutcome &f : files)
        n += f.written ? f.count : 0;
    return n;
}

TReplaceRun WriteReplace(const std::vector<TFilePlan> &plans, const TReplaceWriteOptions &options)
{
    // Every plan gets an outcome at its own index, even when it is skipped or has nothing chosen,
    // so run.files lines up with plans.
    TReplaceRun run;
    run.files.resize(plans.size());
    bool any = false;
    for (size_t i = 0; i < plans.size(); ++i) {
        run.files[i].path = plans[i].path;
        run.files[i].count = plans[i].ChosenCount();
        run.files[i].reason = plans[i].skipped;
        run.files[i].failed = plans[i].failed;
        if (plans[i].skipped.isEmpty() && !plans[i].WantsWrite())
            run.files[i].reason = QStringLiteral("keine Ersetzung ausgewählt");
        any = any || plans[i].WantsWrite();
    }
    // With nothing to write, no backup folder is created and run.backupFolder stays empty.
    if (!any)
        return run;
    const QByteArray root = options.backupRoot.isEmpty() ? BackupRootFolder() : options.backupRoot;
    run.backupFolder = NewRunFolder(root, run.error);
    std::vector<TBackedUp> backedUp;
    // If the run folder or any backup cannot be made, every file meant to be written is marked
    // failed and nothing is written. Files already refused keep their own reason.
    if (run.backupFolder.isEmpty() || !MakeBackups(plans, run.backupFolder, backedUp, run.files, run.error)) {
        for (size_t i = 0; i < plans.size(); ++i) {
            if (plans[i].WantsWrite() && run.files[i].reason.isEmpty())
                run.files[i].reason = QStringLiteral("keine Sicherung – nicht geschrieben");
            run.files[i].failed = run.files[i].failed || plans[i].WantsWrite();
        }
        return run;
    }
    // Only backed-up files are written, in backup order. between is called before each one, so
    // stopping at k leaves files k and later unchanged.
    for (size_t k = 0; k < backedUp.size(); ++k) {
        const TBackedUp &b = backedUp[k];
        TFileOutcome &outcome = run.files[b.plan];
        if (options.between && !options.between(qsizetype(k), qsizetype(backedUp.size()))) {
            run.cancelled = true;
            for (size_t rest = k; rest < backedUp.size(); ++rest)
                run.files[backedUp[rest].plan].reason = QStringLiteral("abgebrochen – nicht geschrieben");
            break;
        }
        const TFilePlan &plan = plans[b.plan];
        QByteArray content;
        struct stat st {};
        // The file is read and checked again just before writing, because time has passed since
        // the backup. If it changed, it is skipped, and its backup stays.
        if (!ReadFile(b.target, content, st)) {
            outcome.reason = errno == ENOENT ? QStringLiteral("ist nicht mehr vorhanden") : SystemErrorText(errno);
            continue;
        }
        if (TFileStamp{qint64(content.size()), MTimeNs(st), ContentHash(content)} != plan.stamp) {
            outcome.reason = ChangedReason();
            continue;
        }
        const QByteArray next = ApplyEdits(content, plan.edits);
        QString error;
        bool torn = false;
        // The current content goes along so that an in-place write can roll back. With keepMTime,
        // the modification time just read is kept.
        if (!WriteInPlaceOf(b.target, st, next, content, options.keepMTime ? &st.st_mtim : nullptr, options, error,
                            &torn)) {
            outcome.reason = error;
            // A file left torn in place is restored by undo whatever its content.
            if (torn)
                AppendState(run.backupFolder, "F " + QByteArray::number(b.index) + '\n');
            continue;
        }
        outcome.written = true;
        // The W line stores the hex hash of the bytes written, so undo can tell whether the file
        // is still what this run left.
        if (!AppendState(run.backupFolder, "W " + QByteArray::number(b.index) + ' ' + ContentHash(next).toHex() + '\n'))
            outcome.reason = QStringLiteral("geschrieben, aber nicht für „Rückgängig“ vermerkt");
    }
    // Every file that wanted a write and was not written counts as failed, whatever the reason.
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].WantsWrite() && !run.files[i].written)
            run.files[i].failed = true;
    }
    return run;
}

namespace {

// What ReadRunRecord makes of a run folder: the path list, the written or torn files in log order,
// and whether an undo was logged.
struct TRunRecord {
    QByteArrayList paths;
    std::vector<std::pair<qsizetype, QByteArray>> written; // index, hash (empty: torn)
    bool undone = false;
};

// State lines are "W index hash", "F index" and "U". A U anywhere marks the run undone, and lines
// that are malformed or whose index lies outside the path list are ignored. It fails only when one
// of the two files cannot be opened.
bool ReadRunRecord(const QByteArray &folder, TRunRecord &record)
{
    QFile paths(QFile::decodeName(folder + '/' + kPathsFile));
    QFile state(QFile::decodeName(folder + '/' + kStateFile));
    if (!paths.open(QIODevice::ReadOnly) || !state.open(QIODevice::ReadOnly))
        return false;
    record.paths = paths.readAll().split('\0');
    // Drops the empty piece after the final NUL terminator.
    if (!record.paths.isEmpty() && record.paths.back().isEmpty())
        record.paths.removeLast();
    for (const QByteArray &line : state.readAll().split('\n')) {
        const QByteArrayList f = line.split(' ');
        if (f.value(0) == "U")
            record.undone = true;
        bool ok = false;
        const qsizetype index = f.value(1).toLongLong(&ok);
        if (!ok || index < 0 || index >= record.paths.size())
            continue;
        if (f.value(0) == "W" && f.size() == 3)
            record.written.emplace_back(index, QByteArray::fromHex(f[2]));
        else if (f.value(0) == "F")
            record.written.emplace_back(index, QByteArray());
    }
    return true;
}

} // namespace

// Run folders are scanned from the last name back, which is the newest by their time-stamp names,
// passing over any that cannot be read or that wrote no file. The newest run that wrote something
// decides: if it was undone, the result is empty rather than an older run.
QByteArray LastReplaceFolder(const QByteArray &backupRoot)
{
    const QByteArray root = backupRoot.isEmpty() ? BackupRootFolder() : backupRoot;
    QStringList runs = QDir(QFile::decodeName(root)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
        const QByteArray folder = root + '/' + QFile::encodeName(*it);
        TRunRecord record;
        if (ReadRunRecord(folder, record) && !record.written.empty())
            return record.undone ? QByteArray() : folder;
    }
    return QByteArray();
}

TUndoRun UndoReplace(const QByteArray &folder, const TReplaceWriteOptions &options)
{
    TUndoRun undo;
    undo.folder = folder;
    TRunRecord record;
    // An empty folder, an unreadable record or a run already undone gives only an error.
    if (folder.isEmpty() || !ReadRunRecord(folder, record) || record.undone) {
        undo.error = QStringLiteral("Es gibt kein Ersetzen, das sich rückgängig machen lässt.");
        return undo;
    }
    for (const auto &[index, hash] : record.written) {
        const QByteArray &path = record.paths[index];
        const QByteArray target = WriteTargetOf(path);
        QByteArray current, old;
        struct stat st {}, backupSt {};
        TFileOutcome refused{path, 0, false, QString()};
        if (!ReadFile(target, current, st)) {
            // Never made anew: a file that is gone was removed by someone, on purpose.
            refused.reason = errno == ENOENT ? QStringLiteral("ist nicht mehr vorhanden") : SystemErrorText(errno);
        } else if (!hash.isEmpty() && ContentHash(current) != hash) {
            refused.reason = QStringLiteral("wurde nach dem Ersetzen geändert");
        } else if (!ReadFile(folder + '/' + BackupName(index), old, backupSt)) {
            refused.reason = QStringLiteral("Sicherung fehlt: %1").arg(SystemErrorText(errno));
        } else {
            QString error;
            // The backup's modification time, copied from the original, goes back onto the file.
            // The current content serves as the rollback for a hard-linked file.
            if (WriteInPlaceOf(target, st, old, current, &backupSt.st_mtim, options, error))
                undo.restored.push_back(path);
            else
                refused.reason = error;
        }
        if (!refused.reason.isEmpty())
            undo.refused.push_back(refused);
    }
    // U is logged even when some files were refused, so the same run is not undone twice.
    AppendState(folder, "U\n");
    return undo;
}

QString ReplaceSummaryText(const TReplaceRun &run)
{
    QStringList lines;
    if (!run.error.isEmpty())
        lines << run.error << QString();
    lines << QStringLiteral("%1 geändert.").arg(ReplaceCountText(run.Replacements(), run.Written()));
    QStringList skipped;
    // A written file with a reason (written but not logged for undo) is not listed here; only
    // files left unchanged with a reason are.
    for (const TFileOutcome &f : run.files) {
        if (!f.written && !f.reason.isEmpty())
            skipped << QStringLiteral("%1: %2").arg(Shown(f.path), f.reason);
    }
    if (!skipped.isEmpty())
        lines << QString() << QStringLiteral("Unverändert:") << skipped;
    if (run.cancelled)
        lines << QString() << QStringLiteral("Abgebrochen.");
    return lines.join(u'\n');
}

QString UndoSummaryText(const TUndoRun &undo)
{
    if (!undo.error.isEmpty())
        return undo.error;
    QStringList lines;
    // Exactly one file gets the singular form; any other count, 0 included, gets the plural.
    lines << QStringLiteral("%1 wiederhergestellt.")
                 .arg(undo.restored.size() == 1 ? QStringLiteral("1 Datei")
                                                : QStringLiteral("%1 Dateien").arg(undo.restored.size()));
    if (!undo.refused.empty()) {
        lines << QString() << QStringLiteral("Nicht wiederhergestellt:");
        for (const TFileOutcome &f : undo.refused)
            lines << QStringLiteral("%1: %2").arg(Shown(f.path), f.reason);
    }
    return lines.join(u'\n');
}
