#include "RegularFile.h"

#include "MessageBox.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int RegularFileError(const QString& path)
{
    if (path.isEmpty())
        return ENOENT;
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ELOOP ? kErrNotRegularFile : errno; // links that lead in a circle
    return S_ISREG(st.st_mode) ? 0 : kErrNotRegularFile;
}

int OpenRegularFile(const QString& path, int flags, int* error)
{
    int failure = RegularFileError(path);
    const QByteArray name = QFile::encodeName(path);
    // A file that is not there yet is made when asked to, and only as a new file: a link found
    // there (leading nowhere) or put there meanwhile is not followed.
    bool create = false;
    if (failure == ENOENT && (flags & O_CREAT)) {
        struct stat st { };
        create = ::lstat(name.constData(), &st) != 0 && errno == ENOENT;
        failure = create ? 0 : kErrNotRegularFile;
    }
    int fd = -1;
    if (failure == 0) {
        const auto openAs = [&name](int how) {
            int got;
            do {
                got = ::open(name.constData(), how | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
            } while (got < 0 && errno == EINTR);
            return got;
        };
        fd = openAs(create ? flags | O_EXCL | O_NOFOLLOW : flags & ~O_CREAT);
        // Made by someone else meanwhile: opened as it is, and judged below.
        if (fd < 0 && create && errno == EEXIST)
            fd = openAs(flags & ~O_CREAT);
        struct stat st { };
        if (fd < 0) {
            failure = errno == ELOOP ? kErrNotRegularFile : errno;
        } else if (::fstat(fd, &st) != 0) {
            failure = errno;
        } else if (!S_ISREG(st.st_mode)) {
            failure = kErrNotRegularFile;
        } else {
            const int status = ::fcntl(fd, F_GETFL);
            if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1)
                failure = errno;
        }
        if (failure != 0 && fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (error)
        *error = failure;
    return fd;
}

int OpenRegularFile(QFile& file)
{
    if (file.isOpen())
        file.close();
    int failure = 0;
    const int fd = OpenRegularFile(file.fileName(), O_RDONLY, &failure);
    if (fd < 0)
        return failure;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        ::close(fd);
        return EIO;
    }
    // What we open we close: Qt leaves the descriptor open and it goes as the file closes (or is
    // destroyed), by our own call. Closed inside Qt, whose calls ThreadSanitizer is told to leave
    // alone, it would stay open to the sanitizer and its number, once the system gives it out
    // again, would look shared between threads.
    QObject::connect(
        &file, &QIODevice::aboutToClose, &file, [fd] { ::close(fd); },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    return 0;
}

QString NotRegularFileText()
{
    return QStringLiteral(
        "通常のファイルではないため読み込めません（名前付きパイプ、デバイス、フォルダなど）。");
}

namespace {

// For a link at path that leads nowhere: ENOENT (nothing at its end) or ELOOP (links that lead
// in a circle); 0 when path is no such link.
int BrokenLinkAt(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (path.isEmpty() || ::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode) ||
        ::stat(name.constData(), &st) == 0)
        return 0;
    return errno == ELOOP || errno == ENOENT ? errno : 0;
}

// The sentence for a link at path that leads nowhere, of what cannot be done through it
// ("読み込め", "書き込め"); otherwise the sentence given.
QString LinkText(const QString& path, const QString& cannot, const QString& otherwise)
{
    switch (BrokenLinkAt(path)) {
    case ELOOP:
        return QStringLiteral("リンクが循環しているため%1ません（リンクの先をたどると、"
                              "もとのリンクに戻ります）。")
            .arg(cannot);
    case ENOENT: return QStringLiteral("リンクの行き先のファイルがないため%1ません。").arg(cannot);
    default: return otherwise;
    }
}

} // namespace

QString NotRegularFileText(const QString& path)
{
    return LinkText(path, QStringLiteral("読み込め"), NotRegularFileText());
}

QString NotRegularFileWriteText()
{
    return QStringLiteral("通常のファイルではないため書き込めません（名前付きパイプ、デバイス、"
                          "行き先のないリンクなど）。");
}

QString NotRegularFileWriteText(const QString& path)
{
    return LinkText(path, QStringLiteral("書き込め"), NotRegularFileWriteText());
}

bool IsNotRegularFile(const QString& path, int openError)
{
    return openError == kErrNotRegularFile || (openError == ENOENT && BrokenLinkAt(path) == ENOENT);
}

QString ReadFailureText(const QString& path, int openError)
{
    if (IsNotRegularFile(path, openError))
        return NotRegularFileText(path);
    switch (openError) {
    case EACCES:
    case EPERM: return QStringLiteral("ファイルを読む権限がありません。");
    case ENOENT: return QStringLiteral("ファイルが見つかりません。");
    default:
        return QStringLiteral("ファイルを開けません（%1）。")
            .arg(QString::fromLocal8Bit(std::strerror(openError)));
    }
}

bool RefuseNotRegularFile(const QString& path, const QString& lead)
{
    if (RegularFileError(path) != kErrNotRegularFile)
        return false;
    ShowMessageBox(lead + QLatin1Char('\n') + QDir::toNativeSeparators(path) + QLatin1Char('\n') +
                       NotRegularFileText(),
                   MB_OK | MB_ICONEXCLAMATION);
    return true;
}
