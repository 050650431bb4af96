// The image sheet: its pages appear with a picture part, load its picture style, and each
// adjustment reaches the part's picture style as one undo step that changes nothing else.

#include "PanelSiteFake.h"

#include "sheets/CBlockEffectPage.h"
#include "sheets/CColorButton.h"
#include "sheets/CDibBright.h"
#include "sheets/CDibFrame.h"
#include "sheets/CDibPreview.h"
#include "sheets/CDibSheet.h"
#include "sheets/CDibStyle.h"
#include "sheets/CDibTrans.h"

#include "graphics/CDIB.h"
#include "graphics/DieCutShape.h"
#include "model/CTxImageParts.h"
#include "model/CTxRectParts.h"
#include "platform/CDC.h"
#include "platform/ImageLoaders.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QImage>
#include <QMouseEvent>
#include <QPolygon>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// The site's undo snapshot keeps the part's picture style and block effect.
class DibUndoSite : public PanelRecordingSite {
public:
    // The copies show the part as it is at the moment of the call, so they hold the old values
    // only if the sheet saves before it writes. With no picture part selected the cast gives null
    // and the earlier copies stay.
    void SaveUndo() override
    {
        PanelRecordingSite::SaveUndo();
        if (auto* image = dynamic_cast<CTxImageParts*>(selected)) {
            savedStyle = image->GetPictureStyle();
            savedEffect = image->GetBlockEffect();
        }
    }
    PictureStyle savedStyle;
    BlockEffectStyle savedEffect;
};

std::unique_ptr<CTxImageParts> DibPart(int w = 40, int h = 20)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(0xFF20A040);
    // The single red pixel marks the top left corner for the colour picking tests. As a COLORREF,
    // with red in the low byte, it reads 0x0000FF.
    image.setPixel(0, 0, 0xFFFF0000);
    auto part = std::make_unique<CTxImageParts>();
    part->SetRect(DRect{0, 0, 200, 100});
    CGlobalMem dib = PackedDibFromImage(image);
    EXPECT_EQ(part->AttachDIB(dib), 1);
    part->SetPath("ILLUST\\tree.bmp");
    return part;
}

class DibSheetTest : public ::testing::Test {
protected:
    // The site and its selected part are in place before OnSelectionChanged, because the sheet
    // loads its pages from the part during that call.
    void SetUp() override
    {
        part = DibPart();
        sheet = std::make_unique<CDibSheet>();
        sheet->SetSite(&site);
        sheet->resize(sheet->size());
        site.selected = part.get();
        sheet->OnSelectionChanged(part.get());
        // Each page comes to the front once and the last one stays there; a test that works on a
        // page calls ShowPage first.
        for (int i = 0; i < sheet->TabControl()->count(); ++i)
            sheet->TabControl()->setCurrentIndex(i);
    }
    void ShowPage(QWidget* page) { sheet->TabControl()->setCurrentWidget(page); }

    // Members are destroyed in reverse order, so the sheet goes first, while the part and the site
    // it was given still exist.
    DibUndoSite site;
    std::unique_ptr<CTxImageParts> part;
    std::unique_ptr<CDibSheet> sheet;
};

TEST_F(DibSheetTest, PagesFollowTheSelection)
{
    EXPECT_FALSE(sheet->isHidden());
    EXPECT_EQ(sheet->SourceDIB(), part->GetDIB());
    // A part of another kind hides the sheet even though something is selected.
    CTxRectParts other;
    sheet->OnSelectionChanged(&other);
    EXPECT_TRUE(sheet->isHidden());
    // Nothing selected: the working values are the defaults again.
    part->GetPictureStyle().frameSwitch = 1;
    part->GetPictureStyle().brightness = 40;
    // Writing to the part's style does not update the pages by itself; they load it again when the
    // selection is announced.
    sheet->OnSelectionChanged(part.get());
    EXPECT_TRUE(sheet->StylePage()->OnButton()->isChecked());
    EXPECT_EQ(sheet->BrightPage()->Brightness()->value(), 40);
    sheet->OnSelectionChanged(nullptr);
    EXPECT_TRUE(sheet->isHidden());
    // The part still has the frame on and brightness 40, so these values show that the pages went
    // back to defaults and did not keep the last part's.
    EXPECT_TRUE(sheet->StylePage()->OffButton()->isChecked());
    EXPECT_EQ(sheet->BrightPage()->Brightness()->value(), 0);
}

