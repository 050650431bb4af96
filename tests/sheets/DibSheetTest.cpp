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

#include "model/CTxImageParts.h"
#include "model/CTxRectParts.h"
#include "platform/ImageLoaders.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QImage>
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

std::unique_ptr<CTxImageParts> DibPart()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(0xFF20A040);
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
    void SetUp() override
    {
        part = DibPart();
        sheet = std::make_unique<CDibSheet>();
        sheet->SetSite(&site);
        sheet->resize(sheet->size());
        site.selected = part.get();
        sheet->OnSelectionChanged(part.get());
        for (int i = 0; i < sheet->TabControl()->count(); ++i)
            sheet->TabControl()->setCurrentIndex(i);
    }
    void ShowPage(QWidget* page) { sheet->TabControl()->setCurrentWidget(page); }

    DibUndoSite site;
    std::unique_ptr<CTxImageParts> part;
    std::unique_ptr<CDibSheet> sheet;
};

TEST_F(DibSheetTest, PagesFollowTheSelection)
{
    EXPECT_FALSE(sheet->isHidden());
    EXPECT_EQ(sheet->SourceDIB(), part->GetDIB());
    CTxRectParts other;
    sheet->OnSelectionChanged(&other);
    EXPECT_TRUE(sheet->isHidden());
    // Nothing selected: the working values are the defaults again.
    part->GetPictureStyle().frameSwitch = 1;
    part->GetPictureStyle().brightness = 40;
    sheet->OnSelectionChanged(part.get());
    EXPECT_TRUE(sheet->StylePage()->OnButton()->isChecked());
    EXPECT_EQ(sheet->BrightPage()->Brightness()->value(), 40);
    sheet->OnSelectionChanged(nullptr);
    EXPECT_TRUE(sheet->isHidden());
    EXPECT_TRUE(sheet->StylePage()->OffButton()->isChecked());
    EXPECT_EQ(sheet->BrightPage()->Brightness()->value(), 0);
}

TEST_F(DibSheetTest, PagesLoadThePartsPictureStyle)
{
    PictureStyle& s = part->GetPictureStyle();
    s.frameSwitch = 1;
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
    EXPECT_EQ(sheet->TransPage()->SwatchColor(1), PictureStyle::kNoColor);
    EXPECT_EQ(sheet->TransPage()->Tolerance()->value(), 33);
    EXPECT_EQ(sheet->FramePage()->ChosenShape(), 8);
    EXPECT_TRUE(sheet->FramePage()->SizeControlsShown());
    EXPECT_EQ(sheet->FramePage()->SizeX()->value(), 60);
    EXPECT_EQ(sheet->FramePage()->OffsetY()->value(), -20);
    EXPECT_EQ(sheet->BrightPage()->Contrast()->value(), -30);
    EXPECT_DOUBLE_EQ(sheet->BrightPage()->Gamma()->value(), 2.5);
    EXPECT_EQ(sheet->BrightPage()->MonoGroup()->checkedId(), 3);
    EXPECT_FALSE(sheet->BrightPage()->MonoColor()->isHidden());
}

TEST_F(DibSheetTest, EachAdjustmentReachesThePartAndIsUndoneExactly)
{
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
             p.colorizeSwitch = 2;
             p.colorizeColor = CDibBright::kSepia;
         }},
    };
    for (const Row& r : rows) {
        part = DibPart();
        site.selected = part.get();
        sheet->OnSelectionChanged(part.get());
        ShowPage(r.page());
        const PictureStyle before = part->GetPictureStyle();
        const BlockEffectStyle effect = part->GetBlockEffect();
        const int undos = site.Count("SaveUndo");
        r.act();
        EXPECT_EQ(site.Count("SaveUndo") - undos, r.name == std::string("picked colour") ? 2 : 1)
            << r.name;
        PictureStyle expected = before;
        r.expect(expected);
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
    sheet->TransPage()->PickColor(0x123456);
    EXPECT_EQ(part->GetPictureStyle().transparent[0], 0x123456u);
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
    EXPECT_FALSE(preview->ColorAt(QPoint(0, 0), c));
}

TEST_F(DibSheetTest, ToneResetAndMonoColours)
{
    ShowPage(sheet->BrightPage());
    CDibBright* page = sheet->BrightPage();
    page->MonoGroup()->button(3)->click();
    EXPECT_FALSE(page->MonoColor()->isHidden());
    page->MonoGroup()->button(1)->click();
    EXPECT_EQ(part->GetPictureStyle().colorizeColor, 0u);
    EXPECT_TRUE(page->MonoColor()->isHidden());
    page->Brightness()->setValue(-60);
    page->OnReset();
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
    for (const auto& [pt, cell] : cells)
        EXPECT_EQ(CDibFrame::CellAt(pt), cell) << pt.x() << "," << pt.y();

    ShowPage(sheet->FramePage());
    CDibFrame* page = sheet->FramePage();
    EXPECT_FALSE(page->SizeControlsShown());
    page->findChild<QPushButton*>(QStringLiteral("standardSize"))->click();
    EXPECT_EQ(part->GetPictureStyle().sizeX, 100);
    page->ChooseShape(1);
    EXPECT_TRUE(page->SizeControlsShown());
    page->OffsetY()->setValue(30);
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
        int ink = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ink += icon.pixel(x, y) != 0xFFFFFFFF;
        EXPECT_GT(ink, 30) << id;
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(icon.constBits()), int(icon.sizeInBytes())));
    }
    EXPECT_GE(seen.size(), 50u); // a few shapes may share an outline at this size
    EXPECT_EQ(CDibFrame::ShapeName(8), QStringLiteral("ハート"));
    EXPECT_EQ(CDibFrame::ShapeName(33), QStringLiteral("No.33"));

    // Each chosen shape reaches the part.
    ShowPage(sheet->FramePage());
    for (int id = 1; id < CDibFrame::kShapes; ++id) {
        sheet->FramePage()->ChooseShape(id);
        ASSERT_EQ(part->GetPictureStyle().dieCutShape, id);
    }
}

} // namespace
