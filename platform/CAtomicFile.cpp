#include "CAtomicFile.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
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

QString CAtomicFile::ErrorText(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return QStringLiteral("ディスクの空きが足りません。");
    case EACCES:
    case EPERM: return QStringLiteral("ファイルを使う権限がありません。");
    case EROFS: return QStringLiteral("書き込みのできない場所です。");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("保存先のフォルダが見つかりません。");
    case EISDIR: return QStringLiteral("同じ名前のフォルダがあります。");
    case EIO: return QStringLiteral("ファイルの読み書き中に入出力エラーが起きました。");
    default: return QStringLiteral("ファイルを書き込めませんでした。");
    }
}

// Qt keeps only an English sentence of a failed call; errno, where the call left one, names the
// cause, and where it did not the target's folder does (missing, read-only, full).
int CAtomicFile::LastError(int err) const
{
    if (err != 0 && err != EINVAL && err != EAGAIN && err != EINTR)
        return err;
    return FolderError(m_path);
}

int CAtomicFile::FolderError(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray dir = QFile::encodeName(info.absolutePath());
    if (!QFileInfo(info.absolutePath()).isDir())
        return ENOENT;
    if (info.isDir())
        return EISDIR;
    struct statvfs vfs { };
    if (::statvfs(dir.constData(), &vfs) == 0) {
        if (vfs.f_flag & ST_RDONLY)
            return EROFS;
        if (vfs.f_bavail == 0)
            return ENOSPC;
    }
    if (::access(dir.constData(), W_OK) != 0)
        return EACCES;
    return EIO;
}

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

bool CAtomicFile::Open()
{
    m_nError = 0;
    m_finished = false;
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_nError = LastError(errno);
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
            m_nError = LastError(errno);
            return false;
        }
        done += w;
    }
    return true;
}

bool CAtomicFile::Fail(int err)
{
    m_nError = LastError(err);
    if (m_file.isOpen())
        m_file.cancelWriting();
    m_finished = true;
    return false;
}

bool CAtomicFile::Commit()
{
    if (m_finished || !m_file.isOpen()) {
        const int err = m_nError;
        return Fail(err ? err : EBADF);
    }
    // A short write leaves an error behind; buffered bytes that do not fit show up in flush().
    // Either is found here, before the temporary file can take the target's place.
    if (m_file.error() != QFileDevice::NoError)
        return Fail(m_nError);
    errno = 0;
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return Fail(errno);
    if (Hook() && Hook()(m_path))
        return Fail(ENOSPC);
    if (const int err = SyncDescriptor(m_file.handle()))
        return Fail(err);
    errno = 0;
    if (!m_file.commit()) {
        m_finished = true;
        m_nError = LastError(errno);
        return false;
    }
    m_finished = true;
    if (const int err = SyncFolder(m_path)) {
        m_nError = err;
        return false;
    }
    return true;
}

QString CAtomicFile::ErrorString() const
{
    if (m_nError != 0)
        return ErrorText(m_nError);
    return m_file.error() == QFileDevice::NoError ? QString() : ErrorText(LastError(0));
}

void CAtomicFile::Cancel()
{
    if (!m_finished && m_file.isOpen())
        m_file.cancelWriting();
    m_finished = true;
}
