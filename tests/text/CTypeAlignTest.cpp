// The text-on-curve engine: the curves of the shapes, spacing along them, positions and angles
// of the characters on a line, a circle, an arc and a wave, the minimum sizes, scaling, the
// stored block and renders of a few curves.
#include "ArtTestSupport.h"

#include "graphics/CArchiveException.h"
#include "text/CArtShared.h"
#include "text/CTypeAlign.h"

#include <cmath>
#include <numbers>

using namespace arttest;

namespace {

constexpr double kPi = std::numbers::pi;

// An engine for shape with n characters of the given advances, all 10 units high (scale 720
// and size 10 give a font height of 10), extent W x H.
CTypeAlign Engine(int shape, std::initializer_list<int> advances, int W, int H = 10)
{
    CTypeAlign e;
    e.m_dScale = 720.0;
    ArtTextSettings& s = e.m_settings;
    s = DefaultArtTextSettings();
    s.SetText(std::string(advances.size(), 'A'));
    s.size10pt = 10;
    s.shapeIndex = WORD(shape);
    s.extentCx = W;
    s.extentCy = H;
    int i = 0;
    for (int a : advances)
        s.advances[i++] = std::int16_t(a);
    e.MakeCurve();
    return e;
}

// A glyph angle as a signed turn in (-pi, pi].
double Signed(double a)
{
    a = std::remainder(a, 2 * kPi);
    return a == -kPi ? kPi : a;
}

} // namespace

TEST(CTypeAlign, StraightLineSpacing)
{
    CTypeAlign e = Engine(4, {10, 20, 10}, 40, 12);
    const CTypeAlign::Placement p = e.Place();
    EXPECT_DOUBLE_EQ(p.length, 40.0);
    EXPECT_DOUBLE_EQ(p.gap, 0.0);
    const double want[3] = {5, 20, 35};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(p.positions[i], want[i]);
        EXPECT_EQ(p.points[i], (DPoint{want[i], 12.0}));
        EXPECT_DOUBLE_EQ(Signed(e.GlyphAngle(p.tangents[i])), 0.0);
    }
    // A curve shorter than the text: negative gaps, the characters overlap.
    CTypeAlign tight = Engine(4, {10, 20, 10}, 20);
    EXPECT_DOUBLE_EQ(tight.Place().gap, -10.0);
    // One character on an open curve sits at half its width.
    EXPECT_DOUBLE_EQ(Engine(4, {16}, 40).Place().positions[0], 8.0);
}

TEST(CTypeAlign, AroundACircleFromItsLowestPoint)
{
    CTypeAlign e = Engine(2, {10, 10, 10, 10}, 100);
    const double R = 100 * 0.15915494309189535;
    EXPECT_NEAR(e.m_arcBox.Width(), 2 * R, 1e-12);
    const CTypeAlign::Placement p = e.Place();
    // (The box's sides differ in the last bits, so the length is summed over chords.)
    EXPECT_NEAR(p.length, 100.0, 0.01);
    EXPECT_NEAR(p.gap, 15.0, 0.01);
    const DPoint centre = e.m_arcBox.Center();
    const double want[4] = {12.5, 37.5, 62.5, 87.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.positions[i], want[i], 0.01);
        // Clockwise on the screen from the bottom: first to the left and up.
        const double theta = 1.5 * kPi - p.positions[i] / R;
        EXPECT_NEAR(p.points[i].x, centre.x + R * std::cos(theta), 1e-9);
        EXPECT_NEAR(p.points[i].y, centre.y - R * std::sin(theta), 1e-9);
    }
    EXPECT_LT(p.points[0].x, centre.x);
    // The glyph tops point away from the centre: upside down at the bottom, turned back by the
    // arc walked so far.
    EXPECT_NEAR(Signed(e.GlyphAngle(p.tangents[0])), kPi - p.positions[0] / R, 1e-9);
    EXPECT_NEAR(Signed(e.GlyphAngle(p.tangents[2])), Signed(kPi - p.positions[2] / R), 1e-9);
}

