/*
 * Writes and reads the name index file. SerializeIndex lays the built folders out as header, root
 * numbers, folder records, sorted path order, entries and byte table, then stores a checksum of
 * everything after the header. TNameIndex either maps such a file (Open) or keeps a copy of such
 * bytes (FromBytes). In both cases Check validates every offset, count, string and the order
 * before it sets the table pointers that the accessors read. FindFolder binary-searches the order
 * table, so the writer's sort, the reader's order check and the search must all compare with the
 * same PathLess.
 */
#include "index/NameIndex.h"

#include "support/PathText.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Rounds up to a multiple of 8, e.g. 13 gives 16 and 16 stays 16. Every table offset goes through
// it, so the records read through reinterpret_cast start 8-aligned.
constexpr quint64 Align8(quint64 n) { return (n + 7) & ~quint64(7); }

// a * b + c without wrapping, or false.
bool FitsProduct(quint64 count, quint64 size, quint64 offset, quint64 limit)
{
    // The division comes before the multiplication, so the product is only formed when it cannot
    // wrap. With limit 100 and size 8, a count of 13 is refused because 100 / 8 is 12. A size of 0
    // skips the test and gives 0 bytes.
    if (size != 0 && count > (limit / size))
        return false;
    const quint64 bytes = count * size;
    // Subtracting from limit, instead of adding bytes to offset, keeps the sum from wrapping. An
    // empty table exactly at the file's end (offset == limit, 0 bytes) passes.
    return offset <= limit && bytes <= limit - offset;
}

// Byte-wise comparison in which a prefix sorts first: "/a/" < "/a/b/" < "/b/". The sort in
// SerializeIndex, the order check in Check and FindFolder all use it, so they agree on one order.
bool PathLess(QByteArrayView a, QByteArrayView b)
{
    const int c = std::memcmp(a.data(), b.data(), size_t(std::min(a.size(), b.size())));
    return c != 0 ? c < 0 : a.size() < b.size();
}

} // namespace

bool TrustedListing(qint64 ctimeSec, quint32 ctimeNsec, qint64 listedAtSec, quint32 listedAtNsec)
{
    // Fine times come from the kernel's coarse clock, which moves in ticks of 1 to 10 ms.
    const qint64 margin = ctimeNsec == 0 ? 2'000'000'000LL : 50'000'000LL;
    // Both times are taken in nanoseconds. A ctime of 100 s with 0 ns gets the two-second margin,
    // so a listing at 101.9 s is not trusted and one at 102.0 s is. A ctime of 100.5 s needs a
    // listing from 100.55 s on.
    const qint64 ctime = ctimeSec * 1'000'000'000LL + ctimeNsec;
    const qint64 listed = listedAtSec * 1'000'000'000LL + listedAtNsec;
    return ctime + margin <= listed;
}

// Each 32-byte block feeds one 8-byte word to each of the four lanes. Bytes left over after the
// last full block (e.g. 8 of 40) are mixed byte by byte into h, which is seeded from the size; the
// lanes are folded into h at the end. Words are read with memcpy, so no alignment is needed, and
// in native byte order.
quint64 IndexChecksum(const char *data, quint64 size)
{
    constexpr quint64 k = 0x9E3779B97F4A7C15ULL;
    // The starting values differ and k is odd, so the multiply is invertible and equal words in
    // two lanes leave the lanes unequal.
    quint64 lane[4] = {k, k ^ 1, k ^ 2, k ^ 3};
    quint64 i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int l = 0; l < 4; ++l) {
            quint64 w;
            std::memcpy(&w, data + i + 8 * l, 8);
            lane[l] = (lane[l] ^ w) * k;
            lane[l] ^= lane[l] >> 29;
        }
    }
    quint64 h = size * k;
    for (; i < size; ++i)
        h = (h ^ quint8(data[i])) * 0x100000001B3ULL;
    for (quint64 l : lane)
        h = (h ^ l) * k, h ^= h >> 31;
    return h;
}

