/*
 * Builds the notation that names an archive member: a name as stored is normalized, then joined to
 * its archive's path with the separator, and a finished notation can be cut back into a folder and
 * a name at its last slash.
 */
#include "documents/MemberPath.h"

QByteArray CleanMemberName(QByteArrayView stored)
{
    QByteArray out;
    out.reserve(stored.size());
    qsizetype i = 0;
    // "./" and "/" at the front, as tar writes them.
    for (;;) {
        // Repeated prefixes are all dropped, so "/./a" and "././a" both start at "a".
        if (stored.sliced(i).startsWith("./"))
            i += 2;
        else if (i < stored.size() && stored[i] == '/')
            ++i;
        else
            break;
    }
    for (; i < stored.size(); ++i) {
        const char c = stored[i];
        // Collapses runs of "/": "a//b" becomes "a/b".
        if (c == '/' && (out.isEmpty() || out.endsWith('/')))
            continue;
        out.append(c);
    }
    while (out.endsWith('/'))
        out.chop(1);
    if (out == "." || out == "..")
        out.clear();
    return out;
}

QByteArray MemberPath(QByteArrayView archive, QByteArrayView cleanMember)
{
    QByteArray out;
    out.reserve(archive.size() + 2 + cleanMember.size());
    out.append(archive).append(memberSeparator).append(cleanMember);
    return out;
}

void SplitMemberFolder(QByteArrayView path, QByteArray &folder, QByteArray &name)
{
    // With no slash, lastIndexOf gives -1, so the folder is empty and the name is the whole path;
    // "x.zip//a" gives "x.zip//" and "a".
    const qsizetype slash = path.lastIndexOf('/');
    folder = path.first(slash + 1).toByteArray();
    name = path.sliced(slash + 1).toByteArray();
}
