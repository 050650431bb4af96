// The art-text panel: the sheet loads an art text into its pages and stores them back whole;
// every control's change reaches the edited art text as one undo step (the snapshot holds the
// values before it); the shape grid shows the engine's drawing of every shape; 挿入 inserts a
// new art text from the working values.
#include "FakeImeBackend.h"
#include "PanelSiteFake.h"

#include "sheets/CArt3DPage.h"
#include "sheets/CArtDecoPage.h"
#include "sheets/CArtOtlPage.h"
#include "sheets/CArtShapePage.h"
#include "sheets/CArtSheet.h"
#include "sheets/CArtTextPage.h"
#include "sheets/CColorButton.h"
#include "sheets/CColorSampleStrip.h"
#include "sheets/CGradientStyleGrid.h"
#include "sheets/CPaintStyleComboBox.h"
#include "sheets/CViewArtText.h"
#include "sheets/GradientStyles.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"
#include "text/CTxArtTextParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Takes the edited art text's settings as the undo snapshot, and inserts art texts.
class ArtSheetSite : public PanelRecordingSite {
public:
    // The copy is made at the moment of the call, so a sheet that changed the part first and saved
    // undo afterwards would leave the new values here and fail the comparison with the old record.
    // With something other than an art text selected, or nothing, snapshot keeps what it held.
    void SaveUndo() override
    {
        PanelRecordingSite::SaveUndo();
        if (auto* art = dynamic_cast<CTxArtTextParts*>(selected))
            snapshot = art->GetSettings();
    }
    // Keeps the pointer in inserted, where the insert test looks the new part up again; nothing is
    // laid out or drawn.
    int InsertArtTextParts(CTxParts* part) override
    {
        calls.push_back("InsertArtText");
        inserted.emplace_back(part);
        return 1;
    }
    // Only records the call: the selected part is not destroyed, so the art text a test holds
    // stays valid after the sheet has asked for its deletion.
    void DeleteSelection() override { calls.push_back("DeleteSelection"); }
    ArtTextSettings snapshot;
};

// Makes a part as a loaded one would be: rectangle first, then the settings laid out on the
// screen's device context at the sheet's own scale. Tests take their expected values from the
// part's GetSettings(), not from s, because the part may fill in derived values such as the
// extent.
std::unique_ptr<CTxArtTextParts> MakeArt(const ArtTextSettings& s)
{
    auto art = std::make_unique<CTxArtTextParts>();
    art->SetRect({0, 0, 10, 10});
    art->SetSettings(*GetScreenDC(), s, CArtSheet::kLayoutScale);
    return art;
}

// Compares the raw bytes of the whole record, so a field that no page shows counts as well, and so
// do bytes behind the end of the text. This is stricter than comparing values: 0.0 and -0.0 would
// differ.
bool Same(const ArtTextSettings& a, const ArtTextSettings& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Loads one part whose settings touch all five pages, checks what the controls show, then stores
// into a second, empty part. Comparing whole records finds a value that a page rounds, drops or
// resets on the way, even where no control is checked for it.
TEST(ArtSheet, LoadsAPartIntoThePagesAndStoresItBackWhole)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText(cp932::FromUtf8("名刺Art"));
    s.engineMode = 1;
    s.shapeIndex = 8;
    // Bit 1 is bold and bit 2 is italic, so 3 sets both check boxes.
    s.styleBits = 3;
    // Tenths of a point: 360 is shown as 36.0.
    s.size10pt = 360;
    s.outlineKind = 1;
    s.outlineWidthPt = 9;
    // Colours hold red in the low byte (0x00BBGGRR), so this is pure red, not blue.
    s.outlineColor = 0x0000FF;
    s.fillKind = 3;
    s.extrude = 1;
    s.rotateX = 20.0;
    s.depthMm = 80.0;
    auto art = MakeArt(s);

    CViewArtText panel;
    CArtSheet* sheet = panel.ArtSheet();
    sheet->OnSelectionChanged(art.get());
    EXPECT_EQ(sheet->TextPage()->TextEdit()->text(), QStringLiteral("名刺Art"));
    EXPECT_TRUE(sheet->TextPage()->BoldCheck()->isChecked());
    EXPECT_TRUE(sheet->TextPage()->ItalicCheck()->isChecked());
    EXPECT_EQ(sheet->TextPage()->SizeCombo()->currentText(), QStringLiteral("36.0"));
    // Deformation: the size is the envelope's, the direction belongs to curves.
    EXPECT_FALSE(sheet->TextPage()->SizeCombo()->isEnabled());
    EXPECT_TRUE(sheet->TextPage()->DirectionGroup()->isHidden());
    // The page numbers its buttons through both engines, the 10 curves first and the envelopes
    // after them: envelope 8 is button 10 + 8 = 18.
    EXPECT_EQ(sheet->ShapePage()->ShapeIndex(), 18);
    EXPECT_TRUE(sheet->OutlinePage()->OnRadio()->isChecked());
    EXPECT_EQ(sheet->OutlinePage()->WidthCombo()->currentIndex(), 6); // 任意指定
    // 9 points is not an entry of the width list, so the list stands on its last choice and the
    // number itself is in the box beside it.
    EXPECT_EQ(sheet->OutlinePage()->WidthBox()->value(), 9);
    EXPECT_TRUE(sheet->DecoPage()->GradientRadio()->isChecked());
    EXPECT_TRUE(sheet->ExtrudePage()->OnRadio()->isChecked());
    EXPECT_DOUBLE_EQ(sheet->ExtrudePage()->RotateXBox()->value(), 20.0);
    EXPECT_DOUBLE_EQ(sheet->ExtrudePage()->DepthBox()->value(), 80.0);

    CTxArtTextParts copy;
    // The same rectangle as MakeArt gives, so that a difference in the records can come only from
    // the settings.
    copy.SetRect({0, 0, 10, 10});
    sheet->StoreToParts(&copy);
    EXPECT_TRUE(Same(copy.GetSettings(), art->GetSettings()));
    EXPECT_EQ(copy.GetEngineMode(), 1);

    // Another kind leaves the values; nothing selected brings the defaults.
    CTxArtTextParts* edited = sheet->EditedArtText();
    EXPECT_EQ(edited, art.get());
    // The sheet must let go of the part here: its edited pointer becomes null and the working
    // values go back to the defaults, so later changes cannot reach the old part.
    sheet->OnSelectionChanged(nullptr);
    EXPECT_EQ(sheet->EditedArtText(), nullptr);
    EXPECT_TRUE(Same(sheet->Settings(), DefaultArtTextSettings()));
    EXPECT_TRUE(sheet->TextPage()->StandardRadio()->isChecked());
}

