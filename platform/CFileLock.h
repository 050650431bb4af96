// An advisory lock taken for a file while it is read, compared and written again, so that two
// running copies of the program saving the same file do not interleave: the second waits until
// the first has written. The lock is held on a small file beside the file (".<name>.lock", made
// when missing and left in place), since the file itself is replaced by every save. Only those
// who take the same lock wait for it; the file stays readable and writable by anyone.
#pragma once

#include <QString>

class CFileLock {
public:
    // Waits for the lock of path; without wait, takes it only when nobody holds it now. Where
    // no lock file can be made (a folder that cannot be written), nothing is held, and a save
    // there fails on its own.
    explicit CFileLock(const QString& path, bool wait = true);
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    void Unlock();

    // The lock file of path.
    static QString LockFilePath(const QString& path);

private:
    int m_fd = -1;
};
