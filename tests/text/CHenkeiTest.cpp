// The deformation engine: the presets and the envelope they give, the cell curves that bound
// each character, the mapped outlines, the stored block, and renders of a few envelopes.
#include "ArtTestSupport.h"

#include "graphics/CArchiveException.h"
#include "text/ArtCurveMath.h"
#include "text/CArtShared.h"
#include "text/CArtTextRenderer.h"
#include "text/CHenkei.h"

#include <cmath>

using namespace arttest;

namespace {

void ExpectPoints(const DPoint* got, std::initializer_list<DPoint> want)
{
    int i = 0;
    for (const DPoint& p : want) {
        EXPECT_NEAR(got[i].x, p.x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, p.y, 1e-9) << "point " << i;
        ++i;
    }
}

ArtTextSettings WithExtent(int shape, int cx, int cy)
{
    ArtTextSettings s = Sample();
    s.engineMode = 1;
    s.shapeIndex = WORD(shape);
    s.extentCx = cx;
    s.extentCy = cy;
    return s;
}

DPoint At(const DPoint c[4], double t)
{
    const double x[4] = {c[0].x, c[1].x, c[2].x, c[3].x};
    const double y[4] = {c[0].y, c[1].y, c[2].y, c[3].y};
    return {BezierValue(x, t), BezierValue(y, t)};
}

} // namespace

TEST(CHenkei, PresetLayoutScaleAndReplace)
{
    Canvas canvas(10, 10);
    CHenkei h;
    h.ResetLayout(canvas.dc, WithExtent(0, 200, 50), 254.0);
    ExpectPoints(h.m_edgeA, {{0, 0}, {50, 0}, {150, 0}, {200, 0}});
    ExpectPoints(h.m_edgeB, {{-50, 50}, {0, 50}, {200, 50}, {250, 50}});
    EXPECT_EQ(h.m_envelopeSize, (DPoint{300, 50}));
    EXPECT_EQ(h.m_envelopeOffset, (DPoint{50, 0}));
    EXPECT_EQ(h.m_textSize, h.m_envelopeSize);

    // Another preset fills the current envelope box.
    h.UpdateLayout(canvas.dc, WithExtent(2, 200, 50));
    ExpectPoints(h.m_edgeA, {{0, 0}, {99, 13.2}, {201, 13.2}, {300, 0}});
    ExpectPoints(h.m_edgeB, {{0, 40}, {99, 53.2}, {201, 53.2}, {300, 40}});

    // A scaled envelope survives an update that keeps the preset.
    h.ScaleEnvelope(canvas.dc, 2.0, 0.5);
    const DPoint scaledA3 = h.m_edgeA[3];
    EXPECT_EQ(scaledA3, (DPoint{600, 0}));
    h.UpdateLayout(canvas.dc, WithExtent(2, 10, 10));
    EXPECT_EQ(h.m_edgeA[3], scaledA3);

    // An empty text gives nothing; a shape without a preset keeps the edges.
    CHenkei empty;
    empty.ResetLayout(canvas.dc, WithExtent(4, 0, 0), 254.0);
    EXPECT_EQ(empty.m_envelopeSize, (DPoint{}));
    EXPECT_EQ(empty.m_edgeB[3], (DPoint{}));
    h.m_settings.shapeIndex = 31;
    h.LoadPreset(100, 100, 1000, 1000);
    EXPECT_EQ(h.m_edgeA[3], scaledA3);
    EXPECT_EQ(CHenkei::GetPreset(31), nullptr);
    EXPECT_NE(CHenkei::GetPreset(30), nullptr);
}

