// CDIB: one raster image held as a packed device-independent bitmap (platform/WinDib.h) in
// an owned memory block; reading .BMP files; the raw and the compressed stored forms.
//
// A held bitmap always has 1, 4, 8 or 24 bits per pixel, compression 0, a positive height
// (bottom row first) and a block that holds header, colour table and every row.
#pragma once

#include "CObject.h"
#include "platform/GlobalMem.h"
#include "platform/ImageLoaders.h"
#include "platform/WinDib.h"
#include "platform/WinTypes.h"

#include <QString>
#include <cstdint>

class CArchive;
class CTxFile;
class CDC;
struct PictureStyle;

// Number of colour-table entries of a header: the colours-used count when nonzero, else 2, 16
// or 256 for 1, 4 or 8 bits per pixel, else 0.
DWORD DibNumColors(const BITMAPINFOHEADER& header);
// The same for the header at the start of a packed DIB (0 when p is null).
DWORD DibNumColors(const void* packedDib);

// Checks that block is a packed DIB this program can hold: 40-byte header, 1/4/8/24 bits,
// compression 0, width and height in 1..kMaxDibSide, colour table and rows inside the block.
// Answers the number of bytes the bitmap needs (0 when it does not add up). With
// allowTopDown a negative height is accepted as well.
std::size_t CheckPackedDib(const BYTE* block, std::size_t blockSize, bool allowTopDown = false);

// A new packed DIB converted to 24 bits from one of 16 or 32 bits (5-5-5, or bit fields
// 5-5-5 / 5-6-5 for 16 bits; low three bytes of each pixel for 32 bits), rows in the same
// order; empty when the source does not add up or the red mask is not a known one.
CGlobalMem ConvertDibTo24(const BYTE* block, std::size_t blockSize);

class CDIB : public CObject {
    QUORVI_DECLARE_SERIAL(CDIB)

public:
    // Largest width or height a bitmap may have.
    static constexpr LONG kMaxDibSide = 0x10000;

    // A transformed copy kept in one of the two cache slots.
    struct CacheSlot {
        CGlobalMem hDib; // empty = no copy
        int width = 1;
        int height = 1;
        int flags = 0;
        double angle = 0.0;
        void Clear()
        {
            hDib.Free();
            width = height = 1;
            flags = 0;
            angle = 0.0;
        }
    };

    CDIB();
    ~CDIB() override;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // Releases the block and both cache slots.
    void Free();
    // Replaces this bitmap by a byte copy of other's; 1 on success, 0 when memory runs out
    // (this bitmap is then empty).
    BOOL Copy(const CDIB& other);
    // Frees the current bitmap, then adopts block when it is an uncompressed packed DIB large
    // enough for its rows (image size rewritten as stride x height). 16- and 32-bit blocks
    // are converted to 24 bits, a top-down block turned bottom-up. Results: 0 adopted
    // (block is then empty), 1 block empty, 3 compressed, too small or not a bitmap,
    // LOAD_TOOLARGE a bitmap larger than the program takes (PictureSizeAllowed) (the caller
    // keeps block).
    int SetBits(CGlobalMem& block);
    // Hands the block to the caller; this bitmap becomes empty.
    CGlobalMem Detach();

    // Reads a .BMP file. 0 ok, 1 out of memory, 2 not a bitmap, 3 bad format, 4 read error
    // (also: cannot open), 6 (LOAD_TOOLARGE) larger than the program takes. The previous
    // bitmap is freed first.
    int LoadBMP(const QString& path);
    // The reading step of LoadBMP on an open file, from its current position.
    int ReadBMP(CTxFile& file);

    // The raw and the compressed stored forms. A stored bitmap that does not add up leaves
    // this bitmap empty and raises the archive's error.
    void Serialize(CArchive& ar) override;
    void SerializeCompressed(CArchive& ar);

    // Colour 0x00BBGGRR of column x, row y counted from the top; 0 outside or when empty.
    COLORREF GetPixelColor(int x, int y) const;

    bool IsEmpty() const { return m_hDib.IsNull(); }
    LONG GetWidth() const { return m_nWidth; }
    LONG GetHeight() const { return m_nHeight; }
    int GetBitCount() const { return m_nBitCount; }
    std::size_t GetSize() const { return m_nSize; }
    const CGlobalMem& GetHandle() const { return m_hDib; }
    // Header, colour table and pixels of the held block (null when empty).
    const BYTE* GetBits() const { return m_hDib.Data(); }
    BYTE* GetBits() { return m_hDib.Data(); }
    const RGBQUAD* GetColorTable() const;
    const BYTE* GetPixels() const;
    BYTE* GetPixels();

