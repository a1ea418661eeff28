#pragma once
// Where an entry of a search lives: a file or folder on disk, or a member of an archive on
// disk (an archive inside an archive adds a level). The parts are kept apart as they were
// found, so nothing downstream has to take a shown path apart again: a folder typed with "//"
// stays a folder, and two members of one name stay two members.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// One level of a member: its name as the archive stores it, cleaned (CleanMemberName), and its
// place among the archive's file members, counted from 0 in the archive's order. The place is
// what finds the member again; the name only confirms it.
struct TMemberStep {
    QByteArray name;
    qint64 index = 0;
    friend bool operator==(const TMemberStep &, const TMemberStep &) = default;
};

struct TEntryLocation {
    // The entry on disk, or the archive on disk that holds it: its folder (exact bytes, ending
    // with "/") and its name.
    QByteArray folder;
    QByteArray name;
    // Empty for an entry on disk; else the member inside the archive, level by level.
    QList<TMemberStep> members;

    // A file or folder on disk by its full path (exact bytes): folder and name split at its last
    // "/", whatever the path holds before it.
    static TEntryLocation OnDisk(const QByteArray &path)
    {
        const qsizetype slash = path.lastIndexOf('/');
        return {path.first(slash + 1), path.sliced(slash + 1), {}};
    }

    bool IsMember() const { return !members.isEmpty(); }
    // The file on disk: the entry itself, or the archive that holds it.
    QByteArray DiskPath() const { return folder + name; }
    // The path as rows, the log and copied texts show it: a member as its archive's path, "//"
    // and the member's name, once per level ("a.zip//in/b.tar//c.txt").
    QByteArray ShownPath() const;
    // The shown path cut after its last "/": a member at the top of its archive keeps the
    // "//" in its folder ("a.zip//"); the name then never holds a "/".
    QByteArray ShownFolder() const;
    QByteArray ShownName() const;
    // A key that tells entries apart as == does, for hash tables: the path on disk and each
    // member's place (no path holds a NUL byte, so no two entries share a key).
    QByteArray Key() const;

    friend bool operator==(const TEntryLocation &, const TEntryLocation &) = default;
};