QByteArray SerializeIndex(const std::vector<TBuiltFolder> &folders, const std::vector<QByteArray> &rootPaths,
                          qint64 createdMs)
{
    // Each folder needs its path, one NUL and its names, which already carry their NULs. A folder
    // "/a/" with names "x\0yz\0" needs 3 + 1 + 5 = 9 bytes.
    quint64 entryCount = 0;
    quint64 byteCount = 0;
    for (const TBuiltFolder &f : folders) {
        entryCount += f.entries.size();
        byteCount += quint64(f.path.size()) + 1 + quint64(f.names.size());
    }
    TIndexHeader h{};
    std::memcpy(h.magic, kIndexMagic, sizeof h.magic);
    h.version = kIndexVersion;
    h.headerSize = sizeof(TIndexHeader);
    h.createdMs = createdMs;
    h.rootCount = rootPaths.size();
    h.folderCount = folders.size();
    h.entryCount = entryCount;
    h.byteCount = byteCount;
    h.rootsOffset = sizeof(TIndexHeader);
    // Tables follow one another, each rounded up to 8. With 2 roots and 3 folders: roots at 128,
    // folders at 144, order at 144 + 3 * 64 = 336, entries at Align8(348) = 352.
    h.foldersOffset = Align8(h.rootsOffset + 8 * h.rootCount);
    h.orderOffset = Align8(h.foldersOffset + sizeof(TIndexFolder) * h.folderCount);
    h.entriesOffset = Align8(h.orderOffset + 4 * h.folderCount);
    h.bytesOffset = Align8(h.entriesOffset + sizeof(TIndexEntry) * h.entryCount);
    h.fileSize = Align8(h.bytesOffset + byteCount);

    // The zero-filled buffer supplies every string terminator, the padding between tables and the
    // reserved fields. That makes every byte the checksum covers deterministic.
    QByteArray out(qsizetype(h.fileSize), '\0');
    char *base = out.data();
    auto *outFolders = reinterpret_cast<TIndexFolder *>(base + h.foldersOffset);
    auto *outEntries = reinterpret_cast<TIndexEntry *>(base + h.entriesOffset);
    char *bytes = base + h.bytesOffset;
    quint64 at = 0, entry = 0;
    // Copies a string into the byte table and returns where it starts. It then steps past one more
    // byte, which stays 0 as the terminator.
    const auto put = [&](QByteArrayView b) {
        std::memcpy(bytes + at, b.data(), size_t(b.size()));
        const quint64 offset = at;
        at += quint64(b.size()) + 1; // and the NUL the array was filled with
        return offset;
    };
    for (size_t i = 0; i < folders.size(); ++i) {
        const TBuiltFolder &f = folders[i];
        TIndexFolder &o = outFolders[i];
        // Each folder's path is written directly before that folder's names, so the byte table
        // alternates path, names, path, names.
        o.pathOffset = put(f.path);
        o.pathSize = quint32(f.path.size());
        o.flags = f.trusted ? quint32(ifTrusted) : 0u;
        // Entries are numbered consecutively across folders, which is the no-gap rule Check
        // enforces.
        o.firstEntry = entry;
        o.entryCount = f.entries.size();
        o.device = f.device;
        o.inode = f.inode;
        o.ctimeSec = f.ctimeSec;
        o.ctimeNsec = f.ctimeNsec;
        // The names as they stand, their NULs with them.
        const quint64 namesAt = at;
        std::memcpy(bytes + at, f.names.constData(), size_t(f.names.size()));
        at += quint64(f.names.size());
        for (const TBuiltFolder::TEntry &e : f.entries) {
            TIndexEntry &oe = outEntries[entry++];
            // The builder's offsets are relative to f.names and are rebased to where those names
            // landed. Names copied to 40 with an entry at 2 give 42.
            oe.nameOffset = namesAt + e.nameOffset;
            oe.nameSize = e.nameSize;
            oe.type = e.type;
            oe.inode = e.inode;
        }
    }
    // The path order, for finding a folder by its path.
    std::vector<quint32> order(folders.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    // Check requires strictly increasing paths in this order, so the folder paths must be distinct
    // for the file to pass it.
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return PathLess(folders[a].path, folders[b].path); });
    std::memcpy(base + h.orderOffset, order.data(), 4 * order.size());
    // The roots by their folder numbers.
    auto *roots = reinterpret_cast<quint64 *>(base + h.rootsOffset);
    for (size_t r = 0; r < rootPaths.size(); ++r) {
        // A root with no folder of the same path gets all ones, a number Check rejects with
        // "Wurzel ohne Ordner".
        const auto it = std::lower_bound(order.begin(), order.end(), rootPaths[r],
                                         [&](quint32 a, const QByteArray &p) { return PathLess(folders[a].path, p); });
        roots[r] = (it != order.end() && folders[*it].path == rootPaths[r]) ? *it : ~quint64(0);
    }
    // The checksum covers only the bytes after the header, so it can be computed before the
    // header, now holding it, is copied in last.
    h.checksum = IndexChecksum(base + sizeof(TIndexHeader), h.fileSize - sizeof(TIndexHeader));
    std::memcpy(base, &h, sizeof h);
    return out;
}

TNameIndex::~TNameIndex()
{
    // Only a mapped index owns a mapping. A FromBytes index holds its bytes in m_copy, which goes
    // with the object.
    if (m_mapped)
        ::munmap(const_cast<char *>(m_base), m_size);
}

