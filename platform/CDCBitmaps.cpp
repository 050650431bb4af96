// The drawing context's bitmaps: blits between contexts with raster operations, pattern blits,
// DIBs stretched or copied onto the target, and a bitmap's rows read back as a DIB.

#include "CDCInternal.h"
#include "CPrintedPictures.h"
#include "PackedDib.h"
#include "TransparentImage.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace cdcdetail;

// ---- Bitmaps ----------------------------------------------------------------------------------------

namespace {

struct BlitSource {
    const QImage* image = nullptr;
    bool mono = false;    // a monochrome bitmap: black takes the text colour, white the bk colour
    bool fromDib = false; // a DIB: onto a monochrome target by brightness
    QRgb back = 0xFFFFFFFFu;  // background colour of the source DC (colour to monochrome)
    QRect rect;               // source pixels; negative width or height mirror
    bool keepColours = false; // DrawPrintedPicture
};

// Device rectangle between two device corners: [min, max) on each axis, and whether the corners
// run backwards.
QRect SpanRect(const QPoint& a, const QPoint& b, bool* flipX, bool* flipY)
{
    *flipX = b.x() < a.x();
    *flipY = b.y() < a.y();
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

// Gives every see-through pixel (alpha 0) of an ARGB32 picture the colour of the nearest pixel
// that shows in its row, or in a row that shows nothing, the colours of the nearest row that
// does; their alpha stays 0. A PDF reader smooths a picture and its mask apart from each other
// when it scales them, and a JPEG spreads a colour over its blocks: see-through pixels of some
// other colour than their neighbours (black, as pictures are masked) would show as a dark line
// along every edge of the mask.
void FillSeeThroughPixels(QImage& image)
{
    if (image.format() != QImage::Format_ARGB32)
        return;
    const int w = image.width(), h = image.height();
    const auto shows = [](QRgb p) { return qAlpha(p) != 0; };
    std::vector<int> shown; // rows that show something
    bool hidden = false;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        int x = 0;
        while (x < w && !shows(row[x]))
            ++x;
        if (x == w) {
            hidden = true;
            continue;
        }
        shown.push_back(y);
        // Before the first pixel that shows, between two, and after the last.
        for (int i = 0; i < x; ++i)
            row[i] = row[x] & 0x00FFFFFFu;
        while (x < w) {
            if (shows(row[x])) {
                ++x;
                continue;
            }
            int end = x; // the run [x, end) shows nothing
            while (end < w && !shows(row[end]))
                ++end;
            hidden = true;
            const QRgb left = row[x - 1] & 0x00FFFFFFu;
            const QRgb right = end < w ? row[end] & 0x00FFFFFFu : left;
            const int middle = end < w ? x + (end - x + 1) / 2 : end;
            for (int i = x; i < end; ++i)
                row[i] = i < middle ? left : right;
            x = end;
        }
    }
    if (!hidden || shown.empty() || int(shown.size()) == h)
        return;
    // Rows that show nothing take the nearest row that does (the earlier one when two are as
    // near).
    std::size_t next = 0;
    for (int y = 0; y < h; ++y) {
        while (next < shown.size() && shown[next] < y)
            ++next;
        if (next < shown.size() && shown[next] == y)
            continue;
        const int before = next > 0 ? shown[next - 1] : -1;
        const int after = next < shown.size() ? shown[next] : -1;
        const int from = before < 0 ? after : after < 0 || y - before <= after - y ? before : after;
        const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(from));
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = source[x] & 0x00FFFFFFu;
    }
}