TEST_F(DibSheetTest, PagesLoadThePartsPictureStyle)
{
    // This is a reference into the part, so each assignment changes the part's own style. The
    // values differ from the defaults, so a control that was not loaded would show up.
    PictureStyle& s = part->GetPictureStyle();
    s.frameSwitch = 1;
    // Colours are COLORREFs with red in the low byte, so 0x0000FF is red.
    s.frameColor = 0x0000FF;
    s.frameWidth = 7;
    s.transparentSwitch = 1;
    s.transparent[2] = 0x00FF00;
    s.tolerance = 33;
    s.dieCutShape = 8;
    s.sizeX = 60;
    s.offsetY = -20;
    s.contrast = -30;
    s.gamma = 2.5;
    s.colorizeSwitch = 3;
    s.colorizeColor = 0x112233;
    sheet->OnSelectionChanged(part.get());
    EXPECT_TRUE(sheet->StylePage()->DetailsShown());
    EXPECT_EQ(sheet->StylePage()->ColorButton()->Color(), 0x0000FFu);
    EXPECT_EQ(sheet->StylePage()->Width()->value(), 7);
    EXPECT_TRUE(sheet->TransPage()->ColorsShown());
    EXPECT_EQ(sheet->TransPage()->SwatchColor(2), 0x00FF00u);
    // Only swatch 2 was given a colour; the others must stay empty and not take over a
    // neighbour's.
    EXPECT_EQ(sheet->TransPage()->SwatchColor(1), PictureStyle::kNoColor);
    EXPECT_EQ(sheet->TransPage()->Tolerance()->value(), 33);
    EXPECT_EQ(sheet->FramePage()->ChosenShape(), 8);
    // The size controls appear because a shape other than 0 is chosen.
    EXPECT_TRUE(sheet->FramePage()->SizeControlsShown());
    EXPECT_EQ(sheet->FramePage()->SizeX()->value(), 60);
    EXPECT_EQ(sheet->FramePage()->OffsetY()->value(), -20);
    EXPECT_EQ(sheet->BrightPage()->Contrast()->value(), -30);
    EXPECT_DOUBLE_EQ(sheet->BrightPage()->Gamma()->value(), 2.5);
    EXPECT_EQ(sheet->BrightPage()->MonoGroup()->checkedId(), 3);
    // Mono mode 3 takes a colour of the user's choice, so its colour button must be visible.
    EXPECT_FALSE(sheet->BrightPage()->MonoColor()->isHidden());
}

