#include "CInstanceChannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A request is one line: "OPEN " and the percent-encoded path. Longer lines are refused.
constexpr qint64 kMaxRequest = 64 * 1024;
const QByteArray kOpen = QByteArrayLiteral("OPEN ");
// A connection that says nothing is dropped after this long.
constexpr int kIdleMs = 10000;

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

} // namespace

CInstanceChannel::CInstanceChannel(QObject* parent) : QObject(parent)
{ }

CInstanceChannel::~CInstanceChannel() = default;

QString CInstanceChannel::SocketPath()
{
    // The runtime folder belongs to the user alone (mode 0700).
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
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    // Only to a program of this user.
    if (!PeerIsSameUser(socket.socketDescriptor()))
        return false;
    socket.write(kOpen + path.toUtf8().toPercentEncoding("/") + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine().trimmed() == "OK";
}

bool CInstanceChannel::Listen(std::function<bool(const QString&)> receive)
{
    if (m_pServer)
        return true;
    const QString name = SocketPath();
    if (name.isEmpty())
        return false;
    // Two starts at once: one of them listens.
    QLockFile lock(name + QStringLiteral(".lock"));
    if (!lock.tryLock(2000))
        return false;
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000))
            return false; // another program of this user listens
    }
    // Nobody answers there: a socket left by a program that did not end goes.
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        delete server;
        return false;
    }
    m_pServer = server;
    m_receive = std::move(receive);
    connect(m_pServer, &QLocalServer::newConnection, this, &CInstanceChannel::OnConnection);
    return true;
}

bool CInstanceChannel::IsListening() const
{
    return m_pServer && m_pServer->isListening();
}

void CInstanceChannel::OnConnection()
{
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
    }
}

void CInstanceChannel::OnReadable(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest)
            socket->abort();
        return;
    }
    QByteArray line = socket->readLine(kMaxRequest);
    if (line.endsWith('\n'))
        line.chop(1);
    bool taken = false;
    if (line.startsWith(kOpen)) {
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
        // A start that gave up waiting opens the file itself.
        taken = QDir::isAbsolutePath(path) && socket->state() == QLocalSocket::ConnectedState &&
            m_receive && m_receive(path);
    }
    socket->write(taken ? "OK\n" : "BUSY\n");
    socket->flush();
    socket->disconnectFromServer();
}
