/*
 * Values, strings, classes and object graphs pass through one byte buffer to or from a device, in
 * a direction fixed at construction. When storing, m_cur counts the bytes waiting to be written;
 * when loading, the unread bytes lie between m_cur and m_end. Fixed-width values are
 * little-endian, and strings and counts carry a length that widens as needed. Classes and objects
 * draw their indexes from one sequence, which the loading side repeats in the same order, so a
 * later mention is only a tag. Buffered output reaches the device through Flush, which Close and
 * the destructor also call when storing.
 */
#include "CArchive.h"

#include "CArchiveDocument.h"
#include "CFileException.h"
#include "CMemoryException.h"
#include "CNotSupportedException.h"
#include "FileErrorCause.h"
#include "platform/Cp932.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr WORD kNullTag = 0x0000;
constexpr WORD kBigTag = 0x7FFF;      // a DWORD index follows
constexpr WORD kNewClassTag = 0xFFFF; // a class record follows
constexpr WORD kClassTag = 0x8000;    // bit of a class index in a WORD tag
constexpr DWORD kBigClassTag = 0x80000000u;
// Every index stays below bit 31, which leaves that bit free for kBigClassTag.
constexpr DWORD kMaxIndex = 0x3FFFFFFDu;
constexpr WORD kWideMarker = 0xFFFE;
// This is also the size of the name buffer in LoadClassAfterTag, so an accepted name always fits.
constexpr WORD kMaxClassName = 64; // names of this length or more are refused
constexpr std::size_t kStringChunk = 64 * 1024;

} // namespace

// The device is taken as it stands: it is not opened here, and reading or writing starts at its
// current position.
CArchive::CArchive(QIODevice* device, Mode mode, int bufferSize, const QString& fileName)
    : m_mode(mode), m_device(device), m_fileName(fileName)
{
    if (m_fileName.isEmpty()) {
        if (auto* f = qobject_cast<QFileDevice*>(device))
            m_fileName = f->fileName();
    }
    Init(bufferSize);
}

CArchive::CArchive(QByteArray* buffer, Mode mode, int bufferSize) : m_mode(mode)
{
    m_ownedBuffer = std::make_unique<QBuffer>(buffer);
    // Append keeps what the byte array already holds and writes after it.
    m_ownedBuffer->open(mode == store ? (QIODevice::WriteOnly | QIODevice::Append)
                                      : QIODevice::ReadOnly);
    m_device = m_ownedBuffer.get();
    Init(bufferSize);
}

// The bytes are copied into m_ownedBytes, so the caller may release its memory once the
// constructor returns.
CArchive::CArchive(const void* data, std::size_t size, int bufferSize)
    : m_mode(load), m_ownedBytes(static_cast<const char*>(data), qsizetype(size))
{
    m_ownedBuffer = std::make_unique<QBuffer>(&m_ownedBytes);
    m_ownedBuffer->open(QIODevice::ReadOnly);
    m_device = m_ownedBuffer.get();
    Init(bufferSize);
}

CArchive::~CArchive()
{
    if (!m_closed && m_mode == store) {
        // An exception must not leave a destructor, so a failed last write goes unreported here.
        // Call Close first to learn of it.
        try {
            Flush();
        } catch (...) {
        }
    }
}

void CArchive::Init(int bufferSize)
{
    m_buf.resize(std::size_t(std::max(bufferSize, kMinBufferSize)));
    m_loadArray.reserve(16);
    // With slot 0 taken, an entry's position in m_loadArray equals the index that NextIndex gives
    // it.
    m_loadArray.push_back({}); // index 0: the null object
}

int CArchive::GetFileVersion() const
{
    return m_pDocument ? m_pDocument->GetFileVersion() : kCurrentFileVersion;
}

void CArchive::ThrowError(int cause) const
{
    throw CArchiveException(cause, m_fileName);
}

void CArchive::CheckOpen() const
{
    if (m_closed || !m_device)
        ThrowError(CArchiveException::genericError);
}

