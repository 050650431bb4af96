// The drawing context on a small image: outlines, dashes, arrowheads, arcs and shapes, and the
// solid, hatch, gradient and picture fills, checked through the pixels they leave.
#include "graphics/CResourceException.h"
#include "graphics/CTxFDC.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kNone = 0xFFFFFFFF;

// A white image with a DC on it; `scale` device pixels per logical unit.
class Canvas {
public:
    explicit Canvas(int w = 200, int h = 200, int scale = 1, QRgb background = qRgb(255, 255, 255))
        : m_image(w, h, QImage::Format_RGB32)
    {
        m_image.fill(background);
        m_dc.AttachImage(&m_image);
        if (scale != 1) {
            m_dc.SetMapMode(MM_ANISOTROPIC);
            m_dc.SetWindowExt(1, 1);
            m_dc.SetViewportExt(scale, scale);
        }
    }
    HDC Hdc() const { return m_dc.GetSafeHdc(); }
    COLORREF At(int x, int y) const
    {
        const QRgb p = m_image.pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    bool Blank() const
    {
        for (int y = 0; y < m_image.height(); ++y)
            for (int x = 0; x < m_image.width(); ++x)
                if (At(x, y) != kWhite)
                    return false;
        return true;
    }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
    CDC m_dc;
};

LineStyle Line(int kind, double width, COLORREF color)
{
    LineStyle s;
    s.kind = kind;
    s.width = width;
    s.color = color;
    return s;
}

PaintStyle Solid(COLORREF color)
{
    PaintStyle p;
    p.fillKind = 1;
    p.color = color;
    return p;
}

// ---- Style loading -------------------------------------------------------------------------

TEST(CTxFDC, InitialStateAndStyleLoading)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    EXPECT_EQ(dc.m_nLineKind, 1);
    EXPECT_EQ(dc.m_dArrowAngle, 30.0);
    EXPECT_EQ(dc.m_dArrowLength, 10.0);
    EXPECT_EQ(dc.m_crPattern, 0xFFFFFFu);
    EXPECT_EQ(dc.m_nRaster, 256);
    EXPECT_EQ(dc.SetPrinting(1), 0);
    EXPECT_EQ(dc.SetPrinting(0), 1);

    // Arrow angle and length codes; the base length is the line width, at least 5.
    struct Case {
        double width;
        int angleCode, angle, lengthCode;
        double length;
        double expAngle, expLength;
    } cases[] = {
        {2.0, 0, 30, 0, 99, 15, 5},  {2.0, 3, 30, 2, 99, 60, 15}, {8.0, 2, 30, 1, 99, 45, 16},
        {8.0, 4, 72, 3, 99, 72, 99}, {8.0, 1, 30, 7, 99, 30, 16},
    };
    for (const auto& k : cases) {
        const LineStyle line = Line(1, k.width, 0);
        ArrowStyle arrow;
        arrow.ends = 3;
        arrow.headKind = 2;
        arrow.angleCode = k.angleCode;
        arrow.angle = k.angle;
        arrow.lengthCode = k.lengthCode;
        arrow.length = k.length;
        dc.SetStyle(&line, &arrow, nullptr);
        EXPECT_EQ(dc.m_dArrowAngle, k.expAngle) << k.angleCode;
        EXPECT_EQ(dc.m_dArrowLength, k.expLength) << k.lengthCode;
        EXPECT_EQ(dc.m_nArrowEnds, 3);
        EXPECT_EQ(dc.m_nHeadKind, 2);
    }
    // An arrow record without a line record is ignored; what is not given is switched off.
    ArrowStyle arrow;
    arrow.ends = 3;
    dc.SetStyle(nullptr, &arrow, nullptr);
    EXPECT_EQ(dc.m_nArrowEnds, 0);
    EXPECT_EQ(dc.m_nLineKind, 0);
    EXPECT_EQ(dc.m_nFillKind, 0);

