#include "CDIB.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "CTxFile.h"
#include "platform/WaitCursor.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <zlib.h>

QUORVI_IMPLEMENT_SERIAL(CDIB, CObject, 0)

namespace {

constexpr std::size_t kHeaderSize = 40;
constexpr std::size_t kMaxColors = 256;
constexpr std::size_t kStaging = 0x20000;

DWORD Le32(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}
WORD Le16(const BYTE* p)
{
    return WORD(p[0] | (p[1] << 8));
}

bool IsHeldDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
}

// The layout of a packed DIB: where table and pixels start, and how large the rows are.
struct Layout {
    BITMAPINFOHEADER h;
    std::size_t colors = 0; // table entries
    std::size_t masks = 0;  // bytes of bit-field masks after the header
    std::size_t table = 0;  // offset of the colour table
    std::size_t bits = 0;   // offset of the pixels
    std::int64_t stride = 0;
    std::int64_t rows = 0;  // |height|
    std::uint64_t need = 0; // header + masks + table + rows
};

// Parses and checks the header of a packed DIB of any depth; false when it does not add up.
bool ParseLayout(const BYTE* block, std::size_t size, Layout& l)
{
    if (!block || size < kHeaderSize)
        return false;
    l.h = ReadInfoHeader(block);
    if (l.h.biSize != kHeaderSize)
        return false;
    if (l.h.biWidth < 1 || l.h.biWidth > CDIB::kMaxDibSide)
        return false;
    if (l.h.biHeight == 0 || l.h.biHeight < -CDIB::kMaxDibSide || l.h.biHeight > CDIB::kMaxDibSide)
        return false;
    l.colors = DibNumColors(l.h);
    if (l.colors > kMaxColors)
        return false;
    l.masks = l.h.biCompression == BI_BITFIELDS ? 12 : 0;
    l.table = kHeaderSize + l.masks;
    l.bits = l.table + 4 * l.colors;
    l.stride = DibStride(l.h.biWidth, l.h.biBitCount);
    l.rows = std::abs(std::int64_t(l.h.biHeight));
    l.need = std::uint64_t(l.bits) + std::uint64_t(l.stride) * std::uint64_t(l.rows);
    return l.stride > 0 && l.need <= size && l.need <= CGlobalMem::kMaxSize;
}

