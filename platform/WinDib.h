// Helpers for packed device-independent bitmaps (the records are in WinGdi.h). A packed DIB is,
// little-endian and back to back: a 40-byte information header, the colour table (4 bytes an
// entry), the pixel rows bottom row first, each row padded to a multiple of 4 bytes.
#pragma once

#include "WinGdi.h"
#include "WinTypes.h"

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "packed bitmaps are copied to and from memory as little-endian records");

// Size of the file header of a .BMP file, and of the old core (OS/2) information header.
constexpr std::size_t kBitmapFileHeaderSize = 14;
constexpr DWORD kBitmapCoreHeaderSize = 12;

// Bytes of one pixel row: width x bits rounded up to whole 32-bit words. 64-bit, so that no
// width or depth can wrap; widths or depths below 1 give 0.
constexpr std::int64_t DibStride(std::int64_t width, std::int64_t bitCount)
{
    if (width <= 0 || bitCount <= 0)
        return 0;
    return ((width * bitCount + 31) / 32) * 4;
}

// The header at the start of a packed DIB (the caller makes sure 40 bytes are there).
inline BITMAPINFOHEADER ReadInfoHeader(const BYTE* p)
{
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    return h;
}
inline void WriteInfoHeader(BYTE* p, const BITMAPINFOHEADER& h)
{
    std::memcpy(p, &h, sizeof h);
}