    // Corrections: line kind 7 draws solid, fill kind -1 fills solid, stops are sorted.
    LineStyle odd = Line(7, 1, 0);
    PaintStyle paint;
    paint.fillKind = 3;
    paint.stopCount = 3;
    paint.stopPos[0] = 90;
    paint.stopColor[0] = kRed;
    paint.stopPos[1] = 10;
    paint.stopColor[1] = kBlue;
    paint.stopPos[2] = 50;
    paint.stopColor[2] = kGreen;
    dc.SetStyle(&odd, nullptr, &paint);
    EXPECT_EQ(dc.m_nLineKind, 1);
    EXPECT_EQ(dc.m_nStopPos[0], 10);
    EXPECT_EQ(dc.m_crStop[0], kBlue);
    EXPECT_EQ(dc.m_nStopPos[2], 90);
    EXPECT_EQ(dc.m_crStop[2], kRed);
    paint.fillKind = -1;
    dc.SetStyle(nullptr, nullptr, &paint);
    EXPECT_EQ(dc.m_nFillKind, 1);

    // A stop count of 1 keeps the context's own second stop.
    CTxFDC fresh(c.Hdc());
    PaintStyle one;
    one.fillKind = 3;
    one.stopCount = 1;
    one.stopPos[0] = 20;
    one.stopColor[0] = kRed;
    one.stopPos[1] = 70;
    one.stopColor[1] = kBlue;
    fresh.SetStyle(nullptr, nullptr, &one);
    EXPECT_EQ(fresh.m_nStopCount, 2);
    EXPECT_EQ(fresh.m_nStopPos[0], 20);
    EXPECT_EQ(fresh.m_crStop[0], kRed);
    EXPECT_EQ(fresh.m_nStopPos[1], 100);
    EXPECT_EQ(fresh.m_crStop[1], kWhite);

    EXPECT_EQ(fresh.SetTrackingStyle(), 0);
    EXPECT_EQ(fresh.m_nLineKind, 2);
    EXPECT_EQ(fresh.m_crLine, 0xFFFFFFu);
    EXPECT_EQ(fresh.m_nFillKind, 0);
}

TEST(CTxFDC, AttachingNoHandleRaises)
{
    EXPECT_THROW(CTxFDC(nullptr), CException);
}

// ---- Outlines ------------------------------------------------------------------------------

TEST(CFDCOutline, WideDashesOnTheImage)
{
    // Width 4 at scale 1: drawn pieces 3*4-4 = 8 and gaps 1*4+4 = 8 (round ends add 2 each side).
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle dash = Line(3, 4.0, 0);
    dc.SetStyle(&dash, nullptr, nullptr);
    dc.DrawLine(10, 20, 110, 20);
    for (int x : {14, 30, 46, 62})
        EXPECT_EQ(c.At(x, 20), 0u) << x; // middles of drawn pieces
    for (int x : {22, 38, 54, 70})
        EXPECT_EQ(c.At(x, 20), kWhite) << x; // middles of gaps

    // Dots: drawn pieces of length 0 every 8 units, each a round dot of the pen.
    const LineStyle dot = Line(2, 4.0, 0);
    dc.SetStyle(&dot, nullptr, nullptr);
    dc.DrawLine(10, 60, 110, 60);
    for (int x : {10, 18, 26, 34})
        EXPECT_EQ(c.At(x, 60), 0u) << x;
    for (int x : {14, 22, 30})
        EXPECT_EQ(c.At(x, 60), kWhite) << x;
}

TEST(CFDCOutline, ThinBelowOneUnitAtEveryScale)
{
    // Width 0.9 at 5 pixels a unit: truncated to 0 before conversion, so a one-pixel line.
    Canvas c(200, 200, 5);
    CTxFDC dc(c.Hdc());
    const LineStyle thin = Line(1, 0.9, kBlue);
    dc.SetStyle(&thin, nullptr, nullptr);
    dc.DrawLine(2, 10, 30, 10);
    EXPECT_EQ(c.At(60, 50), kBlue);
    EXPECT_EQ(c.At(60, 49), kWhite);
    EXPECT_EQ(c.At(60, 51), kWhite);
    // Width 1.0 at the same scale is 5 pixels wide.
    const LineStyle wide = Line(1, 1.0, kRed);
    dc.SetStyle(&wide, nullptr, nullptr);
    dc.DrawLine(2, 20, 30, 20);
    EXPECT_EQ(c.At(60, 99), kRed);
    EXPECT_EQ(c.At(60, 101), kRed);
}

