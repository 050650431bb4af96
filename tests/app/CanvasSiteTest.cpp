// The canvas site of the view: mapping, XOR drawing, snapping, undo and redo, number texts; and
// drags that are cancelled, leave the window or lose their part.
#include "CanvasTestSupport.h"
#include "print/CPrintSettings.h"

#include "carddata/CTxFrameParts.h"

#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

using namespace canvastest;

TEST_F(CanvasView, SiteMapsDesignAndDevicePointsAtEachZoom)
{
    for (UINT zoom : {ID_ZOOM_25, ID_ZOOM_100, ID_ZOOM_400}) {
        view->SetZoomPreset(zoom);
        const double pixelsPerUnit = 96 / 254.0 * view->GetZoomPercent() / 100;
        DPoint a{0, 0}, b{200, -100};
        site->LPtoDP(a);
        site->LPtoDP(b);
        EXPECT_NEAR(b.x - a.x, 200 * pixelsPerUnit, 1.5) << zoom;
        EXPECT_NEAR(b.y - a.y, -100 * pixelsPerUnit, 1.5) << zoom;
        // A client pixel and back lands within one pixel's worth of design units.
        DPoint d = b;
        site->DPtoLP(d);
        EXPECT_NEAR(d.x, 200, 1 / pixelsPerUnit + 1) << zoom;
        EXPECT_NEAR(d.y, -100, 1 / pixelsPerUnit + 1) << zoom;
        // Handles are 4 device pixels each way from their point.
        DPoint half;
        site->GetHandleSize(half, nullptr);
        EXPECT_NEAR(half.x, 4 / pixelsPerUnit, 1) << zoom;
        // The point under a click: what the view gives the tools.
        const QPoint px = Px(300, 150);
        const DPoint back = view->ClientToDesign(px);
        EXPECT_NEAR(back.x, 300, 1 / pixelsPerUnit + 1) << zoom;
        EXPECT_NEAR(back.y, 150, 1 / pixelsPerUnit + 1) << zoom;
    }
}

TEST_F(CanvasView, XorFeedbackDrawnTwiceLeavesTheBufferUnchanged)
{
    CTxParts* r = Rect({-200, -150, 100, 120});
    page->Select(r, 0);
    view->GetHorzGuides().push_back(50);
    Refresh();
    const QImage clean = Buffer().copy();
    const CGuideDrag guide{1, 50, 0};
    struct Step {
        const char* name;
        std::function<void()> draw;
    } steps[] = {
        {"rubber band",
         [&] {
             site->DrawRubberBand({-300, -300}, {250, 200});
         }},
        {"move outline", [&] { site->DrawMoveFeedback(page, 40, -30); }},
        {"guide line", [&] { site->DrawGuideLine(guide, 80); }},
        {"scale outline", [&] { r->DrawScaleFeedback(site, 1.5, 0.5, -200, -150); }},
        {"rotation outline", [&] { r->DrawRotateFeedback(site, 33); }},
    };
    for (const Step& s : steps) {
        s.draw();
        EXPECT_NE(Buffer(), clean) << s.name << " shows";
        s.draw();
        EXPECT_EQ(Buffer(), clean) << s.name << " is gone";
    }
    // Handles asked for outside a paint are painted by the page in their places: asking again
    // for a part that has them changes nothing; without the selection they go.
    site->DrawHandles(nullptr, r);
    Render();
    EXPECT_EQ(Buffer(), clean) << "handles asked for again";
    page->Deselect(r);
    site->DrawHandles(nullptr, r);
    Render();
    EXPECT_NE(Buffer(), clean) << "handles gone";
    ExpectCleanScreen("handles gone");
}

