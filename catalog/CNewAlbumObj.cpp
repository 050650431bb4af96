/*
 * Loads a picture file into a packed DIB, shrinks it to a thumbnail and stores or restores it as a
 * cache entry. LoadImageFile, MakeThumbnail and the reading half of Serialize all hand their block
 * to AttachDIB, which checks it before the object takes it over. MakeThumbnail works on the
 * picture already held, so a load or a read has to come first.
 */
#include "CNewAlbumObj.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "graphics/CDIB.h"
#include "graphics/CPCD.h"
#include "graphics/CWMF.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"

#include <cmath>
#include <cstring>

QUORVI_IMPLEMENT_SERIAL(CNewAlbumObj, CObject, 0)

int CNewAlbumObj::AttachDIB(CGlobalMem& block)
{
    // The old picture is dropped before the check, so a refused block leaves the object empty
    // rather than with its former picture.
    Free();
    const std::size_t need = CheckPackedDib(block.Data(), block.Size());
    if (need == 0)
        return 2;
    // The depth is read before Take, which empties the block.
    m_nBitCount = ReadInfoHeader(block.Data()).biBitCount;
    Take(block, need);
    return 0;
}

void CNewAlbumObj::Free()
{
    CAlbumObj::Free();
    m_nBitCount = 0;
}

int CNewAlbumObj::LoadImageFile(const QString& path, int pcdResolution)
{
    Free();
    // Only the last four characters count: "a.jpg" gives ".JPG", while "a.jpeg" gives "JPEG" and
    // goes to the bitmap branch.
    const QString ext = path.right(4).toUpper();
    CGlobalMem block;
    int result = LOAD_OTHER;
    if (ext == QLatin1String(".WMF") || ext == QLatin1String(".EMF")) {
        CWMF wmf;
        result = wmf.Load(path);
        if (result == 0)
            result = wmf.RenderToDIB(96, 96, block);
    } else if (ext == QLatin1String(".JPG")) {
        result = LoadJPEG(path, block);
    } else if (ext == QLatin1String(".PNG")) {
        result = LoadPNG(path, block);
    } else if (ext == QLatin1String(".TIF")) {
        result = LoadTIFF(path, block);
    } else if (ext == QLatin1String(".GIF")) {
        result = LoadGIF(path, block);
    } else if (ext == QLatin1String(".PCD")) {
        CPCD pcd;
        result = pcd.Load(path, pcdResolution, 11, block);
    } else {
        CDIB bmp;
        result = bmp.LoadBMP(path) == 0 ? LOAD_OK : LOAD_BADFORMAT;
        if (result == LOAD_OK)
            block = bmp.Detach();
    }
    // Whatever code a loader failed with becomes 3, and so does a success that delivered no block.
    if (result != LOAD_OK || block.IsNull())
        return 3;
    const int attached = AttachDIB(block);
    return attached; // a refused block is freed with it
}

namespace {

int PixelAt(const BYTE* row, int x, int bits)
{
    switch (bits) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5. With 4
    // bits, an even x is the high half of the byte, so x = 5 is the low half of byte 2.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default: return row[x];
    }
}

// The 1 and 4 bit cases OR the value into a byte shared with other pixels, so the row must start
// as zeros and each pixel be written once.
void SetPixelAt(BYTE* row, int x, int bits, int v)
{
    switch (bits) {
    case 1: row[x >> 3] |= BYTE(v << (7 - (x & 7))); break;
    case 4: row[x >> 1] |= BYTE(v << ((x & 1) ? 0 : 4)); break;
    default: row[x] = BYTE(v); break;
    }
}

} // namespace

