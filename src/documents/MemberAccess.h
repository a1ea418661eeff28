#pragma once
// Reaching an entry's bytes again after a search, in one place: a file on disk, a member of an
// archive (found again by its place in the archive, the name only confirming it) and the text
// of a document. The preview, "Datei öffnen", dragging and copying read entries only through
// here. An archive is read from its start (an archive inside one from the outer member) under
// the limits the caller passes, those of the run that found the entry.
#include "documents/DocumentKind.h"
#include "documents/DocumentLimits.h"
#include "documents/DocumentText.h"
#include "documents/EntryLocation.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

class TArchiveReader;

// An entry's data, opened: read forwards, once, either as bytes or as a document's text.
class TEntryData {
public:
    virtual ~TEntryData() = default;
    // The path as shown (the archive notation for a member), for the log and the found lines.
    virtual const QByteArray &ShownPath() const = 0;
    // The size when it is known, else -1.
    virtual qint64 Size() const = 0;
    // Reads up to count bytes: the number read, 0 at the end, -1 on an error (logged).
    virtual qint64 Read(char *buffer, qint64 count) = 0;
    // The text of the entry as a document of the kind (a PDF, Office, ODF or EPUB file); false
    // (logged) when it could not be read, with the lines read before.
    virtual bool DocumentLines(TDocumentKind kind, TDocumentLines &lines) = 0;
};

// The data of the reader's current member, unread; valid while the reader stays on it.
std::unique_ptr<TEntryData> MemberData(TArchiveReader &reader);

// Calls use with the entry's data, unread: a regular file on disk, or the member in its archive.
// False (with a log line) when the entry cannot be reached; use is then not called.
bool WithEntryData(const TEntryLocation &location, const TDocumentLimits &limits,
                   const std::function<void(TEntryData &data)> &use);

// Reads several members of one archive on disk in a single pass, in the archive's order:
// members holds their locations, all in the archive at members[0].DiskPath(). use is called
// once for each member reached, with its position in members and its data unread; false from
// use stops the pass. A member that appears twice in members is read once, for its first
// position. Returns the positions that were not reached (in rising order).
QList<qsizetype> WithMembersOfArchive(const QList<TEntryLocation> &members, const TDocumentLimits &limits,
                                      const std::function<bool(qsizetype which, TEntryData &data)> &use);

// The private folder for members opened from the list: made on first use with mode 0700 in
// the system's temporary folder, removed with all it holds when the program ends.
QByteArray PrivateExtractFolder();
// The path of a new private copy named `name` + `suffix`: in a folder of its own below the
// private extract folder, so two copies of one name never meet. Empty when none can be made.
QByteArray PrivateCopyPath(QByteArray name, const QByteArray &suffix = {});
// Writes the member into a new folder of its own inside the private folder and returns the
// copy's path. The copy has the member's last name part only (a name of ".." or one that is
// empty becomes "_"), so no name in an archive can place it outside that folder. Empty (logged)
// when the member cannot be read whole.
QByteArray ExtractMember(const TEntryLocation &member, const TDocumentLimits &limits);
// The path another program is given for the entry: its own path on disk, or the extracted copy
// of a member (empty when that failed, logged).
QByteArray OpenableEntryPath(const TEntryLocation &location, const TDocumentLimits &limits);