// The picture as sent before, when this printer was sent the same pixels lately (the most
// recent first); otherwise it is remembered. Only pictures of some size are worth it. Of the
// large ones (a label's band) only the latest is kept: labels alike follow one another, and
// every worker printing through bands would otherwise hold several of them.
QImage SharedPrintedImage(DcData* d, QImage picture)
{
    constexpr qsizetype kMinBytes = 16 * 1024;
    constexpr std::size_t kKept = 16;
    constexpr qsizetype kKeptBytes = 16 * 1024 * 1024;
    constexpr qsizetype kLargeBytes = 1024 * 1024;
    if (picture.sizeInBytes() < kMinBytes || picture.sizeInBytes() > kKeptBytes)
        return picture;
    auto& kept = d->printedImages;
    // The very image sent before (a cached picture drawn again): no need to hash or compare its
    // bytes.
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].image.cacheKey() == picture.cacheKey()) {
            std::rotate(kept.begin(), kept.begin() + std::ptrdiff_t(i),
                        kept.begin() + std::ptrdiff_t(i) + 1);
            return picture;
        }
    }
    const std::size_t hash = qHashBits(picture.constBits(), std::size_t(picture.sizeInBytes()),
                                       std::size_t(picture.width()));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const QImage& old = kept[i].image;
        if (kept[i].hash == hash && old.size() == picture.size() &&
            old.format() == picture.format() && old.bytesPerLine() == picture.bytesPerLine() &&
            std::memcmp(old.constBits(), picture.constBits(), std::size_t(picture.sizeInBytes())) ==
                0) {
            QImage same = old;
            std::rotate(kept.begin(), kept.begin() + std::ptrdiff_t(i),
                        kept.begin() + std::ptrdiff_t(i) + 1);
            return same;
        }
    }
    kept.insert(kept.begin(), DcData::PrintedImage{hash, picture});
    qsizetype bytes = 0;
    bool large = false;
    for (auto it = kept.begin(); it != kept.end();) {
        const qsizetype size = it->image.sizeInBytes();
        if (std::size_t(it - kept.begin()) >= kKept || bytes + size > kKeptBytes ||
            (size >= kLargeBytes && large)) {
            it = kept.erase(it);
            continue;
        }
        bytes += size;
        large = large || size >= kLargeBytes;
        ++it;
    }
    return picture;
}

// The image of a DIB as made before, when this printer was sent the same DIB lately (the card
// picture on every label): converted once, and then one picture of a PDF file.
QImage PrintedDibImage(DcData* d, const BITMAPINFO* info, const void* bits, UINT usage)
{
    constexpr std::int64_t kMinBytes = 16 * 1024;
    constexpr std::size_t kKept = 4;
    constexpr std::int64_t kKeptBytes = 16 * 1024 * 1024;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const std::int64_t bitsBytes =
        dib::Stride(h.biWidth, h.biBitCount) * std::llabs(std::int64_t(h.biHeight));
    if (d->kind != Target::Printer || usage != DIB_RGB_COLORS || h.biWidth <= 0 ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || bitsBytes < kMinBytes ||
        bitsBytes > kKeptBytes)
        return dib::ToImage(info, bits, usage);
    const std::size_t headerBytes = dib::BitsOffset(h);
    const auto* head = reinterpret_cast<const BYTE*>(info);
    const auto* body = static_cast<const BYTE*>(bits);
    const std::size_t hash = qHashBits(body, std::size_t(bitsBytes), qHashBits(head, headerBytes));
    auto& kept = d->printedDibs;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& k = kept[i];
        if (k.hash == hash && k.bytes.size() == headerBytes + std::size_t(bitsBytes) &&
            std::memcmp(k.bytes.data(), head, headerBytes) == 0 &&
            std::memcmp(k.bytes.data() + headerBytes, body, std::size_t(bitsBytes)) == 0) {
            std::rotate(kept.begin(), kept.begin() + std::ptrdiff_t(i),
                        kept.begin() + std::ptrdiff_t(i) + 1);
            return kept.front().image;
        }
    }
    QImage image = dib::ToImage(info, bits, usage);
    if (image.isNull())
        return image;
    DcData::PrintedDib made;
    made.hash = hash;
    made.bytes.assign(head, head + headerBytes);
    made.bytes.insert(made.bytes.end(), body, body + bitsBytes);
    made.image = image;
    kept.insert(kept.begin(), std::move(made));
    std::int64_t total = 0;
    std::size_t keep = 0;
    while (keep < kept.size() && keep < kKept &&
           total + std::int64_t(kept[keep].bytes.size()) <= kKeptBytes)
        total += std::int64_t(kept[keep++].bytes.size());
    kept.resize(keep);
    return image;
}

