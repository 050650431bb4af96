// A small file system of its own for a test, mounted in a temporary folder (a 64 KiB tmpfs) and
// filled up on request, so that saving runs onto a really full disk. Root mounts it where it is;
// a user who is not root mounts it in a user and mount namespace of the test process's own (the
// process keeps its user and group in it, and no capability outside the mounting and unmounting,
// and stays in it until it ends; the programs it starts see the same mount). Where neither can be
// done, Mounted() is false and SkipReason() says why.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

class ScopedFullFileSystem {
public:
    ScopedFullFileSystem()
    {
        if (::geteuid() != 0) {
            m_reason = EnterOwnNamespaces();
            if (!m_reason.isEmpty()) {
                m_reason.prepend(QStringLiteral("mounting a small file system needs root, or a "
                                                "user namespace of the test's own: "));
                return;
            }
        }
        const QByteArray dir = QFile::encodeName(m_dir.path());
        const bool mounted = WithMountCapability(
            [&] { return ::mount("tmpfs", dir.constData(), "tmpfs", 0, "size=64k,mode=0700"); });
        if (!mounted) {
            m_reason = QStringLiteral("cannot mount a tmpfs here: ") +
                QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
    }
    ~ScopedFullFileSystem()
    {
        if (m_mounted) {
            const QByteArray dir = QFile::encodeName(m_dir.path());
            WithMountCapability([&] { return ::umount2(dir.constData(), MNT_DETACH); });
        }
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
    // Puts the process into a user and mount namespace of its own, in which its user and group
    // are its own ones and it has no capability in effect; empty, or why it cannot. The steps
    // are tried in a child first, so that the process never stays in a namespace half made.
    static QString EnterOwnNamespaces()
    {
        char uidMap[64], gidMap[64];
        std::snprintf(uidMap, sizeof uidMap, "%u %u 1\n", unsigned(::geteuid()),
                      unsigned(::geteuid()));
        std::snprintf(gidMap, sizeof gidMap, "%u %u 1\n", unsigned(::getegid()),
                      unsigned(::getegid()));
        const auto enter = [&]() -> int {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return errno;
            for (const auto& [name, text] :
                 {std::pair<const char*, const char*>("/proc/self/setgroups", "deny"),
                  {"/proc/self/uid_map", uidMap},
                  {"/proc/self/gid_map", gidMap}}) {
                const int fd = ::open(name, O_WRONLY | O_CLOEXEC);
                const ssize_t size = ssize_t(std::strlen(text));
                if (fd < 0 || ::write(fd, text, std::size_t(size)) != size) {
                    const int err = errno;
                    if (fd >= 0)
                        ::close(fd);
                    return err != 0 ? err : EIO;
                }
                ::close(fd);
            }
            return 0;
        };
        const auto cause = [](int err) { return QString::fromLocal8Bit(std::strerror(err)); };
        const pid_t child = ::fork();
        if (child < 0)
            return cause(errno);
        if (child == 0)
            ::_exit(std::min(enter(), 255));
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return QStringLiteral("the trial in a child did not end");
        if (WEXITSTATUS(status) != 0)
            return cause(WEXITSTATUS(status));
        // A process with threads cannot enter a user namespace, and stays as it was.
        const int err = enter();
        if (err == EINVAL)
            return QStringLiteral("the test process runs threads already");
        if (err != 0)
            return cause(err);
        SetEffective(0);
        return QString();
    }
    // The capabilities in effect (within the process's own user namespace, where an ordinary
    // user has them at all); false where they cannot be set.
    static bool SetEffective(__u32 low)
    {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        data[0].effective = low & data[0].permitted;
        data[1].effective = 0;
        return ::syscall(SYS_capset, &header, data) == 0;
    }
    // Runs a mount or unmount (0 when done) with the capability to mount in effect, for an
    // ordinary user in its own namespace; root has it anyway.
    template <class Call>
    static bool WithMountCapability(Call call)
    {
        if (::geteuid() == 0)
            return call() == 0;
        SetEffective(CAP_TO_MASK(CAP_SYS_ADMIN));
        const bool done = call() == 0;
        const int err = errno;
        SetEffective(0);
        errno = err;
        return done;
    }

    QTemporaryDir m_dir;
    QString m_reason;
    bool m_mounted = false;
};
