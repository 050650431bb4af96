// Curve maths of the art-text engines: values and slopes, chord lengths, the point at a length,
// sampled extents, exact bounds and the parameter of a point on a curve.
#include "text/ArtCurveMath.h"

#include <gtest/gtest.h>

namespace {

// An arch from (0, 0) to (100, 0) whose control points lie at height 100; its top is at
// (50, 75) for t = 0.5.
constexpr double kArchX[4] = {0, 0, 100, 100};
constexpr double kArchY[4] = {0, 100, 100, 0};

} // namespace

TEST(ArtCurveMath, ValuesSlopesAndPolynomial)
{
    struct Case {
        double t, x, y, dx, dy;
    };
    const Case cases[] = {
        {0.0, 0.0, 0.0, 0.0, 300.0},
        {0.25, 15.625, 56.25, 112.5, 150.0},
        {0.5, 50.0, 75.0, 150.0, 0.0},
        {1.0, 100.0, 0.0, 0.0, -300.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_DOUBLE_EQ(BezierValue(kArchX, c.t), c.x);
        EXPECT_DOUBLE_EQ(BezierValue(kArchY, c.t), c.y);
        EXPECT_DOUBLE_EQ(BezierDerivative(kArchX, c.t), c.dx);
        EXPECT_DOUBLE_EQ(BezierDerivative(kArchY, c.t), c.dy);
    }
    BezierPoly cx, cy;
    BezierToPolynomial(kArchX, kArchY, cx, cy);
    EXPECT_EQ((std::vector<double>(cx.a, cx.a + 4)), (std::vector<double>{0, 0, 300, -200}));
    EXPECT_EQ((std::vector<double>(cy.a, cy.a + 4)), (std::vector<double>{0, 300, -300, 0}));
}

TEST(ArtCurveMath, Lengths)
{
    BezierPoly cx, cy;
    BezierToPolynomial(kArchX, kArchY, cx, cy);
    // Ten chords give 199.21..., truncated.
    EXPECT_EQ(BezierLength(kArchX, kArchY, cx, cy), 199);
    struct Case {
        int n;
        double length;
    };
    for (const Case& c :
         {Case{1, 100.0}, Case{4, 195.0719111150692}, Case{1000, 199.99992146017837}}) {
        SCOPED_TRACE(c.n);
        EXPECT_NEAR(BezierLengthN(kArchX, kArchY, cx, cy, c.n), c.length, 1e-9);
    }
    // A straight curve whose inner points sit on its ends is its chord, whatever n.
    const double lx[4] = {0, 0, 30, 30}, ly[4] = {0, 0, 40, 40};
    BezierToPolynomial(lx, ly, cx, cy);
    EXPECT_DOUBLE_EQ(BezierLengthN(lx, ly, cx, cy, 7), 50.0);
    EXPECT_EQ(BezierLength(lx, ly, cx, cy), 50);
}

TEST(ArtCurveMath, PointAtLength)
{
    struct Case {
        int length, steps;
    };
    for (const Case& c : {Case{3, 2}, Case{9, 2}, Case{10, 2}, Case{15, 3}, Case{10239, 2047},
                          Case{10240, 2047}, Case{20000, 2047}}) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(BezierLengthSteps(c.length), c.steps);
    }
    // Longer than the curve: the end point. Length 0: the first sample point (t = 1/39).
    EXPECT_EQ(BezierPointAtLength(kArchX, kArchY, 500.0), (DPoint{100, 0}));
    const DPoint first = BezierPointAtLength(kArchX, kArchY, 0.0);
    EXPECT_DOUBLE_EQ(first.x, BezierValue(kArchX, 1.0 / 39));
    EXPECT_DOUBLE_EQ(first.y, BezierValue(kArchY, 1.0 / 39));
    // Half the length lands at the top of the symmetric arch (within one sample step).
    const DPoint half = BezierPointAtLength(kArchX, kArchY, 99.6);
    EXPECT_NEAR(half.x, 50.0, 4.0);
    EXPECT_NEAR(half.y, 75.0, 0.5);
}

TEST(ArtCurveMath, ExtentAndBounds)
{
    double lo = 0, hi = 0;
    BezierExtent(kArchY, lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0.0);
    EXPECT_DOUBLE_EQ(hi, 75.0);
    // The bounds hold the interior extreme, not the control points.
    EXPECT_EQ(BezierBounds(kArchX, kArchY), (DRect{0, 0, 100, 75}));
    // An S curve overshoots on both sides in x: roots of x' at t = 0.5 +- sqrt(3)/6.
    const double sx[4] = {0, 100, -100, 0}, sy[4] = {0, 10, 20, 30};
    const DRect s = BezierBounds(sx, sy);
    EXPECT_NEAR(s.left, -28.8675, 1e-4);
    EXPECT_NEAR(s.right, 28.8675, 1e-4);
    EXPECT_DOUBLE_EQ(s.top, 0.0);
    EXPECT_DOUBLE_EQ(s.bottom, 30.0);
    BezierExtent(sx, lo, hi);
    EXPECT_NEAR(lo, -28.8675, 0.5);
    EXPECT_NEAR(hi, 28.8675, 0.5);
}

TEST(ArtCurveMath, FindParam)
{
    struct Case {
        double x, y, t;
    };
    for (const Case& c : {Case{50, 75, 0.5}, Case{15.625, 56.25, 0.25}, Case{84.375, 56.25, 0.75},
                          Case{0, 0, 0.0}, Case{100, 0, 1.0}}) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(BezierFindParam(kArchX, kArchY, c.x, c.y), c.t, 1e-6);
    }
    // A point beyond the end is clamped into 0..1.
    const double t = BezierFindParam(kArchX, kArchY, 130, -40);
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 1.0);
    // Without a quadratic or linear term the answer is 0.
    const double lx[4] = {0, 10, 20, 30}, ly[4] = {0, 10, 20, 30};
    EXPECT_EQ(BezierFindParam(lx, ly, 15, 15), 0.0);
}