bool BlitPrinter(DcData* d, const QRect& dest, bool flipX, bool flipY, const BlitSource& src,
                 DWORD rop)
{
    QPainter* p = d->ClippedPrinter();
    if (!p)
        return false;
    const unsigned code = (rop >> 16) & 0xFF;
    p->save();
    bool ok = true;
    // AND and OR with the page (0x88, 0xEE): the printer cannot read its page, but the source
    // pixels that leave the page as it is are known, white for AND and black for OR; the others
    // go on as ink. That is exact for a mask put on with AND followed by its picture with OR (a
    // picture with see-through pixels, as metafiles hold them) over whatever the page shows.
    const bool inkOnly = code == 0x88 || code == 0xEE;
    if (code == 0xCC || code == 0x33 || inkOnly) {
        // The whole source is taken as it is (shared, not copied).
        QImage piece = (src.rect == src.image->rect() ? *src.image : src.image->copy(src.rect))
                           .convertToFormat(QImage::Format_RGB32);
        if (src.mono) {
            const QRgb fore = ToRgb(d->s.textColor), back = ToRgb(d->s.bkColor);
            for (int y = 0; y < piece.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(piece.scanLine(y));
                for (int x = 0; x < piece.width(); ++x)
                    row[x] = qGray(row[x]) >= 128 ? back : fore;
            }
        }
        if (code == 0x33)
            piece.invertPixels();
        if (inkOnly) {
            const QRgb unchanged = code == 0x88 ? 0xFFFFFFu : 0u;
            piece = piece.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < piece.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(piece.scanLine(y));
                for (int x = 0; x < piece.width(); ++x)
                    if ((row[x] & 0xFFFFFFu) == unchanged)
                        row[x] = 0;
            }
            FillSeeThroughPixels(piece);
        }
        piece = piece.mirrored(flipX, flipY);
        // A picture keeping its colours goes through the job's own encoding (which finds a
        // repeat itself and keeps no pixels), or else without loss.
        QImage standIn;
        if (src.keepColours && d->printedPictures)
            standIn = d->printedPictures->StandIn(piece);
        if (!standIn.isNull()) {
            piece = standIn;
        } else {
            piece = SharedPrintedImage(d, piece);
            if (src.keepColours)
                p->setRenderHint(QPainter::LosslessImageRendering);
        }
        p->setRenderHint(QPainter::SmoothPixmapTransform, d->s.stretchMode == HALFTONE);
        p->drawImage(QRectF(dest), piece);
    } else if (code == 0xF0 || code == 0x00 || code == 0xFF) {
        BrushInfo brush = code == 0xF0 ? MakeBrush(d, d->s.brush.get())
                                       : SolidBrush(code ? 0xFFFFFFFFu : 0xFF000000u);
        if (brush.kind != BrushInfo::None)
            p->fillRect(dest, brush.ToQBrush());
    } else {
        ok = false;
    }
    p->restore();
    return ok;
}

