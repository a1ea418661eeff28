/*
 * Lists a folder either by reading it through readdir or by replaying entries from an earlier
 * listing, and answers questions about the current entry lazily. Next moves to an entry and clears
 * the cached type and stat results. IsFolder and IsLink resolve the type once per entry, and Size
 * and MTimeMs call fstatat once per entry. In listed mode the folder descriptor is opened only
 * when DirFd is first asked. Open and OpenListed both call Close first, so one object can be
 * reused.
 */
#include "platform/DirListing.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TDirListing::~TDirListing() { Close(); }

bool TDirListing::Open(const QByteArray &folder)
{
    Close();
    // Set before the empty-path check, so an empty path reports ENOENT.
    m_error = ENOENT;
    if (folder.isEmpty())
        return false;
    // A folder below a path longer than the system takes at once is opened piece by piece.
    const int fd = OpenPathAt(AT_FDCWD, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errno;
        return false;
    }
    // On success the stream owns fd and closedir releases it; on failure fd is still ours, hence
    // the close.
    m_dir = ::fdopendir(fd);
    if (!m_dir) {
        m_error = errno;
        ::close(fd);
        return false;
    }
    m_error = 0;
    m_fd = fd;
    return true;
}

void TDirListing::OpenListed(const QByteArray &folder, std::vector<TListedEntry> entries)
{
    Close();
    m_error = 0;
    m_listedMode = true;
    // Close does not reset this flag, so each new listing gets its own single attempt at opening
    // the folder.
    m_fdTried = false;
    m_listed = std::move(entries);
    m_listedNext = 0;
    m_folder = folder;
}

void TDirListing::Close()
{
    if (m_dir)
        ::closedir(m_dir); // closes m_fd too
    else if (m_fd >= 0)
        ::close(m_fd);
    m_dir = nullptr;
    m_fd = -1;
    m_entry = nullptr;
    m_listedMode = false;
    m_listed.clear();
}

int TDirListing::DirFd()
{
    // One attempt per listing: after a failed open, -1 is returned for every later entry instead
    // of retrying.
    if (m_listedMode && m_fd < 0 && !m_fdTried) {
        m_fdTried = true;
        m_fd = OpenPathAt(AT_FDCWD, m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    }
    return m_fd;
}

const char *TDirListing::CurrentName() const
{
    // m_listedNext already points past the current entry because Next increments it; callers must
    // have had Next return true.
    return m_listedMode ? m_listed[m_listedNext - 1].name : m_entry->d_name;
}

bool TDirListing::Next()
{
    if (m_listedMode) {
        if (m_listedNext >= m_listed.size())
            return false;
        m_type = m_listed[m_listedNext++].type;
        // Each new entry invalidates the cached type and stat results.
        m_typeResolved = false;
        m_statDone = false;
        return true;
    }
    if (!m_dir)
        return false;
    m_entry = ::readdir(m_dir);
    if (!m_entry)
        return false;
    m_type = m_entry->d_type;
    m_typeResolved = false;
    m_statDone = false;
    return true;
}

QByteArrayView TDirListing::Name() const
{
    if (m_listedMode)
        return m_listedNext ? QByteArrayView(m_listed[m_listedNext - 1].name, m_listed[m_listedNext - 1].size)
                            : QByteArrayView();
    return m_entry ? QByteArrayView(m_entry->d_name, qsizetype(std::strlen(m_entry->d_name))) : QByteArrayView();
}

quint64 TDirListing::Inode() const
{
    if (m_listedMode)
        return m_listedNext ? m_listed[m_listedNext - 1].inode : 0;
    return m_entry ? quint64(m_entry->d_ino) : 0;
}

void TDirListing::ResolveType()
{
    if (m_typeResolved)
        return;
    m_typeResolved = true;
    m_isLink = false;
    // A listed folder or a known non-link type needs no system call; only links and unknown types
    // go on to fstatat.
    switch (m_type) {
    case DT_DIR: m_isFolder = true; return;
    case DT_LNK: m_isLink = true; break;
    case DT_UNKNOWN: break;
    default: m_isFolder = false; return;
    }
    struct stat st;
    const int fd = DirFd();
    const char *name = CurrentName();
    // With an unknown type, a look without following links tells whether it is a link; any other
    // entry is decided right there.
    if (m_type == DT_UNKNOWN) {
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            m_isFolder = false;
            return;
        }
        if (!S_ISLNK(st.st_mode)) {
            m_isFolder = S_ISDIR(st.st_mode);
            return;
        }
        m_isLink = true;
    }
    // This follows the link, so a broken link fails fstatat and counts as no folder.
    m_isFolder = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

bool TDirListing::IsFolder()
{
    ResolveType();
    return m_isFolder;
}

bool TDirListing::IsLink()
{
    ResolveType();
    return m_isLink;
}

bool TDirListing::IsKnownRegularFile() const { return (m_listedMode ? m_listedNext > 0 : m_entry != nullptr) && m_type == DT_REG; }

bool TDirListing::MayBeRegularFile() const
{
    if (IsKnownRegularFile())
        return true;
    struct stat st;
    return !m_entry || ::fstatat(m_fd, m_entry->d_name, &st, 0) != 0 || S_ISREG(st.st_mode);
}

void TDirListing::Stat()
{
    if (m_statDone)
        return;
    m_statDone = true;
    struct stat st;
    const int fd = DirFd();
    const char *name = CurrentName();
    // The first call follows links; a broken link fails it and falls back to the link itself.
    if (::fstatat(fd, name, &st, 0) != 0 && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Vanished since it was listed: report it as empty and undated rather than failing.
        m_size = 0;
        m_mtimeMs = 0;
        return;
    }
    m_size = S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size);
    // For example, tv_sec 5 and tv_nsec 2500000 give 5000 + 2 = 5002 ms.
    m_mtimeMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

qint64 TDirListing::Size()
{
    // IsFolder follows links, so a link to a folder also reports 0 without a stat.
    if (IsFolder())
        return 0;
    Stat();
    return m_size;
}

qint64 TDirListing::MTimeMs()
{
    Stat();
    return m_mtimeMs;
}
