#pragma once
// How a member of an archive is named in rows, logs and copied paths: the archive's path, then
// "//", then the member's path inside it; an archive inside an archive adds another "//". A
// walk never makes "//" inside a path (it joins names with one "/", and a file has no
// children), so the notation cannot be taken for a real folder, and it keeps the exact bytes
// of every part.
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

inline constexpr char memberSeparator[] = "//";

// A member's name as the archive stores it, made fit for the notation: a leading "./" or "/"
// and a trailing "/" are dropped, runs of "/" become one. Empty for a name that is nothing
// but separators and dots.
QByteArray CleanMemberName(QByteArrayView stored);

// The notation for a member of the archive (itself a path or a notation).
QByteArray MemberPath(QByteArrayView archive, QByteArrayView cleanMember);

// The parts of a notation: the archive on disk, then one member path per level. A path
// without "//" gives one part.
std::vector<QByteArray> SplitMemberPath(QByteArrayView path);

// Whether a path is a member notation.
bool IsMemberPath(QByteArrayView path);

// The folder and the name of a member notation, as a row shows them: the folder ends with
// "/" or "//" (a member at the top of its archive).
void SplitMemberFolder(QByteArrayView path, QByteArray &folder, QByteArray &name);
