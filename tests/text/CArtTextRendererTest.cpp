// Rendering of art text from its settings: the gradient's turning and mirroring, the DC left as
// it was, and renders of a few settings (solid with outline, hatch, gradient, extruded solid and
// extruded gradient, turned and mirrored) compared with reference pictures in tests/data.
// QUORVI_WRITE_REFERENCES=1 writes the pictures anew.
#include "text/CArtTextRenderer.h"
#include "ArtTestSupport.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CPen.h"
#include "platform/Cp932.h"
#include "text/CArtShared.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <quorvi_paths.h>

namespace {

using arttest::CompareWithReference;

ArtTextSettings Sample()
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText(cp932::FromUtf8("Art名刺"));
    s.size10pt = 300;
    return s;
}

// The settings measured and drawn straight from (10, 10) into a 220 x 90 picture at one unit
// per pixel (96 per inch).
QImage Render(ArtTextSettings s, double angle = 0.0, WORD flags = 0)
{
    QImage image(220, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    CArtShared(96.0).GetGlyphMetrics(dc, s);
    CArtTextRenderer renderer(s, 96.0);
    renderer.m_dAngle = angle;
    renderer.m_wFlags = flags;
    EXPECT_EQ(renderer.DrawStraight(dc, 10, 10), 1);
    return image;
}

int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

TEST(CArtTextRenderer, GradientTurnsAndMirrorsWithTheText)
{
    struct Case {
        const char* name;
        int kind;
        double angle;
        WORD flags;
        double r, sx, sy; // in
        double wantR, wantSx, wantSy;
    };
    // Text bounds (0, 0, 100, 50) turned about their centre (50, 25); region box (0, 0, 100,
    // 100). The gradient's centre (sx, sy) = (100, 0) is the corner (100, 0), which a turn of
    // 90 degrees (counter-clockwise on the screen) carries to (25, -25): clamped to (25, 0).
    const Case cases[] = {
        {"linear, mirrored", 0, 0, 1, 30, 10, 20, 150, 10, 20},
        {"linear, upside down", 0, 0, 2, 30, 10, 20, 330, 10, 20},
        {"linear, turned", 0, 30, 0, 10, 0, 0, -320, 0, 0},
        {"radial, turned", 1, 90, 0, 0, 100, 0, -270, 25, 0},
        {"radial, mirrored", 1, 0, 1, 0, 30, 40, 0, 70, 40},
        {"kind 2, upside down", 2, 0, 2, 0, 30, 40, 0, 30, 60},
        {"kind 3, both", 3, 0, 3, 40, 30, 40, 220, 70, 60},
        {"kind 5, mirrored", 5, 0, 1, 40, 30, 40, 40, 30, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintStyle p;
        p.gradKind = c.kind;
        p.rotation = c.r;
        p.shiftX = c.sx;
        p.shiftY = c.sy;
        CArtTextRenderer::AdjustGradient(p, c.angle, c.flags, {50, 25}, {0, 0, 100, 50},
                                         {0, 0, 100, 100});
        EXPECT_NEAR(p.rotation, c.wantR, 1e-9);
        EXPECT_NEAR(p.shiftX, c.wantSx, 1e-9);
        EXPECT_NEAR(p.shiftY, c.wantSy, 1e-9);
    }
}

TEST(CArtTextRenderer, RendersMatchTheirReferences)
{
    ArtTextSettings solid = Sample();
    solid.fillColor = 0x0000C0;
    solid.outlineKind = 1;
    solid.outlineWidthPt = 1;
    solid.outlineColor = 0x000000;
    const QImage solidImage = Render(solid);
    CompareWithReference(solidImage, "arttext_solid.png");
    EXPECT_GT(CountColour(solidImage, qRgb(0xC0, 0, 0)), 300);

    // Hatch lines over the fill colour between them; nothing outside the glyphs.
    ArtTextSettings hatch = Sample();
    hatch.fillKind = 2;
    hatch.hatchStyle = 4;
    hatch.hatchColor = 0x000000;
    hatch.fillColor = 0x00FFFF;
    const QImage hatchImage = Render(hatch);
    CompareWithReference(hatchImage, "arttext_hatch.png");
    EXPECT_GT(CountColour(hatchImage, qRgb(255, 255, 0)), 200);
    EXPECT_GT(CountColour(hatchImage, qRgb(0, 0, 0)), 50);
    EXPECT_EQ(hatchImage.pixel(5, 5), qRgb(255, 255, 255));

    ArtTextSettings gradient = Sample();
    gradient.fillKind = 3;
    PaintStyle g;
    gradient.GetGradient(g);
    g.stopColor[0] = 0xFF0000; // blue to red
    g.stopColor[1] = 0x0000FF;
    gradient.SetGradient(g);
    const QImage gradientImage = Render(gradient);
    CompareWithReference(gradientImage, "arttext_gradient.png");
    // The gradient covers the glyphs and nothing else: as many pixels as a plain fill.
    ArtTextSettings plain = Sample();
    const int plainPixels = 220 * 90 - CountColour(Render(plain), qRgb(255, 255, 255));
    const int gradientPixels = 220 * 90 - CountColour(gradientImage, qRgb(255, 255, 255));
    EXPECT_NEAR(gradientPixels, plainPixels, plainPixels / 20);

    ArtTextSettings body = Sample();
    body.extrude = 1;
    body.depthMm = 30;
    body.rotateX = 25;
    body.rotateY = -30;
    body.fillColor = 0x00C0FF;
    body.sideColor = 0x804000;
    const QImage bodyImage = Render(body);
    CompareWithReference(bodyImage, "arttext_extruded.png");
    EXPECT_GT(CountColour(bodyImage, qRgb(0xFF, 0xC0, 0)), 300);

    ArtTextSettings turned = gradient;
    turned.extrude = 1;
    turned.depthMm = 20;
    turned.rotateY = 20;
    turned.outlineKind = 1;
    CompareWithReference(Render(turned, 10.0, 1), "arttext_extruded_gradient_turned.png");
}

TEST(CArtTextRenderer, LeavesTheDeviceContextAsItWas)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    CPen pen(PS_SOLID, 3, 0x123456);
    CBrush brush(0x654321);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.SetBkColor(0x0A0B0C);
    dc.SetBkMode(OPAQUE);

    ArtTextSettings s = Sample();
    s.extrude = 1;
    s.fillKind = 2;
    s.fillColor = 0x00FF00;
    CArtTextRenderer ok(s, 96.0);
    ArtGlyphOutlines outlines;
    outlines.AddChar({{{10, 10},
                       {20, 10},
                       {30, 10},
                       {40, 10},
                       {40, 20},
                       {40, 30},
                       {40, 40},
                       {30, 40},
                       {20, 40},
                       {10, 40},
                       {10, 30},
                       {10, 20},
                       {10, 10}}});
    EXPECT_EQ(ok.Draw(dc, outlines, {10, 10, 40, 40}, {}), 1);
    EXPECT_EQ(dc.GetCurrentPen(), &pen);
    EXPECT_EQ(dc.GetCurrentBrush(), &brush);
    EXPECT_EQ(dc.GetBkColor(), 0x0A0B0Cu);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_NE(image.pixel(25, 25), qRgb(255, 255, 255));

    // More than 300 contours: the 3D draw fails and draws nothing, the DC as it was.
    image.fill(Qt::white);
    ArtGlyphOutlines many;
    for (int i = 0; i < 301; ++i)
        many.AddChar({{{10, 10}, {20, 10}, {30, 10}, {40, 40}}});
    CArtTextRenderer failing(s, 96.0);
    EXPECT_EQ(failing.Draw(dc, many, {10, 10, 40, 40}, {}), 0);
    EXPECT_EQ(dc.GetCurrentPen(), &pen);
    EXPECT_EQ(dc.GetCurrentBrush(), &brush);
    EXPECT_EQ(dc.GetBkColor(), 0x0A0B0Cu);
    EXPECT_EQ(CountColour(image, qRgb(255, 255, 255)), 60 * 60);
}

TEST(CArtTextRenderer, StraightLayoutOfBothDirections)
{
    QImage image(10, 10, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    ArtTextSettings s = Sample();
    s.SetText("HIH");
    CArtShared(96.0).GetGlyphMetrics(dc, s);
    ASSERT_GT(s.advances[0], 0);
    struct Case {
        BYTE horizontal;
        double stepX, stepY; // from the first character's outline to the third's
    };
    // 30 point at 96 units per inch: a font height of 40.
    for (const Case& c : {Case{1, double(s.advances[0] + s.advances[1]), 0}, Case{0, 0, 80}}) {
        SCOPED_TRACE(int(c.horizontal));
        s.horizontal = c.horizontal;
        ArtGlyphOutlines out;
        DRect bounds;
        ASSERT_TRUE(CArtTextRenderer::LayOutStraight(dc, s, 96.0, 10, 20, out, bounds));
        ASSERT_EQ(out.charContours.size(), 3u);
        ASSERT_EQ(out.charContours[0], out.charContours[2]);
        // The first and the third character are the same glyph, moved by the step.
        int first = 0;
        for (int i = 0; i < out.charContours[0]; ++i)
            first += out.contourSizes[std::size_t(i)];
        const std::size_t third = out.points.size() - std::size_t(first);
        EXPECT_NEAR(out.points[third].x - out.points[0].x, c.stepX, 1e-9);
        EXPECT_NEAR(out.points[third].y - out.points[0].y, c.stepY, 1e-9);
        EXPECT_EQ(bounds.left, 10);
        EXPECT_EQ(bounds.top, 20);
        if (c.horizontal)
            EXPECT_EQ(bounds.right, 10.0 + 2 * s.advances[0] + s.advances[1]);
        else
            EXPECT_EQ(bounds.bottom, 20.0 + 3 * 40);
    }
}
