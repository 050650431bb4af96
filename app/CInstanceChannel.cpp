#include "CInstanceChannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A request is one line: "OPEN " and the percent-encoded path. Longer lines are refused.
constexpr qint64 kMaxRequest = 64 * 1024;
const QByteArray kOpen = QByteArrayLiteral("OPEN ");
// A connection that says nothing (or does not take up the offer) is dropped after this long.
constexpr int kIdleMs = 10000;
// How long a later start waits for the answer once it has said TAKE.
constexpr int kTakeMs = 5000;
// How often a later start looks again for a window that is starting.
constexpr int kPollMs = 50;
// How long the window rests when it cannot take a connection in.
constexpr int kAcceptRestMs = 200;
// How often a window without the lock tries to take it.
constexpr int kRetryLockMs = 1000;
// How long a start waits for the runtime folder before it makes or replaces the lock without it.
constexpr int kFolderGuardMs = 1000;
// What the lock of a start is: a regular file of the user that only the user may use.
constexpr mode_t kLockMode = S_IRUSR | S_IWUSR;

// Whether the program at the other end of a local socket runs as this user.
bool PeerIsSameUser(qintptr descriptor)
{
    if (descriptor < 0)
        return false;
    struct ucred cred = {};
    socklen_t size = sizeof cred;
    return getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
        size == sizeof cred && cred.uid == geteuid();
}

// The display the program shows its window on, as a name part.
QString DisplayName()
{
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    if (display.isEmpty())
        display = QGuiApplication::platformName().toUtf8();
    QString name;
    for (char c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            (c >= '0' && c <= '9') || c == '.' || c == '-';
        name += plain ? QLatin1Char(c) : QLatin1Char('_');
    }
    return name.isEmpty() ? QStringLiteral("none") : name;
}

// The lock beside a socket.
QString LockPathOf(QString socket)
{
    socket.chop(int(std::strlen(".socket")));
    return socket + QStringLiteral(".lock");
}

bool SameNode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsOwnLock(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == kLockMode;
}

// Takes away what lies at path (st, as lstat saw it) without following or opening it. A folder
// is removed when empty; a folder with contents, or a regular file whose contents exist nowhere
// else, is moved aside to a new name beside it, so that nothing of the user's is lost; anything
// else (a link, a pipe, a socket, a device node, an empty file) is unlinked, a link's target
// left as it is. True when the path is free.
bool ClearPath(const QByteArray& path, const struct stat& st)
{
    if (S_ISDIR(st.st_mode) && ::rmdir(path.constData()) == 0)
        return true;
    const bool holdsData =
        S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_size > 0 && st.st_nlink == 1);
    if (!holdsData)
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    for (int n = 1; n <= 100; ++n) {
        const QByteArray aside = path + ".moved-" + QByteArray::number(n);
        if (::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, aside.constData(),
                        RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EEXIST)
            return errno == ENOENT;
    }
    return false;
}

// The runtime folder locked for a moment: the starts of the user make and replace the lock one
// at a time. When the folder cannot be had in time, the start goes on without it.
class FolderGuard {
public:
    explicit FolderGuard(const QString& folder)
    {
        m_fd = ::open(QFile::encodeName(folder).constData(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const QDeadlineTimer deadline(kFolderGuardMs);
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                ::close(m_fd);
                m_fd = -1;
            } else {
                QThread::msleep(5);
            }
        }
    }
    ~FolderGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

private:
    int m_fd = -1;
};

int Remaining(const QDeadlineTimer& deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, 1 << 30));
}

// One answer line of the window, read before deadline; empty when none came, and then closed
// says whether the window closed the connection.
QByteArray ReadAnswer(QLocalSocket& socket, const QDeadlineTimer& deadline, bool* closed)
{
    *closed = false;
    for (;;) {
        if (socket.canReadLine())
            return socket.readLine(64).trimmed();
        if (socket.state() != QLocalSocket::ConnectedState) {
            *closed = true;
            return {};
        }
        if (deadline.hasExpired())
            return {};
        socket.waitForReadyRead(std::max(1, Remaining(deadline)));
    }
}

