#include "actions/EditorCopies.h"

#include "documents/DocumentKind.h"
#include "documents/DocumentSearch.h"
#include "documents/MemberAccess.h"
#include "documents/MemberPath.h"
#include "support/Log.h"
#include "support/PathText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray NameOf(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

// Read-only, so a change made in the editor cannot be mistaken for one of the original.
void MakeReadOnly(const QByteArray &path) { ::chmod(path.constData(), S_IRUSR); }

bool WriteNewFile(const QByteArray &target, const QByteArray &data)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return ::close(fd) == 0 && done == data.size();
}
} // namespace

bool IsDocumentText(const QByteArray &path, bool searchedDocuments)
{
    return searchedDocuments && IsDocumentKind(DocumentKindOfName(NameOf(path)));
}

QByteArray ReadOnlyMemberCopy(const QByteArray &memberPath)
{
    const QByteArray copy = ExtractMember(memberPath, TDocumentLimits());
    if (!copy.isEmpty())
        MakeReadOnly(copy);
    return copy;
}

QByteArray DocumentTextCopy(const QByteArray &path)
{
    const TDocumentKind kind = DocumentKindOfName(NameOf(path));
    TDocumentLines lines;
    bool ok = false;
    if (IsMemberPath(path))
        WithMember(path, TDocumentLimits(), [&](TArchiveReader &reader) { ok = ReadMemberDocumentLines(kind, reader, lines); });
    else
        ok = ReadDocumentLines(kind, path, TDocumentLimits(), lines);
    if (!ok) {
        WriteLog(llError, QStringLiteral("Der Text von \"%1\" konnte nicht gelesen werden.").arg(PathToText(path)));
        return {};
    }
    QByteArray text;
    for (const TTextLine &line : lines) {
        // A line of the text is one line of the copy, whatever breaks it holds.
        QString t = line.text;
        t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += t.toUtf8() + '\n';
    }
    const QByteArray target = PrivateCopyPath(NameOf(path), ".txt");
    if (target.isEmpty())
        return {};
    if (!WriteNewFile(target, text)) {
        WriteLog(llError, QStringLiteral("Die Textkopie von \"%1\" konnte nicht geschrieben werden.").arg(PathToText(path)));
        ::unlink(target.constData());
        ::rmdir(target.left(target.lastIndexOf('/')).constData());
        return {};
    }
    MakeReadOnly(target);
    return target;
}