// Runs a table of cases, each of which loads a fresh part, works one control and looks at the part
// afterwards. For each the site must have seen exactly one SaveUndo, holding the record from
// before the change, and an UpdateParts as its last call.
TEST(ArtSheet, EachControlReachesThePartAsOneUndoStep)
{
    ArtTextSettings base = DefaultArtTextSettings();
    base.SetText("ABC");
    // For the cases on the 3D page that need 3D already on; turning it on within the case would be
    // an undo step of its own.
    const auto extruded = [](ArtTextSettings& r) { r.extrude = 1; };
    struct Case {
        const char* name;
        std::function<void(CArtSheet*)> act;
        std::function<bool(const ArtTextSettings&)> check;
        // The mode the site must have recorded last. It is 1 for the envelope case and 0 for the
        // others.
        int mode;
        // The empty default lets a case leave this out; the loop tests it before calling, as
        // calling an empty std::function throws.
        std::function<void(ArtTextSettings&)> prepare = {}; // the part before loading
    };
    // A gradient part whose raster and stops after the count are not the page's to change.
    auto gradientPart = [](ArtTextSettings& r) {
        // Reads the gradient, changes two values and writes it back, so the rest of the gradient
        // stays as the defaults have it. keepsRest looks for the same two values: a page that
        // built a new gradient from its controls alone would lose them.
        r.fillKind = 3;
        PaintStyle g;
        r.GetGradient(g);
        g.raster = 200;
        g.stopColor[5] = 0x123456;
        r.SetGradient(g);
    };
    auto keepsRest = [](const ArtTextSettings& r) {
        PaintStyle g;
        r.GetGradient(g);
        return g.raster == 200 && g.stopColor[5] == 0x123456;
    };
    // Compares the values a style or a sample sets, with the first two stop colours only. Raster
    // and the later stops are left out on purpose, since there the part must keep its own values
    // and not take those of the expected gradient.
    auto sameGradient = [](const ArtTextSettings& r, const PaintStyle& page) {
        PaintStyle g;
        r.GetGradient(g);
        return g.gradKind == page.gradKind && g.rotation == page.rotation &&
            g.stopCount == page.stopCount && g.stopColor[0] == page.stopColor[0] &&
            g.stopColor[1] == page.stopColor[1] && g.gradFlags == page.gradFlags;
    };
    // A page that is not current may not have its final geometry yet. Making it current and
    // letting the events run gives its widgets the places that the clicks are computed from.
    auto showPage = [](CArtSheet* s, QWidget* page) {
        s->TabControl()->setCurrentWidget(page);
        QApplication::processEvents();
    };
    const std::vector<Case> cases = {
        {"bold", [](CArtSheet* s) { s->TextPage()->BoldCheck()->click(); },
         [](const ArtTextSettings& r) { return r.styleBits == 1; }, 0},
        {"italic", [](CArtSheet* s) { s->TextPage()->ItalicCheck()->click(); },
         [](const ArtTextSettings& r) { return r.styleBits == 2; }, 0},
        {"text", [](CArtSheet* s) { s->TextPage()->TextEdit()->setText(QStringLiteral("XYZ")); },
         [](const ArtTextSettings& r) { return r.Text() == "XYZ" && r.extentCx > 0; }, 0},
        {"size", [](CArtSheet* s) { s->TextPage()->SizeCombo()->textActivated("48"); },
         [](const ArtTextSettings& r) { return r.size10pt == 480; }, 0},
        {"envelope 3", [](CArtSheet* s) { s->ShapePage()->Choose(13); },
         [](const ArtTextSettings& r) {
             // Button 13 is envelope 3, because the 10 curves come first: 13 - 10 = 3. The next
             // case, button 4, lies below 10 and so stays a curve with its own number.
             return r.engineMode == 1 && r.shapeIndex == 3 && r.uprightChars == 1;
         },
         1},
        {"curve 4", [](CArtSheet* s) { s->ShapePage()->Choose(4); },
         [](const ArtTextSettings& r) { return r.engineMode == 0 && r.shapeIndex == 4; }, 0},
        {"outline on", [](CArtSheet* s) { s->OutlinePage()->OnRadio()->click(); },
         [](const ArtTextSettings& r) { return r.outlineKind == 1 && r.outlineWidthPt == 0; }, 0},
        {"outline width of one's own",
         [](CArtSheet* s) { emit s->OutlinePage()->WidthCombo()->activated(6); },
         [](const ArtTextSettings& r) { return r.outlineKind == 1 && r.outlineWidthPt == 6; }, 0,
         [](ArtTextSettings& r) {
             // Starts at 3 points, so the 6 points the check expects cannot be left over from
             // loading. The 6 given to activated is something else, the position of the entry in
             // the list.
             r.outlineKind = 1;
             r.outlineWidthPt = 3;
         }},
        {"gradient", [](CArtSheet* s) { s->DecoPage()->GradientRadio()->click(); },
         [](const ArtTextSettings& r) { return r.fillKind == 3; }, 0},
        {"3D on", [](CArtSheet* s) { s->ExtrudePage()->OnRadio()->click(); },
         [](const ArtTextSettings& r) { return r.extrude == 1; }, 0},
        {"depth", [](CArtSheet* s) { s->ExtrudePage()->DepthBox()->setValue(120.0); },
         [](const ArtTextSettings& r) { return r.depthMm == 120.0; }, 0},
        {"rotate y", [](CArtSheet* s) { s->ExtrudePage()->RotateYBox()->setValue(-30.0); },
         [](const ArtTextSettings& r) { return r.rotateY == -30.0; }, 0},
        // Colour page.
        {"fill colour",
         [](CArtSheet* s) {
             // SetColor and the signal carry the same colour, as after a choice by the user, so
             // the case holds whether the page reads the button or the signal's argument.
             s->DecoPage()->ColorButton()->SetColor(0x00FF00);
             emit s->DecoPage()->ColorButton()->colorChosen(0x00FF00);
         },
         [](const ArtTextSettings& r) { return r.fillKind == 1 && r.fillColor == 0x00FF00; }, 0},
        {"colour over a gradient", [](CArtSheet* s) { s->DecoPage()->ColorRadio()->click(); },
         [&](const ArtTextSettings& r) { return r.fillKind == 1 && keepsRest(r); }, 0,
         gradientPart},
        {"style cell",
         [&](CArtSheet* s) {
             CGradientStyleGrid* grid = s->DecoPage()->Grid();
             showPage(s, s->DecoPage());
             // Read after the page is shown, when the area has its real place and size.
             const QRect area = grid->GridArea();
             // Turns a cell's place in the scrolled content into a point of the widget: add the
             // corner of the visible area, take off the scroll offset. A cell centre at y 100 in
             // an area starting at y 2, scrolled by 40, is clicked at 100 + 2 - 40 = 62.
             grid->ClickAt(grid->Cell(7).center() + area.topLeft() - QPoint(0, grid->Offset()));
         },
         [&](const ArtTextSettings& r) {
             // The expected gradient is built from the defaults with the same ApplyCell, not from
             // the part, so it lacks the part's special raster and sixth stop; keepsRest checks
             // those separately.
             PaintStyle want;
             DefaultArtTextSettings().GetGradient(want);
             gradstyles::ApplyCell(want, 7);
             return r.fillKind == 3 && sameGradient(r, want) && keepsRest(r);
         },
         0, gradientPart},
        {"colour sample",
         [&](CArtSheet* s) {
             showPage(s, s->DecoPage());
             // A failed ASSERT leaves only this lambda, not the test; the loop goes on to its own
             // checks, where the missing undo step is reported too.
             ASSERT_TRUE(s->DecoPage()->Samples()->ClickButton(2));
         },
         [&](const ArtTextSettings& r) {
             // This base is a paint style and hides the art text settings of the same name outside
             // the lambda.
             PaintStyle base;
             DefaultArtTextSettings().GetGradient(base);
             base.fillKind = 3;
             const PaintStyle want = gradstyles::SampleGradient(base, gradstyles::Samples()[2]);
             return sameGradient(r, want) && keepsRest(r);
         },
         0, gradientPart},
        {"gradient reset", [](CArtSheet* s) { s->DecoPage()->OnReset(); },
         [&](const ArtTextSettings& r) {
             PaintStyle g;
             r.GetGradient(g);
             // The reset gradient runs from yellow (0x00FFFF) at the start to orange (0x0080FF) at
             // 100. It replaces what the page edits, while raster and the sixth stop have to
             // survive.
             return g.gradKind == 0 && g.rotation == 0.0 && g.stopCount == 2 &&
                 g.stopPos[1] == 100 && g.stopColor[0] == 0x00FFFF && g.stopColor[1] == 0x0080FF &&
                 keepsRest(r);
         },
         0,
         [&](ArtTextSettings& r) {
             // Comes first, and the gradient is then read back from the part, so the changes below
             // are added to the special raster and stop. Starting from a blank PaintStyle would
             // wipe them and keepsRest would fail.
             gradientPart(r);
             PaintStyle g;
             r.GetGradient(g);
             g.gradKind = 5;
             g.rotation = 30.0;
             g.stopCount = 3;
             g.stopColor[0] = 0xFF;
             r.SetGradient(g);
         }},
        {"pattern",
         [&](CArtSheet* s) {
             showPage(s, s->DecoPage());
             // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user,
             // so the signal is sent by hand once the index is in place.
             s->DecoPage()->PatternCombo()->setCurrentIndex(4);
             emit s->DecoPage()->PatternCombo()->activated(4);
         },
         [](const ArtTextSettings& r) {
             // Only the style moves, from 1 to 4; the face colour and the background colour of the
             // part stay as they were loaded.
             return r.fillKind == 2 && r.hatchStyle == 4 && r.fillColor == 0x0000FF &&
                 r.hatchColor == 0x00FF00;
         },
         0,
         [](ArtTextSettings& r) {
             r.fillKind = 2;
             r.hatchStyle = 1;
             r.fillColor = 0x0000FF;
             r.hatchColor = 0x00FF00;
         }},
        {"pattern background",
         [](CArtSheet* s) {
             s->DecoPage()->BackButton()->SetColor(0xABCDEF);
             emit s->DecoPage()->BackButton()->colorChosen(0xABCDEF);
         },
         [](const ArtTextSettings& r) {
             // For a pattern the background is hatchColor. Choosing it must not change the kind of
             // fill or the style.
             return r.fillKind == 2 && r.hatchStyle == 3 && r.hatchColor == 0xABCDEF;
         },
         0,
         [](ArtTextSettings& r) {
             r.fillKind = 2;
             r.hatchStyle = 3;
         }},
        // 3D page.
        {"side colour",
         [](CArtSheet* s) {
             s->ExtrudePage()->SideColorButton()->SetColor(0x00FFFF);
             emit s->ExtrudePage()->SideColorButton()->colorChosen(0x00FFFF);
         },
         [](const ArtTextSettings& r) { return r.sideColor == 0x00FFFF; }, 0, extruded},
        {"x slider", [](CArtSheet* s) { s->ExtrudePage()->RotateXSlider()->setValue(-45); },
         [](const ArtTextSettings& r) { return r.rotateX == -45.0; }, 0, extruded},
        {"depth slider", [](CArtSheet* s) { s->ExtrudePage()->DepthSlider()->setValue(200); },
         [](const ArtTextSettings& r) { return r.depthMm == 200.0; }, 0, extruded},
        {"3D reset", [](CArtSheet* s) { s->ExtrudePage()->ResetButton()->click(); },
         [](const ArtTextSettings& r) {
             // Reset concerns the angles and the depth, which goes back to 50; 3D stays on and the
             // side colour is kept. The part starts with other angles and another depth, so values
             // that were simply left alone would show.
             return r.rotateX == 0.0 && r.rotateY == 0.0 && r.depthMm == 50.0 && r.extrude == 1 &&
                 r.sideColor == 0x00FF00;
         },
         0,
         [](ArtTextSettings& r) {
             r.extrude = 1;
             r.rotateX = 33.0;
             r.rotateY = -12.5;
             r.depthMm = 120.0;
             r.sideColor = 0x00FF00;
         }},
        {"3D off", [](CArtSheet* s) { s->ExtrudePage()->OffRadio()->click(); },
         [](const ArtTextSettings& r) { return r.extrude == 0 && r.depthMm == 50.0; }, 0, extruded},
        {"drag in the preview",
         [&](CArtSheet* s) {
             showPage(s, s->ExtrudePage());
             CArt3DPage* page = s->ExtrudePage();
             // Pressing at the centre leaves room for the drag on every side. Screen y grows
             // downwards, so the move to (20, -5) goes right and up, and both angles must come out
             // positive.
             const QPoint c = page->Preview()->rect().center();
             page->PreviewPress(c);
             page->PreviewMove(c + QPoint(10, 0));
             page->PreviewMove(c + QPoint(20, -5));
             // The part gets the turn on release: two moves still make a single undo step.
             page->PreviewRelease();
         },
         [](const ArtTextSettings& r) { return r.rotateX > 0.0 && r.rotateY > 0.0; }, 0, extruded},
    };
    // One panel for all cases (building one measures every font); each case loads its own part.
    CViewArtText panel;
    // Has to be shown for its pages to be laid out and for the clicks on the grid and the samples
    // to find their targets.
    panel.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each round, so what one case prepares does not leak into the next.
        ArtTextSettings start = base;
        if (c.prepare)
            c.prepare(start);
        auto art = MakeArt(start);
        // Taken from the part after its layout, as this is the record that undo has to give back.
        const ArtTextSettings before = art->GetSettings();
        ArtSheetSite site;
        site.selected = art.get();
        // Done while the panel has no site, so anything the change of page sets off is not counted
        // for this case.
        panel.ArtSheet()->TabControl()->setCurrentIndex(0);
        panel.SetSite(&site);
        // The site is already in place, so calls made by loading would be recorded too. The count
        // of one below therefore also shows that filling the controls does not pass for a change
        // by the user.
        panel.ArtSheet()->OnSelectionChanged(art.get());
        c.act(panel.ArtSheet());
        // Fatal on purpose: the checks below read the last recorded entries, which must exist.
        ASSERT_EQ(site.Count("SaveUndo"), 1);
        EXPECT_EQ(site.calls.back(), "UpdateParts");
        EXPECT_EQ(site.modes.back(), c.mode);
        EXPECT_TRUE(Same(site.snapshot, before)); // undo gives back exactly the old record
        EXPECT_TRUE(c.check(art->GetSettings()));
        // The panel outlives the part and the site of this round, so it has to let go of both
        // before they are destroyed at the end of the loop body, the selection first and then the
        // site.
        panel.ArtSheet()->OnSelectionChanged(nullptr);
        panel.SetSite(nullptr);
    }
}