void CArchive::CheckLoading() const
{
    CheckOpen();
    if (m_mode != load)
        ThrowError(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const
{
    CheckOpen();
    if (m_mode != store)
        ThrowError(CArchiveException::readOnly);
}

// ---- device and buffer ----------------------------------------------------------------------

void CArchive::WriteToDevice(const void* data, std::size_t n)
{
    const char* p = static_cast<const char*>(data);
    // A device may take fewer bytes than offered, so the loop goes on with the rest. A result of 0
    // counts as failure, since otherwise the loop might never end.
    while (n > 0) {
        errno = 0;
        qint64 w = m_device->write(p, qint64(n));
        if (w <= 0)
            ThrowDeviceError(CFileException::hardIO);
        p += w;
        n -= std::size_t(w);
    }
}

// Callers clear errno just before the device call, so that a value left by some earlier call is
// not reported as the cause. If it is still 0, the fallback is used.
void CArchive::ThrowDeviceError(int fallback) const
{
    throw CFileException(errno ? FileErrorCause(errno) : fallback, m_fileName);
}

// Overwrites bytes already stored, such as a size known only later, and then returns to the end.
// The flush comes first because the device position matches the archive's only when the buffer is
// empty.
void CArchive::WriteAt(qint64 at, const void* data, std::size_t n)
{
    CheckStoring();
    Flush();
    const qint64 end = m_device->pos();
    errno = 0;
    if (!m_device->seek(at))
        ThrowDeviceError(CFileException::badSeek);
    WriteToDevice(data, n);
    errno = 0;
    if (!m_device->seek(end))
        ThrowDeviceError(CFileException::badSeek);
}

void CArchive::Flush()
{
    CheckOpen();
    if (m_mode == store) {
        if (m_cur > 0) {
            std::size_t n = m_cur;
            // Emptied before the write: if the device fails, the destructor's Flush finds nothing
            // and does not write the same bytes a second time.
            m_cur = 0;
            WriteToDevice(m_buf.data(), n);
        }
    } else {
        // Give the unread bytes back to the device, so that its position is the archive's.
        std::size_t unread = m_end - m_cur;
        // With 4096 bytes buffered from offset 0 and 100 consumed, 3996 are unread, and the device
        // goes back from 4096 to 100.
        if (unread > 0 && !m_device->isSequential()) {
            if (!m_device->seek(m_device->pos() - qint64(unread)))
                throw CFileException(CFileException::badSeek, m_fileName);
        }
        m_cur = m_end = 0;
    }
}

void CArchive::Close()
{
    if (m_closed)
        return;
    // If this flush throws, the archive stays open. A loading archive is not flushed, so the
    // device stays where the last buffer fill left it.
    if (m_mode == store)
        Flush();
    m_closed = true;
}

// Closes without flushing. The destructor then skips its flush too, so bytes still in the buffer
// are dropped.
void CArchive::Abort()
{
    m_closed = true;
}

// Returns -1 when the amount can't be known. Otherwise it adds the unread buffer to what the
// device has left: 50 unread bytes, size 1000 and position 600 give 450.
qint64 CArchive::BytesRemaining() const
{
    if (m_mode != load || !m_device || m_device->isSequential())
        return -1;
    // A file's size is asked of the system once: loading a record store checks every string.
    if (m_nDeviceSize < 0)
        m_nDeviceSize = m_device->size();
    return qint64(m_end - m_cur) + std::max<qint64>(0, m_nDeviceSize - m_device->pos());
}

// Lets a stored length be refused before memory is reserved for it. An unknown remainder passes,
// and the later read then finds the end itself.
void CArchive::CheckRemaining(std::uint64_t bytes)
{
    qint64 left = BytesRemaining();
    if (left >= 0 && bytes > std::uint64_t(left))
        ThrowError(CArchiveException::endOfFile);
}

// May return with fewer than `need` bytes if the data ends; Need and Read each check what arrived.
// It asks the device for as much as the buffer can hold but stops once `need` is met.
void CArchive::FillBuffer(std::size_t need)
{
    // Move what is left to the front, then read until `need` bytes are there or the file ends.
    std::size_t have = m_end - m_cur;
    if (have > 0 && m_cur > 0)
        std::memmove(m_buf.data(), m_buf.data() + m_cur, have);
    m_cur = 0;
    m_end = have;
    if (need > m_buf.size())
        m_buf.resize(need);
    while (m_end < need) {
        qint64 r = m_device->read(reinterpret_cast<char*>(m_buf.data() + m_end),
                                  qint64(m_buf.size() - m_end));
        if (r < 0)
            throw CFileException(CFileException::hardIO, m_fileName);
        if (r == 0)
            break;
        m_end += std::size_t(r);
    }
}

// Afterwards at least n bytes lie in one piece at m_cur, so the caller can copy them without
// checking again.
void CArchive::Need(std::size_t n)
{
    if (m_end - m_cur >= n)
        return;
    FillBuffer(n);
    if (m_end - m_cur < n)
        ThrowError(CArchiveException::endOfFile);
}

void CArchive::Room(std::size_t n)
{
    if (m_buf.size() - m_cur < n)
        Flush();
}

// Returns fewer bytes than asked for only when the data ends; ReadExact turns that into an
// exception.
UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    BYTE* out = static_cast<BYTE*>(buffer);
    std::size_t done = 0;
    // What the buffer holds first.
    std::size_t take = std::min<std::size_t>(count, m_end - m_cur);
    if (take > 0) {
        std::memcpy(out, m_buf.data() + m_cur, take);
        m_cur += take;
        done = take;
    }
    if (done == count)
        return count;
    // The rest: large remainders straight from the device, small ones through the buffer.
    if (count - done >= m_buf.size()) {
        while (done < count) {
            qint64 r = m_device->read(reinterpret_cast<char*>(out + done), qint64(count - done));
            if (r < 0)
                throw CFileException(CFileException::hardIO, m_fileName);
            if (r == 0)
                break;
            done += std::size_t(r);
        }
        return UINT(done);
    }
    FillBuffer(count - done);
    take = std::min<std::size_t>(count - done, m_end - m_cur);
    std::memcpy(out + done, m_buf.data() + m_cur, take);
    m_cur += take;
    return UINT(done + take);
}

void CArchive::ReadExact(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        ThrowError(CArchiveException::endOfFile);
}

// With a 4096-byte buffer holding 4000, a write of 9000 puts 96 in the buffer and flushes it,
// sends 8192 directly and keeps 712 for later.
void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    if (count == 0)
        return; // an empty block may come with no buffer at all
    const BYTE* in = static_cast<const BYTE*>(buffer);
    std::size_t left = count;
    // Fill the buffer.
    std::size_t take = std::min(left, m_buf.size() - m_cur);
    std::memcpy(m_buf.data() + m_cur, in, take);
    m_cur += take;
    in += take;
    left -= take;
    if (left == 0)
        return;
    Flush();
    // Whole multiples of the buffer size go to the device directly.
    std::size_t direct = left - left % m_buf.size();
    if (direct > 0) {
        WriteToDevice(in, direct);
        in += direct;
        left -= direct;
    }
    std::memcpy(m_buf.data(), in, left);
    m_cur = left;
}

