// The fill half of CFDC: solid, hatch, gradient and picture fills.
#include "CFDC.h"

#include "CDIB.h"
#include "DrawStyles.h"

#include <algorithm>
#include <cstring>

namespace {

// Converting a NaN or out-of-range double to int is undefined in C++, so those cases are settled
// before the cast: NaN gives 0 and larger magnitudes stick at the int limits. Other values lose
// their fraction towards zero: 12.9 becomes 12 and -12.9 becomes -12.
int TruncCoord(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

// The print mask: 8 x 8 pixels of 1 bit, colours black and white, every pixel black.
struct PrintMask {
    // Header, colours and rows must stay in this order without gaps, because BlitFill passes the
    // start of the struct as a BITMAPINFO. An 8-pixel row of 1 bit fills one byte and is padded to
    // a DWORD, so eight rows make the 32 bytes of biSizeImage.
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
    DWORD rows[8];
};

const PrintMask& GetPrintMask()
{
    static const PrintMask mask = [] {
        PrintMask m{};
        m.header.biSize = 40;
        m.header.biWidth = 8;
        m.header.biHeight = 8;
        m.header.biPlanes = 1;
        m.header.biBitCount = 1;
        m.header.biCompression = BI_RGB;
        m.header.biSizeImage = 32;
        m.colors[0] = RGBQUAD{0, 0, 0, 0};
        m.colors[1] = RGBQUAD{255, 255, 255, 0};
        std::memset(m.rows, 0, sizeof m.rows);
        return m;
    }();
    return mask;
}

// A negative count gives an empty vector, since the size is clamped to 0 and the loop does not
// run.
std::vector<POINT> RoundPoints(const DPoint* pts, int count)
{
    std::vector<POINT> out(size_t(std::max(count, 0)));
    for (int k = 0; k < count; ++k)
        out[size_t(k)] = RoundToPoint(pts[k].x, pts[k].y);
    return out;
}

} // namespace

// Takes a snapshot of the loaded gradient state for one renderer. The eight stop slots are copied
// whatever m_nStopCount says.
GradientParams CFDC::CurrentGradient() const
{
    GradientParams g;
    g.kind = m_nGradKind;
    g.raster = m_nRaster;
    g.rotation = m_dRotation;
    g.shiftX = m_dShiftX;
    g.shiftY = m_dShiftY;
    g.flags = m_wGradFlags;
    g.scale = m_wGradScale;
    g.detail = m_wGradDetail;
    g.stopCount = m_nStopCount;
    for (int k = 0; k < 8; ++k) {
        g.stopPos[k] = m_nStopPos[k];
        g.stopColor[k] = m_crStop[k];
    }
    return g;
}

// Builds a renderer on each call, so calling it per pixel is costly. As a side effect m_nStopTable
// is overwritten with that renderer's table, which must hold at least as many bytes as the member.
COLORREF CFDC::GetGradientColor(double total, double value)
{
    const GradientRenderer r(CurrentGradient());
    std::memcpy(m_nStopTable, r.StopTable(), sizeof m_nStopTable);
    return r.GetColor(total, value);
}

void CFDC::FillPolygon(const DPoint* pts, int count, double fl, double ft, double fr, double fb,
                       double angle, double cx, double cy)
{
    const int counts[1] = {count};
    FillPolyPolygon(pts, counts, 1, fl, ft, fr, fb, angle, cx, cy);
}

void CFDC::FillPolyPolygon(const DPoint* pts, const int* counts, int polygons, double fl, double ft,
                           double fr, double fb, double angle, double cx, double cy)
{
    if (!UseFill() || !pts || !counts || polygons <= 0)
        return;
    // The points of the polygons lie one after another in pts, so counts of 4 and 3 mean that 7
    // points are read and rounded.
    int total = 0;
    for (int k = 0; k < polygons; ++k)
        total += std::max(counts[k], 0);
    if (total < 1)
        return;
    const std::vector<POINT> ip = RoundPoints(pts, total);
    // Issued either to paint directly with the selected brush or, between BeginPath and EndPath,
    // to record the outline for clipping.
    auto shape = [&] {
        if (polygons == 1)
            Polygon(ip.data(), counts[0]);
        else
            PolyPolygon(ip.data(), counts, polygons);
    };

    // Without the null pen, Polygon would also stroke the border with whichever pen is selected.
    CGdiObject* oldPen = SelectStockObject(NULL_PEN);
    if (m_nFillKind == 2) {
        CBrush brush(HatchBrushStyle(m_nHatch), m_crPattern);
        CBrush* oldBrush = SelectObject(&brush);
        // In OPAQUE mode GDI paints the gaps between hatch lines in the background colour, so
        // m_crFill shows there and m_crPattern colours the lines.
        const COLORREF oldBk = SetBkColor(m_crFill);
        const int oldMode = SetBkMode(OPAQUE);
        shape();
        SetBkColor(oldBk);
        SetBkMode(oldMode);
        // The old brush goes back before the local one leaves scope, because GDI does not delete a
        // brush that is still selected into a DC.
        SelectObject(oldBrush);
    } else if (m_nFillKind == 3 || m_nFillKind == 4) {
        BeginPath();
        shape();
        CloseFigure();
        EndPath();
        // Saved before the path becomes a clip, so that RestoreDC below drops this clip again.
        // RGN_AND intersects it with the clip already set, which keeps the caller's limits in
        // force.
        const int saved = SaveDC();
        if (SelectClipPath(RGN_AND)) {
            // The bounds come from the unrounded points as they lie after turning. The frame
            // fl..fb stays the unturned rectangle, and the gradient needs both.
            DRect k;
            GetPointsBounds(k, pts, total);
            if (m_nFillKind == 4)
                FillPicture(k.left, k.top, k.right, k.bottom);
            else
                DrawGradient(k.left, k.top, k.right, k.bottom, fl, ft, fr, fb, angle, cx, cy);
        }
        RestoreDC(saved);
    } else {
        // Kind 1 and any other kind not handled above is painted solid.
        CBrush brush(m_crFill);
        CBrush* oldBrush = SelectObject(&brush);
        shape();
        SelectObject(oldBrush);
    }
    if (oldPen)
        SelectObject(oldPen);
}

void CFDC::BlitFill(int x, int y, int w, int h, int srcW, int srcH, const void* bits,
                    const BITMAPINFO* info)
{
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining their bits,
    // so colours are not mixed.
    const int oldMode = SetStretchBltMode(COLORONCOLOR);
    if (!m_nPrinting) {
        StretchDIBits(x, y, w, h, 0, 0, srcW, srcH, bits, info, DIB_RGB_COLORS, SRCCOPY);
    } else {
        // Invert through the clip box, blacken the shape through the clip path, invert again:
        // outside the shape the two inversions cancel, inside the picture lands on black.
        RECT box{};
        GetClipBox(&box);
        if (box.left > box.right)
            std::swap(box.left, box.right);
        if (box.top > box.bottom)
            std::swap(box.top, box.bottom);
        // GetClipBox answers in logical units, while a clip region is taken in device units. The
        // conversion can flip an axis, for example when y grows upwards, so the edges are put in
        // order again afterwards.
        LPtoDP(&box);
        if (box.left > box.right)
            std::swap(box.left, box.right);
        if (box.top > box.bottom)
            std::swap(box.top, box.bottom);
        CRgn region;
        region.CreateRectRgn(box.left, box.top, box.right, box.bottom);
        const PrintMask& mask = GetPrintMask();

        // SelectClipRgn replaces the clip path with the plain box for the inversion, and
        // RestoreDC(-1) brings the path back for the mask. With target byte 0x5A and source 0x33,
        // the first pass gives 0x69; outside the shape the last pass returns 0x5A, inside it turns
        // the black 0 into 0x33.
        SaveDC();
        SelectClipRgn(&region);
        StretchDIBits(x, y, w, h, 0, 0, srcW, srcH, bits, info, DIB_RGB_COLORS, SRCINVERT);
        RestoreDC(-1);
        StretchDIBits(x, y, w, h, 0, 0, 8, 8, mask.rows, reinterpret_cast<const BITMAPINFO*>(&mask),
                      DIB_RGB_COLORS, SRCCOPY);
        SaveDC();
        SelectClipRgn(&region);
        StretchDIBits(x, y, w, h, 0, 0, srcW, srcH, bits, info, DIB_RGB_COLORS, SRCINVERT);
        RestoreDC(-1);
        region.DeleteObject();
    }
    SetStretchBltMode(oldMode);
}

void CFDC::DrawGradient(double kl, double kt, double kr, double kb, double fl, double ft, double fr,
                        double fb, double angle, double cx, double cy)
{
    // A value differs from itself just when it is NaN, so the last two tests catch NaN extents.
    // Negative extents go on.
    const double w = kr - kl, h = kb - kt;
    if (w == 0 || h == 0 || !(w == w) || !(h == h))
        return;
    const int n = GradientRenderer::ClampRaster(m_nRaster);
    // DIB rows are padded to a multiple of 4 bytes: 30 bytes of pixels would take (30 + 3) & ~3 =
    // 32.
    const int stride = (n * 3 + 3) & ~3;
    // Header and pixels share one block, so its start serves as the BITMAPINFO. At 24 bits no
    // colour table lies between them.
    CGlobalMem block = CGlobalMem::Alloc(sizeof(BITMAPINFOHEADER) + size_t(stride) * size_t(n));
    if (!block)
        return;
    BITMAPINFOHEADER header;
    header.biSize = 40;
    header.biWidth = n;
    header.biHeight = n;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(stride * n);
    std::memcpy(block.Data(), &header, sizeof header);
    BYTE* bits = block.Data() + sizeof header;

    GradientRenderer renderer(CurrentGradient());
    std::memcpy(m_nStopTable, renderer.StopTable(), sizeof m_nStopTable);
    renderer.Render(bits, n, DRect{kl, kt, kr, kb}, DRect{fl, ft, fr, fb}, angle, cx, cy);

    BlitFill(TruncCoord(kl), TruncCoord(kt), TruncCoord(w), TruncCoord(h), n, n, bits,
             reinterpret_cast<const BITMAPINFO*>(block.Data()));
}

void CFDC::FillPicture(double kl, double kt, double kr, double kb)
{
    const double w = kr - kl, h = kb - kt;
    if (!m_pPicture || m_pPicture->IsNull() || w == 0 || h == 0 || !(w == w) || !(h == h))
        return;
    // The block comes from a held bitmap; still, never hand on one whose rows lie outside it.
    const BYTE* p = m_pPicture->Data();
    const std::size_t size = m_pPicture->Size();
    if (size < sizeof(BITMAPINFOHEADER))
        return;
    BITMAPINFOHEADER header;
    std::memcpy(&header, p, sizeof header);
    const long long width = header.biWidth;
    // A negative biHeight marks a top-down bitmap. Widening before the negation matters, as the
    // smallest 32-bit value has no positive counterpart in that type.
    const long long height = header.biHeight < 0 ? -(long long)header.biHeight : header.biHeight;
    const int bpp = header.biBitCount;
    if (header.biSize != 40 || width <= 0 || height <= 0 || header.biCompression != BI_RGB ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32))
        return;
    const long long colors = DibNumColors(p);
    // Rows are rounded up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, giving 8 units
    // or 32 bytes.
    const long long stride = ((width * bpp + 31) / 32) * 4;
    const long long offset = 40 + 4 * colors;
    // Colour table and rows must end within the block. Ten such rows without a colour table need
    // 40 + 320 = 360 bytes.
    if (colors > 256 || (unsigned long long)(offset + stride * height) > size)
        return;
    BlitFill(TruncCoord(kl), TruncCoord(kt), TruncCoord(w), TruncCoord(h), int(width), int(height),
             p + offset, reinterpret_cast<const BITMAPINFO*>(p));
}
