// Device-free arithmetic of the drawing context: rounding, intersections, flattening, waves,
// colour stops, the noise sequence and the gradient renderer.
#include "graphics/FDCMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(FDCMath, RoundToPointHalfAwayFromZero)
{
    struct Case {
        double x, y;
        LONG ex, ey;
    } cases[] = {
        {2.5, -2.5, 3, -3},
        {0.49, -0.49, 0, 0},
        {-0.5, 1.5, -1, 2},
        {7.0, -7.0, 7, -7},
        {1e300, -1e300, 2147483647, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        const POINT p = RoundToPoint(c.x, c.y);
        EXPECT_EQ(p.x, c.ex) << c.x;
        EXPECT_EQ(p.y, c.ey) << c.y;
    }
}

TEST(FDCMath, IntersectLines)
{
    struct Case {
        int p[8];
        int result;
        LONG x, y;
    } cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5}, // crossing diagonals
        {{3, 0, 3, 9, 0, 1, 10, 6}, 1, 3, 3},    // first line vertical (y = 1 + 0.5 * 3 = 2.5)
        {{0, 2, 10, 2, 7, -5, 7, 5}, 1, 7, 2},   // second line vertical
        {{4, 0, 4, 9, 6, 0, 6, 9}, 0, 0, 0},     // both vertical
        {{0, 0, 10, 5, 0, 3, 10, 8}, 0, 0, 0},   // parallel
        {{1, 1, 1, 1, 2, 2, 2, 2}, 0, 0, 0},     // two points each, no line at all
        {{0, 0, 10, 0, 5, 5, 5, 5}, 1, 5, 0},    // second line a single point: taken as vertical
    };
    for (const auto& c : cases) {
        POINT out{-99, -99};
        const int r =
            IntersectLines(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], out);
        EXPECT_EQ(r, c.result) << c.p[0] << "," << c.p[1] << "," << c.p[2] << "," << c.p[3];
        if (r == 1) {
            EXPECT_EQ(out.x, c.x);
            EXPECT_EQ(out.y, c.y);
        }
    }
    // The rounding of the crossing point: y = 2.5 rounds away from zero.
    POINT out{};
    ASSERT_EQ(IntersectLines(3, 0, 3, 9, 0, 1, 10, 6, out), 1);
    EXPECT_EQ(out.y, 3);
}

TEST(FDCMath, FlattenStraightCubicGivesItsEnds)
{
    const DPoint pts[] = {{0, 0}, {0, 0}, {100, 50}, {100, 50}};
    DPoint out[16];
    ASSERT_EQ(FlattenBezier(pts, 4, out, 16, 6), 2);
    EXPECT_EQ(out[0], (DPoint{0, 0}));
    EXPECT_EQ(out[1], (DPoint{100, 50}));
    EXPECT_EQ(FlattenBezier(pts, 3, out, 16, 6), 0); // fewer than four points: no segment
}

TEST(FDCMath, FlattenCurveSubdividesAndKeepsEnds)
{
    // Midpoint (50, 75); e = 50 + 75 + 50 + 75 = 250, divided by the tolerance 10 gives 25 steps.
    const DPoint pts[] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    std::vector<DPoint> out(64);
    ASSERT_EQ(FlattenSegments(pts, 1, 10, out.data(), 64), 26);
    EXPECT_EQ(out[0], pts[0]);
    EXPECT_EQ(out[25], pts[3]);
    EXPECT_DOUBLE_EQ(out[12].x + out[13].x, 100.0); // symmetric about the middle
    // A tolerance below 6 counts as 6: 250 / 6 = 41 steps.
    EXPECT_EQ(FlattenSegments(pts, 1, 1, out.data(), 64), 42);

    // Too small an output: the attempt reports the completed segments, FlattenBezier doubles
    // the tolerance until the points fit.
    const DPoint two[] = {{0, 0},      {0, 100},    {100, 100}, {100, 0},
                          {100, -100}, {200, -100}, {200, 0}};
    EXPECT_EQ(FlattenSegments(two, 2, 10, out.data(), 30), -1);
    const int n = FlattenBezier(two, 7, out.data(), 30, 10);
    EXPECT_GT(n, 2);
    EXPECT_LE(n, 30);
    EXPECT_EQ(out[n - 1], two[6]);
    EXPECT_EQ(FlattenBezier(two, 7, out.data(), 2, 10), 0); // never fits
    // A tolerance of 0 (a tiny device size converted to logical units) still ends.
    EXPECT_EQ(FlattenBezier(two, 7, out.data(), 30, 0), FlattenBezier(two, 7, out.data(), 30, 1));
}

