/*
 * Makes read-only files an editor can open for places that are no plain file: an extracted archive
 * member, or a document's text written out one line per found line. The member copy comes from
 * ExtractMember. The text copy reads the lines through WithEntryData and writes them with
 * WriteNewFile to a path from PrivateCopyPath. Both copies end read-only for the owner only.
 */
#include "actions/EditorCopies.h"

#include "documents/DocumentKind.h"
#include "documents/DocumentSearch.h"
#include "documents/MemberAccess.h"
#include "support/Log.h"
#include "support/PathText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Read-only, so a change made in the editor cannot be mistaken for one of the original.
void MakeReadOnly(const QByteArray &path) { ::chmod(path.constData(), S_IRUSR); }

bool WriteNewFile(const QByteArray &target, const QByteArray &data)
{
    // O_EXCL fails if the target already exists and O_NOFOLLOW refuses a symbolic link in its
    // place, so an existing file is never written through.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < data.size()) {
        // Partial writes continue at the offset reached, and an interrupted call is retried; a
        // write of zero bytes or any other error stops the loop.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // Success needs both a clean close and every byte written; empty data writes nothing and
    // counts as success.
    return ::close(fd) == 0 && done == data.size();
}
} // namespace

bool IsDocumentText(const TEntryLocation &entry, bool searchedDocuments)
{
    // Both conditions must hold, so a document name alone is not enough when documents were not
    // searched.
    return searchedDocuments && IsDocumentKind(DocumentKindOfName(entry.ShownName()));
}

QByteArray ReadOnlyMemberCopy(const TEntryLocation &member, const TDocumentLimits &limits)
{
    const QByteArray copy = ExtractMember(member, limits);
    if (!copy.isEmpty())
        MakeReadOnly(copy);
    return copy;
}

QByteArray DocumentTextCopy(const TEntryLocation &entry, const TDocumentLimits &limits)
{
    const QByteArray path = entry.ShownPath();
    const TDocumentKind kind = DocumentKindOfName(entry.ShownName());
    TDocumentLines lines;
    bool ok = false;
    WithEntryData(entry, limits, [&](TEntryData &data) { ok = data.DocumentLines(kind, lines); });
    if (!ok) {
        WriteLog(llError, QStringLiteral("Der Text von \"%1\" konnte nicht gelesen werden.").arg(PathToText(path)));
        return {};
    }
    QByteArray text;
    for (const TTextLine &line : lines) {
        // A line of the text is one line of the copy, whatever breaks it holds.
        QString t = line.text;
        // Breaks inside a line become spaces, so line N of the copy stays line N of the numbered
        // text.
        t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += t.toUtf8() + '\n';
    }
    const QByteArray target = PrivateCopyPath(entry.ShownName(), ".txt");
    if (target.isEmpty())
        return {};
    // On failure the partial file and then its folder are removed; rmdir only removes that folder
    // if it is empty.
    if (!WriteNewFile(target, text)) {
        WriteLog(llError, QStringLiteral("Die Textkopie von \"%1\" konnte nicht geschrieben werden.").arg(PathToText(path)));
        ::unlink(target.constData());
        ::rmdir(target.left(target.lastIndexOf('/')).constData());
        return {};
    }
    MakeReadOnly(target);
    return target;
}