// An empty text is no art text: clearing the box asks the site to delete the selection and drops
// the edited pointer, and the sheet takes no undo snapshot of its own.
TEST(ArtSheet, ErasingTheTextDeletesTheEditedArtTextOnly)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText("AB");
    auto art = MakeArt(s);
    ArtSheetSite site;
    site.selected = art.get();
    CViewArtText panel;
    panel.SetSite(&site);
    panel.ArtSheet()->OnSelectionChanged(art.get());
    panel.ArtSheet()->TextPage()->TextEdit()->clear();
    EXPECT_EQ(site.Count("DeleteSelection"), 1);
    EXPECT_EQ(panel.ArtSheet()->EditedArtText(), nullptr);
    EXPECT_EQ(site.Count("SaveUndo"), 0);

    // With nothing edited only the working text empties, and 挿入 inserts nothing.
    panel.ArtSheet()->TextPage()->TextEdit()->setText(QStringLiteral("Q"));
    // The box is filled first so that clearing it is a real change; the count staying at 1 shows
    // that no second deletion was asked for.
    panel.ArtSheet()->TextPage()->TextEdit()->clear();
    EXPECT_EQ(site.Count("DeleteSelection"), 1);
    EXPECT_EQ(panel.OnInsert(), 0);
}

TEST(ArtSheet, TheTextBoxHoldsAtMost64Bytes)
{
    CViewArtText panel;
    panel.ArtSheet()->TextPage()->TextEdit()->setText(QString(40, QChar(0x3042))); // 80 bytes
    // Each of these characters takes 2 bytes in code page 932, so the limit of 64 bytes leaves 32
    // of the 40. The record and the box are both cut, so what the user sees is what is stored.
    EXPECT_EQ(panel.ArtSheet()->Settings().textBytes, 64);
    EXPECT_EQ(panel.ArtSheet()->TextPage()->TextEdit()->text().size(), 32);
}

