#pragma once
// Folder listing on the raw file-system interface. Names are bytes: a name that is not
// valid UTF-8 is listed like any other and keeps its exact bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

struct dirent;
struct __dirstream;

// The two names every folder lists besides its entries: "." and "..".
inline bool IsDotOrDotDot(QByteArrayView name)
{
    return (name.size() == 1 && name[0] == '.') || (name.size() == 2 && name[0] == '.' && name[1] == '.');
}

// One entry of a folder as an earlier listing saw it (the index of names keeps them): its name
// (NUL-terminated bytes that outlive the listing), its listing type (a DT_ value) and inode.
struct TListedEntry {
    const char *name = nullptr;
    quint32 size = 0; // bytes of the name
    unsigned char type = 0;
    quint64 inode = 0;
};

class TDirListing {
public:
    TDirListing() = default;
    ~TDirListing();
    TDirListing(const TDirListing &) = delete;
    TDirListing &operator=(const TDirListing &) = delete;

    // Opens the folder (path bytes of any length, with or without a trailing "/"); false when
    // it cannot be listed (missing, no permission, not a folder).
    bool Open(const QByteArray &folder);
    // Lists the folder from entries an earlier listing gave (the index, for a folder it knows
    // unchanged since), in their order, instead of reading it; types are resolved and sizes and
    // times read from the file system exactly as for a listing it reads. The folder itself is
    // opened only when something asks for it (a link, a size, a file's contents).
    void OpenListed(const QByteArray &folder, std::vector<TListedEntry> entries);
    // Whether the current listing came from OpenListed.
    bool IsListed() const { return m_listedMode; }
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

    // The open folder; a listing from OpenListed opens it here on first use (-1 when it cannot).
    int DirFd();

private:
    void ResolveType();
    void Stat();
    const char *CurrentName() const;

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
    // OpenListed: the entries, the one being read, and the folder to open when needed.
    bool m_listedMode = false;
    bool m_fdTried = false;
    std::vector<TListedEntry> m_listed;
    size_t m_listedNext = 0;
    QByteArray m_folder;
};
