// Turned and mirrored copies with their cache, resampling and the colour adjustments of CDIB.
#include "CDIB.h"
#include "DibTestUtil.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// 100 x 50, red in the top-left quarter, a grey gradient elsewhere (no two halves alike).
CGlobalMem Marked()
{
    return dibtest::Make(100, 50, 24, [](int x, int y) -> unsigned {
        if (x < 50 && y < 25)
            return kRed;
        return RGB(x * 2, y * 4, 100);
    });
}

// Where the top-left pixel of the picture ends up in the copy made for (flags, angle).
struct QuarterCase {
    int flags;
    double angle;
    int x, y; // pixel of the copy (from the top) that shows the picture's top-left pixel
};

TEST(CDIBTransform, QuarterTurnsAndMirrorsMoveTheCorner)
{
    const QuarterCase cases[] = {
        {0, 90, 0, 99},  // counter-clockwise: top-left to bottom-left
        {0, 270, 49, 0}, // top-left to top-right
        {1, 90, 0, 0},   // mirrored left-right, then a quarter turn: top-left stays
        {2, 90, 49, 99}, // upside down, then a quarter turn
        {0, -90, 49, 0}, // -90 is 270
        {3, 270, 0, 99}, // both mirrors are a half turn: 270 + 180 = 90
    };
    for (const QuarterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " angle " << c.angle);
        CDIB dib;
        dibtest::Load(dib, dibtest::Make(100, 50, 24, [](int x, int y) -> unsigned {
                          return x == 0 && y == 0 ? kRed : kWhite;
                      }));
        RECT r{0, 0, 100, 50};
        CGlobalMem temp;
        const CGlobalMem* copy = dib.GetTransformed(r, c.flags, c.angle, -1, temp);
        ASSERT_NE(copy, nullptr);
        // The rectangle turns about its centre.
        EXPECT_EQ(r.left, 25);
        EXPECT_EQ(r.top, -25);
        EXPECT_EQ(r.right, 75);
        EXPECT_EQ(r.bottom, 75);
        CDIB turned;
        dibtest::Load(turned, *copy);
        ASSERT_EQ(turned.GetWidth(), 50);
        ASSERT_EQ(turned.GetHeight(), 100);
        EXPECT_EQ(turned.GetPixelColor(c.x, c.y), kRed);
    }
}

TEST(CDIBTransform, MirrorPlusHalfTurnIsTheOtherMirror)
{
    CDIB dib;
    dibtest::Load(dib, Marked());
    const auto copyOf = [&](int flags, double angle) {
        RECT r{0, 0, 100, 50};
        CGlobalMem temp;
        const CGlobalMem* c = dib.GetTransformed(r, flags, angle, -1, temp);
        return c ? dibtest::Bytes(*c) : std::vector<BYTE>();
    };
    EXPECT_EQ(copyOf(1, 180), copyOf(2, 0));
    EXPECT_EQ(copyOf(2, 180), copyOf(1, 0));
    EXPECT_EQ(copyOf(0, 180), copyOf(3, 0));
    // Both mirrors at 30 degrees are no mirror at 210.
    EXPECT_EQ(copyOf(3, 30), copyOf(0, 210));
    EXPECT_FALSE(copyOf(3, 30).empty());
    // Both mirrors at 180 are the picture itself: no copy.
    EXPECT_TRUE(copyOf(3, 180).empty());
}

TEST(CDIBTransform, MirroredQuarterTurnMatchesNearbyFreeTurns)
{
    // Mirrored left-right, the red top-left quarter stays in the top-left of the copy whether the
    // turn is exact or a degree off.
    CDIB dib;
    dibtest::Load(dib, Marked());
    for (double angle : {89.0, 90.0, 91.0}) {
        SCOPED_TRACE(angle);
        RECT r{0, 0, 100, 50};
        CGlobalMem temp;
        const CGlobalMem* copy = dib.GetTransformed(r, 1, angle, -1, temp);
        ASSERT_NE(copy, nullptr);
        CDIB turned;
        dibtest::Load(turned, *copy);
        EXPECT_NEAR(turned.GetWidth(), 50, 2);
        EXPECT_NEAR(turned.GetHeight(), 100, 2);
        EXPECT_EQ(turned.GetPixelColor(turned.GetWidth() / 4, turned.GetHeight() / 4), kRed);
        EXPECT_NE(turned.GetPixelColor(turned.GetWidth() * 3 / 4, turned.GetHeight() / 4), kRed);
    }
}