enum class Answer {
    kTaken,    // the window took the file
    kRefused,  // it answered that it does not take it
    kNobody,   // nobody listens, or the window ended before it answered
    kNoAnswer, // the window did not answer in time
};

Answer Ask(const QString& name, const QString& path, const QDeadlineTimer& deadline)
{
    // Only to a socket of this user, never through a link: whatever else lies there is replaced
    // by the start that shows the window.
    struct stat st = {};
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        st.st_uid != geteuid())
        return Answer::kNobody;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(Remaining(deadline)))
        return socket.error() == QLocalSocket::SocketTimeoutError ? Answer::kNoAnswer
                                                                  : Answer::kNobody;
    // Only to a program of this user.
    if (!PeerIsSameUser(socket.socketDescriptor()))
        return Answer::kRefused;
    socket.write(kOpen + path.toUtf8().toPercentEncoding("/") + '\n');
    socket.flush();
    bool closed = false;
    const QByteArray answer = ReadAnswer(socket, deadline, &closed);
    if (answer == "READY") {
        // Not given up yet: the window takes the file now.
        socket.write("TAKE\n");
        socket.flush();
        const QByteArray taken = ReadAnswer(socket, QDeadlineTimer(kTakeMs), &closed);
        if (taken == "OK")
            return Answer::kTaken;
        return closed && taken.isEmpty() ? Answer::kNobody : Answer::kRefused;
    }
    if (!answer.isEmpty())
        return Answer::kRefused;
    return closed ? Answer::kNobody : Answer::kNoAnswer;
}

} // namespace

CInstanceChannel::CInstanceChannel(QObject* parent) : QObject(parent)
{ }

CInstanceChannel::~CInstanceChannel()
{
    StopListening();
    if (m_nLock >= 0)
        ::close(m_nLock);
}

QString CInstanceChannel::SocketPath()
{
    // The runtime folder belongs to the user alone: Qt takes none that is a link, belongs to
    // another user or is open to others (mode 0700), and then makes a private one of its own.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("/quorvi3-") + DisplayName() + QStringLiteral(".socket");
}

bool CInstanceChannel::HandOver(const QString& path, int timeoutMs)
{
    const QString name = SocketPath();
    if (name.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    return Ask(name, path, QDeadlineTimer(timeoutMs)) == Answer::kTaken;
}

bool CInstanceChannel::HandOverOrLead(const QString& path, int waitMs)
{
    const QString name = SocketPath();
    if (name.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        switch (Ask(name, path, deadline)) {
        case Answer::kTaken: return true;
        case Answer::kRefused:
        case Answer::kNoAnswer: return false;
        case Answer::kNobody: break;
        }
        // Nobody listens. Unless another start of this user holds the lock (it is starting and
        // listens in a moment), this start shows the window.
        if (TakeLock() != LockState::kHeld || deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
    }
}

CInstanceChannel::LockState CInstanceChannel::TakeLock()
{
    if (m_nLock >= 0)
        return LockState::kTaken;
    const QString socket = SocketPath();
    if (socket.isEmpty())
        return LockState::kUnusable;
    const QByteArray path = QFile::encodeName(LockPathOf(socket));
    const FolderGuard guard(QFileInfo(socket).path());
    // A few times, should something else change the path meanwhile.
    for (int attempt = 0; attempt < 4; ++attempt) {
        struct stat seen = {};
        int lock = -1;
        if (::lstat(path.constData(), &seen) != 0) {
            if (errno != ENOENT)
                return LockState::kUnusable;
            lock = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          kLockMode);
            if (lock < 0) {
                if (errno == EEXIST)
                    continue;
                return LockState::kUnusable;
            }
            // Whatever the user's file-creation mask, so that other starts know it for a lock.
            if (::fchmod(lock, kLockMode) != 0) {
                ::close(lock);
                return LockState::kUnusable;
            }
        } else if (!IsOwnLock(seen)) {
            // Made by no start of this user: it holds nobody up.
            if (!ClearPath(path, seen))
                return LockState::kUnusable;
            continue;
        } else {
            lock = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat opened = {};
            if (lock >= 0 && (::fstat(lock, &opened) != 0 || !SameNode(opened, seen))) {
                ::close(lock);
                continue;
            }
            if (lock < 0)
                continue;
        }
        // Held until this program ends; the system lets it go however the program ends.
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(lock);
            return err == EWOULDBLOCK ? LockState::kHeld : LockState::kUnusable;
        }
        // Still the file at the path (nothing replaced it between the look and the lock).
        struct stat held = {}, now = {};
        if (::fstat(lock, &held) == 0 && ::lstat(path.constData(), &now) == 0 &&
            SameNode(held, now)) {
            m_nLock = lock;
            return LockState::kTaken;
        }
        ::close(lock);
    }
    return LockState::kUnusable;
}

