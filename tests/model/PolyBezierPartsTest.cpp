// Poly and Bezier parts: point editing and automatic controls, transforms with their gradients,
// outline extents, drawing, attributes and the stored forms (old paint form included).
#include "ShapeTestUtil.h"

#include "model/CTxBezierParts.h"
#include "model/CTxPolyParts.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shapetest;

namespace {

// The test points are chosen so that mirroring left to right sends the first point from x 10 to x
// 70, which the flip test reads back.
std::unique_ptr<CTxPolyParts> Triangle(bool closed)
{
    auto p = std::make_unique<CTxPolyParts>();
    p->AddPoint(10, 10);
    p->AddPoint(70, 10);
    p->AddPoint(40, 60);
    p->SetClosed(closed);
    return p;
}

// The closed state is set before the first anchor, so each AddPoint already runs on a part in its
// final state. An anchor equal to the one before it is dropped, so the curve can hold fewer
// anchors than the list.
std::unique_ptr<CTxBezierParts> Curve(std::initializer_list<DPoint> anchors, bool closed)
{
    auto c = std::make_unique<CTxBezierParts>();
    c->SetClosed(closed);
    for (const DPoint& a : anchors)
        c->AddPoint(a.x, a.y);
    return c;
}

// Zero means the two vectors are parallel, or that one of them has no length. The callers
// therefore check lengths as well.
double Cross(const DPoint& a, const DPoint& b)
{
    return a.x * b.y - a.y * b.x;
}

} // namespace

// ---- Poly ------------------------------------------------------------------------------------

TEST(PolyParts, ClosedPolygonIsFilledAndOpenOneIsNot)
{
    for (bool closed : {true, false}) {
        auto p = Triangle(closed);
        PaintStyle red = Solid(kRed);
        LineStyle black = Line(0, kBlack);
        p->SetAttribute(kAttrPaintStyle, &red, 0);
        p->SetAttribute(kAttrLineStyle, &black, 0);
        const QImage image = Render(*p, 80, 80);
        // At y 25 the triangle spans about x 19 to 61, so this pixel is inside it. The next one
        // lies on the top edge, which is drawn whether or not the figure is closed.
        EXPECT_EQ(At(image, 40, 25), closed ? kRed : kWhite);
        EXPECT_EQ(At(image, 40, 10), kBlack);
        EXPECT_EQ(At(image, 75, 70), kWhite);
    }
}

TEST(PolyParts, VariantFlipExtentAndCreation)
{
    auto p = Triangle(false);
    p->CycleVariant();
    EXPECT_EQ(p->IsClosed(), 1);

    PaintStyle g = GradientWithWords();
    p->SetAttribute(kAttrPaintStyle, &g, 0);
    p->Flip(nullptr, 1);
    PaintStyle now;
    p->GetAttribute(kAttrPaintStyle, &now, 0);
    // The gradient is mirrored along with the points: its shift goes from 30 to 100 - 30 = 70. The
    // first point reaches 70 by another sum, 10 + 70 - 10 within the box.
    EXPECT_DOUBLE_EQ(now.shiftX, 70.0);
    EXPECT_EQ(p->GetPoints()[0], (DPoint{70, 10}));

    auto open = Triangle(false);
    LineStyle wide = Line(2, kBlack);
    ArrowStyle arrow;
    arrow.ends = 2;
    arrow.lengthCode = 2;
    open->SetAttribute(kAttrLineStyle, &wide, 0);
    open->SetAttribute(kAttrArrowStyle, &arrow, 0);
    DPoint poly[4];
    open->GetOutlineBounds(poly, 1.0);
    // The margin of 16.2 is far more than half the line width of 2, because an open figure with
    // arrows at both ends needs room for them beyond its points.
    EXPECT_DOUBLE_EQ(poly[0].x, 10 - 16.2);

    open->AbortCreationStep();
    EXPECT_EQ(open->GetPointCount(), 0);
    // With no points left the outline call answers 0, even with null arguments.
    EXPECT_EQ(open->DrawCreationOutline(nullptr, nullptr), 0);
}

TEST(PolyParts, LockedPartTurnsNeitherShapeNorGradient)
{
    auto p = Triangle(true);
    PaintStyle g = GradientWithWords();
    // A start of 10 makes the later turn by 90 pass below zero, so the wrap round is tested too.
    g.rotation = 10;
    p->SetAttribute(kAttrPaintStyle, &g, 0);
    p->SetLock(1);
    p->Rotate(90, nullptr);
    PaintStyle now;
    p->GetAttribute(kAttrPaintStyle, &now, 0);
    EXPECT_EQ(now, g);
    EXPECT_EQ(p->GetPoints()[0], (DPoint{10, 10}));

    // The same call on the same part now takes effect, which shows that the lock alone held it
    // back.
    p->SetLock(0);
    p->Rotate(90, nullptr);
    p->GetAttribute(kAttrPaintStyle, &now, 0);
    // The gradient angle runs against the part's: 10 - 90 = -80, kept as 280.
    EXPECT_DOUBLE_EQ(now.rotation, 280.0);
}

