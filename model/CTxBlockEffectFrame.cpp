#include "CTxBlockEffectFrame.h"

#include "CTxEditSite.h"
#include "CTxOwnedList.h"
#include "CTxParts.h"
#include "CTxPointsCacheKey.h"
#include "CTxRectCacheKey.h"

#include "graphics/CDIB.h"
#include "graphics/CMaskDib.h"
#include "graphics/CUserException.h"
#include "platform/CDC.h"
#include "platform/ContentDigest.h"
#include "platform/PackedDib.h"
#include "platform/WaitCursor.h"

#include <QColor>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

constexpr std::int64_t kScreenPixels = 307200; // 640 x 480
constexpr std::int64_t kMaxBytes = 33554432;   // 32 MB at 4 bytes a pixel
constexpr std::int64_t kBandBytes = 5242880;   // 5 MB of device-format bitmap per band
constexpr std::int64_t kWaitCursorPixels = 100000;

// Print workers draw on several threads at once: both are read and counted by all of them.
std::atomic<bool> g_printJobRunning{false};
std::atomic<long> g_renderCount{0};

bool Matches(CTxOwnedList& cache, CTxParts& part, const CTxBlockEffectParams& params, int w, int h)
{
    if (!cache.HasRendering())
        return false;
    int index = 0;
    const auto* points = dynamic_cast<const CTxPointsCacheKey*>(cache.GetKey(index++));
    if (!points ||
        !points->Matches(part.GetBlockEffect(), w, h, part.GetPoints(), part.GetPointCount()))
        return false;
    if (params.rectKey) {
        const auto* rect = dynamic_cast<const CTxRectCacheKey*>(cache.GetKey(index++));
        if (!rect || !rect->Matches(params.angle, params.flags))
            return false;
    }
    return params.matchClassKey && params.matchClassKey(cache.GetKey(index));
}

