// The select, creation, point and rotate tools driven by mouse and key events on the view.
#include "CanvasTestSupport.h"

#include <cmath>

using namespace canvastest;

TEST_F(CanvasView, DrawsEachFigureKindFromTheFigureTools)
{
    struct Case {
        int tool;
        DPoint from, to;
        const char* cls;
    } cases[] = {
        {0, {-300, -200}, {100, 50}, "CTxLineParts"},
        {1, {-200, -100}, {0, 100}, "CTxFigParts"},
        {2, {250, 0}, {50, -100}, "CTxFigParts"}, // up and to the left
    };
    for (const Case& c : cases) {
        ASSERT_EQ(doc.BeginDrawFigure(c.tool), 1);
        EXPECT_EQ(tools->GetMode(), 1);
        Drag(c.from, c.to);
        CTxParts* made = Front();
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, c.cls);
        // The part spans the drag (up to a pixel of the mouse's resolution).
        const DRect box = Box(made);
        EXPECT_NEAR(box.left, std::min(c.from.x, c.to.x), 3) << c.tool;
        EXPECT_NEAR(box.right, std::max(c.from.x, c.to.x), 3) << c.tool;
        EXPECT_NEAR(box.top, std::min(c.from.y, c.to.y), 3) << c.tool;
        EXPECT_NEAR(box.bottom, std::max(c.from.y, c.to.y), 3) << c.tool;
        EXPECT_TRUE(page->IsSelected(made));
        EXPECT_EQ(tools->GetMode(), 0); // ContinueParts is off
    }
    EXPECT_EQ(page->GetPartsCount(), 3);
    ExpectCleanScreen("after the figures");

    // A fan: the drag sets its box, a further click its angle; a rubber band follows the
    // pointer in between and goes with the part's completion.
    ASSERT_EQ(doc.BeginDrawFigure(3), 1);
    Drag({-400, 150}, {-200, 350});
    EXPECT_EQ(page->GetPartsCount(), 3);
    Move(-150, 300);
    for (int i = 0; i < 3 && page->GetPartsCount() == 3; ++i) {
        Press(-150, 300 - 20 * i);
        Release(-150, 300 - 20 * i);
    }
    ASSERT_EQ(page->GetPartsCount(), 4);
    auto* fan = dynamic_cast<CTxFigParts*>(Front());
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->GetKind(), CTxFigParts::kPie);
    EXPECT_EQ(tools->GetMode(), 0);
    ExpectCleanScreen("after the fan");
}

TEST_F(CanvasView, CreationConstraintsAndAPressWithoutMoveCreatesNothing)
{
    doc.BeginDrawFigure(1);
    Press(0, 0);
    Release(0, 0);
    EXPECT_EQ(page->GetPartsCount(), 0);

    // Shift: the smaller extent wins for a figure, a line becomes horizontal or vertical.
    doc.BeginDrawFigure(1);
    Drag({0, 0}, {300, -120}, Qt::ShiftModifier);
    ASSERT_EQ(page->GetPartsCount(), 1);
    EXPECT_EQ(Box(Front()).Width(), Box(Front()).Height());
    EXPECT_NEAR(Box(Front()).Width(), 120, 3);
    doc.BeginDrawFigure(0);
    Drag({-300, 100}, {-100, 160}, Qt::ShiftModifier);
    ASSERT_EQ(page->GetPartsCount(), 2);
    const DPoint* pts = Front()->GetPoints();
    EXPECT_EQ(pts[0].y, pts[1].y);
}

TEST_F(CanvasView, HandleFollowingTheDragDirection)
{
    CCreateTool& create = tools->GetCreateTool();
    struct Case {
        CTxParts* part;
        DPoint d;
        int handle;
    } cases[] = {
        {new CTxLineParts, {-5, 5}, 1},
        {new CTxLineParts, {5, -5}, 1},
    };
    for (const Case& c : cases) {
        tools->SetToolMode(1, page, c.part);
        EXPECT_EQ(create.HandleForDirection(c.d), c.handle);
    }
    // A box of 8 handles: up and to the left drags handle 6.
    auto* fig = new CTxFigParts;
    fig->SetKind(CTxFigParts::kEllipse);
    fig->AddPoint(0, 0);
    tools->SetToolMode(1, page, fig);
    ASSERT_EQ(fig->GetHandleCount(site), 8);
    EXPECT_EQ(create.HandleForDirection({-5, 5}), 0);
    EXPECT_EQ(create.HandleForDirection({5, 5}), 2);
    EXPECT_EQ(create.HandleForDirection({5, -5}), 4);
    EXPECT_EQ(create.HandleForDirection({-5, -5}), 6);
    tools->SetToolMode(0, page, nullptr);
    EXPECT_EQ(create.GetTemplate(), nullptr); // the template went with the tool
}

