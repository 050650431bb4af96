#include "CWMF.h"

#include "CArchive.h"
#include "CMemoryException.h"
#include "CTxFile.h"
#include "platform/CDC.h"
#include "platform/ImageLoaders.h"
#include "platform/MetafilePlayer.h"
#include "platform/MetafileReader.h"
#include "platform/WaitCursor.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstring>

QUORVI_IMPLEMENT_SERIAL(CWMF, CObject, 0)

namespace {

constexpr int kOk = 0;
constexpr int kOutOfMemory = 1;
constexpr int kBadFormat = 3;
constexpr int kReadError = 4;

constexpr DWORD kEmfVersion = 0x10000;
constexpr std::size_t kEmfHeaderRead = 100;

bool ReadFully(CTxFile& file, void* buffer, std::size_t count)
{
    return file.ReadNoThrow(buffer, UINT(count)) == count;
}

} // namespace

CWMF::CWMF() = default;

CWMF::~CWMF()
{
    Free();
}

void CWMF::Free()
{
    m_hData.Free();
    m_bEnhanced = 0;
    m_rcBox = RECT{};
    m_nWidth = 0;
    m_nHeight = 0;
    m_nUnitsPerInch = kEmptyUnitsPerInch;
    m_nSize = 0;
}

int CWMF::Load(const QString& path)
{
    CWaitCursor wait;
    Free();
    int result = kReadError;
    CTxFile file;
    if (file.OpenNoThrow(path, CTxFile::modeRead | CTxFile::shareExclusive)) {
        if (path.right(4).toUpper() == QLatin1String(".EMF"))
            result = LoadEnhanced(file);
        else
            result = LoadWindows(file);
        file.Close();
    }
    if (result != kOk) {
        m_hData.Free();
        m_nSize = 0;
    }
    if (m_nWidth <= 0 || m_nHeight <= 0) {
        // No usable size: ten inches square.
        m_rcBox = {0, 0, 2540, 2540};
        m_nWidth = 2540;
        m_nHeight = 2540;
        m_nUnitsPerInch = 254;
    }
    return result;
}

int CWMF::LoadEnhanced(CTxFile& file)
{
    BYTE head[kEmfHeaderRead];
    if (!ReadFully(file, head, sizeof head))
        return kReadError;
    const metafile::ByteReader r(head, sizeof head);
    if (r.U32(0) != 1 || r.U32(40) != metafile::kEmfSignature || r.U32(44) != kEmfVersion)
        return kBadFormat;
    // The header record and the stated total must at least hold the header itself.
    const DWORD headerSize = r.U32(4);
    const DWORD total = r.U32(48);
    if (headerSize < metafile::kEmfHeaderMinSize || total < headerSize || total < kEmfHeaderRead)
        return kBadFormat;
    // A stated size beyond the file cannot be read: a read error, found before allocating.
    const std::int64_t length = file.GetLength();
    if (length < 0 || std::uint64_t(total) > std::uint64_t(length))
        return kReadError;
    CGlobalMem block = CGlobalMem::Alloc(total);
    if (!block)
        return kOutOfMemory;
    file.Seek(0, CTxFile::begin);
    if (!ReadFully(file, block.Data(), total))
        return kReadError;
    // A frame whose width or height does not fit in 32 bits is no picture size.
    const RECT frame{r.S32(24), r.S32(28), r.S32(32), r.S32(36)};
    const std::int64_t width = std::int64_t(frame.right) - frame.left;
    const std::int64_t height = std::int64_t(frame.bottom) - frame.top;
    if (width != LONG(width) || height != LONG(height))
        return kBadFormat;
    m_hData = std::move(block);
    m_nSize = total;
    m_rcBox = frame;
    m_nWidth = LONG(width);
    m_nHeight = LONG(height);
    m_nUnitsPerInch = 2540;
    m_bEnhanced = 1;
    return kOk;
}

