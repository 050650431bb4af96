// A disk file that reports failures by result and error code instead of exceptions, with a
// buffered byte-at-a-time mode for decoders; and MakeTempFileName.
//
// Files opened with modeCreate for writing (without modeNoTruncate) are written to a temporary
// file in the same folder and put in the target's place by Close, only when every write
// succeeded (CAtomicFile); a failed write or Abort leaves the old file as it was. A target that
// is not a regular file is refused when the file is opened.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

class CAtomicFile;

// Causes of file failures: the error code of a CTxFile, and the cause of the CFileException
// (CFileException.h) that the throwing operations raise.
namespace FileCause {
constexpr int none = 0;
constexpr int generic = 1;
constexpr int fileNotFound = 2;
constexpr int badPath = 3;
constexpr int tooManyOpenFiles = 4;
constexpr int accessDenied = 5;
constexpr int invalidFile = 6;
constexpr int removeCurrentDir = 7;
constexpr int directoryFull = 8;
constexpr int badSeek = 9;
constexpr int hardIO = 10;
constexpr int sharingViolation = 11;
constexpr int lockViolation = 12;
constexpr int diskFull = 13;
constexpr int endOfFile = 14;
constexpr int notRegularFile = 15; // a named pipe, a device, a folder: nothing is read from it
} // namespace FileCause

class CTxFile {
public:
    // Open flags (combine one access mode with the others).
    enum : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000, // share modes are accepted and not enforced on Linux
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000, // text mode is handled by CLineCacheFile; a CTxFile is binary
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    // Size of the byte-mode buffer.
    static constexpr std::size_t kBufferSize = 0x20000;

    CTxFile();
    virtual ~CTxFile(); // releases the byte buffer without flushing, closes the file
    CTxFile(const CTxFile&) = delete;
    CTxFile& operator=(const CTxFile&) = delete;

    // Stores the cause as the error code; 1 when the cause is 0 (no failure), else 0.
    virtual BOOL OnFileError(int cause);
    int GetErrorCode() const { return m_nErrorCode; }

    // 1 opened; else the failure goes through OnFileError and its result is answered.
    virtual BOOL OpenNoThrow(const QString& path, UINT openFlags);
    // Bytes read (0 at the end); on failure OnFileError and 0.
    virtual UINT ReadNoThrow(void* buffer, UINT count);
    // 1 written; on failure the result of OnFileError.
    virtual BOOL WriteNoThrow(const void* buffer, UINT count);

    // Byte mode. direction 0 reads, nonzero writes.
    virtual BOOL BeginBuffered(int direction);
    virtual int GetByte(); // 0..255, or -1 at the end, on failure or misuse (code 1)
    virtual BOOL PutByte(int byte);
    virtual BOOL FlushBuffered();
    virtual BOOL EndBuffered();
    bool IsBuffered() const { return m_pBuffer != nullptr; }

    // Plain file operations. Read, Write and Seek raise CFileException on failure.
    bool IsOpen() const { return m_fd >= 0; }
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    std::int64_t Seek(std::int64_t offset, SeekPosition from);
    std::int64_t SeekToBegin() { return Seek(0, begin); }
    std::int64_t SeekToEnd() { return Seek(0, end); }
    std::int64_t GetPosition() const; // -1 when closed
    std::int64_t GetLength() const;   // -1 when closed
    // Closes the file; a file being saved is put in place now. False when that failed (the
    // old file is then unchanged).
    bool Close();
    // Closes without putting a file being saved in place (the old file stays).
    void Abort();
    const QString& GetFilePath() const { return m_path; }
    UINT GetOpenFlags() const { return m_openFlags; }

private:
    // Raw I/O with a cause on failure (0 when fine).
    int DoOpen(const QString& path, UINT flags);
    int DoRead(void* buffer, std::size_t count, std::size_t& got);
    int DoWrite(const void* buffer, std::size_t count);
    int DoSeek(std::int64_t offset, int whence, std::int64_t& pos);

    int m_nErrorCode = 0;
    int m_nDirection = 0;
    BYTE* m_pBuffer = nullptr;
    std::size_t m_nFill = 0;
    std::size_t m_nPos = 0;

    int m_fd = -1;
    QString m_path;
    UINT m_openFlags = 0;
    std::unique_ptr<CAtomicFile> m_pSaving; // the file that takes m_path's place, when saving
    bool m_writeFailed = false;
};

// Creates a new, empty, unique file with the prefix "~Tx" in the system's temporary folder
// (exclusively, readable by the user only) and gives its path. 1 on success, 0 on failure.
BOOL MakeTempFileName(QString& path);

// Maps an errno value, or kErrNotRegularFile (platform/RegularFile.h), to a file cause.
int FileCauseFromErrno(int err);
