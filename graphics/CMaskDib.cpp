#include "CMaskDib.h"

#include "CDIB.h"
#include "platform/CBitmap.h"
#include "platform/CDC.h"
#include "platform/WinDib.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 40;

// A checked packed DIB inside a buffer.
struct Dib {
    BITMAPINFOHEADER h;
    int width = 0, height = 0, bpp = 0;
    std::size_t colors = 0, stride = 0;
    BYTE* bits = nullptr;

    // Row r counted from the top.
    BYTE* RowFromTop(int r) const { return bits + std::size_t(height - 1 - r) * stride; }
    BYTE* Row(int stored) const { return bits + std::size_t(stored) * stride; }
};

bool Parse(const CMemBuffer* buf, Dib& d)
{
    if (!buf || !buf->GetAddress() || CheckPackedDib(buf->GetBytes(), buf->GetSize()) == 0)
        return false;
    d.h = ReadInfoHeader(buf->GetBytes());
    d.width = d.h.biWidth;
    d.height = d.h.biHeight;
    d.bpp = d.h.biBitCount;
    d.colors = DibNumColors(d.h);
    d.stride = std::size_t(DibStride(d.width, d.bpp));
    d.bits = buf->GetBytes() + kHeaderSize + 4 * d.colors;
    return true;
}

// A new packed DIB buffer: header for width x height x bpp, colors table entries (copied from
// table when given), zero pixels.
CMemBuffer* NewDib(int width, int height, int bpp, std::size_t colors, const BYTE* table)
{
    if (width < 1 || height < 1 || width > CDIB::kMaxDibSide || height > CDIB::kMaxDibSide)
        return nullptr;
    const std::uint64_t image = std::uint64_t(DibStride(width, bpp)) * std::uint64_t(height);
    const std::uint64_t size = kHeaderSize + 4 * colors + image;
    if (size > CMemBuffer::kMaxSize)
        return nullptr;
    auto buf = std::make_unique<CMemBuffer>(std::uint32_t(size));
    if (!buf->GetAddress())
        return nullptr;
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = WORD(bpp);
    h.biSizeImage = DWORD(image);
    h.biClrUsed = bpp <= 8 ? DWORD(colors) : 0;
    WriteInfoHeader(buf->GetBytes(), h);
    if (table)
        std::memcpy(buf->GetBytes() + kHeaderSize, table, 4 * colors);
    return buf.release();
}

CMemBuffer* NewMask(int width, int height, bool greyRamp)
{
    CMemBuffer* m = NewDib(width, height, 8, 256, nullptr);
    if (m && greyRamp) {
        BYTE* t = m->GetBytes() + kHeaderSize;
        for (int i = 0; i < 256; ++i)
            t[4 * i] = t[4 * i + 1] = t[4 * i + 2] = BYTE(i);
    }
    return m;
}

CMemBuffer* Duplicate(const CMemBuffer* src)
{
    auto out = std::make_unique<CMemBuffer>();
    if (src && src->GetAddress() && !out->CopyFrom(*src))
        return nullptr;
    return out.release();
}

inline BYTE Blend(int img, int bg, int m)
{
    return BYTE((img * m + bg * (256 - m)) / 256);
}

inline BYTE BlendWhite(int img, int m)
{
    return BYTE((m * (img - 255) + 65280) / 256);
}

} // namespace

CMaskDib::~CMaskDib()
{
    delete m_pMask;
    delete m_pImage;
}

void CMaskDib::SetMask(CMemBuffer* mask)
{
    if (mask != m_pMask)
        delete m_pMask;
    m_pMask = mask;
}

CMemBuffer* CMaskDib::NewBuffer(std::uint32_t size)
{
    return new CMemBuffer(size);
}

void CMaskDib::FreeBuffer(CMemBuffer* buffer)
{
    delete buffer;
}

BOOL CMaskDib::Create(int width, int height, int /*depth*/, BOOL withMask)
{
    CMemBuffer* image = NewDib(width, height, 24, 0, nullptr);
    CMemBuffer* mask = withMask && image ? NewMask(width, height, false) : nullptr;
    if (!image || (withMask && !mask)) {
        delete image;
        delete mask;
        delete m_pImage;
        delete m_pMask;
        m_pImage = m_pMask = nullptr;
        return 0;
    }
    delete m_pImage;
    m_pImage = image;
    SetMask(mask);
    return 1;
}

