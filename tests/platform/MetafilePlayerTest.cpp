// The metafile record player: drawing of the common records onto a memory DC, the placement of
// the picture, and the handling of records that do not fit.
#include "platform/MetafilePlayer.h"
#include "DcTestSupport.h"
#include "MetafileBuilder.h"
#include "platform/Cp932.h"
#include "platform/MetafileReader.h"

#include <QElapsedTimer>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mftest;

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);

int Lo(COLORREF c)
{
    return int(c & 0xFFFF);
}
int Hi(COLORREF c)
{
    return int(c >> 16);
}

std::vector<BYTE> WmfFontRecordParams(int height, const std::string& faceCp932)
{
    std::vector<BYTE> p;
    Put16(p, height);
    for (int i = 0; i < 3; ++i)
        Put16(p, 0);
    Put16(p, 400);
    for (BYTE b : {0, 0, 0, 128, 0, 0, 0, 0})
        p.push_back(b);
    p.insert(p.end(), faceCp932.begin(), faceCp932.end());
    p.push_back(0);
    return p;
}

// A picture of 1000 x 1000 units: a red rectangle without outline (200..600), a blue
// horizontal line at 500 from 100 to 900, a green bitmap stretched over 650..950, and a black
// square character at (100, 700) 200 units high.
std::vector<BYTE> SampleWmf()
{
    Wmf w(4);
    w.Rec(0x0103, {8})                           // anisotropic
        .Rec(0x020B, {0, 0})                     // window origin
        .Rec(0x020C, {1000, 1000})               // window extent
        .Rec(0x02FC, {0, Lo(kRed), Hi(kRed), 0}) // 0: red brush
        .Rec(0x02FA, {5, 0, 0, 0, 0})            // 1: null pen
        .Rec(0x012D, {0})
        .Rec(0x012D, {1})
        .Rec(0x041B, {600, 600, 200, 200})            // rectangle
        .Rec(0x02FA, {0, 0, 0, Lo(kBlue), Hi(kBlue)}) // 2: blue cosmetic pen
        .Rec(0x012D, {2})
        .Rec(0x01F0, {1})                      // slot 1 free again
        .Rec(0x0325, {2, 100, 500, 900, 500}); // polyline
    std::vector<BYTE> blit;
    for (int v : {0x0020, 0x00CC, 2, 2, 0, 0, 300, 300, 650, 650})
        Put16(blit, v);
    const std::vector<BYTE> dib = SolidDib(2, 2, kGreen);
    blit.insert(blit.end(), dib.begin(), dib.end());
    w.Raw(0x0B41, blit);
    w.Raw(0x02FB, WmfFontRecordParams(-200, cp932::FromUtf8("ＭＳ ゴシック"))); // 1: font
    w.Rec(0x012D, {1}).Rec(0x0102, {1}); // transparent background
    std::vector<BYTE> text;
    const std::string square = cp932::FromUtf8("■");
    Put16(text, int(square.size()));
    text.insert(text.end(), square.begin(), square.end());
    Put16(text, 700); // y
    Put16(text, 100); // x
    w.Raw(0x0521, text);
    return w.Build();
}

int CountDark(MemoryDc& m, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(m.Image().pixel(x, y)) < 64;
    return n;
}

} // namespace