// Turns the rows of a top-down bitmap into bottom-up order, in place.
void FlipRows(BYTE* bits, std::size_t stride, std::size_t rows)
{
    std::vector<BYTE> tmp(stride);
    for (std::size_t a = 0, b = rows ? rows - 1 : 0; a < b; ++a, --b) {
        std::memcpy(tmp.data(), bits + a * stride, stride);
        std::memcpy(bits + a * stride, bits + b * stride, stride);
        std::memcpy(bits + b * stride, tmp.data(), stride);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Packed-DIB helpers

DWORD DibNumColors(const BITMAPINFOHEADER& h)
{
    if (h.biClrUsed != 0)
        return h.biClrUsed;
    switch (h.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

DWORD DibNumColors(const void* packedDib)
{
    if (!packedDib)
        return 0;
    return DibNumColors(ReadInfoHeader(static_cast<const BYTE*>(packedDib)));
}

std::size_t CheckPackedDib(const BYTE* block, std::size_t blockSize, bool allowTopDown)
{
    Layout l;
    if (!ParseLayout(block, blockSize, l))
        return 0;
    if (!IsHeldDepth(l.h.biBitCount) || l.h.biCompression != BI_RGB)
        return 0;
    if (l.h.biHeight < 0 && !allowTopDown)
        return 0;
    return std::size_t(l.need);
}

CGlobalMem ConvertDibTo24(const BYTE* block, std::size_t blockSize)
{
    Layout l;
    if (!ParseLayout(block, blockSize, l))
        return {};
    const int bpp = l.h.biBitCount;
    if (bpp != 16 && bpp != 32)
        return {};
    if (l.h.biCompression != BI_RGB && l.h.biCompression != BI_BITFIELDS)
        return {};
    bool is565 = false;
    if (bpp == 16 && l.h.biCompression == BI_BITFIELDS) {
        DWORD red = Le32(block + kHeaderSize);
        if (red == 0xF800)
            is565 = true;
        else if (red != 0x7C00)
            return {};
    }
    const std::int64_t stride24 = DibStride(l.h.biWidth, 24);
    const std::uint64_t outSize =
        kHeaderSize + 4 * l.colors + std::uint64_t(stride24) * std::uint64_t(l.rows);
    if (outSize > CGlobalMem::kMaxSize)
        return {};
    CGlobalMem out = CGlobalMem::Alloc(std::size_t(outSize));
    if (!out)
        return {};
    BITMAPINFOHEADER h = l.h;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(stride24 * l.rows);
    WriteInfoHeader(out.Data(), h);
    std::memcpy(out.Data() + kHeaderSize, block + l.table, 4 * l.colors);
    BYTE* dst = out.Data() + kHeaderSize + 4 * l.colors;
    const BYTE* src = block + l.bits;
    for (std::int64_t y = 0; y < l.rows; ++y) {
        const BYTE* s = src + y * l.stride;
        BYTE* d = dst + y * stride24;
        for (LONG x = 0; x < l.h.biWidth; ++x, d += 3) {
            if (bpp == 32) {
                d[0] = s[4 * x];
                d[1] = s[4 * x + 1];
                d[2] = s[4 * x + 2];
            } else {
                WORD v = Le16(s + 2 * x);
                if (is565) {
                    d[0] = BYTE((v & 0x1F) * 8);
                    d[1] = BYTE(((v >> 5) & 0x3F) * 4);
                    d[2] = BYTE(((v >> 11) & 0x1F) * 8);
                } else {
                    d[0] = BYTE((v & 0x1F) * 8);
                    d[1] = BYTE(((v >> 5) & 0x1F) * 8);
                    d[2] = BYTE(((v >> 10) & 0x1F) * 8);
                }
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Object

CDIB::CDIB() = default;

CDIB::~CDIB()
{
    Free();
}

void CDIB::Free()
{
    m_hDib.Free();
    m_nSize = 0;
    m_nWidth = 0;
    m_nHeight = 0;
    m_nBitCount = 0;
    m_dwReserved = 0;
    m_dAngle = 0.0;
    m_dCos = 1.0;
    m_dSin = 0.0;
    ClearCache();
}

void CDIB::ClearCache()
{
    m_cache[0].Clear();
    m_cache[1].Clear();
}

void CDIB::SetRotationRadians(double angle)
{
    m_dAngle = angle;
    m_dCos = std::cos(angle);
    m_dSin = std::sin(angle);
}

void CDIB::Adopt(CGlobalMem&& block)
{
    BITMAPINFOHEADER h = ReadInfoHeader(block.Data());
    const std::size_t image =
        std::size_t(DibStride(h.biWidth, h.biBitCount)) * std::size_t(h.biHeight);
    h.biSizeImage = DWORD(image);
    WriteInfoHeader(block.Data(), h);
    m_nSize = kHeaderSize + 4 * std::size_t(DibNumColors(h)) + image;
    if (block.Size() > m_nSize)
        block.ReAlloc(m_nSize); // keep exactly the packed DIB
    m_hDib = std::move(block);
    m_nWidth = h.biWidth;
    m_nHeight = h.biHeight;
    m_nBitCount = h.biBitCount;
}

BOOL CDIB::Copy(const CDIB& other)
{
    if (&other == this)
        return 1;
    Free();
    if (other.IsEmpty())
        return 1;
    CGlobalMem copy = CGlobalMem::FromBytes(other.m_hDib.Data(), other.m_nSize);
    if (!copy)
        return 0;
    m_hDib = std::move(copy);
    m_nSize = other.m_nSize;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nBitCount = other.m_nBitCount;
    return 1;
}

int CDIB::SetBits(CGlobalMem& block)
{
    Free();
    if (!block)
        return 1;
    if (block.Size() >= kHeaderSize) {
        const BITMAPINFOHEADER h = ReadInfoHeader(block.Data());
        if (h.biSize == kHeaderSize && h.biWidth >= 1 && h.biHeight != 0 &&
            !PictureSizeAllowed(h.biWidth, std::abs(std::int64_t(h.biHeight))))
            return LOAD_TOOLARGE;
    }
    Layout l;
    if (!ParseLayout(block.Data(), block.Size(), l))
        return 3;
    const int bpp = l.h.biBitCount;
    if (bpp == 16 || bpp == 32) {
        if (l.h.biCompression != BI_RGB && l.h.biCompression != BI_BITFIELDS)
            return 3;
        if (bpp == 16 && l.h.biCompression == BI_BITFIELDS) {
            const DWORD red = Le32(block.Data() + kHeaderSize);
            if (red != 0x7C00 && red != 0xF800)
                return 3;
        }
        CGlobalMem converted = ConvertDibTo24(block.Data(), block.Size());
        if (!converted)
            return 1;
        if (l.h.biHeight < 0) {
            BITMAPINFOHEADER h = ReadInfoHeader(converted.Data());
            const std::size_t stride = std::size_t(DibStride(h.biWidth, 24));
            FlipRows(converted.Data() + kHeaderSize + 4 * l.colors, stride, std::size_t(l.rows));
            h.biHeight = LONG(l.rows);
            WriteInfoHeader(converted.Data(), h);
        }
        block.Free();
        Adopt(std::move(converted));
        return 0;
    }
    if (!IsHeldDepth(bpp) || l.h.biCompression != BI_RGB)
        return 3;
    if (l.h.biHeight < 0) {
        FlipRows(block.Data() + l.bits, std::size_t(l.stride), std::size_t(l.rows));
        BITMAPINFOHEADER h = l.h;
        h.biHeight = LONG(l.rows);
        WriteInfoHeader(block.Data(), h);
    }
    Adopt(std::move(block));
    return 0;
}

CGlobalMem CDIB::Detach()
{
    CGlobalMem block = std::move(m_hDib);
    Free();
    return block;
}

const RGBQUAD* CDIB::GetColorTable() const
{
    return m_hDib ? reinterpret_cast<const RGBQUAD*>(m_hDib.Data() + kHeaderSize) : nullptr;
}

const BYTE* CDIB::GetPixels() const
{
    if (!m_hDib)
        return nullptr;
    return m_hDib.Data() + kHeaderSize + 4 * std::size_t(DibNumColors(m_hDib.Data()));
}

BYTE* CDIB::GetPixels()
{
    return const_cast<BYTE*>(std::as_const(*this).GetPixels());
}

COLORREF CDIB::GetPixelColor(int x, int y) const
{
    if (!m_hDib || x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    const std::size_t stride = std::size_t(DibStride(m_nWidth, m_nBitCount));
    const BYTE* row = GetPixels() + std::size_t(m_nHeight - 1 - y) * stride;
    const DWORD colors = DibNumColors(m_hDib.Data());
    DWORD index = 0;
    switch (m_nBitCount) {
    case 24: {
        const BYTE* p = row + 3 * std::size_t(x);
        return RGB(p[2], p[1], p[0]);
    }
    case 8: index = row[x]; break;
    case 4: index = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4); break;
    case 1: index = (row[x / 8] >> (7 - (x & 7))) & 1; break;
    default: return 0;
    }
    if (index >= colors)
        return 0;
    const RGBQUAD& q = GetColorTable()[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// ---------------------------------------------------------------------------------------------
// .BMP files

int CDIB::LoadBMP(const QString& path)
{
    Free();
    CWaitCursor wait;
    CTxFile file;
    if (!file.OpenNoThrow(path, CTxFile::modeRead | CTxFile::shareExclusive))
        return LOAD_READERROR;
    return ReadBMP(file);
}

namespace {

// Run-length decoding through the file's byte mode into the rows of a bitmap (bottom row
// first). Answers a loader result.
int DecodeRle(CTxFile& file, bool rle4, BYTE* bits, std::size_t stride, LONG width, LONG height)
{
    if (!file.BeginBuffered(0))
        return LOAD_NOMEMORY;
    LONG x = 0;
    LONG y = 0;
    auto put = [&](int value) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            BYTE* row = bits + std::size_t(y) * stride;
            if (rle4) {
                BYTE& b = row[x / 2];
                b = (x & 1) ? BYTE((b & 0xF0) | (value & 0x0F)) : BYTE((b & 0x0F) | (value << 4));
            } else {
                row[x] = BYTE(value);
            }
        }
        ++x;
    };
    int result = LOAD_READERROR; // the file ended before the end of the bitmap
    for (;;) {
        int count = file.GetByte();
        int value = file.GetByte();
        if (count < 0 || value < 0)
            break;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(rle4 ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            continue;
        }
        if (value == 0) { // end of row
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            result = LOAD_OK;
            break;
        } else if (value == 2) { // move
            int right = file.GetByte();
            int down = file.GetByte();
            if (right < 0 || down < 0)
                break;
            x += right;
            y += down;
        } else { // literal run of `value` pixels
            const int bytes = rle4 ? ((value + 3) / 4) * 2 : value + (value & 1);
            bool ended = false;
            for (int i = 0; i < bytes; ++i) {
                int b = file.GetByte();
                if (b < 0) {
                    ended = true;
                    break;
                }
                if (rle4) {
                    if (2 * i < value)
                        put(b >> 4);
                    if (2 * i + 1 < value)
                        put(b & 0x0F);
                } else if (i < value) {
                    put(b);
                }
            }
            if (ended)
                break;
        }
        if (y > height) // nothing more can be written; keep reading for the end mark
            y = height;
    }
    file.EndBuffered();
    return result;
}

} // namespace

int CDIB::ReadBMP(CTxFile& file)
{
    Free();
    const std::int64_t start = file.GetPosition();
    if (start < 0)
        return LOAD_READERROR;

    BYTE fh[kBitmapFileHeaderSize];
    if (file.ReadNoThrow(fh, sizeof fh) < sizeof fh)
        return LOAD_READERROR;
    if (Le16(fh) != 0x4D42)
        return LOAD_NOTKIND;
    const DWORD offBits = Le32(fh + 10);

    // The information header: 40 bytes, or the 12-byte core form.
    BYTE ih[kHeaderSize] = {};
    const UINT got = file.ReadNoThrow(ih, sizeof ih);
    if (got < 4)
        return LOAD_READERROR;
    const DWORD headerSize = Le32(ih);
    BITMAPINFOHEADER h;
    bool core = false;
    if (headerSize == kBitmapCoreHeaderSize) {
        if (got < kBitmapCoreHeaderSize)
            return LOAD_READERROR;
        core = true;
        h.biWidth = Le16(ih + 4);
        h.biHeight = Le16(ih + 6);
        h.biPlanes = Le16(ih + 8);
        h.biBitCount = Le16(ih + 10);
        h.biCompression = BI_RGB;
        // Give back what was read beyond the core header.
        try {
            file.Seek(-std::int64_t(got - kBitmapCoreHeaderSize), CTxFile::current);
        } catch (...) {
            return LOAD_READERROR;
        }
    } else if (headerSize == kHeaderSize) {
        if (got < kHeaderSize)
            return LOAD_READERROR;
        h = ReadInfoHeader(ih);
    } else {
        return LOAD_NOTKIND;
    }
    if (h.biCompression > BI_BITFIELDS)
        return LOAD_NOTKIND;

    // Sizes that cannot be held, or header fields that contradict each other: bad format.
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return LOAD_BADFORMAT;
    if (h.biWidth < 1 || h.biHeight == 0)
        return LOAD_BADFORMAT;
    if (!PictureSizeAllowed(h.biWidth, std::abs(std::int64_t(h.biHeight))))
        return LOAD_TOOLARGE;
    if ((h.biCompression == BI_RLE8 && bpp != 8) || (h.biCompression == BI_RLE4 && bpp != 4) ||
        (h.biCompression == BI_BITFIELDS && bpp != 16 && bpp != 32))
        return LOAD_BADFORMAT;
    const bool topDown = h.biHeight < 0;
    if (topDown && (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4))
        return LOAD_BADFORMAT;
    const std::size_t colors = DibNumColors(h);
    if (colors > kMaxColors)
        return LOAD_BADFORMAT;
    const std::int64_t rows = std::abs(std::int64_t(h.biHeight));
    const std::int64_t stride = DibStride(h.biWidth, bpp);
    const std::size_t masks = h.biCompression == BI_BITFIELDS ? 12 : 0;
    const std::uint64_t image = std::uint64_t(stride) * std::uint64_t(rows);
    const std::uint64_t total = kHeaderSize + masks + 4 * colors + image;
    if (total > CGlobalMem::kMaxSize)
        return LOAD_BADFORMAT;

    // Colour masks and colour table.
    BYTE maskBytes[12] = {};
    if (masks && file.ReadNoThrow(maskBytes, 12) < 12)
        return LOAD_READERROR;
    std::vector<BYTE> table(4 * colors);
    if (core) {
        std::vector<BYTE> raw(3 * colors);
        if (colors && file.ReadNoThrow(raw.data(), UINT(raw.size())) < raw.size())
            return LOAD_READERROR;
        for (std::size_t i = 0; i < colors; ++i) {
            table[4 * i] = raw[3 * i];
            table[4 * i + 1] = raw[3 * i + 1];
            table[4 * i + 2] = raw[3 * i + 2];
        }
    } else if (colors && file.ReadNoThrow(table.data(), UINT(table.size())) < table.size()) {
        return LOAD_READERROR;
    }
    if (offBits != 0) {
        try {
            file.Seek(start + std::int64_t(offBits), CTxFile::begin);
        } catch (...) {
            return LOAD_READERROR;
        }
    }

    CGlobalMem block = CGlobalMem::Alloc(std::size_t(total));
    if (!block)
        return LOAD_NOMEMORY;
    BYTE* p = block.Data();
    BITMAPINFOHEADER held = h;
    held.biSize = kHeaderSize;
    held.biHeight = LONG(rows);
    held.biSizeImage = DWORD(image);
    if (held.biCompression == BI_RLE8 || held.biCompression == BI_RLE4)
        held.biCompression = BI_RGB;
    WriteInfoHeader(p, held);
    std::memcpy(p + kHeaderSize, maskBytes, masks);
    if (!table.empty()) // a true-colour bitmap has no colour table
        std::memcpy(p + kHeaderSize + masks, table.data(), table.size());
    BYTE* bits = p + kHeaderSize + masks + table.size();

    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        int r = DecodeRle(file, h.biCompression == BI_RLE4, bits, std::size_t(stride), h.biWidth,
                          LONG(rows));
        if (r != LOAD_OK)
            return r;
    } else {
        std::uint64_t done = 0;
        while (done < image) {
            UINT chunk = UINT(std::min<std::uint64_t>(image - done, 0x40000000u));
            UINT n = file.ReadNoThrow(bits + done, chunk);
            if (n < chunk)
                return LOAD_READERROR;
            done += n;
        }
        if (topDown)
            FlipRows(bits, std::size_t(stride), std::size_t(rows));
    }

    if (bpp == 16 || bpp == 32) {
        CGlobalMem converted = ConvertDibTo24(block.Data(), block.Size());
        if (!converted)
            return LOAD_READERROR;
        block = std::move(converted);
    }
    Adopt(std::move(block));
    return LOAD_OK;
}

// ---------------------------------------------------------------------------------------------
// Stored forms

namespace {

// Checks a stored bitmap against the width and height stored before it; false when it does not
// add up. Depths of 16 and 32 bits and top-down rows are turned into a held form.
bool AcceptStored(CDIB& dib, CGlobalMem& block, int width, int height)
{
    Layout l;
    if (!ParseLayout(block.Data(), block.Size(), l))
        return false;
    if (l.h.biWidth != width || l.rows != std::abs(std::int64_t(height)))
        return false;
    return dib.SetBits(block) == 0;
}

// Reads and drops count bytes of the archive.
void SkipBytes(CArchive& ar, std::uint64_t count)
{
    BYTE buf[4096];
    while (count > 0) {
        UINT n = UINT(std::min<std::uint64_t>(count, sizeof buf));
        ar.ReadExact(buf, n);
        count -= n;
    }
}

// Refuses a stored bitmap larger than the program takes (platform/ImageLoaders.h) before
// anything is allocated for it: a file that holds one was written elsewhere or is damaged.
void CheckStoredSize(CArchive& ar, int width, int height)
{
    if (!PictureSizeAllowed(width, std::abs(std::int64_t(height))))
        ar.ThrowError(CArchiveException::genericError);
}

// Refuses a length that is larger than what remains of the stream.
void CheckRemaining(CArchive& ar, std::uint64_t bytes)
{
    qint64 left = ar.BytesRemaining();
    if (left >= 0 && bytes > std::uint64_t(left))
        ar.ThrowError(CArchiveException::endOfFile);
}

} // namespace

void CDIB::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(m_hDib ? m_nWidth : 0) << int(m_hDib ? m_nHeight : 0)
           << int(m_hDib ? m_nSize : 0);
        if (m_hDib)
            ar.Write(m_hDib.Data(), UINT(m_nSize));
        return;
    }
    Free();
    int width = 0, height = 0, size = 0;
    ar >> width >> height >> size;
    if (size == 0)
        return;
    if (size < 0)
        ar.ThrowError(CArchiveException::genericError);
    CheckRemaining(ar, std::uint64_t(size));
    CheckStoredSize(ar, width, height);
    CGlobalMem block = CGlobalMem::Alloc(std::size_t(size));
    if (!block) { // out of memory: the bitmap stays empty, its bytes are consumed
        SkipBytes(ar, std::uint64_t(size));
        return;
    }
    ar.ReadExact(block.Data(), UINT(size));
    if (!AcceptStored(*this, block, width, height)) {
        Free();
        ar.ThrowError(CArchiveException::genericError);
    }
}

void CDIB::SerializeCompressed(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::size_t size = m_hDib ? m_nSize : 0;
        ar << int(m_hDib ? m_nWidth : 0) << int(m_hDib ? m_nHeight : 0) << int(size);
        QIODevice* dev = ar.GetFile();
        ar.Flush();
        const qint64 p0 = dev->pos();
        ar << int(0);
        ar.Flush();
        const qint64 p1 = dev->pos();

        z_stream z{};
        if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
            throw CArchiveException(CArchiveException::genericError, ar.GetFileName());
        std::vector<BYTE> staging(kStaging);
        static const BYTE kNothing = 0;
        z.next_in = const_cast<Bytef*>(size ? m_hDib.Data() : &kNothing);
        z.avail_in = uInt(size);
        int zr = Z_OK;
        try {
            do {
                z.next_out = staging.data();
                z.avail_out = uInt(staging.size());
                zr = deflate(&z, Z_FINISH);
                const std::size_t produced = staging.size() - z.avail_out;
                if (produced)
                    ar.Write(staging.data(), UINT(produced));
            } while (zr == Z_OK || zr == Z_BUF_ERROR);
        } catch (...) {
            deflateEnd(&z);
            throw;
        }
        deflateEnd(&z);
        if (zr != Z_STREAM_END)
            ar.ThrowError(CArchiveException::genericError);

        ar.Flush();
        const DWORD length = DWORD(dev->pos() - p1);
        const BYTE le[4] = {BYTE(length), BYTE(length >> 8), BYTE(length >> 16),
                            BYTE(length >> 24)};
        ar.WriteAt(p0, le, sizeof le);
        return;
    }

    Free();
    int width = 0, height = 0, size = 0, length = 0;
    ar >> width >> height >> size >> length;
    if (size < 0 || length < 0)
        ar.ThrowError(CArchiveException::genericError);
    CheckRemaining(ar, std::uint64_t(length));
    // A deflate stream expands at most about 1032 to 1: a larger size cannot be honest.
    if (std::uint64_t(size) > std::uint64_t(length) * 1032 + 1024)
        ar.ThrowError(CArchiveException::genericError);
    if (size == 0) {
        SkipBytes(ar, std::uint64_t(length));
        return;
    }
    CheckStoredSize(ar, width, height);
    CGlobalMem block = CGlobalMem::Alloc(std::size_t(size));
    if (!block) {
        SkipBytes(ar, std::uint64_t(length));
        return;
    }

    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        SkipBytes(ar, std::uint64_t(length));
        return;
    }
    z.next_out = block.Data();
    z.avail_out = uInt(size);
    std::vector<BYTE> staging(std::min<std::size_t>(kStaging, std::size_t(length) + 1));
    std::uint64_t left = std::uint64_t(length);
    bool ok = false;
    bool failed = false;
    try {
        while (left > 0) {
            UINT n = UINT(std::min<std::uint64_t>(left, staging.size()));
            ar.ReadExact(staging.data(), n);
            left -= n;
            if (ok || failed)
                continue; // consume the rest of the stream
            z.next_in = staging.data();
            z.avail_in = n;
            int zr = inflate(&z, Z_NO_FLUSH);
            if (z.avail_out == 0)
                ok = true; // every byte of the bitmap is there
            else if (zr != Z_OK && zr != Z_BUF_ERROR)
                failed = true; // an error, or the stream ended early
        }
    } catch (...) {
        inflateEnd(&z);
        throw;
    }
    inflateEnd(&z);
    if (!ok) // the stream was bad or ended early: the bitmap stays empty
        return;
    if (!AcceptStored(*this, block, width, height)) {
        Free();
        ar.ThrowError(CArchiveException::genericError);
    }
}
