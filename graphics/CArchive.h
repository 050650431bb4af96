// The byte-level encoding that every stored file and the parts clipboard format share.
//
// An archive wraps one open device (a disk file or a memory buffer) in one direction, storing or
// loading. Values are little endian, back to back: BYTE 1 byte, WORD/short 2, int/LONG/DWORD 4,
// float 4, double 8; a BOOL is a 4-byte int. Strings are CP932 bytes behind a length prefix;
// objects carry class tags and back references; classes carry schema numbers.
//
// Every failure raises an error: CArchiveException (with the cause and the file name),
// CFileException (the device failed), CMemoryException, CNotSupportedException. A truncated or
// corrupted stream always ends in one of them; lengths and counts larger than what remains of
// the stream are refused before anything is allocated.
#pragma once

#include "CArchiveException.h"
#include "CObject.h"
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CArchiveDocument;
class QBuffer;
class QIODevice;

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Version a record should assume when no document is attached (the current file version).
    static constexpr int kCurrentFileVersion = 0x3000;
    // The current object schema when none is pending.
    static constexpr UINT kNoSchema = 0xFFFFFFFFu;
    static constexpr int kDefaultBufferSize = 4096;
    static constexpr int kMinBufferSize = 128;

    // File form: an open device (QFile, QSaveFile, QBuffer ...), not owned. The file name is the
    // one reported in errors; empty takes the device's own file name when it has one.
    CArchive(QIODevice* device, Mode mode, int bufferSize = kDefaultBufferSize,
             const QString& fileName = QString());
    // Memory form: storing appends to *buffer, loading reads *buffer from its start. The buffer
    // must outlive the archive.
    CArchive(QByteArray* buffer, Mode mode, int bufferSize = kDefaultBufferSize);
    // Memory form for loading from bytes held elsewhere (copied).
    CArchive(const void* data, std::size_t size, int bufferSize = kDefaultBufferSize);
    // Flushes a storing archive that was not closed (errors are swallowed here: call Close to see
    // them).
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // The document being read or written (may be null), and its file version.
    CArchiveDocument* m_pDocument = nullptr;
    int GetFileVersion() const;

    const QString& GetFileName() const { return m_fileName; }
    // The device below; use its position (pos, seek) only after Flush.
    QIODevice* GetFile() const { return m_device; }

    // Writes out the buffer (storing) or drops what is buffered and re-synchronises the device
    // position with the archive's read position (loading).
    void Flush();
    // Storing: writes n bytes over earlier ones at the device position at (a length known only
    // once what it counts was written) and goes back to the end. A device that fails raises the
    // file error of its cause (a full disk shows up here when the device's own buffer is written
    // out).
    void WriteAt(qint64 at, const void* data, std::size_t n);
    // Flushes and ends the archive; further use is not allowed.
    void Close();
    // Ends the archive without writing out the buffer.
    void Abort();

    // Bytes left to read: what the buffer holds plus what the device holds after its position;
    // -1 when the device cannot tell (sequential devices). Loading only.
    qint64 BytesRemaining() const;

    // Raw bytes. Read answers the number of bytes obtained (fewer only at the end of the stream).
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // Reads exactly count bytes or raises cause 3.
    void ReadExact(void* buffer, UINT count);

    // Fixed-width values. (LONG, BOOL and int are the same 4-byte type; UINT and DWORD too. There
    // is deliberately no overload for long or size_t: say which width is stored.)
    CArchive& operator<<(BYTE v);
    CArchive& operator<<(char v);
    CArchive& operator<<(WORD v);
    CArchive& operator<<(short v);
    CArchive& operator<<(int v);
    CArchive& operator<<(DWORD v);
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator>>(BYTE& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(WORD& v);
    CArchive& operator>>(short& v);
    CArchive& operator>>(int& v);
    CArchive& operator>>(DWORD& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);

    // Strings: CP932 bytes behind the length prefix. Loading also takes the wide form (UTF-16LE,
    // converted to CP932).
    CArchive& operator<<(const std::string& s);
    CArchive& operator<<(const char* s);
    CArchive& operator>>(std::string& s);
    void WriteString(const std::string& s) { *this << s; }
    std::string ReadString();

    // Element counts: a WORD below 0xFFFF, else 0xFFFF and a DWORD. ReadCount refuses a count
    // larger than the bytes that remain (every element takes at least one byte).
    void WriteCount(DWORD count);
    DWORD ReadCount();

    // Polymorphic objects with class tags and back references. ReadObject with a required class
    // refuses objects of other classes (cause 6). A new object whose own reading fails is deleted
    // before the error goes on; objects read earlier belong to the caller.
    void WriteObject(const CObject* obj);
    CObject* ReadObject(const CRuntimeClass* required = nullptr);
    // A class tag without an object.
    void WriteClass(const CRuntimeClass* cls);
    const CRuntimeClass* ReadClass(const CRuntimeClass* required = nullptr, UINT* schema = nullptr);

    // The schema stored for the object being read now; the call resets it to kNoSchema, so a
    // second call answers kNoSchema. A base class that reads it first stores it back with
    // SetObjectSchema so that the derived class obtains the same number.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT schema) { m_objectSchema = schema; }

    // Lists. An object list is a count and that many objects from head to tail; loading appends
    // at the tail. A string list is a count and that many strings.
    template <class Container>
    void WriteObjectList(const Container& list)
    {
        WriteCount(DWORD(list.size()));
        for (const auto* obj : list)
            WriteObject(obj);
    }
    template <class T, class Container>
    void ReadObjectList(Container& list)
    {
        DWORD n = ReadCount();
        for (DWORD i = 0; i < n; ++i)
            list.push_back(static_cast<T*>(ReadObject(T::ThisClass())));
    }
    void WriteStringList(const std::vector<std::string>& list);
    void ReadStringList(std::vector<std::string>& list);

    // Raises a CArchiveException with this archive's file name.
    [[noreturn]] void ThrowError(int cause) const;

private:
    void Init(int bufferSize);
    void CheckLoading() const;
    void CheckStoring() const;
    void CheckOpen() const;
    // Loading: makes at least n bytes available in the buffer or raises cause 3.
    void Need(std::size_t n);
    // Storing: makes room for n bytes in the buffer.
    void Room(std::size_t n);
    void FillBuffer(std::size_t need);
    void WriteToDevice(const void* data, std::size_t n);
    // Raises the file error errno names, else fallback.
    [[noreturn]] void ThrowDeviceError(int fallback) const;
    void CheckRemaining(std::uint64_t bytes);
    std::uint64_t ReadStringLength(bool allowWide, bool* wide);
    void WriteTag(DWORD index, bool classTag);
    void StoreClass(const CRuntimeClass* cls);
    const CRuntimeClass* LoadClassAfterTag(WORD tag, DWORD wideTag, UINT* schema);
    DWORD NextIndex();

    template <class T>
    void PutRaw(T v);
    template <class T>
    T GetRaw();

    Mode m_mode;
    QIODevice* m_device = nullptr;
    mutable qint64 m_nDeviceSize = -1; // loading: the device's size, once asked
    std::unique_ptr<QBuffer> m_ownedBuffer;
    QByteArray m_ownedBytes;
    QString m_fileName;
    bool m_closed = false;

    std::vector<BYTE> m_buf;
    std::size_t m_cur = 0; // next byte to read or write
    std::size_t m_end = 0; // loading: end of valid data in the buffer

    UINT m_objectSchema = kNoSchema;

    // Storing: object or class record address to index. Loading: index to entry.
    std::unordered_map<const void*, DWORD> m_storeMap;
    struct LoadEntry {
        const CRuntimeClass* cls = nullptr; // set for a class entry
        CObject* obj = nullptr;             // set for an object entry
    };
    std::vector<LoadEntry> m_loadArray;
    std::unordered_map<const CRuntimeClass*, UINT> m_storedSchemas;
    DWORD m_nextIndex = 1;
};

// Objects through the operators: ar << pObj writes with WriteObject; ar >> pT reads an object
// that must be of class T (or derived from it).
inline CArchive& operator<<(CArchive& ar, const CObject* obj)
{
    ar.WriteObject(obj);
    return ar;
}
template <class T>
requires std::derived_from<T, CObject> CArchive& operator>>(CArchive& ar, T*& obj)
{
    obj = static_cast<T*>(ar.ReadObject(T::ThisClass()));
    return ar;
}
