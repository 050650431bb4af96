// The figure sheet: records loaded from and stored into line, figure, polygon and curve parts,
// the line page's clamps and angle codes, enabling, and the drawing defaults with nothing
// selected.
#include "FigureSheetSupport.h"

#include "sheets/CColorButton.h"
#include "sheets/CFigLinePage.h"
#include "sheets/CFigPaintPage.h"
#include "sheets/CFigShapePage.h"
#include "sheets/CFigureSheet.h"
#include "sheets/CLineStyleComboBox.h"

#include "model/CTxBezierParts.h"
#include "model/CTxFigParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPolyParts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Joins a shown figure sheet to a recording site and drives it as a user would. A test selects a
// part, which loads the part's styles into the working records and the pages; edits then go
// straight back into that part, or into the site's drawing defaults when nothing is selected. The
// site is declared before the sheet so that it outlives it. Tests that type into the line page
// rely on the constructor leaving that page in front.
struct SheetFixture : ::testing::Test {
    RecordingSite site;
    CFigureSheet sheet;
    SheetFixture()
    {
        sheet.SetSite(&site);
        sheet.show();
        // Every page shown once, the line page last.
        for (int i = 3; i >= 0; --i)
            sheet.TabControl()->setCurrentIndex(i);
    }
    CFigLinePage& Line() { return *sheet.LinePage(); }
    // The user replaces the text key by key and presses Enter.
    static void Type(QLineEdit* e, const QString& text)
    {
        // Selecting everything first makes the typed keys replace the old text. An empty text
        // needs the Delete key, because typing no keys would leave the old text in place.
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
        // Enter ends the editing, and that is when values out of range are clamped and the text is
        // put in its final form.
        QTest::keyClick(e, Qt::Key_Return);
    }
};

TEST_F(SheetFixture, DefaultsAndFigureTypesByPart)
{
    const CFigureSheet::Records d = CFigureSheet::Defaults();
    EXPECT_EQ(d.line.kind, 1);
    EXPECT_EQ(d.arrow.lengthCode, 3);
    EXPECT_EQ(d.arrow.length, 10.0);
    EXPECT_EQ(d.paint.raster, 256);
    // Colours hold red in the lowest byte, so this is red 255, green 128, blue 0.
    EXPECT_EQ(d.paint.stopColor[1], 0x0080FFu);
    EXPECT_EQ(d.shape.vertexCount, 5);
    EXPECT_EQ(d.shape.innerRadius, 38.0);
    EXPECT_EQ(d.effect.options, 15);

    // A fan of -1 means that the variant is not compared, for parts that are no fan.
    struct Case {
        std::function<CTxParts*()> make;
        int type;
        int fan;
    };
    auto fig = [](int kind) {
        auto* f = new CTxFigParts;
        f->SetKind(kind);
        return f;
    };
    const std::vector<Case> cases = {
        {[] { return new CTxLineParts; }, 1, -1},
        {[&] { return fig(0); }, 2, -1},
        {[&] { return fig(2); }, 8, -1},
        {[&] { return fig(4); }, 32, 0},
        {[&] { return fig(5); }, 64, 1},
        {[&] { return fig(6); }, 128, 2},
        {[] { return new CTxPolyParts; }, 512, -1},
        {[] { return new CTxBezierParts; }, 1024, -1},
    };
    for (const Case& c : cases) {
        // The part is freed at the end of each round, so the sheet is told to drop it by the null
        // selection below before that happens.
        std::unique_ptr<CTxParts> part(c.make());
        sheet.OnSelectionChanged(part.get());
        EXPECT_EQ(sheet.Working().figureType, c.type);
        if (c.fan >= 0) {
            EXPECT_EQ(sheet.Working().fanVariant, c.fan);
        }
        EXPECT_EQ(sheet.EditedPart(), part.get());
        sheet.OnSelectionChanged(nullptr);
    }
}

