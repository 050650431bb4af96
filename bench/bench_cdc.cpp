// Drawing-layer throughput: filling many turned polygons, and one A4 page of picture stretched
// at 400 dots per inch, into memory DCs.
#include "CDC.h"
#include "PackedDib.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_FillRotatedPolygons(benchmark::State& state)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(1200, 1200, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    CBrush brush(RGB(40, 120, 200));
    CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    dc.SelectObject(&brush);
    dc.SelectObject(&pen);
    // 10,000 rectangles of 60 x 30 turned by 0..360 degrees, with a 0.1 unit mapping.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10, 10);
    dc.SetViewportExt(1, 1);
    std::vector<POINT> points(4 * 10000);
    for (int i = 0; i < 10000; ++i) {
        const double a = i * 0.0359;
        const double cx = (i * 7919) % 11000 + 500, cy = (i * 104729) % 11000 + 500;
        const double hx[4] = {-300, 300, 300, -300}, hy[4] = {-150, -150, 150, 150};
        for (int k = 0; k < 4; ++k)
            points[4 * i + k] =
                POINT{LONG(std::lround(cx + hx[k] * std::cos(a) - hy[k] * std::sin(a))),
                      LONG(std::lround(cy + hx[k] * std::sin(a) + hy[k] * std::cos(a)))};
    }
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            dc.Polygon(&points[4 * i], 4);
        benchmark::DoNotOptimize(bitmap.Image()->constBits());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FillRotatedPolygons)->Unit(benchmark::kMillisecond);

// One A4 page (210 x 297 mm) at 400 dpi: 3307 x 4677 device pixels, from a 24-bit picture of
// the given width (the height keeps the page's proportions).
void BM_StretchDIBitsA4At400Dpi(benchmark::State& state)
{
    const int destW = 3307, destH = 4677;
    const int srcW = int(state.range(0));
    const int srcH = int(std::lround(srcW * 297.0 / 210.0));
    QImage picture(srcW, srcH, QImage::Format_RGB32);
    for (int y = 0; y < srcH; ++y)
        for (int x = 0; x < srcW; ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    const std::vector<BYTE> packed = dib::FromImage(picture, 24);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(packed.data());
    const void* bits = packed.data() + dib::BitsOffset(info->bmiHeader);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(destW, destH, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    dc.SetStretchBltMode(COLORONCOLOR);
    for (auto _ : state) {
        dc.StretchDIBits(0, 0, destW, destH, 0, 0, srcW, srcH, bits, info, DIB_RGB_COLORS, SRCCOPY);
        benchmark::DoNotOptimize(bitmap.Image()->constBits());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(destW) * destH);
}
BENCHMARK(BM_StretchDIBitsA4At400Dpi)->Arg(827)->Arg(3307)->Unit(benchmark::kMillisecond);

} // namespace
