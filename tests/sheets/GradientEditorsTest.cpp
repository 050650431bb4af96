// Gradient styles, colour samples, the detail dialog's parameter rows and the colour-stop bar;
// each gradient kind's editor round trip through the figure fill page to the stored fill.
#include "FigureSheetSupport.h"

#include "sheets/CColorButton.h"
#include "sheets/CColorSampleStrip.h"
#include "sheets/CFigPaintPage.h"
#include "sheets/CFigureSheet.h"
#include "sheets/CGradientBarDialog.h"
#include "sheets/CGradientDetailDialog.h"
#include "sheets/CGradientStyleGrid.h"
#include "sheets/CPaintButton.h"
#include "sheets/CPaintStyleComboBox.h"
#include "sheets/GradientStyles.h"

#include "model/CTxFigParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds a gradient from its kind and the three parameters the editors change. The parameters are
// stored as 16-bit unsigned values, so callers pass no negative ones. Stops, rotation and shifts
// keep their defaults.
PaintStyle Grad(int kind, int flags, int zoom, int value)
{
    PaintStyle g;
    g.gradKind = kind;
    g.gradFlags = std::uint16_t(flags);
    g.gradScale = std::uint16_t(zoom);
    g.gradDetail = std::uint16_t(value);
    return g;
}

TEST(GradientStyles, CellsMatchOnKindAndParametersEarlierVariantsFirst)
{
    struct Case {
        PaintStyle g;
        int cell;
    };
    // One cell can stand for several parameter sets: kind 11 with 50/6 and with 25/11 both give
    // cell 10. The kind alone is not enough, so 33/33 matches no cell and gives -1.
    const Case cases[] = {
        {Grad(0, 0, 0, 0), 0},     {Grad(11, 0, 45, 1), 9},   {Grad(11, 0, 50, 6), 10},
        {Grad(11, 0, 0, 26), 12},  {Grad(11, 0, 25, 11), 10}, {Grad(8, 1, 60, 30), 5},
        {Grad(11, 0, 33, 33), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gradstyles::FindCell(c.g), c.cell) << c.g.gradKind << "/" << c.g.gradScale;
}

TEST(GradientStyles, SamplesAndLayout)
{
    const auto& table = gradstyles::Samples();
    ASSERT_EQ(int(table.size()), 126);
    // The base carries values of its own, 7 and 9, to show that applying a sample leaves them
    // alone.
    const PaintStyle s = gradstyles::SampleGradient(Grad(3, 0, 7, 9), table[0]);
    EXPECT_EQ(s.stopCount, 4);
    const int pos[4] = {0, 33, 66, 100};
    // A COLORREF keeps red in the low byte, so 0x0055FF is red 255, green 85, blue 0.
    const COLORREF col[4] = {0x0055FF, 0x000099, 0x0000FF, 0x0E0E0E};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.stopPos[i], pos[i]);
        EXPECT_EQ(s.stopColor[i], col[i]);
    }
    EXPECT_EQ(s.gradKind, 3); // only the stops come from the sample
    EXPECT_EQ(s.gradDetail, 9);
    // Two stops are the least a gradient needs. Eight are the two ends plus the six inner stops
    // that the stop bar accepts.
    for (const auto& e : table) {
        EXPECT_GE(e.count, 2);
        EXPECT_LE(e.count, 8);
    }

    QRect cells[18];
    int content = 0;
    CGradientStyleGrid::ArtLayout(300, 110, cells, &content);
    // The 18 cells stand in three rows of six, 50 pixels apart. Row 1 starts at 60, so row 0
    // starts at 10 and the content is 10 + 3 * 50 = 160 high, more than the 110 available, and
    // must scroll.
    EXPECT_EQ(content, 160);
    // A QRect made from two points includes both corners, so 57 to 96 is a cell 40 pixels wide.
    EXPECT_EQ(cells[7], QRect(QPoint(57, 60), QPoint(96, 99)));
    EXPECT_EQ(cells[13].top() - cells[7].top(), 50);
}

