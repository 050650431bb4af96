// Die-cut shapes: the built-in outline table, the shape polygons and outline flattening.
#include "DieCutShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using diecut::Kind;

bool Contains(const std::vector<POINT>& pts, POINT p)
{
    return std::find(pts.begin(), pts.end(), p) != pts.end();
}

struct Bounds {
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
};

Bounds BoundsOf(const std::vector<POINT>& pts)
{
    Bounds b;
    for (const POINT& p : pts) {
        b.left = std::min<int>(b.left, p.x);
        b.right = std::max<int>(b.right, p.x);
        b.top = std::min<int>(b.top, p.y);
        b.bottom = std::max<int>(b.bottom, p.y);
    }
    return b;
}

TEST(DieCutShape, EveryShapeHasItsKindAndAWellFormedOutline)
{
    const std::map<int, int> outlineSegments = {
        {8, 6},   {9, 6},   {10, 8},  {12, 13}, {13, 7},  {14, 20}, {15, 15}, {16, 6},  {17, 11},
        {18, 6},  {20, 16}, {21, 16}, {22, 20}, {23, 10}, {24, 12}, {25, 5},  {26, 6},  {27, 8},
        {28, 12}, {29, 12}, {30, 8},  {31, 3},  {32, 8},  {33, 12}, {34, 4},  {35, 7},  {36, 6},
        {37, 5},  {38, 8},  {39, 3},  {40, 16}, {41, 12}, {42, 11}, {43, 6},  {44, 10}, {45, 6},
        {46, 16}, {47, 6},  {48, 16}, {49, 14}, {50, 13}, {51, 18}, {52, 16}, {53, 15}, {54, 15}};
    struct Regular {
        int number, points, inner;
        double phase;
    };
    const Regular regular[] = {{1, 90, 100, 0}, {2, 4, 100, 0},  {3, 10, 55, 0}, {6, 5, 100, 0},
                               {7, 6, 100, 30}, {11, 40, 75, 0}, {19, 10, 38, 0}};
    for (const Regular& r : regular) {
        const diecut::ShapeInfo& s = diecut::Shape(r.number);
        EXPECT_EQ(s.kind, Kind::Regular) << r.number;
        EXPECT_EQ(s.points, r.points) << r.number;
        EXPECT_EQ(s.innerPercent, r.inner) << r.number;
        EXPECT_EQ(s.phase, r.phase) << r.number;
    }
    EXPECT_EQ(diecut::Shape(4).kind, Kind::Triangle);
    for (int n : {0, 5, 55, 300, -1})
        EXPECT_EQ(diecut::Shape(n).kind, Kind::Rectangle) << n;

    for (const auto& [number, segments] : outlineSegments) {
        SCOPED_TRACE(number);
        const diecut::ShapeInfo& s = diecut::Shape(number);
        ASSERT_EQ(s.kind, Kind::Outline);
        ASSERT_EQ(s.segments, segments);
        const POINT* p = s.outline;
        EXPECT_EQ(p[0], p[3 * segments]);
        Bounds b;
        for (int i = 0; i <= 3 * segments; ++i) {
            EXPECT_TRUE(p[i].x >= 0 && p[i].x <= 256 && p[i].y >= 0 && p[i].y <= 256) << i;
            b.left = std::min<int>(b.left, p[i].x);
            b.right = std::max<int>(b.right, p[i].x);
        }
        EXPECT_GT(b.right - b.left, 128); // uses the box, not a corner of it
    }
    // The heart is stored as given.
    const POINT* heart = diecut::Shape(8).outline;
    EXPECT_EQ(heart[3], (POINT{128, 48}));
    EXPECT_EQ(heart[12], (POINT{128, 255}));
}

