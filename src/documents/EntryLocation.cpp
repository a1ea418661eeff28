/*
 * Builds the shown path, folder and name of an entry by joining its disk path with each member
 * level's name through MemberPath, and a hash key from the disk path and each member's index.
 */
#include "documents/EntryLocation.h"

#include "documents/MemberPath.h"

QByteArray TEntryLocation::ShownPath() const
{
    QByteArray out = DiskPath();
    for (const TMemberStep &step : members)
        out = MemberPath(out, step.name);
    return out;
}

QByteArray TEntryLocation::ShownFolder() const
{
    if (!IsMember())
        return folder;
    const QByteArray path = ShownPath();
    return path.first(path.lastIndexOf('/') + 1);
}

QByteArray TEntryLocation::ShownName() const
{
    if (!IsMember())
        return name;
    const QByteArray &last = members.constLast().name;
    // The stored name may hold folders inside the archive; only the part after its last "/" is
    // kept, or the whole name when it has none.
    return last.mid(last.lastIndexOf('/') + 1);
}

QByteArray TEntryLocation::Key() const
{
    QByteArray key = DiskPath();
    for (const TMemberStep &step : members)
        key.append('\0').append(QByteArray::number(step.index));
    return key;
}
