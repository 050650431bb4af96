// Art-text rendering: an 8-character text, extruded with turned sides and a solid front face
// (and the same with a gradient front face), drawn at 400 dots per inch into a memory image.
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "text/CArtShared.h"
#include "text/CArtTextRenderer.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

constexpr double kDpi = 400.0;

// 24 point text, 400 units per inch: about 4.4 x 0.7 inches of 3D lettering.
ArtTextSettings Settings(int fillKind)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText(cp932::FromUtf8("名刺デザイン01"));
    s.size10pt = 240;
    s.extrude = 1;
    s.depthMm = 60;
    s.rotateX = 20;
    s.rotateY = -25;
    s.outlineKind = 1;
    s.outlineWidthPt = 1;
    s.fillKind = WORD(fillKind);
    s.fillColor = RGB(255, 200, 0);
    return s;
}

void BM_ExtrudedArtTextAt400Dpi(benchmark::State& state)
{
    QImage image(2400, 700, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image, int(kDpi));
    ArtTextSettings s = Settings(int(state.range(0)));
    CArtShared(kDpi).GetGlyphMetrics(dc, s);
    if (s.charCount != 8)
        state.SkipWithError("the text is not 8 characters");
    for (auto _ : state) {
        image.fill(Qt::white);
        CArtTextRenderer renderer(s, kDpi);
        if (!renderer.DrawStraight(dc, 100, 100))
            state.SkipWithError("nothing drawn");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ExtrudedArtTextAt400Dpi)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