TEST(CDIBTransform, FreeTurnFillsCornersWithWhite)
{
    // 8 bits: the background is the first pure white entry of the colour table.
    const std::vector<COLORREF> table = {RGB(0, 0, 0), RGB(10, 10, 10), kWhite, kWhite};
    CDIB dib;
    dibtest::Load(dib,
                  dibtest::Make(
                      40, 40, 8, [](int, int) { return 1u; }, table));
    RECT r{0, 0, 40, 40};
    CGlobalMem temp;
    const CGlobalMem* copy = dib.GetTransformed(r, 0, 45, -1, temp);
    ASSERT_NE(copy, nullptr);
    EXPECT_GT(r.right - r.left, 40); // the bounding box of the turned square
    CDIB turned;
    dibtest::Load(turned, *copy);
    EXPECT_EQ(turned.GetPixelColor(0, 0), kWhite);
    EXPECT_EQ(turned.GetPixelColor(turned.GetWidth() / 2, turned.GetHeight() / 2), RGB(10, 10, 10));
    const BYTE* pixels = turned.GetPixels();
    const std::size_t stride = std::size_t(DibStride(turned.GetWidth(), 8));
    EXPECT_EQ(pixels[std::size_t(turned.GetHeight() - 1) * stride], 2); // top-left: index 2
}

TEST(CDIBTransform, CacheHitMissAndClearing)
{
    CDIB dib;
    dibtest::Load(dib, Marked());
    RECT r{0, 0, 100, 50};
    CGlobalMem temp;
    const CGlobalMem* first = dib.GetTransformed(r, 0, 30, 0, temp);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &dib.Cache(0).hDib);
    EXPECT_TRUE(temp.IsNull());
    const BYTE* data = first->Data();

    // Hit: same size, flags and angle give the held copy without computing.
    r = {10, 10, 110, 60};
    EXPECT_EQ(dib.GetTransformed(r, 0, 30 + 360, 0, temp)->Data(), data);
    EXPECT_GT(r.right - r.left, 100); // the rectangle is still widened

    // Miss: another angle replaces the slot's copy and key.
    r = {0, 0, 100, 50};
    ASSERT_NE(dib.GetTransformed(r, 0, 31, 0, temp), nullptr);
    EXPECT_EQ(dib.Cache(0).angle, 31.0);
    EXPECT_TRUE(dib.Cache(1).hDib.IsNull());

    // Angle 0 without flags: no copy, and the slot is emptied.
    r = {0, 0, 100, 50};
    EXPECT_EQ(dib.GetTransformed(r, 0, 0, 0, temp), nullptr);
    EXPECT_TRUE(dib.Cache(0).hDib.IsNull());
    EXPECT_EQ(dib.Cache(0).width, 1);

    // Slot -1 empties both slots and hands the copy to the caller.
    r = {0, 0, 100, 50};
    dib.GetTransformed(r, 0, 30, 0, temp);
    dib.GetTransformed(r, 1, 0, 1, temp);
    ASSERT_FALSE(dib.Cache(1).hDib.IsNull());
    const CGlobalMem* own = dib.GetTransformed(r, 0, 45, -1, temp);
    EXPECT_EQ(own, &temp);
    EXPECT_TRUE(dib.Cache(0).hDib.IsNull());
    EXPECT_TRUE(dib.Cache(1).hDib.IsNull());
}