TEST_F(SheetFixture, LoadAndStoreRoundTripEveryRecordByClass)
{
    auto* fig = new CTxFigParts;
    // Owns the figure; the plain pointer beside it is kept for the calls that need the figure
    // class.
    std::unique_ptr<CTxParts> keep(fig);
    fig->SetKind(CTxFigParts::kPie);
    fig->GetLineStyle() = LineStyle{3, 25.0, RGB(10, 20, 30)};
    fig->GetArrowStyle() = ArrowStyle{2, 3, 2, 45, 3, 40.0};
    fig->GetPaintStyle().fillKind = 1;
    fig->GetPaintStyle().color = RGB(1, 2, 3);
    fig->GetShape().vertexCount = 7;
    fig->GetShape().star = 1;
    fig->GetShape().innerRadius = 50;
    fig->SetBlockEffect(BlockEffectStyle{20, 8, 15, 0});
    sheet.OnSelectionChanged(fig);
    EXPECT_EQ(Line().KindCombo()->currentIndex(), 3);
    // Widths and lengths are held in tenths of the unit shown: 25 appears as 2.5 and 40 as 4.0.
    // The angle is shown as it is.
    EXPECT_EQ(Line().WidthEdit()->text(), "2.5");
    EXPECT_EQ(Line().AngleEdit()->text(), "45");
    EXPECT_EQ(Line().LengthEdit()->text(), "4.0");
    EXPECT_TRUE(Line().PositionRadio(3)->isChecked());
    EXPECT_TRUE(sheet.ShapePage()->StarRadio()->isChecked());
    EXPECT_EQ(sheet.ShapePage()->CornersEdit()->text(), "7");

    // Storing what was loaded changes nothing.
    const LineStyle line = fig->GetLineStyle();
    const ArrowStyle arrow = fig->GetArrowStyle();
    const PaintStyle paint = fig->GetPaintStyle();
    const FigureShape shape = fig->GetShape();
    sheet.StoreToParts(fig);
    EXPECT_EQ(fig->GetLineStyle(), line);
    EXPECT_EQ(fig->GetArrowStyle(), arrow);
    EXPECT_EQ(fig->GetPaintStyle(), paint);
    EXPECT_EQ(fig->GetShape(), shape);
    EXPECT_EQ(fig->GetBlockEffect(), (BlockEffectStyle{20, 8, 15, 0}));
    EXPECT_EQ(fig->GetKind(), CTxFigParts::kPie);

    // The bow variant turns the fan into a chord.
    sheet.TabControl()->setCurrentWidget(sheet.ShapePage());
    // The click alone changes the part, without a call to StoreToParts: variant 0 was the pie,
    // variant 1 is the chord.
    sheet.ShapePage()->FanRadio(1)->click();
    EXPECT_EQ(fig->GetKind(), CTxFigParts::kChord);

    // A closed polygon and an open curve keep their closed flags through a store.
    CTxPolyParts poly;
    // The closed polygon comes first and the open curve second, so a closed flag left over from
    // the earlier part would show up in the later one.
    poly.SetClosed(1);
    poly.GetPaintStyle().fillKind = 1;
    sheet.OnSelectionChanged(&poly);
    sheet.StoreToParts(&poly);
    EXPECT_EQ(poly.IsClosed(), 1);
    CTxBezierParts curve;
    curve.SetClosed(0);
    curve.GetLineStyle().color = RGB(9, 9, 9);
    sheet.OnSelectionChanged(&curve);
    EXPECT_EQ(Line().ColorButton()->Color(), RGB(9, 9, 9));
    sheet.StoreToParts(&curve);
    EXPECT_EQ(curve.IsClosed(), 0);
    EXPECT_EQ(curve.GetLineStyle().color, RGB(9, 9, 9));
}

TEST_F(SheetFixture, LinePageClampsWidthLengthAndAngle)
{
    CTxLineParts part;
    // Gives the line an arrow. With the position at none the angle and length edits are disabled
    // and would not take the typing below.
    part.GetArrowStyle().ends = 2;
    sheet.OnSelectionChanged(&part);
    struct Case {
        const char* width;
        const char* angle;
        const char* length;
        double storedWidth;
        int code;
        int angleValue;
        double storedLength;
    };
    // Width and length are limited to 0 to 10.0, stored as 0 to 100: 12.3 becomes 100 and 0.3
    // becomes 3. An angle of 45 is stored as code 2, while 46 gets code 4 with its own value. An
    // angle of 0 is raised to 1, but a length of 0 is kept.
    const Case cases[] = {
        {"12.3", "45", "2.5", 100, 2, 45, 25},
        {"-1", "46", "11.0", 0, 4, 46, 100},
        {"0.3", "0", "0", 3, 4, 1, 0},
        {"1", "", "1.5", 10, 4, 1, 15}, // empty angle: code 4, angle as before
    };
    // One part runs through all the rows, so the angle of 1 expected in the last row is the one
    // left by the third.
    for (const Case& c : cases) {
        Type(Line().WidthEdit(), c.width);
        Type(Line().AngleEdit(), c.angle);
        Type(Line().LengthEdit(), c.length);
        EXPECT_DOUBLE_EQ(part.GetLineStyle().width, c.storedWidth) << c.width;
        EXPECT_EQ(part.GetArrowStyle().angleCode, c.code) << c.angle;
        EXPECT_EQ(part.GetArrowStyle().angle, c.angleValue) << c.angle;
        EXPECT_DOUBLE_EQ(part.GetArrowStyle().length, c.storedLength) << c.length;
    }
    EXPECT_EQ(Line().WidthEdit()->text(), "1.0");
    // Every change was its own undo step.
    EXPECT_EQ(site.calls.front(), "SaveUndo");
    // The snapshot comes ahead of the update; taken later, it would already contain the change it
    // is meant to undo.
    EXPECT_EQ(site.calls[1], "UpdateParts0");
}