TEST_F(CanvasView, HandleColoursInvertLockedGroupRotationAndRounding)
{
    auto* fig = Figure(page, CTxFigParts::kRoundRect, {-200, -100, 200, 100}, kWhite, kBlack);
    page->Select(fig, 0);
    Refresh();
    // White handles on white invert to black; the rotation handle (2) is cyan, so it shows red;
    // the rounding handle (8) magenta, so green.
    auto colourAt = [&](int index) {
        DRect r;
        site->GetHandleRect(r, fig, index);
        // One pixel in from the centre, off the figure's outline.
        const QPoint p = Px((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        return At(Buffer(), p.x() + 1, p.y() + 1);
    };
    EXPECT_EQ(colourAt(0), kBlack);
    EXPECT_EQ(colourAt(2), RGB(255, 0, 0));
    EXPECT_EQ(colourAt(8), RGB(0, 255, 0));
    fig->SetLock(1);
    Refresh();
    EXPECT_EQ(colourAt(0), RGB(0x7F, 0x7F, 0x7F));
    EXPECT_EQ(colourAt(2), RGB(0x7F, 0x7F, 0x7F)); // a locked part has no special handle
}

TEST_F(CanvasView, GuidesSnapWithinSixPixelsAndTheGridOtherwise)
{
    view->SetGuideUse(1);
    view->GetHorzGuides().push_back(100);
    // 5 device pixels above the guide snaps, 6 does not (at 25 % a pixel is over 10 units, so
    // the design points stand for whole pixels).
    view->SetZoomPreset(ID_ZOOM_25);
    DPoint g{0, 100};
    site->LPtoDP(g);
    for (int pixels : {5, 6}) {
        DPoint p{g.x, g.y - pixels};
        site->DPtoLP(p);
        const double y = p.y;
        site->ConstrainPoint(p);
        EXPECT_EQ(p.y, pixels == 5 ? 100 : y) << pixels;
    }
    view->SetZoomPreset(ID_ZOOM_100);

    // A label 911 wide: its left edge at -455.5 gives the grid origin -455.
    SetFixedPaper(doc, 2100, 2970, {Block(1, 1, 911, 600)});
    view->SetCurrentPage(doc.GetFrontPages().front());
    view->SetGrid(1, 1, 100);
    DPoint p{-300, -120};
    site->ConstrainPoint(p);
    EXPECT_EQ(p.x, -255);
    EXPECT_EQ(p.y, -100); // top -300: origin -300
    // A guide that snaps wins over the grid.
    DPoint q{-300, 99};
    site->ConstrainPoint(q);
    EXPECT_EQ(q.y, 100);
    EXPECT_EQ(q.x, -300);
    // Grid shown but not snapping: nothing moves.
    view->SetGrid(1, 0, 100);
    DPoint r{-300, -120};
    site->ConstrainPoint(r);
    EXPECT_EQ(r.x, -300);
}

TEST_F(CanvasView, ArrowKeysNudgeAndSnapOntoAGuide)
{
    CTxParts* r = Rect({-100, -100, 100, 97});
    page->Select(r, 0);
    Key(Qt::Key_Right);
    EXPECT_EQ(Box(r).left, -99);
    Key(Qt::Key_Up);
    EXPECT_EQ(Box(r).top, -101);
    EXPECT_EQ(site->GetUndoCount(), 2);
    // A guide 3 pixels below the bottom edge catches the next nudge.
    view->SetGuideUse(1);
    view->GetHorzGuides().push_back(96 + 3 * 254.0 / 96);
    Key(Qt::Key_Down);
    EXPECT_NEAR(Box(r).bottom, 96 + 3 * 254.0 / 96, 1e-9);
    // Only locked parts selected: nothing moves, no snapshot.
    r->SetLock(1);
    const int undo = site->GetUndoCount();
    Key(Qt::Key_Left);
    EXPECT_EQ(site->GetUndoCount(), undo);
}

TEST_F(CanvasView, UndoKeepsItsDepthMarksModifiedAndRedoRestores)
{
    view->SetUndoDepth(4);
    CTxParts* r = Rect({0, 0, 100, 100});
    page->Select(r, 0);
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Right);
    EXPECT_EQ(site->GetUndoCount(), 4); // the oldest went
    EXPECT_EQ(Box(r).left, 5);

    // After saving, an undo is a change that must be saved again.
    doc.SetModifiedFlag(FALSE);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(page->GetPartsCount(), 1);
    EXPECT_EQ(Box(Front()).left, 4);
    EXPECT_TRUE(page->IsSelected(Front())); // the selection comes back with the parts
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Box(Front()).left, 3);
    EXPECT_EQ(site->GetRedoCount(), 2);
    // Redo restores what its undo saved, and can be undone again.
    view->OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(Box(Front()).left, 4);
    EXPECT_EQ(site->GetRedoCount(), 1);
    bool enabled = false;
    view->UpdateCommand(ID_EDIT_REDO, &enabled, nullptr);
    EXPECT_TRUE(enabled);
    view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Box(Front()).left, 3);
    EXPECT_EQ(site->GetRedoCount(), 2);
    // A new edit ends the redo list: redo no longer takes the new edit away.
    Key(Qt::Key_Down);
    EXPECT_EQ(site->GetRedoCount(), 0);
    view->UpdateCommand(ID_EDIT_REDO, &enabled, nullptr);
    EXPECT_FALSE(enabled);
    view->OnCommand(ID_EDIT_REDO);
    EXPECT_EQ(Box(Front()).left, 3);
    EXPECT_EQ(Box(Front()).top, 1);
    ExpectCleanScreen();

    // Emptied when the document's contents go; depth 0 keeps nothing.
    doc.DeleteContents();
    EXPECT_EQ(site->GetUndoCount(), 0);
    EXPECT_EQ(site->GetRedoCount(), 0);
    view->UpdateCommand(ID_EDIT_UNDO, &enabled, nullptr);
    EXPECT_FALSE(enabled);
    view->SetUndoDepth(0);
    Rect({0, 0, 10, 10});
    site->SaveUndo();
    EXPECT_EQ(site->CanUndo(), 0);
}