TEST(CDIBTransform, PixelChangesInPlaceClearTheCache)
{
    const std::function<void(CDIB&)> changes[] = {
        [](CDIB& d) { d.ReplaceColor(kRed, kWhite); },
        [](CDIB& d) { d.Colorize(0, 0, 255); },
        [](CDIB& d) { d.AdjustTone(10, 10, 1.0, 0); },
    };
    for (const auto& change : changes) {
        CDIB dib;
        dibtest::Load(dib, Marked());
        RECT r{0, 0, 100, 50};
        CGlobalMem temp;
        dib.GetTransformed(r, 0, 90, 0, temp);
        r = {0, 0, 100, 50};
        dib.GetTransformed(r, 1, 0, 1, temp);
        change(dib);
        EXPECT_TRUE(dib.Cache(0).hDib.IsNull());
        EXPECT_TRUE(dib.Cache(1).hDib.IsNull());
    }
}

TEST(CDIBTransform, ResampleKeepsCornersAndTakesFirstPixelForOne)
{
    // Distinct pixels; the first stored pixel is the bottom-left one.
    const CGlobalMem src =
        dibtest::Make(3, 2, 24, [](int x, int y) { return unsigned(RGB(x * 50, y * 50, 7)); });
    CDIB one;
    dibtest::Load(one, ResampleDIB(src, 1, 1));
    ASSERT_EQ(one.GetWidth(), 1);
    EXPECT_EQ(one.GetPixelColor(0, 0), RGB(0, 50, 7));

    CDIB big;
    dibtest::Load(big, ResampleDIB(src, 7, 5));
    EXPECT_EQ(big.GetPixelColor(0, 0), RGB(0, 0, 7));
    EXPECT_EQ(big.GetPixelColor(6, 0), RGB(100, 0, 7));
    EXPECT_EQ(big.GetPixelColor(6, 4), RGB(100, 50, 7));
    EXPECT_EQ(big.GetPixelColor(3, 4), RGB(50, 50, 7));

    // 4 bits are sampled per pixel.
    const std::vector<COLORREF> table(16, kWhite);
    const CGlobalMem nibbles = dibtest::Make(
        5, 1, 4, [](int x, int) { return unsigned(x); }, table);
    CGlobalMem wide = ResampleDIB(nibbles, 9, 1);
    ASSERT_FALSE(wide.IsNull());
    const BYTE* p = wide.Data() + 40 + 64;
    EXPECT_EQ(p[0], 0x01); // columns 0, 1 take source 0, 1 (1 x 4 / 8 rounds to 1)
    EXPECT_EQ(p[4] >> 4, 4);

    EXPECT_TRUE(ResampleDIB(src, 0, 5).IsNull());
    EXPECT_TRUE(ResampleDIB(CGlobalMem(), 5, 5).IsNull());

    CDIB dib;
    dibtest::Load(dib, src);
    EXPECT_EQ(dib.Resize(-1, 4), 0);
    EXPECT_EQ(dib.GetWidth(), 3);
    EXPECT_EQ(dib.Resize(6, 4), 1);
    EXPECT_EQ(dib.GetWidth(), 6);
    EXPECT_EQ(dib.GetHeight(), 4);
}

TEST(CDIBTransform, ToneValues)
{
    CDIB none;
    struct Case {
        int contrast, brightness;
        double gamma;
        int lightTone;
        int in, out;
    } cases[] = {
        {0, 0, 2.0, 0, 64, 128},       // gamma 2 lifts a quarter to a half
        {0, 0, 1.0, 0, 77, 77},        // neutral
        {0, 150, 1.0, 0, 0, 100},      // brightness clamped to 100
        {0, -40, 1.0, 0, 30, 0},       // a negative base counts as 0
        {0, 0, 1.0, 1, 0, 128},        // light tone: v / 2 + 16 + 112
        {0, 0, 1.0, 1, 255, 255},      // ... clamped
        {0, 0, 9.0, 0, 64, 193},       // gamma clamped to 5
        {0, 100, 0.001, 0, 200, 255},  // gamma clamped to 0.01 lifts far past white
        {0, 100, 0.01, -32, 255, 255}, // ... and stays white under the darkest light tone
        {-100, 0, 1.0, 0, 0, 128},     // no picture: median 128; full negative contrast is flat
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contrast << " " << c.brightness << " " << c.gamma
                                        << " " << c.lightTone << " " << c.in);
        EXPECT_EQ(none.AdjustToneColor(c.contrast, c.brightness, c.gamma, c.lightTone,
                                       RGB(c.in, c.in, c.in)),
                  RGB(c.out, c.out, c.out));
    }
}

