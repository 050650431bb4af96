// The extrusion engine: extents of an extruded square (plain and turned) and of a glyph outline
// against corners worked out by hand, the side shades, repeated points, the outline limits, the
// caller's buffer, and the drawn sides.
#include "text/CText3D.h"
#include "graphics/CGlyphOutline.h"
#include "graphics/FDCMath.h"
#include "platform/CDC.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A closed square contour from (0, 0) to (50, 50), its first point repeated at the end.
std::vector<DPoint> Square()
{
    return {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}};
}

ArtTextSettings Depth(double depth, double rx = 0, double ry = 0)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.extrude = 1;
    s.depthMm = depth;
    s.rotateX = rx;
    s.rotateY = ry;
    return s;
}

void PutFixed(std::vector<BYTE>& b, double x, double y)
{
    const std::int32_t v[2] = {std::int32_t(x * 65536), std::int32_t(y * 65536)};
    const auto* p = reinterpret_cast<const BYTE*>(v);
    b.insert(b.end(), p, p + 8);
}

// The native outline of an L: 30 wide, 50 high, y upwards from the base line, all lines.
std::vector<BYTE> NativeL()
{
    const double pts[][2] = {{30, 0}, {30, 10}, {10, 10}, {10, 50}, {0, 50}};
    std::vector<BYTE> body;
    const WORD head[2] = {TT_PRIM_LINE, WORD(std::size(pts))};
    body.insert(body.end(), reinterpret_cast<const BYTE*>(head),
                reinterpret_cast<const BYTE*>(head) + 4);
    for (const auto& p : pts)
        PutFixed(body, p[0], p[1]);
    std::vector<BYTE> out;
    const DWORD polygon[2] = {DWORD(16 + body.size()), TT_POLYGON_TYPE};
    out.insert(out.end(), reinterpret_cast<const BYTE*>(polygon),
               reinterpret_cast<const BYTE*>(polygon) + 8);
    PutFixed(out, 0, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace

TEST(CText3D, ExtrudedSquareExtents)
{
    struct Case {
        const char* name;
        double rx, ry;
        double width, height, dx, dy;
    };
    // Unturned, depth 10: the front face at z = -5 is enlarged by 65536 / 65531 and encloses
    // the 0.8 back face. Turned 30 degrees about Y: the left edge is the back face's corner
    // (5.1778, 4.9983), the right edge the front face's (49.1476, 0.0031), the top and bottom
    // the front face's left corners at y = -0.00642 and 50.00642.
    const Case cases[] = {
        {"plain", 0, 0, 50.003814988326134, 50.003814988326134, 0.001907494163067,
         0.001907494163067},
        {"about Y", 0, 30, 49.14762479451078 - 5.177776996841885, 2 * 25.006421833125918,
         -5.177776996841885, 0.006421833125919818},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CText3D body;
        const std::vector<DPoint> pts = Square();
        const std::vector<DPoint> before = pts;
        const int sizes[1] = {5};
        DPoint size{50, 50};
        const DPoint offset =
            body.Extrude(Depth(10, c.rx, c.ry), 0, 0, size, pts.data(), 5, sizes, 1);
        EXPECT_NEAR(size.x, c.width, 1e-9);
        EXPECT_NEAR(size.y, c.height, 1e-9);
        EXPECT_NEAR(offset.x, c.dx, 1e-9);
        EXPECT_NEAR(offset.y, c.dy, 1e-9);
        // The caller's array holds n points and is only read.
        EXPECT_EQ(pts, before);
    }
}

TEST(CText3D, ExtrudedGlyphOutline)
{
    CGlyphOutline glyph;
    const std::vector<BYTE> native = NativeL();
    const GlyphContour* contour = nullptr;
    ASSERT_EQ(glyph.ConvertNative(native.data(), native.size(), &contour, nullptr), 1);
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    // The glyph's origin at (100, 100): it spans x 100..130 and y 50..100.
    std::vector<DPoint> logical(contour->count);
    CGlyphOutline::ToLogicalPointsF(dc, *contour, logical.data(), 100, 100);
    std::vector<DPoint> flat(200);
    const int n = FlattenBezier(logical.data(), int(logical.size()), flat.data(), 200, 64);
    ASSERT_GT(n, 7);
    flat.resize(std::size_t(n));

    // Depth 20: the front face at z = -10 grows by k = 65536 / 65526 about the box centre.
    const double k = 65536.0 / 65526.0;
    CText3D body;
    DPoint size{30, 50};
    int sizes[1] = {n};
    const DPoint offset = body.Extrude(Depth(20), 100, 50, size, flat.data(), n, sizes, 1);
    EXPECT_NEAR(size.x, 30 * k, 1e-9);
    EXPECT_NEAR(size.y, 50 * k, 1e-9);
    EXPECT_NEAR(offset.x, 15 * k - 15, 1e-9);
    EXPECT_NEAR(offset.y, 25 * k - 25, 1e-9);

    // Drawn with that offset, the front face's corners come back with the top-left corner on
    // the box's corner and the others k times as far from it.
    CText3D draw;
    draw.Setup(Depth(20), 100, 50, 30, 50, nullptr, &offset);
    int count = 1;
    int points = n;
    ASSERT_EQ(draw.DrawExtruded(dc, flat.data(), points, sizes, count), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(points, n - 1 + 1); // the closing point differs from the one before it: kept
    DRect front;
    GetPointsBounds(front, flat.data(), points);
    EXPECT_NEAR(front.left, 100, 1e-9);
    EXPECT_NEAR(front.top, 50, 1e-9);
    EXPECT_NEAR(front.right, 100 + 30 * k, 1e-9);
    EXPECT_NEAR(front.bottom, 50 + 50 * k, 1e-9);
    // The inner corner of the L (110, 90) lies k times as far from the top-left corner.
    bool inner = false;
    for (int i = 0; i < points; ++i)
        inner |= std::abs(flat[std::size_t(i)].x - (100 + 10 * k)) < 1e-9 &&
            std::abs(flat[std::size_t(i)].y - (50 + 40 * k)) < 1e-9;
    EXPECT_TRUE(inner);
}

TEST(CText3D, ShadesOfTheSideColour)
{
    const int reds[] = {213, 171, 129, 87, 45, 3};
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(CText3D::ShadeColor(0x0000FF, s), COLORREF(reds[s - 1])) << s;
    // Each channel on its own: 0x60 = 96 loses 16 per shade.
    EXPECT_EQ(CText3D::ShadeColor(0x606060, 2), 0x404040u);
}

TEST(CText3D, RepeatedPointsAndLimits)
{
    CText3D body;
    body.Setup(Depth(10), 0, 0, 50, 50);
    std::vector<DPoint> pts = {{0, 0}, {50, 0},  {50, 0},  {50, 50}, {0, 50},
                               {0, 0}, {10, 10}, {10, 10}, {20, 20}};
    const int sizes[2] = {6, 3};
    ASSERT_TRUE(body.Init(9, sizes, 2));
    const std::vector<Point3D> projected = body.Project(pts.data(), false);
    EXPECT_EQ(body.GetPointCount(), 7);
    EXPECT_EQ(body.GetContourSizes(), (std::vector<int>{5, 2}));
    EXPECT_EQ(projected.size(), 14u);
    // Six strips for every edge inside a contour, none joining two contours.
    EXPECT_EQ(body.BuildSideFaces(projected).size(), std::size_t(6 * (4 + 1)));

    // Outlines past the limits are refused before anything is read.
    std::vector<int> many(301, 1);
    EXPECT_FALSE(body.Init(301, many.data(), 301));
    const int huge[1] = {CText3D::kMaxPoints + 1};
    EXPECT_FALSE(body.Init(CText3D::kMaxPoints + 1, huge, 1));
    const int wrong[2] = {3, 3};
    EXPECT_FALSE(body.Init(5, wrong, 2)); // sizes that do not add up
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    int n = 301;
    int count = 301;
    std::vector<DPoint> buffer(301);
    EXPECT_EQ(body.DrawExtruded(dc, buffer.data(), n, many.data(), count), 0);
    EXPECT_EQ(n, 301);
}

TEST(CText3D, DrawsTheSidesBehindTheFrontFace)
{
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    ArtTextSettings s = Depth(10);
    s.sideColor = 0x0000FF;
    CText3D body;
    body.Setup(s, 10, 10, 50, 50);
    std::vector<DPoint> pts = {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}};
    int sizes[1] = {5};
    int n = 5, count = 1;
    ASSERT_EQ(body.DrawExtruded(dc, pts.data(), n, sizes, count), 1);
    // Unturned, the walls fill the ring between the 0.8 back face (15..55) and the front face;
    // the strips run from the darkest at the back to the lightest next to the front face.
    EXPECT_EQ(image.pixel(10, 35), qRgb(213, 0, 0));
    EXPECT_EQ(image.pixel(12, 35), qRgb(129, 0, 0));
    EXPECT_LT(qRed(image.pixel(14, 35)), 129);
    EXPECT_EQ(qGreen(image.pixel(14, 35)), 0);
    EXPECT_EQ(image.pixel(35, 35), qRgb(255, 255, 255)); // the front face is the caller's
    EXPECT_EQ(image.pixel(5, 35), qRgb(255, 255, 255));
    // Mirrored left-right about the box: the same ring.
    image.fill(Qt::white);
    CText3D mirrored;
    mirrored.m_wFlags = 1;
    mirrored.Setup(s, 10, 10, 50, 50);
    pts = {{10, 10}, {30, 10}, {30, 60}, {10, 60}, {10, 10}}; // the left part of the box
    n = 5;
    count = 1;
    sizes[0] = 5;
    ASSERT_EQ(mirrored.DrawExtruded(dc, pts.data(), n, sizes, count), 1);
    DRect front;
    GetPointsBounds(front, pts.data(), n);
    EXPECT_NEAR(front.left, 40, 0.01);
    EXPECT_NEAR(front.right, 60, 0.01);
    EXPECT_EQ(image.pixel(12, 35), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(58, 35), qRgb(255, 255, 255));
}

TEST(CText3D, PreviewOfTheSampleText)
{
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    ArtTextSettings s = Depth(10, 20, 20);
    s.SetText("ABC");
    s.size10pt = 260;
    s.fillColor = 0x00FF00;
    s.advances[0] = s.advances[1] = s.advances[2] = 30;
    CText3D body;
    body.Setup(s, 30, 20, 90, 40);
    ASSERT_EQ(body.DrawPreview(dc, 96.0, s, false), 1);
    int green = 0, sides = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            green += p == qRgb(0, 255, 0);
            sides += qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) > 0 && qBlue(p) < 255;
        }
    EXPECT_GT(green, 200);
    EXPECT_GT(sides, 50);
    // While dragging only lines are drawn: no green.
    image.fill(Qt::white);
    ASSERT_EQ(body.DrawPreview(dc, 96.0, s, true), 1);
    green = 0;
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            green += image.pixel(x, y) == qRgb(0, 255, 0);
            black += image.pixel(x, y) == qRgb(0, 0, 0);
        }
    EXPECT_EQ(green, 0);
    EXPECT_GT(black, 50);
}
