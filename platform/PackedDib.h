// Reading and writing packed device-independent bitmaps: a 40-byte BITMAPINFOHEADER, the colour
// table, then the pixel rows, bottom row first, each padded to 4 bytes.
#pragma once

#include "WinGdi.h"

#include <QImage>
#include <vector>

namespace dib {

// Bytes of one row: ((width x bits + 31) / 32) x 4.
constexpr std::int64_t Stride(std::int64_t width, int bitsPixel)
{
    return ((width * bitsPixel + 31) / 32) * 4;
}
// Entries of the colour table: biClrUsed when set (at most 2^bits for 8 bits or fewer), else 2,
// 16 or 256 for 1, 4 and 8 bits, 3 masks for BI_BITFIELDS, else 0.
int ColorCount(const BITMAPINFOHEADER& header);
// Byte offset of the bits in a packed DIB (header + table).
std::size_t BitsOffset(const BITMAPINFOHEADER& header);

// The picture as a top-down Format_RGB32 image. Depths 1, 4, 8, 16, 24 and 32 (BI_RGB, and
// BI_BITFIELDS for 16 and 32), bottom-up or top-down (negative height). DIB_PAL_COLORS tables
// are taken as indices into a grey ramp. bitsSize, when not 0, is how many bytes bits holds:
// rows beyond it are left black. A null image for a header it cannot read.
QImage ToImage(const BITMAPINFO* info, const void* bits, UINT usage = DIB_RGB_COLORS,
               std::size_t bitsSize = 0);
// The same for a packed DIB in one block of size bytes (0: trusted).
QImage PackedToImage(const void* packedDib, std::size_t size = 0);

// A packed DIB of the image at 1, 4, 8, 24 or 32 bits (bottom-up). Depths 1, 4 and 8 use the
// given palette (nearest colour), or when empty: black/white, the 16 standard colours, or a
// 6x6x6 cube with a grey ramp.
std::vector<BYTE> FromImage(const QImage& image, int bitsPixel,
                            const std::vector<QRgb>& palette = {});

} // namespace dib
