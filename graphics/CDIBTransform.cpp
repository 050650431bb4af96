// CDIB: mirrored and turned copies with their cache, resampling, colour replacement, the
// one-colour effect and the tone curve.
#include "CDIB.h"

#include "StoredNumbers.h"
#include "platform/WinDib.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 40;

// A checked packed DIB and where its parts are.
struct DibView {
    BITMAPINFOHEADER h;
    int width = 0;
    int height = 0;
    int bpp = 0;
    std::size_t colors = 0;
    std::size_t stride = 0;
    const BYTE* block = nullptr;
    const RGBQUAD* table = nullptr;
    const BYTE* bits = nullptr;

    const BYTE* Row(int storedRow) const { return bits + std::size_t(storedRow) * stride; }
};

bool View(const CGlobalMem& m, DibView& v)
{
    if (m.IsNull() || CheckPackedDib(m.Data(), m.Size()) == 0)
        return false;
    v.block = m.Data();
    v.h = ReadInfoHeader(v.block);
    v.width = v.h.biWidth;
    v.height = v.h.biHeight;
    v.bpp = v.h.biBitCount;
    v.colors = DibNumColors(v.h);
    v.stride = std::size_t(DibStride(v.width, v.bpp));
    v.table = reinterpret_cast<const RGBQUAD*>(v.block + kHeaderSize);
    v.bits = v.block + kHeaderSize + 4 * v.colors;
    return true;
}

// A new block with src's header and colour table for a width x height bitmap (pixels zero).
CGlobalMem NewLike(const DibView& src, int width, int height)
{
    if (width < 1 || height < 1 || width > CDIB::kMaxDibSide || height > CDIB::kMaxDibSide)
        return {};
    const std::size_t stride = std::size_t(DibStride(width, src.bpp));
    const std::size_t image = stride * std::size_t(height);
    CGlobalMem out = CGlobalMem::Alloc(kHeaderSize + 4 * src.colors + image);
    if (!out)
        return {};
    BITMAPINFOHEADER h = src.h;
    h.biWidth = width;
    h.biHeight = height;
    h.biSizeImage = DWORD(image);
    WriteInfoHeader(out.Data(), h);
    std::memcpy(out.Data() + kHeaderSize, src.table, 4 * src.colors);
    return out;
}

BYTE* PixelsOf(CGlobalMem& m, std::size_t colors)
{
    return m.Data() + kHeaderSize + 4 * colors;
}

// Copies pixel sx of a source row to pixel dx of a destination row (same depth).
inline void CopyPixel(const BYTE* src, int sx, BYTE* dst, int dx, int bpp)
{
    switch (bpp) {
    case 24: std::memcpy(dst + 3 * dx, src + 3 * sx, 3); break;
    case 8: dst[dx] = src[sx]; break;
    case 4: {
        const int v = (sx & 1) ? (src[sx >> 1] & 0x0F) : (src[sx >> 1] >> 4);
        BYTE& d = dst[dx >> 1];
        d = (dx & 1) ? BYTE((d & 0xF0) | v) : BYTE((d & 0x0F) | (v << 4));
        break;
    }
    case 1: {
        const int v = (src[sx >> 3] >> (7 - (sx & 7))) & 1;
        const BYTE bit = BYTE(0x80 >> (dx & 7));
        dst[dx >> 3] = v ? BYTE(dst[dx >> 3] | bit) : BYTE(dst[dx >> 3] & ~bit);
        break;
    }
    default: break;
    }
}

// Writes a background value (index, or white for 24 bits) to pixel dx.
inline void SetBackground(BYTE* dst, int dx, int bpp, int index)
{
    switch (bpp) {
    case 24: dst[3 * dx] = dst[3 * dx + 1] = dst[3 * dx + 2] = 0xFF; break;
    case 8: dst[dx] = BYTE(index); break;
    case 4: {
        BYTE& d = dst[dx >> 1];
        d = (dx & 1) ? BYTE((d & 0xF0) | (index & 0x0F)) : BYTE((d & 0x0F) | ((index & 0x0F) << 4));
        break;
    }
    case 1: {
        const BYTE bit = BYTE(0x80 >> (dx & 7));
        dst[dx >> 3] = (index & 1) ? BYTE(dst[dx >> 3] | bit) : BYTE(dst[dx >> 3] & ~bit);
        break;
    }
    default: break;
    }
}

