// Geometry of parts: handle drags, scaling, rotation, handles and hit tests, the lock rule.
#include "PartsTestUtil.h"

#include "model/CTxEditSite.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace partstest;

namespace {

// A site that says box handles (4 handles on a turned rectangle).
class BoxHandleSite : public CTxEditSite {
public:
    // Returning 0 selects box handles; the plain CTxEditSite stands for shape handles in the tests
    // below.
    int UseShapeHandles(CTxParts*) override { return 0; }
};

void ExpectRect(const DRect& got, const DRect& want, double tol = 1e-9)
{
    EXPECT_NEAR(got.left, want.left, tol);
    EXPECT_NEAR(got.top, want.top, tol);
    EXPECT_NEAR(got.right, want.right, tol);
    EXPECT_NEAR(got.bottom, want.bottom, tol);
}

} // namespace

TEST(PartGeometry, DragHandleOfAnUnturnedRectangle)
{
    struct Case {
        int handle;
        double dx, dy;
        DRect want;
    };
    // Handles run clockwise from the top-left corner: even numbers are corners, odd ones edge
    // middles. The side or corner opposite the handle stays put. Dragging handle 3 by -150 takes
    // the right edge from 100 to -50, past the left edge at 0, and the result is stored in order
    // as -50 to 0.
    const Case cases[] = {
        {0, 150, 150, {100, 100, 150, 150}}, // past the fixed corner: factors -0.5, swapped
        {0, 10, 20, {10, 20, 100, 100}},
        {1, 30, -20, {0, -20, 100, 100}}, // top edge: x ignored
        {2, 10, -10, {0, -10, 110, 100}},
        {3, 10, 99, {0, 0, 110, 100}}, // right edge: y ignored
        {3, -150, 0, {-50, 0, 0, 100}},
        {4, 10, 20, {0, 0, 110, 120}},
        {5, 40, 10, {0, 0, 100, 110}},
        {6, -10, 10, {-10, 0, 100, 110}},
        {7, -10, 5, {-10, 0, 100, 100}},
        {8, 10, 10, {0, 0, 100, 100}}, // not a handle of the rectangle
        {-1, 10, 10, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << c.handle);
        // Each case gets a new rectangle, so drags do not add up.
        CTxRectParts r(DRect{0, 0, 100, 100});
        r.DragHandle(nullptr, c.handle, c.dx, c.dy);
        ExpectRect(r.GetRect(), c.want);
    }
}

TEST(PartGeometry, DragHandleOfTheSeedResizesFromTheClickedPoint)
{
    // After one AddPoint the part is a seed without any extent, so there is no size to scale by.
    // Whichever corner handle is named, the clicked point (10, 10) stays as one corner and the
    // drag gives the other: (110, 60), or (-90, -40) with the edges put in order.
    for (int handle : {0, 2, 4, 6}) {
        SCOPED_TRACE(handle);
        CTxRectParts r;
        r.AddPoint(10, 10);
        EXPECT_TRUE(r.IsSeed());
        r.DragHandle(nullptr, handle, 100, 50);
        ExpectRect(r.GetRect(), {10, 10, 110, 60});

        CTxRectParts back;
        back.AddPoint(10, 10);
        back.DragHandle(nullptr, handle, -100, -50);
        ExpectRect(back.GetRect(), {-90, -40, 10, 10});
    }
}

