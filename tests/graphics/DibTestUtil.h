// Small packed bitmaps built pixel by pixel for the bitmap transform, drawing and mask tests.
#pragma once

#include "CDIB.h"
#include "platform/WinDib.h"

#include <cstring>
#include <functional>
#include <vector>

namespace dibtest {

// A packed DIB of width x height at bpp bits. px(x, y) gives, for (x, y) counted from the top,
// a COLORREF for 24 bits or a colour-table index otherwise.
inline CGlobalMem Make(int width, int height, int bpp, const std::function<unsigned(int, int)>& px,
                       const std::vector<COLORREF>& table = {})
{
    const std::size_t colors = table.size();
    const std::size_t stride = std::size_t(DibStride(width, bpp));
    CGlobalMem m = CGlobalMem::Alloc(40 + 4 * colors + stride * std::size_t(height));
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = WORD(bpp);
    h.biSizeImage = DWORD(stride * std::size_t(height));
    h.biClrUsed = DWORD(colors);
    WriteInfoHeader(m.Data(), h);
    for (std::size_t i = 0; i < colors; ++i) {
        const RGBQUAD q{GetBValue(table[i]), GetGValue(table[i]), GetRValue(table[i]), 0};
        std::memcpy(m.Data() + 40 + 4 * i, &q, 4);
    }
    BYTE* bits = m.Data() + 40 + 4 * colors;
    for (int y = 0; y < height; ++y) {
        BYTE* row = bits + std::size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const unsigned v = px(x, y);
            switch (bpp) {
            case 24:
                row[3 * x] = GetBValue(v);
                row[3 * x + 1] = GetGValue(v);
                row[3 * x + 2] = GetRValue(v);
                break;
            case 8: row[x] = BYTE(v); break;
            case 4: row[x / 2] |= BYTE((x & 1) ? (v & 15) : (v & 15) << 4); break;
            case 1:
                if (v & 1)
                    row[x / 8] |= BYTE(0x80 >> (x & 7));
                break;
            }
        }
    }
    return m;
}

// The bitmap of a packed DIB (a copy), to read its pixels.
inline void Load(CDIB& dib, const CGlobalMem& block)
{
    CGlobalMem copy = block.Clone();
    dib.SetBits(copy);
}

inline std::vector<BYTE> Bytes(const CGlobalMem& m)
{
    return m.IsNull() ? std::vector<BYTE>() : std::vector<BYTE>(m.Data(), m.Data() + m.Size());
}

} // namespace dibtest