// Nothing is selected, so the text and the bold style go into the sheet's working values alone
// until OnInsert builds a part from them.
TEST(ArtSheet, InsertGivesANewArtTextOfTheWorkingValues)
{
    // Declared before the panel and so destroyed after it, since the panel keeps a pointer to it.
    ArtSheetSite site;
    CViewArtText panel;
    panel.SetSite(&site);
    panel.ArtSheet()->TextPage()->TextEdit()->setText(QStringLiteral("Card"));
    panel.ArtSheet()->TextPage()->BoldCheck()->click();
    ASSERT_EQ(panel.OnInsert(), 1);
    auto* art = site.Last<CTxArtTextParts>();
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetSettings().Text(), "Card");
    EXPECT_EQ(art->GetSettings().styleBits, 1);
    EXPECT_GT(art->GetSettings().extentCx, 0);
    // The new part becomes the edited one at once, so further changes go into it and do not wait
    // for another insertion.
    EXPECT_EQ(panel.ArtSheet()->EditedArtText(), art);
}

TEST(ArtSheet, EveryShapeButtonShowsTheEnginesPreview)
{
    // Checks the drawing by itself first, then that the buttons of a real page have icons. A
    // button number becomes engine and shape as on the page: below kCurves it is engine 0 with the
    // same number, from there on engine 1 counted from 0 again.
    for (int i = 0; i < CArtShapePage::kButtons; ++i) {
        SCOPED_TRACE(i);
        const QImage icon = i < CArtShapePage::kCurves
            ? CArtShapePage::RenderPreview(0, i, 40, 28)
            : CArtShapePage::RenderPreview(1, i - CArtShapePage::kCurves, 40, 28);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(40, 28));
    }
    CViewArtText panel;
    for (int i = 0; i < CArtShapePage::kButtons; ++i)
        EXPECT_FALSE(panel.ArtSheet()->ShapePage()->Button(i)->icon().isNull()) << i;
}

