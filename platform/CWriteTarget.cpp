#include "CWriteTarget.h"

#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Links followed before a path counts as a circle (as the system counts).
constexpr int kMaxLinks = 40;

// Answers of a file system (or kernel) that cannot refuse to replace or exchange.
bool Unsupported(int err)
{
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// The folder part of an absolute path.
QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Follows the links that path is, to what the last one leads to: 0 and that path in final (the
// path itself when nothing is there), kErrNotRegularFile for a link that leads nowhere or in a
// circle, or the error number of a look.
int FollowLinks(QByteArray path, QByteArray* final)
{
    for (int depth = 0; depth <= kMaxLinks; ++depth) {
        struct stat st { };
        if (::lstat(path.constData(), &st) != 0) {
            if (errno == ENOENT && depth == 0) {
                *final = path;
                return 0;
            }
            return errno == ENOENT ? kErrNotRegularFile : errno;
        }
        if (!S_ISLNK(st.st_mode)) {
            *final = path;
            return 0;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (n <= 0 || n >= target.size())
            return n < 0 ? errno : kErrNotRegularFile;
        target.truncate(n);
        path = target.startsWith('/') ? target : FolderOf(path) + '/' + target;
    }
    return kErrNotRegularFile;
}

// Gives from (in fromDir) the name to (in toDir) only where nothing at all is at to, never
// replacing what is there: 0, EEXIST, or the error number (from is then as it was). A file
// system that cannot refuse to replace makes the new name with link(2), which never replaces
// either, and drops the old one; where neither can be done, the name is looked at once more just
// before a plain rename.
int RenameOverNothing(int fromDir, const char* from, int toDir, const char* to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    int err = errno;
    if (!Unsupported(err))
        return err;
    if (::linkat(fromDir, from, toDir, to, 0) == 0) {
        ::unlinkat(fromDir, from, 0);
        return 0;
    }
    err = errno;
    if (err != EPERM && !Unsupported(err))
        return err;
    struct stat st { };
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

// A temporary file's name: "." and the target's name, the program's mark, six letters or digits
// and ".tmp" (".card.3zk.quorvi3-Ab12Cd.tmp"). The mark tells the program's own files from those
// of the user or of other programs that look alike (".card.3zk.backup", ".card.3zk.Ab12Cd"):
// only a file that carries it is ever taken for a leftover.
constexpr char kTempMark[] = ".quorvi3-";
constexpr char kTempEnd[] = ".tmp";
constexpr char kTempLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr qsizetype kTempLetterCount = 6;

bool IsTempLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What the temporary files of the file named name in the folder begin with: "." name and the
// mark, the name cut short (never inside a character) where the whole would be a longer name
// than the folder takes.
QByteArray TemporaryHead(int dirFd, QByteArray name)
{
    long longest = ::fpathconf(dirFd, _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const qsizetype added =
        1 + qsizetype(std::strlen(kTempMark)) + kTempLetterCount + qsizetype(std::strlen(kTempEnd));
    while (!name.isEmpty() && name.size() + added > longest) {
        qsizetype cut = name.size() - 1;
        while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    return '.' + name + kTempMark;
}

// Whether entry is the name of a temporary file beginning with head.
bool IsTemporaryName(const QByteArray& entry, const QByteArray& head)
{
    const qsizetype end = qsizetype(std::strlen(kTempEnd));
    if (entry.size() != head.size() + kTempLetterCount + end || !entry.startsWith(head) ||
        !entry.endsWith(kTempEnd))
        return false;
    for (qsizetype i = head.size(); i < head.size() + kTempLetterCount; ++i)
        if (!IsTempLetter(entry[i]))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int Flock(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Removes the file name of the folder when it is a leftover of a save that ended: a regular
// file of this user, one name only, whose lock can be taken now, and still the same file at
// that name once the lock is held. True when removed.
bool RemoveIfUnlocked(int dirFd, const char* name)
{
    struct stat seen { };
    if (::fstatat(dirFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != ::geteuid() || seen.st_nlink != 1)
        return false;
    int fd;
    do {
        fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened { };
    // The lock a running save holds is not taken: its file stays. Where locks cannot be taken
    // at all, nothing can tell a running save from an ended one, and the file stays too.
    if (::fstat(fd, &opened) == 0 && SameFile(opened, seen) && S_ISREG(opened.st_mode) &&
        Flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat now { };
        if (::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened))
            removed = ::unlinkat(dirFd, name, 0) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

int CWriteTarget::RemoveLeftovers()
{
    if (m_nDirFd < 0 || m_name.isEmpty())
        return 0;
    const int listFd = ::openat(m_nDirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return 0;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return 0;
    }
    // The names first, then the files: removing while the folder is read may skip entries.
    const QByteArray head = TemporaryHead(m_nDirFd, m_name);
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (IsTemporaryName(name, head) && name != m_tempName)
            names.push_back(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const QByteArray& name : names)
        removed += RemoveIfUnlocked(m_nDirFd, name.constData()) ? 1 : 0;
    return removed;
}

namespace {

// A path made absolute without being cleaned: ".." after a link is the link's business.
QByteArray AbsoluteName(const QString& path)
{
    return QFile::encodeName(
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path);
}

// Opens the folder of an absolute path and gives the path's last name: the descriptor, or -1
// with the error number in *error (EISDIR for a path that ends in no name of a file).
int OpenFolderOf(const QByteArray& path, QByteArray* name, int* error)
{
    *name = path.mid(path.lastIndexOf('/') + 1);
    if (name->isEmpty() || *name == "." || *name == "..") {
        *error = EISDIR;
        return -1;
    }
    int fd;
    do {
        fd = ::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    *error = fd < 0 ? errno : 0;
    return fd;
}

} // namespace

int CWriteTarget::Rename(const QString& from, const QString& to)
{
    QByteArray fromName, toName;
    int err = 0;
    if (from.isEmpty() || to.isEmpty())
        return ENOENT;
    const int fromDir = OpenFolderOf(AbsoluteName(from), &fromName, &err);
    if (fromDir < 0)
        return err;
    const int toDir = OpenFolderOf(AbsoluteName(to), &toName, &err);
    if (toDir >= 0) {
        err = RenameOverNothing(fromDir, fromName.constData(), toDir, toName.constData());
        ::close(toDir);
    }
    ::close(fromDir);
    return err;
}

int CWriteTarget::OpenFolder(const QString& path)
{
    Close();
    m_strFinal.clear();
    m_bExists = false;
    m_mode = 0;
    if (path.isEmpty())
        return ENOENT;
    const QByteArray absolute = AbsoluteName(path);
    int err = 0;
    m_nDirFd = OpenFolderOf(absolute, &m_name, &err);
    if (m_nDirFd < 0)
        return err;
    m_strFinal = QFile::decodeName(absolute);
    return 0;
}

int CWriteTarget::FreeName(const NameAt& nameAt, int from) const
{
    for (int n = from; m_nDirFd >= 0; ++n) {
        const QString name = nameAt(n);
        if (name.isEmpty())
            break;
        struct stat st { };
        // Anything at all takes the name. One that cannot be looked at (a folder that may not be
        // searched) counts as free: putting the file there then says why it cannot be.
        if (::fstatat(m_nDirFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return n;
    }
    return -1;
}

int CWriteTarget::PutUnderFreeName(const QString& name, const NameAt& nameAt, int* n)
{
    if (m_nDirFd < 0)
        return EBADF;
    const QByteArray from = QFile::encodeName(name);
    for (int k = FreeName(nameAt, *n); k >= 0; k = FreeName(nameAt, k + 1)) {
        const int err = RenameOverNothing(m_nDirFd, from.constData(), m_nDirFd,
                                          QFile::encodeName(nameAt(k)).constData());
        if (err != EEXIST) {
            *n = k;
            if (err == 0 && from == m_tempName)
                ReleaseTemporary();
            return err;
        }
    }
    return EEXIST;
}

CWriteTarget::~CWriteTarget()
{
    Close();
}

void CWriteTarget::Close()
{
    ReleaseTemporary();
    if (m_nDirFd >= 0)
        ::close(m_nDirFd);
    m_nDirFd = -1;
}

int CWriteTarget::Check(const QString& path)
{
    CWriteTarget target;
    return target.Resolve(path);
}

int CWriteTarget::Resolve(const QString& path)
{
    Close();
    m_strFinal.clear();
    m_name.clear();
    m_bExists = false;
    m_mode = 0;
    if (path.isEmpty())
        return ENOENT;
    const QByteArray start = AbsoluteName(path);
    // A link that turns up at the end of the path while it is looked at is followed again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray final;
        if (const int err = FollowLinks(start, &final))
            return err;
        int err = 0;
        const int fd = OpenFolderOf(final, &m_name, &err);
        if (fd < 0)
            return err;
        m_nDirFd = fd;
        m_strFinal = QFile::decodeName(final);
        const int look = LookAtName();
        if (look != EAGAIN)
            return look;
        Close();
    }
    return kErrNotRegularFile;
}

int CWriteTarget::LookAtName()
{
    struct stat st { };
    if (::fstatat(m_nDirFd, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return errno;
        m_bExists = false;
        m_mode = 0;
        return 0;
    }
    if (S_ISLNK(st.st_mode))
        return EAGAIN;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
        return kErrNotRegularFile;
    // A file the user may not change is not replaced either.
    if (::faccessat(m_nDirFd, m_name.constData(), W_OK, 0) != 0)
        return errno;
    m_bExists = true;
    m_mode = st.st_mode & 07777;
    return 0;
}

QString CWriteTarget::Folder() const
{
    return QFile::decodeName(FolderOf(QFile::encodeName(m_strFinal)));
}

int CWriteTarget::CreateTemporary(QString* name, int* error)
{
    ReleaseTemporary();
    int failure = EBADF;
    const QByteArray head = m_nDirFd >= 0 ? TemporaryHead(m_nDirFd, m_name) : QByteArray();
    for (int i = 0; i < 100 && m_nDirFd >= 0; ++i) {
        QByteArray temp = head;
        for (qsizetype k = 0; k < kTempLetterCount; ++k)
            temp +=
                kTempLetters[QRandomGenerator::global()->bounded(int(sizeof(kTempLetters) - 1))];
        temp += kTempEnd;
        // Private until it holds the target's permissions; a new file's are the usual ones.
        const int fd =
            ::openat(m_nDirFd, temp.constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, m_bExists ? 0600 : 0666);
        if (fd < 0) {
            failure = errno;
            if (failure != EEXIST && failure != EINTR)
                break;
            continue;
        }
        // Locked at once, so that a save of the same target cleaning up does not take it for a
        // leftover. One that got there between the making and the locking removes it: that
        // name is given up for another.
        const int locked = Flock(fd, LOCK_EX | LOCK_NB);
        if (locked == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        if (locked == 0) {
            struct stat own { };
            struct stat there { };
            if (::fstat(fd, &own) != 0 ||
                ::fstatat(m_nDirFd, temp.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
                !SameFile(own, there)) {
                ::close(fd);
                continue;
            }
            m_nLockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        }
        m_tempName = temp;
        if (m_bExists)
            ::fchmod(fd, m_mode);
        if (name)
            *name = QFile::decodeName(temp);
        return fd;
    }
    if (error)
        *error = failure;
    return -1;
}

void CWriteTarget::ReleaseTemporary()
{
    if (m_nLockFd >= 0)
        ::close(m_nLockFd);
    m_nLockFd = -1;
    m_tempName.clear();
}

int CWriteTarget::Replace(const QString& name)
{
    if (m_nDirFd < 0)
        return EBADF;
    const QByteArray temp = QFile::encodeName(name);
    const char* to = m_name.constData();
    // What is at the name now, when the step cannot be made as planned.
    const auto lookAgain = [this]() {
        const int look = LookAtName();
        return look == EAGAIN ? kErrNotRegularFile : look;
    };
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!m_bExists) {
            const int err = RenameOverNothing(m_nDirFd, temp.constData(), m_nDirFd, to);
            if (err == 0 && temp == m_tempName)
                ReleaseTemporary();
            if (err != EEXIST)
                return err;
            // Something came meanwhile: a regular file is exchanged next, anything else refused.
            if (const int look = lookAgain())
                return look;
            continue;
        }
        if (::renameat2(m_nDirFd, temp.constData(), m_nDirFd, to, RENAME_EXCHANGE) == 0) {
            struct stat st { };
            if (::fstatat(m_nDirFd, temp.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                S_ISREG(st.st_mode)) {
                ::unlinkat(m_nDirFd, temp.constData(), 0); // the old file
                if (temp == m_tempName)
                    ReleaseTemporary();
                return 0;
            }
            // Something else had taken the file's place: it goes back to its name, untouched.
            ::renameat2(m_nDirFd, temp.constData(), m_nDirFd, to, RENAME_EXCHANGE);
            return S_ISDIR(st.st_mode) ? EISDIR : kErrNotRegularFile;
        }
        const int err = errno;
        if (err != ENOENT && !Unsupported(err))
            return err;
        struct stat own { };
        if (err == ENOENT && ::fstatat(m_nDirFd, temp.constData(), &own, AT_SYMLINK_NOFOLLOW) != 0)
            return ENOENT; // the new file is gone
        if (const int look = lookAgain())
            return look;
        if (!m_bExists || err == ENOENT)
            continue;
        // The file system cannot exchange: a regular file was there a moment ago.
        if (::renameat(m_nDirFd, temp.constData(), m_nDirFd, to) != 0)
            return errno;
        if (temp == m_tempName)
            ReleaseTemporary();
        return 0;
    }
    return kErrNotRegularFile;
}

void CWriteTarget::Remove(const QString& name)
{
    const QByteArray file = QFile::encodeName(name);
    if (m_nDirFd >= 0)
        ::unlinkat(m_nDirFd, file.constData(), 0);
    if (file == m_tempName)
        ReleaseTemporary();
}

int CWriteTarget::SyncFolder()
{
    if (m_nDirFd < 0)
        return 0;
    int rc;
    do {
        rc = ::fsync(m_nDirFd);
    } while (rc != 0 && errno == EINTR);
    // Some file systems cannot sync a folder (EINVAL); the file is in place all the same.
    return rc != 0 && errno == EIO ? EIO : 0;
}
