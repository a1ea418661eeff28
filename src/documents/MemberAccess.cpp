#include "documents/MemberAccess.h"

#include "documents/ArchiveReader.h"
#include "documents/CompatText.h"
#include "documents/DocumentKind.h"
#include "documents/DocumentSearch.h"
#include "documents/MemberPath.h"
#include "preview/FoundLines.h"
#include "support/Log.h"
#include "support/PathText.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace {

TArchiveFormat FormatOf(TDocumentKind kind)
{
    return kind == TDocumentKind::Compressed ? TArchiveFormat::Compressed : TArchiveFormat::Archive;
}

// Moves the reader to the member named (cleaned) name; false at the end.
bool Seek(TArchiveReader &reader, const QByteArray &name)
{
    TArchiveMember m;
    while (reader.Next(m))
        if (m.name == name)
            return true;
    return false;
}

bool Descend(TArchiveReader &reader, const std::vector<QByteArray> &parts, size_t level,
             const std::function<void(TArchiveReader &)> &use)
{
    if (!Seek(reader, parts[level])) {
        if (!reader.Stopped())
            TArchiveReader::LogSkipped(MemberPath(reader.Where(), parts[level]), QStringLiteral("nicht im Archiv"));
        return false;
    }
    if (level + 1 == parts.size()) {
        use(reader);
        return true;
    }
    const QByteArray name = parts[level].mid(parts[level].lastIndexOf('/') + 1);
    TArchiveReader inner(reader.Limits(), FormatOf(DocumentKindOfName(name)), reader.CurrentPath());
    inner.SetSingleMember(CompressedMemberName(name), reader.Current().mtimeMs);
    return inner.OpenNested(reader) && Descend(inner, parts, level + 1, use);
}

} // namespace

bool WithMember(const QByteArray &memberPath, const TDocumentLimits &limits,
                const std::function<void(TArchiveReader &reader)> &use)
{
    const std::vector<QByteArray> parts = SplitMemberPath(memberPath);
    if (parts.size() < 2)
        return false;
    const QByteArray &file = parts[0];
    TArchiveReader reader(limits, FormatOf(DocumentKindOfName(file)), file);
    reader.SetSingleMember(CompressedMemberName(file.mid(file.lastIndexOf('/') + 1)), 0);
    return reader.OpenFile(AT_FDCWD, file.constData()) && Descend(reader, parts, 1, use);
}

namespace {

// Lists found lines with their context from lines that come one at a time.
class TFoundLineLister {
public:
    TFoundLineLister(const TTextMatcher &matcher, int context, const std::function<bool(const TTextFoundLine &)> &found)
        : m_matcher(matcher), m_context(context), m_found(found)
    {
    }
    // False once the receiver stopped.
    bool Line(QString text, int page)
    {
        TTextFoundLine line{++m_number, std::move(text), page, true, {}};
        if (CompatCollect(m_matcher, line.text, line.ranges)) {
            line.context = false;
            for (const TTextFoundLine &before : m_before)
                if (!m_found(before))
                    return m_go = false;
            m_before.clear();
            m_after = m_context;
            return m_go = m_found(line);
        }
        if (m_after > 0) {
            --m_after;
            return m_go = m_found(line);
        }
        if (m_context > 0) {
            m_before.push_back(std::move(line));
            if (qsizetype(m_before.size()) > m_context)
                m_before.pop_front();
        }
        return true;
    }
    bool Going() const { return m_go; }

private:
    const TTextMatcher &m_matcher;
    int m_context;
    const std::function<bool(const TTextFoundLine &)> &m_found;
    qint64 m_number = 0;
    int m_after = 0;
    bool m_go = true;
    std::deque<TTextFoundLine> m_before;
};

// A plain member's data as lines: split at CR, LF and CR LF as the preview splits files.
bool ListMemberLines(TArchiveReader &reader, TFoundLineLister &lister, const TEncodingContext &encodings)
{
    QByteArray pending;
    char block[65536];
    bool lastWasCr = false;
    for (;;) {
        const qint64 n = reader.Read(block, sizeof block);
        if (n <= 0) {
            if (!pending.isEmpty())
                lister.Line(FoundLineText(pending, encodings), 0);
            return n == 0;
        }
        for (qint64 i = 0; i < n; ++i) {
            const char c = block[i];
            if (c == '\n' && lastWasCr) {
                lastWasCr = false;
                continue;
            }
            lastWasCr = c == '\r';
            if (c == '\n' || c == '\r') {
                if (!lister.Line(FoundLineText(pending, encodings), 0))
                    return true;
                pending.clear();
            } else if (c != '\0') {
                pending.append(c);
            }
        }
    }
}

bool ListDocumentLines(const TDocumentLines &lines, TFoundLineLister &lister)
{
    for (const TTextLine &line : lines)
        if (!lister.Line(line.text, line.page))
            break;
    return true;
}

} // namespace