// ---- fixed-width values ---------------------------------------------------------------------

template <class T>
void CArchive::PutRaw(T v)
{
    // The value is copied bytewise because its place in the buffer need not be aligned for its
    // type.
    CheckStoring();
    Room(sizeof(T));
    T le = qToLittleEndian(v);
    std::memcpy(m_buf.data() + m_cur, &le, sizeof(T));
    m_cur += sizeof(T);
}

template <class T>
T CArchive::GetRaw()
{
    CheckLoading();
    Need(sizeof(T));
    T le;
    std::memcpy(&le, m_buf.data() + m_cur, sizeof(T));
    m_cur += sizeof(T);
    return qFromLittleEndian(le);
}

CArchive& CArchive::operator<<(BYTE v)
{
    PutRaw<std::uint8_t>(v);
    return *this;
}
CArchive& CArchive::operator<<(char v)
{
    PutRaw<std::uint8_t>(std::uint8_t(v));
    return *this;
}
CArchive& CArchive::operator<<(WORD v)
{
    PutRaw<std::uint16_t>(v);
    return *this;
}
CArchive& CArchive::operator<<(short v)
{
    PutRaw<std::uint16_t>(std::uint16_t(v));
    return *this;
}
CArchive& CArchive::operator<<(int v)
{
    PutRaw<std::uint32_t>(std::uint32_t(v));
    return *this;
}
CArchive& CArchive::operator<<(DWORD v)
{
    PutRaw<std::uint32_t>(v);
    return *this;
}