// Stretches the source over the device rectangle with a ternary raster operation.
bool Blit(DcData* d, const QRect& dest, bool flipX, bool flipY, const BlitSource& src, DWORD rop)
{
    const bool usesSource = RopUsesSource(rop);
    if (dest.isEmpty())
        return true;
    if (usesSource &&
        (!src.image || src.image->isNull() || src.rect.width() == 0 || src.rect.height() == 0))
        return false;
    if (d->kind == Target::Printer)
        return BlitPrinter(d, dest, flipX, flipY, src, rop);
    QImage* image = d->TargetImage();
    if (!image || image->isNull())
        return false;
    const QRegion visible = d->Visible().intersected(dest);
    if (visible.isEmpty())
        return true;
    const QRect box = visible.boundingRect();

    // Source sampling (nearest pixel); a smooth copy first for HALFTONE stretching.
    QImage smooth;
    const QImage* source = src.image;
    int sl = 0, st = 0, sw = 1, sh = 1;
    bool mirrorX = flipX, mirrorY = flipY;
    if (usesSource) {
        sl = std::min(src.rect.left(), src.rect.left() + src.rect.width());
        st = std::min(src.rect.top(), src.rect.top() + src.rect.height());
        sw = std::abs(src.rect.width());
        sh = std::abs(src.rect.height());
        mirrorX = flipX != (src.rect.width() < 0);
        mirrorY = flipY != (src.rect.height() < 0);
        if (d->s.stretchMode == HALFTONE && (sw != dest.width() || sh != dest.height()) &&
            std::int64_t(dest.width()) * dest.height() <= (std::int64_t(1) << 26)) {
            smooth = src.image->copy(QRect(sl, st, sw, sh))
                         .scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
            source = &smooth;
            sl = st = 0;
            sw = dest.width();
            sh = dest.height();
        }
    }
    std::vector<int> cols(std::size_t(box.width()));
    for (int x = box.left(); x <= box.right(); ++x) {
        std::int64_t i =
            (std::int64_t(x - dest.left()) * 2 + 1) * sw / (std::int64_t(dest.width()) * 2);
        if (mirrorX)
            i = sw - 1 - i;
        cols[std::size_t(x - box.left())] = int(sl + i);
    }
    const BrushInfo brush = RopUsesPattern(rop) ? MakeBrush(d, d->s.brush.get()) : BrushInfo();
    const bool mono = d->Mono();
    const QRgb fore = d->Color(d->s.textColor), back = d->Color(d->s.bkColor);
    const int srcW = source ? source->width() : 0, srcH = source ? source->height() : 0;
    const bool plainCopy = ((rop >> 16) & 0xFF) == 0xCC && !src.mono && !mono;
    QImage selfCopy;
    if (usesSource && source == image) {
        selfCopy = image->copy();
        source = &selfCopy;
    }
    for (const QRect& r : visible) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int sy = 0;
            if (usesSource) {
                std::int64_t j =
                    (std::int64_t(y - dest.top()) * 2 + 1) * sh / (std::int64_t(dest.height()) * 2);
                if (mirrorY)
                    j = sh - 1 - j;
                sy = int(st + j);
                if (sy < 0 || sy >= srcH)
                    continue;
            }
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            const auto* srow =
                usesSource ? reinterpret_cast<const QRgb*>(source->constScanLine(sy)) : nullptr;
            for (int x = r.left(); x <= r.right(); ++x) {
                QRgb s = 0;
                if (usesSource) {
                    const int sx = cols[std::size_t(x - box.left())];
                    if (sx < 0 || sx >= srcW)
                        continue;
                    s = srow[sx];
                    if (plainCopy) {
                        row[x] = s | 0xFF000000u;
                        continue;
                    }
                    if (src.mono && !mono)
                        s = qGray(s) >= 128 ? back : fore;
                    else if (mono && !src.mono)
                        s = src.fromDib
                            ? (qGray(s) >= 128 ? 0xFFFFFFFFu : 0xFF000000u)
                            : (((s ^ src.back) & 0xFFFFFFu) == 0 ? 0xFFFFFFFFu : 0xFF000000u);
                }
                QRgb p = 0;
                if (brush.kind != BrushInfo::None && !brush.Pixel(x, y, &p))
                    p = back;
                row[x] = Rop3(rop, p, s, row[x]);
            }
        }
    }
    d->Touch(box);
    return true;
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, DWORD rop)
{
    if (!m_hDC)
        return FALSE;
    if (!RopUsesSource(rop))
        return PatBlt(x, y, width, height, rop);
    if (!srcDC || !srcDC->m_hDC)
        return FALSE;
    // The source size is the destination size converted to the source's logical units.
    SIZE size{width, height};
    LPtoDP(&size);
    srcDC->DPtoLP(&size);
    return StretchBlt(x, y, width, height, srcDC, xSrc, ySrc, size.cx, size.cy, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop)
{
    if (!m_hDC)
        return FALSE;
    if (!RopUsesSource(rop))
        return PatBlt(x, y, width, height, rop);
    if (!srcDC || !srcDC->m_hDC)
        return FALSE;
    DcData* s = srcDC->m_hDC;
    BlitSource src;
    src.image = s->TargetImage();
    if (!src.image)
        return FALSE;
    src.mono = s->Mono();
    src.back = ToRgb(s->s.bkColor);
    bool sfx, sfy;
    const QRect sr =
        SpanRect(ToDevice(s->s, xSrc, ySrc),
                 ToDevice(s->s, double(xSrc) + srcWidth, double(ySrc) + srcHeight), &sfx, &sfy);
    src.rect = QRect(sfx ? sr.right() + 1 : sr.left(), sfy ? sr.bottom() + 1 : sr.top(),
                     sfx ? -sr.width() : sr.width(), sfy ? -sr.height() : sr.height());
    bool fx, fy;
    const QRect dest =
        SpanRect(ToDevice(m_hDC->s, x, y),
                 ToDevice(m_hDC->s, double(x) + width, double(y) + height), &fx, &fy);
    return Blit(m_hDC, dest, fx, fy, src, rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (!m_hDC || RopUsesSource(rop))
        return FALSE;
    bool fx, fy;
    const QRect dest =
        SpanRect(ToDevice(m_hDC->s, x, y),
                 ToDevice(m_hDC->s, double(x) + width, double(y) + height), &fx, &fy);
    return Blit(m_hDC, dest, fx, fy, BlitSource(), rop);
}

namespace {

// SRCCOPY of an uncompressed 24- or 32-bit DIB onto a colour raster target, sampled straight
// from the rows (no decoded copy of the picture). False when the case does not apply.
bool CopyTrueColorDib(DcData* d, const QRect& dest, bool flipX, bool flipY, const BITMAPINFO* info,
                      const void* bits, int xSrc, int ySrc, int srcWidth, int srcHeight)
{
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (d->kind == Target::Printer || d->Mono() || d->s.stretchMode == HALFTONE ||
        h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biSize < 40 ||
        h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min())
        return false;
    QImage* image = d->TargetImage();
    if (!image || image->isNull() || dest.isEmpty() || srcWidth == 0 || srcHeight == 0)
        return true;
    const QRegion visible = d->Visible().intersected(dest);
    if (visible.isEmpty())
        return true;
    const QRect box = visible.boundingRect();
    const std::int64_t width = h.biWidth, height = std::llabs(std::int64_t(h.biHeight));
    const bool bottomUp = h.biHeight > 0;
    const int bytes = h.biBitCount / 8;
    const std::int64_t stride = dib::Stride(width, h.biBitCount);
    // Source rectangle in top-down rows.
    const std::int64_t top = bottomUp ? height - ySrc - srcHeight : ySrc;
    const std::int64_t sl = std::min<std::int64_t>(xSrc, std::int64_t(xSrc) + srcWidth);
    const std::int64_t st = std::min<std::int64_t>(top, top + srcHeight);
    const std::int64_t sw = std::llabs(std::int64_t(srcWidth)),
                       sh = std::llabs(std::int64_t(srcHeight));
    const bool mirrorX = flipX != (srcWidth < 0), mirrorY = flipY != (srcHeight < 0);
    std::vector<std::int64_t> cols(std::size_t(box.width()));
    for (int x = box.left(); x <= box.right(); ++x) {
        std::int64_t i =
            (std::int64_t(x - dest.left()) * 2 + 1) * sw / (std::int64_t(dest.width()) * 2);
        if (mirrorX)
            i = sw - 1 - i;
        cols[std::size_t(x - box.left())] = sl + i;
    }
    const auto* base = static_cast<const BYTE*>(bits);
    for (const QRect& r : visible) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            std::int64_t j =
                (std::int64_t(y - dest.top()) * 2 + 1) * sh / (std::int64_t(dest.height()) * 2);
            if (mirrorY)
                j = sh - 1 - j;
            const std::int64_t sy = st + j;
            if (sy < 0 || sy >= height)
                continue;
            const BYTE* srow = base + stride * (bottomUp ? height - 1 - sy : sy);
            auto* row = reinterpret_cast<QRgb*>(image->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                const std::int64_t sx = cols[std::size_t(x - box.left())];
                if (sx < 0 || sx >= width)
                    continue;
                const BYTE* p = srow + sx * bytes;
                row[x] = 0xFF000000u | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
            }
        }
    }
    d->Touch(box);
    return true;
}

} // namespace