TEST(ArtSheet, TheColourPageShowsTheControlsOfTheLoadedKind)
{
    CViewArtText panel;
    panel.show();
    CArtSheet* sheet = panel.ArtSheet();
    CArtDecoPage* page = sheet->DecoPage();
    // isVisible is true only when the parents are visible as well, so the panel must be shown and
    // this page current, or every control would seem hidden.
    sheet->TabControl()->setCurrentWidget(page);
    struct Case {
        WORD kind;
        // color is true for a pattern as well, where the same button holds the face colour and its
        // label changes to say so.
        bool color, pattern, gradient; // the controls shown
    };
    for (const Case& c : {Case{0, false, false, false}, Case{1, true, false, false},
                          Case{2, true, true, false}, Case{3, false, false, true}}) {
        SCOPED_TRACE(c.kind);
        ArtTextSettings s = DefaultArtTextSettings();
        s.SetText("A");
        s.fillKind = c.kind;
        // Set for all kinds; only the pattern case reads it back, where the position in the list
        // equals the style number.
        s.hatchStyle = 5;
        s.fillColor = 0x0000FF;
        auto art = MakeArt(s);
        sheet->OnSelectionChanged(art.get());
        QApplication::processEvents();
        EXPECT_EQ(page->FillKind(), c.kind);
        // Only 色指定 and グラデーション are offered: kinds 0 and 2 show neither chosen.
        EXPECT_EQ(page->ColorRadio()->isChecked(), c.kind == 1);
        EXPECT_EQ(page->GradientRadio()->isChecked(), c.kind == 3);
        // isHidden tells whether the button itself was hidden, whatever its parents do, so this
        // holds apart from which page is current.
        EXPECT_TRUE(page->KindRadio(0)->isHidden());
        EXPECT_TRUE(page->KindRadio(2)->isHidden());
        EXPECT_EQ(page->ColorButton()->isVisible(), c.color);
        EXPECT_EQ(page->PatternCombo()->isVisible(), c.pattern);
        EXPECT_EQ(page->BackButton()->isVisible(), c.pattern);
        EXPECT_EQ(page->Grid()->isVisible(), c.gradient);
        EXPECT_EQ(page->Samples()->isVisible(), c.gradient);
        EXPECT_EQ(page->Preview()->isVisible(), c.gradient);
        if (c.pattern) {
            EXPECT_EQ(page->PatternCombo()->currentIndex(), 5);
            EXPECT_EQ(page->ColorLabel()->text(), QStringLiteral("面色(&F)"));
        }
        if (c.gradient) {
            // The default yellow-to-orange gradient is the first style.
            EXPECT_EQ(page->Grid()->SelectedCell(), 0);
            // The preview shows the gradient: yellow on the left, orange on the right.
            const QImage shot = page->Preview()->grab().toImage();
            // Both samples lie 6 pixels in from their edge, away from the border: x = 6 and x =
            // width - 7.
            const QRgb left = shot.pixel(6, shot.height() / 2);
            const QRgb right = shot.pixel(shot.width() - 7, shot.height() / 2);
            // Yellow has green 255 and orange has green 128 with red 255. The limits 200 and 160
            // lie between them and leave room for the blend having moved on a little at the sample
            // points.
            EXPECT_GT(qGreen(left), 200);
            EXPECT_LT(qGreen(right), 160);
            EXPECT_GT(qRed(right), 200);
        }
    }
}

