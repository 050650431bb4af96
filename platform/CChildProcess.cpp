// Work run in a forked child that can crash or hang without taking the program with it.
#include "CChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVI_CHILD_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVI_CHILD_ASAN 1
#endif
#ifdef QUORVI_CHILD_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Only system calls from here on: the child holds a copy of every lock the parent's other
// threads held at the fork.
[[noreturn]] void RunChild(CChildProcess::WorkFn work, void* arg, int fd, pid_t parent)
{
    // A crash ends the child at once: the parent's handlers (a sanitizer's or a fuzzer's
    // report, which saves its own input) are not the child's to run, and no core file is left.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE})
        signal(sig, SIG_DFL);
    sigset_t all;
    sigemptyset(&all);
    sigprocmask(SIG_SETMASK, &all, nullptr);
#ifdef QUORVI_CHILD_ASAN
    __sanitizer_set_death_callback(nullptr);
#endif
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // The child does not outlive the program.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    _exit(work(arg, fd));
}

} // namespace

CChildProcess::CChildProcess(int timeoutMs) : m_nTimeoutMs(timeoutMs)
{ }

CChildProcess::~CChildProcess()
{
    Finish();
}

bool CChildProcess::Start(WorkFn work, void* arg)
{
    if (m_pid >= 0)
        return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        RunChild(work, arg, fds[1], parent);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    m_pid = pid;
    m_nFd = fds[0];
    m_deadline = QDeadlineTimer(m_nTimeoutMs);
    return true;
}

bool CChildProcess::Fill()
{
    if (m_nFd < 0 || m_bEof || m_bTimedOut)
        return false;
    if (m_nBegin == m_nEnd)
        m_nBegin = m_nEnd = 0;
    for (;;) {
        pollfd p = {m_nFd, POLLIN, 0};
        const int ready = poll(&p, 1, int(m_deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            m_bTimedOut = true;
            return false;
        }
        if (ready < 0)
            return false;
        const ssize_t n = read(m_nFd, m_buffer + m_nEnd, sizeof m_buffer - m_nEnd);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            m_bEof = n == 0;
            return false;
        }
        m_nEnd += std::size_t(n);
        return true;
    }
}

bool CChildProcess::Read(void* data, std::size_t size)
{
    char* out = static_cast<char*>(data);
    while (size > 0) {
        if (m_nBegin == m_nEnd && !Fill())
            return false;
        const std::size_t n = std::min(size, m_nEnd - m_nBegin);
        std::memcpy(out, m_buffer + m_nBegin, n);
        m_nBegin += n;
        out += n;
        size -= n;
    }
    return true;
}

bool CChildProcess::AtEnd()
{
    if (m_nBegin < m_nEnd)
        return false;
    Fill();
    return m_nBegin == m_nEnd && m_bEof;
}

void CChildProcess::KillChild()
{
    kill(m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
}

CChildProcess::Outcome CChildProcess::Finish(int* exitCode)
{
    if (!m_bFinished && m_pid >= 0) {
        m_bFinished = true;
        // A child whose output was not read to its end is not waited for.
        int status = 0;
        pid_t done = 0;
        if (m_bEof && !m_bTimedOut) {
            for (;;) {
                done = waitpid(m_pid, &status, WNOHANG);
                if (done != 0 && !(done < 0 && errno == EINTR))
                    break;
                if (m_deadline.hasExpired()) {
                    m_bTimedOut = true;
                    break;
                }
                const timespec pause = {0, 1000000};
                nanosleep(&pause, nullptr);
            }
        }
        if (done == m_pid && WIFEXITED(status)) {
            m_outcome = Outcome::Exited;
            m_nExitCode = WEXITSTATUS(status);
        } else {
            if (done != m_pid && !(done < 0 && errno == ECHILD))
                KillChild();
            m_outcome = m_bTimedOut ? Outcome::TimedOut
                : done == m_pid     ? Outcome::Crashed
                                    : Outcome::Killed;
        }
        close(m_nFd);
        m_nFd = -1;
    }
    if (exitCode)
        *exitCode = m_nExitCode;
    return m_outcome;
}

bool CChildProcess::Succeeded()
{
    return Finish() == Outcome::Exited && m_nExitCode == 0;
}

bool CChildProcess::WriteAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}
