#pragma once
// TArchiveReader: the members of an archive, read as a stream through libarchive, under the
// limits of TDocumentLimits. Nothing is written to disk: a member's data is handed out in
// blocks, and an archive inside an archive is a second reader fed from the first one's member.
//
// Every limit is checked here, in one place. A member over its own limit is left and the next
// one comes; an archive over its budget of bytes or time reads no further member's data but
// still lists every name; a damaged one ends there. The bytes and the time are counted for the
// archive on disk and all archives inside it together, so a nested bomb is judged by what its
// file on disk let out. What was cut is gathered and written as one log line per archive on
// disk when its reader ends: "<archive> übersprungen: <reason>" when the archive itself could
// not be read, else "<archive>: N nicht ganz durchsucht: <member> (<reason>); …".
#include "documents/DocumentLimits.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct archive;
struct TLibArchive;

struct TArchiveMember {
    QByteArray name;      // cleaned (see CleanMemberName), exact bytes otherwise
    qint64 size = -1;     // uncompressed, -1 when the archive does not say
    qint64 mtimeMs = 0;   // UTC milliseconds
};

enum class TArchiveFormat {
    Archive,    // ZIP, 7z, tar, cpio, each with any compression
    Compressed, // one compressed file; its member is named by the caller
    Container,  // the ZIP of an Office, ODF or EPUB document
};

class TArchiveReader {
public:
    // where: the archive's path or member notation, for the log and for the members' names.
    TArchiveReader(const TDocumentLimits &limits, TArchiveFormat format, QByteArray where);
    ~TArchiveReader();
    TArchiveReader(const TArchiveReader &) = delete;
    TArchiveReader &operator=(const TArchiveReader &) = delete;

    // For a compressed file: the name, the time and the size (-1: unknown) its single member gets.
    void SetSingleMember(QByteArray name, qint64 mtimeMs, qint64 size = -1);

    // Opens a file on disk (path relative to dirFd, or AT_FDCWD). False, with a log line,
    // when it cannot be opened or read as such an archive.
    bool OpenFile(int dirFd, const char *path);
    // Opens the current member of outer as an archive of its own, one level deeper. False,
    // with a log line, when that is too deep or the member is no such archive.
    bool OpenNested(TArchiveReader &outer);

    // Moves to the next member that is a file (folders, links and devices are passed over).
    // False at the end, and when a limit or an error ended the archive (logged).
    bool Next(TArchiveMember &member);
    // Reads the current member's data: the bytes read, 0 at its end, -1 when a limit or an
    // error stopped it (logged once).
    qint64 Read(char *buffer, qint64 count);
    // Reads the rest of the current member into out; false (logged) over max bytes or on an
    // error, with out holding what was read.
    bool ReadAll(QByteArray &out, qint64 max);

    // The member notation of the current member (where + "//" + name).
    QByteArray CurrentPath() const;
    const QByteArray &Where() const { return m_where; }
    const TArchiveMember &Current() const { return m_current; }
    // The size a gzip file records for its data (its trailer's ISIZE), -1 when it is no gzip
    // or the number cannot be the size (a stream of several members, 4 GiB or more).
    static qint64 GzipRecordedSize(int dirFd, const char *path);
    const TDocumentLimits &Limits() const { return m_limits; }
    // A limit or an error ended this archive (or the one on disk that holds it).
    bool Stopped() const;

    // Writes "<what> übersprungen: <reason>" to the log.
    static void LogSkipped(QByteArrayView what, const QString &reason);
    // Notes that what (the archive, a member or a part, by its notation) was not searched
    // whole, for the archive's one log line.
    void NoteCut(QByteArrayView what, const QString &reason);

private:
    struct TBudget;
    bool Open(bool seekable);
    bool Fail(QByteArrayView what, const QString &reason);
    bool Drain();
    bool CountOut(qint64 n);
    bool OverTime(qint64 ms) const;
    bool SpillOuterMember(TArchiveReader &outer);
    void CutMember(const QString &reason);
    void WriteSummary();
    QString ErrorText() const;
    friend struct TArchiveCallbacks;

    TDocumentLimits m_limits;
    TArchiveFormat m_format;
    QByteArray m_where;
    QByteArray m_singleName;
    qint64 m_singleMTimeMs = 0;
    qint64 m_singleSize = -1;
    const TLibArchive *m_lib = nullptr; // loaded on the first open
    struct archive *m_archive = nullptr;
    std::shared_ptr<TBudget> m_budget; // shared with the readers of nested archives
    TArchiveReader *m_outer = nullptr;
    int m_fd = -1;
    int m_depth = 1;
    std::unique_ptr<char[]> m_block; // the packed input handed to libarchive
    std::unique_ptr<char[]> m_drain; // the unpacked rest of a member that is passed over
    TArchiveMember m_current;
    bool m_inMember = false;
    bool m_memberEnded = false;  // its data is read to the end
    bool m_memberFailed = false; // its data stopped (logged)
    bool m_stopped = false;
    bool m_seekable = false;
    qint64 m_memberOut = 0;
    qint64 m_nestedOut = 0; // bytes the archives inside the current member let out
    qint64 m_memberStartMs = 0;
    qint64 m_members = 0;
};
