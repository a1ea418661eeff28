#pragma once
// Where the members of an archive live, as a search finds them: by their shown path.
#include "documents/DocumentSearch.h"

#include <QHash>
#include <fcntl.h>

// Every member (nested archives opened) of the archive at path, keyed by its shown path; a
// name given twice keeps the last member of that name.
inline QHash<QByteArray, TEntryLocation> MemberLocations(const QByteArray &path)
{
    QHash<QByteArray, TEntryLocation> out;
    WalkArchiveMembers(DocumentKindOfName(path.mid(path.lastIndexOf('/') + 1)), AT_FDCWD, path.constData(), path, 0,
                       {}, [&](const TMemberEntry &m) {
                           out.insert(m.folder + m.name, *m.location);
                           return true;
                       });
    return out;
}
