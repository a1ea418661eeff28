#pragma once
// The exclusion field ("Ausschließen", -X): masks of the name-mask syntax separated by ";".
// A mask without a slash fits an entry's name at any depth. A slash gives it more to say:
//   "node_modules/"      a trailing slash: folders only
//   "**/node_modules"    "**/" in front: at any depth, as a mask without a slash
//   "sub/node_modules"   a slash inside: the path below the start folder, segment by segment,
//                        "**" standing for any number of folders
//   "/srv/data/tmp"      a leading slash: the whole path
// A segment's "*" and "?" never cross a slash.
#include "search/Masks.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

class TExclusions {
public:
    explicit TExclusions(const QString &fieldText);

    bool IsEmpty() const { return m_names.IsEmpty() && m_folderNames.IsEmpty() && m_paths.empty(); }

    // The masks that look at a name alone (the fast test of every entry). Throws EZolvError
    // for an invalid mask.
    bool ExcludesName(QByteArrayView name, bool isFolder)
    {
        return (!m_names.IsEmpty() && m_names.Matches(name)) ||
               (isFolder && !m_folderNames.IsEmpty() && m_folderNames.Matches(name));
    }

    // Whether some mask looks at the path, so the walk has to ask ExcludesPath.
    bool HasPathMasks() const { return !m_paths.empty(); }
    // The masks that look at the path of the entry `name` in `folder` (ending with "/"), whose
    // first `base` bytes are the start folder. Throws EZolvError for an invalid mask.
    bool ExcludesPath(QByteArrayView folder, qsizetype base, QByteArrayView name, bool isFolder);

private:
    struct TPathMask {
        bool absolute = false;
        bool foldersOnly = false;
        std::vector<std::optional<TMaskList>> segments; // none: "**"
    };
    bool SegmentsMatch(std::vector<std::optional<TMaskList>> &mask, size_t i, size_t j) const;

    TMaskList m_names;
    TMaskList m_folderNames;
    std::vector<TPathMask> m_paths;
    QByteArray m_currentFolder; // a relative walk's whole path begins here
    std::vector<QByteArrayView> m_pathSegments; // of the path being tested
};