CArchive& CArchive::operator<<(float v)
{
    std::uint32_t bits;
    // The bit pattern travels as an integer, so the same byte-order conversion serves
    // floating-point values and the exact value survives.
    std::memcpy(&bits, &v, sizeof bits);
    PutRaw(bits);
    return *this;
}

CArchive& CArchive::operator<<(double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutRaw(bits);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& v)
{
    v = GetRaw<std::uint8_t>();
    return *this;
}
CArchive& CArchive::operator>>(char& v)
{
    v = char(GetRaw<std::uint8_t>());
    return *this;
}
CArchive& CArchive::operator>>(WORD& v)
{
    v = GetRaw<std::uint16_t>();
    return *this;
}
CArchive& CArchive::operator>>(short& v)
{
    v = short(GetRaw<std::uint16_t>());
    return *this;
}
CArchive& CArchive::operator>>(int& v)
{
    v = int(GetRaw<std::uint32_t>());
    return *this;
}
CArchive& CArchive::operator>>(DWORD& v)
{
    v = GetRaw<std::uint32_t>();
    return *this;
}

CArchive& CArchive::operator>>(float& v)
{
    std::uint32_t bits = GetRaw<std::uint32_t>();
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    std::uint64_t bits = GetRaw<std::uint64_t>();
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

// ---- strings --------------------------------------------------------------------------------

CArchive& CArchive::operator<<(const std::string& s)
{
    CheckStoring();
    const std::uint64_t len = s.size();
    // Length 254 is stored as FE, 255 as FF FF 00, and 65534 as FF FF FF FE FF 00 00. The two-byte
    // form stops at 0xFFFD because 0xFFFE there marks a wide string and 0xFFFF announces four more
    // bytes.
    if (len < 0xFF) {
        *this << BYTE(len);
    } else if (len < 0xFFFE) {
        *this << BYTE(0xFF) << WORD(len);
    } else {
        // Checked before the prefix is written, so a refused string leaves nothing in the archive.
        if (len > 0xFFFFFFFEu)
            throw CNotSupportedException();
        *this << BYTE(0xFF) << WORD(0xFFFF) << DWORD(len);
    }
    if (len > 0)
        Write(s.data(), UINT(len));
    return *this;
}

CArchive& CArchive::operator<<(const char* s)
{
    return *this << std::string(s ? s : "");
}

// Gives the length in characters, which for a wide string are two bytes each. FF FE FF 05 sets
// `wide` and returns 5: the marker is followed by a complete prefix of its own, read by one
// recursive call.
std::uint64_t CArchive::ReadStringLength(bool allowWide, bool* wide)
{
    BYTE b = 0;
    *this >> b;
    if (b < 0xFF)
        return b;
    WORD w = 0;
    *this >> w;
    if (w == kWideMarker) {
        if (!allowWide) // a second wide marker inside a wide prefix
            ThrowError(CArchiveException::genericError);
        *wide = true;
        return ReadStringLength(false, wide);
    }
    if (w < 0xFFFF)
        return w;
    DWORD d = 0;
    *this >> d;
    return d;
}

CArchive& CArchive::operator>>(std::string& s)
{
    CheckLoading();
    bool wide = false;
    const std::uint64_t len = ReadStringLength(true, &wide);
    // Computed in 64 bits, since doubling the largest four-byte length would overflow 32.
    const std::uint64_t bytes = wide ? len * 2 : len;
    CheckRemaining(bytes);
    // Read in pieces, so that a sequential device whose data ends early never makes the string
    // grow beyond what was really there.
    std::string raw;
    std::uint64_t done = 0;
    while (done < bytes) {
        std::size_t n = std::size_t(std::min<std::uint64_t>(kStringChunk, bytes - done));
        raw.resize(std::size_t(done) + n);
        ReadExact(raw.data() + done, UINT(n));
        done += n;
    }
    if (!wide) {
        // The target is assigned only after all bytes have arrived, so a failed read leaves it
        // unchanged. Narrow text is kept byte for byte.
        s = std::move(raw);
        return *this;
    }
    std::u16string units(std::size_t(len), u'\0');
    // The units are stored low byte first. The BYTE casts keep a negative char from spreading its
    // sign into the other half.
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(BYTE(raw[2 * i]) | (BYTE(raw[2 * i + 1]) << 8));
    s = cp932::FromQString(QString::fromUtf16(units.data(), qsizetype(units.size())));
    return *this;
}

std::string CArchive::ReadString()
{
    std::string s;
    *this >> s;
    return s;
}

void CArchive::WriteStringList(const std::vector<std::string>& list)
{
    WriteCount(DWORD(list.size()));
    for (const std::string& s : list)
        *this << s;
}

// Strings are added after those already in the list, and on failure the ones read so far remain.
void CArchive::ReadStringList(std::vector<std::string>& list)
{
    DWORD n = ReadCount();
    for (DWORD i = 0; i < n; ++i)
        list.push_back(ReadString());
}

// ---- counts ---------------------------------------------------------------------------------

void CArchive::WriteCount(DWORD count)
{
    // 65534 still fits the short form FE FF; 65535 is the escape value itself and becomes FF FF FF
    // FF 00 00.
    if (count < 0xFFFF) {
        *this << WORD(count);
    } else {
        *this << WORD(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    DWORD n = w;
    if (w == 0xFFFF)
        *this >> n;
    // Treats each counted item as taking at least one byte, as even an empty string does. A count
    // above the bytes left therefore throws before the caller loops over it.
    CheckRemaining(n);
    return n;
}

// ---- objects and classes --------------------------------------------------------------------

DWORD CArchive::NextIndex()
{
    if (m_nextIndex > kMaxIndex)
        ThrowError(CArchiveException::badIndex);
    return m_nextIndex++;
}

void CArchive::WriteTag(DWORD index, bool classTag)
{
    // Index 5 becomes 0x0005 for an object and 0x8005 for a class. From 0x7FFF on the long form is
    // needed, as that value is the escape: class 40000 is written as 0x7FFF and then 0x80009C40.
    if (index < kBigTag) {
        *this << WORD(classTag ? (kClassTag | index) : index);
    } else {
        *this << kBigTag << DWORD(classTag ? (kBigClassTag | index) : index);
    }
}

// The first mention writes a full record and takes an index; later ones write only a tag. An
// unstorable class is refused before anything is written.
void CArchive::StoreClass(const CRuntimeClass* cls)
{
    if (!cls || cls->m_nSchema == NONSTORABLE_SCHEMA || !cls->m_lpszClassName)
        throw CNotSupportedException();
    auto it = m_storeMap.find(cls);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, true);
        return;
    }
    const std::size_t nameLen = std::strlen(cls->m_lpszClassName);
    *this << kNewClassTag << WORD(cls->m_nSchema & 0xFFFF) << WORD(nameLen);
    Write(cls->m_lpszClassName, UINT(nameLen));
    m_storeMap.emplace(cls, NextIndex());
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    CheckStoring();
    StoreClass(cls);
}

void CArchive::WriteObject(const CObject* obj)
{
    CheckStoring();
    if (!obj) {
        *this << kNullTag;
        return;
    }
    // Objects are recognised by address, so each must stay alive while storing goes on. Another
    // object created at a freed address would be written as a reference to the old one.
    auto it = m_storeMap.find(obj);
    if (it != m_storeMap.end()) {
        WriteTag(it->second, false);
        return;
    }
    StoreClass(obj->GetRuntimeClass());
    // Registered before Serialize, so an object that refers back to itself, directly or through
    // others, is written as a tag instead of recursing without end.
    m_storeMap.emplace(obj, NextIndex());
    const_cast<CObject*>(obj)->Serialize(*this);
}

// Expects a tag already known to mean a class, and bigTag read if the tag was kBigTag. `schema`
// receives the number stored in the archive, which may differ from the program's.
const CRuntimeClass* CArchive::LoadClassAfterTag(WORD tag, DWORD bigTag, UINT* schema)
{
    // 0xFFFF also has the class bit set, so it must be recognised before the tag is decoded as an
    // index.
    if (tag == kNewClassTag) {
        WORD stored = 0, nameLen = 0;
        *this >> stored >> nameLen;
        if (nameLen >= kMaxClassName)
            ThrowError(CArchiveException::badClass);
        char name[kMaxClassName];
        ReadExact(name, nameLen);
        const CRuntimeClass* cls = CRuntimeClass::FromName(std::string_view(name, nameLen));
        if (!cls)
            ThrowError(CArchiveException::badClass);
        if (cls->m_nSchema == NONSTORABLE_SCHEMA)
            throw CNotSupportedException();
        const DWORD index = NextIndex();
        m_loadArray.push_back({cls, nullptr});
        Q_ASSERT(index + 1 == m_loadArray.size());
        if (stored != cls->GetSchemaNumber()) {
            if (!cls->IsVersionable())
                ThrowError(CArchiveException::badSchema);
            // Kept because later tags for this class carry no schema; without the entry they would
            // report the program's number.
            m_storedSchemas[cls] = stored;
        }
        *schema = stored;
        return cls;
    }
    const DWORD index = tag == kBigTag ? (bigTag & ~kBigClassTag) : DWORD(tag & ~kClassTag);
    // A slot holds either a class or an object, so an index that leads to an object is refused
    // here.
    if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].cls)
        ThrowError(CArchiveException::badIndex);
    const CRuntimeClass* cls = m_loadArray[index].cls;
    auto it = m_storedSchemas.find(cls);
    *schema = it != m_storedSchemas.end() ? it->second : cls->GetSchemaNumber();
    return cls;
}