int CDC::StretchDIBits(int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                       int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                       UINT usage, DWORD rop)
{
    if (!m_hDC || !info || !bits)
        return 0;
    if (((rop >> 16) & 0xFF) == 0xCC && usage == DIB_RGB_COLORS) {
        bool fx, fy;
        const QRect dest = SpanRect(
            ToDevice(m_hDC->s, xDest, yDest),
            ToDevice(m_hDC->s, double(xDest) + destWidth, double(yDest) + destHeight), &fx, &fy);
        if (CopyTrueColorDib(m_hDC, dest, fx, fy, info, bits, xSrc, ySrc, srcWidth, srcHeight))
            return std::abs(srcHeight);
    }
    const QImage image = PrintedDibImage(m_hDC, info, bits, usage);
    if (image.isNull())
        return 0;
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    BlitSource src;
    src.image = &image;
    src.fromDib = true;
    const int top = bottomUp
        ? int(std::clamp<std::int64_t>(std::int64_t(image.height()) - ySrc - srcHeight,
                                       -kCoordLimit, kCoordLimit))
        : ySrc;
    src.rect = QRect(xSrc, top, srcWidth, srcHeight);
    bool fx, fy;
    const QRect dest = SpanRect(
        ToDevice(m_hDC->s, xDest, yDest),
        ToDevice(m_hDC->s, double(xDest) + destWidth, double(yDest) + destHeight), &fx, &fy);
    if (!Blit(m_hDC, dest, fx, fy, src, rop))
        return 0;
    return std::abs(srcHeight);
}

