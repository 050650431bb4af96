#include "CAtomicFile.h"

#include "RegularFile.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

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
    case kErrNotRegularFile: return NotRegularFileWriteText();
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

CAtomicFile::CAtomicFile(const QString& path) : m_path(path)
{ }

CAtomicFile::~CAtomicFile()
{
    if (!m_finished)
        Discard();
}

void CAtomicFile::SetFailureHook(FailureHook hook)
{
    Hook() = std::move(hook);
}

bool CAtomicFile::OpenOn(int fd)
{
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        ::close(fd);
        return false;
    }
    m_nFd = fd;
    return true;
}

bool CAtomicFile::CloseDescriptor()
{
    const int fd = std::exchange(m_nFd, -1);
    return fd < 0 || ::close(fd) == 0 || errno == EINTR; // closed all the same on EINTR
}

void CAtomicFile::Discard()
{
    if (m_file.isOpen())
        m_file.close();
    CloseDescriptor();
    if (!m_strTemp.isEmpty())
        m_target.Remove(m_strTemp);
    m_strTemp.clear();
}

bool CAtomicFile::Open()
{
    Discard();
    m_written = FileStamp();
    m_nError = 0;
    m_finished = false;
    if (const int err = m_target.Resolve(m_path)) {
        m_nError = LastError(err);
        return false;
    }
    // What earlier saves of this file left unfinished goes first (it may be what fills the disk).
    m_target.RemoveLeftovers();
    int err = 0;
    const int fd = m_target.CreateTemporary(&m_strTemp, &err);
    if (fd < 0) {
        m_nError = LastError(err);
        return false;
    }
    if (!OpenOn(fd)) {
        m_nError = EIO;
        Discard();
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
    m_written = FileStamp();
    m_nError = LastError(err);
    Discard();
    m_finished = true;
    return false;
}

bool CAtomicFile::Commit()
{
    if (!Finish())
        return false;
    // Put in place only over what Open found there (or nothing); a pipe or a device that took
    // the target's place since is left where it is.
    if (const int err = m_target.Replace(m_strTemp))
        return Fail(err);
    m_strTemp.clear();
    m_finished = true;
    if (const int err = m_target.SyncFolder()) {
        m_nError = err;
        return false;
    }
    return true;
}

bool CAtomicFile::Finish()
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
    if (m_modified.isValid()) {
        const qint64 ms = m_modified.toMSecsSinceEpoch();
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {time_t(ms / 1000), long(ms % 1000) * 1000000L}};
        ::futimens(m_file.handle(), times);
    }
    if (const int err = SyncDescriptor(m_file.handle()))
        return Fail(err);
    m_written = FileStamp::Of(m_file.handle());
    errno = 0;
    m_file.close();
    if (m_file.error() != QFileDevice::NoError || !CloseDescriptor())
        return Fail(errno);
    return true;
}

QString CAtomicFile::ErrorString() const
{
    // A link that leads nowhere or in a circle is named as such.
    if (m_nError == kErrNotRegularFile)
        return NotRegularFileWriteText(m_path);
    if (m_nError != 0)
        return ErrorText(m_nError);
    return m_file.error() == QFileDevice::NoError ? QString() : ErrorText(LastError(0));
}

void CAtomicFile::Cancel()
{
    if (!m_finished)
        Discard();
    m_finished = true;
}

bool CAtomicFile::CopyReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    if (OpenRegularFile(in) != 0)
        return false;
    CAtomicFile out(target);
    if (!out.Open())
        return false;
    while (!in.atEnd()) {
        QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (!out.Write(chunk.constData(), chunk.size()))
            return false;
    }
    return out.Commit();
}

int CAtomicFile::CopyBeside(QFile& source, const QString& path, const CWriteTarget::NameAt& nameAt,
                            QString* written)
{
    const QString folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    CAtomicFile out(path);
    const auto failed = [&out](int err) {
        out.Fail(err);
        return out.m_nError;
    };
    if (const int err = out.m_target.OpenFolder(path)) {
        *written = folder + nameAt(0);
        return out.LastError(err);
    }
    out.m_target.RemoveLeftovers();
    int n = out.m_target.FreeName(nameAt);
    *written = folder + nameAt(n < 0 ? 0 : n);
    if (n < 0)
        return EEXIST;
    // The copy's name is the one the failure hook and the folder's state are asked about.
    out.m_path = *written;
    int err = 0;
    const int fd = out.m_target.CreateTemporary(&out.m_strTemp, &err);
    if (fd < 0)
        return out.LastError(err);
    if (!out.OpenOn(fd))
        return failed(EIO);
    if (!source.seek(0))
        return failed(EIO);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return failed(EIO);
        if (!out.Write(chunk.constData(), chunk.size()))
            return failed(out.m_nError);
    }
    if (!out.Finish())
        return out.m_nError;
    err = out.m_target.PutUnderFreeName(out.m_strTemp, nameAt, &n);
    *written = folder + nameAt(n);
    if (err != 0)
        return failed(err);
    out.m_strTemp.clear();
    out.m_finished = true;
    if (const int synced = out.m_target.SyncFolder()) {
        // Not kept where it may not last: the copy is dropped, and the caller told.
        out.m_target.Remove(nameAt(n));
        return synced;
    }
    return 0;
}

CWriteTarget::NameAt CAtomicFile::BackupNames(const QString& path)
{
    constexpr int kMaxCopies = 10000;
    return [name = QFileInfo(path).fileName()](int n) {
        if (n == 0)
            return name + QStringLiteral(".bak");
        return n < kMaxCopies ? name + QStringLiteral(".%1.bak").arg(n) : QString();
    };
}

QString CAtomicFile::FreeBackupName(const QString& path)
{
    const CWriteTarget::NameAt names = BackupNames(path);
    CWriteTarget folder;
    const int n = folder.OpenFolder(path) == 0 ? folder.FreeName(names) : -1;
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + names(n < 0 ? 0 : n);
}
