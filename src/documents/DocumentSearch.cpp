/*
 * Searches inside documents and archives. A document on disk is read with a Container reader, or
 * by pdftotext for a PDF; the Member variants read the current member of an open reader in the
 * same way through OpenNested. WalkMembers walks an archive depth first: it hands each member to
 * the visitor, then opens that member as an archive of its own if its name says it is one.
 * TEntryLocation's step list grows and shrinks with that recursion. TMemberContentTest searches a
 * plain member's bytes through a TMemberStream, and WithDocumentText wraps a test for plain files
 * so that it sends documents to their text and archives away.
 */
#include "documents/DocumentSearch.h"

#include "content/EncodingDetection.h"
#include "content/StreamSearch.h"
#include "documents/CompatText.h"
#include "documents/MemberPath.h"
#include "documents/MemberStream.h"
#include "documents/PdfText.h"
#include "platform/DirListing.h"
#include "support/Errors.h"

#include <QScopeGuard>

#include <fcntl.h>
#include <sys/stat.h>

bool ReadDocumentLines(TDocumentKind kind, const QByteArray &path, const TDocumentLimits &limits,
                       TDocumentLines &lines)
{
    if (kind == TDocumentKind::Pdf)
        return ReadPdfLines(path, limits, lines);
    TArchiveReader reader(limits, TArchiveFormat::Container, path);
    // When the file cannot be opened, the reader has already written the log line; the caller just
    // gets no lines.
    if (!reader.OpenFile(AT_FDCWD, path.constData()))
        return false;
    return ReadContainerLines(reader, kind, lines);
}

bool ReadMemberDocumentLines(TDocumentKind kind, TArchiveReader &reader, TDocumentLines &lines)
{
    // The notation is taken before OpenNested, and it names the inner reader for its log and its
    // parts.
    const QByteArray where = reader.CurrentPath();
    if (kind == TDocumentKind::Pdf)
        return ReadPdfMemberLines(reader, where, reader.Limits(), lines);
    TArchiveReader inner(reader.Limits(), TArchiveFormat::Container, where);
    if (!inner.OpenNested(reader))
        return false;
    return ReadContainerLines(inner, kind, lines);
}

namespace {

// Stops a document's text at its first line that holds the term.
class TMatchSink : public TTextSink {
public:
    explicit TMatchSink(const TTextMatcher &matcher) : m_matcher(matcher) {}
    // Both callbacks return the negation of found, so the first line or piece that holds the term
    // asks the reader to stop.
    bool Line(TTextLine &&line) override { return !(found = CompatMatches(m_matcher, line.text)); }
    bool Beyond(QStringView piece) override { return !(found = CompatMatches(m_matcher, piece)); }
    bool found = false;

private:
    const TTextMatcher &m_matcher;
};

} // namespace

bool DocumentHasMatch(TDocumentKind kind, const QByteArray &path, const TDocumentLimits &limits,
                      const TTextMatcher &matcher)
{
    if (kind == TDocumentKind::Pdf)
        return PdfHasLine(path, limits, [&](QStringView line) { return CompatMatches(matcher, line); });
    TArchiveReader reader(limits, TArchiveFormat::Container, path);
    if (!reader.OpenFile(AT_FDCWD, path.constData()))
        return false;
    TMatchSink sink(matcher);
    // The result of the reading is not used: a match found before a later error still counts, and
    // a reading that stops early with no match gives false.
    ReadContainerText(reader, kind, sink);
    return sink.found;
}

bool MemberDocumentHasMatch(TDocumentKind kind, TArchiveReader &reader, const TTextMatcher &matcher)
{
    if (kind == TDocumentKind::Pdf)
        return PdfMemberHasLine(reader, reader.CurrentPath(), reader.Limits(),
                                [&](QStringView line) { return CompatMatches(matcher, line); });
    TArchiveReader inner(reader.Limits(), TArchiveFormat::Container, reader.CurrentPath());
    if (!inner.OpenNested(reader))
        return false;
    TMatchSink sink(matcher);
    ReadContainerText(inner, kind, sink);
    return sink.found;
}

namespace {

// Visits the members of the reader; location holds the levels above, and each member's step
// (its name and place) is added while it is visited and while its own members are.
bool WalkMembers(TArchiveReader &reader, TEntryLocation &location, const TMemberVisit &visit)
{
    TArchiveMember m;
    // One step is pushed for this level and overwritten for each member. The scope guard pops it
    // on every return, including a false from the visitor, so location is back at the caller's
    // level afterwards.
    location.members.append(TMemberStep{});
    const auto dropStep = qScopeGuard([&] { location.members.removeLast(); });
    // The index counts only the members Next returns, which are files; folders and links that are
    // passed over take no index.
    for (qint64 index = 0; reader.Next(m); ++index) {
        location.members.last() = TMemberStep{m.name, index};
        TMemberEntry e;
        SplitMemberFolder(reader.CurrentPath(), e.folder, e.name);
        e.size = m.size;
        e.mtimeMs = m.mtimeMs;
        e.kind = DocumentKindOfName(e.name);
        e.reader = &reader;
        e.location = &location;
        // A false from the visitor ends the whole walk, and it passes up through every level of
        // the recursion.
        if (!visit(e))
            return false;
        if (IsArchiveKind(e.kind)) {
            TArchiveReader inner(reader.Limits(),
                                 e.kind == TDocumentKind::Archive ? TArchiveFormat::Archive : TArchiveFormat::Compressed,
                                 reader.CurrentPath());
            // A member named "log.txt.gz" gives its single member the name "log.txt". Its size is
            // left unknown, because the gzip trailer is only read for a file on disk.
            inner.SetSingleMember(CompressedMemberName(e.name), e.mtimeMs);
            // When OpenNested fails (too deep, or not such an archive, and logged), the walk
            // simply goes on with the next member of the outer archive.
            if (inner.OpenNested(reader) && !WalkMembers(inner, location, visit))
                return false;
        }
    }
    return true;
}

} // namespace