TEST(GradientStyles, TheGridScrollsToTheSelectedRow)
{
    PaintStyle g = Grad(11, 0, 0, 26); // cell 12, the third row
    CFigureSheet sheet;                // the grid at the fill page's size
    CGradientStyleGrid grid;
    grid.resize(sheet.PaintPage()->Grid()->size());
    grid.Layout();
    // The grid works on the caller's gradient through this pointer, and a click writes into it.
    // The gradient is therefore declared before the grid and outlives it.
    grid.SetGradient(&g);
    grid.FindCurrentCell();
    // The scroll position follows the selected cell, so the cell has to be found before this call.
    grid.SetupScroll();
    ASSERT_EQ(grid.SelectedCell(), 12);
    const QRect area = grid.GridArea();
    // Cell rectangles are in content coordinates. Taking off the scroll offset gives the place
    // inside the visible area, and adding the area's corner gives the widget position that ClickAt
    // expects.
    const QRect shown = grid.Cell(12).translated(0, -grid.Offset());
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), area.height());
    // A click there takes the cell's style.
    g = Grad(0, 0, 0, 0);
    ASSERT_TRUE(grid.ClickAt(area.topLeft() + shown.center()));
    EXPECT_EQ(g.gradKind, 11);
    // The gradient was reset just before without a rotation, so 145 can only come from the cell.
    EXPECT_EQ(g.rotation, 145);
    EXPECT_EQ(g.gradDetail, 26);
}

TEST(GradientStyles, SampleStripScrollsByRowsAndAClickChangesOnlyTheStops)
{
    PaintStyle g = Grad(11, 1, 25, 11);
    // Rotation and shift get values of their own, so that a click that overwrote more than the
    // stops would show.
    g.rotation = 90;
    g.shiftX = 30;
    CColorSampleStrip strip;
    strip.resize(276, 52);
    strip.SetGradient(&g);
    strip.Rebuild();
    // The strip shows two rows of four. 126 samples fill 32 rows, the last one only half, which
    // leaves 32 - 2 = 30 steps.
    EXPECT_EQ(strip.ScrollMaximum(), 30);
    strip.ScrollTo(30);
    // Each step moves one row: 30 * 4 = 120. The buttons 0 to 5 then show samples 120 to 125, and
    // the others have nothing to show and are hidden.
    EXPECT_EQ(strip.FirstShown(), 120);
    // The strip itself is never shown, so isVisible() would be false for every button;
    // isVisibleTo() asks only about the button within the strip.
    EXPECT_TRUE(strip.Button(5)->isVisibleTo(&strip));
    EXPECT_FALSE(strip.Button(6)->isVisibleTo(&strip));
    ASSERT_TRUE(strip.ClickButton(5));
    EXPECT_EQ(strip.SelectedSample(), 125);
    EXPECT_EQ(g.stopCount, 5);
    EXPECT_EQ(g.stopColor[2], RGB(0x00, 0x6A, 0x90));
    EXPECT_EQ(g.rotation, 90);
    EXPECT_EQ(g.shiftX, 30);
    EXPECT_EQ(g.gradDetail, 11);
    EXPECT_EQ(g.gradFlags, 1);
    // Found again from the stops after a rebuild.
    strip.ClearSelection();
    strip.Rebuild();
    strip.FindCurrentSample();
    EXPECT_EQ(strip.SelectedSample(), 125);
    // Showing the last eight starts at 126 - 8 = 118, which need not be the start of a row. Sample
    // 125 then sits on button 125 - 118 = 7.
    EXPECT_EQ(strip.FirstShown(), 118); // never past the last eight
    EXPECT_TRUE(strip.Button(7)->IsSelected());
}

TEST(GradientDetail, RowsAndParameterMappingPerKind)
{
    using D = CGradientDetailDialog;
    EXPECT_EQ(D::RowsOfKind(4), (std::vector<int>{D::kAmount, D::kRatio}));
    EXPECT_EQ(D::RowsOfKind(11).back(), int(D::kRays));
    EXPECT_EQ(D::RowsOfKind(13).back(), int(D::kStep));
    EXPECT_EQ(D::RowsOfKind(2).size(), 3u);
    for (int k : {5, 7, 8, 9, 11, 12})
        EXPECT_TRUE(D::HasSharpBox(k)) << k;
    for (int k : {0, 4, 6, 10, 13})
        EXPECT_FALSE(D::HasSharpBox(k)) << k;

    D dlg;
    // The aspect row shows the stored value divided by ten without the remainder, so 45 appears as
    // 4. Typing 4 again stores 40, and the remainder is lost.
    dlg.SetGradient(Grad(12, 0, 30, 45));
    ASSERT_EQ(dlg.RowCount(), 5);
    EXPECT_EQ(dlg.RowEdit(4)->text(), "4");  // aspect on 0..10
    EXPECT_EQ(dlg.RowEdit(3)->text(), "70"); // 100 - zoom
    dlg.RowEdit(4)->setText("4");
    // setText() does not send textEdited, the signal Qt keeps for typing by the user, so the test
    // sends it itself.
    emit dlg.RowEdit(4)->textEdited("4");
    EXPECT_EQ(dlg.Gradient().gradDetail, 40);
    // Out of range typed: the value stays.
    emit dlg.RowEdit(3)->textEdited("150");
    EXPECT_EQ(dlg.Gradient().gradScale, 30);
    ASSERT_NE(dlg.SharpBox(), nullptr);
    dlg.SharpBox()->click();
    // The sharp box is bit 0 of the flags.
    EXPECT_EQ(dlg.Gradient().gradFlags & 1, 1);

    // The scale of the last row depends on the kind: kind 11 divides by 5, so 26 shows as 5, while
    // kind 9 divides by 10, so 30 shows as 3.
    dlg.SetGradient(Grad(11, 0, 0, 26));
    EXPECT_EQ(dlg.RowEdit(4)->text(), "5");
    dlg.SetGradient(Grad(9, 0, 0, 30));
    EXPECT_EQ(dlg.RowEdit(4)->text(), "3");
}

