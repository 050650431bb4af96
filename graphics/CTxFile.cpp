#include "CTxFile.h"

#include "CFileException.h"

#include "platform/CAtomicFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int FileCauseFromErrno(int err)
{
    switch (err) {
    case 0: return FileCause::none;
    case kErrNotRegularFile: return FileCause::notRegularFile;
    case ENOENT: return FileCause::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return FileCause::badPath;
    case EMFILE:
    case ENFILE: return FileCause::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return FileCause::accessDenied;
    case EBADF: return FileCause::invalidFile;
    case ESPIPE:
    case EOVERFLOW: return FileCause::badSeek;
    case EIO: return FileCause::hardIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FileCause::diskFull;
    case EWOULDBLOCK: return FileCause::sharingViolation;
    default: return FileCause::generic;
    }
}

CTxFile::CTxFile() = default;

CTxFile::~CTxFile()
{
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    Close();
}

BOOL CTxFile::OnFileError(int cause)
{
    m_nErrorCode = cause;
    return cause == FileCause::none ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Raw operations

int CTxFile::DoOpen(const QString& path, UINT flags)
{
    if (IsOpen())
        return FileCause::generic;
    if (path.isEmpty())
        return FileCause::badPath;

    int access = O_RDONLY;
    switch (flags & 3) {
    case modeWrite: access = O_WRONLY; break;
    case modeReadWrite: access = O_RDWR; break;
    default: break;
    }
    const bool writing = access != O_RDONLY;
    const bool create = (flags & modeCreate) != 0;
    const bool truncate = create && !(flags & modeNoTruncate);

    int fd = -1;
    std::unique_ptr<CAtomicFile> saving;
    if (writing && truncate) {
        // Saving over a file: write a fresh file beside it, put in place by Close.
        saving = std::make_unique<CAtomicFile>(path);
        if (!saving->Open())
            return FileCauseFromErrno(saving->ErrorNumber() ? saving->ErrorNumber() : EIO);
        fd = saving->Handle();
    } else {
        int error = 0;
        fd = OpenRegularFile(path, access | (create ? O_CREAT : 0), &error);
        if (fd < 0)
            return FileCauseFromErrno(error);
    }
    m_fd = fd;
    m_path = path;
    m_openFlags = flags;
    m_pSaving = std::move(saving);
    m_writeFailed = false;
    return FileCause::none;
}

int CTxFile::DoRead(void* buffer, std::size_t count, std::size_t& got)
{
    got = 0;
    if (!IsOpen())
        return FileCause::invalidFile;
    auto* p = static_cast<char*>(buffer);
    while (got < count) {
        ssize_t n = ::read(m_fd, p + got, count - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FileCauseFromErrno(errno);
        }
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return FileCause::none;
}

int CTxFile::DoWrite(const void* buffer, std::size_t count)
{
    if (!IsOpen())
        return FileCause::invalidFile;
    auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_writeFailed = true;
            return FileCauseFromErrno(errno);
        }
        done += std::size_t(n);
    }
    return FileCause::none;
}

int CTxFile::DoSeek(std::int64_t offset, int whence, std::int64_t& pos)
{
    pos = -1;
    if (!IsOpen())
        return FileCause::invalidFile;
    off_t r = ::lseek(m_fd, off_t(offset), whence);
    if (r < 0)
        return errno == EINVAL ? FileCause::badSeek : FileCauseFromErrno(errno);
    pos = r;
    return FileCause::none;
}

// ---------------------------------------------------------------------------------------------
// Operations that report by result

BOOL CTxFile::OpenNoThrow(const QString& path, UINT openFlags)
{
    int cause = DoOpen(path, openFlags);
    if (cause != FileCause::none)
        return OnFileError(cause);
    return 1;
}

UINT CTxFile::ReadNoThrow(void* buffer, UINT count)
{
    std::size_t got = 0;
    int cause = DoRead(buffer, count, got);
    if (cause != FileCause::none) {
        OnFileError(cause);
        return 0;
    }
    return UINT(got);
}