CMemBuffer* CMaskDib::CaptureBitmap(CDC* dc, CBitmap* bitmap, int depth, int firstLine, int lines)
{
    const auto fail = [this]() -> CMemBuffer* {
        delete m_pImage;
        m_pImage = nullptr;
        return nullptr;
    };
    if (!dc || !bitmap)
        return fail();
    BITMAP bm;
    if (!bitmap->GetBitmap(&bm) || bm.bmWidth < 1 || bm.bmHeight < 1)
        return fail();
    if (lines == -1)
        lines = bm.bmHeight;
    if (lines < 1 || firstLine < 0)
        return fail();
    const int bits = depth >= 9 ? 24 : depth >= 5 ? 8 : depth >= 2 ? 4 : 1;
    const std::size_t colors = bits == 24 ? 0 : std::size_t(1) << bits;
    std::unique_ptr<CMemBuffer> block(NewDib(bm.bmWidth, lines, bits, colors, nullptr));
    if (!block)
        return fail();
    BYTE* p = block->GetBytes();
    BITMAPINFOHEADER h = ReadInfoHeader(p);
    h.biClrUsed = 0;
    WriteInfoHeader(p, h);
    const int got =
        dc->GetDIBits(bitmap, UINT(firstLine), UINT(lines), p + kHeaderSize + 4 * colors,
                      reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
    // The header describes the lines held.
    h.biHeight = lines;
    h.biClrUsed = 0;
    h.biSizeImage = DWORD(DibStride(bm.bmWidth, bits) * lines);
    WriteInfoHeader(p, h);
    if (got != lines)
        return fail();
    delete m_pImage;
    m_pImage = block.release();
    return m_pImage;
}

BOOL CMaskDib::CaptureDC(CDC* dc, const RECT& rect, std::int64_t bandBytes)
{
    if (!dc)
        return 1;
    POINT tl{rect.left, rect.top};
    dc->LPtoDP(&tl);
    SIZE size{rect.right - rect.left, rect.bottom - rect.top};
    dc->LPtoDP(&size);
    const int w = std::abs(size.cx), h = std::abs(size.cy);
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    dc->SetViewportOrg(0, 0);
    dc->SetWindowOrg(-tl.x, -tl.y);
    if (!Create(w, h, 24, FALSE)) {
        dc->RestoreDC(saved);
        return 1;
    }
    const std::int64_t pixelBytes = (dc->GetDeviceCaps(BITSPIXEL) + 7) / 8;
    const int bands =
        int(std::int64_t(w) * h * pixelBytes / std::max<std::int64_t>(1, bandBytes) + 1);
    const int bandHeight = std::max(1, int(double(h) / bands + 0.99999));
    for (int done = 0; done < h; done += bandHeight) {
        const int rows = std::min(bandHeight, h - done);
        CDC mem;
        CBitmap bitmap;
        if (!mem.CreateCompatibleDC(dc) || !bitmap.CreateCompatibleBitmap(dc, w, rows))
            break;
        CBitmap* old = mem.SelectObject(&bitmap);
        mem.SetViewportOrg(0, -done);
        mem.BitBlt(0, done, w, rows, dc, 0, done, SRCCOPY);
        mem.SelectObject(old);
        CMaskDib band;
        if (band.CaptureBitmap(&mem, &bitmap, 24, 0, rows))
            CopyRows(band, done, 0, rows);
    }
    dc->RestoreDC(saved);
    return 1;
}

BOOL CMaskDib::CopyRows(const CMaskDib& other, int dstRow, int srcRow, int count)
{
    const auto copy = [&](const CMemBuffer* from, CMemBuffer* to) {
        Dib s, d;
        if (!Parse(from, s) || !Parse(to, d))
            return;
        int n = count < 0 ? s.height - srcRow : count;
        // Only rows that exist on both sides.
        n = std::min({n, s.height - srcRow, d.height - dstRow});
        if (srcRow < 0 || dstRow < 0 || n <= 0)
            return;
        const std::size_t bytes = std::min(d.stride, s.stride);
        for (int i = 0; i < n; ++i)
            std::memcpy(d.RowFromTop(dstRow + i), s.RowFromTop(srcRow + i), bytes);
    };
    copy(other.m_pImage, m_pImage);
    if (!m_pMask)
        return 1;
    if (!other.m_pMask)
        return 0;
    copy(other.m_pMask, m_pMask);
    return 1;
}

CMemBuffer* CMaskDib::BuildMask(const CMemBuffer* a, const CMemBuffer* b, int transparency)
{
    Dib da, db;
    if (!Parse(a, da) || !Parse(b, db) || da.bpp != 24 || db.bpp != 24 || da.width != db.width ||
        da.height != db.height)
        return nullptr;
    CMemBuffer* mask = NewMask(da.width, da.height, true);
    if (!mask)
        return nullptr;
    Dib dm;
    Parse(mask, dm);
    const BYTE opaque = BYTE(255 - 2.55 * std::clamp(transparency, 0, 100));
    for (int y = 0; y < da.height; ++y) {
        const BYTE* pa = da.Row(y);
        const BYTE* pb = db.Row(y);
        BYTE* pm = dm.Row(y);
        for (int x = 0; x < da.width; ++x) {
            if (pa[3 * x] == pb[3 * x])
                pm[x] = opaque;
        }
    }
    SetMask(mask);
    return mask;
}

BOOL CMaskDib::ErodeMask(int iterations, int strength, CMemBuffer* maskBuf, int sides)
{
    Dib m;
    if (!maskBuf)
        maskBuf = m_pMask;
    if (!Parse(maskBuf, m) || m.bpp != 8)
        return 0;
    // No strength or no iterations: nothing fades.
    if (strength <= 0 || iterations <= 0)
        return 1;
    strength = std::min(strength, 1000);
    const int W = m.width, H = m.height;
    const int a = 1000 / strength;
    int bx = 1, gw = W, by = 1, gh = H;
    if (a < W) {
        bx = W / a + 1;
        gw = (W + W / a) / bx;
    }
    if (a < H) {
        by = H / a + 1;
        gh = (H + H / a) / by;
    }
    gw = std::max(gw, 1);
    gh = std::max(gh, 1);
    const int GW = gw + 2, GH = gh + 2;
    std::vector<BYTE> g(std::size_t(GW) * GH), e(g.size());
    const auto at = [GW](std::vector<BYTE>& v, int c, int r) -> BYTE& {
        return v[std::size_t(r) * GW + c];
    };
    for (int r = 1; r <= gh; ++r) {
        const int row = std::min(H - 1, (r - 1) * by);
        for (int c = 1; c <= gw; ++c)
            at(g, c, r) = m.Row(row)[std::min(W - 1, (c - 1) * bx)];
    }
    // Grid rows count from the bottom: row 0 is the bottom border, row gh + 1 the top one.
    const bool left = sides & 1, top = sides & 2, right = sides & 4, bottom = sides & 8;
    for (int r = 1; r <= gh; ++r) {
        if (!left)
            at(g, 0, r) = at(g, 1, r);
        if (!right)
            at(g, gw + 1, r) = at(g, gw, r);
    }
    for (int c = 0; c < GW; ++c) {
        if (!bottom)
            at(g, c, 0) = at(g, c, 1);
        if (!top)
            at(g, c, gh + 1) = at(g, c, gh);
    }
    for (int it = 0; it < iterations; ++it) {
        for (int r = 0; r < GH; ++r) {
            for (int c = 0; c < GW; ++c) {
                bool keep = true;
                for (int dr = -1; dr <= 1 && keep; ++dr) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int nc = c + dc, nr = r + dr;
                        if ((dc || dr) && nc >= 0 && nc < GW && nr >= 0 && nr < GH &&
                            !at(g, nc, nr)) {
                            keep = false;
                            break;
                        }
                    }
                }
                at(e, c, r) = keep ? at(g, c, r) : 0;
            }
        }
        for (int r = 0; r < GH; ++r) {
            if (left)
                at(e, 0, r) = 0;
            if (right)
                at(e, gw + 1, r) = 0;
        }
        for (int c = 0; c < GW; ++c) {
            if (bottom)
                at(e, c, 0) = 0;
            if (top)
                at(e, c, gh + 1) = 0;
        }
        for (int r = 1; r <= gh; ++r) {
            for (int c = 1; c <= gw; ++c) {
                int sum = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        if (dc || dr)
                            sum += at(e, c + dc, r + dr);
                at(g, c, r) = BYTE(sum / 8);
            }
        }
    }
    for (int y = 0; y < H; ++y) {
        BYTE* row = m.Row(y);
        const int r = std::min(y / by + 1, gh);
        const double fy = double(y % by) / by;
        for (int x = 0; x < W; ++x) {
            if (!row[x])
                continue;
            const int c = std::min(x / bx + 1, gw);
            const double fx = double(x % bx) / bx;
            const double v = at(g, c, r) * (1 - fx) * (1 - fy) + at(g, c + 1, r) * fx * (1 - fy) +
                at(g, c, r + 1) * (1 - fx) * fy + at(g, c + 1, r + 1) * fx * fy;
            row[x] = BYTE(std::clamp(int(v), 0, 255));
        }
    }
    return 1;
}

