#include "platform/Mounts.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace {
// A mount table as a desktop with a USB stick, a network share and a DVD shows it, with
// the usual pseudo file systems between them.
const QByteArray kMountInfo =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "25 24 0:23 / /sys/fs/cgroup rw shared:3 - cgroup2 cgroup2 rw\n"
    "26 22 0:24 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
    "27 22 259:1 / /boot/efi rw,relatime shared:30 - vfat /dev/nvme0n1p1 rw\n"
    "28 22 259:3 / /home rw,relatime shared:31 - ext4 /dev/nvme0n1p3 rw\n"
    "29 22 8:17 / /media/anna/USB\\040Stick rw,nosuid shared:40 - vfat /dev/sdb1 rw\n"
    "30 22 0:50 / /mnt/nas rw,relatime shared:41 - nfs4 nas:/export rw\n"
    "31 22 11:0 / /media/anna/DVD ro shared:42 - iso9660 /dev/sr0 ro\n"
    "32 22 0:60 / /snap/core/1 ro shared:43 - squashfs /dev/loop0 ro\n"
    "33 22 0:61 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "34 22 259:3 / /home rw,relatime shared:31 - ext4 /dev/nvme0n1p3 rw\n"
    "garbage line\n";

bool RemovableSdb(unsigned major, unsigned minor) { return major == 8 && minor == 17; }
} // namespace

TEST(Mounts, ClassifiesDrivesAndSkipsPseudoFileSystems)
{
    const QList<TMountPoint> mounts = ParseMountInfo(kMountInfo, RemovableSdb);
    QStringList got;
    for (const TMountPoint &m : mounts)
        got << QStringLiteral("%1=%2").arg(QString::fromUtf8(m.path)).arg(m.driveType);
    EXPECT_EQ(got, QStringList({"/=3", "/boot/efi/=3", "/home/=3", "/media/anna/USB Stick/=2", "/mnt/nas/=4",
                                "/media/anna/DVD/=5", "/home/=3"}));
}

TEST(Mounts, DriveListLeavesOutNestedAndDuplicateMounts)
{
    const QList<TMountPoint> mounts = ParseMountInfo(kMountInfo, RemovableSdb);
    struct Case {
        QSet<int> types;
        QString expected;
    };
    const Case cases[] = {
        {{dtFixed}, "/"},
        {{dtRemovable}, "/media/anna/USB Stick/"},
        {{dtRemote, dtCdRom}, "/media/anna/DVD/;/mnt/nas/"},
        {{dtRemovable, dtFixed}, "/"},
        {{}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DriveListOfTypes(c.types, mounts), c.expected);

    // Without the root file system, the separate disks are their own drives.
    QList<TMountPoint> withoutRoot = mounts;
    withoutRoot.removeFirst();
    EXPECT_EQ(DriveListOfTypes({dtFixed}, withoutRoot), "/boot/efi/;/home/");
}

TEST(Mounts, RunningSystemGivesWellFormedList)
{
    // Whatever this machine mounts: absolute entries, each ending with "/", none twice.
    const QString list = DriveListOfTypes({dtFixed, dtRemovable, dtRemote, dtCdRom});
    const QStringList entries = list.isEmpty() ? QStringList() : list.split(QLatin1Char(';'));
    for (const QString &e : entries) {
        EXPECT_TRUE(e.startsWith(QLatin1Char('/')) && e.endsWith(QLatin1Char('/'))) << e.toStdString();
        EXPECT_EQ(entries.count(e), 1);
    }
}

namespace {
// A workstation with a solid-state system disk, a rotating data disk (whole and partitioned),
// a virtual machine's disk, network shares and memory file systems, as the kernel lists them.
const QByteArray kStorageInfo =
    "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "24 22 8:1 / /data rw,relatime shared:31 - xfs /dev/sda1 rw\n"
    "25 24 0:50 / /data/nas rw,relatime shared:41 - nfs4 nas:/export rw\n"
    "26 22 8:16 / /media/archiv\\040alt rw,relatime shared:40 - ext4 /dev/sdb rw\n"
    "27 22 254:0 / /vm rw,relatime - ext4 /dev/vda rw\n"
    "28 22 0:51 / /mnt/smb rw,relatime - cifs //srv/teil rw\n"
    "29 22 0:52 / /home/anna/fern rw,nosuid - fuse.sshfs anna@srv:/ rw\n"
    "30 22 0:24 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
    "31 22 7:0 / /mnt/usb rw,relatime - vfat /dev/sdc1 rw\n"
    "32 31 259:3 / /mnt/usb rw,relatime - ext4 /dev/nvme0n1p3 rw\n"
    "33 22 254:16 / /xen rw,relatime - ext4 /dev/xvdb rw\n"
    "34 22 9:9 / /weg rw,relatime - ext4 /dev/gone rw\n"
    "garbage line\n";

TBlockDeviceInfo ProbeDevice(unsigned major, unsigned minor)
{
    switch (major * 1000 + minor) {
    case 259002: return {0, "nvme0n1p2"};
    case 259003: return {0, "nvme0n1p3"};
    case 8001: return {1, "sda1"};
    case 8016: return {1, "sdb"};
    case 254000: return {1, "vda"};
    case 254016: return {1, "xvdb"};
    case 7000: return {1, "sdc1"};
    default: return {};
    }
}
} // namespace

TEST(Mounts, StorageKindOfAFolderComesFromItsMount)
{
    struct Case {
        const char *path;
        TStorageKind expected;
    };
    const Case cases[] = {
        {"/home/anna/Dokumente", TStorageKind::Solid},  // the root's solid-state disk
        {"/data/projekte", TStorageKind::Rotating},      // a partition of a rotating disk
        {"/data", TStorageKind::Rotating},               // the mount point itself
        {"/datax/y", TStorageKind::Solid},               // a name that only starts like a mount
        {"/data/nas/x", TStorageKind::Network},          // a share mounted below the rotating disk
        {"/media/archiv alt/2019", TStorageKind::Rotating}, // an escaped blank in the mount point
        {"/vm/images", TStorageKind::Solid},             // a virtio disk, flagged rotational
        {"/xen/a", TStorageKind::Solid},                 // a Xen disk, flagged rotational
        {"/mnt/smb/a", TStorageKind::Network},
        {"/home/anna/fern/b", TStorageKind::Network},
        {"/run/user/1000", TStorageKind::Solid},         // memory, no block device
        {"/mnt/usb/a", TStorageKind::Solid},             // the later mount on a point hides the first
        {"/weg/a", TStorageKind::Solid},                 // a device the kernel does not know
    };
    for (const Case &c : cases)
        EXPECT_EQ(int(StorageKindOf(kStorageInfo, c.path, ProbeDevice)), int(c.expected)) << c.path;
    EXPECT_EQ(int(StorageKindOf(QByteArray(), "/a", ProbeDevice)), int(TStorageKind::Solid));

    // A rotating disk gets few reads at once, the others many.
    EXPECT_LE(ReadDepthOf(TStorageKind::Rotating), 2);
    EXPECT_GE(ReadDepthOf(TStorageKind::Solid), 8);
    EXPECT_GE(ReadDepthOf(TStorageKind::Network), 8);
}