int CWMF::LoadWindows(CTxFile& file)
{
    BYTE head[metafile::kPlaceableHeaderSize];
    if (!ReadFully(file, head, sizeof head))
        return kReadError;
    metafile::PlaceableHeader placeable;
    const bool isPlaceable = metafile::ReadPlaceableHeader(head, sizeof head, placeable);
    RECT box{0, 0, 254, 254};
    WORD unitsPerInch = 254;
    std::size_t start = 0;
    if (isPlaceable) {
        // A box without units per inch cannot be sized later.
        if (placeable.unitsPerInch == 0)
            return kBadFormat;
        box = {placeable.left, placeable.top, placeable.right, placeable.bottom};
        unitsPerInch = placeable.unitsPerInch;
        start = metafile::kPlaceableHeaderSize;
    }
    BYTE mf[metafile::kWmfHeaderSize];
    file.Seek(std::int64_t(start), CTxFile::begin);
    if (!ReadFully(file, mf, sizeof mf))
        return kReadError;
    metafile::WmfHeader header;
    metafile::ReadWmfHeader(mf, sizeof mf, header);
    if (header.type != 1 || (header.version != 0x300 && header.version != 0x100))
        return kBadFormat;
    // The header must count itself in both its own size and the metafile's size.
    if (header.headerWords < metafile::kWmfHeaderSize / 2 || header.sizeWords < header.headerWords)
        return kBadFormat;
    std::uint64_t bytes = std::uint64_t(header.sizeWords) * 2;
    const std::int64_t length = file.GetLength();
    if (length < 0)
        return kReadError;
    if (isPlaceable && bytes == std::uint64_t(length))
        bytes -= metafile::kPlaceableHeaderSize; // the size counted the placeable header
    if (bytes < std::uint64_t(header.headerWords) * 2)
        return kBadFormat;
    if (bytes > std::uint64_t(length) - start)
        return kReadError;
    CGlobalMem block = CGlobalMem::Alloc(std::size_t(bytes));
    if (!block)
        return kOutOfMemory;
    file.Seek(std::int64_t(start), CTxFile::begin);
    if (!ReadFully(file, block.Data(), std::size_t(bytes)))
        return kReadError;
    m_hData = std::move(block);
    m_nSize = DWORD(bytes);
    m_rcBox = box;
    m_nWidth = box.right - box.left;
    m_nHeight = box.bottom - box.top;
    m_nUnitsPerInch = unitsPerInch;
    m_bEnhanced = 0;
    return kOk;
}

BOOL CWMF::Copy(const CWMF& other)
{
    if (&other == this)
        return 1;
    Free();
    if (!other.m_hData.IsNull()) {
        m_hData = other.m_hData.Clone();
        if (m_hData.IsNull()) {
            Free();
            return 0;
        }
    }
    m_bEnhanced = other.m_bEnhanced;
    m_rcBox = other.m_rcBox;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    m_nUnitsPerInch = other.m_nUnitsPerInch;
    m_nSize = other.m_nSize;
    return 1;
}

bool CWMF::BitsAreValid() const
{
    if (m_hData.IsNull() || m_nSize == 0 || m_nSize > m_hData.Size() || m_nUnitsPerInch == 0)
        return false;
    if (m_bEnhanced) {
        metafile::EmfHeader header;
        return metafile::ReadEmfHeader(m_hData.Data(), m_nSize, header);
    }
    metafile::WmfHeader header;
    return metafile::ReadWmfHeader(m_hData.Data(), m_nSize, header) &&
        metafile::IsValidWmfHeader(header) && std::size_t(header.headerWords) * 2 <= m_nSize;
}

