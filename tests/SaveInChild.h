// A save running in a process of its own, stopped in its middle so that a test can kill it (as
// kill -9 or a power cut ends a save) or look at it while it still runs.
//
// The child is a fork of the test program. It runs the save it is given; when every byte of the
// new file is written, just before it would take the target's place (the failure hook of
// CAtomicFile), the child tells the test and waits to be killed. A save may also tell the test
// itself earlier (stopped) and go on writing, so that the kill meets it while it writes.
#pragma once

#include "TestTime.h"

#include "platform/CAtomicFile.h"

#include <functional>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class SaveInChild {
public:
    using Stopped = std::function<void()>;

    explicit SaveInChild(const std::function<void(const Stopped& stopped)>& save)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int out = fds[1];
            bool told = false;
            const Stopped stopped = [out, &told] {
                if (!told && ::write(out, "s", 1) == 1)
                    told = true;
            };
            CAtomicFile::SetFailureHook([&stopped](const QString&) {
                stopped();
                for (;;)
                    ::pause();
                return false;
            });
            save(stopped);
            ::_exit(told ? 0 : 1); // a save that never reached its middle: the test hears nothing
        }
        ::close(fds[1]);
        m_fd = m_pid > 0 ? fds[0] : -1;
        if (m_pid <= 0)
            ::close(fds[0]);
    }
    ~SaveInChild()
    {
        Kill();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SaveInChild(const SaveInChild&) = delete;
    SaveInChild& operator=(const SaveInChild&) = delete;

    // Waits until the child is in the middle of its save: false when it ended without getting
    // there. A save that gets there at all does within seconds, even on a busy machine; the
    // limit (two minutes of the ordinary build) only ends a wait for one that never does.
    bool WaitUntilStopped(int timeoutMs = testtime::Ms(120000))
    {
        if (m_fd < 0)
            return false;
        timeoutMs = testtime::Left(timeoutMs);
        pollfd p{m_fd, POLLIN, 0};
        int rc;
        do {
            rc = ::poll(&p, 1, timeoutMs);
        } while (rc < 0 && errno == EINTR);
        char c = 0;
        return rc == 1 && ::read(m_fd, &c, 1) == 1;
    }

    // Ends the child as kill -9 does, and waits for it.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }

    bool Started() const { return m_pid > 0; }
    // Sends the child a signal (SIGSTOP: it stops where it is, as a process stopped in a
    // debugger does, holding what it holds).
    void Signal(int sig)
    {
        if (m_pid > 0)
            ::kill(m_pid, sig);
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};
