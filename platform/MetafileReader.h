// Reading Windows metafiles (WMF, with or without the placeable header) and enhanced metafiles
// (EMF) out of a block of bytes: header checks and the walk over the records.
//
// Nothing here reads outside the block it is given. Headers are checked before any field is
// used; the record walk checks every record's size against what is left of the block and stops
// at the first record that does not fit; the little-endian readers answer 0 and note the fault
// for any read past the end of the record they read from.
#pragma once

#include "WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace metafile {

// Little-endian reads inside one span of bytes. A read that does not lie wholly inside the span
// answers 0 and sets the fault flag, so a handler may read first and test Ok() once.
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) { }

    const BYTE* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    // True when n bytes from offset lie inside the span.
    bool Has(std::size_t offset, std::size_t n) const
    {
        return offset <= m_size && n <= m_size - offset;
    }
    // True when no read so far went outside the span.
    bool Ok() const { return !m_fault; }

    BYTE U8(std::size_t offset) const;
    WORD U16(std::size_t offset) const;
    std::int16_t S16(std::size_t offset) const { return std::int16_t(U16(offset)); }
    DWORD U32(std::size_t offset) const;
    std::int32_t S32(std::size_t offset) const { return std::int32_t(U32(offset)); }
    float F32(std::size_t offset) const;
    // Pointer to n bytes at offset, or null (and the fault flag) when they do not fit.
    const BYTE* Bytes(std::size_t offset, std::size_t n) const;
    // The sub-span of n bytes at offset; an empty reader with the fault flag when it does not fit.
    ByteReader Sub(std::size_t offset, std::size_t n) const;

private:
    const BYTE* m_data = nullptr;
    std::size_t m_size = 0;
    mutable bool m_fault = false;
};

// ---- Windows metafiles ----------------------------------------------------------------------

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;

// The 22-byte placeable header that may precede a Windows metafile.
struct PlaceableHeader {
    WORD handle = 0;
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    WORD unitsPerInch = 0;
    DWORD reserved = 0;
    WORD checksum = 0;
};

// The 18-byte header at the start of a Windows metafile.
struct WmfHeader {
    WORD type = 0;        // 1 in memory, 2 on disk
    WORD headerWords = 0; // header size in 16-bit words (9)
    WORD version = 0;     // 0x100 or 0x300
    DWORD sizeWords = 0;  // whole metafile in 16-bit words
    WORD objectCount = 0; // slots of the object table
    DWORD maxRecordWords = 0;
    WORD members = 0;
};

// True when the block starts with the placeable key; fills header.
bool ReadPlaceableHeader(const BYTE* data, std::size_t size, PlaceableHeader& header);
// Reads the 18 header bytes without judging them; false when fewer than 18 bytes are there.
bool ReadWmfHeader(const BYTE* data, std::size_t size, WmfHeader& header);
// True for a header a player accepts: type 1 or 2, version 0x100 or 0x300, a header size of at
// least 9 words, a stated size that holds at least the header.
bool IsValidWmfHeader(const WmfHeader& header);

// One record of a Windows metafile: its function number and the parameter bytes after the
// 6-byte record head.
struct WmfRecord {
    WORD function = 0;
    ByteReader params;
};

// Walks the records of a Windows metafile (the block starting at the 18-byte header, without
// the placeable header). Next answers false at the end record, at the end of the block, or at
// the first record whose stated size is below 3 words or does not fit in what is left.
class WmfRecordWalker {
public:
    WmfRecordWalker(const BYTE* data, std::size_t size);
    bool HeaderOk() const { return m_headerOk; }
    const WmfHeader& Header() const { return m_header; }
    bool Next(WmfRecord& record);
    // True when the walk ended at a record that did not fit (not at the end record).
    bool Broken() const { return m_broken; }

private:
    ByteReader m_block;
    WmfHeader m_header;
    std::size_t m_pos = 0;
    bool m_headerOk = false;
    bool m_done = false;
    bool m_broken = false;
};

// ---- Enhanced metafiles ---------------------------------------------------------------------

constexpr DWORD kEmfSignature = 0x464D4520; // " EMF"
constexpr std::size_t kEmfHeaderMinSize = 88;

struct EmfHeader {
    DWORD recordSize = 0; // bytes of the header record
    RECT bounds;          // device units of the reference device, inclusive
    RECT frame;           // hundredths of a millimetre, inclusive
    DWORD signature = 0;
    DWORD version = 0;
    DWORD totalBytes = 0;
    DWORD recordCount = 0;
    WORD handleCount = 0;
    SIZE deviceSize; // reference device in pixels
    SIZE deviceMillimeters;
};

// Reads and checks the header record: type 1, the signature, a record size of at least 88 bytes
// that fits in the block, a total size that holds the header. The version is not judged.
bool ReadEmfHeader(const BYTE* data, std::size_t size, EmfHeader& header);

struct EmfRecord {
    DWORD type = 0;
    ByteReader params; // the bytes after the 8-byte record head
    ByteReader whole;  // the whole record (offsets inside records count from its start)
};

// Walks the records of an enhanced metafile from the header on. Next answers false at the end
// record, at the end of the block, or at the first record whose size is below 8, not a multiple
// of 4, or larger than what is left.
class EmfRecordWalker {
public:
    EmfRecordWalker(const BYTE* data, std::size_t size);
    bool HeaderOk() const { return m_headerOk; }
    const EmfHeader& Header() const { return m_header; }
    bool Next(EmfRecord& record);
    bool Broken() const { return m_broken; }

private:
    ByteReader m_block;
    EmfHeader m_header;
    std::size_t m_pos = 0;
    bool m_headerOk = false;
    bool m_done = false;
    bool m_broken = false;
};

} // namespace metafile