TEST(MetafilePlayer, WindowsMetafileDrawsShapesTextAndBitmapIntoTheRectangle)
{
    MemoryDc m(100, 100);
    const std::vector<BYTE> wmf = SampleWmf();
    ASSERT_TRUE(CMetafilePlayer::PlayWindowsMetafile(m.dc, wmf.data(), wmf.size(),
                                                     RECT{0, 0, 100, 100}, RECT{0, 0, 254, 254}));
    EXPECT_TRUE(m.Is(40, 40, kRed));
    EXPECT_TRUE(m.Is(21, 21, kRed));
    EXPECT_TRUE(m.Is(19, 19, kWhite));
    EXPECT_TRUE(m.Is(61, 61, kWhite));
    EXPECT_TRUE(m.Is(80, 50, kBlue));
    EXPECT_TRUE(m.Is(80, 49, kWhite));
    EXPECT_TRUE(m.Is(80, 80, kGreen));
    EXPECT_TRUE(m.Is(66, 94, kGreen));
    EXPECT_TRUE(m.Is(80, 96, kWhite));
    // The square character covers much of its 20-pixel cell below (10, 70).
    EXPECT_GT(CountDark(m, QRect(10, 70, 20, 20)), 100);
    // The context is left as it was.
    EXPECT_EQ(m.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(m.dc.GetBkMode(), OPAQUE);
}

TEST(MetafilePlayer, PictureIsStretchedIntoTheGivenRectangle)
{
    MemoryDc m(100, 100);
    const std::vector<BYTE> wmf = SampleWmf();
    // Half the size, moved to (50, 0); the window (1000 x 1000) fills it.
    CMetafilePlayer::PlayWindowsMetafile(m.dc, wmf.data(), wmf.size(), RECT{50, 0, 100, 50},
                                         RECT{0, 0, 254, 254});
    EXPECT_TRUE(m.Is(70, 20, kRed));
    EXPECT_TRUE(m.Is(40, 20, kWhite));
    EXPECT_TRUE(m.Is(90, 40, kGreen));
    EXPECT_TRUE(m.Is(90, 60, kWhite));
    EXPECT_TRUE(m.Is(40, 70, kWhite));
}

TEST(MetafilePlayer, EnhancedMetafileDrawsItsFrameIntoTheRectangle)
{
    MemoryDc m(100, 100);
    // Frame 0..50 mm: 50 reference pixels; played into 100 pixels, so twice the size.
    Emf e(0, 0, 5000, 5000);
    e.Rec(39, {1, 0, kRed, 0}) // brush 1
        .Rec(37, {1})
        .Rec(37, {0x80000008})        // null pen
        .Rec(43, {10, 10, 30, 30})    // rectangle
        .Rec(38, {2, 0, 0, 0, kBlue}) // pen 2
        .Rec(37, {2})
        .Rec(87, {0, 0, 0, 0, 2, 5 | (40u << 16), 45 | (40u << 16)}); // polyline16 y=40
    std::vector<BYTE> p;
    // bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi, offBits, cbBits, usage,
    // rop, cxDest, cyDest; then the DIB.
    const std::vector<BYTE> dib = SolidDib(2, 2, kGreen);
    for (std::uint32_t v : {0u, 0u, 0u, 0u, 35u, 5u, 0u, 0u, 2u, 2u, 80u, 40u, 120u,
                            std::uint32_t(dib.size() - 40), 0u, 0x00CC0020u, 10u, 10u})
        Put32(p, v);
    p.insert(p.end(), dib.begin(), dib.end());
    e.Raw(81, p);
    const std::vector<BYTE> emf = e.Build();
    ASSERT_TRUE(
        CMetafilePlayer::PlayEnhancedMetafile(m.dc, emf.data(), emf.size(), RECT{0, 0, 100, 100}));
    EXPECT_TRUE(m.Is(40, 40, kRed));
    EXPECT_TRUE(m.Is(15, 15, kWhite));
    EXPECT_TRUE(m.Is(50, 80, kBlue));
    EXPECT_TRUE(m.Is(50, 78, kWhite));
    EXPECT_TRUE(m.Is(80, 20, kGreen));
    EXPECT_TRUE(m.Is(60, 20, kWhite));
}

// An enhanced metafile drawing the black square in ＭＳ ゴシック of the height (logical units,
// one a reference pixel) at the reference point.
std::vector<BYTE> SquareTextEmf(std::int32_t height, std::uint32_t x, std::uint32_t y)
{
    Emf e(0, 0, 10000, 10000);
    std::vector<BYTE> font;
    Put32(font, 1);
    for (std::uint32_t v : {std::uint32_t(height), 0u, 0u, 0u, 400u})
        Put32(font, v);
    for (BYTE b : {0, 0, 0, 128, 0, 0, 0, 0})
        font.push_back(b);
    const QString face = QStringLiteral("ＭＳ ゴシック");
    for (QChar c : face)
        Put16(font, c.unicode());
    font.resize(4 + 92, 0);
    e.Raw(82, font).Rec(37, {1}).Rec(18, {1});
    std::vector<BYTE> text;
    for (std::uint32_t v : {0u, 0u, 0u, 0u, 1u, 0u, 0u})
        Put32(text, v); // bounds, graphics mode, scales
    for (std::uint32_t v : {x, y, 1u, 76u, 0u, 0u, 0u, 0u, 0u, 0u})
        Put32(text, v);  // reference point, count, string offset, options, rectangle, dx
    Put16(text, 0x25A0); // the black square
    e.Raw(84, text);
    return e.Build();
}

TEST(MetafilePlayer, EnhancedTextIsDrawn)
{
    MemoryDc m(100, 100);
    const std::vector<BYTE> emf = SquareTextEmf(-40, 20, 20);
    ASSERT_TRUE(
        CMetafilePlayer::PlayEnhancedMetafile(m.dc, emf.data(), emf.size(), RECT{0, 0, 100, 100}));
    EXPECT_GT(CountDark(m, QRect(20, 20, 40, 40)), 400);
    EXPECT_EQ(CountDark(m, QRect(70, 70, 30, 30)), 0);
}

// A damaged file's absurd font height: the square covers the picture, at once (in milliseconds;
// the glyph of that height made into pixels would take far longer than the bound, which only
// tells the two apart and leaves a busy machine room).
TEST(MetafilePlayer, AbsurdFontHeightDrawsQuickly)
{
    MemoryDc m(100, 100);
    const std::vector<BYTE> emf =
        SquareTextEmf(-2000000000, std::uint32_t(-8000), std::uint32_t(-8000));
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(
        CMetafilePlayer::PlayEnhancedMetafile(m.dc, emf.data(), emf.size(), RECT{0, 0, 100, 100}));
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(CountDark(m, QRect(0, 0, 100, 100)), 100 * 100);
}

TEST(MetafilePlayer, ContextClipStaysTheOuterLimit)
{
    MemoryDc m(100, 100);
    m.dc.IntersectClipRect(0, 0, 50, 100);
    Emf e(0, 0, 10000, 10000);
    e.Rec(39, {1, 0, kRed, 0})
        .Rec(37, {1})
        .Rec(75, {0, RGN_COPY}) // the metafile resets its clip
        .Rec(43, {0, 0, 100, 100});
    const std::vector<BYTE> emf = e.Build();
    CMetafilePlayer::PlayEnhancedMetafile(m.dc, emf.data(), emf.size(), RECT{0, 0, 100, 100});
    EXPECT_TRUE(m.Is(25, 50, kRed));
    EXPECT_TRUE(m.Is(75, 50, kWhite));
}

TEST(MetafilePlayer, BrokenAndUnknownRecords)
{
    struct Case {
        const char* name;
        std::vector<BYTE> wmf;
        bool result;
        bool firstDrawn;
        bool secondDrawn;
    };
    auto start = [] {
        Wmf w(2);
        w.Rec(0x020C, {100, 100}).Rec(0x02FC, {0, Lo(kRed), Hi(kRed), 0}).Rec(0x012D, {0});
        w.Rec(0x041B, {50, 50, 0, 0}); // first rectangle, top left quarter
        return w;
    };
    const std::vector<Case> cases = {
        {"unknown record skipped",
         start().Rec(0x0FFF, {1, 2, 3}).Rec(0x041B, {100, 100, 50, 50}).Build(), true, true, true},
        {"short parameters skipped",
         start().Rec(0x041B, {1}).Rec(0x041B, {100, 100, 50, 50}).Build(), true, true, true},
        {"record past the block ends playing",
         start().Bytes({0xE8, 0x03, 0, 0, 0x1B, 0x04}).Rec(0x041B, {100, 100, 50, 50}).Build(),
         false, true, false},
        {"record of fewer than 3 words ends playing",
         start().Bytes({2, 0, 0, 0, 0x1B, 0x04}).Rec(0x041B, {100, 100, 50, 50}).Build(), false,
         true, false},
        {"huge counts are refused",
         start()
             .Rec(0x0325, {30000, 1, 1})
             .Rec(0x0538, {0xFFFF, 5})
             .Rec(0x041B, {100, 100, 50, 50})
             .Build(),
         true, true, true},
        {"bad header draws nothing", start().Build(true, 1, 0x200), false, false, false},
        {"disk metafiles play too", start().Build(true, 2), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDc m(100, 100);
        EXPECT_EQ(CMetafilePlayer::PlayWindowsMetafile(m.dc, c.wmf.data(), c.wmf.size(),
                                                       RECT{0, 0, 100, 100}, RECT{0, 0, 100, 100}),
                  c.result);
        EXPECT_EQ(m.Is(25, 25, kRed), c.firstDrawn);
        EXPECT_EQ(m.Is(75, 75, kRed), c.secondDrawn);
    }
}

TEST(MetafilePlayer, BadBitmapsInRecordsAreSkipped)
{
    // A bitmap whose rows are missing, one with an absurd width, and a compressed one.
    auto play = [](std::vector<BYTE> dib) {
        MemoryDc m(40, 40);
        Wmf w(1);
        w.Rec(0x020C, {40, 40});
        std::vector<BYTE> blit;
        for (int v : {0x0020, 0x00CC, 2, 2, 0, 0, 40, 40, 0, 0})
            Put16(blit, v);
        blit.insert(blit.end(), dib.begin(), dib.end());
        w.Raw(0x0B41, blit).Rec(0x041B, {40, 40, 30, 30});
        const std::vector<BYTE> wmf = w.Build();
        const bool ok = CMetafilePlayer::PlayWindowsMetafile(
            m.dc, wmf.data(), wmf.size(), RECT{0, 0, 40, 40}, RECT{0, 0, 40, 40});
        return std::make_pair(ok, m.Count(kGreen));
    };
    std::vector<BYTE> good = SolidDib(2, 2, kGreen);
    EXPECT_GT(play(good).second, 1000);
    std::vector<BYTE> shortRows(good.begin(), good.end() - 4);
    std::vector<BYTE> wide = good;
    wide[4] = 0xFF, wide[5] = 0xFF, wide[6] = 0xFF, wide[7] = 0x7F;
    std::vector<BYTE> compressed = good;
    compressed[16] = 1;
    for (const auto& dib : {shortRows, wide, compressed}) {
        const auto [ok, green] = play(dib);
        EXPECT_TRUE(ok);
        EXPECT_EQ(green, 0);
    }
}

TEST(MetafileReader, ReadsOnlyInsideItsSpan)
{
    const BYTE bytes[6] = {1, 2, 3, 4, 5, 6};
    metafile::ByteReader r(bytes, 6);
    EXPECT_EQ(r.U32(2), 0x06050403u);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.U32(3), 0u);
    EXPECT_FALSE(r.Ok());
    metafile::ByteReader r2(bytes, 6);
    EXPECT_EQ(r2.Sub(4, 4).Size(), 0u);
    EXPECT_EQ(r2.Bytes(SIZE_MAX, 2), nullptr);
    EXPECT_FALSE(r2.Ok());
}

namespace {

// A 24-bit packed DIB of 20 x 20 pixels: its left half of one colour, its right half of another.
std::vector<BYTE> HalvesDib(COLORREF left, COLORREF right)
{
    std::vector<BYTE> d = SolidDib(20, 20, left);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x) {
            const std::size_t at = 40 + std::size_t(y) * 60 + std::size_t(x) * 3;
            d[at] = GetBValue(right);
            d[at + 1] = GetGValue(right);
            d[at + 2] = GetRValue(right);
        }
    return d;
}

// A stretch-DIB record of a 20 x 20 DIB over (x, y, w, h) with a raster operation.
void StretchHalves(Wmf& w, DWORD rop, const std::vector<BYTE>& dib, int x, int y, int cx, int cy)
{
    std::vector<BYTE> blit;
    for (int v : {int(rop & 0xFFFF), int(rop >> 16), 20, 20, 0, 0, cy, cx, y, x})
        Put16(blit, v);
    blit.insert(blit.end(), dib.begin(), dib.end());
    w.Raw(0x0B41, blit);
}

} // namespace

