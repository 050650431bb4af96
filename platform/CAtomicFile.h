// Writing a file so that it is replaced whole or not at all. The data go to a temporary file
// beside the target; Commit() pushes them out of every buffer, checks for errors, syncs the
// file to the disk, puts it in the target's place and syncs the folder. Anything that fails on
// the way (a full disk above all) leaves the old target as it was and makes Commit() answer
// false, and ErrorString() says why in words a user can read. Every file the program saves goes
// through this class.
//
// A save cut short (the program killed, the power gone) leaves its temporary file beside the
// target; the next save of the same file removes it, and never the temporary file of a save
// that is still running (CWriteTarget).
//
// Only a regular file is replaced (CWriteTarget): a target that is a named pipe, a device, a
// folder or a link that leads nowhere, directly or behind links, is refused by Open() and once
// more by Commit(), and is never written through. A link to a regular file leads to that file.
#pragma once

#include "CWriteTarget.h"
#include "FileStamp.h"

#include <QDateTime>
#include <QFile>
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
    // The descriptor of the new file, for a writer that writes it directly rather than through
    // Device(); valid after Open().
    int Handle() const { return m_file.handle(); }
    bool Write(const void* data, qint64 size);
    // Replaces the target by what was written; false (and the old target kept) on any error.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Cancel();
    // The new file takes this modification time when it is committed.
    void SetModificationTime(const QDateTime& time) { m_modified = time; }

    QString FileName() const { return m_path; }
    // The stamp of the new file as it took the target's place (valid once Commit succeeded):
    // what a later look at the target finds as long as nobody changed it since.
    const FileStamp& WrittenStamp() const { return m_written; }
    // Why the last step failed, as a sentence of the program's messages ("ディスクの空きが
    // 足りません。", "リンクの行き先のファイルがないため書き込めません。" and the like); empty
    // while nothing did.
    QString ErrorString() const;
    // The sentence for a system error number of a failed write (errno), or for
    // kErrNotRegularFile (a target that is not a regular file).
    static QString ErrorText(int err);
    // Why a file at path could not be written, read from the state of its folder (missing,
    // read-only, full, not writable); EIO when the folder shows nothing wrong. For writers that
    // do not report the errno of a failed write.
    static int FolderError(const QString& path);
    // The system error number (errno) of the failed step, kErrNotRegularFile for a target that
    // is not a regular file; 0 when none is known.
    int ErrorNumber() const { return m_nError; }

    // Copies the regular file source over target through this class: false when source cannot
    // be read or target cannot be written (target then stays as it was).
    static bool CopyReplacing(const QString& source, const QString& target);

    // Copies the regular file open in source (read from its start) into a new file beside
    // path, under the first of the names nameAt(0), nameAt(1) ... (until an empty one) that
    // nothing at all has in path's folder: nothing is replaced, followed or written through,
    // and a name taken while the copy is written passes to the next. 0 and the copy's path in
    // *written; else the error number (EEXIST when every name is taken), *written the path the
    // copy would have had, and nothing is left behind.
    static int CopyBeside(QFile& source, const QString& path, const CWriteTarget::NameAt& nameAt,
                          QString* written);
    // The names a copy of the file at path kept beside it takes (for CopyBeside): "<name>.bak",
    // then "<name>.1.bak", "<name>.2.bak" ... (a copy kept earlier is never replaced).
    static CWriteTarget::NameAt BackupNames(const QString& path);
    // The path of the first of those names that nothing has now.
    static QString FreeBackupName(const QString& path);

    // For tests: when the hook answers true for a target, the save fails as on a full disk
    // after all its data were written, just before they would replace the target (for a copy
    // beside a file, the target is the copy's first free name).
    using FailureHook = std::function<bool(const QString& path)>;
    static void SetFailureHook(FailureHook hook);

private:
    bool Fail(int err);
    // Opens m_file on fd, the new file's descriptor, which stays ours to close: false (and fd
    // closed) when the file takes it not. Qt leaves it open, so that it goes by our own call,
    // which ThreadSanitizer sees (it is told to leave Qt's calls alone).
    bool OpenOn(int fd);
    // Closes the descriptor of OpenOn, after m_file: false when that fails (errno says why).
    bool CloseDescriptor();
    // Writes out, syncs and closes the new file, ready to be put in place: false on failure.
    bool Finish();
    // The error number of a write or open that just failed.
    int LastError(int err) const;
    // Closes and removes the temporary file.
    void Discard();

    QString m_path;
    CWriteTarget m_target;
    QFile m_file;
    int m_nFd = -1;    // m_file's descriptor while it is open (OpenOn)
    QString m_strTemp; // the temporary file's name in the target's folder
    QDateTime m_modified;
    FileStamp m_written;
    int m_nError = 0;
    bool m_finished = false;
};
