#pragma once
// Folder listing on the raw file-system interface. Names are bytes: a name that is not
// valid UTF-8 is listed like any other and keeps its exact bytes.
#include <QByteArray>
#include <QByteArrayView>

struct dirent;
struct __dirstream;

// The two names every folder lists besides its entries: "." and "..".
inline bool IsDotOrDotDot(QByteArrayView name)
{
    return (name.size() == 1 && name[0] == '.') || (name.size() == 2 && name[0] == '.' && name[1] == '.');
}

class TDirListing {
public:
    TDirListing() = default;
    ~TDirListing();
    TDirListing(const TDirListing &) = delete;
    TDirListing &operator=(const TDirListing &) = delete;

    // Opens the folder (path bytes of any length, with or without a trailing "/"); false when
    // it cannot be listed (missing, no permission, not a folder).
    bool Open(const QByteArray &folder);
    void Close();
    // Why the last Open failed (an errno value; ENOENT for an empty path).
    int Error() const { return m_error; }

    // The next entry, "." and ".." included; false at the end or on a listing error.
    bool Next();

    QByteArrayView Name() const;
    // Whether the current entry is a folder: a link to a folder counts (as the listing's
    // directory attribute does), a broken link does not.
    bool IsFolder();
    // Whether the current entry is a symbolic link (such folders are never walked into).
    bool IsLink();
    // Whether the listing itself reported the current entry as a regular file (no link): then
    // it is known without asking the file system. False also when the type is unknown.
    bool IsKnownRegularFile() const;
    // Whether the current entry may be read for its content. Only regular files (or links to
    // them) are opened at all: opening a named pipe blocks until a writer comes, and a device
    // may never end. An entry the listing reported as a plain file needs no look; anything
    // else is looked at through links, and is refused when it is something else. An entry
    // that cannot be looked at is let through: opening it then fails with its reason.
    bool MayBeRegularFile() const;
    // Size in bytes (0 for folders) and modification time in ms since the epoch (UTC) of the
    // current entry; a link reports its target, a broken link itself. Fetched on first use.
    qint64 Size();
    qint64 MTimeMs();

    // The inode number the listing reports for the current entry (its place among the files
    // of the file system; no look at the file itself).
    quint64 Inode() const;

    int DirFd() const { return m_fd; }

private:
    void ResolveType();
    void Stat();

    __dirstream *m_dir = nullptr;
    int m_fd = -1;
    int m_error = 0;
    struct dirent *m_entry = nullptr;
    unsigned char m_type = 0;
    bool m_typeResolved = false;
    bool m_isFolder = false;
    bool m_isLink = false;
    bool m_statDone = false;
    qint64 m_size = 0;
    qint64 m_mtimeMs = 0;
};