TEST(DieCutShape, EllipseTouchesTheSidesAndShrinksAboutTheCentre)
{
    const RECT r{0, 0, 200, 100};
    const Bounds full = BoundsOf(diecut::ShapePolygon(r, 1, 100, 100, 0, 0, 0, 0));
    EXPECT_LE(full.left, 1);
    EXPECT_GE(full.right, 198);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.bottom, 100);
    const Bounds half = BoundsOf(diecut::ShapePolygon(r, 1, 50, 100, 0, 0, 0, 0));
    EXPECT_NEAR(half.left, 50, 1);
    EXPECT_NEAR(half.right, 150, 1);
    EXPECT_EQ(half.top, 0);

    // The five-pointed star starts at the top centre.
    EXPECT_EQ(diecut::ShapePolygon(r, 3, 100, 100, 0, 0, 0, 0).front(), (POINT{100, 0}));
    // The triangle: top centre, bottom right, bottom left.
    const std::vector<POINT> tri = diecut::ShapePolygon(r, 4, 100, 100, 0, 0, 0, 0);
    EXPECT_EQ(tri, (std::vector<POINT>{{100, 0}, {200, 100}, {0, 100}}));
}

TEST(DieCutShape, OffsetMovesTheShapeAndTurnsWithIt)
{
    const RECT r{0, 0, 200, 100};
    const std::vector<POINT> plain = diecut::ShapePolygon(r, 5, 100, 100, 0, 0, 0, 0);
    const std::vector<POINT> moved = diecut::ShapePolygon(r, 5, 100, 100, 10, 0, 0, 0);
    ASSERT_EQ(plain.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(moved[i].x - plain[i].x, 20);
        EXPECT_EQ(moved[i].y, plain[i].y);
    }
    // At 90 degrees a move to the right becomes a move up.
    const std::vector<POINT> plain90 = diecut::ShapePolygon(r, 5, 100, 100, 0, 0, 0, 90);
    const std::vector<POINT> moved90 = diecut::ShapePolygon(r, 5, 100, 100, 10, 0, 0, 90);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(moved90[i].x, plain90[i].x, 1);
        EXPECT_NEAR(moved90[i].y - plain90[i].y, -20, 1);
    }
    // At 90 degrees the horizontal size percentage shrinks the rectangle's height, which the
    // turn then lays across the page.
    const Bounds across = BoundsOf(diecut::ShapePolygon(r, 5, 50, 100, 0, 0, 0, 90));
    EXPECT_NEAR(across.right - across.left, 50, 1);
    EXPECT_NEAR(across.bottom - across.top, 200, 1);
}

TEST(DieCutShape, MirroredShapeIsTheReflectedOppositeTurn)
{
    const RECT r{0, 0, 200, 100};
    for (int number : {3, 8, 13}) {
        SCOPED_TRACE(number);
        std::vector<POINT> expect = diecut::ShapePolygon(r, number, 80, 90, 5, -5, 0, 330);
        for (POINT& p : expect)
            p.x = 200 - p.x; // reflected about the centre x = 100
        EXPECT_EQ(diecut::ShapePolygon(r, number, 80, 90, 5, -5, 1, 30), expect);
        std::vector<POINT> flipped = diecut::ShapePolygon(r, number, 80, 90, 5, -5, 0, 330);
        for (POINT& p : flipped)
            p.y = 100 - p.y;
        EXPECT_EQ(diecut::ShapePolygon(r, number, 80, 90, 5, -5, 2, 30), flipped);
    }
}

TEST(DieCutShape, HeartOutlinePassesItsSegmentEnds)
{
    const std::vector<POINT> heart =
        diecut::ShapePolygon({0, 0, 256, 256}, 8, 100, 100, 0, 0, 0, 0);
    EXPECT_EQ(heart.front(), (POINT{64, 0}));
    EXPECT_EQ(heart.back(), (POINT{64, 0}));
    for (POINT p : {POINT{128, 48}, POINT{192, 0}, POINT{255, 96}, POINT{128, 255}, POINT{0, 96}})
        EXPECT_TRUE(Contains(heart, p)) << p.x << "," << p.y;
    // Shrunk to half, the same outline lies in the middle half of the box.
    const Bounds half = BoundsOf(diecut::ShapePolygon({0, 0, 256, 256}, 8, 50, 50, 0, 0, 0, 0));
    EXPECT_EQ(half.left, 64);
    EXPECT_EQ(half.top, 64);
    EXPECT_LE(half.right, 192);
}