TEST(MetafilePlayer, PictureWithSeeThroughPixelsOnAPrinter)
{
    // Clip-art's usual see-through picture: a mask put on with AND (white where the page shows
    // through, black where the picture is) and the picture with OR (black where the page shows
    // through). A printer cannot read its page; the result must still be the screen's.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    Wmf w(2);
    w.Rec(0x0103, {8}).Rec(0x020B, {0, 0}).Rec(0x020C, {100, 100});
    StretchHalves(w, SRCAND, HalvesDib(kWhite, kBlack), 0, 0, 100, 100);
    StretchHalves(w, SRCPAINT, HalvesDib(kBlack, kRed), 0, 0, 100, 100);
    const std::vector<BYTE> wmf = w.Build();
    const auto play = [&](CDC& dc) {
        dc.FillSolidRect(0, 0, 100, 100, kBlue);
        return CMetafilePlayer::PlayWindowsMetafile(dc, wmf.data(), wmf.size(),
                                                    RECT{0, 0, 100, 100}, RECT{0, 0, 100, 100});
    };
    MemoryDc screen(100, 100);
    ASSERT_TRUE(play(screen.dc));
    EXPECT_TRUE(screen.Is(25, 50, kBlue));
    EXPECT_TRUE(screen.Is(75, 50, kRed));

    QTemporaryDir dir;
    bool played = false;
    const QImage page =
        PrintedPage(dir, QStringLiteral("mask"), QSizeF(72, 72), 100, [&](QPrinter& printer) {
            CDC dc;
            dc.AttachPrinter(&printer);
            dc.StartDoc("mask");
            dc.StartPage();
            played = play(dc);
            dc.EndPage();
            dc.EndDoc();
        });
    ASSERT_TRUE(played);
    ASSERT_FALSE(page.isNull());
    const auto near = [&](int x, int y, COLORREF c) {
        const QRgb p = page.pixel(x, y);
        return std::abs(qRed(p) - GetRValue(c)) <= 2 && std::abs(qGreen(p) - GetGValue(c)) <= 2 &&
            std::abs(qBlue(p) - GetBValue(c)) <= 2;
    };
    EXPECT_TRUE(near(25, 50, kBlue));
    EXPECT_TRUE(near(75, 50, kRed));
}