TEST(PartGeometry, DragHandleOfATurnedRectangleKeepsTheOppositeCorner)
{
    CTxRectParts r(DRect{0, 0, 100, 50});
    r.SetAngle(90);
    DPoint before[4];
    r.GetBoundingPolygon(before, 0);
    // Handle 4 (corner 2) dragged up and right: 20 along the turned width, 10 along the height.
    double sx = 0, sy = 0;
    // The centre is (50, 25), so at 90 degrees corner 2 lies at (75, -25) and corner 0 at (25,
    // 75). The drag takes corner 2 to (85, -45). The turned width now spans 75 to -45, 120 against
    // 100, and the turned height 25 to 85, 60 against 50; both factors are 1.2.
    EXPECT_EQ(r.DragHandleReporting(nullptr, 4, 10, -20, &sx, &sy), 1);
    EXPECT_NEAR(sx, 1.2, 1e-9);
    EXPECT_NEAR(sy, 1.2, 1e-9);
    // GetRect gives the unturned box, so width and height read directly although the part stands
    // on its side. The box has to move as well as grow: its centre goes to (55, 15), midway
    // between the fixed and the dragged corner. Otherwise corner 0 would drift.
    const DRect box = r.GetRect();
    EXPECT_NEAR(box.right - box.left, 120, 1e-9);
    EXPECT_NEAR(box.bottom - box.top, 60, 1e-9);
    EXPECT_EQ(r.GetAngle(), 90.0);
    DPoint after[4];
    r.GetBoundingPolygon(after, 0);
    EXPECT_NEAR(after[0].x, before[0].x, 1e-9);
    EXPECT_NEAR(after[0].y, before[0].y, 1e-9);
}

TEST(PartGeometry, DragHandleOfAFlatRectangleStaysFinite)
{
    CTxRectParts flat(DRect{0, 0, 0, 100});
    double sx = 0, sy = 0;
    // A zero width cannot be divided by, so the horizontal factor is reported as 1 and the width
    // stays 0. The height still scales, 110 / 100 = 1.1.
    flat.DragHandleReporting(nullptr, 4, 10, 10, &sx, &sy);
    EXPECT_EQ(sx, 1.0);
    EXPECT_NEAR(sy, 1.1, 1e-12);
    ExpectRect(flat.GetRect(), {0, 0, 0, 110});

    // With no extent on either axis and an angle set, the exact result is left open; the points
    // must only not become infinite or NaN.
    CTxRectParts dot(DRect{5, 5, 5, 5});
    dot.SetAngle(30);
    dot.DragHandle(nullptr, 0, 7, 7);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(std::isfinite(dot.GetPoints()[i].x) && std::isfinite(dot.GetPoints()[i].y));
}

TEST(PartGeometry, ScaleUnderBoxHandlesIsUniformAndReported)
{
    BoxHandleSite site;
    CTxRectParts r(DRect{0, 0, 100, 100});
    r.SetAngle(30);
    double sx = 0, sy = 0;
    // The part is turned and the site uses box handles, so unequal factors are not applied as
    // given: 2.0 and 0.5 come out as 0.5 on both axes. About the centre (50, 50) each half side of
    // 50 shrinks to 25, which gives 25 to 75.
    r.ScaleReporting(&site, 2.0, 0.5, 50, 50, &sx, &sy);
    EXPECT_EQ(sx, 0.5);
    EXPECT_EQ(sy, 0.5);
    ExpectRect(r.GetRect(), {25, 25, 75, 75});

    // With shape handles (or no site) the factors apply as given.
    CTxRectParts free(DRect{0, 0, 100, 100});
    free.ScaleReporting(nullptr, 2.0, 0.5, 0, 0, &sx, &sy);
    EXPECT_EQ(sx, 2.0);
    EXPECT_EQ(sy, 0.5);
    ExpectRect(free.GetRect(), {0, 0, 200, 50});
}

TEST(PartGeometry, AnglesAreNormalised)
{
    // Stored angles lie from 0 up to but not including 360. For instance -720.5 + 3 * 360 = 359.5,
    // and a full 360 becomes 0.
    const struct {
        double set, want;
    } setCases[] = {{-90, 270}, {720, 0}, {360, 0}, {45, 45}, {-720.5, 359.5}};
    for (const auto& c : setCases) {
        CTxRectParts r(DRect{0, 0, 10, 10});
        r.SetAngle(c.set);
        EXPECT_DOUBLE_EQ(r.GetAngle(), c.want) << c.set;
    }
    const struct {
        double from, by, want;
    } rotateCases[] = {{300, 90, 30}, {10, -30, 340}, {0, 360, 0}, {90, 270, 0}};
    // Rotate adds to the present angle and wraps the sum the same way: 300 + 90 = 390 gives 30,
    // and 10 - 30 = -20 gives 340.
    for (const auto& c : rotateCases) {
        CTxRectParts r(DRect{0, 0, 10, 10});
        r.SetAngle(c.from);
        r.Rotate(c.by, nullptr);
        EXPECT_NEAR(r.GetAngle(), c.want, 1e-9) << c.from << " + " << c.by;
    }
}

