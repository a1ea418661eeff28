/*
 * Parses the exclusion field into name masks, folder-only name masks and path masks, then tests an
 * entry's path against each path mask. ExcludesPath splits the folder into segments in a reused
 * vector, appends the name, and SegmentsMatch compares them with the mask's segments recursively,
 * a missing mask standing for "**".
 */
#include "search/Exclusions.h"

#include "support/PathText.h"

#include <unistd.h>

namespace {

// The segments of a path, without empty ones and without ".".
void SplitPath(QByteArrayView path, std::vector<QByteArrayView> &out)
{
    qsizetype start = 0;
    // Running to i == size closes the last segment; "a//./b/" gives "a" and "b".
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const QByteArrayView segment = path.sliced(start, i - start);
        if (!segment.isEmpty() && segment != QByteArrayView("."))
            out.push_back(segment);
        start = i + 1;
    }
}

} // namespace

TExclusions::TExclusions(const QString &fieldText)
    : m_names(TMaskList::Exclusions(QString())), m_folderNames(TMaskList::Exclusions(QString()))
{
    QStringList names, folderNames;
    for (const QString &element : fieldText.split(QLatin1Char(';'))) {
        QString mask = TrimMask(element);
        if (mask.isEmpty())
            continue;
        const bool foldersOnly = mask.endsWith(QLatin1Char('/'));
        // Every trailing slash goes, so "tmp//" becomes "tmp", folders only.
        while (mask.endsWith(QLatin1Char('/')))
            mask.chop(1);
        const bool absolute = mask.startsWith(QLatin1Char('/'));
        // Tested after the chop, so "tmp/" still counts as a plain name.
        const bool named = !mask.contains(QLatin1Char('/'));
        QStringList segments = mask.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        segments.removeAll(QStringLiteral("."));
        if (segments.isEmpty())
            continue; // "/" or "." alone: the start itself, never an entry of a walk
        // "**/name" is a name at any depth, as "name" alone is.
        const bool anyDepth = !absolute && segments.size() == 2 && segments.first() == QLatin1String("**");
        if (anyDepth)
            segments.removeFirst();
        if (named || anyDepth) {
            (foldersOnly ? folderNames : names) << segments.first();
            continue;
        }
        TPathMask path;
        path.absolute = absolute;
        path.foldersOnly = foldersOnly;
        for (const QString &segment : segments) {
            if (segment == QLatin1String("**"))
                path.segments.emplace_back();
            else
                path.segments.emplace_back(TMaskList::Exclusions(segment));
        }
        m_paths.push_back(std::move(path));
    }
    // Both lists are built once all elements are read.
    m_names = TMaskList::Exclusions(names.join(QLatin1Char(';')));
    m_folderNames = TMaskList::Exclusions(folderNames.join(QLatin1Char(';')));
    // The working folder is read once, only when some mask is absolute; if getcwd fails it stays
    // empty.
    for (const TPathMask &p : m_paths) {
        if (!p.absolute)
            continue;
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer))
            m_currentFolder = QByteArray(buffer) + '/';
        break;
    }
}

bool TExclusions::SegmentsMatch(std::vector<std::optional<TMaskList>> &mask, size_t i, size_t j) const
{
    const std::vector<QByteArrayView> &path = m_pathSegments;
    for (; i < mask.size(); ++i, ++j) {
        if (!mask[i]) {
            // "**": none or any number of the path's segments.
            for (size_t k = j; k <= path.size(); ++k)
                if (SegmentsMatch(mask, i + 1, k))
                    return true;
            return false;
        }
        if (j >= path.size() || !mask[i]->Matches(path[j]))
            return false;
    }
    // A mask fits only when it uses up the whole path.
    return j == path.size();
}

bool TExclusions::ExcludesPath(QByteArrayView folder, qsizetype base, QByteArrayView name, bool isFolder)
{
    for (TPathMask &mask : m_paths) {
        if (mask.foldersOnly && !isFolder)
            continue;
        m_pathSegments.clear();
        if (mask.absolute) {
            if (!folder.startsWith('/'))
                SplitPath(m_currentFolder, m_pathSegments);
            SplitPath(folder, m_pathSegments);
        } else {
            // Relative masks see only the part below the start folder; min keeps a base longer
            // than the folder from slicing past its end.
            SplitPath(folder.sliced(std::min(base, folder.size())), m_pathSegments);
        }
        // The views point into folder, name and m_currentFolder, so they hold only for this call.
        m_pathSegments.push_back(name);
        if (SegmentsMatch(mask.segments, 0, 0))
            return true;
    }
    return false;
}