// Draws the preview for all combinations of three fills, three angles about each axis, two depths
// and dragging or not. 70 degrees either way is where a drag stops, so the steepest views are
// among them.
TEST(ArtSheet, ThePreviewOfTheThreeDPageIsDrawnForEverySetting)
{
    const QSize size(260, 150);
    int drawn = 0;
    for (WORD fill : {1, 2, 3})
        for (double x : {-70.0, 0.0, 70.0})
            for (double y : {-70.0, 0.0, 70.0})
                for (double depth : {10.0, 200.0})
                    for (bool dragging : {false, true}) {
                        SCOPED_TRACE(testing::Message() << fill << " " << x << " " << y << " "
                                                        << depth << " " << dragging);
                        ArtTextSettings s = DefaultArtTextSettings();
                        s.extrude = 1;
                        s.fillKind = fill;
                        s.fillColor = 0x00FF00;
                        s.rotateX = x;
                        s.rotateY = y;
                        s.depthMm = depth;
                        s.outlineKind = 1;
                        s.outlineWidthPt = 20; // the preview draws no outline width
                        // Starts false, so the drawing has to report success itself; a picture of
                        // the right size is not enough.
                        bool ok = false;
                        const QImage picture = CArt3DPage::RenderPreview(s, size, dragging, &ok);
                        ASSERT_TRUE(ok);
                        ASSERT_EQ(picture.size(), size);
                        // Counts the pixels that are not white. More than 200 of the 260 x 150 =
                        // 39000 means that something was really drawn, without fixing its exact
                        // shape.
                        int ink = 0;
                        for (int py = 0; py < size.height(); ++py)
                            for (int px = 0; px < size.width(); ++px)
                                ink += picture.pixel(px, py) != qRgb(255, 255, 255);
                        EXPECT_GT(ink, 200);
                        ++drawn;
                    }
    // 3 fills x 3 x 3 angles x 2 depths x 2 dragging states = 108, which shows that no combination
    // was skipped.
    EXPECT_EQ(drawn, 108);
    // 3D off: white only.
    ArtTextSettings off = DefaultArtTextSettings();
    const QImage white = CArt3DPage::RenderPreview(off, size, false);
    // Grey throughout rules out coloured ink; the next line compares the centre pixel with white
    // itself.
    EXPECT_TRUE(white.allGray());
    EXPECT_EQ(white.pixel(130, 75), qRgb(255, 255, 255));
}