TEST_F(CanvasView, NumberTextsAreExactBeyondFifteenDigits)
{
    view->GetDrawCounters(0).number = 1;
    struct Case {
        const char* start;
        const char* step;
        const char* text;
    } cases[] = {
        {"10000000000000007", "1", "10000000000000008"},
        {"5.5", "1", "6.500000"},
        {"-20000000000000000", "1", "-19999999999999999"},
        {"7", "3", "10.000000"},
        {"99999999", "1", "100000000.000000"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(site->GetNumberText(0, c.start, c.step, out), 1);
        EXPECT_EQ(out, c.text) << c.start;
    }
    EXPECT_EQ(CViewCanvasSite::AddDecimalIntegers("-5", "100000000"), "99999995");
    EXPECT_EQ(CViewCanvasSite::AddDecimalIntegers("1", "-100000001"), "-100000000");
}

TEST_F(CanvasView, GuideDraggedAwayFromTheVisibleAreaIsRemoved)
{
    view->GetVertGuides() = {100, -200};
    Refresh();
    // Dragged within the window: moved and stored.
    Drag({100, 0}, {150, 0});
    ASSERT_EQ(view->GetVertGuides().size(), 2u);
    const double moved = view->GetVertGuides()[0];
    EXPECT_NEAR(moved, 150, 3);
    EXPECT_EQ(view->GetVertGuides()[1], -200);
    EXPECT_EQ(CProfile::GetProfileString("Config", "GuidelineVertPos"),
              QString::asprintf("%.1f,-200.0", moved).toStdString());
    // Dropped outside: removed.
    Press(-200, 0);
    Move(-600, 0);
    Move(-2000, 0);
    Release(-2000, 0);
    EXPECT_EQ(view->GetVertGuides(), (CDoubleList{moved}));
    ExpectCleanScreen();
}

TEST_F(CanvasView, EscapeCancelsEveryDragAndRestoresTheScreen)
{
    CTxParts* r = Rect({-100, -100, 100, 100});
    page->Select(r, 0);
    Refresh();
    const DRect box = Box(r);
    DPoint corner;
    r->GetHandlePoint(corner, site, 4);
    struct Case {
        const char* name;
        DPoint from, to;
    } cases[] = {
        {"move", {0, 0}, {200, 150}},
        {"handle", corner, {300, 250}},
        {"rubber band", {-400, -300}, {300, 250}},
    };
    for (const Case& c : cases) {
        Render();
        const QImage before = Buffer().copy();
        Press(c.from.x, c.from.y);
        Move(c.to.x, c.to.y);
        EXPECT_NE(Buffer(), before) << c.name << ": feedback shows";
        Key(Qt::Key_Escape);
        Release(c.to.x, c.to.y);
        EXPECT_EQ(Box(r), box) << c.name;
        Render();
        EXPECT_EQ(Buffer(), before) << c.name;
        EXPECT_TRUE(page->IsSelected(r)) << c.name;
    }
    // ESC during a creation drag keeps the tool; ESC while idle returns to the select tool.
    doc.BeginDrawFigure(2);
    Render();
    const QImage before = Buffer().copy();
    Press(0, 0);
    Move(200, 200);
    Key(Qt::Key_Escape);
    EXPECT_EQ(tools->GetMode(), 1);
    Release(200, 200);
    EXPECT_EQ(page->GetPartsCount(), 1);
    Render();
    EXPECT_EQ(Buffer(), before);
    Key(Qt::Key_Escape);
    EXPECT_EQ(tools->GetMode(), 0);
}

TEST_F(CanvasView, DragsThatLeaveTheWindowOrLoseTheirPartLeaveNoFeedback)
{
    CTxParts* r = Rect({-100, -100, 100, 100});
    page->Select(r, 0);
    Refresh();

    // Out of the window: the view scrolls and keeps the feedback at its design place; the
    // release outside applies the move and stops the scrolling.
    const int before = view->verticalScrollBar()->value();
    Press(0, 0);
    Move(0, 300);
    Move(0, 5000);
    EXPECT_TRUE(site->IsAutoScrollRunning());
    EXPECT_GT(view->verticalScrollBar()->value(), before);
    ExpectCleanScreen("scrolled mid-drag"); // repaint redraws the feedback it wiped
    Move(0, 400);
    Release(0, 400);
    EXPECT_FALSE(site->IsAutoScrollRunning());
    EXPECT_NEAR(Box(r).top, 300, 3);
    ExpectCleanScreen("after the scrolled move");

    // A second button mid-drag cancels it and suppresses the next context menu.
    const DRect box = Box(r);
    Press(0, 400);
    Move(100, 500);
    Mouse(QEvent::MouseButtonPress, Px(100, 500), Qt::RightButton, Qt::LeftButton | Qt::RightButton,
          {});
    EXPECT_EQ(site->GetContextMenuFlag(), 0);
    Move(200, 600);
    Release(200, 600);
    EXPECT_EQ(Box(r), box);
    ExpectCleanScreen("after the second button");

    // The part deleted under a handle drag: the drag ends without touching it.
    DPoint corner;
    r->GetHandlePoint(corner, site, 4);
    Press(corner.x, corner.y);
    Move(corner.x + 50, corner.y + 50);
    EXPECT_EQ(doc.DeleteParts(r), 1);
    Move(corner.x + 80, corner.y + 80);
    Release(corner.x + 80, corner.y + 80);
    EXPECT_EQ(page->GetPartsCount(), 0);
    ExpectCleanScreen("after the deletion");

    // The same for a part that goes by an undo during a move.
    CTxParts* s = Rect({-50, -50, 50, 50});
    page->Select(s, 0);
    site->SaveUndo(); // a snapshot without s... taken after it: restore replaces s by a clone
    Press(0, 0);
    Move(60, 60);
    view->OnCommand(ID_EDIT_UNDO);
    Move(90, 90);
    Release(90, 90);
    ASSERT_EQ(page->GetPartsCount(), 1);
    EXPECT_EQ(Box(Front()), (DRect{-50, -50, 50, 50}));
    ExpectCleanScreen("after the undo");
}

TEST_F(CanvasView, CtrlDragCursorAndWheelZoom)
{
    CTxParts* r = Rect({-100, -100, 100, 100});
    page->Select(r, 0);
    Press(0, 0);
    Move(50, 0);
    EXPECT_EQ(site->GetCursorId(), CViewCanvasSite::kCursorMove);
    Move(60, 0, Qt::ControlModifier);
    EXPECT_EQ(site->GetCursorId(), CViewCanvasSite::kCursorCopyMove);
    Release(60, 0);

    QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(view->GetZoomPercent(), 150);
}

TEST_F(CanvasView, SheetModeArrowKeysWalkTheLabels)
{
    std::vector<CPaperFreeLabel> labels;
    for (int i = 0; i < 10; ++i)
        labels.push_back(FreeLabel(100 + 150 * (i % 5), 100 + 200 * (i / 5), 120, 180));
    SetFreePaper(doc, 1000, 600, labels);
    doc.m_bPagePerBlock = 0;
    doc.RebuildPages(FALSE);
    view->OnInitialUpdate();
    view->SetSheetMode(1);
    ASSERT_EQ(view->GetCurrentLabel(), 0);
    Key(Qt::Key_Up);
    EXPECT_EQ(view->GetCurrentLabel(), 9);
    Key(Qt::Key_Down);
    EXPECT_EQ(view->GetCurrentLabel(), 0);
    // A double click on a label opens it in label mode.
    const DRect sheet = doc.GetLabelRect();
    const double x = sheet.left + 100 + 150 * 2 + 60, y = sheet.top + 100 + 90;
    DoubleClick(x, y);
    EXPECT_EQ(view->IsSheetMode(), 0);
    EXPECT_EQ(view->GetCurrentLabel(), 2);
}

TEST_F(CanvasView, SheetModeLabelDragCopiesOrMovesTheDesign)
{
    std::vector<CPaperFreeLabel> labels;
    for (int i = 0; i < 4; ++i)
        labels.push_back(FreeLabel(100 + 200 * i, 100, 150, 200));
    SetFreePaper(doc, 1000, 600, labels);
    view->OnInitialUpdate();
    view->SetZoomPreset(ID_ZOOM_50);
    CTxPage* first = doc.GetPageOfLabel(0);
    Figure(first, CTxFigParts::kEllipse, {-50, -50, 50, 50}, RGB(0, 200, 0), kBlack);
    view->SetSheetMode(1);
    Refresh();
    const DRect sheet = doc.GetLabelRect();
    auto centre = [&](int i) { return DPoint{sheet.left + 175 + 200 * i, sheet.top + 200}; };
    const QImage clean = Buffer().copy();

    // Ctrl: a copy after the question; the drop target is hatched during the drag.
    CMessageBoxScript::Push(IDYES);
    Press(centre(0).x, centre(0).y);
    Move(centre(1).x, centre(1).y, Qt::ControlModifier);
    EXPECT_EQ(site->GetCursorId(), CViewCanvasSite::kCursorLabelCopy);
    EXPECT_EQ(view->GetDropLabel(), 1);
    Move(centre(2).x, centre(2).y, Qt::ControlModifier);
    EXPECT_EQ(view->GetDropLabel(), 2);
    EXPECT_NE(Buffer(), clean);
    ExpectCleanScreen("hatch kept by a repaint");
    Release(centre(2).x, centre(2).y, Qt::ControlModifier);
    EXPECT_EQ(doc.GetPageOfLabel(2)->GetPartsCount(), 1);
    EXPECT_EQ(first->GetPartsCount(), 1);
    EXPECT_TRUE(doc.IsModified());
    ExpectCleanScreen("after the copy");

    // A move onto a label with a design asks twice and empties the source.
    CMessageBoxScript::Push(IDYES);
    CMessageBoxScript::Push(IDYES);
    Drag(centre(0), centre(2));
    EXPECT_EQ(first->GetPartsCount(), 0);
    EXPECT_EQ(doc.GetPageOfLabel(2)->GetPartsCount(), 1);
    // No to the question: nothing changes.
    CMessageBoxScript::Push(IDNO);
    view->SetCurrentPage(doc.GetPageOfLabel(2));
    view->SetCurrentLabel(2);
    Drag(centre(2), centre(3));
    EXPECT_EQ(doc.GetPageOfLabel(3)->GetPartsCount(), 0);
    EXPECT_EQ(view->GetDropLabel(), -1);
}

TEST_F(CanvasView, MergeTextComesFromTheRecordOfTheLabelBeingDrawn)
{
    SetFixedPaper(doc, 2100, 2970, {Block(1, 2, 910, 550, 100, 100)});
    CPersonDataList store;
    for (int i = 0; i < 4; ++i) {
        auto* record = new CPersonRecord;
        record->fields[1][0][0] = "company " + std::to_string(i);
        record->fields[1][1][0] = "english " + std::to_string(i);
        store.Add(record);
    }
    view->SetRecordStore(&store);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1));
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetMarkedOnly(0));
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetGroupLabels(0));
    view->OnInitialUpdate();
    view->SetCurrentLabel(1);
    EXPECT_EQ(site->IsCardDataLinked(), 1);

    auto merge = [&](int printing, int group, int field, int* kind = nullptr) {
        CardDataRequest request;
        request.field = field;
        request.printing = printing;
        int k = -1;
        std::string out;
        site->GetMergeText(out, request, k, group, 0);
        if (kind)
            *kind = k;
        return out;
    };
    // On the screen: the current label of sheet 0; kinds 5 and 6 are the company fields in the
    // two languages.
    EXPECT_EQ(merge(0, 5, 0), "company 1");
    EXPECT_EQ(merge(0, 6, 0), "english 1");
    // Printing both faces alternately: printed page 3 is the back of sheet 1.
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetPrintSides(2));
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetFrontsThenBacks(0));
    view->GetDrawCounters(1).page = 3;
    view->GetDrawCounters(1).label = 0;
    EXPECT_EQ(merge(1, 5, 0), "company 2");
    // Content types: the image path of the names, the phone-book text, plain fields.
    int kind = -1;
    merge(0, 1, 2, &kind);
    EXPECT_EQ(kind, 1);
    merge(0, 5, 15, &kind);
    EXPECT_EQ(kind, 12);
    merge(0, 5, 3, &kind);
    EXPECT_EQ(kind, 0);
    // No record for the label: empty.
    view->SetCurrentLabel(7);
    EXPECT_EQ(merge(0, 5, 0), "");
}