TEST(CTypeAlign, OverTheTopOfACircle)
{
    CTypeAlign e = Engine(0, {10, 10, 10}, 60);
    const CTypeAlign::Placement p = e.Place();
    EXPECT_NEAR(p.length, 60.0, 1e-9); // an arc of 2 radians of radius W / 2
    // The middle character is at the top and upright; the outer ones lean outwards.
    EXPECT_NEAR(Signed(e.GlyphAngle(p.tangents[1])), 0.0, 1e-9);
    EXPECT_NEAR(p.points[1].x, 30.0, 1e-9);
    EXPECT_NEAR(p.points[1].y, 10.0, 1e-9);
    EXPECT_GT(Signed(e.GlyphAngle(p.tangents[0])), 0.5);
    EXPECT_LT(Signed(e.GlyphAngle(p.tangents[2])), -0.5);

    // Under a circle the first character starts at the lower left.
    CTypeAlign under = Engine(1, {10, 10, 10}, 60);
    const CTypeAlign::Placement q = under.Place();
    EXPECT_LT(q.points[0].x, 20.0);
    EXPECT_NEAR(q.points[1].y, 10.0, 1e-9);
    EXPECT_NEAR(Signed(under.GlyphAngle(q.tangents[1])), 0.0, 1e-9);

    // Scaled to an ellipse the placement walks it and stays on it.
    e.m_arcBox = {e.m_arcBox.left * 2, e.m_arcBox.top, e.m_arcBox.right * 2, e.m_arcBox.bottom};
    e.m_arcStart.x *= 2;
    e.m_arcEnd.x *= 2;
    const CTypeAlign::Placement r = e.Place();
    const DPoint c = e.m_arcBox.Center();
    const double a = e.m_arcBox.Width() / 2, b = e.m_arcBox.Height() / 2;
    for (const DPoint& pt : r.points) {
        const double k = std::pow((pt.x - c.x) / a, 2) + std::pow((pt.y - c.y) / b, 2);
        EXPECT_NEAR(k, 1.0, 1e-6);
    }
    EXPECT_GT(r.length, 60.0);
}

TEST(CTypeAlign, WaveAnglesAndUprightCharacters)
{
    CTypeAlign e = Engine(7, {10, 10, 10, 10, 10}, 200);
    const CTypeAlign::Placement p = e.Place();
    // The wave first dips (down on the screen: a clockwise angle), rises in the middle, dips again.
    EXPECT_LT(Signed(e.GlyphAngle(p.tangents[0])), 0.0);
    EXPECT_GT(Signed(e.GlyphAngle(p.tangents[2])), 0.0);
    EXPECT_LT(Signed(e.GlyphAngle(p.tangents[4])), 0.0);
    EXPECT_NEAR(p.points[0].x, 5.0, 1.5);
    EXPECT_GT(p.points[4].x, 190.0);
    e.m_settings.uprightChars = 1;
    for (const DPoint& t : p.tangents)
        EXPECT_EQ(Signed(e.GlyphAngle(t)), 0.0);
    // Shapes without a curve place nothing.
    CTypeAlign none = Engine(12, {10, 10}, 40);
    EXPECT_TRUE(none.Place().points.empty());
}

TEST(CTypeAlign, MinimumSizes)
{
    struct Case {
        int shape;
        DPoint size;
    };
    // Advances 10 and 30, font height 10.
    const Case cases[] = {{0, {15, 15}}, {1, {15, 15}}, {5, {15, 15}}, {2, {20, 20}},
                          {3, {20, 20}}, {4, {45, 10}}, {8, {45, 15}}, {9, {45, 15}}};
    for (const Case& c : cases) {
        CTypeAlign e = Engine(c.shape, {10, 30}, 40);
        EXPECT_EQ(e.MinimumSize(nullptr, e.m_settings, 0), c.size) << "shape " << c.shape;
    }
}

