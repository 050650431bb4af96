// Zoom steps and fitting, scroll sizes, the screen mapping and the back buffer of the canvas view.
#include "SheetTestSupport.h"

#include "CQuorvi3App.h"
#include "TestFolders.h"
#include "platform/CCmdUI.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "res/CommandIds.h"

#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

using namespace sheettest;

// In the last check the client of 20 pixels less a bar of 17 leaves 3, so the lower limit of 16
// applies. The label is made exactly 16 pixels wide at 100 % (16 x 254 / 96 units), which gives 95
// again.
TEST(ViewZoom, FitModesUseNinetyFivePercentOfTheClient)
{
    struct Case {
        const char* name;
        // 0 takes the fixed zoom, 1 fits the width, 2 the height and 3 the whole label.
        int mode;
        double fixed;
        int w, h;
        double labelW, labelH, expected;
    } cases[] = {
        // 96 dpi, no scroll bars: a client of 960 x 480 shows 2540 x 1270 units at 100 %.
        {"fixed", 0, 150, 960, 480, 910, 550, 150},
        {"fit width", 1, 100, 960, 480, 2540, 100, 95},
        {"fit height", 2, 100, 960, 480, 100, 1270, 95},
        {"fit the whole: the smaller ratio", 3, 100, 960, 480, 1270, 1270, 95},
        {"fit the whole, wide label", 3, 100, 960, 480, 5080, 254, 47.5},
        {"clamped below", 3, 100, 960, 480, 100000, 100000, 25},
        {"clamped above", 3, 100, 960, 480, 10, 10, 400},
        {"fixed zoom out of range", 0, 900, 960, 480, 10, 10, 400},
    };
    // The wide label fits 2540 / 5080 = 0.5 times across and 1270 / 254 = 5 times down; the
    // smaller ratio times 95 gives 47.5. The limits of 25 and 400 hold for the fixed zoom as well,
    // so 900 becomes 400.
    for (const Case& c : cases)
        EXPECT_NEAR(
            CQuorvi3View::ComputeZoom(c.mode, c.fixed, c.w, c.h, 0, 0, 96, 96, c.labelW, c.labelH),
            c.expected, 1e-9)
            << c.name;
    // A client narrower than the scroll bar plus 16 pixels computes with 16 pixels.
    EXPECT_NEAR(CQuorvi3View::ComputeZoom(1, 100, 20, 480, 17, 17, 96, 96, 16 * 254.0 / 96, 100),
                95, 1e-9);
}

TEST(ViewZoom, StepsUpAndDown)
{
    struct Case {
        // A zoom between two steps, as fitting can produce, goes to the nearest step on the wanted
        // side: 110 goes up to 150 and down to 100. At the ends, 25 and 400, the value stays as it
        // is.
        double from, in, out;
    } cases[] = {{300, 400, 200}, {400, 400, 300}, {30, 50, 25}, {25, 50, 25},
                 {110, 150, 100}, {100, 150, 75},  {26, 50, 25}};
    for (const Case& c : cases) {
        EXPECT_EQ(CQuorvi3View::NextZoomStep(c.from), c.in) << c.from;
        EXPECT_EQ(CQuorvi3View::PreviousZoomStep(c.from), c.out) << c.from;
    }
}

TEST(ViewZoom, ScrollSizesAndMapping)
{
    // The 8000-unit desk in pixels: trunc(dpi x 8000 / (25400 / zoom)).
    EXPECT_EQ(CQuorvi3View::ComputeScrollTotal(100, 96, 96), QSize(3023, 3023));
    // The axes have their own resolution. At 25 % the divisor is 25400 / 25 = 1016, so 96 x 8000 /
    // 1016 = 755.9 gives 755 and 120 x 8000 / 1016 = 944.9 gives 944.
    EXPECT_EQ(CQuorvi3View::ComputeScrollTotal(25, 96, 120), QSize(755, 944));
    EXPECT_EQ(CQuorvi3View::ComputeScrollTotal(400, 96, 96), QSize(12094, 12094));
    // The design point goes to the middle of the client; never a negative position.
    EXPECT_EQ(CQuorvi3View::ComputeScrollCentre(100, 96, 96, DPoint{0, 0}, QSize(600, 400)),
              QPoint(1511 - 300, 1511 - 200));
    // The point -4000 is the corner of the desk, at pixel 0. Taking off half the client would give
    // -300 and -200, which are raised to 0. The origin lies at half of 3023, cut to 1511.
    EXPECT_EQ(CQuorvi3View::ComputeScrollCentre(100, 96, 96, DPoint{-4000, -4000}, QSize(600, 400)),
              QPoint(0, 0));
    // Viewport extent: LOGPIXELS x zoom, halves away from zero.
    const SIZE e = CQuorvi3View::ComputeViewportExtent(150, 96, 96);
    EXPECT_EQ(e.cx, 144);
    // 12.5 % of 100 is 12.5 and of 4 is 0.5, so both extents sit exactly on a half and show the
    // direction of rounding.
    const SIZE h = CQuorvi3View::ComputeViewportExtent(12.5, 100, 4); // 12.5 and 0.5
    EXPECT_EQ(h.cx, 13);
    EXPECT_EQ(h.cy, 1);
}