TEST(PartGeometry, RotateAboutAnotherCentreMovesTheBox)
{
    CTxRectParts r(DRect{0, 0, 100, 50});
    r.Rotate(90, nullptr); // about its own centre: the unturned box stays
    ExpectRect(r.GetRect(), {0, 0, 100, 50}, 1e-9);

    CTxRectParts s(DRect{100, -25, 200, 25});
    const DPoint origin{0, 0};
    s.Rotate(90, &origin); // centre (150, 0) goes to (0, -150)
    // Only the centre travels around the origin. The turn itself goes into the angle, so the
    // unturned box keeps its width of 100.
    const DRect box = s.GetRect();
    EXPECT_NEAR((box.left + box.right) / 2, 0, 1e-9);
    EXPECT_NEAR((box.top + box.bottom) / 2, -150, 1e-9);
    EXPECT_NEAR(box.right - box.left, 100, 1e-9);
}

TEST(PartGeometry, QuarterTurnsPlaceTheCornersExactly)
{
    CTxRectParts r(DRect{0, 0, 100, 50});
    r.SetAngle(90);
    DPoint poly[4];
    r.GetBoundingPolygon(poly, 0);
    // A quarter turn takes an offset (x, y) from the centre to (y, -x). Corner 0 is (-50, -25)
    // from the centre (50, 25), which becomes (-25, 50) and so the point (25, 75). These
    // comparisons are exact, unlike those of the outline below, which need a tolerance.
    EXPECT_EQ(poly[0], (DPoint{25, 75}));
    EXPECT_EQ(poly[1], (DPoint{25, -25}));
    EXPECT_EQ(poly[2], (DPoint{75, -25}));
    EXPECT_EQ(poly[3], (DPoint{75, 75}));
    // The outline polygon turns numerically.
    DPoint outline[4];
    r.GetOutlinePolygon(outline, 0);
    EXPECT_NEAR(outline[0].x, 25, 1e-9);
    EXPECT_NEAR(outline[0].y, 75, 1e-9);
}

