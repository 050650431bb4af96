// Work that may crash or hang (a library reading a hostile file), run in a forked child so that
// it can only end itself. The child's one way back is a pipe: the work writes its result there
// and the parent reads it while the child runs. A child that dies from a signal, exits with a
// nonzero code or outlives its time limit is killed and reaped, and its work counts as failed.
//
// The child is a copy of a process that may run Qt and other threads: the work may use plain C
// and the libraries it was written for, but nothing of Qt, no locks another thread may hold, no
// exit() (the child ends with _exit() after the work returns).
#pragma once

#include <QDeadlineTimer>

#include <sys/types.h>

#include <cstddef>

class CChildProcess {
public:
    // The work of the child: writes its result to fd (see WriteAll) and answers its exit code.
    using WorkFn = int (*)(void* arg, int fd);

    explicit CChildProcess(int timeoutMs);
    ~CChildProcess(); // kills and reaps a child still running
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts the child; the time limit counts from here. False when no child could be made.
    bool Start(WorkFn work, void* arg);

    // Exactly size bytes of the child's output; false when the output ends before them, on an
    // error or when the time is up.
    bool Read(void* data, std::size_t size);
    // True when the child's output has ended with nothing more to read (waits for the end).
    bool AtEnd();

    // Exited: ended by itself with an exit code; Crashed: ended by a signal; TimedOut: killed
    // when its time was up; Killed: killed because its output was not read to the end.
    enum class Outcome { Exited, Crashed, TimedOut, Killed, NotStarted };
    // Waits for the child to end (killing it when the time is up or when its output was not
    // read to the end) and reaps it. exitCode is the child's code for Exited.
    Outcome Finish(int* exitCode = nullptr);
    // Finish() answered Exited with code 0.
    bool Succeeded();

    // For the child's work: writes every byte, retrying short writes; false when the pipe broke.
    static bool WriteAll(int fd, const void* data, std::size_t size);

private:
    bool Fill();
    void KillChild();

    int m_nTimeoutMs;
    QDeadlineTimer m_deadline;
    pid_t m_pid = -1;
    int m_nFd = -1;
    bool m_bTimedOut = false;
    bool m_bEof = false;
    bool m_bFinished = false;
    Outcome m_outcome = Outcome::NotStarted;
    int m_nExitCode = 0;
    char m_buffer[65536];
    std::size_t m_nBegin = 0, m_nEnd = 0;
};
