#pragma once
// A folder tree in a fresh temporary folder, removed at the end of the test.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include "support/QtPrint.h"

class TempTree {
public:
    TempTree();
    // Removes the tree byte by byte, so names that are not UTF-8 and paths longer than the
    // system allows go as well.
    ~TempTree();
    // The root, ending with "/".
    QString Root() const;
    QByteArray NativeRoot() const;
    // Full path of a relative path below the root.
    QString Path(const QString &rel) const;

    // Creates a file (and its folders) with the content; returns its full path.
    QString File(const QString &rel, const QByteArray &content = QByteArray());
    // Creates a file of the size filled with 'x'.
    QString SizedFile(const QString &rel, qint64 size);
    QString Folder(const QString &rel);
    // Creates a symbolic link at rel pointing to target (taken as is).
    QString Link(const QString &rel, const QString &target);
    // Sets the modification time of an existing path (local time).
    void SetMTime(const QString &rel, const QDateTime &localTime);
    // Drops the contents of the tree's files from memory, as after a restart (written out
    // first: changed pages stay). False where that is not possible (a file system in memory).
    bool DropFromMemory() const;

private:
    QTemporaryDir m_dir;
};