// The canvas shows, in each bound frame, the field of the record that belongs to the label: the
// current label in label mode, every label in sheet mode.
TEST_F(CanvasView, FramesShowTheRecordOfEachLabel)
{
    SetFixedPaper(doc, 2100, 2970, {Block(1, 2, 910, 550, 100, 100)}, 1);
    CPersonDataList store;
    for (const char* text : {"AAAA", "WWWWWWWW"}) {
        auto* record = new CPersonRecord;
        record->fields[1][0][0] = text;
        store.Add(record);
    }
    view->SetRecordStore(&store);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                             .SetUseCardData(1)
                             .SetMarkedOnly(0)
                             .SetGroupLabels(0));
    CTxPage* card = doc.GetFrontPages()[0];
    auto* frame = new CTxFrameParts(DRect{-400, -100, 400, 100});
    frame->m_nGroup = 5;
    frame->m_nField = 0;
    frame->m_style.sizeMode = FrameTextStyle::kSetSize;
    card->AddParts(frame);
    view->SetCurrentPage(card);
    QImage shown[2];
    for (int label = 0; label < 2; ++label) {
        view->SetCurrentLabel(label);
        Refresh();
        shown[label] = Buffer().copy();
        EXPECT_EQ(frame->m_strMerged, store.GetRecord(label)->fields[1][0][0]);
    }
    EXPECT_NE(shown[0], shown[1]);
    // Sheet mode: each label merges its own record as the sheet is drawn.
    view->SetSheetMode(1);
    Refresh();
    EXPECT_EQ(frame->m_strMerged, "WWWWWWWW"); // the last label drawn
}
