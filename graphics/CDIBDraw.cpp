// CDIB: drawing plainly and with the picture settings of a part (turn, mirror, transparent
// colours, die-cut shape), with the compositions for screens and for printers.
#include "CDIB.h"

#include "DieCutShape.h"
#include "PictureMask.h"
#include "PictureStyle.h"
#include "platform/CDC.h"
#include "platform/CRgn.h"
#include "platform/PackedDib.h"
#include "platform/TransparentImage.h"
#include "platform/WinDib.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 40;

const BITMAPINFO* InfoOf(const CGlobalMem& dib)
{
    return reinterpret_cast<const BITMAPINFO*>(dib.Data());
}

const BYTE* BitsOf(const CGlobalMem& dib)
{
    return dib.Data() + kHeaderSize + 4 * std::size_t(DibNumColors(dib.Data()));
}

// A destination box: corner and signed size (negative sizes draw mirrored).
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

void Stretch(CDC* dc, const Box& b, const CGlobalMem& dib, DWORD rop)
{
    const BITMAPINFOHEADER h = ReadInfoHeader(dib.Data());
    dc->StretchDIBits(b.x, b.y, b.w, b.h, 0, 0, h.biWidth, h.biHeight, BitsOf(dib), InfoOf(dib),
                      DIB_RGB_COLORS, rop);
}

// The constant 8 x 8 1-bit bitmap (table black, white; every pixel black) that paints black
// under a clip region.
const CGlobalMem& PrinterMask()
{
    static const CGlobalMem mask = [] {
        CGlobalMem m = CGlobalMem::Alloc(kHeaderSize + 8 + 4 * 8);
        BITMAPINFOHEADER h;
        h.biWidth = 8;
        h.biHeight = 8;
        h.biBitCount = 1;
        h.biSizeImage = 32;
        h.biClrUsed = 2;
        WriteInfoHeader(m.Data(), h);
        const RGBQUAD white{255, 255, 255, 0};
        std::memcpy(m.Data() + kHeaderSize + 4, &white, 4);
        return m;
    }();
    return mask;
}

RECT DeviceRect(CDC* dc, const RECT& r)
{
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    dc->LPtoDP(p, 2);
    return {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
            std::max(p[0].y, p[1].y)};
}

// The clip of an unshaped picture: the destination rectangle turned by the angle about its
// centre, in device pixels. False when no clip is needed (0 and 180 degrees).
bool TurnedRectRegion(CRgn& rgn, const RECT& dev, double angle)
{
    double a = std::fmod(angle, 360.0);
    if (a < 0)
        a += 360.0;
    if (a == 0 || a == 180)
        return false;
    const int w = dev.right - dev.left, h = dev.bottom - dev.top;
    if (a == 90 || a == 270) {
        const int left = (dev.left + dev.right + 1) / 2 - h / 2;
        const int top = (dev.top + dev.bottom + 1) / 2 - w / 2;
        return rgn.CreateRectRgn(left, top, left + h, top + w);
    }
    const double cx = (dev.left + dev.right + 1) / 2, cy = (dev.top + dev.bottom + 1) / 2;
    const double r = a * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
    const double xs[4] = {double(dev.left), double(dev.right), double(dev.right), double(dev.left)};
    const double ys[4] = {double(dev.top), double(dev.top), double(dev.bottom), double(dev.bottom)};
    POINT pts[4];
    for (int i = 0; i < 4; ++i) {
        const double x = xs[i] - cx, y = ys[i] - cy;
        pts[i] = {LONG(std::trunc(x * c + y * s + cx)), LONG(std::trunc(y * c - x * s + cy))};
    }
    return rgn.CreatePolygonRgn(pts, 4, ALTERNATE);
}

// The picture with its transparent pixels (mask bit 1) see-through: the form of the transparent
// colours for a printer, which has no raster operations.
QImage MaskedImage(const CGlobalMem& pic, const CGlobalMem& mask)
{
    QImage image = dib::ToImage(InfoOf(pic), BitsOf(pic), DIB_RGB_COLORS)
                       .convertToFormat(QImage::Format_ARGB32);
    const BITMAPINFOHEADER h = ReadInfoHeader(mask.Data());
    if (image.isNull() || h.biWidth != image.width() || std::abs(h.biHeight) != image.height())
        return QImage();
    const std::size_t stride = std::size_t(DibStride(h.biWidth, 1));
    const BYTE* bits = BitsOf(mask);
    for (int y = 0; y < image.height(); ++y) {
        const BYTE* row = bits + std::size_t(h.biHeight > 0 ? image.height() - 1 - y : y) * stride;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x >> 3] >> (7 - (x & 7))) & 1)
                line[x] = 0;
    }
    return image;
}

} // namespace