TEST(CFDCOutline, NoLineStillFillsAndDrawsNoArrows)
{
    for (COLORREF colour : {COLORREF(0), kNone}) {
        Canvas c;
        CTxFDC dc(c.Hdc());
        const LineStyle line = Line(colour == kNone ? 1 : 0, 3.0, colour == kNone ? kNone : kBlue);
        ArrowStyle arrow;
        arrow.ends = 3;
        arrow.headKind = 1;
        const PaintStyle fill = Solid(kRed);
        dc.SetStyle(&line, &arrow, &fill);
        dc.DrawRect(DRect{20, 20, 60, 60}, 0, 40, 40);
        EXPECT_EQ(c.At(40, 40), kRed);
        EXPECT_EQ(c.At(20, 40), kRed); // the edge is fill, no outline over it
        dc.DrawLine(100, 100, 180, 100);
        EXPECT_EQ(c.At(104, 100), kWhite);
        EXPECT_EQ(c.At(140, 100), kWhite);
    }
}

TEST(CFDCOutline, ArrowheadsAtBothEnds)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle line = Line(1, 2.0, 0);
    ArrowStyle arrow;
    arrow.ends = 3;
    arrow.headKind = 1;
    arrow.lengthCode = 3;
    arrow.length = 20;
    arrow.angleCode = 3; // 60 degrees: half-width 20 tan 30 = 11.5 at the base
    dc.SetStyle(&line, &arrow, nullptr);
    dc.DrawLine(40, 100, 160, 100);
    // Filled heads pointing outwards: wide near the base, nothing beside the line elsewhere.
    EXPECT_EQ(c.At(58, 106), 0u);
    EXPECT_EQ(c.At(142, 94), 0u);
    EXPECT_EQ(c.At(100, 106), kWhite);
    EXPECT_EQ(c.At(38, 106), kWhite);
    // Circle heads on a polyline: diameter 20 round each end point.
    arrow.headKind = 3;
    dc.SetStyle(&line, &arrow, nullptr);
    const DPoint pts[] = {{40, 160}, {100, 160}, {100, 190}};
    dc.DrawLines(pts, 3);
    EXPECT_EQ(c.At(40, 152), 0u);
    EXPECT_EQ(c.At(40, 147), kWhite);
    EXPECT_EQ(c.At(107, 190), 0u);
}

TEST(CFDCOutline, TooFewPointsDrawNothing)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle line = Line(1, 3.0, 0);
    const PaintStyle fill = Solid(kRed);
    dc.SetStyle(&line, nullptr, &fill);
    const DPoint pts[] = {{10, 10}, {100, 10}, {100, 100}, {10, 100}, {50, 50}};
    dc.DrawLines(pts, 1);
    dc.DrawPolyBezier(pts, 3);
    dc.DrawPolygon(pts, 1, 0);
    const int counts[] = {3, 1};
    EXPECT_EQ(dc.DrawPolyPolygon(pts, counts, 2, 0), 0);
    EXPECT_EQ(dc.DrawPolyPolygon(pts, counts, 0, 0), 0);
    EXPECT_TRUE(c.Blank());
}

// ---- Arcs ----------------------------------------------------------------------------------

TEST(CFDCArc, PointCountsFollowTheDeviceSize)
{
    struct Case {
        int scale;
        double radius;
        int points;
    } cases[] = {
        {1, 50, 361}, // half length 157 pixels: 1-degree steps
        {1, 10, 73},  // 31 pixels: 180 div 31 = 5 degrees
        {2, 10, 181}, // 62 pixels: 2 degrees
        {1, 1, 9},    // 3 pixels: 45-degree steps
    };
    for (const auto& k : cases) {
        Canvas c(50, 50, k.scale);
        CTxFDC dc(c.Hdc());
        std::vector<DPoint> pts;
        EXPECT_EQ(dc.AppendArcPoints(pts, 0, 0, 0, k.radius, k.radius, 0, 360, 0, 0, 0), k.points)
            << k.scale << " " << k.radius;
    }
    // Points continue after the given index; a repeated point is not appended twice.
    Canvas c;
    CTxFDC dc(c.Hdc());
    std::vector<DPoint> pts(1, DPoint{11, 0});
    // (34 pixels: 5-degree steps; the arc's first point repeats the given one.)
    EXPECT_EQ(dc.AppendArcPoints(pts, 1, 0, 0, 11, 11, 0, 90, 0, 0, 0), 1 + 18);
    // A turn of 90 degrees about the centre moves the first point (r, 0) to (0, -r).
    pts.clear();
    dc.AppendArcPoints(pts, 0, 0, 0, 50, 50, 0, 10, 90, 0, 0);
    EXPECT_NEAR(pts[0].x, 0, 1e-9);
    EXPECT_NEAR(pts[0].y, -50, 1e-9);
}