BOOL CTxFile::WriteNoThrow(const void* buffer, UINT count)
{
    int cause = DoWrite(buffer, count);
    if (cause != FileCause::none)
        return OnFileError(cause);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Byte mode

BOOL CTxFile::BeginBuffered(int direction)
{
    if (m_pBuffer)
        return 0;
    m_pBuffer = static_cast<BYTE*>(std::calloc(kBufferSize, 1));
    if (!m_pBuffer)
        return 0;
    m_nFill = 0;
    m_nPos = 0;
    m_nDirection = direction;
    return 1;
}

int CTxFile::GetByte()
{
    if (!m_pBuffer || m_nDirection != 0) {
        m_nErrorCode = FileCause::generic;
        return -1;
    }
    if (m_nPos >= m_nFill) {
        UINT n = ReadNoThrow(m_pBuffer, UINT(kBufferSize));
        if (n == 0)
            return -1;
        m_nFill = n;
        m_nPos = 0;
    }
    return m_pBuffer[m_nPos++];
}

BOOL CTxFile::PutByte(int byte)
{
    if (!m_pBuffer || m_nDirection == 0) {
        m_nErrorCode = FileCause::generic;
        return 0;
    }
    if (m_nFill >= kBufferSize) {
        if (!WriteNoThrow(m_pBuffer, UINT(m_nFill)))
            return 0;
        m_nFill = 0;
    }
    m_pBuffer[m_nFill++] = BYTE(byte);
    return 1;
}

BOOL CTxFile::FlushBuffered()
{
    if (!m_pBuffer) {
        m_nErrorCode = FileCause::generic;
        return 0;
    }
    if (m_nDirection != 0) {
        if (m_nFill > 0 && !WriteNoThrow(m_pBuffer, UINT(m_nFill)))
            return 0;
    } else if (m_nPos < m_nFill) {
        // Give back what was read ahead, so that the file position follows the consumed bytes.
        std::int64_t pos = 0;
        int cause = DoSeek(-std::int64_t(m_nFill - m_nPos), SEEK_CUR, pos);
        if (cause != FileCause::none)
            return OnFileError(cause);
    }
    m_nFill = 0;
    m_nPos = 0;
    return 1;
}

BOOL CTxFile::EndBuffered()
{
    BOOL r = FlushBuffered();
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nFill = 0;
    m_nPos = 0;
    return r;
}

// ---------------------------------------------------------------------------------------------
// Plain operations

UINT CTxFile::Read(void* buffer, UINT count)
{
    std::size_t got = 0;
    int cause = DoRead(buffer, count, got);
    if (cause != FileCause::none)
        throw CFileException(cause, m_path);
    return UINT(got);
}

void CTxFile::Write(const void* buffer, UINT count)
{
    int cause = DoWrite(buffer, count);
    if (cause != FileCause::none)
        throw CFileException(cause, m_path);
}

std::int64_t CTxFile::Seek(std::int64_t offset, SeekPosition from)
{
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    std::int64_t pos = 0;
    int cause = DoSeek(offset, whence, pos);
    if (cause != FileCause::none)
        throw CFileException(cause, m_path);
    return pos;
}

std::int64_t CTxFile::GetPosition() const
{
    if (!IsOpen())
        return -1;
    return ::lseek(m_fd, 0, SEEK_CUR);
}

std::int64_t CTxFile::GetLength() const
{
    if (!IsOpen())
        return -1;
    struct stat st { };
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool CTxFile::Close()
{
    if (!IsOpen())
        return true;
    bool ok = true;
    if (m_pSaving) {
        // The saved file owns the descriptor: it closes it, and is put in place when whole.
        if (m_writeFailed)
            m_pSaving->Cancel();
        else
            ok = m_pSaving->Commit();
        ok = ok && !m_writeFailed;
        m_pSaving.reset();
    } else if (::close(m_fd) != 0) {
        ok = false;
    }
    m_fd = -1;
    if (!ok)
        m_nErrorCode = FileCause::generic;
    m_path.clear();
    m_openFlags = 0;
    return ok;
}

void CTxFile::Abort()
{
    if (!IsOpen())
        return;
    m_writeFailed = true;
    Close();
    m_nErrorCode = FileCause::none;
}

// ---------------------------------------------------------------------------------------------

BOOL MakeTempFileName(QString& path)
{
    QString dir = QDir::tempPath();
    if (dir.isEmpty())
        return 0;
    QByteArray tmpl = QFile::encodeName(QDir(dir).filePath(QStringLiteral("~TxXXXXXX")));
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return 0;
    ::close(fd);
    path = QFile::decodeName(tmpl);
    return 1;
}