TEST(CDIBTransform, FullContrastSplitsAtTheMedian)
{
    // Levels 100, 128, 128, 200: the median is 128.
    const int levels[4] = {100, 128, 128, 200};
    CDIB dib;
    dibtest::Load(dib, dibtest::Make(2, 2, 24, [&](int x, int y) {
                      const int v = levels[y * 2 + x];
                      return unsigned(RGB(v, v, v));
                  }));
    EXPECT_EQ(dib.AdjustToneColor(100, 0, 1.0, 0, RGB(127, 128, 255)), RGB(0, 255, 255));
    ASSERT_EQ(dib.AdjustTone(100, 0, 1.0, 0), 1);
    EXPECT_EQ(dib.GetPixelColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(dib.GetPixelColor(1, 0), kWhite);
    EXPECT_EQ(dib.GetPixelColor(1, 1), kWhite);

    // 8 bits change the colour table; 4 bits are refused.
    CDIB indexed;
    dibtest::Load(
        indexed,
        dibtest::Make(2, 1, 8, [](int x, int) { return unsigned(x); }, {RGB(64, 64, 64), kRed}));
    ASSERT_EQ(indexed.AdjustTone(0, 0, 2.0, 0), 1);
    EXPECT_EQ(indexed.GetPixelColor(0, 0), kGrey);
    CDIB nibbles;
    dibtest::Load(nibbles,
                  dibtest::Make(
                      2, 1, 4, [](int, int) { return 1u; }, std::vector<COLORREF>(16, kGrey)));
    EXPECT_EQ(nibbles.AdjustTone(0, 0, 2.0, 0), 0);
    EXPECT_EQ(nibbles.Colorize(255, 0, 0), 0);
    EXPECT_EQ(nibbles.GetPixelColor(0, 0), kGrey);
}

TEST(CDIBTransform, ColorizeKeepsLightnessAndTakesTheHue)
{
    EXPECT_EQ(CDIB::ColorizeColor(255, 0, 0, kGrey), RGB(255, 1, 1));
    EXPECT_EQ(CDIB::ColorizeColor(255, 0, 0, RGB(0, 0, 0)), RGB(0, 0, 0));
    EXPECT_EQ(CDIB::ColorizeColor(0, 0, 255, kWhite), kWhite);
    // A grey colourise colour has no saturation: every colour becomes its own lightness.
    EXPECT_EQ(CDIB::ColorizeColor(90, 90, 90, RGB(200, 100, 0)), RGB(100, 100, 100));

    CDIB dib;
    dibtest::Load(dib, dibtest::Make(2, 1, 24, [](int x, int) {
                      return unsigned(x ? kGrey : RGB(0, 128, 0));
                  }));
    ASSERT_EQ(dib.Colorize(255, 0, 0), 1);
    EXPECT_EQ(dib.GetPixelColor(1, 0), RGB(255, 1, 1));
    EXPECT_EQ(dib.GetPixelColor(0, 0), CDIB::ColorizeColor(255, 0, 0, RGB(0, 128, 0)));
}

TEST(CDIBTransform, ReplaceColorInTableOrPixels)
{
    CDIB indexed;
    dibtest::Load(indexed,
                  dibtest::Make(2, 1, 8, [](int x, int) { return unsigned(x); }, {kRed, kWhite}));
    indexed.ReplaceColor(kRed, kGrey);
    EXPECT_EQ(indexed.GetPixelColor(0, 0), kGrey);
    EXPECT_EQ(indexed.GetPixelColor(1, 0), kWhite);

    CDIB rgb;
    dibtest::Load(rgb,
                  dibtest::Make(2, 1, 24, [](int x, int) { return unsigned(x ? kRed : kWhite); }));
    rgb.ReplaceColor(kRed, kGrey);
    EXPECT_EQ(rgb.GetPixelColor(1, 0), kGrey);
    EXPECT_EQ(rgb.GetPixelColor(0, 0), kWhite);
}

} // namespace
