// A picture with a per-pixel opacity mask: a 24-bit packed DIB and an 8-bit packed DIB
// (0 transparent, 255 opaque), each in its own CMemBuffer. Parts drawn with transparency or a
// blurred edge are rendered into memory, captured, masked, faded and blended with what is
// already on the target through it; the sheet printer captures and stretches bands with it.
//
// Rows given as numbers count from the top of the picture (row 0 is the last row of the
// block). Every DIB argument that may be null stands for this object's own image or mask.
#pragma once

#include "CMemBuffer.h"
#include "platform/WinTypes.h"

#include <cstdint>

class CBitmap;
class CDC;

class CMaskDib {
public:
    CMaskDib() = default;
    virtual ~CMaskDib();
    CMaskDib(const CMaskDib&) = delete;
    CMaskDib& operator=(const CMaskDib&) = delete;

    // A blank 24-bit image of the size (depth: 24 is the only value used) and, with the flag, a
    // blank 8-bit mask. Nonzero when everything asked for exists; otherwise both are released.
    BOOL Create(int width, int height, int depth, BOOL withMask);
    // Lines of a bitmap as the image: 24 bits for a requested depth of 9 or more, 8 for 5..8, 4
    // for 2..4, 1 below. lines -1: the bitmap's height. The image buffer, or null (the image is
    // then cleared).
    CMemBuffer* CaptureBitmap(CDC* dc, CBitmap* bitmap, int depth, int firstLine, int lines);
    // The device pixels under rect (logical units of dc) as a 24-bit image, in bands of at most
    // about bandBytes each. Returns 1.
    static constexpr std::int64_t kBandBytes = 0x500000;
    BOOL CaptureDC(CDC* dc, const RECT& rect, std::int64_t bandBytes = kBandBytes);
    // Copies count rows (-1: all from srcRow on) of other's image, then of its mask, over this
    // one's from dstRow. 0 when this object has a mask and other has none.
    BOOL CopyRows(const CMaskDib& other, int dstRow, int srcRow, int count);
    // The mask from a rendering on white (a) and one on black (b) of the same size: where their
    // blue bytes agree the mask is 255 - 2.55 x transparency, else 0. The mask buffer or null.
    CMemBuffer* BuildMask(const CMemBuffer* a, const CMemBuffer* b, int transparency);
    // Fades the mask's edges on the sides whose bits are set (0 left, 1 top, 2 right, 3 bottom).
    // 1 on success (also when there is nothing to fade), 0 when the mask is not 8 bits.
    BOOL ErodeMask(int iterations, int strength, CMemBuffer* mask, int sides);
    // A new image: img blended through m over bg (or over white); null on failure.
    CMemBuffer* Composite(const CMemBuffer* bg, const CMemBuffer* img = nullptr,
                          const CMemBuffer* m = nullptr);
    // Composite over the pixels of the image a printing memory DC draws into, done in place: the
    // picture's pixel (xSrc + i, ySrc + j) (from the top) is blended through the mask over the
    // device pixel (x + i, y + j), for i < width and j < height, where the DC's clip region lets
    // it. The same pixels as Composite over a capture of them set back with SetBitsTo, without
    // the copies. 0 (nothing drawn) when dc is no such DC or this is not a 24-bit picture with
    // an 8-bit mask.
    BOOL CompositeOnto(CDC* dc, int x, int y, int xSrc, int ySrc, int width, int height) const;
    // The same with every image and mask pixel enlarged to zoom x zoom pixels; with a
    // background the result has its size.
    CMemBuffer* CompositeZoomed(const CMemBuffer* bg, int zoom, const CMemBuffer* img = nullptr,
                                const CMemBuffer* m = nullptr);
    // A new DIB of dib's depth and colour table, width x height, cut from dib at (x, y) (from
    // the top); what lies outside dib is the fill byte. 8 and 24 bits; null otherwise.
    static CMemBuffer* CropDib(int x, int y, int width, int height, BYTE fill,
                               const CMemBuffer* dib);
    // Image and mask become crops of other's (fill 0); nonzero when both exist afterwards.
    BOOL CropFrom(int x, int y, int width, int height, const CMaskDib& other);
    // Deep copy of other's image and mask (a missing one gives an empty buffer); 1 on success.
    BOOL Copy(const CMaskDib& other);
    // The image becomes b when given, else a when given (this object then owns it).
    void SetImage(CMemBuffer* a, CMemBuffer* b);
    void* GetImageBits() const;
    CMemBuffer* GetImage() const { return m_pImage; }
    CMemBuffer* GetMask() const { return m_pMask; }
    // The platform's StretchDIBits / SetDIBitsToDevice of the DIB (null: own image).
    int StretchTo(CDC* dc, int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, UINT usage, DWORD rop, const CMemBuffer* dib = nullptr);
    int SetBitsTo(CDC* dc, int x, int y, int width, int height, int xSrc, int ySrc, UINT usage,
                  const CMemBuffer* dib = nullptr);

    static CMemBuffer* NewBuffer(std::uint32_t size);
    static void FreeBuffer(CMemBuffer* buffer);

private:
    void SetMask(CMemBuffer* mask);

    CMemBuffer* m_pImage = nullptr;
    CMemBuffer* m_pMask = nullptr;
};