bool WalkArchiveMembers(TDocumentKind kind, int dirFd, const char *name, const QByteArray &path, qint64 mtimeMs,
                        const TDocumentLimits &limits, const TMemberVisit &visit)
{
    // A kind without members has nothing to walk; true lets the caller's listing go on.
    if (!IsArchiveKind(kind))
        return true;
    TArchiveReader reader(limits, kind == TDocumentKind::Archive ? TArchiveFormat::Archive : TArchiveFormat::Compressed,
                          path);
    // With no slash, slash + 1 is 0, so the folder is empty and the name is the whole path.
    const qsizetype slash = path.lastIndexOf('/');
    reader.SetSingleMember(CompressedMemberName(path.sliced(slash + 1)), mtimeMs,
                           kind == TDocumentKind::Compressed ? TArchiveReader::GzipRecordedSize(dirFd, name) : -1);
    // An archive that cannot be opened is logged by the reader and still counts as walked.
    if (!reader.OpenFile(dirFd, name))
        return true;
    TEntryLocation location{path.first(slash + 1), path.sliced(slash + 1), {}};
    return WalkMembers(reader, location, visit);
}

bool TMemberContentTest::Test(const TMemberEntry &member, TStreamSearch &engine, TRegexMatcher *regexMatcher) const
{
    // An archive member's packed bytes are never searched; its own members are reached by the
    // walk.
    if (term.isEmpty() || IsArchiveKind(member.kind))
        return false;
    if (IsDocumentKind(member.kind)) {
        const TTextMatcher matcher = regex ? TTextMatcher(regex) : TTextMatcher(term, caseSensitive);
        return MemberDocumentHasMatch(member.kind, *member.reader, matcher);
    }
    TMemberStream stream(*member.reader, member.reader->Current().size);
    if (autoDetect || skipBinary) {
        // The first bytes stay in the stream's buffer for the search that follows.
        char scratch[kDetectionBlock];
        const char *data = nullptr;
        const qint64 n = stream.ReadBlock(0, kDetectionBlock, scratch, data);
        // Auto-detection also passes over binary members. A failed read gives n = -1, which is
        // clamped to an empty view.
        if (LooksBinary(QByteArrayView(data, qsizetype(std::max<qint64>(n, 0)))))
            return false;
    }
    if (regex && regexMatcher) {
        try {
            return StreamHoldsMatch(stream, *regexMatcher, decoding, autoDetect, QString::fromUtf8(member.name));
        } catch (const EZolvError &) {
            return false; // the member's read failed: logged by the reader
        }
    }
    // The engine holds a pointer to the local stream only for this search. The try block catches
    // the read error before SetStream(nullptr), so the reset also happens after a failure.
    engine.SetStream(&stream);
    bool found = false;
    try {
        TStreamEncoding readAs = encoding;
        if (autoDetect) {
            // The first bytes stay in the stream's buffer for the search that follows.
            char scratch[kDetectionBlock];
            const char *data = nullptr;
            const qint64 n = stream.ReadBlock(0, kDetectionBlock, scratch, data);
            readAs = DetectEncoding(QByteArrayView(data, qsizetype(std::max<qint64>(n, 0)))).encoding;
        }
        found = engine.FindFirst(term, 0, readAs, caseSensitive ? ssoCaseSens : 0);
    } catch (const EZolvError &) {
        found = false; // the member's read failed: logged by the reader
    }
    engine.SetStream(nullptr);
    return found;
}

bool LinesMatch(const TDocumentLines &lines, const TTextMatcher &matcher)
{
    for (const TTextLine &line : lines)
        if (CompatMatches(matcher, line.text))
            return true;
    return false;
}

TFileContentTest WithDocumentText(TFileContentTest plain, TTextMatcher matcher, const TDocumentLimits &limits)
{
    return [plain = std::move(plain), matcher = std::move(matcher), limits](TDirListing &entry,
                                                                           const QByteArray &folder) {
        const TDocumentKind kind = DocumentKindOfName(entry.Name());
        // An archive or a compressed file is searched through its members only: its packed
        // bytes read as letters are noise.
        if (IsArchiveKind(kind))
            return false;
        // Only document kinds leave the plain test. A document's packed bytes are never searched
        // as they are, only its text.
        if (!IsDocumentKind(kind))
            return plain(entry, folder);
        // pdftotext would wait on a named pipe until its time ran out.
        if (!entry.MayBeRegularFile())
            return false;
        QByteArray path;
        // The path is the folder followed directly by the name, with no separator added between
        // them.
        path.reserve(folder.size() + entry.Name().size());
        path.append(folder).append(entry.Name());
        return DocumentHasMatch(kind, path, limits, matcher);
    };
}
