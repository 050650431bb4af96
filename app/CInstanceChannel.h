// How a start of the program with a document finds the window already running: the program
// showing that window listens on a local socket of its own user and display (in the user's
// runtime folder), and a later start hands its file over there and ends.
//
// The start that is to show the window holds a lock beside the socket for as long as it runs
// (the system lets it go when the program ends, however it ends). A later start that finds the
// lock held while nobody answers on the socket knows that another start is under way, and waits
// for it (kStartWaitMs at most) instead of opening a window of its own; only when the other
// never takes its file does it open its own window. A request that comes while the window is
// still starting is answered once it has started.
//
// Only a lock that a start of this user holds is a reason to wait. The lock is a regular file of
// the user with mode 0600; whatever else lies at its path (a link, a folder, a pipe, a file of
// another user or of another mode) is taken away without being followed or opened, and a new
// lock made: a folder or a file with contents is moved aside to a new name beside it, anything
// else is unlinked. Starts of the user make and replace the lock one at a time (they hold the
// runtime folder locked for that moment). When nothing usable can be made there, the start
// goes on without the lock. The socket's path gets the same care from the start that listens,
// and a later start speaks only to a socket of this user found there, never through a link.
//
// A hand-over: the later start sends "OPEN " and the percent-encoded path; the window answers
// "READY" once it can take files (or "BUSY" when it refuses the request); the later start, unless
// it has given up waiting, says "TAKE", and the window takes the file and answers "OK" (or
// "BUSY"). A start that gave up waiting therefore never leaves its file with the window too.
//
// The running program takes only files sent by its own user; a socket left behind by a program
// that did not end cleanly is replaced. A connection that says nothing is dropped after a while,
// and one that cannot be taken in (the program has run out of file descriptors) makes room by
// dropping the oldest of those, or waits a moment: the program keeps listening.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

class CInstanceChannel : public QObject {
    Q_OBJECT

public:
    // How long a later start waits for a window that is still starting.
    static constexpr int kStartWaitMs = 8000;

    explicit CInstanceChannel(QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // The socket's path for this user and display; empty when the user has no runtime folder.
    static QString SocketPath();

    // One try: hands an absolute path to the program running or starting. True when it took the
    // file; false when none runs, it refused the file, or it did not take it in time.
    static bool HandOver(const QString& path, int timeoutMs = 5000);

    // A start with a document: hands the absolute path to the window of this user, waiting up
    // to waitMs for one that is still starting. False when this start is to open its own window;
    // it then holds the lock when it could be had.
    bool HandOverOrLead(const QString& path, int waitMs = kStartWaitMs);

    // The start that shows the window: listens for later starts when it holds the lock or can
    // take it (or none can be had). When another program holds it, it tries again now and then
    // and listens once that program has ended. receive answers whether the file was taken; it
    // is asked only after SetStarted. False when it does not listen (yet).
    bool Listen(std::function<bool(const QString&)> receive);
    bool IsListening() const;
    // The program has started: the requests held meanwhile are answered, later ones at once.
    void SetStarted();

private:
    enum class Stage { kRequest, kWaiting, kOffered };
    enum class LockState {
        kTaken,    // this program holds the lock
        kHeld,     // another start of this user holds it
        kUnusable, // none can be had here: this program goes on without it
    };
    struct Connection {
        QLocalSocket* socket = nullptr;
        Stage stage = Stage::kRequest;
        QString path;
    };

    LockState TakeLock();
    bool StartListening();
    void StopListening();
    void OnAcceptable();
    bool DropOldestSilent();
    void Adopt(int descriptor);
    void OnReadable(QLocalSocket* socket);
    void Offer(Connection& connection);
    void Finish(QLocalSocket* socket, const char* answer);
    void Forget(QLocalSocket* socket);
    Connection* Find(QLocalSocket* socket);

    int m_nLock = -1;
    int m_nListener = -1;
    QString m_strSocket;
    // The socket this program made, known by its device and node, so that it removes only its own.
    unsigned long long m_nSocketDevice = 0;
    unsigned long long m_nSocketNode = 0;
    QSocketNotifier* m_pAcceptable = nullptr;
    QTimer* m_pRetryLock = nullptr;
    bool m_bStarted = false;
    std::function<bool(const QString&)> m_receive;
    // In the order they came.
    QList<Connection> m_connections;
};
