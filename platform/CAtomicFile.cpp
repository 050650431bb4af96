#include "CAtomicFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

CAtomicFile::FailureHook& Hook()
{
    static CAtomicFile::FailureHook hook;
    return hook;
}

int SyncDescriptor(int fd)
{
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Makes the rename itself durable. Some file systems cannot sync a folder (EINVAL); the file
// is in place then all the same, so only a real input/output error counts.
int SyncFolder(const QString& file)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const int err = SyncDescriptor(fd);
    ::close(fd);
    return err == EIO ? err : 0;
}

} // namespace

CAtomicFile::CAtomicFile(const QString& path) : m_path(path), m_file(path)
{ }

CAtomicFile::~CAtomicFile()
{
    if (!m_finished && m_file.isOpen())
        m_file.cancelWriting();
}

void CAtomicFile::SetFailureHook(FailureHook hook)
{
    Hook() = std::move(hook);
}

void CAtomicFile::NoteFileError(int err)
{
    m_error = m_file.errorString();
    m_nErrno = err;
}

bool CAtomicFile::Open()
{
    m_error.clear();
    m_nErrno = 0;
    m_finished = false;
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly)) {
        NoteFileError(errno);
        return false;
    }
    return true;
}

bool CAtomicFile::Write(const void* data, qint64 size)
{
    if (size <= 0)
        return m_file.isOpen();
    qint64 done = 0;
    const char* p = static_cast<const char*>(data);
    while (done < size) {
        errno = 0;
        const qint64 w = m_file.write(p + done, size - done);
        if (w <= 0) {
            NoteFileError(errno);
            return false;
        }
        done += w;
    }
    return true;
}

bool CAtomicFile::Fail(const QString& why, int err)
{
    m_error = why;
    m_nErrno = err;
    if (m_file.isOpen())
        m_file.cancelWriting();
    m_finished = true;
    return false;
}

bool CAtomicFile::Commit()
{
    if (m_finished || !m_file.isOpen())
        return Fail(m_error.isEmpty() ? QStringLiteral("file not open") : m_error, m_nErrno);
    // A short write leaves an error behind; buffered bytes that do not fit show up in flush().
    // Either is found here, before the temporary file can take the target's place.
    if (m_file.error() != QFileDevice::NoError)
        return Fail(m_file.errorString(), m_nErrno);
    errno = 0;
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return Fail(m_file.errorString(), errno);
    if (Hook() && Hook()(m_path))
        return Fail(QString::fromLocal8Bit(std::strerror(ENOSPC)), ENOSPC);
    if (const int err = SyncDescriptor(m_file.handle()))
        return Fail(QString::fromLocal8Bit(std::strerror(err)), err);
    errno = 0;
    if (!m_file.commit()) {
        m_finished = true;
        NoteFileError(errno);
        return false;
    }
    m_finished = true;
    if (const int err = SyncFolder(m_path)) {
        m_error = QString::fromLocal8Bit(std::strerror(err));
        m_nErrno = err;
        return false;
    }
    return true;
}

QString CAtomicFile::ErrorString() const
{
    if (!m_error.isEmpty() || m_file.error() == QFileDevice::NoError)
        return m_error;
    return m_file.errorString();
}

void CAtomicFile::Cancel()
{
    if (!m_finished && m_file.isOpen())
        m_file.cancelWriting();
    m_finished = true;
}