bool CInstanceChannel::Listen(std::function<bool(const QString&)> receive)
{
    m_receive = std::move(receive);
    if (m_nListener >= 0)
        return true;
    // With the lock, or without it when none can be had.
    if (TakeLock() != LockState::kHeld)
        return StartListening();
    // Another program of this user shows its window and takes the files: this one takes over
    // when that one ends.
    if (!m_pRetryLock) {
        m_pRetryLock = new QTimer(this);
        connect(m_pRetryLock, &QTimer::timeout, this, [this] {
            if (TakeLock() == LockState::kHeld)
                return;
            m_pRetryLock->stop();
            StartListening();
        });
        m_pRetryLock->start(kRetryLockMs);
    }
    return false;
}

bool CInstanceChannel::StartListening()
{
    const QString name = SocketPath();
    if (name.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const int listener = path.size() < qsizetype(sizeof address.sun_path)
        ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)
        : -1;
    if (listener >= 0) {
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        // This program holds the lock (or none can be had): a socket found there was left by one
        // that did not end, and anything else there is taken away (a folder moved aside, a link
        // never followed).
        struct stat seen = {}, made = {};
        if (::lstat(path.constData(), &seen) == 0)
            ClearPath(path, seen);
        const bool bound =
            ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (bound && ::lstat(path.constData(), &made) == 0 && S_ISSOCK(made.st_mode) &&
            made.st_uid == geteuid() && ::chmod(path.constData(), S_IRUSR | S_IWUSR) == 0 &&
            ::listen(listener, SOMAXCONN) == 0) {
            m_nListener = listener;
            m_strSocket = name;
            m_nSocketDevice = made.st_dev;
            m_nSocketNode = made.st_ino;
            m_pAcceptable = new QSocketNotifier(qintptr(listener), QSocketNotifier::Read, this);
            connect(m_pAcceptable, &QSocketNotifier::activated, this,
                    &CInstanceChannel::OnAcceptable);
            return true;
        }
        if (bound)
            ::unlink(path.constData());
        ::close(listener);
    }
    // Later starts would wait for this program in vain: the lock goes to the next of them.
    if (m_nLock >= 0)
        ::close(m_nLock);
    m_nLock = -1;
    return false;
}

void CInstanceChannel::StopListening()
{
    if (m_nListener < 0)
        return;
    delete m_pAcceptable;
    m_pAcceptable = nullptr;
    // Only while it is still this program's socket (one that listens without the lock may have
    // taken the name since).
    const QByteArray path = QFile::encodeName(m_strSocket);
    struct stat now = {};
    if (::lstat(path.constData(), &now) == 0 && now.st_dev == m_nSocketDevice &&
        now.st_ino == m_nSocketNode)
        ::unlink(path.constData());
    ::close(m_nListener);
    m_nListener = -1;
}

bool CInstanceChannel::IsListening() const
{
    return m_nListener >= 0;
}