TEST(CFDCArc, SameDirectionIsTheWholeEllipse)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    const DRect r{20, 40, 120, 100};
    const DPoint dir{200, 70}; // to the right of the centre
    std::vector<DPoint> pts;
    const int n = dc.AppendArcBetween(pts, 0, r, dir, dir, 0, 0, 0, false);
    DRect box;
    GetPointsBounds(box, pts.data(), n);
    EXPECT_NEAR(box.left, 20, 0.01);
    EXPECT_NEAR(box.top, 40, 0.01);
    EXPECT_NEAR(box.right, 120, 0.01);
    EXPECT_NEAR(box.bottom, 100, 0.01);

    DRect bounds;
    dc.GetArcBounds(bounds, r, dir, dir, true);
    EXPECT_NEAR(bounds.left, 20, 0.01);
    EXPECT_NEAR(bounds.right, 120, 0.01);
    EXPECT_NEAR(bounds.top, 40, 0.01);
    EXPECT_NEAR(bounds.bottom, 100, 0.01);
    // A quarter from the right to the top, with the centre: the upper-right quarter box.
    dc.GetArcBounds(bounds, r, DPoint{200, 70}, DPoint{70, 0}, true);
    EXPECT_NEAR(bounds.left, 70, 1e-9);
    EXPECT_NEAR(bounds.top, 40, 1e-9);
    EXPECT_NEAR(bounds.right, 120, 1e-9);
    EXPECT_NEAR(bounds.bottom, 70, 1e-9);
}

TEST(CFDCArc, PieAndChordFill)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle none = Line(0, 0, 0);
    PaintStyle fill = Solid(kRed);
    dc.SetStyle(&none, nullptr, &fill);
    // Upper-right quarter of the circle about (100, 100), radius 80.
    dc.DrawPie(DRect{20, 20, 180, 180}, 180, 100, 100, 0, 0, 0, 0);
    EXPECT_EQ(c.At(130, 70), kRed);
    EXPECT_EQ(c.At(70, 70), kWhite);
    EXPECT_EQ(c.At(130, 130), kWhite);
    // The full pie fills the whole ellipse, with the whole ellipse as gradient frame.
    Canvas g;
    CTxFDC gdc(g.Hdc());
    fill.fillKind = 3;
    fill.stopColor[0] = kBlue;
    fill.stopColor[1] = kRed;
    gdc.SetStyle(&none, nullptr, &fill);
    gdc.DrawPie(DRect{20, 20, 180, 180}, 180, 100, 180, 100, 0, 0, 0);
    EXPECT_GE(GetBValue(g.At(24, 100)), 240); // the linear gradient spans the whole ellipse
    EXPECT_LE(GetRValue(g.At(24, 100)), 15);
    EXPECT_GE(GetRValue(g.At(175, 100)), 240);
    EXPECT_EQ(g.At(30, 30), kWhite);
    // A chord: the half above the horizontal chord, without the centre triangle's extra area.
    Canvas h;
    CTxFDC hdc(h.Hdc());
    fill.fillKind = 1;
    hdc.SetStyle(&none, nullptr, &fill);
    hdc.DrawChord(DRect{20, 20, 180, 180}, 180, 100, 20, 100, 0, 0, 0);
    EXPECT_EQ(h.At(100, 60), kRed);
    EXPECT_EQ(h.At(100, 140), kWhite);
}

