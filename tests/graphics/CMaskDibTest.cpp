// Image-plus-mask bitmaps: building, fading, compositing, cropping and capturing.
#include "CMaskDib.h"
#include "CDIB.h"
#include "platform/DcTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>

namespace {

// A CMaskDib of w x h with image pixels img(x, y) and mask values m(x, y) (from the top).
struct Fixture {
    Fixture(int w, int h, const std::function<COLORREF(int, int)>& img,
            const std::function<int(int, int)>& m = nullptr)
    {
        EXPECT_TRUE(dib.Create(w, h, 24, m != nullptr));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                SetImagePixel(dib.GetImage(), x, y, img(x, y));
                if (m)
                    MaskRow(dib.GetMask(), y)[x] = BYTE(m(x, y));
            }
    }
    static BITMAPINFOHEADER Header(const CMemBuffer* b) { return ReadInfoHeader(b->GetBytes()); }
    static BYTE* Row(const CMemBuffer* b, int y, std::size_t colors)
    {
        const BITMAPINFOHEADER h = Header(b);
        return b->GetBytes() + 40 + 4 * colors +
            std::size_t(h.biHeight - 1 - y) * std::size_t(DibStride(h.biWidth, h.biBitCount));
    }
    static BYTE* MaskRow(const CMemBuffer* b, int y) { return Row(b, y, 256); }
    static void SetImagePixel(const CMemBuffer* b, int x, int y, COLORREF c)
    {
        BYTE* p = Row(b, y, 0) + 3 * x;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }
    static COLORREF ImagePixel(const CMemBuffer* b, int x, int y)
    {
        const BYTE* p = Row(b, y, 0) + 3 * x;
        return RGB(p[2], p[1], p[0]);
    }
    CMaskDib dib;
};

TEST(CMemBuffer, AllocatesZeroedBlocksOnce)
{
    CMemBuffer b(16);
    ASSERT_NE(b.GetAddress(), nullptr);
    EXPECT_EQ(b.GetSize(), 16u);
    EXPECT_EQ(b.GetBytes()[15], 0);
    EXPECT_EQ(b.Alloc(8), nullptr); // not empty
    b.GetBytes()[3] = 7;
    CMemBuffer c;
    ASSERT_NE(c.CopyFrom(b), nullptr);
    EXPECT_EQ(c.GetSize(), 16u);
    EXPECT_EQ(c.GetBytes()[3], 7);
    EXPECT_TRUE(b.Free());
    EXPECT_FALSE(b.Free());
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_EQ(CMemBuffer(0).GetAddress(), nullptr);
}

TEST(CMaskDib, BuildMaskFromTwoRenderings)
{
    // On white and on black: the part covers the pixels where both agree.
    Fixture white(3, 2, [](int x, int) { return x == 1 ? RGB(9, 9, 200) : RGB(255, 255, 255); });
    Fixture black(3, 2, [](int x, int) { return x == 1 ? RGB(1, 1, 200) : RGB(0, 0, 0); });
    const struct {
        int transparency;
        int opaque;
    } cases[] = {{0, 255}, {50, 127}, {100, 0}, {-5, 255}, {INT_MAX, 0}, {INT_MIN, 255}};
    for (const auto& c : cases) {
        CMaskDib m;
        CMemBuffer* mask = m.BuildMask(white.dib.GetImage(), black.dib.GetImage(), c.transparency);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask, m.GetMask());
        EXPECT_EQ(Fixture::Header(mask).biBitCount, 8);
        EXPECT_EQ(Fixture::MaskRow(mask, 0)[1], c.opaque);
        EXPECT_EQ(Fixture::MaskRow(mask, 1)[0], 0);
        EXPECT_EQ(Fixture::MaskRow(mask, 1)[2], 0);
        EXPECT_EQ(mask->GetBytes()[40 + 4 * 200], 200); // grey ramp
    }
    Fixture small(2, 2, [](int, int) { return RGB(0, 0, 0); });
    CMaskDib m;
    EXPECT_EQ(m.BuildMask(white.dib.GetImage(), small.dib.GetImage(), 0), nullptr);
}

