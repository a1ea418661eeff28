#pragma once
// TArchiveReader: the members of an archive, read as a stream through libarchive, under the
// limits of TDocumentLimits. Nothing is written to disk: a member's data is handed out in
// blocks, and an archive inside an archive is a second reader fed from the first one's member.
//
// Every limit is checked here, in one place. What goes over one is written to the log as
// "<what> übersprungen: <reason>"; a member over its own limit is left and the next one comes,
// an archive over its limits (bytes, ratio, members) or a damaged one ends with that one line.
// The bytes and the ratio are counted for the archive on disk and all archives inside it
// together, so a nested bomb is judged by what its file on disk let out.
#include "documents/DocumentLimits.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct archive;
struct TLibArchive;

struct TArchiveMember {
    QByteArray name;      // cleaned (see CleanMemberName), exact bytes otherwise
    qint64 size = -1;     // uncompressed, -1 when the archive does not say (a .gz)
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

    // For a compressed file: the name and the time its single member gets.
    void SetSingleMember(QByteArray name, qint64 mtimeMs);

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
    const TDocumentLimits &Limits() const { return m_limits; }
    // A limit or an error ended this archive (or the one on disk that holds it).
    bool Stopped() const;

    // Writes "<what> übersprungen: <reason>" to the log.
    static void LogSkipped(QByteArrayView what, const QString &reason);

private:
    struct TBudget;
    bool Open(bool seekable);
    bool Fail(QByteArrayView what, const QString &reason);
    bool Drain();
    bool CountOut(qint64 n);
    friend struct TArchiveCallbacks;

    TDocumentLimits m_limits;
    TArchiveFormat m_format;
    QByteArray m_where;
    QByteArray m_singleName;
    qint64 m_singleMTimeMs = 0;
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
    qint64 m_memberOut = 0;
    qint64 m_members = 0;
};