TEST(ArtSheet, DraggingInThePreviewTurnsTheTextAndAppliesOnceOnRelease)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText("AB");
    s.extrude = 1;
    auto art = MakeArt(s);
    ArtSheetSite site;
    site.selected = art.get();
    CViewArtText panel;
    panel.SetSite(&site);
    panel.show();
    CArtSheet* sheet = panel.ArtSheet();
    sheet->OnSelectionChanged(art.get());
    sheet->TabControl()->setCurrentWidget(sheet->ExtrudePage());
    QApplication::processEvents();
    CArt3DPage* page = sheet->ExtrudePage();
    const QPoint c = page->Preview()->rect().center();
    const int cy = page->Preview()->height() / 2;
    const int cx = page->Preview()->width() / 2;

    // A third of the half height up: +30 about X; a sixth of the half width right: +15 about Y.
    page->PreviewPress(c);
    page->PreviewMove(c + QPoint(cx / 6, -cy / 3));
    // Half the preview's height stands for 90 degrees. With cy = 75 the move is 25 pixels and the
    // turn 90 * 25 / 75 = 30. The expected value repeats the integer division of the move, and the
    // tolerance leaves room for an angle rounded to one decimal.
    EXPECT_NEAR(double(sheet->Settings().rotateX), 90.0 * (cy / 3) / cy, 0.051);
    EXPECT_NEAR(double(sheet->Settings().rotateY), 90.0 * (cx / 6) / cx, 0.051);
    // The slider holds whole degrees with the fraction cut off, so 14.5 stands at 14 while the
    // settings keep the finer value.
    EXPECT_EQ(page->RotateXSlider()->value(), int(sheet->Settings().rotateX));
    EXPECT_EQ(site.Count("SaveUndo"), 0); // nothing reaches the part while dragging
    // Far beyond the preview: both stay at the limit.
    page->PreviewMove(c + QPoint(10 * cx, -10 * cy));
    // By the rule above the move would turn the text by 10 x 90 = 900 degrees; both angles are
    // held at 70.
    EXPECT_EQ(double(sheet->Settings().rotateX), 70.0);
    EXPECT_EQ(double(sheet->Settings().rotateY), 70.0);
    page->PreviewRelease();
    EXPECT_EQ(site.Count("SaveUndo"), 1);
    EXPECT_EQ(double(art->GetSettings().rotateX), 70.0);
    EXPECT_EQ(double(art->GetSettings().rotateY), 70.0);
    // The snapshot still has the angle from before the press, so a single undo takes back the
    // whole drag.
    EXPECT_EQ(double(site.snapshot.rotateX), 0.0);

    // With 3D off the mouse does nothing.
    page->OffRadio()->click();
    // Read after the click, because turning 3D off is a change with an undo step of its own.
    const int undos = site.Count("SaveUndo");
    page->PreviewPress(c);
    // A drag down by half the height would turn the text the other way, so the 70 found at the end
    // shows that the mouse was ignored.
    page->PreviewMove(c + QPoint(0, cy));
    page->PreviewRelease();
    EXPECT_FALSE(page->IsDragging());
    EXPECT_EQ(site.Count("SaveUndo"), undos);
    // Turning 3D off keeps the angles, so they are there again when it is turned on.
    EXPECT_EQ(double(sheet->Settings().rotateX), 70.0);
}

TEST(ArtSheet, LeavingAPageWithABadValueKeepsTheUserOnIt)
{
    CViewArtText panel;
    panel.show();
    CArtSheet* sheet = panel.ArtSheet();
    QTabWidget* tabs = sheet->TabControl();
    QComboBox* size = sheet->TextPage()->SizeCombo();
    struct Case {
        const char* size;
        UINT message; // 0: the page may be left
    };
    // An empty size has its own message. Text that is no number gets the same one as a number out
    // of range, and the limits 1 and 999 themselves are accepted.
    for (const Case& c : {Case{"", 42008}, Case{"1000", 42009}, Case{"0.5", 42009},
                          Case{"abc", 42009}, Case{"999", 0}, Case{"1", 0}}) {
        SCOPED_TRACE(c.size);
        tabs->setCurrentIndex(0);
        // After the return to the first page, so that only messages from the attempt below are
        // counted.
        CMessageBoxScript::Clear();
        size->setEditText(QString::fromUtf8(c.size));
        tabs->setCurrentWidget(sheet->ShapePage());
        if (c.message == 0) {
            EXPECT_EQ(tabs->currentWidget(), sheet->ShapePage());
            EXPECT_TRUE(CMessageBoxScript::History().empty());
            continue;
        }
        // The tab control has to be back on the text page, whatever page was asked for.
        EXPECT_EQ(tabs->currentWidget(), sheet->TextPage());
        // Exactly one message: the way back to the page is a change of tab too, and must not bring
        // up a second.
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        if (c.message == 42009)
            EXPECT_TRUE(
                CMessageBoxScript::History().back().text.contains(QStringLiteral("1 ～999")));
        else
            EXPECT_EQ(CMessageBoxScript::History().back().text,
                      QString::fromUtf8(ResStringUtf8(42008)));
    }
    // A valid size again, as the text page is left once more further down.
    size->setEditText(QStringLiteral("20"));

    // The 3D page, with 3D on: a depth out of range is refused, silently; switching away
    // keeps the last good depth (the box drops the text it could not take).
    tabs->setCurrentWidget(sheet->ExtrudePage());
    CArt3DPage* page = sheet->ExtrudePage();
    page->OnRadio()->click();
    // The bad values go into the line edit inside the spin box, because setValue would pull them
    // into the allowed range and there would be nothing to refuse.
    auto* depthText = page->DepthBox()->findChild<QLineEdit*>();
    ASSERT_NE(depthText, nullptr);
    CMessageBoxScript::Clear();
    for (const char* bad : {"5.0", "", "250"}) {
        depthText->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(page->CanLeave()) << bad;
    }
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    tabs->setCurrentIndex(0);
    // 50 is the depth from before the bad texts, none of which got into the settings.
    EXPECT_EQ(double(sheet->Settings().depthMm), 50.0);
    tabs->setCurrentWidget(page);
    EXPECT_TRUE(page->CanLeave());
    // 3D off: nothing to check.
    page->OffRadio()->click();
    // The same text was refused above with 3D on.
    depthText->setText(QStringLiteral("5.0"));
    EXPECT_TRUE(page->CanLeave());
}

