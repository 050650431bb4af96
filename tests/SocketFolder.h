// Where the tests make Unix sockets: the program's own (where a running window listens for later
// starts), the private print server's, a test's own servers. A socket's path holds at most
// kSocketPathMax bytes, whatever folder the tests are given.
//
// The shared main of the test programs (tests/test_main.cpp) points XDG_RUNTIME_DIR at a folder
// that leaves kSocketFolderReserve bytes for what the tests put in it: below the given
// temporary folder where that is short enough, else a short private folder elsewhere. A test
// makes its sockets in a ScopedSocketFolder, a fresh folder below it.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <sys/un.h>

// The longest path a Unix socket can have.
constexpr std::size_t kSocketPathMax = sizeof(sockaddr_un::sun_path) - 1;
// What a test puts below the runtime folder: a folder of its own ("/XXXXXX") and a socket named
// as the program names its own ("/quorvi3-offscreen.socket").
constexpr std::size_t kSocketFolderReserve = 7 + 25;

// A fresh folder (mode 0700) below the runtime folder, removed with all it holds when it goes.
class ScopedSocketFolder {
public:
    ScopedSocketFolder()
        : m_dir(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/XXXXXX"))
    { }
    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    // Empty when a socket of that name fits in the folder, else why it does not.
    QString WhyNoRoomFor(const QString& name) const
    {
        if (!m_dir.isValid())
            return QStringLiteral("no folder for sockets below ") +
                qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString path = FilePath(name);
        if (std::size_t(path.toUtf8().size()) <= kSocketPathMax)
            return QString();
        return QStringLiteral("the path of the socket %1 is %2 bytes long, a socket's path holds "
                              "at most %3: the temporary folder is too long, and no short "
                              "folder could be had elsewhere")
            .arg(path)
            .arg(path.toUtf8().size())
            .arg(kSocketPathMax);
    }

private:
    QTemporaryDir m_dir;
};
