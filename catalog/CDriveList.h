// The "drives" of the folder tree on Linux: the roots the user browses, read from the mount
// table. The root file system and the home folder are fixed drives; file systems mounted under
// /media, /run/media or /mnt are removable, optical (iso9660, udf, /dev/sr*), network (nfs,
// cifs, sshfs ...) or RAM disks (tmpfs), and network file systems count wherever they are
// mounted. A root is a folder path ending in "/".
#pragma once

#include <QString>
#include <vector>

// Drive types, as the folder tree tells them apart.
enum EDriveType : int {
    kDriveUnknown = 0,
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdRom = 5,
    kDriveRamDisk = 6,
};

struct DriveInfo {
    QString root; // ends in "/"
    int type = kDriveUnknown;
    QString device;
    QString fsType;
};

class CDriveList {
public:
    // The mount table read (default /proc/self/mounts; tests point it at a file of their own).
    static QString MountTable();
    static void SetMountTable(const QString& path);
    // Whether the home folder is listed as a drive of its own (on by default).
    static void SetListHome(bool on);

    // The drives now present: the home folder (the first the user sees), the root file
    // system, then the mounts in the table's order.
    static std::vector<DriveInfo> Drives();
    // Parses mount-table text (device, mount point, type, options per line; "\040" escapes).
    static std::vector<DriveInfo> Parse(const QByteArray& table);

    // The drive whose root is the longest prefix of path (kDriveUnknown type when none).
    static DriveInfo DriveOf(const QString& path);
    static int GetDriveType(const QString& root);
    // The volume serial of the file system at root: its file-system id, -1 when it cannot be
    // read.
    static long long VolumeSerial(const QString& root);
};