// The index of the first pure white colour-table entry, else 0.
int WhiteIndex(const DibView& v)
{
    for (std::size_t i = 0; i < v.colors; ++i) {
        const RGBQUAD& q = v.table[i];
        if (q.rgbRed == 255 && q.rgbGreen == 255 && q.rgbBlue == 255)
            return int(i);
    }
    return 0;
}

inline int Level(int r, int g, int b)
{
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2;
}

// Histogram median of the levels of an 8- or 24-bit bitmap: the first level 0..253 at which
// the running count passes half the pixels, else 254; 128 when there is no picture.
int MedianLevel(const CDIB& dib)
{
    if (dib.IsEmpty() || (dib.GetBitCount() != 8 && dib.GetBitCount() != 24))
        return 128;
    std::array<std::uint64_t, 256> hist{};
    const int w = dib.GetWidth(), h = dib.GetHeight();
    const std::size_t stride = std::size_t(DibStride(w, dib.GetBitCount()));
    const BYTE* bits = dib.GetPixels();
    if (dib.GetBitCount() == 8) {
        const RGBQUAD* table = dib.GetColorTable();
        const std::size_t colors = DibNumColors(dib.GetBits());
        std::array<int, 256> level{};
        for (std::size_t i = 0; i < colors && i < 256; ++i)
            level[i] = Level(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
        for (int y = 0; y < h; ++y) {
            const BYTE* row = bits + std::size_t(y) * stride;
            for (int x = 0; x < w; ++x)
                ++hist[std::size_t(level[row[x]])];
        }
    } else {
        for (int y = 0; y < h; ++y) {
            const BYTE* row = bits + std::size_t(y) * stride;
            for (int x = 0; x < w; ++x, row += 3)
                ++hist[std::size_t(Level(row[2], row[1], row[0]))];
        }
    }
    const std::uint64_t half = std::uint64_t(w) * std::uint64_t(h) / 2;
    std::uint64_t sum = 0;
    for (int i = 0; i <= 253; ++i) {
        sum += hist[std::size_t(i)];
        if (sum > half)
            return i;
    }
    return 254;
}

// The tone table for the clamped settings and the median level m.
std::array<BYTE, 256> ToneTable(int contrast, int brightness, double gamma, int lightTone, int m)
{
    contrast = std::clamp(contrast, -100, 100);
    brightness = std::clamp(brightness, -100, 100);
    gamma = std::isfinite(gamma) ? std::clamp(gamma, 0.01, 5.0) : 1.0;
    lightTone = std::clamp(lightTone, -32, 32); // every tone is 0 or 255 well before
    std::array<int, 256> c{};
    const int k = std::abs(contrast);
    const int lo = MulDiv(m, k, 100);
    const int hi = 255 - MulDiv(255 - m, k, 100);
    for (int i = 0; i < 256; ++i) {
        int v = i;
        if (contrast > 0) {
            if (hi == lo)
                v = i < lo ? 0 : 255;
            else
                v = MulDiv(255, i - lo, hi - lo);
        } else if (contrast < 0) {
            v = lo + MulDiv(hi - lo, i, 255);
        }
        c[std::size_t(i)] = std::clamp(v, 0, 255);
    }
    std::array<BYTE, 256> t{};
    for (int i = 0; i < 256; ++i) {
        const double base = std::max(0.0, double(brightness + c[std::size_t(i)]) / 255.0);
        // A small gamma lifts bright levels far past white: kept in range until clamped below.
        int v = TruncToInt(std::floor(255.0 * std::pow(base, 1.0 / gamma) + 0.5));
        if (lightTone != 0)
            v = v / 2 + 16 * lightTone + 112;
        t[std::size_t(i)] = BYTE(std::clamp(v, 0, 255));
    }
    return t;
}

// Ramp of the colourise colour's hue and saturation over the lightness 0..255.
std::array<COLORREF, 256> ColorizeRamp(int red, int green, int blue)
{
    const double r = std::clamp(red, 0, 255) / 255.0, g = std::clamp(green, 0, 255) / 255.0,
                 b = std::clamp(blue, 0, 255) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    double s = 0, hue = 0;
    const double d = mx - mn;
    if (d > 0) {
        s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        double h6;
        if (mx == r)
            h6 = (g - b) / d;
        else if (mx == g)
            h6 = 2 + (b - r) / d;
        else
            h6 = 4 + (r - g) / d;
        hue = h6 * std::numbers::pi / 3;
        if (hue < 0)
            hue += 2 * std::numbers::pi;
    }
    const auto channel = [](double p, double q, double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    std::array<COLORREF, 256> ramp{};
    const double ht = hue / (2 * std::numbers::pi);
    for (int i = 0; i < 256; ++i) {
        const double li = i / 255.0;
        double rr = li, gg = li, bb = li;
        if (s > 0) {
            const double q = li <= 0.5 ? li * (1 + s) : li + s - li * s;
            const double p = 2 * li - q;
            rr = channel(p, q, ht + 1.0 / 3);
            gg = channel(p, q, ht);
            bb = channel(p, q, ht - 1.0 / 3);
        }
        const auto to8 = [](double x) { return std::clamp(int(x * 255 + 0.5), 0, 255); };
        ramp[std::size_t(i)] = RGB(to8(rr), to8(gg), to8(bb));
    }
    return ramp;
}

bool IsTone(int bpp)
{
    return bpp == 8 || bpp == 24;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Copies

CGlobalMem CDIB::MirrorBits(const CGlobalMem& src, int flags)
{
    DibView v;
    if (!View(src, v))
        return {};
    CGlobalMem out = NewLike(v, v.width, v.height);
    if (!out)
        return {};
    BYTE* dst = PixelsOf(out, v.colors);
    for (int y = 0; y < v.height; ++y) {
        const BYTE* s = v.Row((flags & 2) ? v.height - 1 - y : y);
        BYTE* d = dst + std::size_t(y) * v.stride;
        if (!(flags & 1)) {
            std::memcpy(d, s, v.stride);
            continue;
        }
        for (int x = 0; x < v.width; ++x)
            CopyPixel(s, v.width - 1 - x, d, x, v.bpp);
    }
    return out;
}

CGlobalMem CDIB::RotateBits90(const CGlobalMem& src, int flags, int angle)
{
    DibView v;
    if (!View(src, v) || (angle != 90 && angle != 270))
        return {};
    const int w = v.width, h = v.height;
    CGlobalMem out = NewLike(v, h, w);
    if (!out)
        return {};
    const std::size_t outStride = std::size_t(DibStride(h, v.bpp));
    BYTE* dst = PixelsOf(out, v.colors);
    // Top-down coordinates: output (X, Y) of an h x w picture takes the mirrored source's
    // (x, y); 90 degrees counter-clockwise: x = w - 1 - Y, y = X; 270: x = Y, y = h - 1 - X.
    for (int Y = 0; Y < w; ++Y) {
        BYTE* d = dst + std::size_t(w - 1 - Y) * outStride;
        int x = angle == 90 ? w - 1 - Y : Y;
        if (flags & 1)
            x = w - 1 - x;
        for (int X = 0; X < h; ++X) {
            int y = angle == 90 ? X : h - 1 - X;
            if (flags & 2)
                y = h - 1 - y;
            CopyPixel(v.Row(h - 1 - y), x, d, X, v.bpp);
        }
    }
    return out;
}

CGlobalMem CDIB::RotateBitsFree(const CGlobalMem& src, const RECT& rect, int flags, double angle)
{
    DibView v;
    if (!View(src, v))
        return {};
    const double dw = double(rect.right) - rect.left, dh = double(rect.bottom) - rect.top;
    if (dw <= 0 || dh <= 0)
        return {};
    // Stretch to the destination's proportions first.
    const double f = dh / dw;
    const int sw = v.width, sh = v.height;
    int w, h;
    if (f > double(sh) / sw) {
        w = int(std::lround(sh / f));
        h = sh;
    } else {
        w = sw;
        h = int(std::lround(f * sw));
    }
    if (w <= 1)
        w = 2;
    if (h <= 1)
        h = 2;
    w = std::min<int>(w, kMaxDibSide);
    h = std::min<int>(h, kMaxDibSide);

    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const int cx = (w + 1) / 2, cy = (h + 1) / 2;
    // Bounding box of the intermediate rectangle turned counter-clockwise on the page.
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    const int corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0] - cx, y = corners[i][1] - cy;
        const int tx = int(std::trunc(x * c + y * s + cx));
        const int ty = int(std::trunc(y * c - x * s + cy));
        if (i == 0) {
            minX = maxX = tx;
            minY = maxY = ty;
        } else {
            minX = std::min(minX, tx);
            maxX = std::max(maxX, tx);
            minY = std::min(minY, ty);
            maxY = std::max(maxY, ty);
        }
    }
    const int ow = std::max(1, maxX - minX), oh = std::max(1, maxY - minY);
    CGlobalMem out = NewLike(v, ow, oh);
    if (!out)
        return {};
    const std::size_t outStride = std::size_t(DibStride(ow, v.bpp));
    BYTE* dst = PixelsOf(out, v.colors);
    const int background = WhiteIndex(v);
    std::vector<int> colOf(static_cast<std::size_t>(w)), rowOf(static_cast<std::size_t>(h));
    // Scaling to the source; a position inside the intermediate picture always lands inside the
    // source (the last column and row are not lost to rounding when enlarging).
    for (int x = 0; x < w; ++x)
        colOf[std::size_t(x)] = std::min(sw - 1, MulDiv(x, sw, w));
    for (int y = 0; y < h; ++y)
        rowOf[std::size_t(y)] = std::min(sh - 1, MulDiv(y, sh, h));
    for (int Y = 0; Y < oh; ++Y) {
        BYTE* d = dst + std::size_t(oh - 1 - Y) * outStride;
        const double py = double(Y + minY) - cy;
        // Back to the intermediate picture: the turn undone (linear along the row).
        const double x0 = -py * s + cx, y0 = py * c + cy;
        for (int X = 0; X < ow; ++X) {
            const double px = double(X + minX) - cx;
            // Truncation toward zero; positions outside the int range are outside anyway.
            const double fx = px * c + x0, fy = px * s + y0;
            if (fx <= -1.0 || fy <= -1.0 || fx >= w || fy >= h) {
                SetBackground(d, X, v.bpp, background);
                continue;
            }
            int x = int(fx), y = int(fy);
            if (flags & 1)
                x = w - x - 1;
            if (flags & 2)
                y = h - y - 1;
            const int sx = colOf[std::size_t(x)], sy = rowOf[std::size_t(y)];
            const BYTE* row = v.Row(sh - 1 - sy);
            if (v.bpp == 24)
                std::memcpy(d + 3 * X, row + 3 * sx, 3);
            else
                CopyPixel(row, sx, d, X, v.bpp);
        }
    }
    return out;
}

const CGlobalMem* CDIB::GetTransformed(RECT& rect, int flags, double angle, int slot,
                                       CGlobalMem& temp)
{
    temp.Free();
    if (slot < 0)
        ClearCache();
    if (IsEmpty())
        return nullptr;
    flags &= 3;
    double a = std::fmod(angle, 360.0);
    if (a < 0)
        a += 360.0;
    if (a != 0 && flags == 3) {
        a = std::fmod(a + 180.0, 360.0);
        flags = 0;
    }
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    enum { None, Mirror, Quarter, Free } kind = None;
    if (a == 90 || a == 270) {
        const int left = (rect.left + rect.right + 1) / 2 - h / 2;
        const int top = (rect.top + rect.bottom + 1) / 2 - w / 2;
        rect = {left, top, left + h, top + w};
        kind = Quarter;
    } else {
        if (a == 180) {
            flags ^= 3;
            a = 0;
        }
        if (a == 0) {
            kind = flags ? Mirror : None;
        } else {
            // Bounding box of the rectangle turned about its centre.
            const double cx = (rect.left + rect.right + 1) / 2,
                         cy = (rect.top + rect.bottom + 1) / 2;
            const double r = a * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
            const double xs[4] = {double(rect.left), double(rect.right), double(rect.right),
                                  double(rect.left)};
            const double ys[4] = {double(rect.top), double(rect.top), double(rect.bottom),
                                  double(rect.bottom)};
            double minX = 0, maxX = 0, minY = 0, maxY = 0;
            for (int i = 0; i < 4; ++i) {
                const double x = xs[i] - cx, y = ys[i] - cy;
                const double tx = std::trunc(x * c + y * s + cx),
                             ty = std::trunc(y * c - x * s + cy);
                minX = i ? std::min(minX, tx) : tx;
                maxX = i ? std::max(maxX, tx) : tx;
                minY = i ? std::min(minY, ty) : ty;
                maxY = i ? std::max(maxY, ty) : ty;
            }
            rect = {LONG(minX), LONG(minY), LONG(maxX), LONG(maxY)};
            kind = Free;
        }
    }
    if (kind == None) {
        if (slot >= 0)
            Cache(slot).Clear();
        return nullptr;
    }
    if (slot >= 0) {
        CacheSlot& cs = Cache(slot);
        if (!cs.hDib.IsNull() && cs.width == w && cs.height == h && cs.flags == flags &&
            cs.angle == a)
            return &cs.hDib;
    }
    CGlobalMem copy;
    switch (kind) {
    case Mirror: copy = MirrorBits(m_hDib, flags); break;
    case Quarter: copy = RotateBits90(m_hDib, flags, int(a)); break;
    case Free: {
        SetRotationRadians(a * std::numbers::pi / 180.0);
        const RECT dest{0, 0, w, h};
        copy = RotateBitsFree(m_hDib, dest, flags, a);
        break;
    }
    case None: break;
    }
    if (slot < 0) {
        if (copy.IsNull())
            return nullptr;
        temp = std::move(copy);
        return &temp;
    }
    CacheSlot& cs = Cache(slot);
    cs.Clear();
    if (copy.IsNull())
        return nullptr;
    cs.hDib = std::move(copy);
    cs.width = w;
    cs.height = h;
    cs.flags = flags;
    cs.angle = a;
    return &cs.hDib;
}

// ---------------------------------------------------------------------------------------------
// Resampling

CGlobalMem ResampleDIB(const CGlobalMem& src, int width, int height)
{
    DibView v;
    if (width <= 0 || height <= 0 || !View(src, v))
        return {};
    CGlobalMem out = NewLike(v, width, height);
    if (!out)
        return {};
    const std::size_t outStride = std::size_t(DibStride(width, v.bpp));
    BYTE* dst = PixelsOf(out, v.colors);
    const double kx = double(v.width - 1) / (width > 1 ? width - 1 : 1);
    const double ky = double(v.height - 1) / (height > 1 ? height - 1 : 1);
    std::vector<int> cols(static_cast<std::size_t>(width));
    for (int j = 0; j < width; ++j)
        cols[std::size_t(j)] = std::min(v.width - 1, int(j * kx + 0.5));
    for (int i = 0; i < height; ++i) {
        const BYTE* s = v.Row(std::min(v.height - 1, int(i * ky + 0.5)));
        BYTE* d = dst + std::size_t(i) * outStride;
        if (v.bpp == 24) {
            for (int j = 0; j < width; ++j)
                std::memcpy(d + 3 * j, s + 3 * cols[std::size_t(j)], 3);
        } else {
            for (int j = 0; j < width; ++j)
                CopyPixel(s, cols[std::size_t(j)], d, j, v.bpp);
        }
    }
    return out;
}

BOOL CDIB::Resize(int width, int height)
{
    CGlobalMem copy = ResampleDIB(m_hDib, width, height);
    if (copy.IsNull())
        return 0;
    return SetBits(copy) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Colours

void CDIB::ReplaceColor(COLORREF oldColor, COLORREF newColor)
{
    if (IsEmpty())
        return;
    if (m_nBitCount == 1 || m_nBitCount == 8) {
        RGBQUAD* table = reinterpret_cast<RGBQUAD*>(GetBits() + kHeaderSize);
        const std::size_t colors = DibNumColors(GetBits());
        for (std::size_t i = 0; i < colors; ++i) {
            RGBQUAD& q = table[i];
            if (RGB(q.rgbRed, q.rgbGreen, q.rgbBlue) == oldColor) {
                q.rgbRed = GetRValue(newColor);
                q.rgbGreen = GetGValue(newColor);
                q.rgbBlue = GetBValue(newColor);
            }
        }
    } else if (m_nBitCount == 24) {
        const std::size_t stride = std::size_t(DibStride(m_nWidth, 24));
        BYTE* bits = GetPixels();
        for (int y = 0; y < m_nHeight; ++y) {
            BYTE* p = bits + std::size_t(y) * stride;
            for (int x = 0; x < m_nWidth; ++x, p += 3) {
                if (RGB(p[2], p[1], p[0]) == oldColor) {
                    p[2] = GetRValue(newColor);
                    p[1] = GetGValue(newColor);
                    p[0] = GetBValue(newColor);
                }
            }
        }
    } else {
        return;
    }
    ClearCache();
}

COLORREF CDIB::ColorizeColor(int red, int green, int blue, COLORREF color)
{
    const auto ramp = ColorizeRamp(red, green, blue);
    return ramp[std::size_t(Level(GetRValue(color), GetGValue(color), GetBValue(color)))];
}

BOOL CDIB::Colorize(int red, int green, int blue)
{
    if (IsEmpty() || !IsTone(m_nBitCount))
        return 0;
    const auto ramp = ColorizeRamp(red, green, blue);
    if (m_nBitCount == 8) {
        RGBQUAD* table = reinterpret_cast<RGBQUAD*>(GetBits() + kHeaderSize);
        const std::size_t colors = DibNumColors(GetBits());
        for (std::size_t i = 0; i < colors; ++i) {
            RGBQUAD& q = table[i];
            const COLORREF c = ramp[std::size_t(Level(q.rgbRed, q.rgbGreen, q.rgbBlue))];
            q.rgbRed = GetRValue(c);
            q.rgbGreen = GetGValue(c);
            q.rgbBlue = GetBValue(c);
        }
    } else {
        const std::size_t stride = std::size_t(DibStride(m_nWidth, 24));
        BYTE* bits = GetPixels();
        for (int y = 0; y < m_nHeight; ++y) {
            BYTE* p = bits + std::size_t(y) * stride;
            for (int x = 0; x < m_nWidth; ++x, p += 3) {
                const COLORREF c = ramp[std::size_t(Level(p[2], p[1], p[0]))];
                p[2] = GetRValue(c);
                p[1] = GetGValue(c);
                p[0] = GetBValue(c);
            }
        }
    }
    ClearCache();
    return 1;
}

BOOL CDIB::AdjustTone(int contrast, int brightness, double gamma, int lightTone)
{
    if (IsEmpty() || !IsTone(m_nBitCount))
        return 0;
    const int m = std::clamp(contrast, -100, 100) != 0 ? MedianLevel(*this) : 128;
    const auto t = ToneTable(contrast, brightness, gamma, lightTone, m);
    if (m_nBitCount == 8) {
        RGBQUAD* table = reinterpret_cast<RGBQUAD*>(GetBits() + kHeaderSize);
        const std::size_t colors = DibNumColors(GetBits());
        for (std::size_t i = 0; i < colors; ++i) {
            table[i].rgbRed = t[table[i].rgbRed];
            table[i].rgbGreen = t[table[i].rgbGreen];
            table[i].rgbBlue = t[table[i].rgbBlue];
        }
    } else {
        const std::size_t stride = std::size_t(DibStride(m_nWidth, 24));
        BYTE* bits = GetPixels();
        for (int y = 0; y < m_nHeight; ++y) {
            BYTE* p = bits + std::size_t(y) * stride;
            for (std::size_t x = 0; x < std::size_t(m_nWidth) * 3; ++x)
                p[x] = t[p[x]];
        }
    }
    ClearCache();
    return 1;
}

COLORREF CDIB::AdjustToneColor(int contrast, int brightness, double gamma, int lightTone,
                               COLORREF color) const
{
    const int m = std::clamp(contrast, -100, 100) != 0 ? MedianLevel(*this) : 128;
    const auto t = ToneTable(contrast, brightness, gamma, lightTone, m);
    return RGB(t[GetRValue(color)], t[GetGValue(color)], t[GetBValue(color)]);
}
