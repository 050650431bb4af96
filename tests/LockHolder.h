// Another process holding the lock of a file (CFileLock), as another running copy of the program
// does while it saves: a child of the test that takes the lock and keeps it until the test ends
// it (as kill -9 does); stopped, it is also stopped with SIGSTOP while it holds the lock, as a
// copy stopped in a debugger, or hung on a slow share, is. And a shorter bound of the waits for
// a lock while a test lasts, and the two with the wait's box watched.
#pragma once

#include "SaveInChild.h"
#include "WaitBoxWatch.h"
#include "platform/CFileLock.h"

#include <csignal>
#include <unistd.h>

class LockHolder {
public:
    explicit LockHolder(const QString& path, bool stopped = false)
        : m_child([path](const SaveInChild::Stopped& holding) {
              CFileLock lock(path);
              if (lock.TryLock() != CFileLock::State::kHeld)
                  return;
              holding();
              for (;;)
                  ::pause();
          })
    {
        m_bHolds = m_child.WaitUntilStopped();
        if (m_bHolds && stopped)
            m_child.Signal(SIGSTOP);
    }

    // Whether the child took the lock.
    bool Holds() const { return m_bHolds; }
    // Ends the child, which lets the lock go.
    void Release() { m_child.Kill(); }

private:
    SaveInChild m_child;
    bool m_bHolds = false;
};

// Another bound of the waits for a lock (CFileLock::SetBound) for as long as it lives.
class ScopedLockBound {
public:
    explicit ScopedLockBound(int ms) { CFileLock::SetBound(ms); }
    ~ScopedLockBound() { CFileLock::SetBound(-1); }
    ScopedLockBound(const ScopedLockBound&) = delete;
    ScopedLockBound& operator=(const ScopedLockBound&) = delete;
};

// A window's wait for another copy's lock as a test meets it: the other copy holding the lock of
// path (stopped or not), the bound of the wait shortened to kBound, and the wait's box watched.
struct AnotherCopysLock {
    static constexpr int kBound = 2500;

    AnotherCopysLock(const QString& path, bool stopped) : holder(path, stopped), bound(kBound) { }

    LockHolder holder;
    ScopedLockBound bound;
    WaitBoxWatch box;
};
