// Line and figure parts: direction and angle rules, hit region, arrowheads, the seven figure
// kinds drawn, the star table, flips, the rounding handle, fan creation, attributes and the
// stored forms.
#include "ShapeTestUtil.h"

#include "model/CTxFigParts.h"
#include "model/CTxLineParts.h"

#include "graphics/CFDC.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace shapetest;

namespace {

// The line starts as a single click at a, then handle 1, its second end, is dragged by the
// difference b - a, since DragHandle takes a shift here and not a target. LineFrom({100, 10}, {0,
// 10}) drags by (-100, 0). No site is passed, so these tests work in plain design units.
std::unique_ptr<CTxLineParts> LineFrom(DPoint a, DPoint b)
{
    auto line = std::make_unique<CTxLineParts>();
    line->AddPoint(a.x, a.y);
    line->DragHandle(nullptr, 1, b.x - a.x, b.y - a.y);
    return line;
}

// Red fill and a black line keep the two apart in rendered images: a red pixel proves the inside
// was painted, while any pixel that is not white proves some ink.
std::unique_ptr<CTxFigParts> Figure(int kind, DRect box)
{
    auto fig = std::make_unique<CTxFigParts>();
    fig->SetRect(box);
    fig->SetKind(kind);
    PaintStyle red = Solid(kRed);
    LineStyle black = Line(0, kBlack);
    fig->SetAttribute(kAttrPaintStyle, &red, 0);
    fig->SetAttribute(kAttrLineStyle, &black, 0);
    return fig;
}

// Turned points come out of sine and cosine, so they are compared with a small tolerance instead
// of exactly.
void ExpectNear(const DPoint& a, const DPoint& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

} // namespace

// ---- Line ------------------------------------------------------------------------------------

TEST(LineParts, DirectionAndSetAngle)
{
    auto line = LineFrom({0, 0}, {100, 0});
    EXPECT_DOUBLE_EQ(line->GetAngle(), 0.0);
    // The turn is about the middle of the line, (50, 0), and keeps its length of 100, so each end
    // lands 50 units from that point. Y grows downwards, which is why 90 degrees puts point 1 at y
    // = -50.
    line->SetAngle(90);
    ExpectNear(line->GetPoints()[0], {50, 50});
    ExpectNear(line->GetPoints()[1], {50, -50}); // point 1 above point 0

    auto back = LineFrom({100, 10}, {0, 10});
    EXPECT_DOUBLE_EQ(back->GetAngle(), 180.0);
    // SetAngle sets an absolute direction and does not add to the present one: from 180 to 0 the
    // two ends change places about (50, 10).
    back->SetAngle(0);
    ExpectNear(back->GetPoints()[0], {0, 10});
    ExpectNear(back->GetPoints()[1], {100, 10});

    // A locked line ignores SetAngle. Without the lock, 45 degrees would have moved point 1 away
    // from (100, 10).
    back->SetLock(1);
    back->SetAngle(45);
    ExpectNear(back->GetPoints()[1], {100, 10});
    EXPECT_EQ(back->IsRotated(), 0);
    EXPECT_EQ(back->GetHandleCount(nullptr), 2);
}

TEST(LineParts, HairlineIsHitWithinOneAndAHalfHandleSizes)
{
    CTxEditSite site; // handle half-size 3 design units: hit within 4.5
    // The diagonal line is there because the hit distance must be measured at right angles to the
    // line. A test by x or y alone would pass for the flat line and differ for this one.
    for (const auto& ends : {std::pair<DPoint, DPoint>{{0, 0}, {100, 0}},
                             std::pair<DPoint, DPoint>{{0, 0}, {100, 100}}}) {
        auto line = LineFrom(ends.first, ends.second);
        const DPoint dir{ends.second.x / std::hypot(ends.second.x, ends.second.y),
                         ends.second.y / std::hypot(ends.second.x, ends.second.y)};
        const DPoint mid{ends.second.x / 2, ends.second.y / 2};
        // A unit vector at right angles to the line, so the factors below are true distances. On
        // the diagonal, 3.5 units away means a shift of about 2.47 on each axis.
        const DPoint normal{-dir.y, dir.x};
        EXPECT_EQ(line->HitTest(mid.x + 3.5 * normal.x, mid.y + 3.5 * normal.y, &site), 1);
        EXPECT_EQ(line->HitTest(mid.x + 8 * normal.x, mid.y + 8 * normal.y, &site), 0);
    }
}

TEST(LineParts, ArrowheadsGrowTheOutlineAndAreDrawn)
{
    auto plain = LineFrom({10, 30}, {70, 30});
    DPoint poly[4];
    plain->GetOutlineBounds(poly, 0.0);
    EXPECT_DOUBLE_EQ(poly[0].x, 10.0);
    // Invalidation covers the larger of the arrow extent (10) and 1.5 handle sizes (4.5).
    {
        ImageWindow window;
        CTxEditSite site(&window);
        auto arrowed = LineFrom({10, 30}, {70, 30});
        ArrowStyle arrow;
        arrow.ends = 2;
        arrowed->SetAttribute(kAttrArrowStyle, &arrow, 0);
        arrowed->Invalidate(&site, 1);
        // The line ends at x = 70, so 78 is 8 units past it and within the arrow extent of 10,
        // while 83 is 13 past it. The point (40, 21) lies 9 above the line, beyond 4.5, so only
        // the arrow extent can cover it.
        EXPECT_TRUE(window.invalid.contains(QPoint(78, 30)));
        EXPECT_TRUE(window.invalid.contains(QPoint(40, 21)));
        EXPECT_FALSE(window.invalid.contains(QPoint(83, 30)));
    }
    // Ink of the bare line, the baseline that every arrowed drawing below has to exceed.
    const int plainInk = CountNot(Render(*plain, 80, 60), kWhite);

    for (int head = 0; head <= 3; ++head) {
        for (int ends = 1; ends <= 3; ++ends) {
            auto line = LineFrom({10, 30}, {70, 30});
            ArrowStyle arrow;
            arrow.headKind = head;
            arrow.ends = ends;
            line->SetAttribute(kAttrArrowStyle, &arrow, 0);
            line->GetOutlineBounds(poly, 0.0);
            // The start side of the bounds grows by the same 10 units whichever end carries the
            // head, so the expected value stays 0 for all three values of ends.
            EXPECT_DOUBLE_EQ(poly[0].x, 10.0 - 10.0); // thin line: base 5, twice for code 1
            const QImage image = Render(*line, 80, 60);
            EXPECT_GT(CountNot(image, kWhite), plainInk + 4) << head << "/" << ends;
            // The head sits at the end it belongs to.
            const int nearStart = CountNot(image.copy(0, 0, 25, 60), kWhite);
            const int nearEnd = CountNot(image.copy(55, 0, 25, 60), kWhite);
            if (ends == 1) {
                EXPECT_GT(nearStart, nearEnd + 3);
            } else if (ends == 2) {
                EXPECT_GT(nearEnd, nearStart + 3);
            }
        }
    }
}

TEST(LineParts, AttributesAndColourRemap)
{
    auto line = LineFrom({0, 0}, {10, 10});
    LineStyle red = Line(1, kRed);
    line->SetAttribute(kAttrLineStyle, &red, 0);
    PaintStyle paint;
    FigureShape shape;
    // A line has neither fill nor figure shape: these ids are refused with 0 for reading and for
    // setting alike.
    for (int id : {10, 11, 12, 40}) {
        EXPECT_EQ(line->GetAttribute(id, &paint, 0), 0) << id;
        EXPECT_EQ(line->SetAttribute(id, &shape, 0), 0) << id;
    }
    // The remap replaces a colour that equals the first of a pair with the second, so the red line
    // turns blue.
    const ColorRemapList remap = {{kRed, kBlue}};
    EXPECT_EQ(line->SetAttribute(kAttrColorRemap, &remap, 0), 1);
    EXPECT_EQ(line->GetLineStyle().color, kBlue);

    RegisterModelClasses();
    ArrowStyle arrow;
    arrow.ends = 3;
    line->SetAttribute(kAttrArrowStyle, &arrow, 0);
    // The line is stored after the remap, so the style read back must carry the blue colour and
    // not the red one set first.
    auto read = RoundTrip<CTxLineParts>(partstest::StoreObject(line.get()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLineStyle(), line->GetLineStyle());
    EXPECT_EQ(read->GetArrowStyle().ends, 3);
    EXPECT_EQ(read->GetPoints()[1], (DPoint{10, 10}));
}

// ---- Figure ----------------------------------------------------------------------------------

TEST(FigParts, EveryKindDrawsItsShape)
{
    // Fans from the left direction counter-clockwise to the right one: the lower half.
    const struct {
        int kind;
        COLORREF centre; // at (40, 30)
        COLORREF lower;  // at (40, 40)
        COLORREF corner; // at (12, 12), inside the box corner
    } cases[] = {
        {CTxFigParts::kRect, kRed, kRed, kRed},      {CTxFigParts::kRoundRect, kRed, kRed, kWhite},
        {CTxFigParts::kPolygon, kRed, kRed, kWhite}, {CTxFigParts::kEllipse, kRed, kRed, kWhite},
        {CTxFigParts::kPie, kRed, kRed, kWhite},     {CTxFigParts::kChord, kRed, kRed, kWhite},
        {CTxFigParts::kArc, kWhite, kWhite, kWhite}, {7, kWhite, kWhite, kWhite},
    };
    for (const auto& c : cases) {
        auto fig = Figure(c.kind, DRect{10, 10, 70, 50});
        FigureShape shape = fig->GetShape();
        // Corner values are percentages of half the box side. In this box of 60 by 40, 60 gives a
        // rounding of 18 by 12, which leaves (12, 12) outside the round rectangle and so white.
        shape.cornerX = shape.cornerY = 60;
        shape.fan1 = DPoint{1000, 0};
        shape.fan2 = DPoint{-1000, 0};
        fig->SetAttribute(kAttrFigureShape, &shape, 0);
        const QImage image = Render(*fig, 80, 60);
        // Row 31 is used because the straight edge of the pie and the chord runs along row 30,
        // where the line colour could hide the fill.
        EXPECT_EQ(At(image, 40, 31), c.centre) << c.kind;
        EXPECT_EQ(At(image, 40, 40), c.lower) << c.kind;
        EXPECT_EQ(At(image, 12, 12), c.corner) << c.kind;
        if (c.kind == CTxFigParts::kPie || c.kind == CTxFigParts::kChord) {
            EXPECT_EQ(At(image, 40, 18), kWhite) << c.kind; // upper half empty
        }
        if (c.kind == CTxFigParts::kArc) {
            // The ends of the arc lie at y = 30, so rows 28 to 31 are left out of both counts. Ink
            // above them would mean that the sweep ran the wrong way round.
            EXPECT_GT(CountNot(image.copy(0, 32, 80, 28), kWhite), 40); // the lower arc
            EXPECT_EQ(CountNot(image.copy(0, 0, 80, 28), kWhite), 0);
        }
        // A kind past the last known one draws nothing at all and must not fall back to another
        // shape.
        if (c.kind == 7) {
            EXPECT_EQ(CountNot(image, kWhite), 0);
        }
    }
}

TEST(FigParts, StarVertices)
{
    auto fig = Figure(CTxFigParts::kPolygon, DRect{0, 0, 200, 200});
    FigureShape shape = fig->GetShape();
    shape.star = 1;
    fig->SetAttribute(kAttrFigureShape, &shape, 0);
    const std::vector<DPoint> v = fig->BuildPolygonPoints(0, 0, 200, 200, 0.0, nullptr);
    // The vertex count is left at its default. A star has an inner vertex after each outer one, so
    // ten points at steps of 36 degrees stand for five tips.
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[0], (DPoint{100, 0}));
    // 36 degrees clockwise on the inner radius 38, offsets truncated.
    EXPECT_EQ(v[1],
              (DPoint{100 + std::trunc(std::sin(0.6283185307179586) * 38),
                      100 - std::trunc(std::cos(0.6283185307179586) * 38)}));
}

TEST(FigParts, FlipsOfPolygonsAndFans)
{
    auto tri = Figure(CTxFigParts::kPolygon, DRect{0, 0, 100, 100});
    FigureShape shape = tri->GetShape();
    shape.vertexCount = 3;
    tri->SetAttribute(kAttrFigureShape, &shape, 0);
    // Flip with 0 mirrors top to bottom. The box stays as it is and only the flag is set;
    // BuildPolygonPoints applies it, moving the first vertex from (50, 0) to (50, 100).
    tri->Flip(nullptr, 0);
    EXPECT_EQ(tri->GetFlags(), CTxRectParts::kMirrorVertical);
    ExpectNear(tri->BuildPolygonPoints(0, 0, 100, 100, 0.0, nullptr)[0], DPoint{50, 100});

    auto turned = Figure(CTxFigParts::kPolygon, DRect{0, 0, 100, 100});
    turned->SetAngle(30);
    turned->Flip(nullptr, 0);
    // A turned polygon changes in two ways: it gets the mirror flag and its angle becomes 180 - 30
    // = 150.
    EXPECT_DOUBLE_EQ(turned->GetAngle(), 150.0);
    EXPECT_EQ(turned->GetFlags(), CTxRectParts::kMirrorVertical);

    auto arc = Figure(CTxFigParts::kArc, DRect{0, 0, 100, 100});
    shape = arc->GetShape();
    // Mirroring left to right turns the right direction into the left one and leaves up as it is.
    // The sweep would then run the other way, so the two fans are also swapped: fan1 becomes up
    // and fan2 left. The arrow has to follow its end of the arc, hence ends goes from 2 to 1.
    shape.fan1 = DPoint{1000, 0};
    shape.fan2 = DPoint{0, -1000};
    arc->SetAttribute(kAttrFigureShape, &shape, 0);
    ArrowStyle arrow;
    arrow.ends = 2;
    arc->SetAttribute(kAttrArrowStyle, &arrow, 0);
    arc->Flip(nullptr, 1);
    EXPECT_EQ(arc->GetShape().fan1, (DPoint{0, -1000}));
    EXPECT_EQ(arc->GetShape().fan2, (DPoint{-1000, 0}));
    EXPECT_EQ(arc->GetArrowStyle().ends, 1);

    // Mirroring both ways equals a half turn. Together with the stored 180 degrees it cancels out,
    // so neither flags nor angle remain.
    auto both = Figure(CTxFigParts::kRect, DRect{0, 0, 10, 10});
    both->SetAngle(180);
    both->Flip(nullptr, 1);
    both->Flip(nullptr, 0);
    EXPECT_EQ(both->GetFlags(), 0);
    EXPECT_DOUBLE_EQ(both->GetAngle(), 0.0);
}

TEST(FigParts, RoundingHandleAndHandleNumbering)
{
    auto fig = Figure(CTxFigParts::kRoundRect, DRect{0, 0, 100, 60});
    FigureShape shape = fig->GetShape();
    shape.cornerX = shape.cornerY = 100;
    fig->SetAttribute(kAttrFigureShape, &shape, 0);
    // In this mode there are eight box handles, 0 to 7, and the rounding handle follows as number
    // 8. With corner values of 100 it sits in the middle of the box.
    ModeSite shapes(nullptr, 1);
    EXPECT_EQ(fig->GetHandleCount(&shapes), 9);
    DPoint h;
    EXPECT_EQ(fig->GetHandlePoint(h, &shapes, 8), (DPoint{50, 30}));
    DPoint opposite;
    fig->GetOppositeHandle(opposite, &shapes, 4);
    EXPECT_EQ(opposite, (DPoint{50, 30}));

    fig->DragHandle(&shapes, 8, -40, -15); // to (10, 15)
    // The handle position is measured from the top left corner against half the box: 10 of 50 is
    // 20 percent, 15 of 30 is 50 percent.
    EXPECT_DOUBLE_EQ(fig->GetShape().cornerX, 20.0);
    EXPECT_DOUBLE_EQ(fig->GetShape().cornerY, 50.0);
    // Each axis is limited to 0 to 100 by itself, so a drag far right and far up ends at 100 and
    // 0. The box must not change with it.
    fig->DragHandle(&shapes, 8, 500, -500);
    EXPECT_DOUBLE_EQ(fig->GetShape().cornerX, 100.0);
    EXPECT_DOUBLE_EQ(fig->GetShape().cornerY, 0.0);
    EXPECT_EQ(fig->GetRect(), (DRect{0, 0, 100, 60}));

    // Turned, with box handles: 5 handles, the opposite of the rounding handle is point 1.
    fig->SetAngle(30);
    ModeSite boxes(nullptr, 0);
    EXPECT_EQ(fig->GetHandleCount(&boxes), 5);
    fig->GetOppositeHandle(opposite, &boxes, 4);
    EXPECT_EQ(opposite, fig->GetDisplayPoints()[1]);
}

TEST(FigParts, FanCreationAndVariants)
{
    auto pie = Figure(CTxFigParts::kPie, DRect{0, 0, 100, 100});
    // The centre has no direction, so a fixed one, straight down, is returned. Other points give a
    // vector of length 1000 from the centre.
    EXPECT_EQ(pie->PointToRadial(DPoint{50, 50}), (DPoint{0, 100}));
    EXPECT_EQ(pie->PointToRadial(DPoint{50, 0}), (DPoint{0, -1000}));

    EXPECT_EQ(pie->NeedsCreationClick(), 1);
    pie->AddPoint(100, 50);
    EXPECT_EQ(pie->GetShape().fan1, (DPoint{1000, 0}));
    EXPECT_EQ(pie->GetCreationClicks(), 2);
    // With handle -1 the numbers are the release point itself and not a shift: (90, 50) lies right
    // of the centre (50, 50), which gives the direction (1000, 0). The release also ends creation,
    // so the click count returns to 0.
    pie->DragHandle(nullptr, -1, 90, 50); // release in the same direction
    EXPECT_EQ(pie->GetShape().fan2, (DPoint{1000, 0}));
    EXPECT_EQ(pie->GetCreationClicks(), 0);
    // A full ellipse with one radius line: the whole inside is filled.
    const QImage image = Render(*pie, 110, 110);
    // One sample on each side of the radius line at y = 50. Equal fans must mean a full turn and
    // not an empty sweep.
    EXPECT_EQ(At(image, 50, 20), kRed);
    EXPECT_EQ(At(image, 50, 80), kRed);

    pie->CycleVariant();
    EXPECT_EQ(pie->GetKind(), CTxFigParts::kChord);
    // Three steps lead back to the pie, so the cycle stays among the fan kinds.
    pie->CycleVariant();
    pie->CycleVariant();
    EXPECT_EQ(pie->GetKind(), CTxFigParts::kPie);
    pie->AbortCreationStep();
    EXPECT_EQ(pie->GetShape().fan1, (DPoint{}));

    // A kind without fans has no variants and is complete without the extra click.
    auto rect = Figure(CTxFigParts::kRect, DRect{0, 0, 10, 10});
    rect->CycleVariant();
    EXPECT_EQ(rect->GetKind(), CTxFigParts::kRect);
    EXPECT_EQ(rect->NeedsCreationClick(), 0);
}

TEST(FigParts, AttributesAndRemap)
{
    auto fig = Figure(CTxFigParts::kEllipse, DRect{0, 0, 10, 10});
    FigureShape shape;
    // An ellipse reports no figure shape when asked, yet it accepts and keeps one when set, as the
    // vertex count of 7 shows.
    EXPECT_EQ(fig->GetAttribute(kAttrFigureShape, &shape, 0), 0);
    shape.vertexCount = 7;
    EXPECT_EQ(fig->SetAttribute(kAttrFigureShape, &shape, 0), 1);
    EXPECT_EQ(fig->GetShape().vertexCount, 7);
    std::int32_t cls = 0;
    EXPECT_EQ(fig->GetAttribute(kAttrPaintClass, &cls, 0), 1);
    EXPECT_EQ(cls, kPaintClassOther);

    // Line and fill are both red now, so one remap has to reach both. The pattern colour is not in
    // the list and keeps its default.
    LineStyle red = Line(1, kRed);
    fig->SetAttribute(kAttrLineStyle, &red, 0);
    const ColorRemapList remap = {{kRed, kBlue}};
    fig->SetAttribute(kAttrColorRemap, &remap, 0);
    EXPECT_EQ(fig->GetLineStyle().color, kBlue);
    EXPECT_EQ(fig->GetPaintStyle().color, kBlue);
    EXPECT_EQ(fig->GetPaintStyle().patternColor, PaintStyle{}.patternColor);
}

TEST(FigParts, RoundTripAndTheOldPaintForm)
{
    auto fig = Figure(CTxFigParts::kPolygon, DRect{5, 6, 70, 80});
    fig->SetAngle(20);
    fig->Flip(nullptr, 1);
    PaintStyle g = GradientWithWords();
    fig->SetAttribute(kAttrPaintStyle, &g, 0);
    // Values other than the defaults are stored, so a field lost on the way shows up as a
    // difference.
    FigureShape shape = fig->GetShape();
    shape.star = 1;
    shape.innerRadius = 50;
    fig->SetAttribute(kAttrFigureShape, &shape, 0);
    fig->NeedsCreationClick();

    const QByteArray bytes = partstest::StoreObject(fig.get());
    auto read = RoundTrip<CTxFigParts>(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetKind(), CTxFigParts::kPolygon);
    EXPECT_EQ(read->GetShape(), fig->GetShape());
    EXPECT_EQ(read->GetPaintStyle(), g);
    EXPECT_DOUBLE_EQ(read->GetAngle(), fig->GetAngle());
    EXPECT_EQ(read->GetFlags(), fig->GetFlags());

    // The number of bytes ahead of the paint style in the stored form, 104 in all. A change to
    // what is stored before it has to be followed here, or the conversion cuts at the wrong place.
    const int paintOffset = 22 + 32 + 8 + 2 + 16 + 24;
    auto old = RoundTrip<CTxFigParts>(ToOldPaintForm(bytes, "CTxFigParts", paintOffset), 0x400);
    ASSERT_NE(old, nullptr);
    // The older form brings no gradient flags, so they read as 0. Shape and kind must still match:
    // a paint style read at the wrong length would shift whatever follows it.
    EXPECT_EQ(old->GetPaintStyle().gradFlags, 0);
    EXPECT_EQ(old->GetShape(), fig->GetShape());
    EXPECT_EQ(old->GetKind(), CTxFigParts::kPolygon);
}
