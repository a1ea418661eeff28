#pragma once
// A stand-in for the trash: records every call in order and fails for the paths a test
// names, so the deletion's order, counting and reports can be checked without a disk.
#include "platform/ui/Trash.h"

#include <QByteArrayList>
#include <QSet>

class TFakeTrash : public TTrash {
public:
    TFakeTrash() { SetTrash(this); }
    ~TFakeTrash() override { SetTrash(nullptr); }

    QSet<QByteArray> failing;  // paths whose trashing or removal fails
    QSet<QByteArray> noTrash;  // paths whose volume has no trash (their trashing fails)
    QByteArrayList deleted;    // files deleted for good, in order
    TTrashFailure lastFailure = tfNone;
    QByteArrayList trashed;    // files trashed, in order
    QByteArrayList removed;    // folders removed, in order
    QByteArrayList calls;      // "file:" / "folder:" + path, in the order asked

    bool TrashFile(const QByteArray &path) override
    {
        calls.append("file:" + path);
        lastFailure = failing.contains(path) ? tfFailed : noTrash.contains(path) ? tfNoTrash : tfNone;
        if (lastFailure != tfNone)
            return false;
        trashed.append(path);
        return true;
    }
    TTrashFailure LastFailure() const override { return lastFailure; }
    bool DeletePermanently(const QByteArray &path) override
    {
        calls.append("delete:" + path);
        deleted.append(path);
        return true;
    }
    bool RemoveFolder(const QByteArray &path) override
    {
        calls.append("folder:" + path);
        if (failing.contains(path))
            return false;
        removed.append(path);
        return true;
    }
};