TEST(PolyParts, IntegerPointsWithSubPolygonCounts)
{
    CTxPolyParts p;
    const POINT pts[] = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}, {30, 30}};
    const int counts[] = {3, 3};
    // With a counts array the second argument is the number of sub-polygons, and the points taken
    // are the sum of the counts, 3 + 3 = 6. Without one, as in the later call, it is the number of
    // points itself.
    p.SetPolyPoints(pts, 2, counts);
    EXPECT_EQ(p.GetPointCount(), 6);
    EXPECT_EQ(p.GetSubPolygonCount(), 2);
    std::unique_ptr<CTxParts> copy(p.Clone(0));
    EXPECT_EQ(static_cast<CTxPolyParts*>(copy.get())->GetSubPolygonCount(), 2);
    p.SetPolyPoints(pts, 4, nullptr);
    EXPECT_EQ(p.GetPointCount(), 4);
    // Setting points without counts also clears the earlier counts, which would otherwise describe
    // six points where only four are left.
    EXPECT_EQ(p.GetSubPolygonCount(), 0);
}

// ---- Bezier ----------------------------------------------------------------------------------

TEST(BezierParts, AnchorsAndAutomaticControls)
{
    auto c = Curve({{0, 0}, {0, 0}}, false);
    EXPECT_EQ(c->GetPointCount(), 1); // the second click at the same place is ignored

    auto straight = Curve({{0, 0}, {90, 0}}, false);
    // A curve of n segments holds 3n + 4 points: anchor i at index 3i, its segment's two controls
    // after it, and a closing segment that ends at 3n + 3. The closing segment is stored for open
    // curves too, so one segment gives 7 points.
    ASSERT_EQ(straight->GetPointCount(), 7);
    // With only two anchors there is no bend to follow, so each control sits on its own anchor.
    EXPECT_EQ(straight->GetPoints()[1], (DPoint{0, 0}));
    EXPECT_EQ(straight->GetPoints()[2], (DPoint{90, 0}));

    // A right angle at anchor 1: its controls parallel to the chord 0 -> 2, half the distance.
    auto bent = Curve({{0, 0}, {100, 0}, {100, 100}}, false);
    // Anchors are at 0, 3 and 6. Points 2 and 4 are the controls on either side of anchor 1, and 9
    // is the closing copy of anchor 0.
    const DPoint* p = bent->GetPoints();
    ASSERT_EQ(bent->GetPointCount(), 10);
    const DPoint chord{100, 100};
    const DPoint before{p[2].x - p[3].x, p[2].y - p[3].y};
    const DPoint after{p[4].x - p[3].x, p[4].y - p[3].y};
    EXPECT_NEAR(Cross(before, chord), 0.0, 1e-9);
    EXPECT_NEAR(Cross(after, chord), 0.0, 1e-9);
    // Both neighbours of anchor 1 are 100 away, so half the distance is 50 on each side.
    EXPECT_NEAR(std::hypot(before.x, before.y), 50.0, 1e-9);
    EXPECT_NEAR(std::hypot(after.x, after.y), 50.0, 1e-9);
    // End control: a third of the chord toward the inner control.
    const DPoint d{p[1].x - p[0].x, p[1].y - p[0].y};
    EXPECT_NEAR(std::hypot(d.x, d.y), 100.0 / 3.0, 1e-9);
    EXPECT_NEAR(Cross(d, DPoint{p[2].x - p[0].x, p[2].y - p[0].y}), 0.0, 1e-9);
    EXPECT_EQ(p[9], p[0]);
}

TEST(BezierParts, DraggingAnchorZeroMovesTheClosingCopy)
{
    auto c = Curve({{10, 10}, {60, 10}, {40, 50}}, true);
    c->DragHandle(nullptr, 0, 5, -3);
    const int n = c->GetSegmentCount();
    EXPECT_EQ(c->GetPoints()[0], (DPoint{15, 7}));
    // Three anchors make two segments, so the copy is at index 9. If it did not follow anchor 0,
    // the closed outline would end away from its start.
    EXPECT_EQ(c->GetPoints()[3 * n + 3], c->GetPoints()[0]);
}