TEST_F(DibSheetTest, EachAdjustmentReachesThePartAndIsUndoneExactly)
{
    // A row names the page to bring to the front, the action on it, and the fields that may differ
    // afterwards. The expected style is the old one with expect applied, so a row has to list each
    // field its action touches.
    struct Row {
        const char* name;
        std::function<QWidget*()> page;
        std::function<void()> act;
        std::function<void(PictureStyle&)> expect; // the change on the style before
    };
    CDibSheet* s = sheet.get();
    const Row rows[] = {
        {"frame on", [s] { return s->StylePage(); }, [s] { s->StylePage()->OnButton()->click(); },
         [](PictureStyle& p) { p.frameSwitch = 1; }},
        {"frame width", [s] { return s->StylePage(); },
         [s] { s->StylePage()->Width()->setValue(12); },
         [](PictureStyle& p) { p.frameWidth = 12; }},
        {"transparent on", [s] { return s->TransPage(); },
         [s] { s->TransPage()->OnButton()->click(); },
         [](PictureStyle& p) { p.transparentSwitch = 1; }},
        {"picked colour", [s] { return s->TransPage(); },
         [s] {
             // The swatch is selected first, because PickColor writes to the current swatch.
             s->TransPage()->SelectSwatch(1);
             s->TransPage()->PickColor(0x0000FF);
         },
         [](PictureStyle& p) { p.transparent[1] = 0x0000FF; }},
        {"tolerance", [s] { return s->TransPage(); },
         [s] { s->TransPage()->Tolerance()->setValue(45); },
         [](PictureStyle& p) { p.tolerance = 45; }},
        {"die-cut shape", [s] { return s->FramePage(); }, [s] { s->FramePage()->ChooseShape(8); },
         [](PictureStyle& p) { p.dieCutShape = 8; }},
        {"die-cut offset", [s] { return s->FramePage(); },
         [s] { s->FramePage()->OffsetX()->setValue(-12); },
         [](PictureStyle& p) { p.offsetX = -12; }},
        {"contrast", [s] { return s->BrightPage(); },
         [s] { s->BrightPage()->Contrast()->setValue(25); },
         [](PictureStyle& p) { p.contrast = 25; }},
        {"gamma", [s] { return s->BrightPage(); },
         [s] { s->BrightPage()->Gamma()->setValue(1.75); },
         [](PictureStyle& p) { p.gamma = 1.75; }},
        {"sepia", [s] { return s->BrightPage(); },
         [s] { s->BrightPage()->MonoGroup()->button(2)->click(); },
         [](PictureStyle& p) {
             // Sepia stores a fixed colour besides its mode, so both fields change in one step.
             p.colorizeSwitch = 2;
             p.colorizeColor = CDibBright::kSepia;
         }},
    };
    for (const Row& r : rows) {
        // Every row starts with a fresh part, so changes do not add up. The assignment deletes the
        // old part, so the site and the sheet must be given the new one before anything else uses
        // them.
        part = DibPart();
        site.selected = part.get();
        sheet->OnSelectionChanged(part.get());
        ShowPage(r.page());
        // These are copies; references would change along with the part and make the comparisons
        // below meaningless.
        const PictureStyle before = part->GetPictureStyle();
        const BlockEffectStyle effect = part->GetBlockEffect();
        const int undos = site.Count("SaveUndo");
        r.act();
        // Picking a colour takes two calls and leaves two undo steps. The last snapshot must still
        // equal the style before, so nothing in the style may have changed by the time of the
        // second save.
        EXPECT_EQ(site.Count("SaveUndo") - undos, r.name == std::string("picked colour") ? 2 : 1)
            << r.name;
        PictureStyle expected = before;
        r.expect(expected);
        // Comparing the raw bytes catches a change in any field, including those the row does not
        // name; starting from a copy of the old style keeps the rest identical.
        EXPECT_EQ(std::memcmp(&part->GetPictureStyle(), &expected, sizeof(PictureStyle)), 0)
            << r.name;
        // The undo snapshot was the style before this change.
        EXPECT_EQ(std::memcmp(&site.savedStyle, &before, sizeof(PictureStyle)), 0) << r.name;
        EXPECT_EQ(part->GetBlockEffect(), effect) << r.name;
        // The stored path that finds the picture again is kept.
        EXPECT_EQ(part->GetPath(), "ILLUST\\tree.bmp") << r.name;
    }
}

TEST_F(DibSheetTest, SwatchesClearToWhiteOrNone)
{
    ShowPage(sheet->TransPage());
    sheet->TransPage()->OnButton()->click();
    // No swatch has been selected yet, so the colour goes to swatch 0.
    sheet->TransPage()->PickColor(0x123456);
    EXPECT_EQ(part->GetPictureStyle().transparent[0], 0x123456u);
    // Clearing depends on the swatch: the first falls back to white, while swatch 2 below becomes
    // empty.
    sheet->TransPage()->ClearCurrent();
    EXPECT_EQ(part->GetPictureStyle().transparent[0], 0xFFFFFFu);
    sheet->TransPage()->SelectSwatch(2);
    sheet->TransPage()->PickColor(0x00AA00);
    sheet->TransPage()->ClearCurrent();
    EXPECT_EQ(part->GetPictureStyle().transparent[2], PictureStyle::kNoColor);
    // A click on the preview picks the picture's pixel there.
    CDibPreview* preview = sheet->TransPage()->Preview();
    const QRect r = preview->PictureRect();
    ASSERT_TRUE(r.isValid());
    COLORREF c = 0;
    ASSERT_TRUE(preview->ColorAt(r.topLeft(), c));
    EXPECT_EQ(c, 0x0000FFu); // red pixel at (0, 0)
    // The widget's own corner lies outside the picture, where there is no colour to pick.
    EXPECT_FALSE(preview->ColorAt(QPoint(0, 0), c));
}

