/*
 * Decodes little-endian values from a byte block and builds the WMF and EMF header readers and
 * record walkers on top of them. A walker's constructor reads and judges the header; a rejected
 * header marks the walk as finished, so Next answers false at once. Otherwise Next decodes the
 * record head at m_pos, hands out sub-readers over the caller's bytes and advances by the record's
 * stated size. The bytes are not copied, so the block must outlive the walker and the records
 * taken from it.
 */
#include "MetafileReader.h"

#include <cstring>

namespace metafile {

BYTE ByteReader::U8(std::size_t offset) const
{
    if (!Has(offset, 1)) {
        m_fault = true;
        return 0;
    }
    return m_data[offset];
}

WORD ByteReader::U16(std::size_t offset) const
{
    if (!Has(offset, 2)) {
        m_fault = true;
        return 0;
    }
    return WORD(m_data[offset] | (m_data[offset + 1] << 8));
}

DWORD ByteReader::U32(std::size_t offset) const
{
    if (!Has(offset, 4)) {
        m_fault = true;
        return 0;
    }
    // Each byte is widened to DWORD before its shift. Left as BYTE it would promote to int, and a
    // top byte of 0x80 or more shifted by 24 would reach the sign bit. Bytes 78 56 34 12 give
    // 0x12345678.
    return DWORD(m_data[offset]) | (DWORD(m_data[offset + 1]) << 8) |
        (DWORD(m_data[offset + 2]) << 16) | (DWORD(m_data[offset + 3]) << 24);
}

float ByteReader::F32(std::size_t offset) const
{
    const DWORD bits = U32(offset);
    float f;
    // Copying the bits avoids an aliasing violation; a read that failed left zero bits, which give
    // 0.0f.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

const BYTE* ByteReader::Bytes(std::size_t offset, std::size_t n) const
{
    if (!Has(offset, n)) {
        m_fault = true;
        return nullptr;
    }
    return m_data + offset;
}

ByteReader ByteReader::Sub(std::size_t offset, std::size_t n) const
{
    if (!Has(offset, n)) {
        m_fault = true;
        // Both readers are marked, so a handler that receives only the sub-span still sees the
        // failure. Faults raised later inside a sub-span stay there and do not reach this reader.
        ByteReader bad;
        bad.m_fault = true;
        return bad;
    }
    return ByteReader(m_data + offset, n);
}

// ---- Windows metafiles ----------------------------------------------------------------------

bool ReadPlaceableHeader(const BYTE* data, std::size_t size, PlaceableHeader& header)
{
    const ByteReader r(data, size);
    // Nothing is written to header until both tests pass, so a false answer leaves the caller's
    // values as they were.
    if (!r.Has(0, kPlaceableHeaderSize) || r.U32(0) != kPlaceableKey)
        return false;
    header.handle = r.U16(4);
    header.left = r.S16(6);
    header.top = r.S16(8);
    header.right = r.S16(10);
    header.bottom = r.S16(12);
    header.unitsPerInch = r.U16(14);
    header.reserved = r.U32(16);
    header.checksum = r.U16(20);
    return true;
}

bool ReadWmfHeader(const BYTE* data, std::size_t size, WmfHeader& header)
{
    const ByteReader r(data, size);
    if (!r.Has(0, kWmfHeaderSize))
        return false;
    header.type = r.U16(0);
    header.headerWords = r.U16(2);
    header.version = r.U16(4);
    header.sizeWords = r.U32(6);
    header.objectCount = r.U16(10);
    header.maxRecordWords = r.U32(12);
    header.members = r.U16(16);
    return true;
}

bool IsValidWmfHeader(const WmfHeader& header)
{
    return (header.type == 1 || header.type == 2) &&
        (header.version == 0x100 || header.version == 0x300) &&
        header.headerWords >= kWmfHeaderSize / 2 &&
        std::uint64_t(header.sizeWords) >= header.headerWords;
}

WmfRecordWalker::WmfRecordWalker(const BYTE* data, std::size_t size) : m_block(data, size)
{
    m_headerOk = ReadWmfHeader(data, size, m_header) && IsValidWmfHeader(m_header) &&
        m_block.Has(0, std::size_t(m_header.headerWords) * 2);
    // The walk starts after the stated header size, so a longer header is skipped whole: 9 words
    // give offset 18, 12 words give 24.
    m_pos = m_headerOk ? std::size_t(m_header.headerWords) * 2 : size;
    m_done = !m_headerOk;
}

bool WmfRecordWalker::Next(WmfRecord& record)
{
    if (m_done)
        return false;
    if (!m_block.Has(m_pos, 6)) {
        // A block that ends without the end record: stop quietly when nothing is left,
        // else the trailing bytes are a record that does not fit.
        m_broken = m_pos != m_block.Size();
        m_done = true;
        return false;
    }
    const std::uint64_t words = m_block.U32(m_pos);
    const WORD function = m_block.U16(m_pos + 4);
    // The size counts the 3-word head too. Refusing less than 3 keeps bytes - 6 from wrapping and
    // makes m_pos move forward on each record; doubling in 64 bits cannot overflow. The end record
    // passes through this test as well, so one with a bad size counts as broken.
    if (words < 3 || words * 2 > m_block.Size() - m_pos) {
        m_broken = true;
        m_done = true;
        return false;
    }
    if (function == 0) { // the end record
        m_done = true;
        return false;
    }
    const std::size_t bytes = std::size_t(words) * 2;
    record.function = function;
    record.params = m_block.Sub(m_pos + 6, bytes - 6);
    m_pos += bytes;
    return true;
}

// ---- Enhanced metafiles ---------------------------------------------------------------------

bool ReadEmfHeader(const BYTE* data, std::size_t size, EmfHeader& header)
{
    const ByteReader r(data, size);
    if (!r.Has(0, kEmfHeaderMinSize) || r.U32(0) != 1)
        return false;
    header.recordSize = r.U32(4);
    header.bounds = {r.S32(8), r.S32(12), r.S32(16), r.S32(20)};
    header.frame = {r.S32(24), r.S32(28), r.S32(32), r.S32(36)};
    header.signature = r.U32(40);
    header.version = r.U32(44);
    header.totalBytes = r.U32(48);
    header.recordCount = r.U32(52);
    header.handleCount = r.U16(56);
    header.deviceSize = {r.S32(72), r.S32(76)};
    header.deviceMillimeters = {r.S32(80), r.S32(84)};
    // The fields are already filled at this point, so a false answer can leave rejected values in
    // header.
    return header.signature == kEmfSignature && header.recordSize >= kEmfHeaderMinSize &&
        header.recordSize % 4 == 0 && header.recordSize <= size &&
        header.totalBytes >= header.recordSize;
}

EmfRecordWalker::EmfRecordWalker(const BYTE* data, std::size_t size) : m_block(data, size)
{
    // m_pos stays 0, so the first record that Next hands out is the header record itself.
    m_headerOk = ReadEmfHeader(data, size, m_header);
    m_done = !m_headerOk;
}

bool EmfRecordWalker::Next(EmfRecord& record)
{
    if (m_done)
        return false;
    if (!m_block.Has(m_pos, 8)) {
        m_broken = m_pos != m_block.Size();
        m_done = true;
        return false;
    }
    const DWORD type = m_block.U32(m_pos);
    const DWORD size = m_block.U32(m_pos + 4);
    // Comparing with the remainder needs no sum that could overflow. A size of exactly 8 passes
    // and gives empty params.
    if (size < 8 || size % 4 != 0 || size > m_block.Size() - m_pos) {
        m_broken = true;
        m_done = true;
        return false;
    }
    if (type == 14) { // the end record
        m_done = true;
        return false;
    }
    record.type = type;
    record.whole = m_block.Sub(m_pos, size);
    record.params = m_block.Sub(m_pos + 8, size - 8);
    m_pos += size;
    return true;
}

} // namespace metafile