// The text box asks for full-width hiragana while it has the focus; leaving it gives the user's
// input state back through the sheet.
TEST(ArtSheetIme, TheTextBoxSwitchesTheInputMethodWhileFocused)
{
    FakeIme ime;
    // The backend is shared by the whole program and points to a local object. The inner block
    // destroys the sheet while the fake is still set, so whatever it does on closing reaches the
    // fake, and the backend is taken away afterwards.
    CImeHelper::SetBackend(&ime);
    {
        CArtSheet sheet;
        sheet.resize(420, 520);
        sheet.show();
        sheet.activateWindow();
        // Without an active window the click below would not give the box the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        QWidget* text = sheet.TextPage()->TextEdit();
        QWidget* size = sheet.TextPage()->SizeCombo();
        const FakeIme::State user{0, IME_CMODE_ROMAN, 0};
        // Open, the opposite of the user's state, so that the closed state found on the sheet
        // later must have been put there and cannot be what it started with.
        ime.contexts[&sheet] = FakeIme::State{1, 0, 0};
        ime.contexts[text] = user;

        QTest::mouseClick(text, Qt::LeftButton);
        ASSERT_TRUE(text->hasFocus());
        EXPECT_EQ(ime.contexts[text].open, 1);
        // The user's romaji bit stays, and the bits for hiragana and full width are added to it.
        EXPECT_EQ(ime.contexts[text].conversion,
                  IME_CMODE_ROMAN | IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE);
        QTest::mouseClick(size, Qt::LeftButton);
        EXPECT_FALSE(text->hasFocus());
        // Looked up under the sheet, not the box: the user's state comes back on the sheet's
        // context.
        EXPECT_EQ(ime.contexts[&sheet].open, user.open);
        EXPECT_EQ(ime.contexts[&sheet].conversion, user.conversion);
    }
    CImeHelper::SetBackend(nullptr);
    // Every input context that was taken from the backend has been given back.
    EXPECT_EQ(ime.outstanding, 0);
}

// A panel that puts another sheet in the art text's place while its text box has the focus: the
// box's focus-out still finds the sheet whole, the window's shortcuts come back and the user's
// input state is given back.
TEST(ArtSheetIme, ASheetClosedWhileItsTextBoxHasTheFocusEndsTheTyping)
{
    struct Site : PanelRecordingSite {
        // Keeps the values in order: 1 when typing begins and the window's shortcuts step aside, 0
        // when they come back.
        void SelectAccelTable(int typing) override { tables.push_back(typing); }
        std::vector<int> tables;
    } site;
    FakeIme ime;
    CImeHelper::SetBackend(&ime);
    {
        QWidget panel;
        panel.resize(460, 560);
        // The panel owns the sheet as its child. Deleting the sheet by hand takes it out of the
        // panel's children, so the panel does not delete it again.
        auto* sheet = new CArtSheet(nullptr, &panel);
        sheet->SetSite(&site);
        panel.show();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        QWidget* text = sheet->TextPage()->TextEdit();
        const FakeIme::State user{0, IME_CMODE_ROMAN, 0};
        // After the delete this pointer serves only as the key under which the fake keeps the
        // sheet's state; it is never followed.
        QWidget* const window = sheet;
        ime.contexts[window] = FakeIme::State{1, 0, 0};
        ime.contexts[text] = user;

        QTest::mouseClick(text, Qt::LeftButton);
        ASSERT_TRUE(text->hasFocus());
        ASSERT_FALSE(site.tables.empty());
        EXPECT_EQ(site.tables.back(), 1);
        // The box still has the focus here, so its focus-out runs in the course of the destruction
        // and has to reach the site and the input method through the sheet.
        delete sheet;
        ASSERT_FALSE(site.tables.empty());
        // The last call must be the 0 that ends the typing; a 1 here would mean that the window's
        // shortcuts stay off after the sheet is gone.
        EXPECT_EQ(site.tables.back(), 0);
        EXPECT_EQ(ime.contexts[window].open, user.open);
        EXPECT_EQ(ime.contexts[window].conversion, user.conversion);
    }
    CImeHelper::SetBackend(nullptr);
    EXPECT_EQ(ime.outstanding, 0);
}