CMemBuffer* CMaskDib::Composite(const CMemBuffer* bg, const CMemBuffer* img, const CMemBuffer* m)
{
    Dib di, dm, db;
    if (!img)
        img = m_pImage;
    if (!m)
        m = m_pMask;
    if (!Parse(img, di) || !Parse(m, dm) || di.bpp != 24 || dm.bpp != 8 || dm.width != di.width ||
        dm.height != di.height)
        return nullptr;
    const bool withBg = bg != nullptr;
    if (withBg &&
        (!Parse(bg, db) || db.bpp != 24 || db.width != di.width || db.height != di.height))
        return nullptr;
    CMemBuffer* out = NewDib(di.width, di.height, 24, 0, nullptr);
    if (!out)
        return nullptr;
    Dib dout;
    Parse(out, dout);
    for (int y = 0; y < di.height; ++y) {
        const BYTE* pi = di.Row(y);
        const BYTE* pm = dm.Row(y);
        const BYTE* pb = withBg ? db.Row(y) : nullptr;
        BYTE* po = dout.Row(y);
        for (int x = 0; x < di.width; ++x) {
            const int mv = pm[x];
            for (int k = 0; k < 3; ++k)
                po[3 * x + k] = withBg ? Blend(pi[3 * x + k], pb[3 * x + k], mv)
                                       : BlendWhite(pi[3 * x + k], mv);
        }
    }
    return out;
}