// One pass of a band: the background colour, the shape, and the capture at 24 bits.
void RenderPass(CDC& mem, CBitmap& bitmap, COLORREF background, const CTxBlockEffectParams& params,
                int printing, CMaskDib& capture)
{
    CBitmap* old = mem.SelectObject(&bitmap);
    bitmap.Image()->fill(
        QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    if (params.drawShape)
        params.drawShape(mem, printing);
    mem.SelectObject(old);
    if (!capture.CaptureBitmap(&mem, &bitmap, 24, 0, -1))
        throw CUserException();
}

std::unique_ptr<CMaskDib> Render(CDC* dc, CTxParts& part, CTxEditSite* site,
                                 const CTxBlockEffectParams& params, const RECT& area, int w, int h)
{
    std::optional<CWaitCursor> wait;
    if (std::int64_t(w) * h > kWaitCursorPixels)
        wait.emplace();
    auto out = std::make_unique<CMaskDib>();
    if (!out->Create(w, h, 24, TRUE))
        throw CUserException();
    const std::int64_t bytesPerPixel = std::max(1, (dc->GetDeviceCaps(BITSPIXEL) + 7) / 8);
    const std::int64_t bands = bytesPerPixel * w * h / kBandBytes + 1;
    const int bandHeight = int((h + bands - 1) / bands);
    const int printing = site ? site->GetInvertFlag() : 0;
    const int transparency = part.GetBlockEffect().transparency;
    for (int row = 0; row < h; row += bandHeight) {
        const int rows = std::min(bandHeight, h - row);
        CDC mem;
        CBitmap bitmap;
        if (!mem.CreateCompatibleDC(dc) || !bitmap.CreateBitmap(w, rows, 1, 32, nullptr))
            throw CUserException();
        mem.m_bPrinting = dc->m_bPrinting;
        mem.SetMapMode(MM_ANISOTROPIC);
        mem.SetWindowExt(area.right - area.left, area.bottom - area.top);
        mem.SetViewportExt(w, h);
        mem.SetWindowOrg(area.left, area.top);
        mem.SetViewportOrg(0, -row);
        CMaskDib onWhite, onBlack;
        RenderPass(mem, bitmap, RGB(255, 255, 255), params, printing, onWhite);
        RenderPass(mem, bitmap, RGB(0, 0, 0), params, printing, onBlack);
        if (!onBlack.BuildMask(onWhite.GetImage(), onBlack.GetImage(), transparency))
            throw CUserException();
        out->CopyRows(onBlack, row, 0, rows);
    }
    ++g_renderCount;
    return out;
}

// Width and height of a packed DIB.
bool DibSize(const CMemBuffer* dib, int& w, int& h)
{
    if (!dib || dib->GetSize() < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib->GetBytes(), sizeof header);
    w = header.biWidth;
    h = std::abs(header.biHeight);
    return w > 0 && h > 0;
}

// Blends without reading the target (printers): the rendering over white, limited to the pixels
// the part covers. Exact on white paper; over other parts the covered pixels show the part
// blended with white. The piece depends on the rendering alone, so it is made once.
std::unique_ptr<CTxPrintedPiece> MakePrintedPiece(CMaskDib& src, const QRect& crop, int zoom)
{
    auto piece = std::make_unique<CTxPrintedPiece>();
    piece->crop = crop;
    piece->zoom = zoom;
    const CMemBuffer* mask = src.GetMask();
    int w = 0, h = 0;
    if (!DibSize(mask, w, h))
        return piece;
    BITMAPINFOHEADER header;
    std::memcpy(&header, mask->GetBytes(), sizeof header);
    const std::size_t colors = header.biClrUsed ? header.biClrUsed : 256;
    const std::size_t stride = std::size_t((w * 8 + 31) / 32 * 4);
    const BYTE* bits = mask->GetBytes() + header.biSize + 4 * colors;
    if (header.biSize + 4 * colors + stride * std::size_t(h) > mask->GetSize())
        return piece;
    QRegion covered;
    for (int row = 0; row < h; ++row) {
        const BYTE* line = bits + stride * std::size_t(header.biHeight > 0 ? h - 1 - row : row);
        for (int col = 0; col < w;) {
            if (!line[col]) {
                ++col;
                continue;
            }
            const int start = col;
            while (col < w && line[col])
                ++col;
            covered += QRect(start * zoom, row * zoom, (col - start) * zoom, zoom);
        }
    }
    if (covered.isEmpty())
        return piece;
    CMemBuffer* result = zoom > 1 ? src.CompositeZoomed(nullptr, zoom) : src.Composite(nullptr);
    if (result) {
        piece->image = dib::PackedToImage(result->GetBytes(), result->GetSize())
                           .convertToFormat(QImage::Format_RGB32);
        if (!piece->image.isNull())
            piece->covered = covered;
    }
    CMaskDib::FreeBuffer(result);
    return piece;
}

// Draws a crop of the rendering on a printer at (x, y), through the cache's piece when the
// rendering is the cached one.
void BlendWithoutReadback(CDC* dc, CMaskDib& rendering, CTxOwnedList* cache, const QRect& crop,
                          int zoom, int x, int y, POINT deviceOrigin)
{
    std::shared_ptr<const CTxPrintedPiece> made;
    const CTxPrintedPiece* piece = cache ? cache->GetPrintedPiece(crop, zoom) : nullptr;
    if (!piece) {
        int rw = 0, rh = 0;
        if (!DibSize(rendering.GetImage(), rw, rh))
            return;
        // Null when the crop cannot be made.
        const auto make = [&]() -> std::unique_ptr<CTxPrintedPiece> {
            CMaskDib cropped;
            CMaskDib* src = &rendering;
            if (crop != QRect(0, 0, rw, rh)) {
                if (!cropped.CropFrom(crop.left(), crop.top(), crop.width(), crop.height(),
                                      rendering))
                    return nullptr;
                src = &cropped;
            }
            return MakePrintedPiece(*src, crop, zoom);
        };
        // The threads of a print job that render the part alike share its pieces.
        const CMemBuffer* image = rendering.GetImage();
        const CMemBuffer* mask = rendering.GetMask();
        if (cache && image && mask && CTxBlockEffectFrame::IsPrintJobRunning()) {
            const contentdigest::Digest pixels =
                contentdigest::Of(mask->GetBytes(), mask->GetSize(),
                                  contentdigest::Of(image->GetBytes(), image->GetSize()));
            made = CTxOwnedList::SharedPrintedPiece(pixels, crop, zoom, make);
        } else {
            made = make();
        }
        if (!made)
            return;
        piece = made.get();
        if (cache)
            cache->SetPrintedPiece(made);
    }
    if (piece->covered.isEmpty())
        return;
    CRgn region;
    region.SetRegion(piece->covered.translated(deviceOrigin.x + x, deviceOrigin.y + y));
    dc->SelectClipRgn(&region, RGN_AND);
    dc->DrawImage(x, y, piece->image.width(), piece->image.height(), piece->image);
}

void Compose(CDC* dc, CMaskDib& rendering, CTxOwnedList* cache, POINT origin, int fullW, int fullH,
             int k)
{
    const int saved = dc->SaveDC();
    dc->SetMapMode(MM_TEXT);
    dc->SetWindowOrg(0, 0);
    dc->SetViewportOrg(origin.x, origin.y);
    dc->IntersectClipRect(0, 0, fullW, fullH);
    RECT clip{};
    dc->GetClipBox(&clip);
    clip.left = std::max<LONG>(clip.left, 0);
    clip.top = std::max<LONG>(clip.top, 0);
    clip.right = std::min<LONG>(clip.right, fullW);
    clip.bottom = std::min<LONG>(clip.bottom, fullH);
    if (clip.right <= clip.left || clip.bottom <= clip.top) {
        dc->RestoreDC(saved);
        return;
    }
    const bool readable = dc->GetImage() != nullptr;
    if (!readable) {
        if (k == 1) {
            BlendWithoutReadback(
                dc, rendering, cache,
                QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top), 1,
                clip.left, clip.top, origin);
        } else {
            const RECT wide{clip.left / k * k, clip.top / k * k, (clip.right + k - 1) / k * k,
                            (clip.bottom + k - 1) / k * k};
            BlendWithoutReadback(dc, rendering, cache,
                                 QRect(wide.left / k, wide.top / k, (wide.right - wide.left) / k,
                                       (wide.bottom - wide.top) / k),
                                 k, wide.left, wide.top, origin);
        }
    } else if (k == 1 &&
               rendering.CompositeOnto(dc, origin.x + clip.left, origin.y + clip.top, clip.left,
                                       clip.top, clip.right - clip.left, clip.bottom - clip.top)) {
        // Blended in place (a band of a printed label).
    } else if (k == 1) {
        const int cw = clip.right - clip.left, ch = clip.bottom - clip.top;
        CMaskDib crop;
        CMaskDib* src = &rendering;
        if (cw != fullW || ch != fullH) {
            if (!crop.CropFrom(clip.left, clip.top, cw, ch, rendering)) {
                dc->RestoreDC(saved);
                return;
            }
            src = &crop;
        }
        CMaskDib background;
        background.CaptureDC(dc, clip);
        CMemBuffer* result = src->Composite(background.GetImage());
        if (result)
            src->SetBitsTo(dc, clip.left, clip.top, cw, ch, 0, 0, DIB_RGB_COLORS, result);
        CMaskDib::FreeBuffer(result);
    } else {
        const RECT wide{clip.left / k * k, clip.top / k * k, (clip.right + k - 1) / k * k,
                        (clip.bottom + k - 1) / k * k};
        CMaskDib crop;
        if (crop.CropFrom(wide.left / k, wide.top / k, (wide.right - wide.left) / k,
                          (wide.bottom - wide.top) / k, rendering)) {
            CMaskDib background;
            background.CaptureDC(dc, wide);
            CMemBuffer* result = crop.CompositeZoomed(background.GetImage(), k);
            int rw = 0, rh = 0;
            if (DibSize(result, rw, rh))
                crop.SetBitsTo(dc, wide.left, wide.top, rw, rh, 0, 0, DIB_RGB_COLORS, result);
            CMaskDib::FreeBuffer(result);
        }
    }
    dc->RestoreDC(saved);
}

} // namespace