    // Holders sharing this bitmap.
    int& ShareCount() { return m_nShareCount; }
    // Drops one holder's share: the bitmap is deleted with its last holder; dib becomes null.
    static void ReleaseShared(CDIB*& dib)
    {
        if (!dib)
            return;
        if (--dib->m_nShareCount <= 0)
            delete dib;
        dib = nullptr;
    }

    // Rotation state and the transformed-copy cache.
    double RotationAngle() const { return m_dAngle; }
    double RotationCos() const { return m_dCos; }
    double RotationSin() const { return m_dSin; }
    void SetRotationRadians(double angle);
    CacheSlot& Cache(int slot) { return m_cache[slot & 1]; }
    // Empties both cache slots; every change of the bits in place must call it.
    void ClearCache();

    // ---- Transforms and colour adjustments (CDIBTransform.cpp) ----------------------------
    // Mirror flags: bit 0 left-right, bit 1 upside down. Angles in degrees, counter-clockwise
    // on the page.
    // The copy to draw for the flags and angle: null means draw the bitmap itself. rect (the
    // destination) becomes the area the copy is stretched into. With slot 0 or 1 the copy is
    // kept in that cache slot; with slot -1 both slots are emptied and the copy is moved into
    // temp, which the caller keeps while drawing.
    const CGlobalMem* GetTransformed(RECT& rect, int flags, double angle, int slot,
                                     CGlobalMem& temp);
    // A copy of a packed DIB mirrored by flags, then turned by 90 or 270 degrees; empty on
    // failure.
    static CGlobalMem RotateBits90(const CGlobalMem& src, int flags, int angle);
    // A mirrored copy (bit 1 reverses the rows, bit 0 the pixels of each row).
    static CGlobalMem MirrorBits(const CGlobalMem& src, int flags);
    // A copy mirrored and turned by any angle, stretched to rect's proportions first; rect is
    // the destination before the turn.
    static CGlobalMem RotateBitsFree(const CGlobalMem& src, const RECT& rect, int flags,
                                     double angle);
    // Replaces the bits by a resampled copy; 1 on success, 0 when it cannot be made.
    BOOL Resize(int width, int height);
    // 1 and 8 bits: matching colour-table entries; 24 bits: matching pixels.
    void ReplaceColor(COLORREF oldColor, COLORREF newColor);
    // One-colour effect of 8- and 24-bit bitmaps; 0 for other depths.
    BOOL Colorize(int red, int green, int blue);
    static COLORREF ColorizeColor(int red, int green, int blue, COLORREF color);
    // Contrast, brightness (-100..100), gamma (0.01..5) and light-tone level of 8- and 24-bit
    // bitmaps; 0 for other depths.
    BOOL AdjustTone(int contrast, int brightness, double gamma, int lightTone);
    // One colour through the tone table (the median of this bitmap's levels for contrast).
    COLORREF AdjustToneColor(int contrast, int brightness, double gamma, int lightTone,
                             COLORREF color) const;

    // ---- Drawing (CDIBDraw.cpp) -----------------------------------------------------------
    // The whole image stretched into rect (logical units).
    void Draw(CDC* dc, const RECT& rect, BOOL realizePalette = FALSE,
              BOOL paletteBackground = FALSE);
    // Drawn turned, mirrored, with transparent colours and a die-cut shape (style may be
    // null). slot: -1 no cache, 0 or 1 the cache slot of the turned copy.
    void DrawTransformed(CDC* dc, const RECT& rect, const PictureStyle* style, int flags,
                         double angle, BOOL realizePalette, BOOL paletteBackground,
                         BOOL printerComposition, int slot);

private:
    void Adopt(CGlobalMem&& block); // takes a checked block, fills the fields

    int m_nShareCount = 0;
    CGlobalMem m_hDib;
    std::size_t m_nSize = 0;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    int m_nBitCount = 0;
    DWORD m_dwReserved = 0;
    double m_dAngle = 0.0;
    double m_dCos = 1.0;
    double m_dSin = 0.0;
    CacheSlot m_cache[2];
};

// A resampled copy of a packed DIB (nearest pixel, both corners fixed); empty when src is
// empty, width or height is not positive, or memory runs out.
CGlobalMem ResampleDIB(const CGlobalMem& src, int width, int height);
