/*
 * Pins down the plane geometry helpers with values that can be worked out by hand. Y grows
 * downwards as on a screen while angles grow counter-clockwise, so an upward vector has a negative
 * dy and a quarter turn takes (1, 0) to (0, -1). Some tests lean on helpers that others check: the
 * one for scaled rectangles turns its result into a polygon and takes its bounds, so a fault in
 * those steps shows up there too. The tests share no objects, but the rounding test changes the
 * process locale and has to put it back.
 */
#include "ArchiveTestUtil.h"

#include "graphics/Geometry.h"
#include "graphics/StoredNumbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

void ExpectNear(const DPoint& got, const DPoint& want, double eps = 1e-9)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

} // namespace

TEST(GeometryTest, Angles)
{
    struct Case {
        double dx, dy, angle;
    };
    // The zero vector has no direction and is given angle 0. {0, -1} points up on the screen,
    // hence pi/2, and {0, 1} points down, hence 3 pi/2.
    const Case vectors[] = {
        {0, 0, 0},           {1, 0, 0},        {-1, 0, kPi},         {0, -1, kPi / 2},
        {0, 1, 3 * kPi / 2}, {1, -1, kPi / 4}, {-1, 1, 5 * kPi / 4},
    };
    for (const Case& c : vectors) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        EXPECT_NEAR(GetVectorAngle(c.dx, c.dy), c.angle, 1e-12);
        // The same difference is taken from a start point away from the origin, so the line form
        // must depend on the difference alone.
        EXPECT_NEAR(GetLineAngle(10, 20, 10 + c.dx, 20 + c.dy), c.angle, 1e-12);
    }

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Results lie in [0, 360): 725 loses two turns and gives 5. -1e-20 is the awkward one, because
    // adding 360 to it rounds to exactly 360, which is outside the range, so 0 is expected.
    // Infinities and NaN give 0.
    const std::pair<double, double> degrees[] = {
        {-30, 330}, {360, 0}, {725, 5}, {0, 0}, {-1e-20, 0}, {-720, 0}, {inf, 0}, {nan, 0},
    };
    for (auto [in, out] : degrees) {
        SCOPED_TRACE(in);
        EXPECT_DOUBLE_EQ(NormalizeAngle(in), out);
    }
    EXPECT_NEAR(NormalizeRadians(-kPi / 2), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(NormalizeRadians(5 * kPi), kPi, 1e-12);
    EXPECT_EQ(NormalizeRadians(nan), 0.0);
    // As with the tiny negative degree value, -1e-18 + 2 pi rounds to 2 pi itself. The check asks
    // for the half-open range and leaves open which end the value lands on.
    const double r = NormalizeRadians(-1e-18);
    EXPECT_TRUE(r >= 0 && r < 2 * kPi);
}

TEST(GeometryTest, RotationTurnsCounterClockwiseOnTheScreen)
{
    DPoint pts[] = {{1, 0}, {0, 0}, {2, 3}};
    // With y downwards a quarter turn maps (x, y) to (y, -x), so (2, 3) becomes (3, -2) and the
    // centre stays put.
    EXPECT_EQ(RotatePoints(kPi / 2, 0, 0, pts, 3), 0);
    ExpectNear(pts[0], {0, -1});
    ExpectNear(pts[1], {0, 0});
    ExpectNear(pts[2], {3, -2});

    DPoint p{15, 20};
    RotatePoint(kPi, 10, 20, p); // half a turn about another centre
    ExpectNear(p, {5, 20});
}

TEST(GeometryTest, RectanglePolygons)
{
    DPoint poly[4];
    // Corners run left-top, right-top, right-bottom, left-bottom. The comparisons by index further
    // down depend on this order.
    RectToPolygon(1, 2, 5, 8, poly);
    EXPECT_EQ(poly[0], (DPoint{1, 2}));
    EXPECT_EQ(poly[1], (DPoint{5, 2}));
    EXPECT_EQ(poly[2], (DPoint{5, 8}));
    EXPECT_EQ(poly[3], (DPoint{1, 8}));

    // Quarter turns equal the rotated polygon corner by corner; other angles are not turned.
    const DRect r{1, 2, 5, 8};
    for (int deg : {90, 180, 270}) {
        SCOPED_TRACE(deg);
        DPoint turned[4], rotated[4];
        RectToTurnedPolygon(deg, r.left, r.top, r.right, r.bottom, turned);
        RectToRotatedPolygon(deg * kPi / 180, r, rotated);
        for (int i = 0; i < 4; ++i)
            ExpectNear(turned[i], rotated[i]);
    }
    DPoint unturned[4];
    RectToTurnedPolygon(45, 1, 2, 5, 8, unturned);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(unturned[i], poly[i]);
}

