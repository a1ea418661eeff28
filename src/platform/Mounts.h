#pragma once
// The stand-in for drive letters: the mount table of the running process. A mount is
// classified like a drive (fixed, removable, remote, CD-ROM) by its file-system type and
// the removable flag of its block device; pseudo and virtual file systems are no drives.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

// Drive type numbers as the options dialog tags them.
enum TDriveType { dtUnknown = 0, dtNoRoot = 1, dtRemovable = 2, dtFixed = 3, dtRemote = 4, dtCdRom = 5 };

struct TMountPoint {
    QByteArray path; // mount point, ending with "/"
    QByteArray fsType;
    int driveType = dtNoRoot;
};

// Whether the block device major:minor carries the kernel's removable flag.
using TRemovableProbe = std::function<bool(unsigned major, unsigned minor)>;
bool IsBlockDeviceRemovable(unsigned major, unsigned minor);

// Drive type of a mount by its file-system type; dtNoRoot for pseudo and virtual ones.
int DriveTypeOfMount(const QByteArray &fsType, unsigned major, unsigned minor, const TRemovableProbe &removable);

// The mounts of a mountinfo text (the format of /proc/self/mountinfo) that are drives,
// in the order of the text.
QList<TMountPoint> ParseMountInfo(const QByteArray &text, const TRemovableProbe &removable);

// The ";"-separated mount points of the given types, sorted, each ending with "/"; a mount
// point inside another listed one is left out, so no folder is walked twice.
QString DriveListOfTypes(const QSet<int> &types, const QList<TMountPoint> &mounts);
// The same for the mounts of the running system.
QString DriveListOfTypes(const QSet<int> &types);