TEST(GradientDetail, ResetRestoresParametersButKeepsStops)
{
    PaintStyle g = Grad(5, 0, 50, 0);
    CGradientDetailDialog dlg;
    dlg.SetGradient(g);
    emit dlg.RowEdit(2)->textEdited("200");
    CGradientBarDialog* bar = dlg.BarDialog();
    // A press on the free middle of the bar adds a stop, and the bar's change reaches the dialog's
    // gradient without any further call.
    bar->Press(QPoint(bar->Bar().center().x(), bar->Bar().center().y()));
    bar->Release();
    ASSERT_EQ(dlg.Gradient().stopCount, 3);
    EXPECT_EQ(dlg.Gradient().rotation, 200);
    dlg.Reset();
    EXPECT_EQ(dlg.Gradient().rotation, 0);
    // Resetting takes back the typed rotation but not the added stop.
    EXPECT_EQ(dlg.Gradient().stopCount, 3);
}

TEST(GradientBar, AddDragDeleteAndSpaceStops)
{
    PaintStyle g;
    g.stopCount = 2;
    g.stopColor[0] = RGB(0, 0, 0);
    g.stopColor[1] = RGB(200, 100, 0);
    CGradientBarDialog bar;
    bar.SetGradient(g);
    EXPECT_EQ(bar.InnerCount(), 0);
    EXPECT_EQ(bar.SelectedEnd(), 1);
    // Only inner stops can be deleted or spaced, and there are none yet.
    EXPECT_FALSE(bar.DeleteButton()->isEnabled());
    EXPECT_FALSE(bar.EvenButton()->isEnabled());

    const QRect a = bar.PositionArea();
    // Rounds up, so that the position worked out again from the pixel with a truncating division
    // is q. With a width of 250, 35 gives pixel 88 and 8800 / 250 = 35; pixel 87 would give 34.
    auto xAt = [&](int q) { return a.left() + (a.width() * q + 99) / 100; };
    const int y = bar.Bar().center().y();
    // A press far left selects the start.
    bar.Press(QPoint(a.left(), y));
    EXPECT_EQ(bar.InnerCount(), 0);
    EXPECT_EQ(bar.SelectedEnd(), 1);
    // A press at 50 adds a stop with the colour half way.
    bar.Press(QPoint(xAt(50), y));
    bar.Release();
    ASSERT_EQ(bar.InnerCount(), 1);
    EXPECT_EQ(bar.InnerPosition(0), 50);
    EXPECT_EQ(bar.InnerColor(0), RGB(100, 50, 0));
    // A new stop dropped onto it disappears; a moved one goes back.
    bar.Press(QPoint(xAt(20), y));
    ASSERT_EQ(bar.InnerCount(), 2);
    // The conflict is settled on release, not during the move. A stop added by this very press has
    // no earlier place to return to and is removed.
    bar.Move(QPoint(xAt(50), y));
    bar.Release();
    EXPECT_EQ(bar.InnerCount(), 1);
    bar.Press(QPoint(xAt(80), y));
    bar.Release();
    bar.Press(QPoint(xAt(80), y));
    bar.Move(QPoint(xAt(50), y));
    bar.Release();
    // Inner stops are numbered in the order they were added, so the stop at 50 keeps index 0 and
    // this one is index 1.
    EXPECT_EQ(bar.InnerPosition(1), 80);
    // Even spacing in order of position, then the stops come back to the gradient.
    bar.Press(QPoint(xAt(10), y));
    bar.Release();
    // Three inner stops divide the bar into four parts of 25. The order of position decides who
    // gets which place: 10, 50 and 80 become 25, 50 and 75, while the indexes 2, 0 and 1 stay with
    // their stops.
    bar.SpaceEvenly();
    EXPECT_EQ(bar.InnerPosition(2), 25);
    EXPECT_EQ(bar.InnerPosition(0), 50);
    EXPECT_EQ(bar.InnerPosition(1), 75);
    PaintStyle out;
    bar.GetStops(out);
    // The two ends are written out with the three inner stops, and the end colour comes last at
    // position 100.
    EXPECT_EQ(out.stopCount, 5);
    EXPECT_EQ(out.stopPos[4], 100);
    EXPECT_EQ(out.stopColor[4], RGB(200, 100, 0));
    // Six inner stops: a press on empty bar adds none; a double click deletes.
    for (int q : {5, 15, 35})
        bar.Press(QPoint(xAt(q), y)), bar.Release();
    ASSERT_EQ(bar.InnerCount(), 6);
    bar.Press(QPoint(xAt(90), y));
    EXPECT_EQ(bar.InnerCount(), 6);
    bar.Release();
    bar.DoubleClick(QPoint(xAt(35), y));
    EXPECT_EQ(bar.InnerCount(), 5);
    // With the selected stop gone, the selection falls back to the start of the bar.
    EXPECT_EQ(bar.SelectedEnd(), 1);
}