TEST_F(CanvasView, ClickSelectsShiftTogglesAndAPlainClickKeepsTheSelection)
{
    CTxParts* a = Rect({-300, -200, -100, 0});
    CTxParts* b = Rect({100, -200, 300, 0});
    Press(-200, -100);
    Release(-200, -100);
    EXPECT_TRUE(page->IsSelected(a));
    Press(200, -100, Qt::ShiftModifier);
    Release(200, -100, Qt::ShiftModifier);
    EXPECT_EQ(page->GetSelectedCount(), 2);
    // A plain click on one of them keeps both and moves both.
    Drag({200, -100}, {200, 0});
    EXPECT_EQ(page->GetSelectedCount(), 2);
    EXPECT_NEAR(Box(a).top, -100, 3);
    EXPECT_NEAR(Box(b).top, -100, 3);
    // Shift-click on a selected part deselects it; its handles go from the screen.
    Render();
    const QImage withHandles = Buffer().copy();
    Press(-200, 0, Qt::ShiftModifier);
    Release(-200, 0, Qt::ShiftModifier);
    EXPECT_FALSE(page->IsSelected(a));
    EXPECT_TRUE(page->IsSelected(b));
    ExpectCleanScreen("after the toggle");
    EXPECT_NE(Buffer(), withHandles);
    // A click on the empty desk deselects everything on release.
    Press(-700, 500);
    Release(-700, 500);
    EXPECT_EQ(page->GetSelectedCount(), 0);
}

TEST_F(CanvasView, RubberBandSelectsTouchingPartsOrWithShiftOnlyContainedOnes)
{
    CTxParts* inside = Rect({-200, -200, -100, -100});
    CTxParts* across = Rect({0, -200, 200, -100});
    struct Case {
        Qt::KeyboardModifiers mods;
        bool inside, across;
    } cases[] = {{{}, true, true}, {Qt::ShiftModifier, true, false}};
    for (const Case& c : cases) {
        Drag({-250, -250}, {100, -50}, c.mods);
        EXPECT_EQ(page->IsSelected(inside) != 0, c.inside);
        EXPECT_EQ(page->IsSelected(across) != 0, c.across);
        ExpectCleanScreen("after the band");
    }
}

TEST_F(CanvasView, MoveWithAndWithoutCtrl)
{
    CTxParts* a = Rect({-200, -200, -100, -100});
    CTxParts* other = Rect({300, 200, 400, 300}, RGB(0, 0, 255));
    Drag({-150, -150}, {-50, -150});
    EXPECT_EQ(page->GetPartsCount(), 2);
    EXPECT_NEAR(Box(a).left, -100, 3);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(site->GetUndoCount(), 1);
    const DRect before = Box(a);
    // Ctrl: the source stays, the copy is moved, in front of all parts and selected.
    Drag({-50, -150}, {-50, 50}, Qt::ControlModifier);
    ASSERT_EQ(page->GetPartsCount(), 3);
    EXPECT_EQ(Box(a), before);
    CTxParts* copy = Front();
    EXPECT_NE(copy, a);
    EXPECT_NE(copy, other);
    EXPECT_NEAR(Box(copy).top - before.top, 200, 3);
    EXPECT_TRUE(page->IsSelected(copy));
    EXPECT_FALSE(page->IsSelected(a));
    EXPECT_EQ(page->GetSelectedCount(), 1);
}

TEST_F(CanvasView, HandleDragsResizeAsTheHandleSays)
{
    CTxParts* r = Rect({-100, -100, 100, 100});
    Press(0, 0);
    Release(0, 0);
    ASSERT_TRUE(page->IsSelected(r));
    DPoint h;
    // Corner handle 4 (bottom right) dragged by (50, 30).
    r->GetHandlePoint(h, site, 4);
    Drag(h, {h.x + 50, h.y + 30});
    EXPECT_NEAR(Box(r).right, 150, 3);
    EXPECT_NEAR(Box(r).bottom, 130, 3);
    EXPECT_NEAR(Box(r).left, -100, 0.5);
    // With Shift an edge handle drags the next corner clockwise (3 -> 4), keeping the
    // proportions.
    const DRect b0 = Box(r);
    r->GetHandlePoint(h, site, 3);
    Drag(h, {h.x + 125, h.y}, Qt::ShiftModifier);
    const DRect b1 = Box(r);
    EXPECT_NEAR(b1.left, b0.left, 0.5);
    EXPECT_NEAR(b1.top, b0.top, 0.5);
    EXPECT_GT(b1.bottom, b0.bottom + 50); // the corner moved down as well
    EXPECT_NEAR(b1.Width() / b1.Height(), b0.Width() / b0.Height(), 0.05);
    // A press and release on a handle without a move changes nothing and leaves no feedback.
    Render();
    const QImage clean = Buffer().copy();
    r->GetHandlePoint(h, site, 0);
    Press(h.x, h.y);
    EXPECT_EQ(tools->QueryTool(), 1);
    Release(h.x, h.y);
    EXPECT_EQ(Box(r), b1);
    Render();
    EXPECT_EQ(Buffer(), clean);
    // Dragging an edge to zero height is refused for that move.
    r->GetHandlePoint(h, site, 5);
    DPoint top;
    r->GetHandlePoint(top, site, 1);
    Press(h.x, h.y);
    Move(h.x, top.y);
    Release(h.x, top.y);
    EXPECT_GT(Box(r).Height(), 1);
}

