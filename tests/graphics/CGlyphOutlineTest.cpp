// CGlyphOutline: conversion of native outline blocks (lines, quadratic splines of 2, 3 and n
// points, the closing segment, cubic records, bad blocks), the logical-point conversion, and
// outlines of installed fonts.
#include "graphics/CGlyphOutline.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::int32_t Fx(double v)
{
    return std::int32_t(std::lround(v * 65536));
}

struct Curve {
    WORD type;
    std::vector<DPoint> points;
};

void Put(std::vector<BYTE>& b, const void* p, std::size_t n)
{
    const auto* c = static_cast<const BYTE*>(p);
    b.insert(b.end(), c, c + n);
}

void PutPoint(std::vector<BYTE>& b, DPoint p)
{
    const std::int32_t xy[2] = {Fx(p.x), Fx(p.y)};
    Put(b, xy, 8);
}

// One polygon record of the native layout.
std::vector<BYTE> Polygon(DPoint start, const std::vector<Curve>& curves)
{
    std::vector<BYTE> body;
    for (const Curve& c : curves) {
        const WORD head[2] = {c.type, WORD(c.points.size())};
        Put(body, head, 4);
        for (DPoint p : c.points)
            PutPoint(body, p);
    }
    std::vector<BYTE> out;
    const DWORD head[2] = {DWORD(16 + body.size()), TT_POLYGON_TYPE};
    Put(out, head, 8);
    PutPoint(out, start);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<DPoint> Points(const GlyphContour* c)
{
    return std::vector<DPoint>(c->Points(), c->Points() + c->count);
}

DPoint Mid(DPoint a, DPoint b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

} // namespace

TEST(CGlyphOutline, ConvertsRecordsToCubicSegments)
{
    struct Case {
        const char* name;
        std::vector<BYTE> block;
        std::vector<DPoint> expected;
    };
    const std::vector<Case> cases = {
        {"lines and the closing segment",
         Polygon({0, 0}, {{TT_PRIM_LINE, {{3, 0}, {3, 3}}}}),
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        {"contour ending on its start: no closing segment",
         Polygon({0, 0}, {{TT_PRIM_LINE, {{3, 0}, {0, 0}}}}),
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {"quadratic spline of 2 points",
         Polygon({0, 0}, {{TT_PRIM_QSPLINE, {{3, 3}, {6, 0}}}}),
         {{0, 0}, {2, 2}, {4, 2}, {6, 0}, {4, 0}, {2, 0}, {0, 0}}},
        {"quadratic spline of 3 points: implied midpoint",
         Polygon({0, 0}, {{TT_PRIM_QSPLINE, {{0, 6}, {6, 6}, {6, 0}}}, {TT_PRIM_LINE, {{0, 0}}}}),
         {{0, 0}, {0, 4}, {1, 6}, {3, 6}, {5, 6}, {6, 4}, {6, 0}, {4, 0}, {2, 0}, {0, 0}}},
        {"cubic record: taken as cubic pieces",
         Polygon({0, 0}, {{TT_PRIM_CSPLINE, {{0, 3}, {3, 3}, {3, 0}}}}),
         {{0, 0}, {0, 3}, {3, 3}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGlyphOutline g;
        const GlyphContour* first = nullptr;
        DRect box;
        ASSERT_EQ(g.ConvertNative(c.block.data(), c.block.size(), &first, &box), 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Points(first), c.expected);
        EXPECT_EQ(CGlyphOutline::MeasureContours(c.block.data(), c.block.size()),
                  24 + 16 * (c.expected.size() - 1));
    }
}

TEST(CGlyphOutline, SplineOfManyPointsBelowTheBaseLine)
{
    // Controls with negative, non-integer coordinates: every implied point lies exactly
    // halfway between its neighbouring controls.
    const std::vector<DPoint> c = {{-1.5, -3.25}, {-2.75, -4.5}, {-4.125, -3.0}, {-5.5, -1.75}};
    const DPoint end{-6.0, 0.0};
    std::vector<DPoint> pts = c;
    pts.push_back(end);
    const std::vector<BYTE> block = Polygon({0, 0}, {{TT_PRIM_QSPLINE, pts}});
    CGlyphOutline g;
    const GlyphContour* first = nullptr;
    DRect box;
    ASSERT_EQ(g.ConvertNative(block.data(), block.size(), &first, &box), 1);
    const std::vector<DPoint> out = Points(first);
    ASSERT_EQ(out.size(), 3u * 5 + 1); // 4 quadratics and the closing line
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out[3 * (k + 1)], Mid(c[k], c[k + 1])) << k;
    EXPECT_EQ(out[12], end);
    EXPECT_EQ(out.back(), (DPoint{0, 0}));
    // The box holds the control points too.
    EXPECT_DOUBLE_EQ(box.left, -6.0);
    EXPECT_DOUBLE_EQ(box.right, 0.0);
    EXPECT_LE(box.top, -3.0);
    EXPECT_DOUBLE_EQ(box.bottom, 0.0);
}

TEST(CGlyphOutline, FixedHelpers)
{
    auto fx = [](std::int32_t raw) {
        FIXED f;
        f.fract = WORD(std::uint32_t(raw) & 0xFFFF);
        f.value = SHORT(std::uint16_t(std::uint32_t(raw) >> 16));
        return f;
    };
    EXPECT_EQ(CGlyphOutline::FixedToPoint(fx(Fx(-1.25)), fx(Fx(2.5))), (DPoint{-1.25, 2.5}));
    // The half unit of an odd sum goes towards minus infinity.
    const POINTFX a{fx(1), fx(-1)}, zero{fx(0), fx(0)};
    const POINTFX m = CGlyphOutline::FixedMidpoint(a, zero);
    EXPECT_EQ(m.x.value, 0);
    EXPECT_EQ(m.x.fract, 0);
    EXPECT_EQ(m.y.value, -1);
    EXPECT_EQ(m.y.fract, 0xFFFF);
}

TEST(CGlyphOutline, SeveralContoursAndBadBlocks)
{
    std::vector<BYTE> two = Polygon({0, 0}, {{TT_PRIM_LINE, {{1, 0}, {1, 1}}}});
    const std::vector<BYTE> second = Polygon({5, 5}, {{TT_PRIM_QSPLINE, {{6, 6}, {7, 5}}}});
    two.insert(two.end(), second.begin(), second.end());
    CGlyphOutline g;
    const GlyphContour* first = nullptr;
    ASSERT_EQ(g.ConvertNative(two.data(), two.size(), &first, nullptr), 2);
    EXPECT_EQ(first->count, 10u);
    EXPECT_EQ(g.GetContour(1), first->Next());
    EXPECT_EQ(g.GetContour(1)->Points()[0], (DPoint{5, 5}));
    EXPECT_EQ(g.GetContour(1)->count, 7u);
    EXPECT_EQ(g.GetContour(2), nullptr);

    std::vector<BYTE> longPolygon = Polygon({0, 0}, {{TT_PRIM_LINE, {{1, 0}}}});
    longPolygon[0] += 8; // the polygon claims more than the block holds
    std::vector<BYTE> longCurve = Polygon({0, 0}, {{TT_PRIM_LINE, {{1, 0}}}});
    longCurve[18] = 9; // nine points in a record of one
    const std::vector<BYTE> shortHeader(two.begin(), two.begin() + 10);
    for (const auto& bad : {longPolygon, longCurve, shortHeader}) {
        CGlyphOutline b;
        EXPECT_EQ(b.ConvertNative(bad.data(), bad.size(), &first, nullptr), 0);
        EXPECT_EQ(CGlyphOutline::MeasureContours(bad.data(), bad.size()), 0u);
        EXPECT_EQ(b.GetFirstContour(), nullptr);
    }
}

TEST(CGlyphOutline, ToLogicalPoints)
{
    QImage image(10, 10, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    alignas(8) BYTE storage[sizeof(GlyphContour) + sizeof(DPoint)];
    auto* contour = new (storage) GlyphContour;
    contour->count = 1;
    new (storage + sizeof(GlyphContour)) DPoint{10.4, 20.6};
    POINT p;
    CGlyphOutline::ToLogicalPoints(dc, *contour, &p, 100, 200);
    EXPECT_EQ(p, (POINT{110, 179}));
    DPoint d;
    CGlyphOutline::ToLogicalPointsF(dc, *contour, &d, 100.5, 200.25);
    EXPECT_EQ(d, (DPoint{110.5, 179.25}));
    // Two logical units per device pixel.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(2, 2);
    dc.SetViewportExt(1, 1);
    CGlyphOutline::ToLogicalPoints(dc, *contour, &p, 0, 0);
    EXPECT_EQ(p, (POINT{20, -42}));
}

TEST(CGlyphOutline, OutlinesOfAnInstalledFont)
{
    QImage image(10, 10, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    CFont font;
    LOGFONT lf;
    lf.lfHeight = -100;
    const std::string face = cp932::FromUtf8("ＭＳ ゴシック");
    std::memcpy(lf.lfFaceName, face.data(), face.size());
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);

    const std::string kuchi = cp932::FromUtf8("口");
    const UINT kuchiCode = (BYTE(kuchi[0]) << 8) | BYTE(kuchi[1]);
    for (UINT code : {UINT('O'), kuchiCode}) {
        SCOPED_TRACE(code);
        CGlyphOutline g;
        const GlyphContour* first = nullptr;
        ASSERT_EQ(g.GetOutline(dc, code, &first), 2);
        const GlyphContour* c = first;
        for (int i = 0; i < 2; ++i, c = c->Next()) {
            EXPECT_EQ(c->count % 3, 1u);
            EXPECT_GT(c->count, 4u);
            EXPECT_EQ(c->Points()[0], c->Points()[c->count - 1]);
        }
        // Upright, on the base line, about the font's size.
        EXPECT_GT(g.m_dTop, 50.0);
        EXPECT_LT(g.m_dTop, 100.0);
        EXPECT_GT(g.m_dBottom, -20.0);
        EXPECT_GT(g.m_dRight - g.m_dLeft, 30.0);
        EXPECT_GT(g.GetMetrics().gmCellIncX, 30);
    }
    CGlyphOutline space;
    const GlyphContour* none = nullptr;
    EXPECT_EQ(space.GetOutline(dc, ' ', &none), 0);
    EXPECT_EQ(none, nullptr);

    // Turned by the escapement: the advance points up.
    CFont turned;
    lf.lfEscapement = 900;
    turned.CreateFontIndirect(&lf);
    dc.SelectObject(&turned);
    CGlyphOutline g;
    const GlyphContour* first = nullptr;
    ASSERT_EQ(g.GetOutline(dc, 'O', &first), 2);
    EXPECT_EQ(g.GetMetrics().gmCellIncX, 0);
    EXPECT_GT(g.GetMetrics().gmCellIncY, 30);
}