// The detail dialog run from the fill page, with the dialog's answer given by act.
bool RunDetail(CFigPaintPage& page, const std::function<void(CGradientDetailDialog&)>& act)
{
    // OpenDetail blocks in the dialog's own event loop, so the action is queued beforehand and
    // runs once that loop is up. It has to end with accept() or reject(), or the call does not
    // return.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CGradientDetailDialog*>(QApplication::activeModalWidget());
        if (dlg)
            act(*dlg);
        else if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    return page.OpenDetail();
}

TEST(GradientDetail, EachKindRoundTripsThroughTheFillPageToTheFigure)
{
    RecordingSite site;
    CFigureSheet sheet;
    sheet.SetSite(&site);
    sheet.show();
    sheet.TabControl()->setCurrentWidget(sheet.PaintPage());
    CFigPaintPage& page = *sheet.PaintPage();
    struct Case {
        int kind;
        int row;
        const char* typed;
        std::function<bool(const PaintStyle&)> stored;
    };
    // The row counts within the rows of its kind, and the check names the stored value. Kind 5
    // stores 100 - 30 = 70 for a zoom of 30, kind 4 stores its ratio of 20 as typed, kind 11
    // stores 5 * 5 = 25, and a rotation of 360 is not wrapped to 0.
    const std::vector<Case> cases = {
        {0, 2, "90", [](const PaintStyle& p) { return p.rotation == 90; }},
        {1, 0, "20", [](const PaintStyle& p) { return p.shiftX == 20; }},
        {2, 1, "70", [](const PaintStyle& p) { return p.shiftY == 70; }},
        {3, 2, "360", [](const PaintStyle& p) { return p.rotation == 360; }},
        {4, 0, "65", [](const PaintStyle& p) { return p.gradDetail == 65; }},
        {4, 1, "20", [](const PaintStyle& p) { return p.gradScale == 20; }},
        {5, 3, "30", [](const PaintStyle& p) { return p.gradScale == 70; }},
        {6, 4, "35", [](const PaintStyle& p) { return p.gradDetail == 35; }},
        {7, 3, "100", [](const PaintStyle& p) { return p.gradScale == 0; }},
        {8, 4, "60", [](const PaintStyle& p) { return p.gradDetail == 60; }},
        {9, 4, "3", [](const PaintStyle& p) { return p.gradDetail == 30; }},
        {10, 3, "10", [](const PaintStyle& p) { return p.gradScale == 90; }},
        {11, 4, "5", [](const PaintStyle& p) { return p.gradDetail == 25; }},
        {12, 4, "4", [](const PaintStyle& p) { return p.gradDetail == 40; }},
        {13, 4, "80", [](const PaintStyle& p) { return p.gradDetail == 80; }},
    };
    for (const Case& c : cases) {
        CTxFigParts fig;
        // Scale and detail both start at 50, a value that no case expects, so a passing check
        // means that the typed value really arrived.
        fig.GetPaintStyle() = Grad(c.kind, 0, 50, 50);
        fig.GetPaintStyle().fillKind = 3;
        fig.GetPaintStyle().raster = 128;
        sheet.OnSelectionChanged(&fig);
        ASSERT_TRUE(page.KindRadio(3)->isChecked());
        // Cancel keeps everything.
        EXPECT_FALSE(RunDetail(page, [](CGradientDetailDialog& d) {
            // Something is edited before the rejection, so that there is a change to throw away.
            emit d.RowEdit(0)->textEdited("1");
            d.reject();
        }));
        EXPECT_EQ(fig.GetPaintStyle().gradScale, 50);
        ASSERT_TRUE(RunDetail(page, [&](CGradientDetailDialog& d) {
            ASSERT_GT(d.RowCount(), c.row);
            d.RowEdit(c.row)->setText(c.typed);
            emit d.RowEdit(c.row)->textEdited(c.typed);
            d.accept();
        }));
        const PaintStyle& p = fig.GetPaintStyle();
        EXPECT_TRUE(c.stored(p)) << "kind " << c.kind << " row " << c.row;
        EXPECT_EQ(p.gradKind, c.kind);
        EXPECT_EQ(p.fillKind, 3);
        EXPECT_EQ(p.raster, 128); // untouched
        // The sheet edits the figure through a pointer, and the figure ends with this round, so it
        // is deselected first.
        sheet.OnSelectionChanged(nullptr);
    }
}

