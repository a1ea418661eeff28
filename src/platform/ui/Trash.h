#pragma once
// Moving hits into the desktop's trash and removing empty folders go through one replaceable
// object, so the deletion can be tested without touching a real trash.
#include <QByteArray>

// Why the latest TrashFile failed.
enum TTrashFailure { tfNone, tfFailed, tfNoTrash };

class TTrash {
public:
    virtual ~TTrash() = default;

    // Moves the file at the exact path bytes into the freedesktop.org trash of its volume
    // (the home trash, or $topdir/.Trash-$uid / $topdir/.Trash/$uid elsewhere), with the
    // .trashinfo file that lets the desktop restore it. A final symbolic link is trashed as
    // the link. False when the file is gone, has become a folder, or its volume has no usable
    // trash; the file is then left where it is, never deleted for good.
    virtual bool TrashFile(const QByteArray &path) = 0;
    // The cause of the latest failed TrashFile: tfNoTrash when the volume has no trash (a
    // tmpfs, a system mount), which the user may answer by deleting for good.
    virtual TTrashFailure LastFailure() const = 0;

    // Deletes the file (or a link, never what it points to) for good, not into the trash;
    // never a folder.
    virtual bool DeletePermanently(const QByteArray &path) = 0;

    // Removes the folder only when it is empty; never into the trash.
    virtual bool RemoveFolder(const QByteArray &path) = 0;
};

// The trash in use: the system's, unless a test installed its own.
TTrash &Trash();
// Installs a replacement (not owned); nullptr restores the system trash.
void SetTrash(TTrash *trash);

// The real trash, through GIO.
class TSystemTrash : public TTrash {
public:
    bool TrashFile(const QByteArray &path) override;
    TTrashFailure LastFailure() const override { return m_lastFailure; }
    bool DeletePermanently(const QByteArray &path) override;
    bool RemoveFolder(const QByteArray &path) override;

private:
    TTrashFailure m_lastFailure = tfNone;
};