TEST(GeometryTest, DiagonalToRotatedPolygon)
{
    DPoint out[4];
    // At angle 0 with flag 1 the result is the plain rectangle in the corner order of
    // RectToPolygon.
    DiagonalToRotatedPolygon(0, DRect{1, 2, 5, 8}, out, 1);
    EXPECT_EQ(out[0], (DPoint{1, 2}));
    EXPECT_EQ(out[1], (DPoint{5, 2}));
    EXPECT_EQ(out[2], (DPoint{5, 8}));
    EXPECT_EQ(out[3], (DPoint{1, 8}));

    // Turned: a rectangle with corners exactly at the two points, corners 0 and 2 (flag 1) or
    // 1 and 3 (flag 0).
    for (int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        const DPoint p1{0, 0}, p2{10, 4};
        DiagonalToRotatedPolygon(0.5, DRect{p1.x, p1.y, p2.x, p2.y}, out, flag);
        ExpectNear(out[flag ? 0 : 1], p1);
        ExpectNear(out[flag ? 2 : 3], p2);
        // The dot product of neighbouring sides is zero at a right angle. Testing it at the four
        // corners shows that the shape is a rectangle and not just a polygon through p1 and p2.
        for (int i = 0; i < 4; ++i) {
            const DPoint& a = out[i];
            const DPoint& b = out[(i + 1) % 4];
            const DPoint& c = out[(i + 2) % 4];
            EXPECT_NEAR((b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y), 0, 1e-9);
        }
        // The sides run along the angle (in one direction or the other).
        EXPECT_NEAR(NormalizeRadians(2 * GetLineAngle(out[0].x, out[0].y, out[1].x, out[1].y)), 1.0,
                    1e-9);
    }
}

TEST(GeometryTest, PointsBounds)
{
    // The nines make stale contents visible: no points must give the zero rectangle, not what b
    // held before.
    DRect b{9, 9, 9, 9};
    EXPECT_EQ(GetPointsBounds(b, nullptr, 0), DRect{});
    const DPoint pts[] = {{3, -1}, {-2, 4}, {1, 7}};
    // A single point gives a rectangle of zero size at that point, which also shows that the
    // bounds do not start from the origin.
    EXPECT_EQ(GetPointsBounds(b, pts, 1), (DRect{3, -1, 3, -1}));
    EXPECT_EQ(GetPointsBounds(b, pts, 3), (DRect{-2, -1, 3, 7}));
}

TEST(GeometryTest, ScaleRectForRotation)
{
    DRect out;
    ScaleRectForRotation(out, 0, DRect{200, 100, 0, 0}); // normalised first
    EXPECT_NEAR(out.left, 0, 1e-9);
    EXPECT_NEAR(out.top, 0, 1e-9);
    EXPECT_NEAR(out.right, 200, 1e-9);
    EXPECT_NEAR(out.bottom, 100, 1e-9);

    // A 200 x 100 box turned by 90 degrees would stand 200 high in a height of 100, so it is
    // scaled by 100 / 200 to 100 x 50. The centre (100, 50) is kept.
    ScaleRectForRotation(out, kPi / 2, DRect{0, 0, 200, 100});
    EXPECT_NEAR(out.Width(), 100, 1e-9);
    EXPECT_NEAR(out.Height(), 50, 1e-9);
    ExpectNear(out.Center(), {100, 50});

    // Turned by the angle, the result lies inside the given rectangle (wide and tall inputs).
    for (const DRect& r : {DRect{0, 0, 200, 100}, DRect{0, 0, 60, 150}}) {
        // 2.0 and 4.0 lie beyond the first quadrant and -0.7 is negative, so a scale that relied
        // on positive sines and cosines would fail here.
        for (double a : {0.3, 1.0, 2.0, 4.0, -0.7}) {
            ScaleRectForRotation(out, a, r);
            DPoint poly[4];
            RectToRotatedPolygon(a, out, poly);
            DRect bounds;
            GetPointsBounds(bounds, poly, 4);
            EXPECT_GE(bounds.left, r.left - 1e-9);
            EXPECT_GE(bounds.top, r.top - 1e-9);
            EXPECT_LE(bounds.right, r.right + 1e-9);
            EXPECT_LE(bounds.bottom, r.bottom + 1e-9);
            // The aspect ratio is compared by cross-multiplying, which needs no division. The
            // products reach the thousands, hence the wider tolerance.
            EXPECT_NEAR(out.Width() * r.Height(), out.Height() * r.Width(), 1e-6);
        }
    }
}

