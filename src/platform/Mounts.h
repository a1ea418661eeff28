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

// --- What kind of storage holds a folder, and how many file reads a search keeps in flight.
// A search reads many small files: solid-state disks, the virtual disks of a cloud machine and
// network file systems answer faster the more reads wait at once, while a rotating disk loses
// to every seek between them.

enum class TStorageKind { Solid, Rotating, Network };

// What the kernel tells about the block device major:minor (a partition answers for its disk).
struct TBlockDeviceInfo {
    int rotational = -1; // 1 rotating, 0 not, -1 unknown (no such device)
    QByteArray name;     // the kernel's name of the device ("sda1", "vda", "nvme0n1p2", "dm-0")
};
using TBlockDeviceProbe = std::function<TBlockDeviceInfo(unsigned major, unsigned minor)>;
TBlockDeviceInfo BlockDeviceInfo(unsigned major, unsigned minor);

// The kind of storage holding path (absolute, links resolved) by a mountinfo text: the mount
// with the longest mount point that holds path decides. The remote file systems of
// DriveTypeOfMount are Network; a block device flagged rotational is Rotating unless it is the
// virtual disk of a virtual machine (virtio "vd*", Xen "xvd*"), which hypervisors flag
// rotational whatever lies below it; everything else (also a path on no known mount) is Solid.
TStorageKind StorageKindOf(const QByteArray &mountInfo, const QByteArray &path, const TBlockDeviceProbe &probe);
// The same for a folder of the running system (its links resolved first).
TStorageKind StorageKindOfFolder(const QByteArray &folder);

// The reads a search keeps in flight by default on that kind of storage.
int ReadDepthOf(TStorageKind kind);
