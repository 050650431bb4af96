// One thumbnail of a picture browser: the picture's path, whether it stands for a metafile, and
// the thumbnail itself as a packed DIB. Catalogue packages fill it (AttachDIB); the pages draw
// it stretched into their thumbnail boxes.
#pragma once

#include "graphics/CObject.h"
#include "platform/GlobalMem.h"

#include <QImage>
#include <QString>

class QPainter;
class QRect;

class CAlbumObj : public CObject {
    QUORVI_DECLARE_DYNCREATE(CAlbumObj)

public:
    CAlbumObj() = default;
    ~CAlbumObj() override = default;

    // Takes block when it holds an uncompressed packed DIB whose header, colour table and rows
    // all lie inside it: 1 taken (block emptied), 0 refused (block stays the caller's). The
    // previous thumbnail is freed first.
    int AttachDIB(CGlobalMem& block);
    // Stretches the whole thumbnail into rect (smooth scaling); nothing without a thumbnail.
    void Draw(QPainter& painter, const QRect& rect) const;
    void Free();

    bool HasThumbnail() const { return !m_thumb.IsNull(); }
    const CGlobalMem& Thumbnail() const { return m_thumb; }
    DWORD GetSize() const { return m_dwSize; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The thumbnail as an image (made once, kept while the thumbnail stays).
    const QImage& Image() const;

    QString m_strName; // full path of the picture
    QString m_strText; // name text shown by some browsers (emptied by the folder listing)
    int m_bMetafile = 0;

protected:
    // Accepts block (already checked) as the thumbnail.
    void Take(CGlobalMem& block, std::size_t need);

    CGlobalMem m_thumb;
    DWORD m_dwSize = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    mutable QImage m_image;
};