TEST(FigPaintPage, GatherByKindResetAndPatternShown)
{
    RecordingSite site;
    CFigureSheet sheet;
    sheet.SetSite(&site);
    // The visibility checks below need the sheet on screen and this page in front, as isVisible()
    // is false while a parent is hidden.
    sheet.show();
    sheet.TabControl()->setCurrentWidget(sheet.PaintPage());
    CFigPaintPage& page = *sheet.PaintPage();

    CTxFigParts fig;
    fig.GetPaintStyle().fillKind = 2;
    fig.GetPaintStyle().hatch = 3;
    sheet.OnSelectionChanged(&fig);
    // While a pattern is shown, its own kind button gives way to the pattern list and the back
    // button.
    EXPECT_FALSE(page.KindRadio(2)->isVisible());
    EXPECT_TRUE(page.HatchCombo()->isVisible());
    EXPECT_TRUE(page.BackButton()->isVisible());

    page.KindRadio(3)->click();
    EXPECT_EQ(fig.GetPaintStyle().fillKind, 3);
    EXPECT_EQ(fig.GetPaintStyle().hatch, 3); // only the gradient fields were gathered
    // A style cell click takes the cell's parameters.
    CGradientStyleGrid* grid = page.Grid();
    const QRect area = grid->GridArea();
    // No scroll offset is taken off here: cell 9 lies in the second row and is reached with the
    // grid at the top.
    ASSERT_TRUE(grid->ClickAt(area.topLeft() + grid->Cell(9).center()));
    EXPECT_EQ(fig.GetPaintStyle().gradKind, 11);
    EXPECT_EQ(fig.GetPaintStyle().gradScale, 45);
    EXPECT_EQ(grid->SelectedCell(), 9);
    // Outside the cells nothing changes.
    EXPECT_FALSE(grid->ClickAt(area.topLeft() + grid->Cell(16).center()));

    // Another figure keeps the mark; reset gives white to orange and style 0.
    CTxFigParts other;
    sheet.OnSelectionChanged(&other);
    // The mark belongs to the grid and not to the figure, so a change of selection alone does not
    // move it.
    EXPECT_EQ(grid->SelectedCell(), 9);
    sheet.OnSelectionChanged(&fig);
    page.ResetGradient();
    const PaintStyle& p = fig.GetPaintStyle();
    EXPECT_EQ(p.gradKind, 0);
    EXPECT_EQ(p.stopCount, 2);
    EXPECT_EQ(p.stopColor[0], 0xFFFFFFu);
    // In COLORREF order this is red 255, green 128, blue 0.
    EXPECT_EQ(p.stopColor[1], 0x0080FFu);
    EXPECT_EQ(p.gradScale, 0);
    EXPECT_EQ(grid->SelectedCell(), 0);
    // The reset colours are not taken from the sample strip, so no sample is marked.
    EXPECT_EQ(page.Samples()->SelectedSample(), -1);
    // The preview runs from white to orange.
    const QImage shot = page.Preview()->grab().toImage();
    bool white = false, orange = false;
    // Reads the middle line of the preview and leaves out four pixels at either side to stay clear
    // of the border.
    for (int x = 4; x < shot.width() - 4; ++x) {
        const QColor c = shot.pixelColor(x, shot.height() / 2);
        white = white || (c.red() > 245 && c.green() > 245 && c.blue() > 245);
        // The limits are narrow enough to pass only near the orange end: half way from white the
        // green is about 191 and the blue about 127.
        orange = orange || (c.red() > 240 && std::abs(c.green() - 128) < 12 && c.blue() < 15);
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(orange);
}

} // namespace
