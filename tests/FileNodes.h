// Named pipes, device nodes and links that a test makes in its own temporary folder, and what a
// path is without following it, for the tests of writers that must leave such nodes as they
// were. Device nodes are only ever character devices made in the test's folder: 1:3 (as the null
// device) where the system permits it, as for root, else 0:0, which names no driver and which an
// ordinary user may make too; where neither can be made, the caller skips that case.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

struct FileNode {
    mode_t type = 0; // S_IFMT bits; 0 when nothing is there
    ino_t inode = 0;
    dev_t device = 0; // of a device node
    QByteArray link;  // where a link leads, as written in it
    QByteArray bytes; // what a regular file holds

    bool operator==(const FileNode&) const = default;
    std::string Describe() const
    {
        const char* kind = type == 0 ? "nothing"
            : S_ISFIFO(type)         ? "named pipe"
            : S_ISCHR(type)          ? "character device"
            : S_ISLNK(type)          ? "link"
            : S_ISDIR(type)          ? "folder"
            : S_ISREG(type)          ? "regular file"
                                     : "other";
        return std::string(kind) + (link.isEmpty() ? "" : " to " + link.toStdString()) +
            (bytes.isEmpty() ? "" : " holding " + bytes.toStdString());
    }
};

inline void PrintTo(const FileNode& node, std::ostream* os)
{
    *os << node.Describe();
}

// What is at path, links not followed.
inline FileNode LookAtNode(const QString& path)
{
    FileNode node;
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::lstat(name.constData(), &st) != 0)
        return node;
    node.type = st.st_mode & S_IFMT;
    node.inode = st.st_ino;
    if (S_ISCHR(st.st_mode))
        node.device = st.st_rdev;
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(name.constData(), target, sizeof target);
        node.link = QByteArray(target, n > 0 ? int(n) : 0);
    }
    if (S_ISREG(st.st_mode)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            node.bytes = f.readAll();
    }
    return node;
}

inline bool MakeNamedPipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A character device 1:3 (as the null device) in the test's own folder, or 0:0 where this user
// may not make that (it cannot be opened: a reader or writer that opened it before looking
// fails the case); false when the system permits neither.
inline bool MakeNullDevice(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 ||
        (errno == EPERM && ::mknod(name.constData(), S_IFCHR | 0600, makedev(0, 0)) == 0);
}

// A link at path that leads to target (written as given: relative targets are the link's).
inline bool MakeLink(const QString& target, const QString& path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) ==
        0;
}

// A circle of links at path: path leads to the first of others links made in folder
// ("circle1", "circle2"...), each to the next, the last back to path; with none, path leads to
// itself. Their paths, path's first.
inline QStringList MakeLinkCircle(const QString& path, const QString& folder, int others)
{
    QStringList links = {path};
    for (int i = 1; i <= others; ++i)
        links << folder + QStringLiteral("/circle%1").arg(i);
    for (int i = 0; i < links.size(); ++i)
        if (!MakeLink(links[(i + 1) % links.size()], links[i]))
            return {};
    return links;
}

// Takes every permission from the file at path (mode 000): false when this user reads it all the
// same, as root does unless a ScopedFileModesObeyed (FileModesObeyed.h) holds.
inline bool MakeUnreadable(const QString& path)
{
    return QFile::setPermissions(path, {}) && !QFile(path).open(QIODevice::ReadOnly);
}