int CNewAlbumObj::MakeThumbnail(int boxWidth, int boxHeight)
{
    if (boxHeight == 0)
        boxHeight = boxWidth;
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_thumb.IsNull())
        return 2;
    if (m_nWidth <= boxWidth && m_nHeight <= boxHeight)
        return 0;
    // The smaller ratio makes both sides fit: 512 x 768 in a 128 x 128 box scales by 1/6 to 85 x
    // 128. The lower limit of 1 keeps a very thin picture from losing a side, as 5000 x 10 would
    // round to a height of 0.
    const double scale = std::min(double(boxWidth) / m_nWidth, double(boxHeight) / m_nHeight);
    const int w = std::max(1, int(scale * m_nWidth + 0.5));
    const int h = std::max(1, int(scale * m_nHeight + 0.5));
    const BITMAPINFOHEADER src = ReadInfoHeader(m_thumb.Data());
    const int bits = src.biBitCount;
    const std::size_t table = 4 * std::size_t(DibNumColors(src));
    const std::size_t srcStride = std::size_t(DibStride(m_nWidth, bits));
    const std::size_t dstStride = std::size_t(DibStride(w, bits));
    CGlobalMem out = CGlobalMem::Alloc(40 + table + dstStride * std::size_t(h));
    if (out.IsNull())
        return 1;
    BITMAPINFOHEADER dst = src;
    dst.biWidth = w;
    dst.biHeight = h;
    dst.biSizeImage = DWORD(dstStride * std::size_t(h));
    WriteInfoHeader(out.Data(), dst);
    std::memcpy(out.Data() + 40, m_thumb.Data() + 40, table);
    const BYTE* srcBits = m_thumb.Data() + 40 + table;
    BYTE* dstBits = out.Data() + 40 + table;
    const int bytesPixel = bits >= 8 ? bits / 8 : 0;
    for (int y = 0; y < h; ++y) {
        // The product is formed in 64 bits so that large pictures cannot overflow it. Going from
        // 768 rows to 128, row 127 takes source row 762. Rows keep their storage order, so the
        // picture is not flipped.
        const int sy = std::min(m_nHeight - 1, int(std::int64_t(y) * m_nHeight / h));
        const BYTE* srow = srcBits + std::size_t(sy) * srcStride;
        BYTE* drow = dstBits + std::size_t(y) * dstStride;
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(m_nWidth - 1, int(std::int64_t(x) * m_nWidth / w));
            if (bytesPixel)
                std::memcpy(drow + std::size_t(x) * bytesPixel, srow + std::size_t(sx) * bytesPixel,
                            bytesPixel);
            else
                SetPixelAt(drow, x, bits, PixelAt(srow, sx, bits));
        }
    }
    // AttachDIB frees the source picture and records the depth anew. The earlier value is put
    // back, so an entry read from a cache keeps its 0.
    const int bitCount = m_nBitCount;
    if (AttachDIB(out) != 0)
        return 1;
    m_nBitCount = bitCount;
    return 0;
}

void CNewAlbumObj::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strNote;
        ar << cp932::FromQString(m_strName);
        ar << DWORD(std::uint32_t(m_modified));
        ar << m_dwFileSize;
        ar << int(m_nWidth) << int(m_nHeight);
        const DWORD n = m_thumb.IsNull() ? 0 : DWORD(m_thumb.Size());
        ar << n;
        if (n)
            ar.Write(m_thumb.Data(), n);
        return;
    }
    Free();
    std::string name;
    DWORD time = 0, size = 0, n = 0;
    int width = 0, height = 0;
    ar >> m_strNote >> name >> time >> size >> width >> height >> n;
    m_strName = cp932::ToQString(name);
    m_modified = std::int64_t(time);
    m_dwFileSize = size;
    const qint64 left = ar.BytesRemaining();
    // The length comes from the file, so it is checked before anything is allocated. A negative
    // count of remaining bytes skips the second test and leaves only the fixed limit.
    if (n > kMaxCachedDib || (left >= 0 && qint64(n) > left))
        throw CArchiveException(CArchiveException::endOfFile);
    CGlobalMem block = CGlobalMem::Alloc(n);
    if (n && block.IsNull())
        throw CArchiveException(CArchiveException::genericError);
    if (n)
        ar.ReadExact(block.Data(), n);
    // The stored width and height must be those of the picture itself.
    if (n >= 40) {
        const BITMAPINFOHEADER h = ReadInfoHeader(block.Data());
        // The picture's bytes have been consumed by now, so rejecting it does not displace the
        // next entry in the archive.
        if (h.biWidth == width && h.biHeight == height && AttachDIB(block) == 0)
            m_nBitCount = 0; // not stored
    }
}