TEST(FDCMath, DashTable)
{
    struct Case {
        int kind;
        std::vector<int> lengths;
    } cases[] = {
        {1, {3}}, {2, {1, 1}}, {3, {3, 1}}, {4, {3, 1, 1, 1}}, {5, {3, 1, 1, 1, 1, 1}}, {9, {3}},
    };
    for (const auto& c : cases) {
        const DashPattern& p = GetDashPattern(c.kind);
        ASSERT_EQ(p.count, int(c.lengths.size())) << c.kind;
        for (int i = 0; i < p.count; ++i)
            EXPECT_EQ(p.lengths[i], c.lengths[size_t(i)]) << c.kind;
    }
}

TEST(FDCMath, Waves)
{
    // The triangle wave meets sin at multiples of pi/2 and is linear in between, for either sign.
    for (int q = -8; q <= 8; ++q) {
        const double x = q * kPi / 2;
        EXPECT_NEAR(TriangleWave(x), std::round(std::sin(x)), 1e-9) << q;
        EXPECT_NEAR(TriangleWaveCos(x), std::round(std::cos(x)), 1e-9) << q;
    }
    EXPECT_NEAR(TriangleWave(kPi / 4), 0.5, 1e-9);
    EXPECT_NEAR(TriangleWave(-kPi / 4), -0.5, 1e-9);
    EXPECT_NEAR(TriangleWave(5 * kPi / 4), -0.5, 1e-9);

    // The sawtooth rises from -1 at -pi/2 to 1 just before 3pi/2, and repeats.
    struct Case {
        double x, saw;
    } saws[] = {{-kPi / 2, -1.0},          {kPi / 2, 0.0},     {0.0, -0.5}, {kPi, 0.5},
                {3 * kPi / 2 - 1e-9, 1.0}, {3 * kPi / 2, -1.0}};
    for (const auto& c : saws)
        EXPECT_NEAR(SawtoothWave(c.x), c.saw, 1e-6) << c.x;
    EXPECT_NEAR(SawtoothWaveCos(0.0), 0.0, 1e-9);
    EXPECT_EQ(TriangleWave(NAN), 0.0);
}

TEST(FDCMath, LerpChannelTruncatesAndClamps)
{
    EXPECT_EQ(LerpChannel(10, 100, 0.999), 109);
    EXPECT_EQ(LerpChannel(200, -100, 0.555), 145); // -55.5 truncated towards zero
    EXPECT_EQ(LerpChannel(250, 100, 1.0), 255);
    EXPECT_EQ(LerpChannel(5, -100, 1.0), 0);
}

TEST(FDCMath, GradientAxis)
{
    struct Case {
        double a;
        DPoint s, e;
    } cases[] = {
        {0, {0, 20}, {100, 20}},   {30, {0, 40}, {100, 0}},   {90, {50, 40}, {50, 0}},
        {120, {100, 40}, {0, 0}},  {180, {100, 20}, {0, 20}}, {200, {100, 0}, {0, 40}},
        {270, {50, 0}, {50, 40}},  {300, {0, 0}, {100, 40}},  {-90, {50, 0}, {50, 40}},
        {720, {0, 20}, {100, 20}},
    };
    for (const auto& c : cases) {
        DPoint s, e;
        GetGradientAxis(0, 0, 100, 40, c.a, s, e);
        EXPECT_EQ(s, c.s) << c.a;
        EXPECT_EQ(e, c.e) << c.a;
    }
}