TEST(PartGeometry, RestoreAspectRatioMakesASquareAtTheTopLeft)
{
    // The shorter side becomes the length of both, measured from the top-left corner: 200 x 100 at
    // (10, 20) turns into 100 x 100 at the same place. Boxes without extent must come through
    // unchanged.
    const struct {
        DRect box, want;
    } cases[] = {
        {{10, 20, 210, 120}, {10, 20, 110, 120}},
        {{0, 0, 100, 300}, {0, 0, 100, 100}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{5, 5, 5, 5}, {5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        CTxRectParts r(c.box);
        r.RestoreAspectRatio();
        ExpectRect(r.GetRect(), c.want);
    }
}

TEST(PartGeometry, HandleCountsAndPoints)
{
    CTxEditSite shapeSite;
    BoxHandleSite boxSite;
    CTxRectParts r(DRect{0, 0, 100, 50});
    EXPECT_EQ(r.GetHandleCount(&shapeSite), 8);
    EXPECT_EQ(r.GetHandleCount(&boxSite), 8);
    const DPoint want[8] = {{0, 0},    {50, 0},  {100, 0}, {100, 25},
                            {100, 50}, {50, 50}, {0, 50},  {0, 25}};
    for (int i = 0; i < 8; ++i) {
        DPoint p;
        EXPECT_EQ(r.GetHandlePoint(p, &boxSite, i), want[i]) << i;
        DPoint o;
        r.GetOppositeHandle(o, &boxSite, i);
        // Opposite handles are four steps apart around the ring, so handle 1 at (50, 0) pairs with
        // handle 5 at (50, 50).
        EXPECT_EQ(o, want[(i + 4) % 8]) << i;
    }

    r.SetAngle(30);
    EXPECT_EQ(r.GetHandleCount(&shapeSite), 8);
    EXPECT_EQ(r.GetHandleCount(&boxSite), 4);
    // Box handles of a turned rectangle: the corners of the axis-aligned box around it.
    DPoint poly[4];
    // The expected box is worked out from the turned corners. With four handles the numbering
    // counts corners only, so 1 is now the top right and 3 the bottom left, not an edge middle.
    r.GetBoundingPolygon(poly, 0);
    DRect box;
    GetPointsBounds(box, poly, 4);
    DPoint p;
    EXPECT_EQ(r.GetHandlePoint(p, &boxSite, 1), (DPoint{box.right, box.top}));
    EXPECT_EQ(r.GetHandlePoint(p, &boxSite, 3), (DPoint{box.left, box.bottom}));
}

TEST(PartGeometry, HitTestHandleTriesTheLastHandleFirst)
{
    CTxEditSite site; // handles of 6 x 6 units
    CTxRectParts tiny(DRect{0, 0, 2, 2});
    int index = -1;
    // On a 2 x 2 rectangle all eight handle squares cover (1, 1), so the index shows the search
    // order.
    ASSERT_EQ(tiny.HitTestHandle(1, 1, index, &site), 1);
    EXPECT_EQ(index, 7);

    CTxRectParts big(DRect{0, 0, 100, 100});
    // Handle 4 sits at (100, 100) and its 6 unit square reaches from 97 up to but not including
    // 103 on each axis. That decides the two edge cases below.
    EXPECT_EQ(big.HitTestHandle(99, 102, index, &site), 1);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(big.HitTestHandle(50, 50, index, &site), 0);
    EXPECT_EQ(big.HitTestHandle(97, 97, index, &site), 1);   // left/top edges included
    EXPECT_EQ(big.HitTestHandle(103, 100, index, &site), 0); // right edge excluded
}

TEST(PartGeometry, LockedRectangleOnlyScales)
{
    using Op = void (*)(CTxRectParts&);
    const struct {
        const char* name;
        Op op;
        bool changes;
    } cases[] = {
        {"Offset", [](CTxRectParts& r) { r.Offset(5, 5); }, false},
        {"DragHandle", [](CTxRectParts& r) { r.DragHandle(nullptr, 4, 5, 5); }, false},
        {"Rotate", [](CTxRectParts& r) { r.Rotate(30, nullptr); }, false},
        {"SetAngle", [](CTxRectParts& r) { r.SetAngle(30); }, false},
        {"Flip", [](CTxRectParts& r) { r.Flip(nullptr, 1); }, false},
        {"Scale", [](CTxRectParts& r) { r.Scale(nullptr, 2, 2, 0, 0); }, true},
        {"RestoreAspectRatio", [](CTxRectParts& r) { r.RestoreAspectRatio(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sides differ so that RestoreAspectRatio has something to change; a square would look
        // untouched whether or not the lock was respected.
        CTxRectParts r(DRect{0, 0, 100, 50});
        r.SetLock(1);
        c.op(r);
        // Any one of box, angle or mirror flags counts as a change, since Rotate about the part's
        // own centre and Flip leave the box alone.
        const bool changed =
            r.GetRect() != DRect{0, 0, 100, 50} || r.GetAngle() != 0.0 || r.GetFlags() != 0;
        EXPECT_EQ(changed, c.changes);
    }
    CTxEditSite site;
    CTxRectParts locked(DRect{0, 0, 100, 100});
    locked.SetLock(1);
    int index = -1;
    // The point lies right on handle 0, yet a locked part reports no handle hit.
    EXPECT_EQ(locked.HitTestHandle(0, 0, index, &site), 0);

    // The base class tests the lock in Scale as well.
    CTxParts base;
    base.AddPoint(1, 1);
    base.AddPoint(3, 3);
    base.SetLock(1);
    // Unlocked, doubling about the origin would take (3, 3) to (6, 6).
    base.Scale(nullptr, 2, 2, 0, 0);
    EXPECT_EQ(base.GetPoints()[1], (DPoint{3, 3}));
}

TEST(PartGeometry, FlipTogglesTheMirrorFlags)
{
    CTxRectParts r(DRect{0, 0, 10, 10});
    // An argument of 1 toggles bit 1 and an argument of 0 toggles bit 2, independently: the flags
    // go 0, 1, 3, 2. The box does not move.
    r.Flip(nullptr, 1);
    EXPECT_EQ(r.GetFlags(), 1);
    r.Flip(nullptr, 0);
    EXPECT_EQ(r.GetFlags(), 3);
    r.Flip(nullptr, 1);
    EXPECT_EQ(r.GetFlags(), 2);
    ExpectRect(r.GetRect(), {0, 0, 10, 10});
}

TEST(PartGeometry, PointPartsMoveTheirPoints)
{
    CTxParts p;
    EXPECT_EQ(p.AddPoint(0, 0), 1);
    EXPECT_EQ(p.AddPoint(10, 0), 2);
    EXPECT_EQ(p.AddPoint(10, 20), 3);
    // For the base class a handle number is a point index, so only point 1 moves and an index past
    // the end is ignored.
    p.DragHandle(nullptr, 1, 5, 5);
    EXPECT_EQ(p.GetPoints()[1], (DPoint{15, 5}));
    p.DragHandle(nullptr, 3, 5, 5); // no such point
    p.Flip(nullptr, 1);             // mirrored about the centre of the box (x 7.5)
    EXPECT_EQ(p.GetPoints()[0], (DPoint{15, 0}));
    EXPECT_EQ(p.GetPoints()[1], (DPoint{0, 5}));
    // The points are now (15, 0), (0, 5) and (5, 20), and their box has its centre at (7.5, 10).
    // Half a turn about it takes (15, 0) to (0, 20).
    p.Rotate(180, nullptr);
    EXPECT_NEAR(p.GetPoints()[0].x, 0, 1e-9);
    EXPECT_NEAR(p.GetPoints()[0].y, 20, 1e-9);

    // An argument of 0 drops one point and returns how many remain; 1 empties the part, after
    // which GetPoints gives null.
    EXPECT_EQ(p.RemoveLastPoint(0), 2);
    EXPECT_EQ(p.RemoveLastPoint(1), 0);
    EXPECT_EQ(p.GetPoints(), nullptr);
    EXPECT_EQ(p.GetHandleCount(nullptr), 8);
    DPoint o;
    // No result is checked here; the call has to return even with no points and no site.
    p.GetOppositeHandle(o, nullptr, 3);
}

TEST(PartGeometry, HitTestAndMarqueeTests)
{
    CTxRectParts r(DRect{0, 0, 100, 50});
    EXPECT_EQ(r.HitTest(50, 25, nullptr), 1);
    EXPECT_EQ(r.HitTest(150, 25, nullptr), 0);

    // With contained set the whole part must lie inside the marquee; otherwise an overlap is
    // enough. The marquee from -10 to 50 covers only the left half, so it fails the first way and
    // passes the second.
    const struct {
        DRect rect;
        int contained, want;
    } cases
        [] =
            {
                {{-10, -10, 110, 60}, 1, 1},
                {{110, 60, -10, -10}, 1, 1}, // an inverted marquee is normalised
                {{-10, -10, 50, 60}, 1, 0},
                {{-10, -10, 50, 60}, 0, 1},
                {{200, 200, 300, 300}, 0, 0},
            };
    for (const auto& c : cases)
        EXPECT_EQ(r.IsInRect(c.rect, nullptr, c.contained), c.want)
            << c.rect.left << "," << c.rect.top << " contained " << c.contained;

    // With a site the hit area grows by 1.5 handle widths.
    CTxEditSite site;
    // Handles are 6 units wide, so the margin is 9, and x = 103 is only 3 beyond the right edge.
    EXPECT_EQ(r.HitTest(103, 25, &site), 1);
    EXPECT_EQ(r.HitTest(103, 25, nullptr), 0);
}