TEST(ViewZoom, GridSkipCoarsensTheStepUpToTenTimes)
{
    // About 0.0945 pixels per unit. A pitch of 10 is still just 9.4 pixels apart at ten times its
    // size, where the search ends. A pitch of 50 is too narrow at 100 units, so it goes on to 150.
    const double at25 = 96 / 254.0 * 0.25;                      // pixels per unit at 25 % on 96 dpi
    EXPECT_EQ(CQuorvi3View::ComputeGridStep(10, 1, at25), 100); // stops at ten times
    EXPECT_EQ(CQuorvi3View::ComputeGridStep(10, 0, at25), 10);
    EXPECT_EQ(CQuorvi3View::ComputeGridStep(50, 1, at25), 150); // 3 x 50 = 14.2 px
    // At 100 % a pitch of 100 is about 38 pixels wide and needs no coarsening.
    EXPECT_EQ(CQuorvi3View::ComputeGridStep(100, 1, 96 / 254.0), 100);
}

class ViewWidget : public ::testing::Test {
protected:
    // The size and the resolution are set before the start-up, because the view begins with a
    // fitted zoom that depends on them. The fixed 96 dpi keeps the expected numbers independent of
    // the screen.
    void SetUp() override
    {
        view = std::make_unique<CQuorvi3View>(&doc);
        view->resize(640, 480);
        view->GetBackBuffer().SetDpi(96);
        view->OnInitialUpdate();
    }
    ScopedTestFolders folders;
    // The document is declared before the view that points to it, so the view is destroyed first
    // and can still sign off from it.
    CQuorvi3Doc doc;
    std::unique_ptr<CQuorvi3View> view;
};

TEST_F(ViewWidget, RegistersWithTheDocument)
{
    EXPECT_EQ(doc.GetCanvasView(), static_cast<ICanvasView*>(view.get()));
    EXPECT_EQ(view->GetCurrentPage(), doc.GetFrontPages().front());
    // Destroying the view must clear the document's pointer to it; otherwise the document would go
    // on calling a view that is gone.
    view.reset();
    EXPECT_EQ(doc.GetCanvasView(), nullptr);
}

