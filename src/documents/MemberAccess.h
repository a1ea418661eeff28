#pragma once
// Reaching one member again after a search: by its notation (documents/MemberPath.h), for the
// preview and for "Datei öffnen". The archive is read from its start up to the member (an
// archive inside one is read from the outer member), under the same limits as the search.
#include "documents/DocumentLimits.h"
#include "documents/DocumentText.h"
#include "documents/TextMatcher.h"
#include "platform/EncodingContext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class TArchiveReader;

// Calls use with the reader positioned on the member named by the notation, its data unread.
// False (with a log line) when the archive or the member cannot be reached.
bool WithMember(const QByteArray &memberPath, const TDocumentLimits &limits,
                const std::function<void(TArchiveReader &reader)> &use);

// A line of a document or member as the preview lists it: found (with the term's ranges) or
// context. Its number counts the lines of the whole text, from 1; page is a PDF's page.
struct TTextFoundLine {
    qint64 number = 0;
    QString text;
    int page = 0;
    bool context = false;
    QList<std::pair<qsizetype, qsizetype>> ranges; // start, length in text
};

// The found lines of a document on disk, a member, or a document that is a member (path: a
// file path or a notation): every line the matcher finds, with up to context lines before and
// after, each listed once, in order. A plain member is split into lines at CR, LF and CR LF
// and read as UTF-8 (other bytes in the "ANSI" page, as the preview reads files). found returns
// false to stop. False when the text could not be read (logged); the lines before stay.
// encodings: the pages a plain member's bytes are read in, as the run's preview reads files.
bool CollectTextFoundLines(const QByteArray &path, const TTextMatcher &matcher, int context,
                           const TDocumentLimits &limits, const TEncodingContext &encodings,
                           const std::function<bool(const TTextFoundLine &)> &found);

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
QByteArray ExtractMember(const QByteArray &memberPath, const TDocumentLimits &limits);