bool CollectTextFoundLines(const QByteArray &path, const TTextMatcher &matcher, int context,
                           const TDocumentLimits &limits, const TEncodingContext &encodings,
                           const std::function<bool(const TTextFoundLine &)> &found)
{
    TFoundLineLister lister(matcher, std::clamp(context, 0, 10), found);
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const TDocumentKind kind = DocumentKindOfName(name);
    if (!IsMemberPath(path)) {
        TDocumentLines lines;
        const bool ok = ReadDocumentLines(kind, path, limits, lines);
        ListDocumentLines(lines, lister);
        return ok;
    }
    bool ok = false;
    const bool reached = WithMember(path, limits, [&](TArchiveReader &reader) {
        if (IsDocumentKind(kind)) {
            TDocumentLines lines;
            ok = ReadMemberDocumentLines(kind, reader, lines);
            ListDocumentLines(lines, lister);
        } else {
            ok = ListMemberLines(reader, lister, encodings);
        }
    });
    return reached && ok;
}

namespace {

QMutex extractLock;
QByteArray extractFolder;

int RemoveOne(const char *path, const struct stat *, int, struct FTW *)
{
    ::remove(path);
    return 0;
}

void RemoveExtractFolder()
{
    if (!extractFolder.isEmpty())
        ::nftw(extractFolder.constData(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

QByteArray PrivateExtractFolder()
{
    QMutexLocker lock(&extractLock);
    if (extractFolder.isEmpty()) {
        // mkdtemp makes the folder with mode 0700: no other user sees what was opened.
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/zolvfind-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return {};
        extractFolder = pattern;
        std::atexit(&RemoveExtractFolder);
    }
    return extractFolder;
}

QByteArray PrivateCopyPath(QByteArray name, const QByteArray &suffix)
{
    const QByteArray base = PrivateExtractFolder();
    if (base.isEmpty())
        return {};
    QByteArray folder = base + "/XXXXXX";
    if (!::mkdtemp(folder.data()))
        return {};
    if (name.isEmpty() || name == "." || name == "..")
        name = "_";
    return folder + '/' + name + suffix;
}

QByteArray ExtractMember(const QByteArray &memberPath, const TDocumentLimits &limits)
{
    const QByteArray target = PrivateCopyPath(memberPath.mid(memberPath.lastIndexOf('/') + 1));
    if (target.isEmpty())
        return {};
    bool written = false;
    WithMember(memberPath, limits, [&](TArchiveReader &reader) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return;
        char block[65536];
        qint64 n = 0;
        bool ok = true;
        while (ok && (n = reader.Read(block, sizeof block)) > 0)
            ok = ::write(fd, block, size_t(n)) == n;
        ::close(fd);
        written = ok && n == 0;
    });
    if (!written) {
        ::unlink(target.constData());
        ::rmdir(target.left(target.lastIndexOf('/')).constData());
        return {};
    }
    return target;
}