TEST(CFDCShape, RoundRectAndTurnedRect)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle none = Line(0, 0, 0);
    const PaintStyle fill = Solid(kBlue);
    dc.SetStyle(&none, nullptr, &fill);
    dc.DrawRoundRect(DRect{10, 10, 90, 90}, 40, 40, 0, 50, 50);
    EXPECT_EQ(c.At(50, 50), kBlue);
    EXPECT_EQ(c.At(12, 12), kWhite); // corner cut away
    EXPECT_EQ(c.At(12, 50), kBlue);
    // 45 degrees about its centre: the corners of the unturned box are outside.
    dc.DrawRect(DRect{110, 110, 170, 170}, 45, 140, 140);
    EXPECT_EQ(c.At(140, 140), kBlue);
    EXPECT_EQ(c.At(113, 113), kWhite);
    EXPECT_EQ(c.At(140, 102), kBlue); // a turned corner reaches beyond the old top edge
}

// ---- Fills ---------------------------------------------------------------------------------

TEST(CFDCFill, HatchUsesPatternAndBackground)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle none = Line(0, 0, 0);
    PaintStyle hatch;
    hatch.fillKind = 2;
    hatch.hatch = 0; // horizontal
    hatch.color = kGreen;
    hatch.patternColor = kBlue;
    dc.SetStyle(&none, nullptr, &hatch);
    dc.DrawRect(DRect{16, 16, 64, 64}, 0, 40, 40);
    int blue = 0, green = 0;
    for (int y = 20; y < 60; ++y) {
        const COLORREF p = c.At(40, y);
        blue += p == kBlue;
        green += p == kGreen;
    }
    EXPECT_GE(blue, 4);
    EXPECT_GE(green, 30);
    EXPECT_EQ(c.At(40, 8), kWhite);
    // Rows are uniform: horizontal lines.
    for (int y = 20; y < 60; ++y)
        EXPECT_EQ(c.At(30, y), c.At(50, y)) << y;
}

TEST(CFDCFill, GradientClippedToATurnedShape)
{
    for (int printing : {0, 1}) {
        // A grey background shows that the printing passes leave the outside untouched.
        Canvas c(200, 200, 1, qRgb(128, 128, 128));
        CTxFDC dc(c.Hdc());
        dc.SetPrinting(printing);
        const LineStyle none = Line(0, 0, 0);
        PaintStyle grad;
        grad.fillKind = 3;
        grad.raster = 64;
        grad.stopColor[0] = kBlue;
        grad.stopColor[1] = kRed;
        dc.SetStyle(&none, nullptr, &grad);
        dc.DrawRect(DRect{20, 20, 180, 180}, 0, 100, 100);
        EXPECT_EQ(c.At(21, 100), kBlue) << printing;
        EXPECT_GE(GetRValue(c.At(178, 100)), 240) << printing;
        EXPECT_LE(GetBValue(c.At(178, 100)), 15) << printing;
        EXPECT_EQ(c.At(10, 100), RGB(128, 128, 128)) << printing;

        Canvas t(200, 200, 1, qRgb(128, 128, 128));
        CTxFDC tdc(t.Hdc());
        tdc.SetPrinting(printing);
        tdc.SetStyle(&none, nullptr, &grad);
        tdc.DrawRect(DRect{50, 50, 150, 150}, 45, 100, 100);
        EXPECT_EQ(t.At(55, 55), RGB(128, 128, 128)) << printing; // in the box, outside the shape
        EXPECT_EQ(t.At(60, 40), RGB(128, 128, 128)) << printing;
        const COLORREF mid = t.At(100, 100);
        EXPECT_GT(GetRValue(mid), 60) << printing;
        EXPECT_GT(GetBValue(mid), 60) << printing;
        // Along the turned frame: at 45 degrees the gradient runs from the lower left corner of
        // the turned square (left tip) to the right tip.
        EXPECT_LT(GetRValue(t.At(35, 100)), GetRValue(t.At(165, 100))) << printing;
    }
}