TEST(CMaskDib, CompositeBlendsOverBackgroundOrWhite)
{
    Fixture part(
        3, 1, [](int, int) { return RGB(200, 100, 0); },
        [](int x, int) { return x == 0 ? 0
                             : x == 1  ? 255
                                       : 128; });
    Fixture bg(3, 1, [](int, int) { return RGB(10, 20, 30); });
    std::unique_ptr<CMemBuffer> over(part.dib.Composite(bg.dib.GetImage()));
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(Fixture::ImagePixel(over.get(), 0, 0), RGB(10, 20, 30)); // mask 0: the background
    // Mask 255: (255 x image + background) / 256, not exactly the image.
    EXPECT_EQ(Fixture::ImagePixel(over.get(), 1, 0),
              RGB((255 * 200 + 10) / 256, (255 * 100 + 20) / 256, 30 / 256));
    EXPECT_EQ(Fixture::ImagePixel(over.get(), 2, 0),
              RGB((128 * 200 + 128 * 10) / 256, (128 * 100 + 128 * 20) / 256, 128 * 30 / 256));
    std::unique_ptr<CMemBuffer> onWhite(part.dib.Composite(nullptr));
    EXPECT_EQ(Fixture::ImagePixel(onWhite.get(), 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(
        Fixture::ImagePixel(onWhite.get(), 2, 0),
        RGB((128 * -55 + 65280) / 256, (128 * -155 + 65280) / 256, (128 * -255 + 65280) / 256));
    Fixture wrong(2, 1, [](int, int) { return RGB(0, 0, 0); });
    EXPECT_EQ(part.dib.Composite(wrong.dib.GetImage()), nullptr);
}

TEST(CMaskDib, CompositeZoomedStaysInsideItsResult)
{
    // 2 x 2 opaque image; left column red, right column blue.
    Fixture part(
        2, 2, [](int x, int) { return x ? kBlue : kRed; }, [](int, int) { return 256 - 1; });
    const auto zoomed = [&](int bw, int bh) {
        Fixture bg(bw, bh, [](int, int) { return RGB(0, 255, 0); });
        return std::unique_ptr<CMemBuffer>(part.dib.CompositeZoomed(bg.dib.GetImage(), 3));
    };
    // Exactly three times the size: nothing extra, nothing trimmed.
    auto exact = zoomed(6, 6);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(Fixture::Header(exact.get()).biWidth, 6);
    EXPECT_EQ(Fixture::ImagePixel(exact.get(), 2, 0), RGB(254, 0, 0));
    EXPECT_EQ(Fixture::ImagePixel(exact.get(), 3, 5), RGB(0, 0, 254));
    // A larger background: extra columns at the right and rows at the top show it.
    auto larger = zoomed(8, 7);
    EXPECT_EQ(Fixture::ImagePixel(larger.get(), 7, 6), RGB(0, 255, 0));
    EXPECT_EQ(Fixture::ImagePixel(larger.get(), 6, 3), RGB(0, 255, 0));
    EXPECT_EQ(Fixture::ImagePixel(larger.get(), 0, 0), RGB(0, 255, 0)); // the extra row at the top
    EXPECT_EQ(Fixture::ImagePixel(larger.get(), 0, 1), RGB(254, 0, 0));
    // Backgrounds much smaller than the zoomed image (negative counts in a literal reading) and
    // one-pixel ones give a result of the background's size.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{5, 1}}) {
        auto small = zoomed(w, h);
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(Fixture::Header(small.get()).biWidth, w);
        EXPECT_EQ(Fixture::Header(small.get()).biHeight, h);
        EXPECT_EQ(small->GetSize(), 40 + DibStride(w, 24) * h);
    }
    // Without a background: z times the size over white.
    std::unique_ptr<CMemBuffer> plain(part.dib.CompositeZoomed(nullptr, 4));
    EXPECT_EQ(Fixture::Header(plain.get()).biWidth, 8);
    EXPECT_EQ(part.dib.CompositeZoomed(nullptr, 0), nullptr);
}

TEST(CMaskDib, CropFillsWhatLiesOutside)
{
    Fixture src(
        4, 3, [](int x, int y) { return RGB(x * 10, y * 10, 1); },
        [](int x, int y) { return x + 4 * y + 1; });
    std::unique_ptr<CMemBuffer> crop(CMaskDib::CropDib(-1, -1, 3, 3, 0xAB, src.dib.GetImage()));
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(Fixture::ImagePixel(crop.get(), 0, 0), RGB(0xAB, 0xAB, 0xAB));
    EXPECT_EQ(Fixture::ImagePixel(crop.get(), 2, 0), RGB(0xAB, 0xAB, 0xAB));
    EXPECT_EQ(Fixture::ImagePixel(crop.get(), 0, 1), RGB(0xAB, 0xAB, 0xAB));
    EXPECT_EQ(Fixture::ImagePixel(crop.get(), 1, 1), RGB(0, 0, 1));
    EXPECT_EQ(Fixture::ImagePixel(crop.get(), 2, 2), RGB(10, 10, 1));

    CMaskDib part;
    EXPECT_TRUE(part.CropFrom(2, 1, 3, 2, src.dib));
    EXPECT_EQ(Fixture::ImagePixel(part.GetImage(), 0, 0), RGB(20, 10, 1));
    EXPECT_EQ(Fixture::ImagePixel(part.GetImage(), 2, 1), RGB(0, 0, 0)); // outside: fill 0
    EXPECT_EQ(Fixture::MaskRow(part.GetMask(), 1)[1], 3 + 8 + 1);
    Fixture noMask(4, 3, [](int, int) { return RGB(1, 1, 1); });
    CMaskDib none;
    EXPECT_FALSE(none.CropFrom(0, 0, 2, 2, noMask.dib)); // no mask to crop
    EXPECT_NE(none.GetImage(), nullptr);
}

TEST(CMaskDib, CopyRowsAndCopy)
{
    Fixture src(
        3, 4, [](int, int y) { return RGB(y, 0, 0); }, [](int, int y) { return 10 + y; });
    CMaskDib dst;
    ASSERT_TRUE(dst.Create(3, 2, 24, TRUE));
    EXPECT_TRUE(dst.CopyRows(src.dib, 0, 2, -1));
    EXPECT_EQ(Fixture::ImagePixel(dst.GetImage(), 0, 0), RGB(2, 0, 0));
    EXPECT_EQ(Fixture::ImagePixel(dst.GetImage(), 0, 1), RGB(3, 0, 0));
    EXPECT_EQ(Fixture::MaskRow(dst.GetMask(), 1)[2], 13);
    // Rows beyond either picture are left alone.
    EXPECT_TRUE(dst.CopyRows(src.dib, 1, 0, 10));
    EXPECT_EQ(Fixture::ImagePixel(dst.GetImage(), 0, 1), RGB(0, 0, 0));
    Fixture noMask(3, 4, [](int, int) { return RGB(1, 1, 1); });
    EXPECT_FALSE(dst.CopyRows(noMask.dib, 0, 0, 1));

    CMaskDib copy;
    ASSERT_TRUE(copy.Copy(src.dib));
    EXPECT_NE(copy.GetImage(), src.dib.GetImage());
    EXPECT_EQ(std::memcmp(copy.GetImage()->GetAddress(), src.dib.GetImage()->GetAddress(),
                          src.dib.GetImage()->GetSize()),
              0);
    EXPECT_TRUE(copy.Copy(noMask.dib));
    ASSERT_NE(copy.GetMask(), nullptr);
    EXPECT_EQ(copy.GetMask()->GetAddress(), nullptr);
}

TEST(CMaskDib, ErodeMaskFadesChosenSidesAndSurvivesAnyStrength)
{
    const auto opaque = [] {
        return std::make_unique<Fixture>(
            40, 30, [](int, int) { return RGB(0, 0, 0); }, [](int, int) { return 255; });
    };
    // No side set: an opaque rectangle stays as it is.
    auto keep = opaque();
    ASSERT_TRUE(keep->dib.ErodeMask(3, 100, nullptr, 0));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Fixture::MaskRow(keep->dib.GetMask(), y)[x], 255) << x << "," << y;

    // All sides: the edges fade, the middle stays; only the left side: the right edge stays.
    auto all = opaque();
    ASSERT_TRUE(all->dib.ErodeMask(1, 100, nullptr, 15));
    EXPECT_LT(Fixture::MaskRow(all->dib.GetMask(), 15)[0], 200);
    EXPECT_LT(Fixture::MaskRow(all->dib.GetMask(), 0)[20], 200);
    EXPECT_EQ(Fixture::MaskRow(all->dib.GetMask(), 15)[20], 255);
    auto left = opaque();
    ASSERT_TRUE(left->dib.ErodeMask(1, 100, nullptr, 1));
    EXPECT_LT(Fixture::MaskRow(left->dib.GetMask(), 15)[0], 200);
    EXPECT_EQ(Fixture::MaskRow(left->dib.GetMask(), 15)[39], 255);
    EXPECT_EQ(Fixture::MaskRow(left->dib.GetMask(), 0)[20], 255);

    // Strengths that have no cell size: 0 and below leave the mask, above 1000 count as 1000.
    for (int strength : {0, -7, -100000}) {
        auto m = opaque();
        Fixture::MaskRow(m->dib.GetMask(), 3)[3] = 0;
        EXPECT_TRUE(m->dib.ErodeMask(2, strength, nullptr, 15));
        EXPECT_EQ(Fixture::MaskRow(m->dib.GetMask(), 0)[0], 255);
    }
    auto strong = opaque();
    auto limit = opaque();
    EXPECT_TRUE(strong->dib.ErodeMask(2, 5000, nullptr, 15));
    EXPECT_TRUE(limit->dib.ErodeMask(2, 1000, nullptr, 15));
    EXPECT_EQ(std::memcmp(strong->dib.GetMask()->GetAddress(), limit->dib.GetMask()->GetAddress(),
                          limit->dib.GetMask()->GetSize()),
              0);
    // Transparent pixels stay transparent; a 24-bit "mask" is refused.
    auto holes = std::make_unique<Fixture>(
        8, 8, [](int, int) { return RGB(0, 0, 0); }, [](int x, int) { return x < 4 ? 0 : 255; });
    EXPECT_TRUE(holes->dib.ErodeMask(1, 500, nullptr, 15));
    EXPECT_EQ(Fixture::MaskRow(holes->dib.GetMask(), 4)[1], 0);
    EXPECT_FALSE(holes->dib.ErodeMask(1, 500, holes->dib.GetImage(), 15));
}

