/*
 * Builds test trees under a QTemporaryDir and tears them down. Creation goes through Qt paths and
 * throws on failure. Removal and dropping from memory walk the tree with folder descriptors
 * (openat, unlinkat, fstatat), so every step is relative to its parent and no full path is ever
 * built. DropFromMemory writes each regular file out, asks the kernel to drop its cached pages,
 * and checks the first page with mincore.
 */
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

TempTree::TempTree()
{
    // Throwing here keeps a test from running against an empty root.
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
}

namespace {
// Empties the folder open as fd (which it closes), deepest entries first.
void RemoveContents(int fd)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (struct dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Without AT_REMOVEDIR this removes files and links but fails on folders, which are
        // handled below.
        if (::unlinkat(fd, name, 0) == 0)
            continue;
        ::fchmodat(fd, name, 0700, 0); // a folder the test locked
        // O_NOFOLLOW keeps the walk from leaving the tree through a link.
        const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) {
            // The recursion closes sub and empties the folder, so the removal that follows can
            // succeed.
            RemoveContents(sub);
            ::unlinkat(fd, name, AT_REMOVEDIR);
        }
    }
    ::closedir(dir);
}

// Drops the contents of the files below the folder open as fd (which it closes) from memory;
// true when at least one was in memory before and is not after.
bool DropContents(int fd)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool dropped = false;
    while (struct dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        // Links are neither followed nor counted.
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0)
                dropped = DropContents(sub) || dropped;
        } else if (S_ISREG(st.st_mode) && st.st_size > 0) {
            const int file = ::openat(fd, name, O_RDONLY | O_CLOEXEC);
            if (file < 0)
                continue;
            ::fdatasync(file);
            ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
            // Asked through a mapping: a read, even one that must not wait, would start
            // reading the file back.
            void *map = ::mmap(nullptr, 1, PROT_READ, MAP_SHARED, file, 0);
            // Starts as resident, so a failed mincore never counts as dropped.
            unsigned char page = 1;
            if (map != MAP_FAILED) {
                // Bit 0 of the vector is set while the first page is in memory; only that page is
                // checked.
                dropped = (::mincore(map, 1, &page) == 0 && !(page & 1)) || dropped;
                ::munmap(map, 1);
            }
            ::close(file);
        }
    }
    ::closedir(dir);
    return dropped;
}
} // namespace

TempTree::~TempTree()
{
    // Only the contents go here; QTemporaryDir removes the then empty folder when the member is
    // destroyed.
    const QByteArray root = QFile::encodeName(m_dir.path());
    const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
        RemoveContents(fd);
}

bool TempTree::DropFromMemory() const
{
    const int fd = ::open(NativeRoot().constData(), O_RDONLY | O_DIRECTORY);
    return fd >= 0 && DropContents(fd);
}

// The trailing slash lets Path simply append the relative path.
QString TempTree::Root() const { return m_dir.path() + QLatin1Char('/'); }
QByteArray TempTree::NativeRoot() const { return QFile::encodeName(Root()); }
QString TempTree::Path(const QString &rel) const { return Root() + rel; }

QString TempTree::File(const QString &rel, const QByteArray &content)
{
    const QString path = Path(rel);
    // The mkpath result is not checked; a failure shows up as the open failing below.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A short write throws just as a failed open does.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
    return path;
}

QString TempTree::SizedFile(const QString &rel, qint64 size)
{
    return File(rel, QByteArray(size, 'x'));
}

QString TempTree::Folder(const QString &rel)
{
    const QString path = Path(rel);
    QDir().mkpath(path);
    return path;
}

QString TempTree::Link(const QString &rel, const QString &target)
{
    const QString path = Path(rel);
    QDir().mkpath(QFileInfo(path).path());
    // The target is not resolved, so the link may dangle.
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("cannot create link");
    return path;
}

void TempTree::SetMTime(const QString &rel, const QDateTime &localTime)
{
    // Access and modification time both get this value.
    const qint64 ms = localTime.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ms / 1000;
    // For example, 1500 ms gives 1 second and 500000000 nanoseconds.
    times[0].tv_nsec = times[1].tv_nsec = (ms % 1000) * 1000000;
    // AT_SYMLINK_NOFOLLOW sets the time of a link itself, not of its target.
    if (::utimensat(AT_FDCWD, QFile::encodeName(Path(rel)).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set time");
}