// A closed outline of 20 curved segments around a circle of radius r.
std::vector<POINT> Circle(double r)
{
    std::vector<POINT> pts;
    const double k = 4.0 / 3.0 * std::tan(M_PI / 40);
    for (int i = 0; i < 20; ++i) {
        const double a0 = i * M_PI / 10, a1 = (i + 1) * M_PI / 10;
        const auto at = [&](double a, double t) {
            return POINT{LONG(r + r * std::cos(a) - t * r * k * std::sin(a)),
                         LONG(r + r * std::sin(a) + t * r * k * std::cos(a))};
        };
        if (i == 0)
            pts.push_back(at(a0, 0));
        pts.push_back(at(a0, 1));
        pts.push_back(at(a1, -1));
        pts.push_back(at(a1, 0));
    }
    pts.back() = pts.front();
    return pts;
}

TEST(DieCutShape, FlatteningFitsTheBufferOrGivesUp)
{
    // Straight segments add only their end points.
    const std::vector<POINT> square = {{0, 0},   {0, 0},   {10, 0},  {10, 0}, {10, 0},
                                       {10, 10}, {10, 10}, {10, 10}, {0, 10}, {0, 10},
                                       {0, 10},  {0, 0},   {0, 0}};
    EXPECT_EQ(diecut::FlattenOutline(square.data(), 4).size(), 5u);

    // Small: fits with the first step; large: coarser steps until it fits.
    for (double r : {100.0, 5000.0, 20000.0}) {
        SCOPED_TRACE(r);
        const std::vector<POINT> circle = Circle(r);
        const std::vector<POINT> flat = diecut::FlattenOutline(circle.data(), 20);
        ASSERT_FALSE(flat.empty());
        EXPECT_LE(flat.size(), std::size_t(diecut::kMaxFlatPoints));
        EXPECT_EQ(flat.back(), circle.front());
        for (int i = 1; i <= 20; ++i)
            EXPECT_TRUE(Contains(flat, circle[std::size_t(3 * i)]));
    }
    // Too large for even the coarsest step: no polygon (the picture is drawn unclipped).
    const std::vector<POINT> huge = Circle(5.0e8);
    EXPECT_TRUE(diecut::FlattenOutline(huge.data(), 20).empty());
}

// Control points near the ends of the coordinate range: three times a coordinate does not fit
// in int, yet every point of the curve stays inside the box of its control points.
TEST(DieCutShape, FlatteningAVeryLargeCurveStaysInsideItsControlBox)
{
    const LONG big = 2'000'000'000, low = -2'000'000'000;
    const std::vector<std::vector<POINT>> curves = {
        {{0, 0}, {800'000'000, 0}, {800'000'000, 800'000'000}, {0, 800'000'000}},
        {{low, low}, {big, low}, {low, big}, {big, big}},
        {{big, 0}, {low, 0}, {big, 10}, {low, 10}},
    };
    for (const std::vector<POINT>& c : curves) {
        SCOPED_TRACE(c[1].x);
        const std::vector<POINT> flat = diecut::FlattenOutline(c.data(), 1);
        ASSERT_GT(flat.size(), 2u);
        EXPECT_EQ(flat.front(), c.front());
        EXPECT_EQ(flat.back(), c.back());
        Bounds box;
        for (const POINT& p : c) {
            box.left = std::min<int>(box.left, p.x);
            box.right = std::max<int>(box.right, p.x);
            box.top = std::min<int>(box.top, p.y);
            box.bottom = std::max<int>(box.bottom, p.y);
        }
        const Bounds b = BoundsOf(flat);
        // Single precision may round a point by a few hundred units at this size.
        EXPECT_GE(b.left, std::int64_t(box.left) - 256);
        EXPECT_LE(b.right, std::int64_t(box.right) + 256);
        EXPECT_GE(b.top, std::int64_t(box.top) - 256);
        EXPECT_LE(b.bottom, std::int64_t(box.bottom) + 256);
    }
}

} // namespace
