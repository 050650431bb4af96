// The text panel and its sheet on flow-in frames: defaults, loading one frame and several with
// different styles, each control's change reaching exactly its bytes of the frame's stored
// style as one undo step, the change codes, the layout page's options by field, typing and
// inserting a text, and faces the machine does not have.
#include "../TestFolders.h"

#include "sheets/CBitmapButtonEx.h"
#include "sheets/CColorButton.h"
#include "sheets/CColorSampleStrip.h"
#include "sheets/CFontNameComboBox.h"
#include "sheets/CGradientDetailDialog.h"
#include "sheets/CGradientPicker.h"
#include "sheets/CGradientStyleGrid.h"
#include "sheets/CPaintStyleComboBox.h"
#include "sheets/CTextDecoPage.h"
#include "sheets/CTextFramePage.h"
#include "sheets/CTextShadowPage.h"
#include "sheets/CTextSheet.h"
#include "sheets/CTextStylePage.h"
#include "sheets/CViewText.h"

#include "SnapshotSite.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/CArchive.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstddef>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Frames keep texts and face names as CP932 bytes, so literals are converted before they are
// stored or compared.
std::string Sjis(const char* utf8)
{
    return cp932::FromQString(QString::fromUtf8(utf8));
}

// The raw bytes of the whole structure. Comparing these instead of single fields also catches a
// write to a field that the test does not name.
QByteArray StyleBytes(const FrameTextStyle& s)
{
    return QByteArray(reinterpret_cast<const char*>(&s), sizeof s);
}

// The frame's gradient block as the paint style's fields, and back.
PaintStyle GradientOf(const FrameTextStyle& f)
{
    // FrameTextPaint and the part of PaintStyle that begins at gradKind must have the same layout
    // for this copy to be right. A field added or moved in only one of them breaks both helpers.
    // The PaintStyle fields before gradKind keep their initial values.
    PaintStyle g;
    std::memcpy(reinterpret_cast<char*>(&g) + offsetof(PaintStyle, gradKind), &f.paint,
                sizeof f.paint);
    return g;
}

// Copies back exactly the size of the paint block, so the fill kind, the text colour and the rest
// of the frame's style are not touched.
void SetGradient(FrameTextStyle& f, const PaintStyle& g)
{
    std::memcpy(&f.paint, reinterpret_cast<const char*>(&g) + offsetof(PaintStyle, gradKind),
                sizeof f.paint);
}

// A click in the centre of a style cell of the colour page, as shown.
void ClickCell(CTextSheet& s, int cell)
{
    CGradientStyleGrid* grid = s.DecoPage()->GradientControls()->Grid();
    // Cell gives a rectangle within the scrollable contents. The grid area's corner is added and
    // the scroll offset subtracted to get the point in the widget where the cell is now.
    const QPoint at =
        grid->GridArea().topLeft() + grid->Cell(cell).center() - QPoint(0, grid->Offset());
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(grid->ClickAt(at));
}