void CInstanceChannel::SetStarted()
{
    m_bStarted = true;
    QList<QLocalSocket*> waiting;
    for (const Connection& c : std::as_const(m_connections))
        if (c.stage == Stage::kWaiting)
            waiting << c.socket;
    for (QLocalSocket* socket : waiting)
        if (Connection* c = Find(socket))
            Offer(*c);
}

void CInstanceChannel::OnAcceptable()
{
    // A bounded number at a time, so that the window stays responsive under a flood.
    for (int i = 0; i < 64; ++i) {
        const int descriptor =
            ::accept4(m_nListener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            Adopt(descriptor);
            continue;
        }
        const int err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK)
            return;
        if (err == EINTR || err == ECONNABORTED || err == EPROTO)
            continue;
        if ((err == EMFILE || err == ENFILE) && DropOldestSilent())
            continue;
        // No descriptor to spare, or the system is short of memory: the connection waits in
        // the queue while this program rests a moment, and it keeps listening.
        m_pAcceptable->setEnabled(false);
        QTimer::singleShot(kAcceptRestMs, this, [this] {
            if (m_pAcceptable)
                m_pAcceptable->setEnabled(true);
        });
        return;
    }
}

bool CInstanceChannel::DropOldestSilent()
{
    for (const Connection& c : std::as_const(m_connections)) {
        if (c.stage != Stage::kRequest || c.socket->bytesAvailable() > 0)
            continue;
        int unread = 0;
        if (::ioctl(int(c.socket->socketDescriptor()), FIONREAD, &unread) == 0 && unread > 0)
            continue; // its request is on the way
        Forget(c.socket);
        return true;
    }
    return false;
}

void CInstanceChannel::Adopt(int descriptor)
{
    if (!PeerIsSameUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState,
                                     QIODevice::ReadWrite)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    m_connections.append({socket, Stage::kRequest, {}});
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Forget(socket); });
    // A request held until the program has started stays as long as its start waits for it.
    QTimer::singleShot(kIdleMs, socket, [this, socket] {
        const Connection* c = Find(socket);
        if (!c || c->stage != Stage::kWaiting)
            Forget(socket);
    });
}

void CInstanceChannel::OnReadable(QLocalSocket* socket)
{
    while (Connection* c = Find(socket)) {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequest)
                Forget(socket);
            return;
        }
        QByteArray line = socket->readLine(kMaxRequest);
        if (line.endsWith('\n'))
            line.chop(1);
        switch (c->stage) {
        case Stage::kRequest: {
            const QString path = line.startsWith(kOpen)
                ? QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(kOpen.size())))
                : QString();
            if (!QDir::isAbsolutePath(path)) {
                Finish(socket, "BUSY\n");
                return;
            }
            c->path = path;
            c->stage = Stage::kWaiting;
            if (m_bStarted)
                Offer(*c);
            break;
        }
        case Stage::kWaiting:
            // It speaks before it was answered.
            Forget(socket);
            return;
        case Stage::kOffered: {
            const QString path = c->path;
            const bool taken = line == "TAKE" && m_receive && m_receive(path);
            Finish(socket, taken ? "OK\n" : "BUSY\n");
            return;
        }
        }
    }
}

void CInstanceChannel::Offer(Connection& connection)
{
    connection.stage = Stage::kOffered;
    connection.socket->write("READY\n");
    connection.socket->flush();
}

void CInstanceChannel::Finish(QLocalSocket* socket, const char* answer)
{
    m_connections.removeIf([socket](const Connection& c) { return c.socket == socket; });
    socket->write(answer);
    socket->flush();
    // Closed once the answer is out (the idle timer ends it otherwise).
    socket->disconnectFromServer();
}

void CInstanceChannel::Forget(QLocalSocket* socket)
{
    m_connections.removeIf([socket](const Connection& c) { return c.socket == socket; });
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

CInstanceChannel::Connection* CInstanceChannel::Find(QLocalSocket* socket)
{
    for (Connection& c : m_connections)
        if (c.socket == socket)
            return &c;
    return nullptr;
}