TEST_F(DibSheetTest, ToneResetAndMonoColours)
{
    ShowPage(sheet->BrightPage());
    CDibBright* page = sheet->BrightPage();
    page->MonoGroup()->button(3)->click();
    EXPECT_FALSE(page->MonoColor()->isHidden());
    // Mode 1 brings its own colour, 0 for black, so the button for a free colour disappears again.
    page->MonoGroup()->button(1)->click();
    EXPECT_EQ(part->GetPictureStyle().colorizeColor, 0u);
    EXPECT_TRUE(page->MonoColor()->isHidden());
    page->Brightness()->setValue(-60);
    page->OnReset();
    // The reference is taken after the reset and reads the part itself, so it shows that the reset
    // reached the part and not just the controls.
    const PictureStyle& s = part->GetPictureStyle();
    EXPECT_EQ(s.brightness, 0);
    EXPECT_EQ(s.contrast, 0);
    EXPECT_EQ(s.gamma, 1.0);
    EXPECT_EQ(s.colorizeSwitch, 0);
}

TEST_F(DibSheetTest, DieCutGridCellsAndStandardSize)
{
    // Points of the grid -> cell; margins belong to the first column and row.
    const std::pair<QPoint, int> cells[] = {
        {{0, 0}, 0},  {{4, 4}, 0},    {{40, 6}, 1},     {{250, 6}, 7},    {{290, 6}, -1},
        {{6, 40}, 8}, {{6, 215}, 48}, {{215, 215}, 54}, {{250, 215}, -1}, {{6, 250}, -1},
    };
    // Cells are numbered row by row, eight to a row: (215, 215) is row 6, column 6, so 6 * 8 + 6 =
    // 54. The place to its right would be 55, which has no shape, and (6, 250) is below the last
    // row; both give -1.
    for (const auto& [pt, cell] : cells)
        EXPECT_EQ(CDibFrame::CellAt(pt), cell) << pt.x() << "," << pt.y();

    ShowPage(sheet->FramePage());
    CDibFrame* page = sheet->FramePage();
    EXPECT_FALSE(page->SizeControlsShown());
    page->findChild<QPushButton*>(QStringLiteral("standardSize"))->click();
    // The standard size depends on the shape: 100 with none chosen, 75 in both directions once
    // there is one.
    EXPECT_EQ(part->GetPictureStyle().sizeX, 100);
    page->ChooseShape(1);
    EXPECT_TRUE(page->SizeControlsShown());
    page->OffsetY()->setValue(30);
    // The reset also centres the shape again, which takes back the offset of 30 set just before.
    page->ResetSize();
    EXPECT_EQ(part->GetPictureStyle().sizeX, 75);
    EXPECT_EQ(part->GetPictureStyle().sizeY, 75);
    EXPECT_EQ(part->GetPictureStyle().offsetY, 0);
}

TEST_F(DibSheetTest, EveryDieCutShapeHasItsOwnIconAndReachesThePart)
{
    std::set<QByteArray> seen;
    for (int id = 0; id < CDibFrame::kShapes; ++id) {
        const QImage icon = CDibFrame::ShapeIcon(id);
        ASSERT_EQ(icon.size(), QSize(32, 32));
        // Counts the pixels that are not plain white; more than 30 of the 1024 means that
        // something was really drawn.
        int ink = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ink += icon.pixel(x, y) != 0xFFFFFFFF;
        EXPECT_GT(ink, 30) << id;
        // The byte array takes its own copy of the pixels, so the set stays valid after the icon
        // is gone. Identical icons fall together, and the size of the set counts the different
        // ones.
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(icon.constBits()), int(icon.sizeInBytes())));
    }
    EXPECT_GE(seen.size(), 50u); // a few shapes may share an outline at this size
    EXPECT_EQ(CDibFrame::ShapeName(8), QStringLiteral("ハート"));
    // A shape without a name of its own is shown by its number.
    EXPECT_EQ(CDibFrame::ShapeName(33), QStringLiteral("No.33"));

    // Each chosen shape reaches the part.
    ShowPage(sheet->FramePage());
    // Starts at 1 because 0 means no shape, which the part has already; choosing it would prove
    // nothing.
    for (int id = 1; id < CDibFrame::kShapes; ++id) {
        sheet->FramePage()->ChooseShape(id);
        ASSERT_EQ(part->GetPictureStyle().dieCutShape, id);
    }
}

