#pragma once
// The search in documents and archives as the walk uses it: the members of an archive as
// entries (nested archives opened to the depth limit), and the content test of a document or a
// member. Nothing here touches a sink or a window.
#include "content/Encodings.h"
#include "content/RegexMatcher.h"
#include "documents/ArchiveReader.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentText.h"
#include "documents/EntryLocation.h"
#include "documents/TextMatcher.h"

#include <QByteArray>
#include <functional>
#include <memory>

class TStreamSearch;

// The text of a document on disk (path: exact bytes) or of the reader's current member.
bool ReadDocumentLines(TDocumentKind kind, const QByteArray &path, const TDocumentLimits &limits,
                       TDocumentLines &lines);
bool ReadMemberDocumentLines(TDocumentKind kind, TArchiveReader &reader, TDocumentLines &lines);
// Whether the text of a document on disk, or of the reader's current member, holds the
// matcher's term; its text is read only up to the first line that does.
bool DocumentHasMatch(TDocumentKind kind, const QByteArray &path, const TDocumentLimits &limits,
                      const TTextMatcher &matcher);
bool MemberDocumentHasMatch(TDocumentKind kind, TArchiveReader &reader, const TTextMatcher &matcher);

// A member as an entry: its row's folder (member notation ending with "/" or "//") and name,
// its size (-1 when the archive does not tell it, as for a .bz2 or a .gz inside another
// archive) and time, its kind by name, and where it lives (the archive on disk and its place in
// each archive on the way).
struct TMemberEntry {
    QByteArray folder;
    QByteArray name;
    const TEntryLocation *location = nullptr; // valid during the visit
    qint64 size = -1;
    qint64 mtimeMs = 0;
    TDocumentKind kind = TDocumentKind::None;
    TArchiveReader *reader = nullptr; // positioned on the member; its data unread
};

// Called for each member in the archive's order; false stops the walk. It may read the
// member's data, except for a member that is an archive itself: that one is opened after the
// call and its members follow.
using TMemberVisit = std::function<bool(const TMemberEntry &member)>;

// Walks the members of the archive (or compressed file) name, relative to dirFd; path is its
// full path for the rows and the log, mtimeMs its time (a compressed file's member has it).
// False when the visit stopped it.
bool WalkArchiveMembers(TDocumentKind kind, int dirFd, const char *name, const QByteArray &path, qint64 mtimeMs,
                        const TDocumentLimits &limits, const TMemberVisit &visit);

// The content test of a member: a document by its text and the matcher, a plain member by
// the stream engine (the encoding and case of the run, as a file) or, for a pattern, by the
// worker's pattern matcher; a member that is an archive holds no text of its own (its members
// are tested). autoDetect ("Automatisch"): a plain member is read as its first bytes tell.
struct TMemberContentTest {
    QString term;
    TStreamEncoding encoding = 0;
    bool caseSensitive = false;
    bool autoDetect = false;
    bool skipBinary = false; // a member whose first bytes are binary holds no text (always so with autoDetect)
    std::shared_ptr<const TRegex> regex;
    TLineDecoding decoding; // how a plain member's lines reach the pattern
    // regexMatcher: the caller's matcher of regex (one per thread); needed when regex is set.
    bool Test(const TMemberEntry &member, TStreamSearch &engine, TRegexMatcher *regexMatcher = nullptr) const;
};

// The content step of a run that searches documents: a file named as a document (PDF, Office,
// ODF, EPUB) holds the term when its text does (by the matcher's rules, whatever the encoding);
// an archive or a compressed file holds no text of its own (its members are tested); every
// other file goes to the plain step.
class TDirListing;
using TFileContentTest = std::function<bool(TDirListing &entry, const QByteArray &folder)>;
TFileContentTest WithDocumentText(TFileContentTest plain, TTextMatcher matcher, const TDocumentLimits &limits);
// Whether a document's lines hold the matcher's term.
bool LinesMatch(const TDocumentLines &lines, const TTextMatcher &matcher);
