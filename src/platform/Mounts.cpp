#include "platform/Mounts.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
// Mount points escape blank, tab, line end and backslash as three octal digits.
QByteArray Unescape(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray oct = field.mid(i + 1, 3);
            bool ok = false;
            const int v = oct.toInt(&ok, 8);
            if (ok && oct.size() == 3) {
                out.append(char(v));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

bool ReadFlag(const QString &path, bool &value)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    value = f.read(8).trimmed() == "1";
    return true;
}

bool IsInside(const QByteArray &path, const QByteArray &parent)
{
    return path.size() > parent.size() && path.startsWith(parent);
}

// One line of the mount table, as far as this program reads it.
struct TMountLine {
    unsigned major = 0;
    unsigned minor = 0;
    QByteArray point; // unescaped, as the table gives it
    QByteArray fsType;
};

// The lines of the mount table that have the fields read here:
// id parent major:minor root mount-point options [optional fields...] - type source super-options
QList<TMountLine> MountLines(const QByteArray &text)
{
    QList<TMountLine> lines;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 7)
            continue;
        const qsizetype dash = f.indexOf(QByteArray("-"), 6);
        if (dash < 0 || dash + 1 >= f.size())
            continue;
        const QList<QByteArray> dev = f[2].split(':');
        TMountLine m;
        m.major = dev.size() == 2 ? dev[0].toUInt() : 0;
        m.minor = dev.size() == 2 ? dev[1].toUInt() : 0;
        m.point = Unescape(f[4]);
        m.fsType = f[dash + 1];
        lines.append(std::move(m));
    }
    return lines;
}
} // namespace

bool IsBlockDeviceRemovable(unsigned major, unsigned minor)
{
    const QString dev = QStringLiteral("/sys/dev/block/%1:%2/").arg(major).arg(minor);
    bool value = false;
    // A partition has no flag of its own; the disk that holds it has.
    if (ReadFlag(dev + QStringLiteral("removable"), value) || ReadFlag(dev + QStringLiteral("../removable"), value))
        return value;
    return false;
}

int DriveTypeOfMount(const QByteArray &fsType, unsigned major, unsigned minor, const TRemovableProbe &removable)
{
    static const QSet<QByteArray> remote = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                            "glusterfs", "9p", "fuse.sshfs", "fuse.rclone", "davfs", "fuse.davfs2"};
    static const QSet<QByteArray> optical = {"iso9660", "udf"};
    static const QSet<QByteArray> disk = {"ext2", "ext3", "ext4", "xfs", "btrfs", "vfat", "msdos", "exfat",
                                          "ntfs", "ntfs3", "fuseblk", "f2fs", "jfs", "reiserfs", "zfs",
                                          "hfs", "hfsplus", "nilfs2", "bcachefs", "ufs", "minix"};
    if (remote.contains(fsType))
        return dtRemote;
    if (optical.contains(fsType))
        return dtCdRom;
    if (disk.contains(fsType))
        return removable && removable(major, minor) ? dtRemovable : dtFixed;
    // proc, sysfs, cgroup, tmpfs, overlay, squashfs and every other kind: no drive.
    return dtNoRoot;
}

QList<TMountPoint> ParseMountInfo(const QByteArray &text, const TRemovableProbe &removable)
{
    QList<TMountPoint> result;
    for (const TMountLine &line : MountLines(text)) {
        TMountPoint m;
        m.fsType = line.fsType;
        m.driveType = DriveTypeOfMount(m.fsType, line.major, line.minor, removable);
        if (m.driveType == dtNoRoot)
            continue;
        m.path = line.point;
        if (m.path.isEmpty() || m.path[0] != '/')
            continue;
        if (!m.path.endsWith('/'))
            m.path.append('/');
        result.append(m);
    }
    return result;
}

QString DriveListOfTypes(const QSet<int> &types, const QList<TMountPoint> &mounts)
{
    QList<QByteArray> paths;
    for (const TMountPoint &m : mounts)
        if (types.contains(m.driveType))
            paths.append(m.path);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    QStringList listed;
    QList<QByteArray> kept;
    for (const QByteArray &p : paths) {
        // Sorted, so every mount point that could hold p is already decided.
        if (std::any_of(kept.begin(), kept.end(), [&](const QByteArray &k) { return IsInside(p, k); }))
            continue;
        kept.append(p);
        listed.append(QFile::decodeName(p));
    }
    return listed.join(QLatin1Char(';'));
}

QString DriveListOfTypes(const QSet<int> &types)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // A file of the proc file system reports no size: read it to its end.
    return DriveListOfTypes(types, ParseMountInfo(f.readAll(), IsBlockDeviceRemovable));
}

TBlockDeviceInfo BlockDeviceInfo(unsigned major, unsigned minor)
{
    const QString dev = QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor);
    TBlockDeviceInfo info;
    info.name = QFile::encodeName(QFileInfo(QFileInfo(dev).symLinkTarget()).fileName());
    bool value = false;
    // A partition has no queue of its own; the disk that holds it has.
    if (ReadFlag(dev + QStringLiteral("/queue/rotational"), value) ||
        ReadFlag(dev + QStringLiteral("/../queue/rotational"), value))
        info.rotational = value ? 1 : 0;
    return info;
}

TStorageKind StorageKindOf(const QByteArray &mountInfo, const QByteArray &path, const TBlockDeviceProbe &probe)
{
    const QByteArray within = path.endsWith('/') ? path : path + '/';
    qsizetype best = -1;
    QByteArray fsType;
    unsigned major = 0, minor = 0;
    for (const TMountLine &line : MountLines(mountInfo)) {
        QByteArray point = line.point;
        if (!point.endsWith('/'))
            point.append('/');
        // A later mount on the same point hides the earlier one.
        if (!within.startsWith(point) || point.size() < best)
            continue;
        best = point.size();
        fsType = line.fsType;
        major = line.major;
        minor = line.minor;
    }
    if (best < 0)
        return TStorageKind::Solid;
    if (DriveTypeOfMount(fsType, major, minor, {}) == dtRemote)
        return TStorageKind::Network;
    if (major == 0)
        return TStorageKind::Solid; // no block device: memory, overlays, pseudo file systems
    const TBlockDeviceInfo info = probe(major, minor);
    const bool virtualDisk = info.name.startsWith("vd") || info.name.startsWith("xvd");
    return info.rotational == 1 && !virtualDisk ? TStorageKind::Rotating : TStorageKind::Solid;
}

TStorageKind StorageKindOfFolder(const QByteArray &folder)
{
    char resolved[PATH_MAX];
    const QByteArray path = ::realpath(folder.constData(), resolved) ? QByteArray(resolved) : folder;
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return TStorageKind::Solid;
    return StorageKindOf(f.readAll(), path, BlockDeviceInfo);
}

int ReadDepthOf(TStorageKind kind)
{
    switch (kind) {
    case TStorageKind::Rotating: return 2;
    case TStorageKind::Network: return 16;
    case TStorageKind::Solid: return 16;
    }
    return 16;
}