TEST_F(DibSheetTest, LargePicturesArePreviewedAtMost256PixelsOnASide)
{
    const std::pair<QSize, QSize> sizes[] = {{{1024, 512}, {256, 128}},
                                             {{300, 900}, {85, 256}},
                                             {{256, 256}, {256, 256}},
                                             {{40, 20}, {40, 20}}};
    // The longer side is brought down to 256 and the other follows in proportion: 300 x 900 gives
    // 300 * 256 / 900 = 85. Pictures that already fit keep their size and are never enlarged.
    for (const auto& [in, out] : sizes)
        EXPECT_EQ(CDibSheet::PreviewSize(in.width(), in.height()), out) << in.width();
    part = DibPart(1024, 512);
    site.selected = part.get();
    sheet->OnSelectionChanged(part.get());
    // A reduced copy has to be a separate picture, so that the part's own data keeps its full
    // size.
    ASSERT_NE(sheet->PreviewDIB(), sheet->SourceDIB());
    EXPECT_EQ(sheet->PreviewDIB()->GetWidth(), 256);
    EXPECT_EQ(sheet->PreviewDIB()->GetHeight(), 128);
    // Colours are picked from the preview: the red corner pixel is still there.
    ShowPage(sheet->TransPage());
    COLORREF c = 0;
    ASSERT_TRUE(sheet->TransPage()->Preview()->ColorAt(
        sheet->TransPage()->Preview()->PictureRect().topLeft(), c));
    // Each preview pixel stands for 4 x 4 picture pixels, of which one is red here. Pure red shows
    // that a pixel is taken over as it is; an average would give a mixed colour that is not in the
    // picture.
    EXPECT_EQ(c, 0x0000FFu);
    // A small picture is used as it is.
    part = DibPart();
    site.selected = part.get();
    sheet->OnSelectionChanged(part.get());
    EXPECT_EQ(sheet->PreviewDIB(), sheet->SourceDIB());
}

// A mouse event sent to a widget the way the window system delivers it.
void SendMouse(QWidget* w, QEvent::Type type, const QPoint& pt, Qt::MouseButton button)
{
    // Qt reports the buttons still held after the event, so a release carries none while a press
    // or a move includes the button itself.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(pt), w->mapToGlobal(QPointF(pt)), button, held, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and its effect can be checked right after the call.
    QApplication::sendEvent(w, &e);
}