TEST(BezierParts, FlipsScalingAndLockedRotation)
{
    // The two gradient kinds differ under a left-right flip: kind 1 has its shift mirrored from 30
    // to 70, while kind 5 keeps 30.
    for (int kind : {1, 5}) {
        auto c = Curve({{0, 0}, {40, 0}, {40, 30}}, true);
        PaintStyle g = GradientWithWords();
        g.gradKind = kind;
        c->SetAttribute(kAttrPaintStyle, &g, 0);
        c->Flip(nullptr, 1);
        PaintStyle now;
        c->GetAttribute(kAttrPaintStyle, &now, 0);
        EXPECT_DOUBLE_EQ(now.shiftX, kind == 1 ? 70.0 : 30.0);
    }

    // Scaling by -1 moves the curve to the mirrored box without mirroring it.
    auto c = Curve({{0, 0}, {40, 0}, {40, 30}}, false);
    // Scale changes the part's points, so the old ones are copied first for comparison.
    const std::vector<DPoint> before(c->GetPoints(), c->GetPoints() + c->GetPointCount());
    const DRect box = c->GetPointsBox();
    c->Scale(nullptr, -1, 1, 0, 0);
    for (int i = 0; i < c->GetPointCount(); ++i) {
        // A box from left to right lands on -right to -left, which is a plain shift by -(left +
        // right). With a box of 0 to 40, x 0 goes to -40 and 40 to 0; mirroring would give 0 and
        // -40 instead.
        EXPECT_DOUBLE_EQ(c->GetPoints()[i].x, before[std::size_t(i)].x - box.left - box.right);
        EXPECT_DOUBLE_EQ(c->GetPoints()[i].y, before[std::size_t(i)].y);
    }

    c->SetLock(1);
    PaintStyle g = GradientWithWords();
    // The lock does not stop a style from being set, only the turn that follows from changing it.
    c->SetAttribute(kAttrPaintStyle, &g, 0);
    c->Rotate(45, nullptr);
    PaintStyle now;
    c->GetAttribute(kAttrPaintStyle, &now, 0);
    EXPECT_EQ(now, g);
}

TEST(BezierParts, ClosedCurveIsFilledOnlyWithMoreThanOneSegment)
{
    PaintStyle red = Solid(kRed);
    LineStyle black = Line(0, kBlack);
    auto closed = Curve({{10, 10}, {70, 10}, {70, 70}, {10, 70}}, true);
    closed->SetAttribute(kAttrPaintStyle, &red, 0);
    closed->SetAttribute(kAttrLineStyle, &black, 0);
    EXPECT_EQ(At(Render(*closed, 80, 80), 40, 40), kRed);

    auto two = Curve({{10, 10}, {70, 70}}, true);
    two->SetAttribute(kAttrPaintStyle, &red, 0);
    const QImage image = Render(*two, 80, 80);
    // CountNot gives the pixels that are not red, so the difference is the number of red ones.
    EXPECT_EQ(image.width() * image.height() - CountNot(image, kRed), 0); // nothing filled
    // The segment runs 60 pixels along each axis, so its default line must colour more than 50
    // pixels.
    EXPECT_GT(CountNot(image, kWhite), 50);                               // the segment
}

TEST(BezierParts, AttributesAnswerTheirIds)
{
    CTxBezierParts c;
    PaintStyle paint;
    LineStyle line;
    // For the paint colour this value is both question and answer: it goes in as the number of the
    // colour wanted and comes back as the colour. 1 asks for the pattern colour, and 2 is refused.
    DWORD index = 1;
    EXPECT_EQ(c.GetAttribute(kAttrPaintStyle, &paint, 0), 1);
    EXPECT_EQ(c.GetAttribute(kAttrPaintColor, &index, 0), 1);
    EXPECT_EQ(index, paint.patternColor);
    index = 2;
    EXPECT_EQ(c.GetAttribute(kAttrPaintColor, &index, 0), 0);
    EXPECT_EQ(c.GetAttribute(kAttrLineStyle, &line, 0), 1);
    // A fresh curve does not hand out an arrow style, yet it accepts one further down. The line
    // record is only a placeholder in the refused calls.
    EXPECT_EQ(c.GetAttribute(kAttrArrowStyle, &line, 0), 0);
    EXPECT_EQ(c.GetAttribute(kAttrPaintClass, &line, 0), 0);
    EXPECT_EQ(c.GetAttribute(kAttrFaces, nullptr, 0), 1);
    ArrowStyle arrow;
    EXPECT_EQ(c.SetAttribute(kAttrArrowStyle, &arrow, 0), 1);
    EXPECT_EQ(c.SetAttribute(kAttrFigureShape, &arrow, 0), 0);
}

// ---- Stored forms ------------------------------------------------------------------------------