void CDIB::Draw(CDC* dc, const RECT& rect, BOOL /*realizePalette*/, BOOL /*paletteBackground*/)
{
    // Every target of the drawing layer is a true-colour surface: colours go through the colour
    // table directly, so no logical palette is realised. A sheet printed turned by 180 degrees
    // (negative viewport extents) turns the picture through the mapping itself.
    if (!dc || IsEmpty())
        return;
    const int old = dc->SetStretchBltMode(COLORONCOLOR);
    Stretch(dc, {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}, m_hDib,
            SRCCOPY);
    dc->SetStretchBltMode(old);
}

void CDIB::DrawTransformed(CDC* dc, const RECT& rect, const PictureStyle* style, int flags,
                           double angle, BOOL realizePalette, BOOL paletteBackground,
                           BOOL printerComposition, int slot)
{
    if (!dc || IsEmpty())
        return;
    RECT box = rect;
    CGlobalMem temp;
    const CGlobalMem* copy = GetTransformed(box, flags, angle, slot, temp);
    if (!copy) {
        box = rect;
        flags = 0;
        angle = 0.0;
    }
    const CGlobalMem& pic = copy ? *copy : m_hDib;

    const bool shaped = style && style->dieCutShape != 0;
    const bool transparent = style && style->transparentSwitch != 0;
    const bool printerForm = printerComposition && dc->IsPrinting();
    const bool rasterTarget =
        dc->GetImage() != nullptr; // a printer itself has no raster operations

    if (!shaped && !transparent && !printerForm && std::fmod(std::fabs(angle), 180.0) == 0.0) {
        const int old = dc->SetStretchBltMode(COLORONCOLOR);
        Stretch(dc, {box.left, box.top, box.right - box.left, box.bottom - box.top}, pic, SRCCOPY);
        dc->SetStretchBltMode(old);
        (void)realizePalette;
        (void)paletteBackground;
        return;
    }

    // The clip region in device pixels.
    const RECT dev = DeviceRect(dc, rect);
    CRgn region;
    bool clipped = false;
    if (shaped)
        clipped = diecut::CreateShapeRegion(region, dev, *style, flags, angle);
    else
        clipped = TurnedRectRegion(region, dev, angle);

    const int saved = dc->SaveDC();
    RECT clipBox{};
    dc->GetClipBox(&clipBox);
    const RECT devClipBox = DeviceRect(dc, clipBox);
    if (clipped)
        dc->SelectClipRgn(&region, RGN_AND);
    dc->SetStretchBltMode(COLORONCOLOR);

    Box b{box.left, box.top, box.right - box.left, box.bottom - box.top};
    if (clipped && !dc->IsPrinting()) {
        // Screen: draw in device pixels.
        POINT p[2] = {{box.left, box.top}, {box.right, box.bottom}};
        dc->LPtoDP(p, 2);
        dc->SetMapMode(MM_TEXT);
        dc->SetWindowOrg(0, 0);
        dc->SetViewportOrg(0, 0);
        b = {p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y};
    }

    CGlobalMem mask, blacked;
    if (transparent) {
        mask = picmask::BuildMask(pic, *style);
        blacked = picmask::BuildBlacked(pic, *style);
    }
    const bool useMask = transparent && mask && blacked;

    if (useMask && !rasterTarget) {
        // A printer: the picture goes out whole, its transparent pixels as its own mask.
        const QImage masked = MaskedImage(pic, mask);
        if (!masked.isNull())
            DrawTransparentImage(dc, b.x, b.y, b.w, b.h, masked);
    } else if (!printerForm) {
        if (useMask) {
            Stretch(dc, b, mask, SRCAND);
            Stretch(dc, b, blacked, SRCPAINT);
        } else {
            Stretch(dc, b, pic, SRCCOPY);
        }
    } else if (rasterTarget) {
        // Printer composition rendered into a bitmap: XOR, black under the region, XOR again.
        CRgn boxRgn;
        boxRgn.CreateRectRgn(devClipBox.left, devClipBox.top, devClipBox.right, devClipBox.bottom);
        const CGlobalMem& x = useMask ? blacked : pic;
        dc->SelectClipRgn(&boxRgn);
        Stretch(dc, b, x, SRCINVERT);
        dc->SelectClipRgn(&boxRgn);
        if (clipped)
            dc->SelectClipRgn(&region, RGN_AND);
        if (useMask)
            Stretch(dc, b, mask, SRCAND);
        else
            Stretch(dc, b, PrinterMask(), SRCCOPY);
        dc->SelectClipRgn(&boxRgn);
        Stretch(dc, b, x, SRCINVERT);
    } else {
        // A printer without transparent colours: a plain copy under the clip.
        Stretch(dc, b, pic, SRCCOPY);
    }
    dc->RestoreDC(saved);
}