CMemBuffer* CMaskDib::CompositeZoomed(const CMemBuffer* bg, int zoom, const CMemBuffer* img,
                                      const CMemBuffer* m)
{
    Dib di, dm, db;
    if (!img)
        img = m_pImage;
    if (!m)
        m = m_pMask;
    if (zoom < 1 || !Parse(img, di) || !Parse(m, dm) || di.bpp != 24 || dm.bpp != 8 ||
        dm.width != di.width || dm.height != di.height)
        return nullptr;
    const bool withBg = bg != nullptr;
    if (withBg && (!Parse(bg, db) || db.bpp != 24))
        return nullptr;
    const std::int64_t zw = std::int64_t(di.width) * zoom, zh = std::int64_t(di.height) * zoom;
    if (!withBg && (zw > CDIB::kMaxDibSide || zh > CDIB::kMaxDibSide))
        return nullptr;
    const int outW = withBg ? db.width : int(zw), outH = withBg ? db.height : int(zh);
    CMemBuffer* out = NewDib(outW, outH, 24, 0, nullptr);
    if (!out)
        return nullptr;
    Dib dout;
    Parse(out, dout);
    // Output pixel (ox, oy), rows from the bottom, shows image pixel (ox / zoom, oy / zoom) where
    // there is one; beyond the image the background (or white) shows. Never writes past the
    // result, whatever the sizes.
    std::vector<int> col(static_cast<std::size_t>(outW));
    for (int ox = 0; ox < outW; ++ox)
        col[std::size_t(ox)] = ox / zoom < di.width ? ox / zoom : -1;
    for (int oy = 0; oy < outH; ++oy) {
        const int iy = oy / zoom;
        BYTE* po = dout.Row(oy);
        const BYTE* pb = withBg ? db.Row(oy) : nullptr;
        const BYTE* pi = iy < di.height ? di.Row(iy) : nullptr;
        const BYTE* pm = iy < di.height ? dm.Row(iy) : nullptr;
        for (int ox = 0; ox < outW; ++ox) {
            const int ix = pi ? col[std::size_t(ox)] : -1;
            for (int k = 0; k < 3; ++k) {
                const int back = withBg ? pb[3 * ox + k] : 255;
                if (ix < 0)
                    po[3 * ox + k] = BYTE(back);
                else if (withBg)
                    po[3 * ox + k] = Blend(pi[3 * ix + k], back, pm[ix]);
                else
                    po[3 * ox + k] = BlendWhite(pi[3 * ix + k], pm[ix]);
            }
        }
    }
    return out;
}