TEST_F(CanvasView, ShiftOnALineEndMakesItHorizontalOrVertical)
{
    CTxLineParts* line = Line(page, {-200, 0}, {100, 20}, 0, kBlack);
    page->Select(line, 0);
    Refresh();
    DPoint end;
    line->GetHandlePoint(end, site, 1);
    Drag(end, {120, 90}, Qt::ShiftModifier);
    const DPoint* pts = line->GetPoints();
    EXPECT_EQ(pts[0].y, pts[1].y);
    line->GetHandlePoint(end, site, 1);
    Drag(end, {-180, 250}, Qt::ShiftModifier);
    EXPECT_EQ(line->GetPoints()[0].x, line->GetPoints()[1].x);
}

TEST_F(CanvasView, PolygonByClicksCommitsOnDoubleClickAndEscapeDropsVertices)
{
    ASSERT_EQ(doc.BeginDrawFigure(5), 1);
    EXPECT_EQ(tools->GetMode(), 2);
    const QImage clean = Buffer().copy();
    Press(-200, -200);
    Release(-200, -200);
    Move(0, -250);
    Press(0, -250);
    Release(0, -250);
    Move(100, 0);
    // First ESC drops the vertices (and their rubber band); the tool stays.
    Key(Qt::Key_Escape);
    EXPECT_EQ(tools->GetMode(), 2);
    EXPECT_EQ(tools->GetPickTool().GetTemplate()->GetPointCount(), 0);
    Render();
    EXPECT_EQ(Buffer(), clean);
    // Three vertices, the last by the double click.
    for (DPoint p : {DPoint{-200, -200}, DPoint{0, -250}}) {
        Move(p.x, p.y);
        Press(p.x, p.y);
        Release(p.x, p.y);
    }
    Move(100, 0);
    Press(100, 0);
    Release(100, 0);
    DoubleClick(100, 0);
    ASSERT_EQ(page->GetPartsCount(), 1);
    CTxParts* poly = Front();
    EXPECT_STREQ(poly->GetRuntimeClass()->m_lpszClassName, "CTxPolyParts");
    EXPECT_TRUE(page->IsSelected(poly));
    EXPECT_EQ(poly->GetPointCount(), 3);
    EXPECT_EQ(tools->GetMode(), 0);
    ExpectCleanScreen("no rubber band after the commit");
    // Space toggles the outline between closed and open while placing vertices.
    doc.BeginDrawFigure(5);
    auto* polyTemplate = dynamic_cast<CTxPolyParts*>(tools->GetPickTool().GetTemplate());
    ASSERT_NE(polyTemplate, nullptr);
    Press(0, 0);
    Release(0, 0);
    Move(50, 60);
    const int closed = polyTemplate->IsClosed();
    Key(Qt::Key_Space);
    EXPECT_NE(polyTemplate->IsClosed(), closed);
    // A second ESC returns to the select tool.
    Key(Qt::Key_Escape);
    EXPECT_EQ(tools->GetMode(), 2);
    Key(Qt::Key_Escape);
    EXPECT_EQ(tools->GetMode(), 0);
    ExpectCleanScreen("after leaving the point tool");
}

