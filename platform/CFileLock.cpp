/*
 * Serialises saves between windows by taking an exclusive flock on a hidden file beside the
 * document. LockForSave is the outer layer: it calls Lock, which tries once through TryLock and
 * then lets the save site wait, and turns the outcome into a message, where an empty string means
 * the save may go ahead. The open descriptor carries the lock, so it lasts until Unlock or
 * destruction.
 */
#include "CFileLock.h"

#include "ISaveSite.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> g_boundMs{CFileLock::kBoundMs};

// O_NOFOLLOW makes a symbolic link fail with ELOOP, O_NONBLOCK keeps a FIFO from stalling the
// open, and O_CLOEXEC stops an executed child program from keeping the lock alive through an
// inherited descriptor.
int OpenLockFile(const QByteArray& name, int access)
{
    int fd;
    do {
        fd = ::open(name.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

void CFileLock::SetBound(int ms)
{
    // Zero is kept as a real bound; a negative value such as -1 restores the default.
    g_boundMs = ms < 0 ? kBoundMs : ms;
}

int CFileLock::Bound()
{
    return g_boundMs;
}

QString CFileLock::LockFilePath(const QString& path)
{
    const QFileInfo info(path);
    // For example, /a/b.txt gives /a/.b.txt.lock.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

CFileLock::CFileLock(const QString& path) : m_strLockFile(LockFilePath(path))
{ }

CFileLock::~CFileLock()
{
    Unlock();
}

CFileLock::State CFileLock::TryLock()
{
    if (m_bHeld)
        return State::kHeld;
    // After kBusy the descriptor stays open, so a retry goes straight to flock.
    if (m_fd < 0) {
        const QByteArray name = QFile::encodeName(m_strLockFile);
        m_fd = OpenLockFile(name, O_RDWR | O_CREAT);
        if (m_fd < 0) {
            m_nError = errno;
            // A lock file that may not be written (another user's) is still locked where the
            // file system allows it.
            if (m_nError == EACCES || m_nError == EPERM || m_nError == EROFS) {
                m_fd = OpenLockFile(name, O_RDONLY);
                // The second errno replaces the first: EACCES on creating, then ENOENT here, ends
                // as kReadOnly.
                if (m_fd < 0)
                    m_nError = errno;
            }
        }
        if (m_fd < 0) {
            // No lock file, and none can be made: nor can anything else be saved there.
            return m_nError == ENOENT ? State::kReadOnly : State::kUnavailable;
        }
        struct stat st { };
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_nError = kErrNotRegularFile;
            Unlock();
            return State::kUnavailable;
        }
    }
    int rc;
    do {
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_bHeld = true;
        return State::kHeld;
    }
    if (errno == EWOULDBLOCK)
        return State::kBusy;
    // Saved before Unlock, because close may change errno.
    m_nError = errno;
    Unlock();
    return State::kUnavailable;
}

CFileLock::State CFileLock::Lock(ISaveSite& site, const QString& cause)
{
    State state = TryLock();
    if (state != State::kBusy)
        return state;
    // The callback stores each result in state, so kDone can return kUnavailable as well as kHeld.
    switch (site.WaitFor(cause, Bound(), [&] { return (state = TryLock()) != State::kBusy; })) {
    case ISaveSite::Wait::kDone: return state;
    case ISaveSite::Wait::kCancelled: return State::kCancelled;
    case ISaveSite::Wait::kTimedOut: break;
    }
    return State::kBusy;
}

QString CFileLock::LockForSave(ISaveSite& site, const QString& what)
{
    if (m_bWithout)
        return QString();
    switch (Lock(site, QStringLiteral("ほかのウィンドウが%1を保存しています。").arg(what))) {
    case State::kBusy:
        return QStringLiteral("ほかのウィンドウが%1を保存しているため、保存できませんでした。しば"
                              "らくしてから、もう一度操作してください。")
            .arg(what);
    case State::kCancelled: return QStringLiteral("保存を取り消しました。");
    case State::kUnavailable:
        if (!site.Ask(UnavailableText() +
                      QStringLiteral("\nこのまま保存すると、ほかのウィンドウが同時に%1を保存した"
                                     "とき、その内容が失われることがあります。保存しますか？")
                          .arg(what)))
            return UnavailableText();
        // Remembered for this object's lifetime, so later saves neither lock nor ask again.
        m_bWithout = true;
        return QString();
    // kHeld and kReadOnly both let the save proceed.
    default: return QString();
    }
}

void CFileLock::Unlock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor lets the lock go
    m_fd = -1;
    m_bHeld = false;
}

QString CFileLock::UnavailableText() const
{
    const QString named =
        QStringLiteral("ほかのウィンドウと保存が重ならないようにするためのファイル %1 を使えません")
            .arg(QDir::toNativeSeparators(m_strLockFile));
    // Relies on m_nError from the last failed attempt; Unlock leaves it untouched.
    switch (m_nError) {
    case ELOOP: return named + QStringLiteral("（リンクになっています）。");
    case EISDIR:
    case kErrNotRegularFile: return named + QStringLiteral("（通常のファイルではありません）。");
    default:
        return named +
            QStringLiteral("（%1）。").arg(QString::fromLocal8Bit(std::strerror(m_nError)));
    }
}