TEST(CTypeAlign, ScalingWithTheFontReachesTheTarget)
{
    Canvas canvas(10, 10);
    ArtTextSettings s = Sample("Curve", 200);
    s.shapeIndex = 6;
    CArtShared(96.0).GetGlyphMetrics(canvas.dc, s);
    CTypeAlign e;
    e.ResetLayout(canvas.dc, s, 96.0);
    const DPoint before = e.m_textSize;
    e.Scale(canvas.dc, 1.5, 1.5, before.x * 1.5, before.y * 1.5, 1, 0);
    // 300 after the first pass; the second brings the laid-out size to the target.
    EXPECT_NEAR(e.m_settings.size10pt, 300, 45);
    EXPECT_NEAR(e.m_textSize.x / (before.x * 1.5), 1.0, 0.1);
    e.Scale(canvas.dc, 1000, 1000, 1e6, 1e6, 1, 1);
    EXPECT_EQ(e.m_settings.size10pt, 9990);
}

TEST(CTypeAlign, StoredBlockByCurveForm)
{
    Canvas canvas(10, 10);
    struct Case {
        int shape;
        int extrude;
        int size;
    };
    const Case cases[] = {{4, 0, 75 + 668 + 32},
                          {4, 1, 75 + 668 + 32 + 42},
                          {0, 0, 75 + 668 + 64},
                          {6, 0, 75 + 668 + 64}};
    for (const Case& c : cases) {
        CTypeAlign e = Engine(c.shape, {10, 10}, 40);
        e.m_settings.extrude = DWORD(c.extrude);
        e.Layout(canvas.dc);
        e.m_dAngle = c.extrude ? 15.0 : 0.0;
        const QByteArray bytes = Stored([&](CArchive& ar) { e.Serialize(ar); });
        EXPECT_EQ(bytes.size(), c.size) << "shape " << c.shape;
        CTypeAlign back;
        Loaded(bytes, [&](CArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(back.m_wCurveForm, e.m_wCurveForm);
        EXPECT_EQ(back.m_arcBox, e.m_arcBox);
        EXPECT_EQ(back.m_lineEnd, e.m_lineEnd);
        EXPECT_EQ(back.m_bezier[2], e.m_bezier[2]);
        EXPECT_EQ(back.m_textSize, e.m_textSize);
        EXPECT_EQ(back.m_dAngle, e.m_dAngle);
        EXPECT_THROW(
            Loaded(bytes.left(bytes.size() - 1), [&](CArchive& ar) { back.Serialize(ar); }),
            CArchiveException);
    }
}

namespace {

struct RenderCase {
    int shape;
    int extrude;
    double angle;
    WORD flags;
    const char* file;
    int horizontal = 1;
};

const RenderCase kRenderCases[] = {
    {0, 0, 0.0, 0, "curve_arc_over.png"},  {5, 0, 0.0, 0, "curve_arch_vertical.png", 0},
    {2, 0, 0.0, 0, "curve_circle.png"},    {6, 0, 0.0, 0, "curve_wave.png"},
    {8, 1, 0.0, 0, "curve_rising_3d.png"}, {1, 0, 30.0, 1, "curve_arc_under_turned.png"},
};

QImage Render(const RenderCase& c, Fault fault = Fault::None, int leftOut = 0)
{
    Canvas canvas(260, 260);
    const int shape = fault == Fault::Unshaped ? 4 : c.shape; // 4: a straight base line
    const ArtTextSettings s =
        CaseSettings(canvas.dc, shape, c.extrude, c.horizontal, 0x00206000, fault, leftOut);
    CTypeAlign e;
    e.ResetLayout(canvas.dc, s, 96.0);
    const DPoint size = e.m_textSize;
    const DPoint centre{10 + size.x / 2, 10 + size.y / 2};
    const WORD flags = fault == Fault::Mirrored ? WORD(c.flags ^ 1) : c.flags;
    EXPECT_EQ(e.Draw(canvas.dc, 10, 10, c.angle, flags, centre, 0), 1) << c.file;
    return canvas.image;
}

} // namespace

TEST(CTypeAlign, RendersMatchTheirReferences)
{
    for (const RenderCase& c : kRenderCases)
        ExpectRenderMatches([&](Fault f, int i) { return Render(c, f, i); }, c.file);
}

// The comparison sees a wrong shape: each reference rejects a render with any one character
// left out, one without its shape and a mirrored one.
TEST(CTypeAlign, ReferencesRejectWrongRenders)
{
    for (const RenderCase& c : kRenderCases)
        ExpectWrongRendersRejected([&](Fault f, int i) { return Render(c, f, i); }, c.file, 5);
}
