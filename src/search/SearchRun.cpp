#include "search/SearchRun.h"

#include "platform/DirListing.h"
#include "search/EntryTest.h"
#include "support/Globals.h"
#include "support/PathText.h"

#include <QLocale>

void TSearchWalk::BuildStartDirectories(const QString &pathText, TDirectoryQueue &queue)
{
    for (int n = 1;; ++n) {
        const QString element = GetToken(pathText, QLatin1Char(';'), n);
        if (element.isEmpty())
            break;
        queue.push_back(TextToPath(WithTrailingSlash(element)));
    }
}

namespace {
inline bool IsDotOrDotDot(QByteArrayView name)
{
    return (name.size() == 1 && name[0] == '.') || (name.size() == 2 && name[0] == '.' && name[1] == '.');
}
} // namespace

void TSearchWalk::SearchDirectory(const QByteArray &folder, TDirectoryQueue &queue)
{
    m_hooks.FolderStarted(folder);
    TDirListing listing;
    if (!listing.Open(folder))
        return; // missing, no permission, not a folder: no entries, no message
    qint64 count = 0;
    const bool foldersAreCandidates = searchFolders && lastTerm.isEmpty();
    while (!m_hooks.Cancelled() && listing.Next()) {
        const bool isFolder = listing.IsFolder();
        if (isFolder && !includeSubdirs)
            continue;
        ++count;
        if (count % 10 == 0)
            m_hooks.ProcessMessages();
        if (isFolder) {
            const QByteArrayView name = listing.Name();
            if (IsDotOrDotDot(name))
                continue;
            if (m_test.Excluded(name))
                continue; // neither listed nor entered
            // A link to a folder is listed like a folder but never walked into: following
            // it would walk a link to an ancestor forever.
            if (!listing.IsLink()) {
                QByteArray sub;
                sub.reserve(folder.size() + name.size() + 1);
                sub.append(folder).append(name).append('/');
                queue.push_back(std::move(sub));
            }
            if (!foldersAreCandidates)
                continue;
        }
        if (m_test.EntryMatches(listing, folder))
            m_hooks.Hit(listing, folder, isFolder);
    }
}

void TSearchWalk::Walk(TDirectoryQueue &queue)
{
    for (size_t p = 0; p < queue.size(); ++p) {
        // Copy: the queue may reallocate while the folder is listed.
        const QByteArray folder = queue[p];
        SearchDirectory(folder, queue);
        m_hooks.FolderDone(qsizetype(p), qsizetype(queue.size()));
        if (p % 5 == 0)
            m_hooks.ProcessMessages();
        if (m_hooks.Cancelled())
            break;
    }
}

QString LiveCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Datei gefunden") : QString::number(count) + QStringLiteral(" Dateien gefunden");
}

QString FinalCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Datei gefunden") : GroupDigits(count) + QStringLiteral(" Dateien gefunden");
}

QString FinalStatusText(qint64 count, double seconds)
{
    // One decimal in the locale's notation, without thousands grouping.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("%1 (%2s)").arg(FinalCountText(count), locale.toString(seconds, 'f', 1));
}
