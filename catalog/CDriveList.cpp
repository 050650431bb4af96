/*
 * Presents mounted file systems as a list of drives with a type for each. Drives puts the home
 * folder and "/" in front of what Parse takes from the mount table, and DriveOf and GetDriveType
 * search that list. The table is read again on each call, so newly mounted media appear without
 * any refresh. Roots end in "/", which the prefix comparisons depend on.
 */
#include "CDriveList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace {

QString& TablePath()
{
    static QString path = QStringLiteral("/proc/self/mounts");
    return path;
}

bool& ListHome()
{
    static bool on = true;
    return on;
}

QString WithSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString Unescape(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Mount tables write blanks in names as octal escapes: \040 gives 0 * 64 + 4 * 8 + 0 = 32,
        // a space. A first digit of at most 3 keeps the value within a byte.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            out +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return QString::fromUtf8(out);
}

bool IsRemovableDevice(const QString& device)
{
    // /dev/sdb1 -> /sys/block/sdb/removable
    QString name = QFileInfo(device).fileName();
    if (name.isEmpty())
        return false;
    QString disk = name;
    // Strips the partition number until a block device of that name exists: sdb1 becomes sdb,
    // while sr0 is kept whole. For mmcblk0p1 the loop stops at mmcblk0p, and the next test removes
    // the "p".
    while (!disk.isEmpty() && disk.back().isDigit() &&
           !QFileInfo::exists(QStringLiteral("/sys/block/") + disk))
        disk.chop(1);
    if (disk.endsWith(QLatin1Char('p')) && !QFileInfo::exists(QStringLiteral("/sys/block/") + disk))
        disk.chop(1);
    QFile f(QStringLiteral("/sys/block/%1/removable").arg(disk));
    if (!f.open(QIODevice::ReadOnly))
        return true; // a device mounted for the user that the kernel does not describe
    return f.readAll().trimmed() == "1";
}

} // namespace

QString CDriveList::MountTable()
{
    return TablePath();
}

void CDriveList::SetMountTable(const QString& path)
{
    // An empty path restores the system's own table.
    TablePath() = path.isEmpty() ? QStringLiteral("/proc/self/mounts") : path;
}

void CDriveList::SetListHome(bool on)
{
    ListHome() = on;
}

std::vector<DriveInfo> CDriveList::Parse(const QByteArray& table)
{
    std::vector<DriveInfo> drives;
    for (const QByteArray& line : table.split('\n')) {
        // Fields are split before unescaping, so an escaped space in a folder name does not break
        // the field in two.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 3)
            continue;
        DriveInfo d;
        d.device = Unescape(f[0]);
        d.root = WithSlash(Unescape(f[1]));
        d.fsType = QString::fromLatin1(f[2]);
        const QString& t = d.fsType;
        // Network file systems are listed wherever they are mounted; others only below these
        // folders, which keeps system mounts out. The order of the tests matters: optical discs
        // also have /dev/ names and must be recognised before the general device test.
        const bool userMount = d.root.startsWith(QLatin1String("/media/")) ||
            d.root.startsWith(QLatin1String("/run/media/")) ||
            d.root.startsWith(QLatin1String("/mnt/"));
        if (t == QLatin1String("nfs") || t == QLatin1String("nfs4") || t == QLatin1String("cifs") ||
            t == QLatin1String("smb3") || t == QLatin1String("smbfs") ||
            t == QLatin1String("fuse.sshfs") || t == QLatin1String("sshfs"))
            d.type = kDriveRemote;
        else if (!userMount)
            continue;
        else if (t == QLatin1String("iso9660") || t == QLatin1String("udf") ||
                 d.device.startsWith(QLatin1String("/dev/sr")))
            d.type = kDriveCdRom;
        else if (t == QLatin1String("tmpfs") || t == QLatin1String("ramfs"))
            d.type = kDriveRamDisk;
        else if (d.device.startsWith(QLatin1String("/dev/")))
            d.type = IsRemovableDevice(d.device) ? kDriveRemovable : kDriveFixed;
        else
            d.type = kDriveFixed;
        bool seen = false;
        for (DriveInfo& other : drives)
            if (other.root == d.root) {
                // Replaced in place, so the drive keeps its position in the list.
                other = d; // the later mount hides the earlier one
                seen = true;
            }
        if (!seen)
            drives.push_back(d);
    }
    return drives;
}

std::vector<DriveInfo> CDriveList::Drives()
{
    std::vector<DriveInfo> drives;
    if (ListHome()) {
        const QString home = WithSlash(QDir::homePath());
        // A home folder of "/" would otherwise be listed twice.
        if (home != QLatin1String("/"))
            drives.push_back({home, kDriveFixed, QString(), QString()});
    }
    drives.push_back({QStringLiteral("/"), kDriveFixed, QString(), QString()});
    QFile file(TablePath());
    // If the table cannot be opened, the home folder and "/" still remain.
    if (file.open(QIODevice::ReadOnly))
        for (const DriveInfo& d : Parse(file.readAll()))
            if (d.root != QLatin1String("/"))
                drives.push_back(d);
    return drives;
}

DriveInfo CDriveList::DriveOf(const QString& path)
{
    DriveInfo best;
    // The added slash keeps "/media/usb2" from matching the drive "/media/usb/".
    const QString p = WithSlash(path);
    for (const DriveInfo& d : Drives())
        if (p.startsWith(d.root) && d.root.size() > best.root.size())
            best = d;
    return best;
}

int CDriveList::GetDriveType(const QString& root)
{
    return DriveOf(root).type;
}

long long CDriveList::VolumeSerial(const QString& root)
{
    struct statvfs s;
    if (::statvfs(QFile::encodeName(root).constData(), &s) != 0)
        return -1;
    // Clearing the top bit keeps the result from being negative, so it cannot be mistaken for the
    // -1 of a failed call.
    return (long long)(s.f_fsid & 0x7FFFFFFFFFFFFFFFULL);
}