TEST_F(CanvasView, DoubleClickOnASelectedPolygonTogglesPointEditing)
{
    auto* poly = new CTxPolyParts;
    for (DPoint p : {DPoint{-200, -200}, DPoint{100, -150}, DPoint{0, 100}})
        poly->AddPoint(p.x, p.y);
    page->AddParts(poly);
    page->Select(poly, 0);
    Refresh();
    EXPECT_EQ(poly->GetHandleCount(site), 8); // box handles
    DoubleClick(-40, -120);
    EXPECT_EQ(view->GetPointEdit(), 1);
    EXPECT_EQ(poly->GetHandleCount(site), 3); // its vertices
    // Point editing: the vertex follows its handle.
    Drag({100, -150}, {150, -100});
    EXPECT_NEAR(poly->GetPoints()[1].x, 150, 3);
    EXPECT_NEAR(poly->GetPoints()[1].y, -100, 3);
    EXPECT_NEAR(poly->GetPoints()[0].x, -200, 0.5);
    DoubleClick(-40, -120);
    EXPECT_EQ(view->GetPointEdit(), 0);
}

TEST_F(CanvasView, RotationHandleTurnsThePartInWholeDegrees)
{
    struct Turn {
        double degrees;
        int applied;
    } turns[] = {{29.96, 30}, {29.94, 29}, {-29.96, -30}, {0.04, 0}, {-0.06, 0}};
    for (const Turn& t : turns)
        EXPECT_EQ(CRotateTool::AppliedDegrees(t.degrees), t.applied) << t.degrees;

    CTxParts* r = Rect({-100, -100, 100, 100});
    page->Select(r, 0);
    Refresh();
    DPoint h;
    r->GetHandlePoint(h, site, 2); // top right: the rotation handle
    ASSERT_EQ(site->RotationHandleIndex(r), 2);
    Press(h.x, h.y);
    EXPECT_EQ(tools->GetMode(), 3);
    // Drag the handle a quarter turn counter-clockwise about the centre.
    Move(0, -141);
    Move(-100, -100);
    Release(-100, -100);
    EXPECT_EQ(tools->GetMode(), 0);
    EXPECT_NEAR(r->GetAngle(), 90, 2);
    EXPECT_EQ(std::fmod(r->GetAngle(), 1.0), 0.0);
    ExpectCleanScreen();
}

TEST_F(CanvasView, ShiftOnACornerOfATurnedPartKeepsItsProportions)
{
    CTxParts* r = Rect({-150, -50, 150, 50});
    r->Rotate(30, nullptr);
    page->Select(r, 0);
    Refresh();
    auto sides = [&] {
        DPoint c[4];
        r->GetBoundingPolygon(c, 0);
        return std::pair{std::hypot(c[1].x - c[0].x, c[1].y - c[0].y),
                         std::hypot(c[3].x - c[0].x, c[3].y - c[0].y)};
    };
    const auto [w0, h0] = sides();
    DPoint h;
    r->GetHandlePoint(h, site, 4);
    Drag(h, {h.x + 120, h.y + 10}, Qt::ShiftModifier);
    const auto [w1, h1] = sides();
    EXPECT_GT(w1, w0 * 1.1);
    EXPECT_NEAR(w1 / h1, w0 / h0, 0.05);
    EXPECT_NEAR(r->GetAngle(), 30, 1e-6);
    ExpectCleanScreen();
}

TEST_F(CanvasView, ABezierCurveIsSelectedMovedResizedAndTurned)
{
    // Bezier curves come from the shape catalogue; on the canvas they take box handles.
    auto* curve = new CTxBezierParts;
    const DPoint pts[7] = {{-200, 0}, {-150, -150}, {-50, -150}, {0, 0},
                           {50, 150}, {150, 150},   {200, 0}};
    curve->SetCurvePoints(pts, 7, 0);
    page->AddParts(curve);
    Refresh();
    Press(-100, -110);
    Release(-100, -110);
    ASSERT_TRUE(page->IsSelected(curve));
    const DRect box0 = Box(curve);
    Drag({-100, -110}, {-100, -10});
    EXPECT_NEAR(Box(curve).top, box0.top + 100, 3);
    ASSERT_EQ(curve->GetHandleCount(site), 8);
    DPoint h;
    curve->GetHandlePoint(h, site, 4);
    Drag(h, {h.x + 100, h.y});
    EXPECT_NEAR(Box(curve).Width(), box0.Width() + 100, 4);
    curve->GetHandlePoint(h, site, 2);
    const DRect beforeTurn = Box(curve);
    Press(h.x, h.y);
    EXPECT_EQ(tools->GetMode(), 3);
    const DPoint c = beforeTurn.Center();
    Move(c.x, c.y - 300);
    Release(c.x, c.y - 300);
    // Turned by some 40 degrees: the wide flat box becomes taller.
    EXPECT_GT(Box(curve).Height(), beforeTurn.Height() + 50);
    EXPECT_EQ(tools->GetMode(), 0);
    ExpectCleanScreen();
}