TEST_F(SheetFixture, ATypedWidthIsAppliedWhenWholeAndLeftAsTyped)
{
    CTxLineParts part;
    part.GetLineStyle().width = 20;
    sheet.OnSelectionChanged(&part);
    QLineEdit* width = Line().WidthEdit();
    ASSERT_EQ(width->text(), "2.0");
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    // Each keystroke leaves the text as typed; whole numbers are applied at once.
    const struct {
        Qt::Key key;
        const char* text;
        double stored;
    } steps[] = {
        {Qt::Key_0, "0", 0},          {Qt::Key_Period, "0.", 0},   {Qt::Key_5, "0.5", 5},
        {Qt::Key_Backspace, "0.", 0}, {Qt::Key_Backspace, "0", 0}, {Qt::Key_Backspace, "", 0},
        {Qt::Key_1, "1", 10},         {Qt::Key_2, "12", 10},       {Qt::Key_Period, "12.", 10},
    };
    // The stored width follows the text as long as it reads as a number in range: "0.5" stores 5.
    // An empty text leaves the 0 from before. "12" is above 10.0, so the 10 stored for "1" stays,
    // and neither the text nor the part is clamped while typing goes on.
    for (const auto& s : steps) {
        QTest::keyClick(width, s.key);
        EXPECT_EQ(width->text(), QString::fromLatin1(s.text)) << s.text;
        EXPECT_DOUBLE_EQ(part.GetLineStyle().width, s.stored) << s.text;
    }
    // Out of range while typed; clamped when the editing ends.
    QTest::keyClick(width, Qt::Key_Return);
    // The text stood at "12.", so ending the edit brings it down to the limit, and the part
    // follows with 100.
    EXPECT_EQ(width->text(), "10.0");
    EXPECT_DOUBLE_EQ(part.GetLineStyle().width, 100);
}

TEST_F(SheetFixture, EnablingFollowsLineKindAndFigure)
{
    CTxFigParts rect;
    // Width and colour are unusual values, so that a reset to the defaults would be noticed when
    // the line kind is switched off.
    rect.GetLineStyle().width = 7;
    rect.GetLineStyle().color = RGB(5, 5, 5);
    sheet.OnSelectionChanged(&rect);
    EXPECT_FALSE(Line().PositionRadio(0)->isEnabled()); // a closed shape has no arrows
    // Line kind 0 disables colour and width and keeps them.
    Line().KindCombo()->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the signal is sent by hand.
    emit Line().KindCombo()->activated(0);
    EXPECT_FALSE(Line().ColorButton()->isEnabled());
    EXPECT_FALSE(Line().WidthEdit()->isEnabled());
    EXPECT_EQ(rect.GetLineStyle().kind, 0);
    EXPECT_EQ(rect.GetLineStyle().width, 7);
    EXPECT_EQ(rect.GetLineStyle().color, RGB(5, 5, 5));

    CTxFigParts arc;
    arc.SetKind(CTxFigParts::kArc);
    sheet.OnSelectionChanged(&arc);
    EXPECT_TRUE(Line().PositionRadio(1)->isEnabled());
    EXPECT_TRUE(Line().ArrowKindRadio(1)->isEnabled());
    // Position "none" on an edited part: only angle and length are off.
    EXPECT_FALSE(Line().AngleEdit()->isEnabled());
    EXPECT_FALSE(Line().LengthEdit()->isEnabled());

    // Two parts of the same class that differ in the closed flag: the arrows follow the flag and
    // not the class.
    CTxPolyParts open, closed;
    closed.SetClosed(1);
    sheet.OnSelectionChanged(&open);
    EXPECT_TRUE(Line().PositionRadio(1)->isEnabled());
    sheet.OnSelectionChanged(&closed);
    EXPECT_FALSE(Line().PositionRadio(1)->isEnabled());

    // Shape page: the star ratio stays on for a rectangle when the star is chosen.
    sheet.OnSelectionChanged(&rect);
    sheet.TabControl()->setCurrentWidget(sheet.ShapePage());
    EXPECT_TRUE(sheet.ShapePage()->CornerXEdit()->isEnabled());
    EXPECT_FALSE(sheet.ShapePage()->CornersEdit()->isEnabled());
    sheet.ShapePage()->StarRadio()->setChecked(true);
    sheet.ShapePage()->CornerXEdit()->setText("10"); // any refresh
    // Selecting the same part again loads the page afresh, and the closing box must still be off
    // for a rectangle.
    sheet.OnSelectionChanged(&rect);
    EXPECT_FALSE(sheet.ShapePage()->CloseCheck()->isEnabled());
}

