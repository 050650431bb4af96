// How a start of the program with a document finds the window already running: the running
// program listens on a local socket of its own user and display (in the user's runtime folder),
// and a later start hands its file over there and ends. The running program takes only files
// sent by its own user; a socket left behind by a program that did not end cleanly is replaced.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QLocalSocket;

class CInstanceChannel : public QObject {
    Q_OBJECT

public:
    explicit CInstanceChannel(QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // The socket's path for this user and display; empty when the user has no runtime folder.
    static QString SocketPath();

    // A later start: hands an absolute path to the running program. True when it took the
    // file; false when none runs, it cannot take files yet, or it did not answer in time.
    static bool HandOver(const QString& path, int timeoutMs = 5000);

    // The first start: listens for later starts, unless another program of the user already
    // does. receive answers whether the file was taken.
    bool Listen(std::function<bool(const QString&)> receive);
    bool IsListening() const;

private:
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    QLocalServer* m_pServer = nullptr;
    std::function<bool(const QString&)> m_receive;
};
