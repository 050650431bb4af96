// Bitmap throughput: a free-angle turn, a quarter turn and a resample of a 3000 x 2000 24-bit
// picture, and the composite of a half-transparent, edge-blurred card-sized picture at 400 dpi
// (mask from two renderings, edge fade, blend over the captured background).
#include "CDIB.h"
#include "CMaskDib.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// 3000 pixels of 3 bytes make 9000 bytes a row, already a multiple of 4, so these rows need no
// padding.
constexpr int kPhotoW = 3000;
constexpr int kPhotoH = 2000;
// A business card (91 x 55 mm) at 400 dpi.
constexpr int kCardW = 1433;
// 55 / 25.4 * 400 = 866.1 and 91 / 25.4 * 400 = 1433.07, both cut to whole pixels.
constexpr int kCardH = 866;

// Builds a packed 24-bit DIB: a 40-byte header with the pixel rows straight after it, as this
// depth needs no colour table. The allocation, the header's biSizeImage and the row addressing all
// rest on the same stride and must change together.
CGlobalMem Photo()
{
    const std::size_t stride = std::size_t(DibStride(kPhotoW, 24));
    CGlobalMem m = CGlobalMem::Alloc(40 + stride * kPhotoH);
    BITMAPINFOHEADER h;
    h.biWidth = kPhotoW;
    h.biHeight = kPhotoH;
    h.biBitCount = 24;
    h.biSizeImage = DWORD(stride * kPhotoH);
    WriteInfoHeader(m.Data(), h);
    BYTE* bits = m.Data() + 40;
    for (int y = 0; y < kPhotoH; ++y)
        for (int x = 0; x < kPhotoW; ++x) {
            // Bytes are stored blue, green, red, and each keeps only the low 8 bits: x = 300, y =
            // 5 gives 44, 5, 41.
            BYTE* p = bits + std::size_t(y) * stride + 3 * std::size_t(x);
            p[0] = BYTE(x);
            p[1] = BYTE(y);
            p[2] = BYTE(x ^ y);
        }
    return m;
}

void BM_FreeTurn30(benchmark::State& state)
{
    const CGlobalMem photo = Photo();
    const RECT rect{0, 0, kPhotoW, kPhotoH};
    for (auto _ : state) {
        // The result lives for one pass, so releasing it is part of the measured time.
        CGlobalMem turned = CDIB::RotateBitsFree(photo, rect, 0, 30.0);
        benchmark::DoNotOptimize(turned.Data());
    }
}
BENCHMARK(BM_FreeTurn30)->Unit(benchmark::kMillisecond);

void BM_QuarterTurn(benchmark::State& state)
{
    const CGlobalMem photo = Photo();
    for (auto _ : state) {
        CGlobalMem turned = CDIB::RotateBits90(photo, 0, 90);
        benchmark::DoNotOptimize(turned.Data());
    }
}
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);

void BM_Resample(benchmark::State& state)
{
    const CGlobalMem photo = Photo();
    // Multiplying before dividing keeps the proportions in whole numbers: 1500 gives 1000 and 4500
    // gives 3000. Dividing kPhotoH by kPhotoW first would give 0.
    const int w = int(state.range(0)), h = w * kPhotoH / kPhotoW;
    for (auto _ : state) {
        CGlobalMem out = ResampleDIB(photo, w, h);
        benchmark::DoNotOptimize(out.Data());
    }
}
BENCHMARK(BM_Resample)->Arg(1500)->Arg(4500)->Unit(benchmark::kMillisecond);

// Fills a CMaskDib's 24-bit image with a pattern; onBlack draws the uncovered margin black.
void Render(CMaskDib& dib, bool onBlack)
{
    dib.Create(kCardW, kCardH, 24, FALSE);
    BYTE* p = static_cast<BYTE*>(dib.GetImageBits());
    const std::size_t stride = std::size_t(DibStride(kCardW, 24));
    BYTE* bits = p + 40;
    for (int y = 0; y < kCardH; ++y)
        for (int x = 0; x < kCardW; ++x) {
            BYTE* q = bits + std::size_t(y) * stride + 3 * std::size_t(x);
            // Covered are x 41 to 1392 and y 41 to 825. Those pixels come out equal on white and
            // on black, while the margin differs by the full 255; that difference is what tells
            // covered from uncovered.
            const bool covered = x > 40 && x < kCardW - 40 && y > 40 && y < kCardH - 40;
            const BYTE v = covered ? BYTE(x + y) : (onBlack ? 0 : 255);
            q[0] = q[1] = q[2] = v;
        }
}

void BM_CompositeCard400Dpi(benchmark::State& state)
{
    CMaskDib onWhite, onBlack, background;
    Render(onWhite, false);
    Render(onBlack, true);
    Render(background, false);
    for (auto _ : state) {
        // Each pass starts from a new part, so the mask is built and eroded afresh instead of
        // being eroded further from pass to pass.
        CMaskDib part;
        part.Copy(onWhite);
        part.BuildMask(onWhite.GetImage(), onBlack.GetImage(), 50);
        part.ErodeMask(4, int(state.range(0)), nullptr, 15);
        CMemBuffer* out = part.Composite(background.GetImage());
        benchmark::DoNotOptimize(out->GetAddress());
        // The caller has to give the composite's buffer back; otherwise every pass would leave
        // another one allocated.
        CMaskDib::FreeBuffer(out);
    }
}
BENCHMARK(BM_CompositeCard400Dpi)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
