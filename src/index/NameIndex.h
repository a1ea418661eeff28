#pragma once
// The index of names: one file per user that records, for each folder below the indexed ones,
// what its listing gave (names, listing types, inodes) and how the folder looked when it was
// listed (device, inode, status-change time). It is a cache of the walk and never a second
// truth: a search takes a folder's entries from it only while the folder is provably the one
// that was listed (IndexAnswer.h), and every listed entry is still looked at on the disk.
//
// The file is read through a memory map and checked whole before anything in it is used:
// magic, version, the bounds of every offset and count, names free of "/" and NUL, the order
// of the path table and a checksum over the tables. A file that fails any check is foreign,
// torn or corrupt and is never trusted.
//
// Layout (native byte order; the version changes with it):
//   header | roots (u64 folder numbers) | folders | path order (u32) | entries | bytes
// Every table starts at a multiple of 8. Names and folder paths are exact bytes in the byte
// table, each followed by a NUL so that the system calls can take them as they stand.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr char kIndexMagic[8] = {'Z', 'O', 'L', 'V', 'I', 'D', 'X', '\0'};
inline constexpr quint32 kIndexVersion = 1;

struct TIndexHeader {
    char magic[8];
    quint32 version;
    quint32 headerSize;
    qint64 createdMs; // when the build that wrote the file began (ms since the epoch, UTC)
    quint64 rootCount;
    quint64 folderCount;
    quint64 entryCount;
    quint64 byteCount;
    quint64 rootsOffset;
    quint64 foldersOffset;
    quint64 orderOffset;
    quint64 entriesOffset;
    quint64 bytesOffset;
    quint64 fileSize;
    quint64 checksum; // of every byte after the header
    quint64 reserved[2];
};
static_assert(sizeof(TIndexHeader) == 128);

// A folder whose entries the index holds.
struct TIndexFolder {
    quint64 pathOffset; // the full path, ending with "/", in the byte table
    quint32 pathSize;
    quint32 flags; // ifTrusted: the listing is known to be complete (see TrustedListing)
    quint64 firstEntry;
    quint64 entryCount;
    quint64 device;
    quint64 inode;
    qint64 ctimeSec; // status change of the folder when it was listed
    quint32 ctimeNsec;
    quint32 reserved;
};
static_assert(sizeof(TIndexFolder) == 64);

enum : quint32 { ifTrusted = 1 };

struct TIndexEntry {
    quint64 nameOffset;
    quint32 nameSize;
    quint8 type; // the listing type (DT_ value); DT_UNKNOWN resolved when the index was built
    quint8 reserved[3];
    quint64 inode;
};
static_assert(sizeof(TIndexEntry) == 24);

// A folder listed for the index, as the builder hands it to the writer.
struct TBuiltFolder {
    QByteArray path; // ends with "/"
    bool trusted = false;
    quint64 device = 0, inode = 0;
    qint64 ctimeSec = 0;
    quint32 ctimeNsec = 0;
    // The names one after another (each followed by a NUL), and per entry where its name is.
    QByteArray names;
    struct TEntry {
        quint32 nameOffset = 0;
        quint32 nameSize = 0;
        quint8 type = 0;
        quint64 inode = 0;
    };
    std::vector<TEntry> entries;

    void Add(QByteArrayView name, quint8 type, quint64 inode)
    {
        entries.push_back({quint32(names.size()), quint32(name.size()), type, inode});
        names.append(name).append('\0');
    }
    QByteArrayView Name(const TEntry &e) const { return {names.constData() + e.nameOffset, qsizetype(e.nameSize)}; }
};

// Whether a listing taken at listedAt (the coarse wall clock the file system stamps with, read
// before the folder was opened) of a folder whose status-change time then was ctime can be
// trusted later while that time stays the same. A change in the same clock tick as the one
// the folder shows would leave the time as it was, so the listing must have begun clearly
// after it: a few ticks for file systems with fine times, two seconds where times are whole
// seconds (a nanosecond part of 0).
bool TrustedListing(qint64 ctimeSec, quint32 ctimeNsec, qint64 listedAtSec, quint32 listedAtNsec);

// The file's bytes for the folders (the roots are the first folders named in rootPaths; each
// root must be among the folders). Folders are written in the order given.
QByteArray SerializeIndex(const std::vector<TBuiltFolder> &folders, const std::vector<QByteArray> &rootPaths,
                          qint64 createdMs);

// An index file, mapped and checked.
class TNameIndex {
public:
    ~TNameIndex();
    TNameIndex(const TNameIndex &) = delete;
    TNameIndex &operator=(const TNameIndex &) = delete;

    // Maps and checks the file; nothing (and why in error) when it is missing, not the user's
    // own, readable by others, or fails a check. missing is set when there is no file at all.
    static std::shared_ptr<const TNameIndex> Open(const QByteArray &path, QString &error, bool *missing = nullptr);
    // Checks bytes held in memory (a copy is kept).
    static std::shared_ptr<const TNameIndex> FromBytes(const QByteArray &bytes, QString &error);

    const TIndexHeader &Header() const { return *m_header; }
    qint64 CreatedMs() const { return m_header->createdMs; }
    quint64 FileSize() const { return m_size; }

    // The indexed folders (the roots) as full paths ending with "/".
    std::vector<QByteArrayView> Roots() const;
    quint64 FolderCount() const { return m_header->folderCount; }
    quint64 EntryCount() const { return m_header->entryCount; }
    const TIndexFolder &Folder(quint64 i) const { return m_folders[i]; }
    const TIndexEntry &Entry(quint64 i) const { return m_entries[i]; }
    // The path of a folder (ending with "/") and the name of an entry; both are followed by a
    // NUL in the mapped bytes.
    QByteArrayView FolderPath(const TIndexFolder &f) const { return {m_bytes + f.pathOffset, qsizetype(f.pathSize)}; }
    QByteArrayView EntryName(const TIndexEntry &e) const { return {m_bytes + e.nameOffset, qsizetype(e.nameSize)}; }
    const char *EntryNameData(const TIndexEntry &e) const { return m_bytes + e.nameOffset; }

    // The folder with this full path (ending with "/"), or null.
    const TIndexFolder *FindFolder(QByteArrayView path) const;
    // Whether the path lies in or below an indexed folder (a root).
    bool Covers(QByteArrayView path) const;

private:
    TNameIndex() = default;
    bool Check(QString &error);

    const char *m_base = nullptr;
    quint64 m_size = 0;
    bool m_mapped = false;
    QByteArray m_copy;
    const TIndexHeader *m_header = nullptr;
    const quint64 *m_roots = nullptr;
    const TIndexFolder *m_folders = nullptr;
    const quint32 *m_order = nullptr;
    const TIndexEntry *m_entries = nullptr;
    const char *m_bytes = nullptr;
};

// The checksum of the tables: 64 bits over 8-byte words in four lanes (fast enough to check a
// file of many megabytes on every search), the tail byte by byte.
quint64 IndexChecksum(const char *data, quint64 size);
