// The advisory lock that running copies of the program take in turns around reading a file they
// share, comparing it with what they knew of it and writing it again (or putting another file in
// its place), so that two saves of the same file do not interleave: the second waits until the
// first has written. Only those who take the same lock wait for it; the file stays readable and
// writable by anyone.
//
// The lock is held on a small file beside the file (".<name>.lock", made when missing and left in
// place), since the file itself is replaced by every save; it is opened for writing, as some file
// systems (NFS) lock no file opened otherwise, and never through a link, never a named pipe or a
// device that someone put there. The system lets it go however the holder ends.
//
// A wait for the lock has one bound for every file, and is waited for through the window's
// site: the window keeps turning, and after a moment a box says who holds what, with キャンセル.
#pragma once

#include <QString>

class ISaveSite;

class CFileLock {
public:
    enum class State {
        kHeld,
        kBusy,        // another holder kept it until the bound passed
        kCancelled,   // the user cancelled the wait
        kUnavailable, // no lock can be had here (UnavailableText says why)
        kReadOnly,    // the folder cannot be written: nothing can be saved there either
    };
    // How long Lock waits for another holder to let go: a save holds the lock only while it reads
    // and writes, never while it asks the user anything.
    static constexpr int kBoundMs = 30000;
    // For tests: another bound (negative: kBoundMs again).
    static void SetBound(int ms);
    static int Bound();

    // The lock of the file at path; not taken yet.
    explicit CFileLock(const QString& path);
    ~CFileLock(); // lets go
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Takes the lock when nobody holds it now.
    State TryLock();
    // Takes the lock, waiting through site while another holds it, at most the bound; the box
    // of the wait says cause.
    State Lock(ISaveSite& site, const QString& cause);
    // Takes the lock for a save of what (the file's contents in the user's words: 名刺データ): as
    // Lock, the box saying that another window saves what; where no lock can be had, the user is
    // asked (once for this object) whether to save without. Empty when the save may go on (the
    // lock held; none to be had and the user chose to save; or a folder that cannot be written,
    // where the write says why); else why the save is not made.
    QString LockForSave(ISaveSite& site, const QString& what);
    bool Held() const { return m_bHeld; }
    void Unlock();

    // Why no lock can be had (after kUnavailable): the lock file and the cause.
    QString UnavailableText() const;

    // The lock file of path.
    static QString LockFilePath(const QString& path);

private:
    QString m_strLockFile;
    int m_fd = -1;
    bool m_bHeld = false;
    int m_nError = 0;        // why no lock can be had: an errno, or kErrNotRegularFile
    bool m_bWithout = false; // the user chose to save without a lock
};
