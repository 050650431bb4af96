/*
 * Holds a thumbnail as a packed DIB and decodes it to a QImage on first use. AttachDIB checks the
 * block before Take moves it in; Take and Free both reset m_image, so a cached picture never
 * outlasts its DIB.
 */
#include "CAlbumObj.h"

#include "graphics/CDIB.h"
#include "platform/PackedDib.h"

#include <QPainter>
#include <QRect>

QUORVI_IMPLEMENT_DYNCREATE(CAlbumObj, CObject)

int CAlbumObj::AttachDIB(CGlobalMem& block)
{
    // Freed before the check, so a refused block leaves the object without a thumbnail.
    Free();
    const std::size_t need = CheckPackedDib(block.Data(), block.Size());
    if (need == 0)
        return 0;
    Take(block, need);
    return 1;
}

void CAlbumObj::Take(CGlobalMem& block, std::size_t need)
{
    BITMAPINFOHEADER h = ReadInfoHeader(block.Data());
    const DWORD rows = DWORD(DibStride(h.biWidth, h.biBitCount) * h.biHeight);
    // Set from the row size and height, whatever the header said; uncompressed DIBs may carry 0
    // here.
    h.biSizeImage = rows;
    WriteInfoHeader(block.Data(), h);
    m_thumb = std::move(block);
    m_dwSize = DWORD(need);
    m_nWidth = h.biWidth;
    m_nHeight = h.biHeight;
    m_image = QImage();
}

void CAlbumObj::Free()
{
    m_thumb.Free();
    m_dwSize = 0;
    m_nWidth = 0;
    m_nHeight = 0;
    m_image = QImage();
}

const QImage& CAlbumObj::Image() const
{
    // A decode that yields a null image is not remembered and is tried again on the next call.
    if (m_image.isNull() && !m_thumb.IsNull())
        m_image = dib::PackedToImage(m_thumb.Data(), m_thumb.Size());
    return m_image;
}

void CAlbumObj::Draw(QPainter& painter, const QRect& rect) const
{
    const QImage& image = Image();
    if (image.isNull() || rect.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, image);
    painter.restore();
}