TEST(GeometryTest, RectOperations)
{
    // Normalising works on each axis by itself: 10..0 becomes 0..10 and 20..5 becomes 5..20.
    DRect r{10, 20, 0, 5};
    r.Normalize();
    EXPECT_EQ(r, (DRect{0, 5, 10, 20}));
    // The rectangle serves as four margins that push the sides outwards: 0 - 1, 5 - 2, 10 + 3 and
    // 20 + 4.
    r.Inflate(DRect{1, 2, 3, 4});
    EXPECT_EQ(r, (DRect{-1, 3, 13, 24}));
    r.Inflate(1, 1, 1, 1);
    EXPECT_EQ(r, (DRect{-2, 2, 14, 25}));
    EXPECT_EQ(DRect{}.FromRect(RECT{-1, 2, 3, 4}), (DRect{-1, 2, 3, 4}));
}

TEST(GeometryTest, RoundPoint)
{
    struct Case {
        double in;
        int mode;
        double out;
    };
    // The mode is the number of decimals, and 5 acts like 1. Mode 0 takes halves away from zero.
    // With decimals the binary value decides: 1.25 is an exact tie and goes to the even digit,
    // 1.2, while 1.255 is stored slightly below its decimal form and gives 1.25.
    const Case cases[] = {
        {2.5, 0, 3},    {-2.5, 0, -3},    {2.4999, 0, 2},     {1.25, 1, 1.2},
        {1.35, 1, 1.4}, {1.255, 2, 1.25}, {-0.126, 2, -0.13}, {3.14159, 5, 3.1},
    };
    // Decimal commas of the user's locale must not matter.
    const char* oldLocale = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = oldLocale ? oldLocale : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " mode " << c.mode);
        DPoint out;
        // Y gets the negated input, so one call checks both coordinates and the symmetry about
        // zero.
        RoundPoint(out, DPoint{c.in, -c.in}, c.mode);
        EXPECT_DOUBLE_EQ(out.x, c.out);
        EXPECT_DOUBLE_EQ(out.y, -c.out);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(GeometryTest, StoredForms)
{
    const QByteArray bytes = Stored([](CArchive& ar) {
        WritePoint(ar, DPoint{1.0, -2.0});
        WriteRect(ar, DRect{0.5, 1.0, 2.0, 4.0});
    });
    // The stored form is bare little-endian doubles without count or tag: 1.0 is 3FF0000000000000
    // and appears low byte first. The point takes 16 bytes and the rectangle 32, in the order
    // left, top, right, bottom.
    EXPECT_EQ(bytes,
              Hex("000000000000F03F 00000000000000C0"
                  "000000000000E03F 000000000000F03F 0000000000000040 0000000000001040"));
    Loaded(bytes, [](CArchive& ar) {
        DPoint p;
        DRect r;
        ar >> p >> r;
        EXPECT_EQ(p, (DPoint{1.0, -2.0}));
        EXPECT_EQ(r, (DRect{0.5, 1.0, 2.0, 4.0}));
    });
}

TEST(GeometryTest, CheckedIntegerConversions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Out-of-range values are clamped, because converting such a double to int is undefined in
    // C++. 40000.5 truncates to 40000, stops at 32767 for 16 bits and rounds to 40001. NaN becomes
    // 0.
    const struct {
        double v;
        int asInt;
        int asInt16;
        int rounded;
    } cases[] = {
        {0.0, 0, 0, 0},
        {2.9, 2, 2, 3},
        {-2.9, -2, -2, -3},
        {2.5, 2, 2, 3},
        {-2.5, -2, -2, -3},
        {40000.5, 40000, 32767, 40001},
        {-40000.0, -40000, -32768, -40000},
        {1e300, 1 << 30, 32767, 1 << 30},
        {-1e300, -(1 << 30), -32768, -(1 << 30)},
        {inf, 1 << 30, 32767, 1 << 30},
        {-inf, -(1 << 30), -32768, -(1 << 30)},
        {nan, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncToInt(c.v), c.asInt) << c.v;
        EXPECT_EQ(TruncToInt16(c.v), c.asInt16) << c.v;
        EXPECT_EQ(RoundToInt(c.v), c.rounded) << c.v;
    }
    // The limit itself still counts as a stored coordinate, a value just above a million does not,
    // and NaN is refused.
    EXPECT_TRUE(IsStoredCoordinate(-kMaxStoredCoordinate));
    EXPECT_FALSE(IsStoredCoordinate(1.0000001e6));
    EXPECT_FALSE(IsStoredCoordinate(nan));
}