int CDC::SetDIBitsToDevice(int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                           UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                           UINT usage)
{
    if (!m_hDC || !info || !bits || lines == 0 || width == 0 || height == 0 || width > (1u << 28) ||
        height > (1u << 28) || lines > (1u << 28) || startScan > (1u << 28))
        return 0;
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    const std::int64_t fullHeight = std::llabs(std::int64_t(info->bmiHeader.biHeight));
    const std::int64_t band =
        std::min<std::int64_t>(lines, std::max<std::int64_t>(0, fullHeight - startScan));
    if (band <= 0)
        return 0;
    // The bits hold only the band: read it as a DIB of that height.
    std::vector<BYTE> header(dib::BitsOffset(info->bmiHeader));
    std::memcpy(header.data(), info, header.size());
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    h->biHeight = LONG(bottomUp ? band : -band);
    const QImage image =
        dib::ToImage(reinterpret_cast<const BITMAPINFO*>(header.data()), bits, usage);
    if (image.isNull())
        return 0;
    BlitSource src;
    src.image = &image;
    src.fromDib = true;
    const std::int64_t top = bottomUp ? std::int64_t(startScan) + band - ySrc - std::int64_t(height)
                                      : std::int64_t(ySrc) - startScan;
    src.rect = QRect(xSrc, int(std::clamp<std::int64_t>(top, -kCoordLimit, kCoordLimit)),
                     int(width), int(height));
    const QPoint origin = ToDevice(m_hDC->s, xDest, yDest);
    const QRect dest(origin, QSize(int(width), int(height)));
    if (!Blit(m_hDC, dest, false, false, src, SRCCOPY))
        return 0;
    return int(band);
}

BOOL CDC::DrawImage(int x, int y, int width, int height, const QImage& image)
{
    return DrawPicture(x, y, width, height, image, false);
}

BOOL CDC::DrawPrintedPicture(int x, int y, int width, int height, const QImage& image)
{
    return DrawPicture(x, y, width, height, image, true);
}

void CDC::SetPrintedPictures(CPrintedPictures* pictures)
{
    if (m_hDC)
        m_hDC->printedPictures = pictures;
}

BOOL CDC::DrawPicture(int x, int y, int width, int height, const QImage& image, bool keepColours)
{
    if (!m_hDC || image.isNull())
        return FALSE;
    BlitSource src;
    src.image = &image;
    src.fromDib = true;
    src.rect = image.rect();
    src.keepColours = keepColours;
    bool fx, fy;
    const QRect dest =
        SpanRect(ToDevice(m_hDC->s, x, y),
                 ToDevice(m_hDC->s, double(x) + width, double(y) + height), &fx, &fy);
    return Blit(m_hDC, dest, fx, fy, src, SRCCOPY) ? TRUE : FALSE;
}