TEST(FDCMath, NoiseSequenceIsTheClassicGenerator)
{
    const std::uint32_t saved = GetNoiseRandomState();
    SetNoiseRandomState(1);
    EXPECT_EQ(NextNoiseRandom(), 41);
    EXPECT_EQ(NextNoiseRandom(), 18467);
    EXPECT_EQ(NextNoiseRandom(), 6334);
    EXPECT_EQ(NextNoiseRandom(), 26500);
    SetNoiseRandomState(saved);
}

TEST(FDCMath, CopyGlobalBlock)
{
    CGlobalMem a = CGlobalMem::FromBytes("abc", 3);
    CGlobalMem b = CopyGlobalBlock(a);
    ASSERT_EQ(b.Size(), 3u);
    EXPECT_EQ(std::memcmp(b.Data(), "abc", 3), 0);
    EXPECT_NE(a.Data(), b.Data());
    EXPECT_TRUE(CopyGlobalBlock(CGlobalMem()).IsNull());
}

// --- stop table and colours ------------------------------------------------------------------

GradientParams TwoStops(int p0, int p1, COLORREF c0 = RGB(0, 0, 0),
                        COLORREF c1 = RGB(200, 100, 250))
{
    GradientParams g;
    g.stopCount = 2;
    g.stopPos[0] = p0;
    g.stopPos[1] = p1;
    g.stopColor[0] = c0;
    g.stopColor[1] = c1;
    return g;
}

TEST(GradientStops, TwoStopsAt30And70)
{
    GradientRenderer r(TwoStops(30, 70));
    for (int p = 0; p < 30; ++p)
        EXPECT_EQ(r.StopTable()[p], -1) << p;
    for (int p = 30; p < 70; ++p)
        EXPECT_EQ(r.StopTable()[p], 0) << p;
    for (int p = 70; p <= 100; ++p)
        EXPECT_EQ(r.StopTable()[p], 1) << p;

    EXPECT_EQ(r.GetColor(100, 0), RGB(0, 0, 0));
    EXPECT_EQ(r.GetColor(100, 29.9), RGB(0, 0, 0));
    EXPECT_EQ(r.GetColor(100, 50), RGB(100, 50, 125));
    EXPECT_EQ(r.GetColor(200, 100), RGB(100, 50, 125)); // the same percent of a longer total
    EXPECT_EQ(r.GetColor(100, 70), RGB(200, 100, 250));
    EXPECT_EQ(r.GetColor(100, 250), RGB(200, 100, 250)); // beyond the total: clamped to 100
    EXPECT_EQ(r.GetColor(100, -5), RGB(0, 0, 0));
}

