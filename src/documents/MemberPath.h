#pragma once
// How a member of an archive is named in rows, logs and copied paths: the archive's path, then
// "//", then the member's path inside it; an archive inside an archive adds another "//". The
// notation is only ever written, never read back: a folder typed with "//" looks the same, and
// where an entry lives is its TEntryLocation (EntryLocation.h).
#include <QByteArray>
#include <QByteArrayView>

inline constexpr char memberSeparator[] = "//";

// A member's name as the archive stores it, made fit for the notation: a leading "./" or "/"
// and a trailing "/" are dropped, runs of "/" become one. Empty for a name that is nothing
// but separators and dots.
QByteArray CleanMemberName(QByteArrayView stored);

// The notation for a member of the archive (itself a path or a notation).
QByteArray MemberPath(QByteArrayView archive, QByteArrayView cleanMember);

// The folder and the name of a member notation, as a row shows them: the folder ends with
// "/" or "//" (a member at the top of its archive).
void SplitMemberFolder(QByteArrayView path, QByteArray &folder, QByteArray &name);
