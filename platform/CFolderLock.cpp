#include "CFolderLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::atomic<int> g_defaultWaitMs{CFolderLock::kWaitMs};

} // namespace

void CFolderLock::SetDefaultWait(int ms)
{
    g_defaultWaitMs = ms < 0 ? kWaitMs : ms;
}

CFolderLock::CFolderLock(const QString& filePath) : m_strFolder(QFileInfo(filePath).absolutePath())
{ }

CFolderLock::~CFolderLock()
{
    Unlock();
}

CFolderLock::State CFolderLock::Lock(int waitMs)
{
    if (m_fd >= 0)
        return State::kHeld;
    const int fd =
        ::open(QFile::encodeName(m_strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return State::kUnusable;
    const QDeadlineTimer deadline(waitMs < 0 ? g_defaultWaitMs.load() : waitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            return State::kUnusable;
        }
        if (deadline.hasExpired()) {
            ::close(fd);
            return State::kBusy;
        }
        QThread::msleep(5);
    }
    m_fd = fd;
    return State::kHeld;
}

void CFolderLock::Unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing the only descriptor lets the lock go
    m_fd = -1;
}
