#pragma once
// Result rows for the action tests, made directly from their bytes.
#include "search/ResultList.h"
#include "support/TempTree.h"

#include <QFile>
#include <sys/stat.h>

inline ResultEntry HitRow(const QByteArray &folder, const QByteArray &name, bool isFolder = false)
{
    ResultEntry e;
    e.nativeFolder = folder;
    e.nativeName = name;
    e.folder = QString::fromUtf8(folder);
    e.caption = QString::fromUtf8(name);
    e.sizeText = isFolder ? QString() : QStringLiteral("1 KB");
    e.typeText = isFolder ? QStringLiteral("Dateiordner") : QStringLiteral("TXT-Datei");
    return e;
}

// The row of a member of the archive (its path on disk), level by level: shown in the archive
// notation as the list shows it, and knowing where it lives.
inline ResultEntry MemberRow(const QByteArray &archive, QList<TMemberStep> steps)
{
    const qsizetype slash = archive.lastIndexOf('/');
    auto where = std::make_shared<const TEntryLocation>(
        TEntryLocation{archive.first(slash + 1), archive.sliced(slash + 1), std::move(steps)});
    ResultEntry e = HitRow(where->ShownFolder(), where->ShownName());
    e.member = where;
    return e;
}

// A program (a shell script in a folder with a blank in its name) that writes each of its
// arguments, NUL-terminated, into the file out; the file appears whole once it is done.
inline QByteArray ArgvRecorder(TempTree &tree, const QByteArray &out)
{
    const QString script = tree.File(QStringLiteral("bin dir/argv rec"),
                                     "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + out + ".tmp'\nmv '" + out + ".tmp' '" +
                                         out + "'\n");
    ::chmod(QFile::encodeName(script).constData(), 0755);
    return QFile::encodeName(script);
}
