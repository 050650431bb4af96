// Device context: mapping, pens, brushes, raster operations, clipping, paths and saved states,
// checked by the pixels they leave on small images.
#include "DcTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

TEST(MulDivTest, RoundsHalfAwayFromZeroAndRefusesZeroAndOverflow)
{
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {3, 1, 2, 2},
        {-3, 1, 2, -2},
        {5, 1, 3, 2},
        {4, 1, 3, 1},
        {-5, 1, 3, -2},
        {7, -1, 2, -4},
        {7, 1, -2, -4},
        {-7, -1, -2, -4},
        {100, 254, 96, 265},
        {0, 5, 7, 0},
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {1, 1, 0, -1},
        {INT_MAX, 3, 1, -1},
        {INT_MIN, -1, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(CDCMappingTest, AnisotropicWithNegativeYExtentRoundsHalfAwayFromZero)
{
    MemoryDc m(8, 8);
    CDC& dc = m.dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(100, 200);
    dc.SetWindowExt(4, 4);
    dc.SetViewportOrg(10, 20);
    dc.SetViewportExt(6, -6); // 1.5 device pixels per unit, y up
    struct Case {
        POINT logical, device;
    };
    const Case cases[] = {
        {{100, 200}, {10, 20}}, {{101, 200}, {12, 20}}, // 1.5 -> 2
        {{99, 200}, {8, 20}},   {{103, 200}, {15, 20}}, // -1.5 -> -2, 4.5 -> 5
        {{100, 201}, {10, 18}}, {{100, 199}, {10, 22}}, // y turns: -1.5 -> -2, 1.5 -> 2
        {{102, 204}, {13, 14}},
    };
    for (const Case& c : cases) {
        POINT p = c.logical;
        dc.LPtoDP(&p);
        EXPECT_EQ(p, c.device) << c.logical.x << "," << c.logical.y;
    }
    // Sizes use the absolute ratio; device to logical goes back.
    SIZE s{3, 3};
    dc.LPtoDP(&s);
    EXPECT_EQ(s, (SIZE{5, 5}));
    dc.DPtoLP(&s);
    EXPECT_EQ(s, (SIZE{3, 3}));
    POINT back{13, 14};
    dc.DPtoLP(&back);
    EXPECT_EQ(back, (POINT{102, 204}));
}

TEST(CDCMappingTest, ModesAndExtents)
{
    MemoryDc m(8, 8);
    CDC& dc = m.dc;
    // Extents do not change in MM_TEXT; zero extents are refused.
    dc.SetWindowExt(10, 10);
    EXPECT_EQ(dc.GetWindowExt(), (SIZE{1, 1}));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(0, 5);
    EXPECT_EQ(dc.GetWindowExt(), (SIZE{1, 1}));
    // Metric mode: 0.1 mm with y up at 96 dpi.
    dc.SetMapMode(MM_LOMETRIC);
    POINT p{254, -254};
    dc.LPtoDP(&p);
    EXPECT_EQ(p, (POINT{96, 96}));
    // Isotropic: the larger viewport scale shrinks to the smaller one.
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(200, -50);
    EXPECT_EQ(dc.GetViewportExt(), (SIZE{50, -50}));
}

TEST(CDCPenTest, CosmeticDotLineAlternatesThreeOnThreeOff)
{
    MemoryDc m(32, 4);
    CPen pen(PS_DOT, 0, kBlack);
    m.dc.SelectObject(&pen);
    m.dc.SetBkMode(TRANSPARENT);
    m.dc.MoveTo(0, 1);
    m.dc.LineTo(24, 1);
    for (int x = 0; x < 32; ++x) {
        const bool on = x < 24 && (x % 6) < 3;
        EXPECT_EQ(m.At(x, 1), on ? kBlack : kWhite) << "x " << x;
    }
    // An opaque background fills the gaps with the background colour.
    m.dc.SetBkMode(OPAQUE);
    m.dc.SetBkColor(kRed);
    m.dc.MoveTo(0, 2);
    m.dc.LineTo(12, 2);
    EXPECT_EQ(m.At(0, 2), kBlack);
    EXPECT_EQ(m.At(3, 2), kRed);
    EXPECT_EQ(m.At(12, 2), kWhite); // the last point is not drawn
}

TEST(CDCPenTest, SolidLineExcludesItsEndAndPolygonCloses)
{
    MemoryDc m(16, 16);
    m.dc.MoveTo(2, 2);
    m.dc.LineTo(10, 2);
    EXPECT_TRUE(m.Is(2, 2, kBlack));
    EXPECT_TRUE(m.Is(9, 2, kBlack));
    EXPECT_TRUE(m.Is(10, 2, kWhite));
    m.Clear();
    m.dc.SelectStockObject(NULL_BRUSH);
    const POINT triangle[] = {{2, 2}, {12, 2}, {2, 12}};
    m.dc.Polygon(triangle, 3);
    EXPECT_TRUE(m.Is(12, 2, kBlack));
    EXPECT_TRUE(m.Is(2, 12, kBlack));
    EXPECT_TRUE(m.Is(7, 7, kBlack)); // the closing edge
    EXPECT_TRUE(m.Is(4, 4, kWhite)); // null brush: not filled
}

TEST(CDCPenTest, WidePenHasRoundEnds)
{
    MemoryDc m(40, 40);
    CPen pen(PS_SOLID, 9, kBlack);
    m.dc.SelectObject(&pen);
    m.dc.MoveTo(10, 20);
    m.dc.LineTo(30, 20);
    // Across the line: 9 pixels; beyond each end a half disc of radius 4.5.
    int column = 0;
    for (int y = 0; y < 40; ++y)
        column += m.Is(20, y, kBlack);
    EXPECT_EQ(column, 9);
    EXPECT_TRUE(m.Is(6, 20, kBlack));  // 4 beyond the start
    EXPECT_TRUE(m.Is(34, 20, kBlack)); // 4 beyond the end
    EXPECT_TRUE(m.Is(4, 20, kWhite));
    EXPECT_TRUE(m.Is(6, 16, kWhite)); // the corner of a square end stays empty
    EXPECT_TRUE(m.Is(34, 24, kWhite));
    // The width follows the mapping.
    m.Clear();
    m.dc.SetMapMode(MM_ANISOTROPIC);
    m.dc.SetWindowExt(1, 1);
    m.dc.SetViewportExt(3, 3);
    CPen thin(PS_SOLID, 1, kBlack);
    m.dc.SelectObject(&thin);
    m.dc.MoveTo(2, 6);
    m.dc.LineTo(10, 6);
    column = 0;
    for (int y = 0; y < 40; ++y)
        column += m.Is(15, y, kBlack);
    EXPECT_EQ(column, 3);
}

TEST(CDCShapeTest, RectangleAndEllipseExcludeRightAndBottomEdges)
{
    struct Case {
        const char* name;
        bool nullPen;
        QRect inked;
    };
    const Case cases[] = {
        {"pen", false, QRect(QPoint(2, 3), QPoint(9, 11))},
        {"null pen", true, QRect(QPoint(2, 3), QPoint(8, 10))},
    };
    for (const Case& c : cases) {
        MemoryDc m(16, 16);
        CBrush brush(kRed);
        m.dc.SelectObject(&brush);
        if (c.nullPen)
            m.dc.SelectStockObject(NULL_PEN);
        m.dc.Rectangle(2, 3, 10, 12);
        EXPECT_EQ(m.Inked(), c.inked) << c.name;
        EXPECT_TRUE(m.Is(5, 6, kRed)) << c.name;
        m.Clear();
        m.dc.Ellipse(2, 3, 10, 12);
        EXPECT_TRUE(m.Inked().right() <= c.inked.right() && m.Inked().bottom() <= c.inked.bottom())
            << c.name;
        EXPECT_TRUE(m.Is(6, 7, kRed)) << c.name;
        EXPECT_TRUE(m.Is(2, 3, kWhite)) << c.name;
    }
}

TEST(CDCShapeTest, PieOfOneQuarterAndFullArc)
{
    MemoryDc m(40, 40);
    CBrush brush(kRed);
    m.dc.SelectObject(&brush);
    m.dc.SelectStockObject(NULL_PEN);
    // Counter-clockwise from the ray to the right to the ray upwards: the upper right quarter.
    m.dc.Pie(0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_TRUE(m.Is(28, 12, kRed));
    EXPECT_TRUE(m.Is(12, 12, kWhite));
    EXPECT_TRUE(m.Is(28, 28, kWhite));
    // Start and end on the same ray: the whole ellipse.
    m.Clear();
    m.dc.Pie(0, 0, 40, 40, 40, 20, 40, 20);
    EXPECT_TRUE(m.Is(12, 12, kRed));
    EXPECT_TRUE(m.Is(28, 28, kRed));
}

TEST(CDCBrushTest, HatchBrushOpaqueAndTransparent)
{
    struct Case {
        int mode;
        COLORREF gap;
    };
    for (const Case& c : {Case{OPAQUE, kRed}, Case{TRANSPARENT, kWhite}}) {
        MemoryDc m(16, 16);
        CBrush hatch(HS_CROSS, kBlack);
        m.dc.SelectObject(&hatch);
        m.dc.SelectStockObject(NULL_PEN);
        m.dc.SetBkMode(c.mode);
        m.dc.SetBkColor(kRed);
        const RECT r{0, 0, 16, 16};
        m.dc.FillRect(&r, &hatch);
        int lines = 0, gaps = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool line = (x % 8) == 7 || (y % 8) == 7;
                lines += line && m.Is(x, y, kBlack);
                gaps += !line && m.Is(x, y, c.gap);
            }
        EXPECT_EQ(lines, 16 * 16 - 14 * 14) << c.mode;
        EXPECT_EQ(gaps, 14 * 14) << c.mode;
    }
}

TEST(CDCBrushTest, HatchPatternsStayInDevicePixelsUnderScaling)
{
    MemoryDc m(32, 32);
    m.dc.SetMapMode(MM_ANISOTROPIC);
    m.dc.SetWindowExt(1, 1);
    m.dc.SetViewportExt(4, 4);
    CBrush hatch(HS_HORIZONTAL, kBlack);
    m.dc.SelectObject(&hatch);
    m.dc.SelectStockObject(NULL_PEN);
    m.dc.SetBkMode(TRANSPARENT);
    m.dc.Rectangle(0, 0, 9, 9);
    int rows = 0;
    for (int y = 0; y < 32; ++y)
        rows += m.Is(5, y, kBlack);
    EXPECT_EQ(rows, 4); // device rows 7, 15, 23 and 31, not 4 x 8 scaled ones
}

TEST(CDCRasterTest, DrawingTwiceWithXorRestoresEveryPixel)
{
    struct Case {
        const char* name;
        int rop;
        std::function<void(CDC&)> draw;
    };
    const Case cases[] = {
        {"xor rectangle", R2_XORPEN, [](CDC& dc) { dc.Rectangle(3, 3, 20, 17); }},
        {"not-xor polyline", R2_NOTXORPEN,
         [](CDC& dc) {
             const POINT p[] = {{1, 1}, {25, 5}, {5, 25}, {28, 28}};
             dc.Polyline(p, 4);
         }},
        {"not ellipse", R2_NOT, [](CDC& dc) { dc.Ellipse(2, 4, 27, 22); }},
        {"xor dotted polygon", R2_XORPEN,
         [](CDC& dc) {
             CPen dot(PS_DOT, 0, RGB(10, 200, 30));
             dc.SelectObject(&dot);
             const POINT p[] = {{2, 2}, {29, 4}, {16, 28}};
             dc.Polygon(p, 3);
             dc.SelectStockObject(BLACK_PEN);
         }},
        {"xor wide line", R2_XORPEN,
         [](CDC& dc) {
             CPen wide(PS_SOLID, 5, RGB(0, 128, 255));
             dc.SelectObject(&wide);
             const POINT p[] = {{3, 3}, {28, 10}, {6, 27}};
             dc.Polyline(p, 3);
             dc.SelectStockObject(BLACK_PEN);
         }},
        {"patinvert", R2_COPYPEN, [](CDC& dc) { dc.PatBlt(4, 4, 11, 9, PATINVERT); }},
    };
    for (const Case& c : cases) {
        MemoryDc m(32, 32);
        // A picture underneath, so that XOR meets more than white.
        CBrush back(RGB(90, 40, 200));
        const RECT half{0, 0, 16, 32};
        m.dc.FillRect(&half, &back);
        const QImage before = m.Image().copy();
        CBrush brush(HS_DIAGCROSS, RGB(200, 30, 30));
        m.dc.SelectObject(&brush);
        m.dc.SetROP2(c.rop);
        c.draw(m.dc);
        EXPECT_NE(m.Image(), before) << c.name;
        c.draw(m.dc);
        EXPECT_EQ(m.Image(), before) << c.name;
    }
}

TEST(CDCClipTest, ClipPathAndedWithClipRegion)
{
    MemoryDc m(32, 32);
    CRgn left;
    left.CreateRectRgn(0, 0, 16, 32);
    m.dc.SelectClipRgn(&left);
    // A triangle path in the upper left.
    m.dc.BeginPath();
    const POINT triangle[] = {{0, 0}, {32, 0}, {0, 32}};
    m.dc.Polygon(triangle, 3);
    m.dc.CloseFigure();
    m.dc.EndPath();
    ASSERT_TRUE(m.dc.SelectClipPath(RGN_AND));
    const RECT all{0, 0, 32, 32};
    m.dc.FillSolidRect(&all, kRed);
    EXPECT_TRUE(m.Is(4, 4, kRed));     // in both
    EXPECT_TRUE(m.Is(20, 4, kWhite));  // in the path only
    EXPECT_TRUE(m.Is(10, 28, kWhite)); // in the region only
    RECT box;
    EXPECT_EQ(m.dc.GetClipBox(&box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 16);
    // A used path cannot be selected again.
    EXPECT_FALSE(m.dc.SelectClipPath(RGN_AND));
}

TEST(CDCClipTest, EachPolyBezierInAPathIsAFigureOfItsOwn)
{
    // Two open L-shaped curves: each closes on itself, and nothing joins the first one's end to
    // the second one's start (glyph contours drawn this way would otherwise get slivers).
    MemoryDc m(32, 32);
    const POINT first[] = {{2, 2}, {5, 2}, {8, 2}, {10, 2}, {10, 5}, {10, 8}, {10, 10}};
    const POINT second[] = {{20, 2}, {23, 2}, {26, 2}, {28, 2}, {28, 5}, {28, 8}, {28, 10}};
    m.dc.BeginPath();
    m.dc.PolyBezier(first, 7);
    m.dc.PolyBezier(second, 7);
    m.dc.EndPath();
    ASSERT_TRUE(m.dc.SelectClipPath(RGN_COPY));
    const RECT all{0, 0, 32, 32};
    m.dc.FillSolidRect(&all, kRed);
    EXPECT_TRUE(m.Is(9, 3, kRed));
    EXPECT_TRUE(m.Is(27, 3, kRed));
    EXPECT_TRUE(m.Is(18, 5, kWhite)); // under a line from (10,10) to (20,2)
    EXPECT_TRUE(m.Is(15, 3, kWhite));
}

TEST(CDCClipTest, RegionModesWithoutAClipTakeTheWholeSurface)
{
    struct Case {
        int mode;
        bool inside, outside;
    };
    const Case cases[] = {
        {RGN_AND, true, false}, {RGN_OR, true, true},    {RGN_DIFF, false, true},
        {RGN_XOR, false, true}, {RGN_COPY, true, false},
    };
    for (const Case& c : cases) {
        MemoryDc m(16, 16);
        CRgn r;
        r.CreateEllipticRgn(2, 2, 12, 12);
        m.dc.SelectClipRgn(&r, c.mode);
        EXPECT_EQ(m.dc.PtVisible(7, 7) != 0, c.inside) << c.mode;
        EXPECT_EQ(m.dc.PtVisible(14, 14) != 0, c.outside) << c.mode;
    }
}

TEST(CDCClipTest, TheMetaRegionBoundsEveryLaterClip)
{
    MemoryDc m(32, 32);
    const int level = m.dc.SaveDC();
    CRgn left;
    left.CreateRectRgn(0, 0, 16, 32);
    m.dc.SelectClipRgn(&left);
    m.dc.SetMetaRgn();
    CRgn none;
    EXPECT_EQ(m.dc.GetClipRgn(&none), 0); // the clip region became the meta region
    // A clip region selected in its place, or none at all, stays inside the meta region.
    CRgn top;
    top.CreateRectRgn(0, 0, 32, 8);
    m.dc.SelectClipRgn(&top);
    const RECT all{0, 0, 32, 32};
    m.dc.FillSolidRect(&all, kRed);
    EXPECT_TRUE(m.Is(4, 4, kRed));
    EXPECT_TRUE(m.Is(20, 4, kWhite));
    EXPECT_TRUE(m.Is(4, 20, kWhite));
    m.dc.SelectClipRgn(nullptr);
    m.dc.FillSolidRect(&all, kBlue);
    EXPECT_TRUE(m.Is(4, 20, kBlue));
    EXPECT_TRUE(m.Is(20, 20, kWhite));
    RECT box;
    m.dc.GetClipBox(&box);
    EXPECT_EQ(box.right, 16);
    // Restored past SetMetaRgn, the whole surface is open again.
    ASSERT_TRUE(m.dc.RestoreDC(level));
    m.dc.FillSolidRect(&all, kRed);
    EXPECT_TRUE(m.Is(20, 20, kRed));
}

TEST(CDCStateTest, RestoreDCBringsBackClipPenAndMapping)
{
    MemoryDc m(32, 32);
    CPen red(PS_SOLID, 0, kRed);
    m.dc.SelectObject(&red);
    const int level = m.dc.SaveDC();
    EXPECT_EQ(level, 1);
    CPen blue(PS_SOLID, 0, kBlue);
    m.dc.SelectObject(&blue);
    m.dc.SetMapMode(MM_ANISOTROPIC);
    m.dc.SetViewportExt(2, 2);
    m.dc.SetWindowOrg(5, 5);
    m.dc.IntersectClipRect(0, 0, 8, 8);
    EXPECT_EQ(m.dc.SaveDC(), 2);
    m.dc.SelectStockObject(NULL_PEN);
    ASSERT_TRUE(m.dc.RestoreDC(-1));
    ASSERT_TRUE(m.dc.RestoreDC(level));
    EXPECT_FALSE(m.dc.RestoreDC(1)); // nothing left to restore
    EXPECT_EQ(m.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(m.dc.GetWindowOrg(), (POINT{0, 0}));
    EXPECT_EQ(m.dc.GetCurrentPen(), &red);
    m.dc.MoveTo(0, 30);
    m.dc.LineTo(31, 30);
    EXPECT_TRUE(m.Is(30, 30, kRed)); // no clip, red pen, no scaling
}

TEST(CDCStateTest, SelectObjectAnswersThePreviousObjectAndSurvivesDeletion)
{
    MemoryDc m(8, 8);
    auto pen = std::make_unique<CPen>(PS_SOLID, 0, kRed);
    CPen* old = m.dc.SelectObject(pen.get());
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->Pen()->log.lopnColor, kBlack);
    pen.reset(); // deleted while selected: the DC keeps drawing with it
    m.dc.MoveTo(0, 1);
    m.dc.LineTo(8, 1);
    EXPECT_TRUE(m.Is(3, 1, kRed));
    CPen* current = m.dc.SelectObject(old);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Pen()->log.lopnColor, kRed);
    CPen empty;
    EXPECT_EQ(m.dc.SelectObject(&empty), nullptr);
}

TEST(CDCSafetyTest, BadInputDrawsNothingAndDoesNotCrash)
{
    MemoryDc m(16, 16);
    CBrush brush(kRed);
    m.dc.SelectObject(&brush);
    const POINT huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}};
    const POINT one[] = {{3, 3}};
    m.dc.Polygon(nullptr, 3);
    m.dc.Polygon(one, 1);
    m.dc.Polyline(one, 1);
    m.dc.Rectangle(5, 5, 5, 9);
    m.dc.Ellipse(4, 4, 4, 4);
    m.dc.Pie(4, 4, 4, 9, 0, 0, 0, 0);
    m.dc.PolyBezier(huge, 2);
    const int badCounts[] = {-5};
    m.dc.PolyPolygon(huge, badCounts, 1);
    m.dc.StretchDIBits(0, 0, 4, 4, 0, 0, 4, 4, nullptr, nullptr, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(m.Count(kWhite), 16 * 16);
    // Huge coordinates: the visible part is drawn, the rest clipped away.
    m.dc.Polygon(huge, 3);
    m.dc.MoveTo(INT_MIN, 8);
    m.dc.LineTo(INT_MAX, 8);
    CPen wide(PS_SOLID, 3, kBlue);
    m.dc.SelectObject(&wide);
    m.dc.MoveTo(-2000000000, 12);
    m.dc.LineTo(2000000000, 12);
    EXPECT_TRUE(m.Is(8, 12, kBlue));
    EXPECT_TRUE(m.Is(8, 8, kBlack)); // the thin line
    EXPECT_TRUE(m.Is(10, 3, kRed));  // inside the huge triangle
    EXPECT_TRUE(m.Is(3, 10, kWhite));
    m.dc.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    EXPECT_TRUE(m.Is(8, 12, kRed)); // inside the filled ellipse
    // An empty clip region hides everything.
    CRgn empty;
    empty.CreateRectRgn(0, 0, 0, 0);
    m.dc.SelectClipRgn(&empty);
    const QImage before = m.Image().copy();
    m.dc.Rectangle(0, 0, 16, 16);
    m.dc.TextOut(0, 0, std::string("abc"));
    EXPECT_EQ(m.Image(), before);
    RECT box;
    EXPECT_EQ(m.dc.GetClipBox(&box), NULLREGION);
    // A DC without a target answers without drawing.
    CDC none;
    EXPECT_FALSE(none.LineTo(3, 3));
    EXPECT_EQ(none.GetDeviceCaps(LOGPIXELSX), 0);
}

TEST(CRgnTest, CombineAndHitTests)
{
    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    c.CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int type;
        bool at2, at7, at12;
    };
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, false, true, false}, {RGN_OR, COMPLEXREGION, true, true, true},
        {RGN_XOR, COMPLEXREGION, true, false, true}, {RGN_DIFF, COMPLEXREGION, true, false, false},
        {RGN_COPY, SIMPLEREGION, true, true, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.CombineRgn(&a, &b, k.mode), k.type) << k.mode;
        EXPECT_EQ(c.PtInRegion(2, 2) != 0, k.at2) << k.mode;
        EXPECT_EQ(c.PtInRegion(7, 7) != 0, k.at7) << k.mode;
        EXPECT_EQ(c.PtInRegion(12, 12) != 0, k.at12) << k.mode;
    }
    // Right and bottom edges are outside; RectInRegion; both fill modes of a star polygon.
    EXPECT_FALSE(a.PtInRegion(10, 5));
    const RECT touching{10, 0, 20, 10}, overlapping{9, 9, 20, 20};
    EXPECT_FALSE(a.RectInRegion(&touching));
    EXPECT_TRUE(a.RectInRegion(&overlapping));
    const POINT star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    CRgn alternate, winding;
    alternate.CreatePolygonRgn(star, 5, ALTERNATE);
    winding.CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(alternate.PtInRegion(10, 11)); // the centre pentagon is a hole
    EXPECT_TRUE(winding.PtInRegion(10, 11));
    EXPECT_TRUE(alternate.PtInRegion(10, 3));
    RECT box;
    EXPECT_EQ(c.CombineRgn(&a, nullptr, RGN_AND), RGN_ERROR);
    CRgn none;
    EXPECT_EQ(none.GetRgnBox(&box), RGN_ERROR);
}