TEST(CFDCFill, FillColourNoneOrKindNoneDrawsNothing)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle none = Line(0, 0, 0);
    PaintStyle grad;
    grad.fillKind = 3;
    grad.color = kNone;
    dc.SetStyle(&none, nullptr, &grad);
    dc.DrawEllipse(DRect{20, 20, 180, 180}, 0, 100, 100);
    grad.fillKind = 0;
    grad.color = kRed;
    dc.SetStyle(&none, nullptr, &grad);
    dc.DrawEllipse(DRect{20, 20, 180, 180}, 0, 100, 100);
    EXPECT_TRUE(c.Blank());
    // The stop table is built by a gradient fill.
    grad.fillKind = 3;
    grad.stopCount = 2;
    grad.stopPos[0] = 30;
    grad.stopPos[1] = 70;
    dc.SetStyle(&none, nullptr, &grad);
    dc.DrawEllipse(DRect{20, 20, 180, 180}, 0, 100, 100);
    EXPECT_EQ(dc.m_nStopTable[29], -1);
    EXPECT_EQ(dc.m_nStopTable[30], 0);
    EXPECT_EQ(dc.m_nStopTable[70], 1);
    EXPECT_EQ(dc.GetGradientColor(100, 10), grad.stopColor[0]);
}

// A packed 24-bit DIB of 2 x 2 pixels: bottom row blue, green; top row red, white.
CGlobalMem TwoByTwo()
{
    const int stride = 8;
    CGlobalMem block = CGlobalMem::Alloc(40 + stride * 2);
    BITMAPINFOHEADER h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biBitCount = 24;
    h.biSizeImage = stride * 2;
    std::memcpy(block.Data(), &h, 40);
    const BYTE rows[16] = {255, 0, 0, 0, 255, 0, 0, 0, /* top */ 0, 0, 255, 255, 255, 255, 0, 0};
    std::memcpy(block.Data() + 40, rows, sizeof rows);
    return block;
}

TEST(CFDCFill, PictureStretchedOverTheShape)
{
    for (int printing : {0, 1}) {
        Canvas c(200, 200, 1, qRgb(128, 128, 128));
        CTxFDC dc(c.Hdc());
        dc.SetPrinting(printing);
        const CGlobalMem picture = TwoByTwo();
        const LineStyle none = Line(0, 0, 0);
        PaintStyle paint;
        paint.fillKind = 4;
        dc.SetStyle(&none, nullptr, &paint, &picture);
        dc.DrawRect(DRect{20, 20, 100, 100}, 0, 60, 60);
        EXPECT_EQ(c.At(30, 30), kRed) << printing;
        EXPECT_EQ(c.At(90, 30), kWhite) << printing;
        EXPECT_EQ(c.At(30, 90), kBlue) << printing;
        EXPECT_EQ(c.At(90, 90), kGreen) << printing;
        EXPECT_EQ(c.At(110, 60), RGB(128, 128, 128)) << printing;
    }
    // No picture, or a block that does not hold its rows: nothing is drawn.
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle none = Line(0, 0, 0);
    PaintStyle paint;
    paint.fillKind = 4;
    dc.SetStyle(&none, nullptr, &paint);
    dc.DrawRect(DRect{20, 20, 100, 100}, 0, 60, 60);
    CGlobalMem cut = TwoByTwo();
    cut.ReAlloc(50);
    dc.SetStyle(&none, nullptr, &paint, &cut);
    dc.DrawRect(DRect{20, 20, 100, 100}, 0, 60, 60);
    EXPECT_TRUE(c.Blank());
}

TEST(CFDCShape, BezierFlattenedAndFilled)
{
    Canvas c;
    CTxFDC dc(c.Hdc());
    const LineStyle line = Line(1, 0, kBlue);
    const PaintStyle fill = Solid(kRed);
    dc.SetStyle(&line, nullptr, &fill);
    // A closed blob: two cubic segments.
    const DPoint pts[] = {{20, 100},  {20, 20},  {180, 20}, {180, 100},
                          {180, 180}, {20, 180}, {20, 100}};
    dc.FillPolyBezier(pts, 7, 0);
    EXPECT_EQ(c.At(100, 100), kRed);
    EXPECT_EQ(c.At(100, 45),
              kRed); // inside the curve, far from the control polygon's straight path
    EXPECT_EQ(c.At(25, 25), kWhite);
    // An open curve: the outline passes through the curve's midpoint (100, 40), not the controls.
    Canvas o;
    CTxFDC odc(o.Hdc());
    odc.SetStyle(&line, nullptr, nullptr);
    odc.DrawPolyBezier(pts, 4);
    EXPECT_EQ(o.At(100, 40), kBlue);
    EXPECT_EQ(o.At(20, 20), kWhite);
}

} // namespace