TEST(GradientStops, ThreeStopsAtOnePosition)
{
    GradientParams g;
    g.stopCount = 3;
    g.stopPos[0] = g.stopPos[1] = g.stopPos[2] = 50;
    g.stopColor[0] = RGB(255, 0, 0);
    g.stopColor[1] = RGB(0, 255, 0);
    g.stopColor[2] = RGB(0, 0, 255);
    GradientRenderer r(g);
    for (int v = 0; v <= 100; ++v)
        EXPECT_EQ(r.GetColor(100, v), v < 50 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << v;
}

TEST(GradientStops, ZeroTotalTakesTheStopAtPercentZero)
{
    EXPECT_EQ(GradientRenderer(TwoStops(0, 100)).GetColor(0, 37), RGB(0, 0, 0));
    EXPECT_EQ(GradientRenderer(TwoStops(20, 100)).GetColor(0, 37), RGB(0, 0, 0));
    // Colours keep no top byte.
    EXPECT_EQ(GradientRenderer(TwoStops(0, 100, 0xFF123456, 0)).GetColor(10, 0), 0x123456u);
}

// --- rendering -------------------------------------------------------------------------------

struct Bitmap {
    int n;
    int stride;
    std::vector<BYTE> bits;
    explicit Bitmap(int side) : n(side), stride((side * 3 + 3) & ~3), bits(size_t(stride) * side, 0)
    { }
    // Column i from the left, row j from the top.
    COLORREF At(int i, int j) const
    {
        const BYTE* p = bits.data() + size_t(n - 1 - j) * stride + 3 * i;
        return RGB(p[2], p[1], p[0]);
    }
};

Bitmap Render(const GradientParams& g, int n = 64, double angle = 0, DRect K = {0, 0, 100, 100},
              DRect F = {0, 0, 100, 100})
{
    Bitmap b(n);
    GradientRenderer r(g);
    r.Render(b.bits.data(), n, K, F, angle, (F.left + F.right) / 2, (F.top + F.bottom) / 2);
    return b;
}

constexpr COLORREF kFirst = RGB(0, 0, 0);
constexpr COLORREF kLast = RGB(200, 100, 250);

int Red(COLORREF c)
{
    return GetRValue(c);
}

TEST(GradientRender, RasterIsClamped)
{
    EXPECT_EQ(GradientRenderer::ClampRaster(8), 16);
    EXPECT_EQ(GradientRenderer::ClampRaster(1000), 512);
    EXPECT_EQ(GradientRenderer::ClampRaster(64), 64);
}

TEST(GradientRender, LinearDirections)
{
    GradientParams g = TwoStops(0, 100);
    // Rotation 0: from the left edge to the right edge, every column one colour.
    Bitmap b = Render(g);
    EXPECT_EQ(b.At(0, 10), kFirst);
    EXPECT_LT(Red(b.At(20, 10)), Red(b.At(40, 10)));
    EXPECT_GE(Red(b.At(63, 10)), 190);
    EXPECT_EQ(b.At(30, 0), b.At(30, 63));

    // Rotation 90: from the bottom to the top, every row one colour.
    g.rotation = 90;
    b = Render(g);
    EXPECT_LE(Red(b.At(10, 63)), 5);
    EXPECT_GE(Red(b.At(10, 0)), 190);
    EXPECT_EQ(b.At(0, 30), b.At(63, 30));

    // Rotation 45: from the bottom-left corner to the top-right one.
    g.rotation = 45;
    b = Render(g);
    EXPECT_LE(Red(b.At(0, 63)), 5);
    EXPECT_GE(Red(b.At(63, 0)), 190);
    EXPECT_EQ(b.At(10, 20), b.At(20, 30)); // constant along the other diagonal
}

TEST(GradientRender, CentredKinds)
{
    GradientParams g = TwoStops(0, 100);
    g.shiftX = g.shiftY = 50;
    for (int kind : {1, 2}) {
        g.kind = kind;
        Bitmap b = Render(g);
        EXPECT_EQ(b.At(32, 32), kFirst) << kind;
        EXPECT_GE(Red(b.At(0, 0)), 190) << kind;
        EXPECT_GE(Red(b.At(0, 32)), 190) << kind;
        // Radial: the corner lies beyond the radius, on the side's middle the box reaches its end.
        EXPECT_EQ(b.At(0, 0), kLast) << kind;
    }
    // Box: constant on a square ring; radial: not.
    g.kind = 2;
    EXPECT_EQ(Render(g).At(22, 22), Render(g).At(42, 32));
    g.kind = 1;
    EXPECT_NE(Render(g).At(22, 22), Render(g).At(42, 32));

    // Angle kind: 0 to the right of the centre, 180 to the left, 90 above and below.
    g.kind = 3;
    Bitmap b = Render(g);
    EXPECT_EQ(b.At(60, 32), kFirst);
    EXPECT_EQ(b.At(2, 32), kLast);
    EXPECT_EQ(b.At(32, 2), b.At(32, 62));
    EXPECT_NEAR(Red(b.At(32, 2)), 100, 2);
}

TEST(GradientRender, MirrorBitsTurnTheBitmap)
{
    GradientParams g = TwoStops(0, 100);
    g.kind = 3;
    g.shiftX = 30;
    g.shiftY = 20;
    const Bitmap plain = Render(g, 32);
    g.flags = 0x0300;
    const Bitmap both = Render(g, 32);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(both.At(i, j), plain.At(31 - i, 31 - j)) << i << "," << j;
    g.flags = 0x0200;
    const Bitmap mirrored = Render(g, 32);
    g.flags = 0;
    EXPECT_NE(mirrored.bits, plain.bits);
}

TEST(GradientRender, PatternKinds)
{
    GradientParams g = TwoStops(0, 100);
    g.shiftX = g.shiftY = 50;
    g.scale = 50;
    g.detail = 40;
    for (int kind = 5; kind <= 13; ++kind) {
        for (WORD sharp : {WORD(0), WORD(1)}) {
            g.kind = kind;
            g.flags = sharp;
            const Bitmap b = Render(g, 32);
            int lo = 255, hi = 0;
            for (int j = 0; j < 32; ++j)
                for (int i = 0; i < 32; ++i) {
                    lo = std::min(lo, Red(b.At(i, j)));
                    hi = std::max(hi, Red(b.At(i, j)));
                }
            EXPECT_LT(lo, 60) << "kind " << kind << " sharp " << sharp;
            EXPECT_GT(hi, 140) << "kind " << kind << " sharp " << sharp;
        }
    }
    // Kind 5 has its first colour in the middle; kind 7 at rotation 0 varies across columns only.
    g.flags = 0;
    g.kind = 5;
    EXPECT_EQ(Render(g).At(32, 32), kFirst);
    g.kind = 7;
    const Bitmap b7 = Render(g);
    EXPECT_EQ(b7.At(5, 0), b7.At(5, 50));
    // Scale 0 shrinks the pattern to a point: one flat colour.
    g.kind = 5;
    g.scale = 0;
    const Bitmap flat = Render(g, 16);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(flat.At(i, j), flat.At(0, 0));
}

TEST(GradientRender, NoiseIsDeterministicAndSurvivesLargeDetail)
{
    GradientParams g = TwoStops(0, 100);
    g.kind = 4;
    g.scale = 0;
    g.detail = 0;
    const std::uint32_t saved = GetNoiseRandomState();
    SetNoiseRandomState(1);
    const Bitmap a = Render(g, 16);
    SetNoiseRandomState(1);
    const Bitmap b = Render(g, 16);
    EXPECT_EQ(a.bits, b.bits);
    // The first pixel is the first number of the sequence: 41 / (32768 / 9) + 0.5 -> 0 of 9.
    EXPECT_EQ(a.At(0, 0), kFirst);
    const Bitmap c = Render(g, 16); // the sequence runs on
    EXPECT_NE(a.bits, c.bits);
    // Amount of colour above 100 (only from a damaged file) must not divide by zero.
    g.detail = 300;
    const Bitmap d = Render(g, 16);
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const COLORREF px = d.At(i, j);
            ASSERT_TRUE(px == kFirst || px == kLast);
        }
    SetNoiseRandomState(saved);
}

