#include "PictureMask.h"

#include "CDIB.h"
#include "PictureStyle.h"
#include "platform/WinDib.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace picmask {
namespace {

constexpr std::size_t kHeaderSize = 40;

struct Range {
    int lo[3], hi[3]; // red, green, blue
};

std::vector<Range> Ranges(const PictureStyle& style)
{
    const int t = std::clamp(style.tolerance, 0, 100);
    std::vector<Range> out;
    for (int i = 0; i < 4; ++i) {
        const COLORREF c = style.transparent[i];
        if (i > 0 && c == PictureStyle::kNoColor)
            continue;
        const int ch[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
        Range r;
        for (int k = 0; k < 3; ++k) {
            r.lo[k] = std::max(0, ch[k] - t);
            r.hi[k] = std::min(255, ch[k] + t);
        }
        out.push_back(r);
    }
    return out;
}

inline bool Match(const std::vector<Range>& ranges, int r, int g, int b)
{
    for (const Range& x : ranges) {
        if (r >= x.lo[0] && r <= x.hi[0] && g >= x.lo[1] && g <= x.hi[1] && b >= x.lo[2] &&
            b <= x.hi[2])
            return true;
    }
    return false;
}

inline int IndexAt(const BYTE* row, int x, int bpp)
{
    switch (bpp) {
    case 8: return row[x];
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    default: return 0;
    }
}

} // namespace

bool IsTransparent(COLORREF color, const PictureStyle& style)
{
    return Match(Ranges(style), GetRValue(color), GetGValue(color), GetBValue(color));
}

CGlobalMem BuildMask(const CGlobalMem& dib, const PictureStyle& style)
{
    if (dib.IsNull() || CheckPackedDib(dib.Data(), dib.Size()) == 0)
        return {};
    const BITMAPINFOHEADER src = ReadInfoHeader(dib.Data());
    const int w = src.biWidth, h = src.biHeight, bpp = src.biBitCount;
    const std::size_t maskStride = std::size_t(DibStride(w, 1));
    CGlobalMem out = CGlobalMem::Alloc(kHeaderSize + 8 + maskStride * std::size_t(h));
    if (!out)
        return {};
    BITMAPINFOHEADER mh;
    mh.biWidth = w;
    mh.biHeight = h;
    mh.biBitCount = 1;
    mh.biSizeImage = DWORD(maskStride * std::size_t(h));
    mh.biClrUsed = 2;
    WriteInfoHeader(out.Data(), mh);
    const RGBQUAD white{255, 255, 255, 0};
    std::memcpy(out.Data() + kHeaderSize + 4, &white, 4);
    BYTE* mask = out.Data() + kHeaderSize + 8;

    const std::vector<Range> ranges = Ranges(style);
    const std::size_t colors = DibNumColors(src);
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib.Data() + kHeaderSize);
    const BYTE* bits = dib.Data() + kHeaderSize + 4 * colors;
    const std::size_t stride = std::size_t(DibStride(w, bpp));
    std::vector<char> entry(colors);
    for (std::size_t i = 0; i < colors; ++i)
        entry[i] = Match(ranges, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    for (int y = 0; y < h; ++y) {
        const BYTE* row = bits + std::size_t(y) * stride;
        BYTE* mrow = mask + std::size_t(y) * maskStride;
        for (int x = 0; x < w; ++x) {
            bool m = false;
            if (bpp == 24) {
                m = Match(ranges, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            } else if (bpp == 1 || bpp == 4 || bpp == 8) {
                const int index = IndexAt(row, x, bpp);
                m = std::size_t(index) < colors && entry[std::size_t(index)];
            }
            if (m)
                mrow[x >> 3] |= BYTE(0x80 >> (x & 7));
        }
    }
    return out;
}

CGlobalMem BuildBlacked(const CGlobalMem& dib, const PictureStyle& style)
{
    CGlobalMem out = dib.Clone();
    if (!out || CheckPackedDib(out.Data(), out.Size()) == 0)
        return {};
    const BITMAPINFOHEADER h = ReadInfoHeader(out.Data());
    const std::vector<Range> ranges = Ranges(style);
    const std::size_t colors = DibNumColors(h);
    if (h.biBitCount == 24) {
        const std::size_t stride = std::size_t(DibStride(h.biWidth, 24));
        BYTE* bits = out.Data() + kHeaderSize;
        for (int y = 0; y < h.biHeight; ++y) {
            BYTE* p = bits + std::size_t(y) * stride;
            for (int x = 0; x < h.biWidth; ++x, p += 3) {
                if (Match(ranges, p[2], p[1], p[0]))
                    p[0] = p[1] = p[2] = 0;
            }
        }
    } else {
        auto* table = reinterpret_cast<RGBQUAD*>(out.Data() + kHeaderSize);
        for (std::size_t i = 0; i < colors; ++i) {
            if (Match(ranges, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue))
                table[i] = RGBQUAD{};
        }
    }
    return out;
}

} // namespace picmask