// Follows the zoom through both ends of its range. ZoomIn and ZoomOut return 1 after a step; at
// the limit they return 0, show a message and leave the zoom alone.
TEST_F(ViewWidget, ZoomCommandsAndTheirLimits)
{
    EXPECT_EQ(view->GetZoomMode(), 3);
    bool enabled = false, checked = false;
    ASSERT_TRUE(view->UpdateCommand(ID_ZOOM_FIT, &enabled, &checked));
    EXPECT_TRUE(checked);

    // A preset leaves the fitting mode and switches to the fixed zoom, mode 0.
    view->SetZoomPreset(ID_ZOOM_300);
    EXPECT_EQ(view->GetZoomMode(), 0);
    EXPECT_EQ(view->GetZoomPercent(), 300);
    EXPECT_EQ(view->ZoomIn(nullptr), 1);
    EXPECT_EQ(view->GetZoomPercent(), 400);
    view->UpdateCommand(ID_ZOOM_400, &enabled, &checked);
    EXPECT_TRUE(checked);
    view->UpdateCommand(ID_ZOOM_IN, &enabled, &checked);
    EXPECT_FALSE(enabled);
    // The command is disabled by now, but a direct call does not pass through that state, so the
    // function has to guard the limit itself.
    EXPECT_EQ(view->ZoomIn(nullptr), 0);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History().back().id, 42044u);
    EXPECT_EQ(view->GetZoomPercent(), 400);

    view->SetZoomPreset(ID_ZOOM_25);
    EXPECT_EQ(view->ZoomOut(nullptr), 0);
    EXPECT_EQ(CMessageBoxScript::History().back().id, 42045u);
    EXPECT_TRUE(view->OnCommand(ID_ZOOM_IN));
    EXPECT_EQ(view->GetZoomPercent(), 50);
    // False tells the caller that the view does not handle this command, so it can be offered
    // elsewhere; OnUpdateCmdUI follows the same rule below.
    EXPECT_FALSE(view->OnCommand(ID_APP_ABOUT)); // not the view's

    view->ZoomToFit();
    EXPECT_EQ(view->GetZoomMode(), 3);
    CCmdUI fit(ID_ZOOM_FIT), other(ID_APP_ABOUT);
    EXPECT_TRUE(view->OnUpdateCmdUI(&fit));
    EXPECT_EQ(fit.m_nCheck, 1);
    EXPECT_FALSE(view->OnUpdateCmdUI(&other));
    // A4 portrait label on 640 x 480 less the scroll bars: fit the height.
    EXPECT_NEAR(view->GetZoomPercent(),
                CQuorvi3View::ComputeZoom(
                    3, 100, view->viewport()->width(), view->viewport()->height(),
                    view->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                    view->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 96, 96, 2100, 2970),
                1e-9);
}

TEST_F(ViewWidget, ScrollBarsSpanTheDeskAndCentreThePaper)
{
    view->SetZoomPreset(ID_ZOOM_100);
    const QSize total = view->GetScrollTotal();
    EXPECT_EQ(total, CQuorvi3View::ComputeScrollTotal(100, 96, 96));
    // The range is the desk less the visible part, so at the maximum the far edge of the desk
    // meets the edge of the client.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), total.width() - view->viewport()->width());
    EXPECT_EQ(view->verticalScrollBar()->pageStep(), 256);
    EXPECT_EQ(view->verticalScrollBar()->singleStep(), 16);
    // The design origin lies in the middle of the client area.
    POINT origin{0, 0};
    view->LPtoDP(&origin, 1);
    // Halving and scrolling work in whole pixels, hence the tolerance of one pixel.
    EXPECT_NEAR(origin.x, view->viewport()->width() / 2, 1);
    EXPECT_NEAR(origin.y, view->viewport()->height() / 2, 1);
    POINT back = origin;
    view->DPtoLP(&back, 1);
    // One pixel at 100 % on 96 dpi is 254 / 96 = 2.6 units, so the way there and back may be off
    // by up to 3.
    EXPECT_NEAR(back.x, 0, 3);
    EXPECT_NEAR(back.y, 0, 3);
}

TEST_F(ViewWidget, PaintsDeskAndPaperIntoTheBackBufferAndXorRestoresIt)
{
    // At 25 % the label measures about 198 x 281 pixels and fits into the client, so desk is
    // visible in the corner and paper in the middle.
    view->SetZoomPreset(ID_ZOOM_25);
    view->RenderBackBuffer();
    const QImage& image = view->GetBackBuffer().Image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(At(image, 2, 2), view->GetDeskColour());
    EXPECT_EQ(At(image, image.width() / 2, image.height() / 2), kWhite);

    // A copy is needed, because image refers to the live buffer and would change with the drawing.
    const QImage before = image.copy();
    auto dc = view->GetClientDC(true);
    // Drawing the same outline twice in XOR mode cancels out, so a rubber band can be removed
    // without repainting the page.
    dc->SetROP2(R2_XORPEN);
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, RGB(0, 255, 255));
    dc->SelectObject(&pen);
    dc->Rectangle(-500, -500, 500, 500);
    // Proves that the first rectangle reached the back buffer; without it the comparison after the
    // second one would also pass if nothing had been drawn.
    EXPECT_NE(view->GetBackBuffer().Image(), before);
    dc->Rectangle(-500, -500, 500, 500);
    EXPECT_EQ(view->GetBackBuffer().Image(), before);
}