// A text that runs from one edge to the other (a horizontal text between the side edges of
// presets 3, 5 and 7, a vertical text between a top and a bottom edge) bends by its thickness
// across, not by its length: a long text would otherwise bend every character into a ">".
TEST(CHenkei, EdgesTheTextRunsBetweenBendByItsThickness)
{
    Canvas canvas(10, 10);
    struct Case {
        int shape;
        int upright;
        int horizontal;
        int cx, cy;
    };
    const Case cases[] = {{3, 1, 1, 400, 50},
                          {5, 1, 1, 400, 50},
                          {7, 1, 1, 400, 50},
                          {13, 0, 0, 50, 400},
                          {8, 0, 0, 50, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.shape);
        ArtTextSettings s = WithExtent(c.shape, c.cx, c.cy);
        s.uprightChars = BYTE(c.upright);
        s.horizontal = BYTE(c.horizontal);
        CHenkei h;
        h.ResetLayout(canvas.dc, s, 254.0);
        const bool across = c.horizontal != 0;
        const double thickness = across ? c.cy : c.cx, length = across ? c.cx : c.cy;
        // The bend of each edge off its chord, along the text.
        const auto bend = [&](const DPoint e[4]) {
            double most = 0;
            for (double t = 0; t <= 1.0; t += 0.05) {
                const DPoint p = At(e, t);
                const double chord =
                    across ? e[0].x + t * (e[3].x - e[0].x) : e[0].y + t * (e[3].y - e[0].y);
                most = std::max(most, std::abs((across ? p.x : p.y) - chord));
            }
            return most;
        };
        EXPECT_GT(bend(h.m_edgeB), 0.05 * thickness);
        EXPECT_LT(bend(h.m_edgeB), 0.4 * thickness);
        // The chords keep the text's length between the edges.
        const double gap =
            across ? h.m_edgeB[0].x - h.m_edgeA[0].x : h.m_edgeB[0].y - h.m_edgeA[0].y;
        EXPECT_NEAR(gap, length, 0.2 * length);

        // Resizing along keeps the bend; resizing across scales it.
        const double before = bend(h.m_edgeB);
        const DPoint box0 = h.m_envelopeSize;
        h.ScaleEnvelope(canvas.dc, across ? 2.0 : 1.0, across ? 1.0 : 2.0);
        EXPECT_NEAR(bend(h.m_edgeB), before, 1e-6);
        EXPECT_NEAR(h.m_envelopeSize.x, box0.x * (across ? 2 : 1), 0.01 * box0.x);
        EXPECT_NEAR(h.m_envelopeSize.y, box0.y * (across ? 1 : 2), 0.01 * box0.y);
        h.ScaleEnvelope(canvas.dc, across ? 1.0 : 3.0, across ? 3.0 : 1.0);
        EXPECT_NEAR(bend(h.m_edgeB), 3 * before, 1e-6);

        // Choosing the preset again fits it into the current box.
        const DPoint box = h.m_envelopeSize;
        h.m_settings.shapeIndex = 0;
        h.UpdateLayout(canvas.dc, h.m_settings);
        CHenkei again;
        again.CopyFrom(h);
        again.m_settings = h.m_settings;
        again.UpdateLayout(canvas.dc, s);
        EXPECT_NEAR(again.m_envelopeSize.x, h.m_envelopeSize.x, 0.1 * box.x);
        EXPECT_NEAR(again.m_envelopeSize.y, h.m_envelopeSize.y, 0.1 * box.y);
    }
}

// The cell of the whole span and band is the whole envelope: for every preset, either pairing of
// the edges, the four corners of the unit square land on the ends of the two edges, and the
// middle of the cell on the middle between the edges' middles.
TEST(CHenkei, UnitSquareMapsOntoTheEnvelopeOfEveryPreset)
{
    Canvas canvas(10, 10);
    for (int shape = 0; shape < CHenkei::kPresetCount; ++shape) {
        for (int upright = 0; upright < 2; ++upright) {
            CHenkei h;
            ArtTextSettings s = WithExtent(shape, 100, 100);
            s.uprightChars = BYTE(upright);
            h.ResetLayout(canvas.dc, s, 254.0);
            DPoint c[4], d[4];
            h.CellCurves(0, 1, 0, 1, c, d);
            SCOPED_TRACE(testing::Message() << "preset " << shape << " upright " << upright);
            // The full cell is the envelope itself.
            ExpectPoints(c, {h.m_edgeA[0], h.m_edgeA[1], h.m_edgeA[2], h.m_edgeA[3]});
            ExpectPoints(d, {h.m_edgeB[0], h.m_edgeB[1], h.m_edgeB[2], h.m_edgeB[3]});
            // A half cell: its curves pass the edges' points at a quarter and three quarters.
            DPoint c2[4], d2[4];
            h.CellCurves(0.5, 1.0, 0.0, 0.5, c2, d2);
            if (upright == 0) {
                // Along the edges: the piece of A from 0.5 to 1, a quarter of the way to B.
                const DPoint a = At(h.m_edgeA, 0.75), b = At(h.m_edgeB, 0.75);
                EXPECT_NEAR(At(c2, 0.5).x, a.x, 1e-6);
                EXPECT_NEAR(At(c2, 0.5).y, a.y, 1e-6);
                EXPECT_NEAR(At(d2, 0.5).x, (a.x + b.x) / 2, 1e-6);
                EXPECT_NEAR(At(d2, 0.5).y, (a.y + b.y) / 2, 1e-6);
            } else {
                // Across the edges: the curve halfway between A and B, its first half.
                DPoint e0[4];
                for (int i = 0; i < 4; ++i)
                    e0[i] = {(h.m_edgeA[i].x + h.m_edgeB[i].x) / 2,
                             (h.m_edgeA[i].y + h.m_edgeB[i].y) / 2};
                EXPECT_NEAR(At(c2, 0.5).x, At(e0, 0.25).x, 1e-6);
                EXPECT_NEAR(At(c2, 0.5).y, At(e0, 0.25).y, 1e-6);
                EXPECT_NEAR(At(d2, 1.0).x, At(h.m_edgeB, 0.5).x, 1e-6);
                EXPECT_NEAR(At(d2, 1.0).y, At(h.m_edgeB, 0.5).y, 1e-6);
            }
        }
    }
}