std::shared_ptr<const TNameIndex> TNameIndex::Open(const QByteArray &path, QString &error, bool *missing)
{
    if (missing)
        *missing = false;
    // O_NOFOLLOW refuses a symlink as the last component. O_NONBLOCK keeps a FIFO from stalling
    // the open; the S_ISREG test below then refuses it.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (missing)
            *missing = errno == ENOENT;
        error = QStringLiteral("Index nicht lesbar: %1").arg(PathToText(path));
        return nullptr;
    }
    struct stat st {};
    std::shared_ptr<TNameIndex> index(new TNameIndex);
    // The file must be a regular file owned by the real user id with no group or other permission
    // bits. A file with mode 0644, for example, is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        error = QStringLiteral("Index ist keine private Datei des Benutzers: %1").arg(PathToText(path));
        return nullptr;
    }
    // Refused before mmap, so Check can always read a whole header. This also keeps a zero-length
    // file from reaching mmap.
    if (quint64(st.st_size) < sizeof(TIndexHeader)) {
        ::close(fd);
        error = QStringLiteral("Index beschädigt (zu kurz): %1").arg(PathToText(path));
        return nullptr;
    }
    void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        error = QStringLiteral("Index nicht lesbar: %1").arg(PathToText(path));
        return nullptr;
    }
    index->m_base = static_cast<const char *>(map);
    index->m_size = quint64(st.st_size);
    index->m_mapped = true;
    if (!index->Check(error)) {
        // Check's own short reason is wrapped with the path. Returning drops the shared_ptr, whose
        // destructor unmaps the file.
        error = QStringLiteral("Index beschädigt (%1): %2").arg(error, PathToText(path));
        return nullptr;
    }
    return index;
}

std::shared_ptr<const TNameIndex> TNameIndex::FromBytes(const QByteArray &bytes, QString &error)
{
    std::shared_ptr<TNameIndex> index(new TNameIndex);
    index->m_copy = bytes;
    // Forces a private buffer, so that a later change to the caller's array cannot alter the bytes
    // after they were checked.
    index->m_copy.detach();
    // The tables are read as 8-byte records: the copy must start aligned, as a map does.
    if (reinterpret_cast<quintptr>(index->m_copy.constData()) % 8 != 0) {
        error = QStringLiteral("Speicher nicht ausgerichtet");
        return nullptr;
    }
    index->m_base = index->m_copy.constData();
    index->m_size = quint64(index->m_copy.size());
    if (!index->Check(error))
        return nullptr;
    return index;
}