int CTxBlockEffectFrame::ComputeReduction(bool printer, int& w, int& h)
{
    int k = 1;
    if (!printer) {
        while (std::int64_t(w) * h > kScreenPixels) {
            k *= 2;
            w /= 2;
            h /= 2;
        }
    }
    // Within 32 MB, and with no side longer than a bitmap may be (a long narrow label).
    while (std::int64_t(w) * h * 4 > kMaxBytes || w > CDIB::kMaxDibSide || h > CDIB::kMaxDibSide) {
        k *= 2;
        w /= 2;
        h /= 2;
    }
    return k;
}

void CTxBlockEffectFrame::SetPrintJobRunning(bool running)
{
    g_printJobRunning = running;
}

bool CTxBlockEffectFrame::IsPrintJobRunning()
{
    return g_printJobRunning;
}

long CTxBlockEffectFrame::RenderCount()
{
    return g_renderCount;
}

void CTxBlockEffectFrame::Draw(CTxParts& part, CDC* dc, CTxEditSite* site,
                               const CTxBlockEffectParams& params)
{
    if (!dc || part.GetPointCount() == 0)
        return;
    DPoint poly[4];
    part.GetOutlineBounds(poly, params.margin);
    DRect box;
    GetPointsBounds(box, poly, 4);
    const RECT area{LONG(std::floor(box.left)), LONG(std::floor(box.top)),
                    LONG(std::ceil(box.right)), LONG(std::ceil(box.bottom))};
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    POINT origin{area.left, area.top};
    dc->LPtoDP(&origin);
    SIZE size{area.right - area.left, area.bottom - area.top};
    dc->LPtoDP(&size);
    const int fullW = std::abs(int(size.cx)), fullH = std::abs(int(size.cy));
    if (fullW <= 0 || fullH <= 0)
        return;
    int w = fullW, h = fullH;
    const bool printer = dc->IsPrinting();
    const int k = ComputeReduction(printer, w, h);
    if (w <= 0 || h <= 0)
        return;

    CTxOwnedList& cache = part.GetRenderCache();
    // A print job keeps what the labels before flushed: the part may look the same again.
    if (printer && cache.IsEmpty())
        cache.TakeBack(&part);
    std::unique_ptr<CMaskDib> fresh;
    CMaskDib* rendering = nullptr;
    if (Matches(cache, part, params, w, h)) {
        rendering = cache.GetRendering();
    } else {
        fresh = Render(dc, part, site, params, area, w, h);
        const int strength = params.strength;
        if (part.GetBlockEffect().blur != 0 && strength > 0)
            fresh->ErodeMask(params.iterations, strength, nullptr, params.sides);
        rendering = fresh.get();
        if (printer || !g_printJobRunning) {
            cache.DeleteAll();
            cache.AddKey(std::make_unique<CTxPointsCacheKey>(
                part.GetBlockEffect(), w, h, part.GetPoints(), part.GetPointCount()));
            if (params.rectKey)
                cache.AddKey(std::make_unique<CTxRectCacheKey>(params.angle, params.flags));
            if (params.makeClassKey)
                cache.AddKey(params.makeClassKey());
            cache.SetRendering(std::move(fresh));
        }
    }
    Compose(dc, *rendering, rendering == cache.GetRendering() ? &cache : nullptr, origin, fullW,
            fullH, k);
}