// The detail dialog run from the colour page, with the dialog's answer given by act.
bool RunTextDetail(CTextSheet& s, const std::function<void(CGradientDetailDialog&)>& act)
{
    // OpenDetail blocks until the dialog closes, so the answer is queued first and runs inside the
    // dialog's own event loop. If some other modal window came up instead, it is closed, as the
    // test would otherwise hang.
    QTimer::singleShot(0, [&] {
        if (auto* dlg = qobject_cast<CGradientDetailDialog*>(QApplication::activeModalWidget()))
            act(*dlg);
        else if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    return s.DecoPage()->OpenDetail();
}

void TypeInRow(CGradientDetailDialog& d, int row, const char* text)
{
    d.RowEdit(row)->setText(text);
    // QLineEdit emits textEdited only for typing by the user, not for setText, so the signal is
    // sent by hand.
    emit d.RowEdit(row)->textEdited(text);
}

// All 32 bytes are cleared first because the tests compare styles byte by byte, and remains of a
// longer name would count as a difference. At most 31 bytes are copied, so the name always ends
// with a zero.
void SetFace(char (&face)[32], const std::string& name)
{
    std::memset(face, 0, sizeof face);
    std::memcpy(face, name.data(), std::min(name.size(), sizeof face - 1));
}

class TextSheetTest : public ::testing::Test {
protected:
    // The first member, so it is set up before the panel is built and removed after the panel is
    // gone.
    ScopedTestFolders folders;
    SnapshotSite site;
    std::unique_ptr<CViewText> panel;
    CTextSheet* sheet = nullptr;
    CTxFrameParts frame{DRect{0, 0, 400, 100}};

    void SetUp() override
    {
        frame.m_strOwnText = "ABC";
        panel = std::make_unique<CViewText>();
        panel->resize(340, 700);
        panel->SetSite(&site);
        panel->OnInitialUpdate();
        panel->show();
        // The sheet belongs to the panel, so this pointer is good only as long as the panel lives.
        sheet = panel->TextSheet();
        // Every page shown once, as a user opening each tab does.
        for (CTxPropertyPage* page : sheet->Pages())
            sheet->TabControl()->setCurrentWidget(page);
        sheet->TabControl()->setCurrentIndex(0);
    }

    // Selects parts the way a document does. The site's list is set first because the call passes
    // only the first part, and the sheet has to get the others from the site. An empty list passes
    // null, which loads the defaults.
    void Select(std::vector<CTxParts*> parts)
    {
        site.selection = parts;
        panel->OnSelectionChanged(parts.empty() ? nullptr : parts.front());
    }
    void ShowPage(CTxPropertyPage* page) { sheet->TabControl()->setCurrentWidget(page); }
};

TEST_F(TextSheetTest, DefaultsAreTheFreshStyleWithTheConfiguredFaceReadEachTime)
{
    // Written before Select, because the configured face is read when the defaults are loaded.
    CProfile::WriteProfileString(QStringLiteral("Config"), QStringLiteral("DefaultFontJpn"),
                                 Sjis("ＭＳ ゴシック"));
    Select({});
    CTxFrameParts fresh(DRect{0, 0, 10, 10});
    std::memset(fresh.m_style.face1, 'x', 31); // every byte the sheet writes is checked
    // Like the face bytes above, a value that must be overwritten: the comparison with a reset
    // style fails if the sheet leaves out the shadow offset.
    fresh.m_style.shadowX = 77;
    sheet->StoreToParts(&fresh);
    FrameTextStyle expected;
    expected.Reset();
    // The configured face goes into both names, as a fresh style uses one face for all characters.
    SetFace(expected.face1, Sjis("ＭＳ ゴシック"));
    SetFace(expected.face2, Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(StyleBytes(fresh.m_style), StyleBytes(expected));
    EXPECT_EQ(fresh.m_strOwnText, "");
    // Defaults: 14 pt, automatic size, the size controls enabled with nothing edited.
    EXPECT_EQ(sheet->StylePage()->SizeEdit()->text(), "14");
    EXPECT_TRUE(sheet->StylePage()->SizeEdit()->isEnabled());
    EXPECT_TRUE(sheet->StylePage()->ModeRadio(0)->isChecked());
    EXPECT_EQ(sheet->StylePage()->Face2Combo()->currentIndex(), 0); // the same face

    CProfile::WriteProfileString(QStringLiteral("Config"), QStringLiteral("DefaultFontJpn"),
                                 Sjis("ＭＳ 明朝"));
    // Selecting nothing again is what reads the changed setting. A face remembered from the first
    // time would still be there in the check below.
    Select({});
    sheet->StoreToParts(&fresh);
    EXPECT_EQ(std::string(fresh.m_style.face1), Sjis("ＭＳ 明朝"));
    EXPECT_TRUE(site.calls.empty()); // nothing edited: nothing applied
}

TEST_F(TextSheetTest, LoadingOneFrameShowsItsStyle)
{
    FrameTextStyle& s = frame.m_style;
    s.sizeMode = FrameTextStyle::kSetSize;
    // Sizes are in tenths of a point, so 105 is shown as 10.5.
    s.fontSize = 105;
    // The bits of a face style are 1 for bold, 2 for italic and 4 for underline. This face is bold
    // and underlined, so its italic box must stay clear.
    s.face1Style = 1 | 4;
    s.singleUsesFace1 = 0;
    SetFace(s.face2, "DejaVu Sans");
    s.face2Style = 2;
    s.horizontal = 0;
    s.alignment = 3;
    s.linePosition = 2;
    s.charSpacing = -20;
    s.shadow = 1;
    s.shadowX = -15;
    s.shadowFill.kind = 2;
    s.fill.kind = 2; // a pattern fill shows its controls, no visible radio chosen
    Select({&frame});

    CTextStylePage* style = sheet->StylePage();
    EXPECT_TRUE(style->ModeRadio(2)->isChecked());
    EXPECT_EQ(style->SizeEdit()->text(), "10.5");
    EXPECT_TRUE(style->SizeEdit()->isEnabled());
    EXPECT_TRUE(style->Bold1()->isChecked());
    EXPECT_FALSE(style->Italic1()->isChecked());
    EXPECT_TRUE(style->Underline()->isChecked());
    EXPECT_TRUE(style->Italic2()->isChecked());
    EXPECT_TRUE(style->Bold2()->isEnabled());
    EXPECT_EQ(style->Face2Combo()->currentText(), "DejaVu Sans");
    EXPECT_EQ(panel->TextEdit()->toPlainText(), "ABC");

    CTextFramePage* layout = sheet->FramePage();
    EXPECT_TRUE(layout->DirectionRadio(1)->isChecked());
    EXPECT_TRUE(layout->AlignRadio(3)->isChecked());
    // The radio index is not the stored value here: a line position of 2 belongs to radio 0, the
    // lines at the top.
    EXPECT_TRUE(layout->LineRadio(0)->isChecked());
    EXPECT_EQ(layout->CharSpacing()->value(), -20);
    EXPECT_FALSE(layout->CharSpacing()->isEnabled()); // justified lines have no spacing

    CTextShadowPage* shadow = sheet->ShadowPage();
    EXPECT_TRUE(shadow->OnBox()->isChecked());
    // Offsets are in tenths as well: -15 is shown as -1.5.
    EXPECT_EQ(shadow->OffsetBox(0)->text(), "-1.5");
    // The slider counts from 0 with its middle at 200, so an offset of -15 stands at 185.
    EXPECT_EQ(shadow->Slider(0)->value(), 185);
    // The fill kinds begin at 1 and the radios at 0, so kind 2 is radio 1.
    EXPECT_TRUE(shadow->KindRadio(1)->isChecked());

    CTextDecoPage* deco = sheet->DecoPage();
    // isVisible is true only for a control on the tab in front, so the page is brought up first.
    ShowPage(deco);
    EXPECT_TRUE(deco->PatternCombo()->isVisible());
    for (int i : {0, 2})
        EXPECT_FALSE(deco->KindRadio(i)->isChecked());

    // With a frame edited in automatic size the size controls are off and show no choice.
    frame.m_style.sizeMode = FrameTextStyle::kAuto;
    frame.m_style.fontSize = 140;
    // The style was changed behind the sheet's back, so the frame is selected again to load it.
    Select({&frame});
    EXPECT_FALSE(style->SizeEdit()->isEnabled());
    EXPECT_FALSE(style->SizeList()->isEnabled());
    EXPECT_TRUE(style->SizeList()->selectedItems().isEmpty());
    // Equal faces show the same-face entry even with the flag clear.
    frame.m_style.singleUsesFace1 = 0;
    std::memcpy(frame.m_style.face2, frame.m_style.face1, 32);
    Select({&frame});
    EXPECT_EQ(style->Face2Combo()->currentIndex(), 0);
}

// One control change: the page it is on, the frame before, what the user does, what it changes
// in the stored style, the code the document gets.
struct ControlCase {
    const char* name;
    // Index into the sheet's Pages: 0 is the style page, 1 the layout, 2 the colour and 3 the
    // shadow page.
    int page;
    // Runs on a fresh frame before it is selected, so it counts as the frame's original state and
    // appears in the snapshot.
    std::function<void(FrameTextStyle&)> prepare;
    std::function<void(CTextSheet&)> act;
    // Applied to a copy of the prepared style. It must name every field the control may change,
    // because all other bytes are expected to stay the same.
    std::function<void(FrameTextStyle&)> expect;
    // The mode that UpdateParts receives. In these cases, changes of size or size mode send 1 or 2
    // and all others send 0.
    int code;
};

TEST_F(TextSheetTest, EachControlChangesExactlyItsBytesAsOneUndoStep)
{
    const std::string gothic = Sjis("ＭＳ ゴシック");
    auto none = [](FrameTextStyle&) {};
    auto given = [](FrameTextStyle& f) { f.sizeMode = 2; };
    auto gradient = [](FrameTextStyle& f) {
        f.fill.kind = 3;
        f.paint.raster = 64; // no page edits the raster
    };
    const std::vector<ControlCase> cases{
        {"automatic to given size", 0, none,
         [](CTextSheet& s) { s.StylePage()->ModeRadio(2)->click(); },
         [](FrameTextStyle& f) { f.sizeMode = 2; }, 1},
        {"fit to frame", 0, none, [](CTextSheet& s) { s.StylePage()->ModeRadio(1)->click(); },
         [](FrameTextStyle& f) { f.sizeMode = 1; }, 2},
        {"given to automatic", 0, given,
         [](CTextSheet& s) { s.StylePage()->ModeRadio(0)->click(); },
         [](FrameTextStyle& f) { f.sizeMode = 0; }, 2},
        {"size from the list", 0, given,
         [](CTextSheet& s) { s.StylePage()->OnSizeListChosen(16); }, // "36"
         [](FrameTextStyle& f) { f.fontSize = 360; }, 1},
        {"size typed", 0, given,
         [](CTextSheet& s) {
             QLineEdit* e = s.StylePage()->SizeEdit();
             e->setText("10.5");
             // Setting the text from code does not count as typing, so the handler is called
             // directly.
             s.StylePage()->OnSizeTyped();
         },
         [](FrameTextStyle& f) { f.fontSize = 105; }, 1},
        {"underline on both", 0, none, [](CTextSheet& s) { s.StylePage()->Underline()->click(); },
         [](FrameTextStyle& f) {
             // The underline has one box for both faces, so the bit goes into both styles.
             f.face1Style |= 4;
             f.face2Style |= 4;
         },
         0},
        {"Japanese bold follows into the same face", 0, none,
         [](CTextSheet& s) { s.StylePage()->Bold1()->click(); },
         [](FrameTextStyle& f) {
             // While the second face follows the first, its style follows too. The next case, with
             // separate faces, changes only the first.
             f.face1Style |= 1;
             f.face2Style |= 1;
         },
         0},
        {"Japanese italic of separate faces", 0,
         [](FrameTextStyle& f) {
             f.singleUsesFace1 = 0;
             SetFace(f.face2, "DejaVu Sans");
         },
         [](CTextSheet& s) { s.StylePage()->Italic1()->click(); },
         [](FrameTextStyle& f) { f.face1Style |= 2; }, 0},
        {"alphanumeric bold", 0,
         [](FrameTextStyle& f) {
             f.singleUsesFace1 = 0;
             SetFace(f.face2, "DejaVu Sans");
         },
         [](CTextSheet& s) { s.StylePage()->Bold2()->click(); },
         [](FrameTextStyle& f) { f.face2Style |= 1; }, 0},
        {"Japanese face", 0, none,
         [&](CTextSheet& s) {
             CFontNameComboBox* c = s.StylePage()->Face1Combo();
             s.StylePage()->OnFace1Chosen(c->FindFace(gothic));
         },
         [&](FrameTextStyle& f) {
             // The new face is written to both names, because singleUsesFace1 is still set in a
             // fresh style.
             SetFace(f.face1, gothic);
             SetFace(f.face2, gothic);
         },
         0},
        {"alphanumeric face", 0, none,
         [](CTextSheet& s) {
             CFontNameComboBox* c = s.StylePage()->Face2Combo();
             s.StylePage()->OnFace2Chosen(c->FindFace("DejaVu Sans"));
         },
         [](FrameTextStyle& f) {
             SetFace(f.face2, "DejaVu Sans");
             // Choosing a face of its own ends the following, so the flag is cleared together with
             // the change of name.
             f.singleUsesFace1 = 0;
         },
         0},
        {"back to the same face", 0,
         [](FrameTextStyle& f) {
             f.singleUsesFace1 = 0;
             SetFace(f.face2, "DejaVu Sans");
             // Different styles on purpose: going back to the same face must replace the second
             // style, 2, with the first one, 1, and not merge them into 3.
             f.face1Style = 1;
             f.face2Style = 2;
         },
         [](CTextSheet& s) { s.StylePage()->OnFace2Chosen(0); },
         [](FrameTextStyle& f) {
             f.singleUsesFace1 = 1;
             std::memcpy(f.face2, f.face1, 32);
             f.face2Style = 1;
         },
         0},
        {"vertical writing", 1, none,
         [](CTextSheet& s) { s.FramePage()->DirectionRadio(1)->click(); },
         [](FrameTextStyle& f) { f.horizontal = 0; }, 0},
        {"right aligned", 1, none, [](CTextSheet& s) { s.FramePage()->AlignRadio(2)->click(); },
         [](FrameTextStyle& f) { f.alignment = 2; }, 0},
        {"lines at the top", 1, none, [](CTextSheet& s) { s.FramePage()->LineRadio(0)->click(); },
         [](FrameTextStyle& f) { f.linePosition = 2; }, 0},
        {"character spacing", 1, none,
         [](CTextSheet& s) { s.FramePage()->CharSpacing()->setValue(-30); },
         [](FrameTextStyle& f) { f.charSpacing = -30; }, 0},
        {"line spacing", 1, none, [](CTextSheet& s) { s.FramePage()->LineSpacing()->setValue(55); },
         [](FrameTextStyle& f) { f.lineSpacing = 55; }, 0},
        {"text colour", 2, none,
         [](CTextSheet& s) {
             // SetColor only changes what the button shows. The signal is what tells the page that
             // a colour was chosen, and without it nothing would be applied.
             s.DecoPage()->ColorButton()->SetColor(0x0000FF);
             emit s.DecoPage()->ColorButton()->colorChosen(0x0000FF);
         },
         [](FrameTextStyle& f) { f.fill.color = 0x0000FF; }, 0},
        {"gradient fill", 2, none, [](CTextSheet& s) { s.DecoPage()->KindRadio(2)->click(); },
         [](FrameTextStyle& f) { f.fill.kind = 3; }, 0},
        {"gradient reset", 2,
         [](FrameTextStyle& f) {
             f.fill.kind = 3;
             f.paint.color0 = 0x00FF00;
             f.paint.stopCount = 3;
             f.paint.raster = 64;
         },
         [](CTextSheet& s) { s.DecoPage()->OnReset(); },
         [](FrameTextStyle& f) {
             // Reset puts the whole gradient block back to its initial values in one step. Only
             // the raster is carried over, and the fill kind stays a gradient.
             f.paint = FrameTextPaint{};
             f.paint.raster = 64; // no page edits the raster
         },
         0},
        {"gradient style cell", 2, gradient, [](CTextSheet& s) { ClickCell(s, 9); },
         [](FrameTextStyle& f) {
             // Cell 9 stands for a full set of values: kind, rotation, shift, scale and detail.
             // The stops are not part of it, so they are taken over from the frame.
             PaintStyle g = GradientOf(f);
             g.gradKind = 11;
             g.rotation = 180;
             g.shiftX = g.shiftY = 50;
             g.gradScale = 45;
             g.gradDetail = 1;
             SetGradient(f, g);
         },
         0},
        {"colour sample changes only the stops", 2,
         [](FrameTextStyle& f) {
             f.fill.kind = 3;
             // A kind and a zoom that differ from the initial ones, to show that the sample leaves
             // them alone.
             f.paint.gradientKind = 6;
             f.paint.zoom = 50;
         },
         [](CTextSheet& s) {
             ASSERT_TRUE(s.DecoPage()->GradientControls()->Samples()->ClickButton(1));
         },
         [](FrameTextStyle& f) {
             PaintStyle g = GradientOf(f);
             g.stopCount = 4;
             // Four stops spread evenly over 0 to 100 and rounded down.
             const int pos[4] = {0, 33, 66, 100};
             const COLORREF colour[4] = {0xFFE900, 0xFF7F00, 0xFF0000, 0x000000};
             for (int i = 0; i < 4; ++i) {
                 g.stopPos[i] = pos[i];
                 g.stopColor[i] = colour[i];
             }
             SetGradient(f, g);
         },
         0},
        {"detail dialog", 2, gradient,
         [](CTextSheet& s) {
             ASSERT_TRUE(RunTextDetail(s, [](CGradientDetailDialog& d) {
                 // Confirms that row 2 really is the rotation before typing, so a new order of the
                 // rows fails here and not as a puzzling difference in the bytes.
                 ASSERT_EQ(d.RowId(2), CGradientDetailDialog::kRotation);
                 TypeInRow(d, 2, "90");
                 d.accept();
             }));
         },
         [](FrameTextStyle& f) {
             PaintStyle g = GradientOf(f);
             g.rotation = 90;
             SetGradient(f, g);
         },
         0},
        {"shadow on", 3, [](FrameTextStyle& f) { f.shadow = 0; },
         [](CTextSheet& s) { s.ShadowPage()->OnBox()->click(); },
         [](FrameTextStyle& f) { f.shadow = 1; }, 0},
        {"shadow off keeps its offsets", 3, none,
         [](CTextSheet& s) { s.ShadowPage()->OnBox()->click(); },
         [](FrameTextStyle& f) { f.shadow = 0; }, 0},
        {"shadow slider", 3, none, [](CTextSheet& s) { s.ShadowPage()->Slider(0)->setValue(250); },
         [](FrameTextStyle& f) { f.shadowX = 50; }, 0},
        {"shadow offset typed", 3, none,
         [](CTextSheet& s) { s.ShadowPage()->OffsetBox(1)->setValue(-1.3); },
         [](FrameTextStyle& f) { f.shadowY = -13; }, 0},
        {"shadow pattern", 3, none, [](CTextSheet& s) { s.ShadowPage()->KindRadio(1)->click(); },
         [](FrameTextStyle& f) { f.shadowFill.kind = 2; }, 0},
        {"shadow colour leaves the pattern fields", 3,
         [](FrameTextStyle& f) { f.shadowFill.hatchBack = 0x123456; },
         [](CTextSheet& s) {
             s.ShadowPage()->ColorButton()->SetColor(0x808080);
             emit s.ShadowPage()->ColorButton()->colorChosen(0x808080);
         },
         [](FrameTextStyle& f) { f.shadowFill.color = 0x808080; }, 0},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTxFrameParts f(DRect{0, 0, 400, 100});
        f.m_strOwnText = "ABC";
        // Comes before prepare, so a case can still turn the shadow off, as "shadow on" does.
        f.m_style.shadow = 1; // the shadow controls are live
        c.prepare(f.m_style);
        ShowPage(sheet->Pages()[std::size_t(c.page)]);
        Select({&f});
        // Taken after prepare and after loading, right before the control is used: this is what
        // undo has to give back.
        const QByteArray before = StoredBytes(&f);
        FrameTextStyle expected = f.m_style;
        c.expect(expected);
        // Only calls made by the control itself should be counted below.
        site.calls.clear();
        c.act(*sheet);
        // Finds both a missing change and one too many, such as a neighbouring field rewritten
        // with the value shown on the page.
        EXPECT_EQ(StyleBytes(f.m_style), StyleBytes(expected));
        EXPECT_EQ(f.m_strOwnText, "ABC");
        EXPECT_EQ(site.calls,
                  (std::vector<std::string>{"undo", "update" + std::to_string(c.code)}));
        // The snapshot taken before the change gives back the bytes before it exactly.
        ASSERT_EQ(site.snapshot.size(), 1u);
        EXPECT_EQ(site.snapshot[0], before);
    }
}

TEST_F(TextSheetTest, MixedStylesShowNoValueAndKeepEachFramesOwn)
{
    CTxFrameParts other(DRect{0, 0, 200, 100});
    other.m_strOwnText = "XYZ";
    // This frame is bold and the fixture's frame is not, so the bold box has no common value and
    // shows the partial state.
    other.m_style.face1Style = 1;
    other.m_style.face2Style = 1; // the same face: the same style
    SetFace(other.m_style.face1, Sjis("ＭＳ ゴシック"));
    SetFace(other.m_style.face2, Sjis("ＭＳ ゴシック"));
    // A difference on a page that this test does not touch. It must survive the underline being
    // applied to both frames.
    other.m_style.shadowX = 20;
    Select({&frame, &other});
    ASSERT_EQ(sheet->EditedParts().size(), 2u);
    CTextStylePage* style = sheet->StylePage();
    EXPECT_EQ(style->Bold1()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(style->Face1Combo()->currentIndex(), -1);
    EXPECT_EQ(panel->TextEdit()->toPlainText(), ""); // the texts differ

    // Each frame gets its own expected style, made from its own start. Bold, faces and offsets
    // therefore have to stay different after the click.
    const FrameTextStyle a0 = frame.m_style, b0 = other.m_style;
    style->Underline()->click();
    FrameTextStyle a1 = a0, b1 = b0;
    for (FrameTextStyle* s : {&a1, &b1}) {
        s->face1Style |= 4;
        s->face2Style |= 4;
    }
    EXPECT_EQ(StyleBytes(frame.m_style), StyleBytes(a1));
    EXPECT_EQ(StyleBytes(other.m_style), StyleBytes(b1));
    EXPECT_EQ(frame.m_strOwnText, "ABC");
    EXPECT_EQ(other.m_strOwnText, "XYZ");
    EXPECT_EQ(site.calls, (std::vector<std::string>{"undo", "update0", "update0"}));
}

TEST_F(TextSheetTest, GradientChoicesOnSeveralFramesSetOnlyTheChosenParts)
{
    CTxFrameParts other(DRect{0, 0, 200, 100});
    other.m_strOwnText = "XYZ";
    // Both frames need a gradient fill, otherwise the page would have no common kind to show and
    // Kind() would not be 3.
    for (FrameTextStyle* s : {&frame.m_style, &other.m_style})
        s->fill.kind = 3;
    PaintStyle g = GradientOf(other.m_style);
    // Kind, rotation, shift and stops are set on this frame only, so almost every gradient control
    // starts without a common value.
    g.gradKind = 2;
    g.rotation = 135;
    g.shiftX = g.shiftY = 0;
    g.stopCount = 3;
    g.stopPos[1] = 50;
    g.stopPos[2] = 100;
    g.stopColor[0] = 0x0000FF;
    g.stopColor[1] = 0x00FF00;
    g.stopColor[2] = 0xFF0000;
    g.raster = 64;
    SetGradient(other.m_style, g);
    CTextDecoPage* deco = sheet->DecoPage();
    ShowPage(deco);
    Select({&frame, &other});
    ASSERT_EQ(deco->Kind(), 3);

    // Each step is one undo step whose snapshot holds both frames as they were.
    auto step = [&](const char* name, const std::function<void()>& act,
                    const std::function<void(PaintStyle&)>& change) {
        SCOPED_TRACE(name);
        // The stored bytes are taken anew for each step, because the steps build on each other and
        // undo goes back only one of them.
        const QByteArray before[2] = {StoredBytes(&frame), StoredBytes(&other)};
        FrameTextStyle expected[2] = {frame.m_style, other.m_style};
        for (FrameTextStyle& e : expected) {
            // The change is applied to each frame's own gradient. Fields that it leaves out keep
            // their different values, and the comparison checks that they do.
            PaintStyle eg = GradientOf(e);
            change(eg);
            SetGradient(e, eg);
        }
        site.calls.clear();
        act();
        EXPECT_EQ(StyleBytes(frame.m_style), StyleBytes(expected[0]));
        EXPECT_EQ(StyleBytes(other.m_style), StyleBytes(expected[1]));
        EXPECT_EQ(site.calls, (std::vector<std::string>{"undo", "update0", "update0"}));
        ASSERT_EQ(site.snapshot.size(), 2u);
        EXPECT_EQ(site.snapshot[0], before[0]);
        EXPECT_EQ(site.snapshot[1], before[1]);
    };
    // The dialog sets only the value typed; kinds, rotations and stops stay each frame's own.
    step(
        "detail",
        [&] {
            ASSERT_TRUE(RunTextDetail(*sheet, [](CGradientDetailDialog& d) {
                ASSERT_EQ(d.RowId(0), CGradientDetailDialog::kShiftX);
                // Only this row is typed in. The other rows have to come back as unchanged, even
                // where the two frames have different values.
                TypeInRow(d, 0, "30");
                d.accept();
            }));
        },
        [](PaintStyle& e) { e.shiftX = 30; });
    // Cancelled: nothing.
    site.calls.clear();
    // A cancelled dialog makes OpenDetail return false, and even the snapshot must be missing, or
    // undo would gain an empty step.
    EXPECT_FALSE(RunTextDetail(*sheet, [](CGradientDetailDialog& d) {
        TypeInRow(d, 0, "70");
        d.reject();
    }));
    EXPECT_TRUE(site.calls.empty());
    // A style cell sets the style of both and leaves their stops.
    step(
        "style cell", [&] { ClickCell(*sheet, 4); },
        [](PaintStyle& e) {
            e.gradKind = 6;
            e.rotation = 180;
            e.shiftX = e.shiftY = 50;
            e.gradScale = 10;
            e.gradDetail = 50;
        });
    // After the click both frames have the same style, so the grid can mark one cell for the whole
    // selection.
    EXPECT_EQ(deco->GradientControls()->Grid()->SelectedCell(), 4);
    // A colour sample sets the stops of both.
    step(
        "sample", [&] { deco->GradientControls()->Samples()->ClickButton(0); },
        [](PaintStyle& e) {
            e.stopCount = 4;
            const COLORREF colour[4] = {0x0055FF, 0x000099, 0x0000FF, 0x0E0E0E};
            for (int i = 0; i < 4; ++i) {
                // Integer division gives 0, 33, 66 and 100.
                e.stopPos[i] = i == 3 ? 100 : 100 * i / 3;
                e.stopColor[i] = colour[i];
            }
        });
    // Reset: black to white in style 0 for both; each keeps its raster.
    step(
        "reset", [&] { deco->GradientControls()->ResetButton()->click(); },
        [](PaintStyle& e) {
            // Everything in the block apart from the raster has a fixed value after the reset, so
            // this lists the first two stops as well as the style.
            e.gradKind = 0;
            e.rotation = e.shiftX = e.shiftY = 0;
            e.gradScale = e.gradDetail = 0;
            e.stopCount = 2;
            e.stopPos[0] = 0;
            e.stopPos[1] = 100;
            e.stopColor[0] = 0x000000;
            e.stopColor[1] = 0xFFFFFF;
        });
    EXPECT_EQ(deco->GradientControls()->Grid()->SelectedCell(), 0);
    EXPECT_EQ(other.m_style.paint.raster, 64);
    EXPECT_EQ(frame.m_strOwnText, "ABC");
    EXPECT_EQ(other.m_strOwnText, "XYZ");
}

TEST_F(TextSheetTest, TheNumberEditsTurnTheTypingAcceleratorsOnWhileFocused)
{
    struct AccelSite : SnapshotSite {
        // Records each request to change the accelerator table, in order, with 1 for typing and 0
        // for the normal table.
        std::vector<int> tables;
        void SelectAccelTable(int typing) override { tables.push_back(typing); }
    } accel;
    panel->SetSite(&accel);
    const std::vector<QWidget*> edits{
        sheet->StylePage()->SizeEdit(), sheet->FramePage()->CharSpacing(),
        sheet->FramePage()->LineSpacing(), sheet->ShadowPage()->OffsetBox(0),
        sheet->ShadowPage()->OffsetBox(1)};
    for (QWidget* edit : edits) {
        SCOPED_TRACE(edit->objectName().toStdString());
        accel.tables.clear();
        // The events are sent straight to the control, so the test does not need a window that
        // really has the focus.
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &in);
        QApplication::sendEvent(edit, &out);
        EXPECT_EQ(accel.tables, (std::vector<int>{1, 0}));
    }
    // The panel belongs to the fixture and outlives this test body, while accel does not. The old
    // site has to be put back before accel goes out of scope.
    panel->SetSite(&site);
}

TEST(TextSheetRules, ChangeCodesAndFieldKinds)
{
    struct {
        // Mode and size before, mode and size after, and the code. Going to a given size, or
        // changing it there, is 1 (140 to 150 in mode 2). Going to the automatic or the fitted
        // mode is 2. With the mode unchanged, a new size in automatic mode is 0, as the 140 to 90
        // row shows.
        int m0, s0, m1, s1, code;
    } const codes[] = {{0, 140, 2, 140, 1}, {2, 140, 2, 150, 1}, {2, 140, 2, 140, 0},
                       {2, 140, 1, 140, 2}, {1, 140, 0, 140, 2}, {0, 140, 0, 90, 0}};
    for (const auto& c : codes)
        EXPECT_EQ(CTextSheet::ChangeCode(c.m0, c.s0, c.m1, c.s1), c.code)
            << c.m0 << " " << c.s0 << " " << c.m1 << " " << c.s1;
    EXPECT_EQ(CTextSheet::GetFieldKindCode(1, 2), 10); // the person's picture
    EXPECT_EQ(CTextSheet::GetFieldKindCode(1, 0), 2);  // the name
    EXPECT_EQ(CTextSheet::GetFieldKindCode(0, -1), 0); // an own text
    EXPECT_EQ(CTextStylePage::SizeText(140), "14");
    EXPECT_EQ(CTextStylePage::SizeText(105), "10.5");
    // -1 marks a text that is not a size from 1 to 999 points. The highest one, 999, gives 9990
    // tenths.
    for (const char* bad : {"", "abc", "0.5", "1000"})
        EXPECT_EQ(CTextStylePage::ParseSize(bad), -1) << bad;
    EXPECT_EQ(CTextStylePage::ParseSize("999"), 9990);
}

TEST_F(TextSheetTest, LayoutOptionsFollowTheField)
{
    CTextFramePage* page = sheet->FramePage();
    ShowPage(page);
    // An own text: line spacing on, no conversion.
    Select({&frame});
    EXPECT_TRUE(page->LineSpacing()->isEnabled());
    for (QCheckBox* b : {page->NameAuto(), page->FullWidth(), page->KanjiDigits(),
                         page->VerticalOnly(), page->HouseNumbers()})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // A Japanese personal address: full width, then kanji numerals, then one of the two.
    CTxFrameParts address(DRect{0, 0, 400, 100});
    // Group and field together name the card entry that the frame is bound to; this pair has field
    // kind 3. The page chooses its options by that kind, not by the text in the frame.
    address.m_nGroup = 3;
    address.m_nField = 1; // address 1
    Select({&address});
    ASSERT_EQ(sheet->FieldKindCode(), 3);
    EXPECT_FALSE(page->LineSpacing()->isEnabled());
    EXPECT_TRUE(page->FullWidth()->isEnabled());
    // Kanji numerals need full-width text, so this box stays off until the click below.
    EXPECT_FALSE(page->KanjiDigits()->isEnabled());
    page->FullWidth()->click();
    EXPECT_TRUE(page->KanjiDigits()->isEnabled());
    EXPECT_TRUE(page->HouseNumbers()->isEnabled());
    // Writing numerals in kanji only in vertical text makes sense once kanji numerals are on, so
    // this box waits for the later click on KanjiDigits.
    EXPECT_FALSE(page->VerticalOnly()->isEnabled());
    page->HouseNumbers()->click();
    EXPECT_EQ(address.m_style.blockNumbersUpright, 1);
    // The two options exclude each other. The click has to clear the stored flag as well as
    // disable the box, or the frame would keep both.
    page->KanjiDigits()->click(); // clears house numbers
    EXPECT_EQ(address.m_style.kanjiDigits, 1);
    EXPECT_EQ(address.m_style.blockNumbersUpright, 0);
    EXPECT_TRUE(page->VerticalOnly()->isEnabled());
    EXPECT_FALSE(page->HouseNumbers()->isEnabled());
    EXPECT_EQ(address.m_strOwnText, ""); // a bound frame keeps its own text

    // A Japanese name with automatic placement: no justified lines, which fall back to left.
    CTxFrameParts name(DRect{0, 0, 400, 100});
    name.m_nGroup = 1;
    name.m_nField = 0;
    // Justified at first, so that the fall back to left below is a real change.
    name.m_style.alignment = 3;
    Select({&name});
    site.calls.clear();
    page->NameAuto()->click();
    // Only the lowest bit is the switch tested here, so the other bits are masked out.
    EXPECT_EQ(name.m_style.nameAuto & 1, 1);
    EXPECT_EQ(name.m_style.halfToFull, 1); // follows the name box
    EXPECT_EQ(name.m_style.alignment, 0);
    EXPECT_FALSE(page->AlignRadio(3)->isEnabled());
    EXPECT_FALSE(page->CharSpacing()->isEnabled());

    // An English field: nothing to convert. A scaled text: no character spacing.
    CTxFrameParts english(DRect{0, 0, 400, 100});
    english.m_nGroup = 4;
    english.m_nField = 1;
    // A width other than 100 percent is enough to turn the character spacing off.
    english.m_style.widthPercent = 80.0;
    Select({&english});
    EXPECT_FALSE(page->FullWidth()->isEnabled());
    EXPECT_FALSE(page->CharSpacing()->isEnabled());
}

TEST_F(TextSheetTest, TypingEditsTheOwnTextOfAnUnboundFrameOnly)
{
    Select({&frame});
    EXPECT_TRUE(panel->TextEdit()->isEnabled());
    site.calls.clear();
    panel->TextEdit()->setPlainText(QStringLiteral("名刺\n二行"));
    // The line break is stored as CR LF and the characters as CP932.
    EXPECT_EQ(frame.m_strOwnText, Sjis("名刺\r\n二行"));
    EXPECT_EQ(site.calls, (std::vector<std::string>{"undo", "update0"}));

    CTxFrameParts bound(DRect{0, 0, 400, 100});
    bound.m_nGroup = 1;
    bound.m_nField = 0;
    bound.m_strOwnText = "own";
    // The own and the merged text differ, so the edit box shows which of them it took.
    bound.m_strMerged = "merged";
    Select({&bound});
    EXPECT_EQ(panel->TextEdit()->toPlainText(), "merged");
    EXPECT_FALSE(panel->TextEdit()->isEnabled());
    EXPECT_FALSE(panel->InsertButton()->isEnabled());
    // A change of style on a bound frame must not write the shown text back: neither "merged" into
    // the own text nor the other way round.
    sheet->StylePage()->Underline()->click();
    EXPECT_EQ(bound.m_strOwnText, "own");
    EXPECT_EQ(bound.m_strMerged, "merged");
}

TEST_F(TextSheetTest, InsertMakesAFrameOfTheTypedTextSizedToIt)
{
    std::vector<std::unique_ptr<CTxParts>> inserted;
    // The handler takes over the new part, here into a unique_ptr, and returns 1 to accept it. It
    // also selects the part on the site, as a document would after inserting.
    panel->SetInsertHandler([&](CTxParts* p) {
        inserted.emplace_back(p);
        site.selection = {p};
        return 1;
    });
    Select({});
    panel->TextEdit()->setPlainText(QStringLiteral("新しい文字"));
    EXPECT_TRUE(site.calls.empty()); // nothing edited yet
    // Nothing is selected, so the bold goes into the sheet's working values. The check of
    // face1Style below shows that the new frame is made from them.
    sheet->StylePage()->Bold1()->click();
    ASSERT_EQ(panel->OnInsert(), 1);
    ASSERT_EQ(inserted.size(), 1u);
    auto* f = dynamic_cast<CTxFrameParts*>(inserted[0].get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->m_strOwnText, Sjis("新しい文字"));
    EXPECT_EQ(f->m_nGroup, 0);
    EXPECT_EQ(f->m_style.face1Style & 1, 1);
    const DRect box = f->GetPointsBox();
    EXPECT_GT(box.Width(), box.Height()); // five characters in a row
    // The default size is 140 tenths of a point and an inch has 720 of them or 254 tenths of a
    // millimetre, so one line is about 49.4 units high.
    EXPECT_NEAR(box.Height(), 140 * 254.0 / 720.0, 1.0);
    // The sheet now edits the new text: typing goes on into it.
    EXPECT_EQ(sheet->EditedFrame(), f);
    // The frame changes without another Select, so OnInsert itself must have moved the sheet on to
    // the new part.
    panel->TextEdit()->setPlainText(QStringLiteral("新しい文字列"));
    EXPECT_EQ(f->m_strOwnText, Sjis("新しい文字列"));

    // A refused insert leaves nothing behind.
    panel->SetInsertHandler([](CTxParts*) { return 0; });
    EXPECT_EQ(panel->OnInsert(), 0);
}

TEST_F(TextSheetTest, AFaceTheMachineLacksIsKeptShownByNameAndDrawnWithTheFallback)
{
    // The same unknown name goes into both faces, with the flag clear, so each has to be kept for
    // itself.
    SetFace(frame.m_style.face1, "NoSuchFace Pro W9");
    frame.m_style.singleUsesFace1 = 0;
    SetFace(frame.m_style.face2, "NoSuchFace Pro W9");
    Select({&frame});
    CFontNameComboBox* combo = sheet->StylePage()->Face1Combo();
    EXPECT_EQ(combo->FindFace("NoSuchFace Pro W9"), -1);
    EXPECT_EQ(combo->currentIndex(), -1);
    // With no entry to choose, the name appears as the placeholder, so the user still sees which
    // face the text asks for.
    EXPECT_EQ(combo->placeholderText(), "NoSuchFace Pro W9");
    // The face box has no current entry at this point. Applying another control must leave the
    // stored names alone and not write an empty or replaced one.
    sheet->StylePage()->Bold1()->click();
    EXPECT_STREQ(frame.m_style.face1, "NoSuchFace Pro W9");
    EXPECT_STREQ(frame.m_style.face2, "NoSuchFace Pro W9");
    EXPECT_EQ(frame.m_style.face1Style & 1, 1);

    // The frame draws its text with the best installed match.
    QImage image(220, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image, 96);
    dc.SetMapMode(MM_ANISOTROPIC);
    // 254 logical units cover 96 pixels, so a unit is a tenth of a millimetre at 96 dpi. The frame
    // of 400 by 100 takes about 151 by 38 pixels and fits the image.
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(96, 96);
    frame.m_strOwnText = "ABC";
    frame.Draw(&dc, nullptr);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    // The image was filled with white, so dark pixels can only come from the drawing. The limit is
    // low because the fallback face, and with it the exact count, depends on the machine.
    EXPECT_GT(dark, 50);
}

} // namespace
