// Seal stamps: laying out a two-line seal with the font fitted to its box (what inserting and
// every property change do), and drawing a 16.5 mm round seal on the screen (96 dpi) and at
// 400 dpi as printing renders it.
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "text/CTxStampParts.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

CTxStampParts MakeStamp(const char* utf8)
{
    CTxStampParts stamp;
    StampRecord& r = stamp.Record();
    r.SetText(cp932::FromUtf8(utf8));
    r.SetFace(cp932::FromUtf8("ＭＳ 明朝"));
    r.size = 140;
    r.color = 255;
    const DPoint size{165, 165};
    stamp.Relayout(GetScreenDC(), &size, 1);
    return stamp;
}

void BM_StampRelayoutAutoSize(benchmark::State& state)
{
    CTxStampParts stamp = MakeStamp("山田\r\n太郎");
    const DPoint size{165, 165};
    for (auto _ : state) {
        stamp.Relayout(GetScreenDC(), &size, 1);
        benchmark::DoNotOptimize(stamp.GetRecord().cells[0][0]);
    }
}
BENCHMARK(BM_StampRelayoutAutoSize)->Unit(benchmark::kMicrosecond);

void DrawAt(benchmark::State& state, int dpi)
{
    CTxStampParts stamp = MakeStamp("山田");
    const int side = 165 * dpi / 254 + 2;
    QImage image(side, side, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image, dpi);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(dpi, dpi);
        stamp.Draw(&dc, nullptr);
    }
}

void BM_StampDrawScreen(benchmark::State& state)
{
    DrawAt(state, 96);
}
BENCHMARK(BM_StampDrawScreen)->Unit(benchmark::kMicrosecond);

void BM_StampDraw400Dpi(benchmark::State& state)
{
    DrawAt(state, 400);
}
BENCHMARK(BM_StampDraw400Dpi)->Unit(benchmark::kMicrosecond);

} // namespace
