// Writing a file so that it is replaced whole or not at all. The data go to a temporary file
// beside the target; Commit() pushes them out of every buffer, checks for errors, syncs the
// file to the disk, renames it over the target and syncs the folder. Anything that fails on
// the way (a full disk above all) leaves the old target as it was and makes Commit() answer
// false, and ErrorString() says why in words a user can read. Every file the program saves goes
// through this class.
#pragma once

#include <QSaveFile>
#include <QString>

#include <functional>

class CAtomicFile {
public:
    explicit CAtomicFile(const QString& path);
    ~CAtomicFile(); // discards the temporary file unless committed
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    bool Open();
    // The device to write to (for an archive); valid after Open().
    QIODevice* Device() { return &m_file; }
    bool Write(const void* data, qint64 size);
    // Replaces the target by what was written; false (and the old target kept) on any error.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Cancel();

    QString FileName() const { return m_path; }
    // Why the last step failed, as a sentence of the program's messages ("ディスクの空きが
    // 足りません。" and the like); empty while nothing did.
    QString ErrorString() const;
    // The sentence for a system error number of a failed write (errno).
    static QString ErrorText(int err);
    // Why a file at path could not be written, read from the state of its folder (missing,
    // read-only, full, not writable); EIO when the folder shows nothing wrong. For writers that
    // do not report the errno of a failed write.
    static int FolderError(const QString& path);
    // The system error number (errno) of the failed step; 0 when none is known.
    int ErrorNumber() const { return m_nError; }

    // For tests: when the hook answers true for a target, the save fails as on a full disk
    // after all its data were written, just before they would replace the target.
    using FailureHook = std::function<bool(const QString& path)>;
    static void SetFailureHook(FailureHook hook);

private:
    bool Fail(int err);
    // The error number of a write or open that just failed.
    int LastError(int err) const;

    QString m_path;
    QSaveFile m_file;
    int m_nError = 0;
    bool m_finished = false;
};