TEST_F(ViewWidget, DeskColourFollowsTheSide)
{
    EXPECT_EQ(view->GetDeskColour(), RGB(224, 255, 255));
    view->SetFrontSide(0);
    EXPECT_EQ(view->GetDeskColour(), RGB(255, 255, 224));
    // The colour is stored while the back is shown, and the next switch to the front has to pick
    // it up in place of the default.
    CProfile::WriteProfileInt("Config", "DesktopColor", int(RGB(1, 2, 3)));
    view->SetFrontSide(1);
    EXPECT_EQ(view->GetDeskColour(), RGB(1, 2, 3));
}

TEST_F(ViewWidget, GridInFrontOrBehindTheParts)
{
    // A figure covering the whole label; the grid of lines at a pitch of 200.
    CTxPage* page = doc.GetFrontPages().front();
    // The rectangle spans half of 2100 x 2970 to each side of the origin, so it hides the whole
    // label and with it a grid drawn behind the parts.
    Figure(page, CTxFigParts::kRect, DRect{-1050, -1485, 1050, 1485}, RGB(255, 0, 0),
           RGB(255, 0, 0));
    CProfile::WriteProfileInt("Config", "GridUse", 1);
    CProfile::WriteProfileInt("Config", "GridPitch", 200);
    CProfile::WriteProfileInt("Config", "GridColor", int(RGB(0, 0, 255)));
    const auto countGrid = [&](int front) {
        CProfile::WriteProfileInt("Config", "GridFront", front);
        // The stored settings take effect when they are loaded again, and the canvas is
        // invalidated so that the buffer is drawn anew and not reused from the previous count.
        view->LoadSettings();
        view->SetZoomPreset(ID_ZOOM_50);
        view->InvalidateCanvas();
        view->RenderBackBuffer();
        const QImage& image = view->GetBackBuffer().Image();
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                blue += At(image, x, y) == RGB(0, 0, 255);
        return blue;
    };
    EXPECT_GT(countGrid(1), 100);
    // Behind the figure not a single grid pixel may show, which also means that the grid does not
    // reach beyond the label.
    EXPECT_EQ(countGrid(0), 0);
}

TEST_F(ViewWidget, GridTypesAndThePrintableAreaOutline)
{
    CProfile::WriteProfileInt("Config", "GridUse", 1);
    CProfile::WriteProfileInt("Config", "GridPitch", 200);
    CProfile::WriteProfileInt("Config", "GridColor", int(RGB(0, 0, 255)));
    CProfile::WriteProfileInt("Config", "MarginColor", int(RGB(255, 0, 0)));
    // Counts the pixels of one colour after a fresh drawing with the given grid type: 0 draws
    // lines, 1 crosses and 2 dots. The grid is blue and the outline red, so the two can be counted
    // apart.
    const auto count = [&](int type, COLORREF colour) {
        CProfile::WriteProfileInt("Config", "GridType", type);
        view->LoadSettings();
        view->SetZoomPreset(ID_ZOOM_25);
        view->InvalidateCanvas();
        view->RenderBackBuffer();
        const QImage& image = view->GetBackBuffer().Image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += At(image, x, y) == colour;
        return n;
    };
    // A4 at 25 % with a pitch of 200 units: 10 x 14 crossings inside the label.
    const int lines = count(0, RGB(0, 0, 255));
    const int crosses = count(1, RGB(0, 0, 255));
    const int dots = count(2, RGB(0, 0, 255));
    // A dot is one pixel, so the count equals the number of crossings: 2100 / 200 gives 10 and
    // 2970 / 200 gives 14, both cut to whole numbers.
    EXPECT_EQ(dots, 10 * 14);
    EXPECT_GT(crosses, dots * 3);
    EXPECT_GT(lines, crosses);
    // No printer metrics, no outline of the printable area.
    EXPECT_EQ(count(0, RGB(255, 0, 0)), 0);
    // The application object is created this late so that the counts above run without printer
    // metrics.
    CQuorvi3App app;
    // At 254 dpi one printer pixel is one design unit, so the offset of 50 on each side and the
    // area of 2000 x 2870 add up to the paper of 2100 x 2970.
    app.SetPrinterCaps(254, 254, 50, 50, 2000, 2870); // 5 mm margins
    EXPECT_GT(count(0, RGB(255, 0, 0)), 100);
}
