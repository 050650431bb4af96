// A small file system of its own for a test, mounted in a temporary folder (a 64 KiB tmpfs) and
// filled up on request, so that saving runs onto a really full disk. Mounting needs root; where
// it cannot be done, Mounted() is false and SkipReason() says why.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class ScopedFullFileSystem {
public:
    ScopedFullFileSystem()
    {
        if (::geteuid() != 0) {
            m_reason = QStringLiteral("mounting a small file system needs root");
            return;
        }
        const QByteArray dir = QFile::encodeName(m_dir.path());
        if (::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            m_reason = QStringLiteral("cannot mount a tmpfs here: ") +
                QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~ScopedFullFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    ScopedFullFileSystem(const ScopedFullFileSystem&) = delete;
    ScopedFullFileSystem& operator=(const ScopedFullFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    QString SkipReason() const { return m_reason; }
    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Takes every free block with a file of its own; true when the disk is then full.
    bool Fill()
    {
        const QByteArray name = QFile::encodeName(Path(QStringLiteral(".filler")));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        bool full = false;
        for (int i = 0; i < 64 && !full; ++i)
            full = ::write(fd, block, sizeof block) < 0 && errno == ENOSPC;
        while (!full)
            full = ::write(fd, block, 1) < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir m_dir;
    QString m_reason;
    bool m_mounted = false;
};