TEST_F(DibSheetTest, DraggingTheDieCutFrameAppliesOnceAtTheRelease)
{
    part = DibPart(400, 200);
    site.selected = part.get();
    sheet->OnSelectionChanged(part.get());
    ShowPage(sheet->FramePage());
    CDibFrame* page = sheet->FramePage();
    page->ChooseShape(1);
    page->ResetSize(); // 75 x 75, centred
    const QRect p = page->Preview()->PictureRect();
    // The steps below count on this width: with more than 100 pixels, a drag of 10 pixels stays
    // well within the free quarter.
    ASSERT_GT(p.width(), 100);
    const PictureStyle before = part->GetPictureStyle();
    // Taken after ChooseShape and ResetSize, which save undo steps of their own.
    const int undos = site.Count("SaveUndo");

    // Move through the preview's own mouse events: the offsets follow, applied on release.
    RECT f = page->ShapeFrame();
    const QPoint mid((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    SendMouse(page->Preview(), QEvent::MouseButtonPress, mid, Qt::LeftButton);
    ASSERT_TRUE(page->Dragging());
    // Offsets are percentages of the picture, so a quarter of the width must be exactly 25; a
    // remainder could round to 24.
    ASSERT_EQ(p.width() % 4, 0); // quarter steps are whole pixels
    SendMouse(page->Preview(), QEvent::MouseMove, mid + QPoint(p.width() / 4, -p.height() / 4),
              Qt::LeftButton);
    // While the button is down the controls follow, but the part is not touched and nothing is
    // saved.
    EXPECT_EQ(site.Count("SaveUndo"), undos);
    EXPECT_EQ(page->OffsetX()->value(), 25);
    EXPECT_EQ(page->OffsetY()->value(), -25);
    // The release is sent at the starting point, yet the offsets stay at 25 and -25: the last move
    // decides, not the place of the release.
    SendMouse(page->Preview(), QEvent::MouseButtonRelease, mid, Qt::LeftButton);
    EXPECT_FALSE(page->Dragging());
    EXPECT_EQ(site.Count("SaveUndo"), undos + 1);
    EXPECT_EQ(part->GetPictureStyle().offsetX, 25);
    EXPECT_EQ(part->GetPictureStyle().offsetY, -25);
    EXPECT_EQ(part->GetPictureStyle().sizeX, 75);
    EXPECT_EQ(std::memcmp(&site.savedStyle, &before, sizeof(PictureStyle)), 0);

    // A move whose centre would leave half the picture stops on that axis.
    f = page->ShapeFrame();
    QPoint at((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    ASSERT_TRUE(page->BeginFrameDrag(at));
    // Each axis is judged by itself. Sideways a whole width more would make 25 + 100 = 125, so x
    // stays at 25; downwards a quarter gives -25 + 25 = 0 and is accepted.
    page->DragFrameTo(at + QPoint(p.width(), p.height() / 4));
    EXPECT_EQ(page->OffsetX()->value(), 25);
    EXPECT_EQ(page->OffsetY()->value(), 0);
    // A right click cancels: frame and values as at the press, nothing applied.
    SendMouse(page->Preview(), QEvent::MouseButtonPress, at, Qt::RightButton);
    EXPECT_FALSE(page->Dragging());
    EXPECT_EQ(page->OffsetY()->value(), -25);
    EXPECT_EQ(site.Count("SaveUndo"), undos + 1);

    // The right edge: followed while the width stays above 9 % and at most 100 %.
    f = page->ShapeFrame();
    const QPoint edge(f.right, (f.top + f.bottom) / 2);
    ASSERT_TRUE(page->BeginFrameDrag(edge));
    // The frame is 75 % of a picture over 100 pixels wide, so at least 25 pixels are free and 10
    // more are accepted in full.
    page->DragFrameTo(edge + QPoint(10, 0));
    const LONG accepted = page->ShapeFrame().right;
    EXPECT_EQ(accepted, f.right + 10);
    // A refused width is not clamped to the limit; the frame keeps the last accepted one.
    page->DragFrameTo(edge + QPoint(p.width(), 0)); // wider than the picture
    EXPECT_EQ(page->ShapeFrame().right, accepted);
    page->DragFrameTo(QPoint(f.left + p.width() * 9 / 100, edge.y())); // 9 % or less
    EXPECT_EQ(page->ShapeFrame().right, accepted);
    EXPECT_EQ(page->ShapeFrame().top, f.top); // a side handle leaves the other axis alone
    page->EndFrameDrag();
    // Two steps in all: the move and this resize. The cancelled drag in between added none.
    EXPECT_EQ(site.Count("SaveUndo"), undos + 2);
    EXPECT_GT(part->GetPictureStyle().sizeX, 75);
    EXPECT_EQ(part->GetPictureStyle().sizeY, 75);
    // Without a shape there is no frame to drag.
    page->ChooseShape(0);
    EXPECT_FALSE(page->BeginFrameDrag(mid));
}

// The picture of a die-cut: a 64 x 64 picture drawn into 128 x 128 pixels over magenta; the
// answer is the mask of the pixels the picture covered.
QImage RenderCut(CDIB& dib, int shape)
{
    QImage image(128, 128, QImage::Format_RGB32);
    // The alpha byte is part of the value, because pixel() on this format answers with an opaque
    // alpha and Covered compares all 32 bits.
    image.fill(0xFFFF00FF);
    CDC dc;
    // The DC draws straight into the local image, so it is released before the image is returned.
    dc.AttachImage(&image);
    // Apart from the shape the style keeps its defaults, so differences between two renders come
    // from the die-cut alone.
    PictureStyle style;
    style.dieCutShape = std::uint16_t(shape);
    dib.DrawTransformed(&dc, RECT{0, 0, 128, 128}, &style, 0, 0.0, FALSE, FALSE, FALSE, -1);
    dc.DeleteDC();
    return image;
}

bool Covered(const QImage& render, int x, int y)
{
    return render.pixel(x, y) != 0xFFFF00FF;
}

TEST(DibDieCutRender, EveryShapeCutsThePictureToItsIconsOutline)
{
    // A picture with no magenta in it, so that every covered pixel shows.
    QImage picture(64, 64, QImage::Format_RGB32);
    // Green is 128 in every pixel while magenta has none, so even blended neighbours cannot be
    // taken for the background. Red and blue run from 0 to 252 and make the pixels differ.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, 128, y * 4));
    auto part = std::make_unique<CTxImageParts>();
    CGlobalMem block = PackedDibFromImage(picture);
    ASSERT_EQ(part->AttachDIB(block), 1);
    // The picture belongs to the part, so this reference is good only while the part lives.
    CDIB& dib = *part->GetDIB();
    // Shape 0 gives the uncut picture. The samples below confirm that it fills the box before the
    // cut ones are compared with it.
    const QImage whole = RenderCut(dib, 0);
    for (int y = 0; y < 128; y += 9)
        for (int x = 0; x < 128; x += 9)
            ASSERT_TRUE(Covered(whole, x, y));

    // Two pixels in from the edge, so that rounding at the border does not decide the answer.
    const QPoint corners[4] = {{2, 2}, {125, 2}, {125, 125}, {2, 125}};
    for (int id = 1; id < CDibFrame::kShapes; ++id) {
        const QImage cut = RenderCut(dib, id);
        // The corners are see-through exactly where the shape's outline leaves them out.
        QPolygon outline;
        for (const POINT& pt :
             diecut::ShapePolygon(RECT{0, 0, 128, 128}, id, 100, 100, 0, 0, 0, 0.0))
            outline << QPoint(pt.x, pt.y);
        ASSERT_GE(outline.size(), 3) << id;
        for (const QPoint& c : corners)
            EXPECT_EQ(Covered(cut, c.x(), c.y()), outline.containsPoint(c, Qt::OddEvenFill))
                << "shape " << id << " corner " << c.x() << "," << c.y();
        // Only a shape that fills its box (the rectangle) leaves the picture whole.
        bool fills = true;
        for (int y = 2; y < 128 && fills; y += 9)
            for (int x = 2; x < 128 && fills; x += 9)
                fills = outline.containsPoint(QPoint(x, y), Qt::OddEvenFill);
        EXPECT_EQ(cut == whole, fills) << "shape " << id;
        // The icon (the outline in a 26-pixel box at 3, 3) and the cut agree nearly everywhere
        // the icon is plainly filled or plainly blank (its outline pixels are left out).
        const QImage icon = CDibFrame::ShapeIcon(id);
        // The fill colour is read from the middle of shape 1's icon, so the test does not depend
        // on a fixed colour value.
        const QRgb fill = CDibFrame::ShapeIcon(1).pixel(16, 16);
        int agree = 0, total = 0;
        // 4 to 27 stays inside the icon's 26-pixel box, which covers 3 to 28.
        for (int iy = 4; iy < 28; ++iy)
            for (int ix = 4; ix < 28; ++ix) {
                const QRgb c = icon.pixel(ix, iy);
                if (c != fill && c != 0xFFFFFFFF)
                    continue;
                const bool inIcon = c == fill;
                // Maps the middle of an icon pixel to the 128-pixel render: 4 gives 1.5 * 128 / 26
                // = 7 and 27 gives 24.5 * 128 / 26 = 120, so the result stays inside the image.
                const int rx = int((ix + 0.5 - 3) * 128 / 26), ry = int((iy + 0.5 - 3) * 128 / 26);
                agree += inIcon == Covered(cut, rx, ry);
                ++total;
            }
        // One icon pixel stands for about five render pixels each way, so a slanted edge can fall
        // on either side; 97 % leaves room for that.
        EXPECT_GE(agree * 100 / total, 97) << "shape " << id << ": " << agree << "/" << total;
    }
}

} // namespace

TEST_F(DibSheetTest, TheTransparencyPreviewShowsTheHatchAroundThePicture)
{
    sheet->OnSelectionChanged(part.get());
    CDibPreview* preview = sheet->TransPage()->Preview();
    // A 40 x 20 picture has the proportion 2 to 1, so a preview of this size leaves room beside it
    // for the hatch.
    preview->resize(278, 120);
    const QImage shot = preview->grab().toImage();
    const QRect picture = preview->PictureRect();
    int black = 0, white = 0;
    for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = 2; x < shot.width() - 2; ++x) {
            // The picture and one pixel around it are left out, so that its own colours and edge
            // do not count as hatch.
            if (picture.adjusted(-1, -1, 1, 1).contains(x, y))
                continue;
            const QColor c = shot.pixelColor(x, y);
            // Lightness runs from 0 to 255. Greys between the two limits count for neither side,
            // so a plain grey ground would fail both checks.
            black += c.lightness() < 40;
            white += c.lightness() > 215;
        }
    EXPECT_GT(black, 200);
    EXPECT_GT(white, 200);
}