TEST_F(SheetFixture, WithNothingSelectedChangesBecomeTheDrawingDefaults)
{
    CTxLineParts text; // stands for a part of another sheet
    sheet.OnSelectionChanged(nullptr);
    Line().ColorButton()->SetColor(RGB(200, 0, 0));
    // Setting the colour stands for the choice itself and the signal for its announcement; the
    // sheet acts on the signal.
    emit Line().ColorButton()->colorChosen(RGB(200, 0, 0));
    // Exactly one call: with no part to change there is neither an undo snapshot nor an update.
    ASSERT_EQ(site.calls, std::vector<std::string>{"SetDrawingDefaults"});
    EXPECT_EQ(site.defLine.color, RGB(200, 0, 0));
    // All the records are handed over together, so the effect arrives with its default options
    // although just the line colour was changed.
    EXPECT_EQ(site.defEffect.options, 15);

    // A tool passes the shape with the fan points cleared.
    CTxFigParts fan;
    fan.SetKind(CTxFigParts::kPie);
    fan.GetShape().fan1 = DPoint{100, 200};
    sheet.OnSelectionChanged(&fan);
    sheet.OnSelectionChanged(nullptr);
    // Written after the selection is dropped, so the zeros below must come from PrepareTool and
    // not from the change of selection.
    sheet.Working().shape.fan1 = DPoint{5, 5};
    sheet.PrepareTool(3);
    EXPECT_EQ(site.defShape.fan1.x, 0);
    EXPECT_EQ(site.defShape.fan1.y, 0);
}

TEST_F(SheetFixture, ShapePageLimitsTextsAndCyclesTheClosingBox)
{
    CTxPolyParts poly;
    sheet.OnSelectionChanged(&poly);
    sheet.TabControl()->setCurrentWidget(sheet.ShapePage());
    CFigShapePage& shape = *sheet.ShapePage();
    // The corner count is limited to 3 to 60. Storing brings 61 down to 60 and rewrites the text
    // as well; gathering the pages raises 2 to 3 in the working record.
    shape.CornersEdit()->setText("61");
    sheet.StoreToParts(&poly);
    EXPECT_EQ(shape.CornersEdit()->text(), "60");
    shape.CornersEdit()->setText("2");
    sheet.GatherPages();
    EXPECT_EQ(sheet.Working().shape.vertexCount, 3);

    EXPECT_EQ(shape.Closing(), 0);
    // Each click reaches the polygon at once, with no store in between, and a second click opens
    // it again.
    shape.CloseCheck()->click();
    EXPECT_EQ(poly.IsClosed(), 1);
    shape.CloseCheck()->click();
    EXPECT_EQ(poly.IsClosed(), 0);

    // The star preview: 5 corners at 38 give 10 points from the top, odd ones inside.
    const QPolygon star = CFigShapePage::StarPoints(QRect(0, 0, 100, 100), 5, true, 38);
    // A star has two points for each corner, outer and inner in turn. Point 5 of 10 is half a turn
    // from the top, and being odd it lies on the inner radius, hence 50 + 19 downwards.
    ASSERT_EQ(star.size(), 10);
    EXPECT_EQ(star[0], QPoint(50, 0));
    EXPECT_EQ(star[5], QPoint(50, 50 + 19)); // inner radius 50 x 0.38, at the bottom
    // Without the star there is one point for each corner, and the ratio of 0 does not matter to
    // the count.
    EXPECT_EQ(CFigShapePage::StarPoints(QRect(0, 0, 100, 100), 6, false, 0).size(), 6);
}

} // namespace