void CWMF::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nUnitsPerInch;
        ar << int(m_nWidth) << int(m_nHeight);
        ar << int(m_rcBox.left) << int(m_rcBox.top) << int(m_rcBox.right) << int(m_rcBox.bottom);
        const DWORD size = m_hData.IsNull() ? 0 : m_nSize;
        ar << int(size);
        if (size)
            ar.Write(m_hData.Data(), size);
        ar << int(m_bEnhanced);
        return;
    }

    Free();
    WORD upi = 0;
    int width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0, size = 0, enhanced = 0;
    ar >> upi >> width >> height >> left >> top >> right >> bottom >> size;
    if (size < 0)
        ar.ThrowError(CArchiveException::genericError);
    const qint64 remaining = ar.BytesRemaining();
    if (remaining >= 0 && size > remaining)
        ar.ThrowError(CArchiveException::endOfFile);
    CGlobalMem block = CGlobalMem::Alloc(std::size_t(size));
    if (size > 0 && block.IsNull()) {
        // Out of memory: the bytes are consumed and the object stays without bits.
        BYTE chunk[4096];
        for (int rest = size; rest > 0;) {
            const UINT n = UINT(std::min<int>(rest, int(sizeof chunk)));
            ar.ReadExact(chunk, n);
            rest -= int(n);
        }
    } else if (size > 0) {
        ar.ReadExact(block.Data(), UINT(size));
    }
    ar >> enhanced;

    m_nUnitsPerInch = upi;
    m_nWidth = width;
    m_nHeight = height;
    m_rcBox = {left, top, right, bottom};
    m_bEnhanced = enhanced ? 1 : 0;
    m_hData = std::move(block);
    m_nSize = m_hData.IsNull() ? 0 : DWORD(size);
    // A stored picture whose header does not add up, or without units per inch, is not kept:
    // the object is left empty rather than handed to the player or divided by later.
    if (m_nUnitsPerInch == 0 || (!m_hData.IsNull() && !BitsAreValid()))
        Free();
}

void CWMF::Play(CDC& dc, const RECT& rect) const
{
    if (!BitsAreValid())
        return;
    if (m_bEnhanced)
        CMetafilePlayer::PlayEnhancedMetafile(dc, m_hData.Data(), m_nSize, rect);
    else
        CMetafilePlayer::PlayWindowsMetafile(dc, m_hData.Data(), m_nSize, rect, m_rcBox);
}

int CWMF::RenderToDIB(QWidget* window, CGlobalMem& dib) const
{
    const int dpiX = window ? window->logicalDpiX() : 96;
    const int dpiY = window ? window->logicalDpiY() : 96;
    return RenderToDIB(dpiX > 0 ? dpiX : 96, dpiY > 0 ? dpiY : 96, dib);
}

int CWMF::RenderToDIB(int dpiX, int dpiY, CGlobalMem& dib) const
{
    dib.Free();
    if (!BitsAreValid() || dpiX <= 0 || dpiY <= 0)
        return 3;
    // Pixel size at the screen's resolution (the box's + 1 counted).
    const std::int64_t w =
        std::llabs(std::int64_t(m_rcBox.right) - m_rcBox.left + 1) * dpiX / m_nUnitsPerInch;
    const std::int64_t h =
        std::llabs(std::int64_t(m_rcBox.bottom) - m_rcBox.top + 1) * dpiY / m_nUnitsPerInch;
    // The bitmap is a picture like any other: the program's rule bounds it.
    if (w <= 0 || h <= 0)
        return 3;
    if (!PictureSizeAllowed(w, h))
        return LOAD_TOOLARGE;
    QImage image(int(w), int(h), QImage::Format_RGB32);
    if (image.isNull())
        return 1;
    image.fill(Qt::white);
    {
        CDC dc;
        if (!dc.AttachImage(&image, dpiX))
            return 1;
        // The box fills the bitmap.
        const std::int64_t bw = std::int64_t(m_rcBox.right) - m_rcBox.left;
        const std::int64_t bh = std::int64_t(m_rcBox.bottom) - m_rcBox.top;
        if (bw != LONG(bw) || bh != LONG(bh))
            return 3;
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowOrg(m_rcBox.left, m_rcBox.top);
        dc.SetWindowExt(bw ? int(bw) : 1, bh ? int(bh) : 1);
        dc.SetViewportOrg(0, 0);
        dc.SetViewportExt(int(w), int(h));
        Play(dc, m_rcBox);
        dc.DeleteDC();
    }
    dib = PackedDibFromImage(image);
    return dib.IsNull() ? 1 : 0;
}