TEST(GradientRender, TurnedShapeMapsTheFrame)
{
    // A shape turned by 90 degrees: the linear gradient follows the frame, so in the bitmap of
    // the turned bounds it runs vertically.
    GradientParams g = TwoStops(0, 100);
    const DRect frame{0, 0, 100, 100};
    const Bitmap b = Render(g, 64, 90, frame, frame);
    EXPECT_EQ(b.At(0, 30), b.At(63, 30));
    EXPECT_NE(b.At(30, 5), b.At(30, 58));
}

} // namespace

namespace {

// Dash pieces along a path: start and end as distances from the path's beginning.
struct DashRun {
    double from, to;
    bool drawn;
};

std::vector<DashRun> WalkPath(int kind, double width, const std::vector<DPoint>& path)
{
    DashState st;
    st.Reset(kind);
    std::vector<DashRun> runs;
    double base = 0;
    for (size_t k = 0; k + 1 < path.size(); ++k) {
        const DPoint a = path[k];
        WalkDashSegment(st, width, a.x, a.y, path[k + 1].x, path[k + 1].y, [&](const DashPiece& p) {
            runs.push_back({base + std::hypot(p.x0 - a.x, p.y0 - a.y),
                            base + std::hypot(p.x1 - a.x, p.y1 - a.y), p.drawn});
        });
        base += std::hypot(path[k + 1].x - a.x, path[k + 1].y - a.y);
    }
    return runs;
}

TEST(DashWalk, PiecesPerKindAndWidth)
{
    struct Case {
        const char* name;
        int kind;
        double width;
        std::vector<DPoint> path;
        std::vector<DashRun> expected;
    } cases[] = {
        // Width 2, dash: drawn 3*2-2 = 4, gaps 1*2+2 = 4.
        {"dash w2",
         3,
         2.0,
         {{0, 0}, {20, 0}},
         {{0, 4, true}, {4, 8, false}, {8, 12, true}, {12, 16, false}, {16, 20, true}}},
        // Width 2, dot: drawn pieces of length 0 every 4 units.
        {"dot w2",
         2,
         2.0,
         {{0, 0}, {0, 9}},
         {{0, 0, true}, {0, 4, false}, {4, 4, true}, {4, 8, false}, {8, 8, true}, {8, 9, false}}},
        // Width 1 (not above 1): the table lengths themselves.
        {"dash-dot-dot w1",
         5,
         1.0,
         {{0, 0}, {10, 0}},
         {{0, 3, true},
          {3, 4, false},
          {4, 5, true},
          {5, 6, false},
          {6, 7, true},
          {7, 8, false},
          {8, 10, true}}},
        // A slanted segment (3-4-5) measures along its length.
        {"dash-dot slanted",
         4,
         1.0,
         {{0, 0}, {6, 8}},
         {{0, 3, true}, {3, 4, false}, {4, 5, true}, {5, 6, false}, {6, 9, true}, {9, 10, false}}},
        // The pattern runs on across a corner.
        {"dash corner",
         3,
         2.0,
         {{0, 0}, {6, 0}, {6, 10}},
         {{0, 4, true}, {4, 6, false}, {6, 8, false}, {8, 12, true}, {12, 16, false}}},
    };
    for (const auto& c : cases) {
        const std::vector<DashRun> runs = WalkPath(c.kind, c.width, c.path);
        ASSERT_EQ(runs.size(), c.expected.size()) << c.name;
        for (size_t k = 0; k < runs.size(); ++k) {
            EXPECT_NEAR(runs[k].from, c.expected[k].from, 1e-9) << c.name << " piece " << k;
            EXPECT_NEAR(runs[k].to, c.expected[k].to, 1e-9) << c.name << " piece " << k;
            EXPECT_EQ(runs[k].drawn, c.expected[k].drawn) << c.name << " piece " << k;
        }
    }
}

TEST(DashWalk, ZeroLengthAndNotANumberEmitNothing)
{
    DashState st;
    st.Reset(3);
    int pieces = 0;
    WalkDashSegment(st, 2.0, 5, 5, 5, 5, [&](const DashPiece&) { ++pieces; });
    WalkDashSegment(st, 2.0, 0, 0, NAN, 3, [&](const DashPiece&) { ++pieces; });
    WalkDashSegment(st, NAN, 0, 0, 10, 3, [&](const DashPiece&) { ++pieces; });
    EXPECT_EQ(pieces, 0);
}

// --- arrowheads ------------------------------------------------------------------------------

TEST(ArrowHead, OpenHeadAndZeroDirection)
{
    // Tip (50, 50), line running off to the right, length 10, opening 30 degrees:
    // wings at (60, 50 -/+ 10 tan 15).
    const ArrowHeadShape s = ComputeArrowHead(50, 50, 100, 0, 0, 0.0, 10, 30);
    ASSERT_EQ(s.type, ArrowHeadShape::Strokes);
    EXPECT_EQ(s.pts[0], (POINT{60, 47}));
    EXPECT_EQ(s.pts[1], (POINT{50, 50}));
    EXPECT_EQ(s.pts[2], (POINT{60, 53}));
    EXPECT_EQ(s.penWidth, 1);
    // Direction (0, 0) is taken as pointing right, for every head kind; unknown kinds are open.
    for (int kind : {0, 1, 2, 3, 7}) {
        const ArrowHeadShape a = ComputeArrowHead(50, 50, 0, 0, kind, 1.0, 10, 30);
        const ArrowHeadShape b = ComputeArrowHead(50, 50, 7, 0, kind, 1.0, 10, 30);
        EXPECT_EQ(a.type, b.type) << kind;
        for (int k = 0; k < a.count; ++k)
            EXPECT_EQ(a.pts[k], b.pts[k]) << kind;
        EXPECT_EQ(a.circle, b.circle) << kind;
    }
    EXPECT_EQ(ComputeArrowHead(50, 50, 0, 0, 7, 1.0, 10, 30).type, ArrowHeadShape::Strokes);
    // Pointing up the wings lie below the tip.
    const ArrowHeadShape up = ComputeArrowHead(50, 50, 0, 30, 0, 0.0, 10, 30);
    EXPECT_EQ(up.pts[0], (POINT{53, 60}));
    EXPECT_EQ(up.pts[2], (POINT{47, 60}));
}

TEST(ArrowHead, AnglesAreClamped)
{
    struct Case {
        double angle, drawnAs;
    } cases[] = {{0, 1}, {-20, 1}, {85, 80}, {180, 80}};
    for (const auto& c : cases)
        for (int kind : {0, 1, 2}) {
            const ArrowHeadShape a = ComputeArrowHead(100, 100, 40, -30, kind, 3.0, 40, c.angle);
            const ArrowHeadShape b = ComputeArrowHead(100, 100, 40, -30, kind, 3.0, 40, c.drawnAs);
            for (int k = 0; k < a.count; ++k)
                EXPECT_EQ(a.pts[k], b.pts[k]) << c.angle << " kind " << kind;
        }
    // 80 degrees: half-width 40 tan 40 = 33.6 at 40 from the tip.
    const ArrowHeadShape wide = ComputeArrowHead(0, 0, 1, 0, 0, 0.0, 40, 85);
    EXPECT_EQ(wide.pts[0], (POINT{40, -34}));
    EXPECT_EQ(wide.pts[2], (POINT{40, 34}));
}

TEST(ArrowHead, FilledTriangleNotchAndCircle)
{
    // Width 1: h = 1, the head is one unit longer (11) and shrunk by h on its sides.
    const ArrowHeadShape t = ComputeArrowHead(50, 50, 100, 0, 1, 1.0, 10, 30);
    ASSERT_EQ(t.type, ArrowHeadShape::Polygon);
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.pts[0].x, 61); // both base corners on the base line x = 61
    EXPECT_EQ(t.pts[2].x, 61);
    EXPECT_LT(t.pts[0].y, 50);
    EXPECT_GT(t.pts[2].y, 50);
    EXPECT_NEAR(t.pts[0].y + t.pts[2].y, 101, 1); // about symmetric (corners rounded with +0.5)
    EXPECT_LT(t.pts[1].x, 52); // the sides meet near the tip (their rounded ends decide where)
    EXPECT_GT(t.pts[1].x, 40);
    EXPECT_NEAR(t.pts[1].y, 50, 1);

    const ArrowHeadShape n = ComputeArrowHead(50, 50, 100, 0, 2, 1.0, 10, 30);
    ASSERT_EQ(n.count, 4);
    EXPECT_EQ(n.pts[3], (POINT{56, 50})); // ((50 + 61 + 1) / 2, (50 + 50 + 1) / 2) truncated

    // Circle: diameter equal to the arrow length, centred on the tip.
    const ArrowHeadShape c = ComputeArrowHead(50.7, 50.2, 3, 4, 3, 2.9, 10, 30);
    ASSERT_EQ(c.type, ArrowHeadShape::Circle);
    EXPECT_EQ(c.circle, (RECT{45, 45, 55, 55}));
    EXPECT_EQ(c.penWidth, 2);
}

} // namespace
