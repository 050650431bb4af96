// Drawing-context throughput: gradient fills of a turned A4 page at 400 dots per inch (64 and
// 256 raster steps), and 10,000 dashed polylines (wide ones walked piece by piece, thin ones
// drawn with the cosmetic dash pens), into memory images.
#include "CTxFDC.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A4 (210 x 297 mm) at 400 dpi.
constexpr int kA4W = 3307;
constexpr int kA4H = 4677;

void BM_GradientA4At400Dpi(benchmark::State& state)
{
    QImage image(kA4W, kA4H, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC target;
    target.AttachImage(&image, 400);
    CTxFDC dc(target.GetSafeHdc());
    LineStyle line;
    line.kind = 0;
    PaintStyle paint;
    paint.fillKind = 3;
    paint.gradKind = int(state.range(1));
    paint.raster = int(state.range(0));
    paint.rotation = 30;
    paint.shiftX = paint.shiftY = 50;
    paint.gradScale = 40;
    paint.gradDetail = 30;
    paint.stopCount = 3;
    paint.stopPos[0] = 0;
    paint.stopPos[1] = 40;
    paint.stopPos[2] = 100;
    paint.stopColor[0] = RGB(255, 255, 255);
    paint.stopColor[1] = RGB(0, 128, 255);
    paint.stopColor[2] = RGB(20, 20, 80);
    dc.SetStyle(&line, nullptr, &paint);
    // The page turned by 20 degrees about its centre: a clip path of four sides.
    const DRect page{0, 0, double(kA4W), double(kA4H)};
    for (auto _ : state) {
        dc.DrawRect(page, 20, kA4W / 2.0, kA4H / 2.0);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kA4W) * kA4H);
}
// Arguments: raster steps, gradient kind (0 linear, 1 radial, 9 a polar pattern).
BENCHMARK(BM_GradientA4At400Dpi)
    ->Args({64, 0})
    ->Args({256, 0})
    ->Args({64, 1})
    ->Args({256, 1})
    ->Args({256, 9})
    ->Unit(benchmark::kMillisecond);

// 10,000 polylines of 6 points (5 segments of 20..60 units) with dash-dot lines.
void BM_DashedPolylines(benchmark::State& state)
{
    QImage image(1200, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC target;
    target.AttachImage(&image);
    CTxFDC dc(target.GetSafeHdc());
    LineStyle line;
    line.kind = 4;
    line.width = double(state.range(0));
    line.color = RGB(0, 0, 0);
    dc.SetStyle(&line, nullptr, nullptr);
    std::vector<DPoint> pts(6 * 10000);
    for (int i = 0; i < 10000; ++i) {
        double x = (i * 7919) % 1000 + 100.0, y = (i * 104729) % 1000 + 100.0;
        for (int k = 0; k < 6; ++k) {
            pts[size_t(6 * i + k)] = DPoint{x, y};
            const double a = (i + k) * 1.3;
            const double len = 20 + (i * 31 + k * 17) % 40;
            x += len * std::cos(a);
            y += len * std::sin(a);
        }
    }
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            dc.DrawLines(&pts[size_t(6 * i)], 6);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
// Argument: line width (0: thin cosmetic pen; 3: wide, dashed segment by segment).
BENCHMARK(BM_DashedPolylines)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