TEST(CMaskDib, CaptureBitmapDepths)
{
    MemoryDc page(5, 3);
    page.Clear(kRed);
    const struct {
        int requested, bits;
    } cases[] = {{16, 24}, {9, 24}, {8, 8}, {4, 4}, {1, 1}};
    for (const auto& c : cases) {
        CMaskDib m;
        CMemBuffer* image = m.CaptureBitmap(&page.dc, &page.bitmap, c.requested, 0, -1);
        ASSERT_NE(image, nullptr) << c.requested;
        const BITMAPINFOHEADER h = Fixture::Header(image);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biWidth, 5);
        EXPECT_EQ(h.biHeight, 3);
        CDIB check;
        CGlobalMem block = CGlobalMem::FromBytes(image->GetAddress(), image->GetSize());
        ASSERT_EQ(check.SetBits(block), 0);
        if (c.bits >= 4) {
            EXPECT_EQ(check.GetPixelColor(4, 2), kRed) << c.requested;
        }
    }
    // Lines beyond the bitmap: no image.
    CMaskDib m;
    EXPECT_EQ(m.CaptureBitmap(&page.dc, &page.bitmap, 24, 2, 5), nullptr);
    EXPECT_EQ(m.GetImage(), nullptr);
}

TEST(CMaskDib, CaptureDCInBands)
{
    MemoryDc page(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            page.dc.SetPixelV(x, y, RGB(x * 6, y * 8, 77));
    page.dc.SetWindowOrg(5, 5); // logical (5, 5) is the device's (0, 0)
    for (std::int64_t band : {std::int64_t(200), std::int64_t(1), CMaskDib::kBandBytes}) {
        SCOPED_TRACE(band);
        CMaskDib m;
        EXPECT_TRUE(m.CaptureDC(&page.dc, {8, 7, 8 + 21, 7 + 17}, band));
        ASSERT_NE(m.GetImage(), nullptr);
        EXPECT_EQ(Fixture::Header(m.GetImage()).biWidth, 21);
        EXPECT_EQ(Fixture::Header(m.GetImage()).biHeight, 17);
        for (int y = 0; y < 17; y += 4)
            for (int x = 0; x < 21; x += 5)
                EXPECT_EQ(Fixture::ImagePixel(m.GetImage(), x, y),
                          RGB((x + 3) * 6, (y + 2) * 8, 77))
                    << x << "," << y;
        EXPECT_EQ(Fixture::ImagePixel(m.GetImage(), 20, 16), RGB(23 * 6, 18 * 8, 77));
    }
    // The DC is left as it was.
    EXPECT_EQ(page.dc.GetWindowOrg().x, 5);
}

TEST(CMaskDib, StretchAndSetBitsToADevice)
{
    Fixture part(2, 2, [](int x, int y) { return x == 0 && y == 0 ? kRed : kBlue; });
    MemoryDc page(8, 8);
    EXPECT_EQ(part.dib.SetBitsTo(&page.dc, 1, 1, 2, 2, 0, 0, DIB_RGB_COLORS), 2);
    EXPECT_TRUE(page.Is(1, 1, kRed));
    EXPECT_TRUE(page.Is(2, 2, kBlue));
    EXPECT_TRUE(page.Is(3, 3, kWhite));
    EXPECT_EQ(part.dib.StretchTo(&page.dc, 4, 4, 4, 4, 0, 0, 2, 2, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_TRUE(page.Is(5, 5, kRed));
    EXPECT_TRUE(page.Is(7, 7, kBlue));
}

} // namespace