TEST(PolyBezierStoredForms, RoundTripsAndTheOldPaintForm)
{
    auto poly = Triangle(true);
    poly->SetClickDrawing(1);
    PaintStyle g = GradientWithWords();
    poly->SetAttribute(kAttrPaintStyle, &g, 0);
    auto curve = Curve({{0, 0}, {30, 5}, {20, 40}}, true);
    curve->SetAttribute(kAttrPaintStyle, &g, 0);

    const QByteArray polyBytes = partstest::StoreObject(poly.get());
    auto p = RoundTrip<CTxPolyParts>(polyBytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPointCount(), 3);
    EXPECT_EQ(p->IsClosed(), 1);
    EXPECT_EQ(p->AddsPointsWhileDrawing(), 1);
    // The whole record is compared, so the trailing gradient words must survive in the current
    // form.
    EXPECT_EQ(p->GetPaintStyle(), g);

    const QByteArray curveBytes = partstest::StoreObject(curve.get());
    auto c = RoundTrip<CTxBezierParts>(curveBytes);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSegmentCount(), 2);
    EXPECT_EQ(std::vector<DPoint>(c->GetPoints(), c->GetPoints() + 10),
              std::vector<DPoint>(curve->GetPoints(), curve->GetPoints() + 10));

    // Documents up to 0x400: 116-byte paint style; the gradient words read as 0.
    const int polyPaint = 22 + 16 * 3 + 16 + 24;
    // The offset comes to 110 bytes here and 222 for the curve. They differ only by the 16 bytes
    // for each of the curve's seven further points. The version passed must match the shortened
    // bytes, as the loader is to expect the shorter style.
    auto oldPoly =
        RoundTrip<CTxPolyParts>(ToOldPaintForm(polyBytes, "CTxPolyParts", polyPaint), 0x400);
    const int curvePaint = 22 + 16 * 10 + 16 + 24;
    auto oldCurve =
        RoundTrip<CTxBezierParts>(ToOldPaintForm(curveBytes, "CTxBezierParts", curvePaint), 0x400);
    ASSERT_NE(oldPoly, nullptr);
    ASSERT_NE(oldCurve, nullptr);
    for (PaintStyle* s : {&oldPoly->GetPaintStyle(), &oldCurve->GetPaintStyle()}) {
        EXPECT_EQ(s->gradFlags, 0);
        EXPECT_EQ(s->gradScale, 0);
        EXPECT_EQ(s->gradDetail, 0);
        EXPECT_EQ(s->reserved1, 0);
        // The shift lies in the part of the style that the old form keeps, so it must come back
        // unchanged.
        EXPECT_DOUBLE_EQ(s->shiftY, 40.0);
    }
    EXPECT_EQ(oldPoly->IsClosed(), 1);
    EXPECT_EQ(oldCurve->GetSegmentCount(), 2);
}

// Stored segment counts that do not fit the points, small and huge, among them one whose 3n+4
// wraps round 32 bits to exactly the number of points: the count is taken from the points.
TEST(PolyBezierStoredForms, SegmentCountThatDoesNotFitThePointsIsTakenFromThem)
{
    auto curve = Curve({{0, 0}, {30, 5}, {20, 40}}, false);
    const QByteArray stored = partstest::StoreObject(curve.get());
    ASSERT_EQ(curve->GetPointCount(), 10);
    const QByteArray points(reinterpret_cast<const char*>(curve->GetPoints()), 10 * 16);
    // The points are found by their raw bytes, and the four bytes before them hold their count.
    // The check below also catches a failed search, which gives -1.
    const qsizetype at = stored.indexOf(points);
    ASSERT_GT(at, 4);

    struct Case {
        std::int32_t segments;
        int extraPoints; // points added after the stored ten
    };
    // For 0x55555558, 3n is 0x100000008, which wraps to 8, and adding 4 gives 12: the ten stored
    // points plus two.
    for (const Case& k : {Case{50, 0}, Case{-3, 0}, Case{0x7FFFFFFF, 0}, Case{0x55555558, 2},
                          Case{0x55555558, 0}, Case{0x40000000, 0}}) {
        SCOPED_TRACE(k.segments);
        QByteArray bytes = stored;
        if (k.extraPoints > 0) {
            const std::uint32_t count = 10 + std::uint32_t(k.extraPoints);
            bytes.replace(at - 4, 4, reinterpret_cast<const char*>(&count), 4);
            // The added points are zeros. Twelve points still hold only two whole segments, since
            // (12 - 4) / 3 rounds down to 2, so ten points must remain.
            bytes.insert(at + points.size(), QByteArray(16 * k.extraPoints, '\0'));
        }
        // The segment count is the last 4 bytes.
        bytes.replace(bytes.size() - 4, 4, reinterpret_cast<const char*>(&k.segments), 4);
        auto c = RoundTrip<CTxBezierParts>(bytes);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->GetSegmentCount(), 2);
        ASSERT_EQ(c->GetPointCount(), 10);
        // Handle 2 is the anchor at index 6, moved from (20, 40) to (21, 41). Editing shows that
        // the repaired count also works after loading.
        c->DragHandle(nullptr, 2, 1, 1);
        EXPECT_EQ(c->GetPoints()[6], (DPoint{21, 41}));
    }
}