BOOL DrawTransparentImage(CDC* dc, int x, int y, int width, int height, const QImage& image,
                          bool keepColours)
{
    DcData* d = dc ? dc->GetSafeHdc() : nullptr;
    if (!d || image.isNull())
        return FALSE;
    bool fx, fy;
    const QRect dest = SpanRect(ToDevice(d->s, x, y),
                                ToDevice(d->s, double(x) + width, double(y) + height), &fx, &fy);
    if (dest.isEmpty())
        return TRUE;
    QImage piece = image.convertToFormat(QImage::Format_ARGB32).mirrored(fx, fy);
    if (d->kind == Target::Printer) {
        // The clip the DC has now (none when it has none): a clip an earlier drawing left on
        // the printer's painter would cut the picture.
        QPainter* p = d->ClippedPrinter();
        if (!p)
            return FALSE;
        FillSeeThroughPixels(piece);
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (keepColours)
            p->setRenderHint(QPainter::LosslessImageRendering);
        p->drawImage(QRectF(dest), SharedPrintedImage(d, piece));
        p->restore();
        return TRUE;
    }
    QImage* target = d->TargetImage();
    if (!target || target->isNull())
        return FALSE;
    const QRegion visible = d->Visible().intersected(dest);
    if (visible.isEmpty())
        return TRUE;
    {
        QPainter p(target);
        p.setClipRegion(visible);
        p.drawImage(QRectF(dest), piece);
    }
    d->Touch(dest);
    return TRUE;
}

int CDC::GetDIBits(CBitmap* bitmap, UINT startScan, UINT lines, void* bits, BITMAPINFO* info,
                   UINT usage)
{
    if (!m_hDC || !bitmap || !bitmap->Image() || !info)
        return 0;
    const QImage& image = *bitmap->Image();
    BITMAP bm;
    bitmap->GetBitmap(&bm);
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < 40)
        return 0;
    if (h.biBitCount == 0) {
        h.biWidth = image.width();
        h.biHeight = image.height();
        h.biPlanes = 1;
        h.biBitCount = bm.bmBitsPixel == 1 ? 1 : 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(dib::Stride(image.width(), h.biBitCount) * image.height());
        h.biClrUsed = 0;
        return image.height();
    }
    const int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return 0;
    h.biWidth = image.width();
    if (h.biHeight == 0)
        h.biHeight = image.height();
    const bool topDown = h.biHeight < 0;
    h.biHeight = topDown ? -image.height() : image.height();
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    const std::int64_t stride = dib::Stride(image.width(), bpp);
    h.biSizeImage = DWORD(stride * image.height());
    const std::vector<BYTE> packed = dib::FromImage(image, bpp);
    if (packed.empty())
        return 0;
    const BITMAPINFOHEADER* made = reinterpret_cast<const BITMAPINFOHEADER*>(packed.data());
    const int colors = bpp <= 8 ? int(made->biClrUsed) : 0;
    if (usage == DIB_RGB_COLORS && colors > 0)
        std::memcpy(info->bmiColors, packed.data() + 40, std::size_t(colors) * 4);
    h.biClrUsed = bpp <= 8 ? DWORD(colors) : 0;
    if (!bits)
        return image.height();
    if (startScan >= UINT(image.height()))
        return 0;
    const UINT count = std::min<UINT>(lines, UINT(image.height()) - startScan);
    const BYTE* pixels = packed.data() + 40 + std::size_t(colors) * 4;
    auto* out = static_cast<BYTE*>(bits);
    for (UINT i = 0; i < count; ++i) {
        // Scan line k counts from the bottom (from the top for a top-down request).
        const UINT k = startScan + i;
        const std::size_t bottomUpRow = topDown ? std::size_t(image.height() - 1 - int(k)) : k;
        std::memcpy(out + std::size_t(stride) * i, pixels + std::size_t(stride) * bottomUpRow,
                    std::size_t(stride));
    }
    return int(count);
}