CMemBuffer* CMaskDib::CropDib(int x, int y, int width, int height, BYTE fill, const CMemBuffer* dib)
{
    Dib s;
    if (!Parse(dib, s) || (s.bpp != 8 && s.bpp != 24))
        return nullptr;
    CMemBuffer* out = NewDib(width, height, s.bpp, s.colors, dib->GetBytes() + kHeaderSize);
    if (!out)
        return nullptr;
    Dib d;
    Parse(out, d);
    // Keep the source's colours-used field with its table.
    BITMAPINFOHEADER h = ReadInfoHeader(out->GetBytes());
    h.biClrUsed = s.h.biClrUsed;
    WriteInfoHeader(out->GetBytes(), h);
    std::memset(d.bits, fill, d.stride * std::size_t(height));
    const int px = s.bpp / 8;
    const int x0 = std::max(0, x), x1 = std::min(s.width, x + width);
    for (int i = 0; i < height; ++i) {
        const std::int64_t sy = std::int64_t(y) + i;
        if (sy < 0 || sy >= s.height || x1 <= x0)
            continue;
        std::memcpy(d.RowFromTop(i) + std::size_t(x0 - x) * px,
                    s.RowFromTop(int(sy)) + std::size_t(x0) * px, std::size_t(x1 - x0) * px);
    }
    return out;
}

BOOL CMaskDib::CropFrom(int x, int y, int width, int height, const CMaskDib& other)
{
    CMemBuffer* image = CropDib(x, y, width, height, 0, other.m_pImage);
    CMemBuffer* mask = CropDib(x, y, width, height, 0, other.m_pMask);
    delete m_pImage;
    m_pImage = image;
    SetMask(mask);
    return image && mask;
}

BOOL CMaskDib::Copy(const CMaskDib& other)
{
    if (&other == this)
        return 1;
    CMemBuffer* image = Duplicate(other.m_pImage);
    CMemBuffer* mask = Duplicate(other.m_pMask);
    if (!image || !mask) {
        delete image;
        delete mask;
        return 0;
    }
    delete m_pImage;
    m_pImage = image;
    SetMask(mask);
    return 1;
}

void CMaskDib::SetImage(CMemBuffer* a, CMemBuffer* b)
{
    CMemBuffer* use = b ? b : a;
    if (!use || use == m_pImage)
        return;
    delete m_pImage;
    m_pImage = use;
}

void* CMaskDib::GetImageBits() const
{
    return m_pImage ? m_pImage->GetAddress() : nullptr;
}

int CMaskDib::StretchTo(CDC* dc, int x, int y, int width, int height, int xSrc, int ySrc,
                        int srcWidth, int srcHeight, UINT usage, DWORD rop, const CMemBuffer* dib)
{
    Dib d;
    if (!dc || !Parse(dib ? dib : m_pImage, d))
        return 0;
    return dc->StretchDIBits(
        x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, d.bits,
        reinterpret_cast<const BITMAPINFO*>((dib ? dib : m_pImage)->GetBytes()), usage, rop);
}

int CMaskDib::SetBitsTo(CDC* dc, int x, int y, int width, int height, int xSrc, int ySrc,
                        UINT usage, const CMemBuffer* dib)
{
    Dib d;
    if (!dc || !Parse(dib ? dib : m_pImage, d) || width < 0 || height < 0)
        return 0;
    return dc->SetDIBitsToDevice(
        x, y, DWORD(width), DWORD(height), xSrc, ySrc, 0, UINT(d.height), d.bits,
        reinterpret_cast<const BITMAPINFO*>((dib ? dib : m_pImage)->GetBytes()), usage);
}