TEST(CHenkei, SubCurveKeepsTheCurve)
{
    const double p[4] = {0, 30, 90, 100};
    double out[4];
    CHenkei::SubCurve(p, 0.0, 1.0, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], p[i], 1e-12);
    CHenkei::SubCurve(p, 0.25, 0.75, out);
    EXPECT_NEAR(out[0], BezierValue(p, 0.25), 1e-12);
    EXPECT_NEAR(out[1], BezierValue(p, 0.25) + 0.5 / 3 * BezierDerivative(p, 0.25), 1e-12);
    EXPECT_NEAR(out[2], BezierValue(p, 0.75) - 0.5 / 3 * BezierDerivative(p, 0.75), 1e-12);
    // The piece is the same cubic: its middle is the original's at 0.5.
    EXPECT_NEAR(BezierValue(out, 0.5), BezierValue(p, 0.5), 1e-9);
}

TEST(CHenkei, MappedOutlinesStayInTheEnvelope)
{
    Canvas canvas(400, 200);
    ArtTextSettings s = Sample(" AB", 300);
    s.engineMode = 1;
    s.shapeIndex = 8;
    CArtShared(96.0).GetGlyphMetrics(canvas.dc, s);
    CHenkei h;
    h.ResetLayout(canvas.dc, s, 96.0);
    h.m_drawOrigin = {h.m_envelopeOffset.x + 10, h.m_envelopeOffset.y + 10};
    ArtGlyphOutlines out;
    DRect bounds;
    ASSERT_TRUE(h.BuildOutlines(canvas.dc, out, bounds));
    ASSERT_EQ(h.m_charContours.size(), 3u);
    EXPECT_EQ(h.m_charContours[0], 0); // the space keeps its advance
    EXPECT_GT(h.m_charContours[1], 0);
    EXPECT_GT(h.m_charContours[2], 0);
    // Each contour is a poly-Bezier list.
    for (int n : out.contourSizes)
        EXPECT_EQ((n - 1) % 3, 0);
    // The glyphs stay within the envelope placed at (10, 10) (a little slack for the glyph box).
    EXPECT_GE(bounds.left, 10 - 2);
    EXPECT_GE(bounds.top, 10 - 2);
    EXPECT_LE(bounds.right, 10 + h.m_envelopeSize.x + 2);
    EXPECT_LE(bounds.bottom, 10 + h.m_envelopeSize.y + 2);
    // "A" sits after the space: it starts right of a third of the text.
    const DPoint firstA = out.points[0];
    EXPECT_GT(firstA.x, 10 + h.m_envelopeSize.x * 0.2);
}

TEST(CHenkei, StoredBlockRoundTripAndDamage)
{
    Canvas canvas(10, 10);
    CHenkei h;
    ArtTextSettings s = WithExtent(30, 120, 40);
    h.ResetLayout(canvas.dc, s, 254.0);
    h.m_wFlipBits = 1;
    h.m_dAngle = 30.0;
    QByteArray flat = Stored([&](CArchive& ar) { h.Serialize(ar); });
    EXPECT_EQ(flat.size(), 878);
    CHenkei back;
    Loaded(flat, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_settings.shapeIndex, 30);
    EXPECT_EQ(back.m_dAngle, 30.0);
    EXPECT_EQ(back.m_wFlipBits, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.m_edgeA[i], h.m_edgeA[i]);
        EXPECT_EQ(back.m_edgeB[i], h.m_edgeB[i]);
    }
    EXPECT_EQ(back.m_textSize, h.m_textSize);

    // With extrusion the box and offset follow the edges.
    h.m_settings.extrude = 1;
    h.MeasureEnvelope(canvas.dc);
    const QByteArray body = Stored([&](CArchive& ar) { h.Serialize(ar); });
    EXPECT_EQ(body.size(), 910);
    Loaded(body, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_extrudeSize, h.m_extrudeSize);
    EXPECT_EQ(back.m_extrudeOffset, h.m_extrudeOffset);

    // Documents of version 0x400 hold the 660-byte settings.
    QByteArray old = flat.left(82 + 194);
    old += QByteArray(4, '\0');
    old += flat.mid(82 + 206);
    ASSERT_EQ(old.size(), 870);
    CHenkei fromOld;
    Loaded(
        old, [&](CArchive& ar) { fromOld.Serialize(ar); }, 0x400);
    EXPECT_EQ(fromOld.m_settings.shapeIndex, 30);
    EXPECT_EQ(fromOld.m_edgeB[3], h.m_edgeB[3]);

    // A cut block is an archive error; a not-a-number angle or scale is not kept.
    EXPECT_THROW(Loaded(flat.left(800), [&](CArchive& ar) { back.Serialize(ar); }),
                 CArchiveException);
    QByteArray nan = flat;
    const double bad = std::nan("");
    std::memcpy(nan.data() + 74, &bad, 8);
    std::memcpy(nan.data(), &bad, 8);
    Loaded(nan, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_dAngle, 0.0);
    EXPECT_EQ(back.m_dScale, 254.0);
}

