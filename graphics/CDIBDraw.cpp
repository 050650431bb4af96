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

// Whether a mask marks any pixel transparent.
bool AnyTransparent(const CGlobalMem& mask)
{
    const BITMAPINFOHEADER h = ReadInfoHeader(mask.Data());
    const BYTE* bits = BitsOf(mask);
    const std::size_t size =
        std::size_t(DibStride(h.biWidth, 1)) * std::size_t(std::llabs(std::int64_t(h.biHeight)));
    return std::any_of(bits, bits + size, [](BYTE b) { return b != 0; });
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

// Pictures whose pixels take more than this go to the target in bands of rows: the mask, the
// blacked copy and the images the target makes of them are then made one band at a time (and
// only for the bands the clip shows), never of the whole picture at once.
constexpr std::int64_t kBandBytes = 8 << 20;

// Rows [first, first + count) of an uncompressed packed DIB, counted from the top, as a packed
// DIB of their own (same header and colour table).
CGlobalMem RowsOf(const CGlobalMem& pic, std::int64_t first, std::int64_t count)
{
    BITMAPINFOHEADER h = ReadInfoHeader(pic.Data());
    const std::int64_t height = std::llabs(std::int64_t(h.biHeight));
    const std::int64_t stride = DibStride(h.biWidth, h.biBitCount);
    const std::size_t head = kHeaderSize + 4 * std::size_t(DibNumColors(pic.Data()));
    CGlobalMem band = CGlobalMem::Alloc(head + std::size_t(stride * count));
    if (!band)
        return band;
    std::memcpy(band.Data(), pic.Data(), head);
    // Bottom-up rows are stored from the last one: the band's rows are still one block.
    const std::int64_t stored = h.biHeight > 0 ? height - first - count : first;
    std::memcpy(band.Data() + head, pic.Data() + head + std::size_t(stride * stored),
                std::size_t(stride * count));
    h.biHeight = LONG(h.biHeight > 0 ? count : -count);
    h.biSizeImage = DWORD(stride * count);
    WriteInfoHeader(band.Data(), h);
    return band;
}

// The source rows and destination spans of the bands of a picture of height rows drawn over
// [y, y + h): boundaries on whole units of the finer of the two, so that no band is more than
// half a unit of the coarser one away from where the whole picture puts it. Empty when the
// picture goes whole.
struct Band {
    std::int64_t first = 0, count = 0; // source rows from the top
    int y = 0, h = 0;                  // destination span (h signed, as the box's)
};

std::vector<Band> BandsOf(const CGlobalMem& pic, int y, int h)
{
    std::vector<Band> bands;
    const BITMAPINFOHEADER info = ReadInfoHeader(pic.Data());
    const std::int64_t rows = std::llabs(std::int64_t(info.biHeight));
    const std::int64_t stride = DibStride(info.biWidth, info.biBitCount);
    if (info.biCompression != BI_RGB || h == 0 || rows < 2 || stride * rows <= kBandBytes)
        return bands;
    const std::int64_t perBand = std::max<std::int64_t>(1, kBandBytes / stride);
    const std::int64_t n = (rows + perBand - 1) / perBand;
    const std::int64_t span = std::llabs(std::int64_t(h));
    const auto round = [](std::int64_t num, std::int64_t den) {
        return (2 * num + den) / (2 * den);
    };
    std::int64_t lastRow = 0, lastOffset = 0;
    for (std::int64_t k = 1; k <= n; ++k) {
        std::int64_t row = 0, offset = 0;
        if (span <= rows) {
            offset = round(span * k, n);
            row = round(offset * rows, span);
        } else {
            row = round(rows * k, n);
            offset = round(span * row, rows);
        }
        if (row > lastRow && offset > lastOffset) {
            const int sign = h < 0 ? -1 : 1;
            bands.push_back({lastRow, row - lastRow, y + sign * int(lastOffset),
                             sign * int(offset - lastOffset)});
            lastRow = row;
            lastOffset = offset;
        }
    }
    return bands;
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

    // One piece of the picture (the whole or a band) over its box, in the composition the
    // target takes.
    const auto drawPiece = [&](const CGlobalMem& piece, const Box& pb) {
        CGlobalMem mask, blacked;
        if (transparent) {
            // A piece without a transparent pixel goes as it is.
            mask = picmask::BuildMask(piece, *style);
            if (mask && AnyTransparent(mask))
                blacked = picmask::BuildBlacked(piece, *style);
        }
        const bool useMask = transparent && mask && blacked;

        if (useMask && !rasterTarget) {
            // A printer: the picture goes out as it is, its transparent pixels as its own mask.
            const QImage masked = MaskedImage(piece, mask);
            if (!masked.isNull())
                DrawTransparentImage(dc, pb.x, pb.y, pb.w, pb.h, masked);
        } else if (!printerForm) {
            if (useMask) {
                Stretch(dc, pb, mask, SRCAND);
                Stretch(dc, pb, blacked, SRCPAINT);
            } else {
                Stretch(dc, pb, piece, SRCCOPY);
            }
        } else if (rasterTarget) {
            // Printer composition rendered into a bitmap: XOR, black under the region, XOR
            // again.
            CRgn boxRgn;
            boxRgn.CreateRectRgn(devClipBox.left, devClipBox.top, devClipBox.right,
                                 devClipBox.bottom);
            const CGlobalMem& x = useMask ? blacked : piece;
            dc->SelectClipRgn(&boxRgn);
            Stretch(dc, pb, x, SRCINVERT);
            dc->SelectClipRgn(&boxRgn);
            if (clipped)
                dc->SelectClipRgn(&region, RGN_AND);
            if (useMask)
                Stretch(dc, pb, mask, SRCAND);
            else
                Stretch(dc, pb, PrinterMask(), SRCCOPY);
            dc->SelectClipRgn(&boxRgn);
            Stretch(dc, pb, x, SRCINVERT);
        } else {
            // A printer without transparent colours: a plain copy under the clip.
            Stretch(dc, pb, piece, SRCCOPY);
        }
    };

    const std::vector<Band> bands = BandsOf(pic, b.y, b.h);
    if (bands.empty()) {
        drawPiece(pic, b);
    } else {
        // Only the bands that reach into the clip; each as a picture of its own rows.
        RECT shown{};
        dc->GetClipBox(&shown);
        const int shownTop = std::min(shown.top, shown.bottom) - 1;
        const int shownBottom = std::max(shown.top, shown.bottom) + 1;
        for (const Band& band : bands) {
            const int top = std::min(band.y, band.y + band.h);
            const int bottom = std::max(band.y, band.y + band.h);
            if (bottom < shownTop || top > shownBottom)
                continue;
            const CGlobalMem piece = RowsOf(pic, band.first, band.count);
            if (piece)
                drawPiece(piece, {b.x, band.y, b.w, band.h});
        }
    }
    dc->RestoreDC(saved);
}