// The order matters. Header fields and the file length come first, then the table bounds, then the
// checksum; the pointers are set only after those pass, and the content checks below read through
// them.
bool TNameIndex::Check(QString &error)
{
    if (m_size < sizeof(TIndexHeader)) {
        error = QStringLiteral("zu kurz");
        return false;
    }
    const auto *h = reinterpret_cast<const TIndexHeader *>(m_base);
    if (std::memcmp(h->magic, kIndexMagic, sizeof h->magic) != 0) {
        error = QStringLiteral("keine Indexdatei");
        return false;
    }
    if (h->version != kIndexVersion || h->headerSize != sizeof(TIndexHeader)) {
        error = QStringLiteral("Version %1 unbekannt").arg(h->version);
        return false;
    }
    if (h->fileSize != m_size) {
        error = QStringLiteral("Länge stimmt nicht");
        return false;
    }
    const quint64 size = m_size;
    // The order table holds u32 folder numbers, hence the folder limit.
    const bool bounds = h->rootsOffset % 8 == 0 && h->foldersOffset % 8 == 0 && h->orderOffset % 8 == 0 &&
                        h->entriesOffset % 8 == 0 && h->bytesOffset % 8 == 0 &&
                        h->rootsOffset >= sizeof(TIndexHeader) && h->folderCount <= 0xFFFFFFFFULL &&
                        FitsProduct(h->rootCount, 8, h->rootsOffset, size) &&
                        FitsProduct(h->folderCount, sizeof(TIndexFolder), h->foldersOffset, size) &&
                        FitsProduct(h->folderCount, 4, h->orderOffset, size) &&
                        FitsProduct(h->entryCount, sizeof(TIndexEntry), h->entriesOffset, size) &&
                        FitsProduct(h->byteCount, 1, h->bytesOffset, size);
    if (!bounds) {
        error = QStringLiteral("Tabellen außerhalb der Datei");
        return false;
    }
    if (IndexChecksum(m_base + sizeof(TIndexHeader), size - sizeof(TIndexHeader)) != h->checksum) {
        error = QStringLiteral("Prüfsumme falsch");
        return false;
    }
    m_header = h;
    m_roots = reinterpret_cast<const quint64 *>(m_base + h->rootsOffset);
    m_folders = reinterpret_cast<const TIndexFolder *>(m_base + h->foldersOffset);
    m_order = reinterpret_cast<const quint32 *>(m_base + h->orderOffset);
    m_entries = reinterpret_cast<const TIndexEntry *>(m_base + h->entriesOffset);
    m_bytes = m_base + h->bytesOffset;
    const quint64 bytes = h->byteCount;
    // Each string lies inside the byte table and is followed by its NUL.
    const auto stringFits = [&](quint64 offset, quint64 length) {
        // offset + length must be an index inside the table, and that byte must be the NUL. With
        // byteCount 10 and offset 6, a length of 3 checks byte 9; a length of 4 is refused.
        return offset < bytes && length < bytes - offset && m_bytes[offset + length] == '\0';
    };
    for (quint64 r = 0; r < h->rootCount; ++r)
        if (m_roots[r] >= h->folderCount) {
            error = QStringLiteral("Wurzel ohne Ordner");
            return false;
        }
    quint64 nextEntry = 0;
    for (quint64 i = 0; i < h->folderCount; ++i) {
        const TIndexFolder &f = m_folders[i];
        // "/" alone passes (size 1, first and last byte both '/'). A path with a NUL inside its
        // length is refused.
        if (!stringFits(f.pathOffset, f.pathSize) || f.pathSize < 1 || m_bytes[f.pathOffset] != '/' ||
            m_bytes[f.pathOffset + f.pathSize - 1] != '/' ||
            std::memchr(m_bytes + f.pathOffset, '\0', f.pathSize) != nullptr) {
            error = QStringLiteral("Ordnerpfad ungültig");
            return false;
        }
        // The folders' entries follow each other without gaps or overlaps.
        if (f.firstEntry != nextEntry || f.entryCount > h->entryCount - nextEntry) {
            error = QStringLiteral("Einträge außerhalb der Tabelle");
            return false;
        }
        nextEntry += f.entryCount;
    }
    if (nextEntry != h->entryCount) {
        error = QStringLiteral("Einträge ohne Ordner");
        return false;
    }
    for (quint64 i = 0; i < h->entryCount; ++i) {
        const TIndexEntry &e = m_entries[i];
        // A name is one name: never empty, "." or "..", and never a path.
        if (e.nameSize == 0 || !stringFits(e.nameOffset, e.nameSize)) {
            error = QStringLiteral("Name außerhalb der Tabelle");
            return false;
        }
        const char *n = m_bytes + e.nameOffset;
        // "." and ".." are refused while "..." and ".x" pass.
        if ((n[0] == '.' && (e.nameSize == 1 || (e.nameSize == 2 && n[1] == '.'))) ||
            std::memchr(n, '/', e.nameSize) != nullptr || std::memchr(n, '\0', e.nameSize) != nullptr) {
            error = QStringLiteral("Name ungültig");
            return false;
        }
    }
    for (quint64 i = 0; i < h->folderCount; ++i) {
        // Strict increase also rejects two folders with the same path. m_order[i - 1] was already
        // range-checked on the previous pass.
        if (m_order[i] >= h->folderCount ||
            (i > 0 && !PathLess(FolderPath(m_folders[m_order[i - 1]]), FolderPath(m_folders[m_order[i]])))) {
            error = QStringLiteral("Ordnerreihenfolge ungültig");
            return false;
        }
    }
    return true;
}

std::vector<QByteArrayView> TNameIndex::Roots() const
{
    std::vector<QByteArrayView> roots;
    // Relies on Check having bounded every root number by folderCount.
    for (quint64 r = 0; r < m_header->rootCount; ++r)
        roots.push_back(FolderPath(m_folders[m_roots[r]]));
    return roots;
}

const TIndexFolder *TNameIndex::FindFolder(QByteArrayView path) const
{
    const quint32 *end = m_order + m_header->folderCount;
    // lower_bound yields the first folder not less than path, so the exact comparison decides
    // whether it is a match.
    const quint32 *it = std::lower_bound(m_order, end, path,
                                         [&](quint32 a, QByteArrayView p) { return PathLess(FolderPath(m_folders[a]), p); });
    if (it == end || FolderPath(m_folders[*it]) != path)
        return nullptr;
    return &m_folders[*it];
}

bool TNameIndex::Covers(QByteArrayView path) const
{
    // With root "/home/u/", "/home/u/x" is covered by the prefix and "/home/u" by the comparison
    // with the root without its slash. "/home/u2" is not covered, because the prefix includes the
    // slash.
    for (const QByteArrayView root : Roots())
        if (path.startsWith(root) || path == root.chopped(1))
            return true;
    return false;
}