// Reads what WriteClass stored. An object tag, the null tag included, throws badIndex; both
// parameters may be null.
const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* required, UINT* schema)
{
    CheckLoading();
    WORD tag = 0;
    DWORD big = 0;
    *this >> tag;
    if (tag == kBigTag)
        *this >> big;
    const bool isClass = tag == kBigTag ? (big & kBigClassTag) != 0 : (tag & kClassTag) != 0;
    if (!isClass)
        ThrowError(CArchiveException::badIndex);
    UINT s = 0;
    const CRuntimeClass* cls = LoadClassAfterTag(tag, big, &s);
    if (required && !cls->IsDerivedFrom(required))
        ThrowError(CArchiveException::badClass);
    if (schema)
        *schema = s;
    return cls;
}

// Returns null for a stored null, and the same pointer each time one object is referred to, so the
// caller must not delete it once per reference.
CObject* CArchive::ReadObject(const CRuntimeClass* required)
{
    CheckLoading();
    WORD tag = 0;
    DWORD big = 0;
    *this >> tag;
    if (tag == kBigTag)
        *this >> big;
    const bool isClass = tag == kBigTag ? (big & kBigClassTag) != 0 : (tag & kClassTag) != 0;

    if (!isClass) {
        const DWORD index = tag == kBigTag ? big : tag;
        if (index == 0)
            return nullptr;
        if (index >= m_loadArray.size() || !m_loadArray[index].obj)
            ThrowError(CArchiveException::badIndex);
        CObject* obj = m_loadArray[index].obj;
        if (required && !obj->IsKindOf(required))
            ThrowError(CArchiveException::badClass);
        return obj;
    }

    UINT schema = 0;
    const CRuntimeClass* cls = LoadClassAfterTag(tag, big, &schema);
    if (required && !cls->IsDerivedFrom(required))
        ThrowError(CArchiveException::badClass);

    CObject* obj = nullptr;
    try {
        obj = cls->CreateObject();
    } catch (const std::bad_alloc&) {
        throw CMemoryException();
    }
    if (!obj)
        throw CMemoryException();
    // The new object is in no table yet, so it has to be deleted here if no index can be given.
    const DWORD index = [&] {
        try {
            return NextIndex();
        } catch (...) {
            delete obj;
            throw;
        }
    }();
    // Entered before Serialize, matching WriteObject, so references back to this object from its
    // own contents resolve.
    m_loadArray.push_back({nullptr, obj});
    Q_ASSERT(index + 1 == m_loadArray.size());

    // Objects read within Serialize set their own schema, so the outer one is put back once each
    // is complete.
    const UINT saved = m_objectSchema;
    m_objectSchema = schema;
    try {
        obj->Serialize(*this);
    } catch (...) {
        // The slot is cleared with the object, so a later reference throws badIndex instead of
        // returning a deleted pointer.
        m_loadArray[index].obj = nullptr;
        delete obj;
        throw;
    }
    m_objectSchema = saved;
    return obj;
}

// Works once per object: the first call in Serialize gets the stored schema, and a second gets
// kNoSchema.
UINT CArchive::GetObjectSchema()
{
    const UINT s = m_objectSchema;
    m_objectSchema = kNoSchema;
    return s;
}