TEST(CHenkei, ExtrudedTextWithTooManyContoursIsNotDrawn)
{
    // This character has 23 contours: 13 of them make 299, 14 make 322.
    for (int count : {13, 14}) {
        Canvas canvas(300, 100);
        std::string many;
        for (int i = 0; i < count; ++i)
            many += "驫";
        ArtTextSettings s = Sample(many.c_str(), 100);
        s.engineMode = 1;
        s.extrude = 1;
        CArtShared(96.0).GetGlyphMetrics(canvas.dc, s);
        CHenkei h;
        h.ResetLayout(canvas.dc, s, 96.0);
        EXPECT_EQ(h.Draw(canvas.dc, 0, 0, 0, 0, {150, 50}, 0), count == 13 ? 1 : 0);
        if (count == 14) {
            EXPECT_EQ(CountNonWhite(canvas.image), 0);
        }
    }
}

namespace {

struct RenderCase {
    int shape;
    int upright;
    int extrude;
    double angle;
    const char* file;
    int horizontal = 1;
};

// Renders of an arch, a wave and a left-right envelope with upright characters, the arch
// extruded, a vertical text in a bulging envelope and a slant turned.
const RenderCase kRenderCases[] = {
    {8, 0, 0, 0.0, "henkei_bulge.png"},   {13, 0, 0, 0.0, "henkei_vertical.png", 0},
    {6, 0, 0, 0.0, "henkei_wave.png"},    {3, 1, 0, 0.0, "henkei_sides.png"},
    {2, 0, 1, 0.0, "henkei_arch_3d.png"}, {0, 0, 0, 20.0, "henkei_slant_turned.png"},
};

QImage Render(const RenderCase& c, Fault fault = Fault::None, int leftOut = 0)
{
    Canvas canvas(260, 280);
    ArtTextSettings s =
        CaseSettings(canvas.dc, c.shape, c.extrude, c.horizontal, 0x00802000, fault, leftOut);
    s.engineMode = 1;
    s.uprightChars = BYTE(c.upright);
    s.rotateX = c.extrude ? 20.0 : 0.0;
    CHenkei h;
    h.ResetLayout(canvas.dc, s, 96.0);
    if (fault == Fault::Unshaped) {
        const double l = -h.m_envelopeOffset.x, t = -h.m_envelopeOffset.y;
        const double w = h.m_envelopeSize.x, ht = h.m_envelopeSize.y;
        for (int i = 0; i < 4; ++i) {
            h.m_edgeA[i] = {l + w * i / 3, t};
            h.m_edgeB[i] = {l + w * i / 3, t + ht};
        }
        h.MeasureEnvelope(canvas.dc);
    }
    const DPoint size = h.m_textSize;
    const DPoint centre{10 + size.x / 2, 10 + size.y / 2};
    EXPECT_EQ(h.Draw(canvas.dc, 10, 10, c.angle, fault == Fault::Mirrored ? 1 : 0, centre, 0), 1)
        << c.file;
    return canvas.image;
}

} // namespace

TEST(CHenkei, RendersMatchTheirReferences)
{
    for (const RenderCase& c : kRenderCases)
        ExpectRenderMatches([&](Fault f, int i) { return Render(c, f, i); }, c.file);
}

// The comparison sees a wrong shape: each reference rejects a render with any one character
// left out, one without its shape and a mirrored one.
TEST(CHenkei, ReferencesRejectWrongRenders)
{
    for (const RenderCase& c : kRenderCases)
        ExpectWrongRendersRejected([&](Fault f, int i) { return Render(c, f, i); }, c.file, 5);
}
