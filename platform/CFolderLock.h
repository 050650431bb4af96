// An advisory lock that every copy of the program takes around reading a file, comparing it with
// what the copy knew of it and writing it again, so that two copies saving the same file at the
// same instant take their turns instead of interleaving. What is locked is the file's folder
// itself (flock(2) on the folder): no file is made for the lock, and the system lets it go
// however the program ends. Only copies that take the lock wait for each other; a reader needs
// none, as every file is replaced whole (CAtomicFile).
#pragma once

#include <QString>

class CFolderLock {
public:
    enum class State {
        kHeld,     // this object holds the lock
        kBusy,     // another holder kept it the whole time waited
        kUnusable, // the folder cannot be opened or locked: the caller may go on without
    };
    // How long Lock waits by default for another copy to let go: a save holds the lock only
    // while it reads and writes, never while it asks the user anything.
    static constexpr int kWaitMs = 30000;
    // For tests: another default wait (negative: kWaitMs again).
    static void SetDefaultWait(int ms);

    // The lock of the folder of the file at filePath; not taken yet.
    explicit CFolderLock(const QString& filePath);
    ~CFolderLock(); // lets go
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the lock, waiting up to waitMs (negative: the default wait) while another holder
    // has it.
    State Lock(int waitMs = -1);
    void Unlock();
    bool IsHeld() const { return m_fd >= 0; }

private:
    QString m_strFolder;
    int m_fd = -1;
};
