// The background sheet: its pages load from the card face's background, and each change puts a
// new background on the page as one undo step that leaves everything else untouched.

#include "sheets/CBackGroundColorPage.h"
#include "sheets/CBackGroundGradPage.h"
#include "sheets/CBackGroundSheet.h"
#include "sheets/CBackGroundStylePage.h"
#include "sheets/CGradientStyleGrid.h"
#include "sheets/Palette.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The card face: its background, the undo snapshots taken by each replacement and a switch to
// refuse a replacement.
struct BgFace {
    std::unique_ptr<CTxBackGround> current;
    std::vector<std::unique_ptr<CTxBackGround>> undo;
    bool refuse = false;
    int sets = 0;

    CBackGroundSheet::Host Host()
    {
        CBackGroundSheet::Host h;
        h.getBackGround = [this]() -> CTxParts* { return current.get(); };
        h.setBackGround = [this](CTxParts* p) {
            ++sets;
            if (refuse)
                return 0;
            undo.push_back(std::move(current));
            current.reset(static_cast<CTxBackGround*>(p));
            return 1;
        };
        h.labelRect = [] { return DRect{-455, -275, 455, 275}; };
        return h;
    }
    // Undo of the last replacement.
    void Undo()
    {
        current = std::move(undo.back());
        undo.pop_back();
    }
};

CTxImageItem* BgPicture()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(0xFF336699);
    image.setPixel(0, 0, 0xFF000000);
    CGlobalMem dib = PackedDibFromImage(image);
    auto* item = new CTxImageItem;
    EXPECT_EQ(item->AttachDIB(dib), 1);
    return item;
}

bool SameBackground(CTxBackGround& a, CTxBackGround& b)
{
    return a.GetPaintStyle() == b.GetPaintStyle() && a.GetBlockEffect() == b.GetBlockEffect() &&
        std::memcmp(&a.GetPictureStyle(), &b.GetPictureStyle(), sizeof(PictureStyle)) == 0 &&
        a.GetFitMode() == b.GetFitMode() && a.GetPicture() == b.GetPicture();
}

class BackGroundSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPalette();
        CMessageBoxScript::Clear();
        face.current = std::make_unique<CTxBackGround>();
        face.current->SetArea(DRect{-455, -275, 455, 275});
        face.current->GetPaintStyle().fillKind = 1;
        face.current->GetPaintStyle().color = 0x123456;
    }
    // A sheet shown with every page created.
    void Open()
    {
        sheet = std::make_unique<CBackGroundSheet>(face.Host());
        sheet->show();
        for (int i = 0; i < sheet->TabControl()->count(); ++i)
            sheet->TabControl()->setCurrentIndex(i);
        sheet->OnInitDialog();
    }
    void ShowPage(QWidget* page) { sheet->TabControl()->setCurrentWidget(page); }
    // An exact copy of the face's background before a change, for the undo check.
    std::unique_ptr<CTxBackGround> Snapshot()
    {
        return std::unique_ptr<CTxBackGround>(static_cast<CTxBackGround*>(face.current->Clone(1)));
    }
    void ExpectUndoneExactly(CTxBackGround& before)
    {
        ASSERT_FALSE(face.undo.empty());
        face.Undo();
        EXPECT_TRUE(SameBackground(*face.current, before));
    }

    BgFace face;
    std::unique_ptr<CBackGroundSheet> sheet;
};

TEST_F(BackGroundSheet, PagesLoadTheBackgroundsValues)
{
    // blur width, side bits -> level shown; a wide blur shows strong, never no level at all.
    struct Row {
        int blur;
        int sides;
        int level;
    };
    const Row rows[] = {{0, 0, 0}, {5, 15, 1}, {12, 5, 2}, {15, 15, 3}, {20, 8, 3}, {40, 15, 3}};
    for (const Row& r : rows) {
        BlockEffectStyle e;
        e.blur = r.blur;
        e.options = std::uint16_t(r.sides | 0x30);
        face.current->SetBlockEffect(e);
        face.current->SetFitMode(r.level);
        face.current->GetPictureStyle().lightTone = 3 - r.level;
        face.current->GetPictureStyle().rotation = 30 * r.level;
        Open();
        CBackGroundStylePage* page = sheet->StylePage();
        EXPECT_EQ(page->LevelGroup()->checkedId(), r.level) << r.blur;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(page->Side(i)->isChecked(), bool(r.sides & (1 << i))) << r.blur;
            EXPECT_EQ(page->Side(i)->isEnabled(), r.level > 0);
        }
        EXPECT_EQ(page->FitGroup()->checkedId(), r.level);
        EXPECT_EQ(page->FadeGroup()->checkedId(), 3 - r.level);
        EXPECT_EQ(page->Rotation()->value(), 30 * r.level);
        EXPECT_EQ(sheet->ColorPage()->CurrentColor(), 0x123456u);
    }
    // No picture: the picture controls are off; with one they are on.
    EXPECT_FALSE(sheet->StylePage()->PictureControlsEnabled());
    face.current->AdoptPicture(BgPicture());
    face.current->GetPaintStyle().fillKind = 4;
    sheet->Reload();
    EXPECT_TRUE(sheet->StylePage()->PictureControlsEnabled());
}

TEST_F(BackGroundSheet, ColourPickIsOneUndoStepToASolidFill)
{
    face.current->AdoptPicture(BgPicture());
    face.current->GetPaintStyle().fillKind = 4;
    Open();
    ShowPage(sheet->ColorPage());
    const auto before = Snapshot();
    const int cell = 13;
    sheet->ColorPage()->PickCell(cell);
    EXPECT_EQ(face.sets, 1);
    EXPECT_EQ(sheet->LastApplyResult(), 1);
    // Solid fill of the palette colour; the copy still carries the picture.
    EXPECT_EQ(face.current->GetPaintStyle().fillKind, 1);
    EXPECT_EQ(face.current->GetPaintStyle().color, CurrentPalette()[cell]);
    EXPECT_NE(face.current->GetPicture(), nullptr);
    // Only those two fields differ from before.
    auto expected = Snapshot();
    expected->GetPaintStyle().fillKind = 4;
    expected->GetPaintStyle().color = 0x123456;
    EXPECT_EQ(expected->GetPaintStyle(), before->GetPaintStyle());
    EXPECT_EQ(sheet->ColorPage()->MarkedCell(), cell);
    ExpectUndoneExactly(*before);
}

TEST_F(BackGroundSheet, TheFirstOfTwoEqualPaletteCellsIsMarked)
{
    int cols = 0, rows = 0;
    PaletteEntry* table = GetPalette(cols, rows);
    table[40] = table[7];
    Open();
    ShowPage(sheet->ColorPage());
    sheet->ColorPage()->PickCell(40);
    EXPECT_EQ(sheet->ColorPage()->MarkedCell(), 7);
    // The caption's colour follows darkness.
    EXPECT_FALSE(CBackGroundColorPage::IsDark(0xC8FFFF)); // pale yellow
    EXPECT_TRUE(CBackGroundColorPage::IsDark(0x800000));  // dark blue
    ResetPalette();
}

TEST_F(BackGroundSheet, GradientChoicesMakeAGradientFill)
{
    Open();
    ShowPage(sheet->GradPage());
    const auto before = Snapshot();
    CGradientStyleGrid* grid = sheet->GradPage()->StyleGrid();
    ASSERT_TRUE(grid->ClickAt(grid->Cell(3).center() + QPoint(0, 0) - QPoint(0, grid->Offset())));
    EXPECT_EQ(face.sets, 1);
    EXPECT_EQ(face.current->GetPaintStyle().fillKind, 3);
    EXPECT_EQ(face.current->GetPaintStyle().gradKind, sheet->GradPage()->Gradient().gradKind);
    EXPECT_EQ(face.current->GetPaintStyle().color, 0x123456u); // the fill colour is kept
    ExpectUndoneExactly(*before);

    // Mirroring stops at 0, 30 and 100.
    PaintStyle g;
    g.stopCount = 3;
    g.stopPos[0] = 0, g.stopPos[1] = 30, g.stopPos[2] = 100;
    g.stopColor[0] = 1, g.stopColor[1] = 2, g.stopColor[2] = 3;
    CBackGroundGradPage::MirrorStops(g);
    EXPECT_EQ(std::vector<int>(g.stopPos, g.stopPos + 3), (std::vector<int>{0, 70, 100}));
    EXPECT_EQ(std::vector<COLORREF>(g.stopColor, g.stopColor + 3),
              (std::vector<COLORREF>{3, 2, 1}));

    // The button applies the mirrored stops to the page's background.
    sheet->Reload();
    const PaintStyle was = face.current->GetPaintStyle();
    sheet->GradPage()->findChild<QPushButton*>(QStringLiteral("mirrorStops"))->click();
    EXPECT_EQ(face.sets, 2);
    EXPECT_EQ(face.current->GetPaintStyle().stopColor[0], was.stopColor[was.stopCount - 1]);
}

TEST_F(BackGroundSheet, StylePageStoresBlurFitFadeAndRotation)
{
    Open();
    CBackGroundStylePage* page = sheet->StylePage();
    ShowPage(page);
    const auto before = Snapshot();
    page->LevelGroup()->button(3)->click();
    EXPECT_EQ(face.current->GetBlockEffect().blur, 20);
    EXPECT_EQ(face.current->GetBlockEffect().options & 15, 15); // none -> a level: every side
    ExpectUndoneExactly(*before);
    sheet->Reload();

    page->LevelGroup()->button(2)->click();
    // Unchecking every side warns, and the level stays with no side.
    for (int i = 0; i < 4; ++i)
        page->Side(i)->click();
    EXPECT_EQ(face.current->GetBlockEffect().blur, 10);
    EXPECT_EQ(face.current->GetBlockEffect().options & 15, 0);
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    EXPECT_TRUE(
        CMessageBoxScript::History().back().text.startsWith(QStringLiteral("どの辺も指定しない")));
    page->LevelGroup()->button(0)->click();
    EXPECT_EQ(face.current->GetBlockEffect().blur, 0);

    // Picture controls, with a picture on the page.
    face.current->AdoptPicture(BgPicture());
    face.current->GetPaintStyle().fillKind = 4;
    sheet->Reload();
    for (int fit = 0; fit <= 4; ++fit) {
        page->FitGroup()->button(fit)->click();
        EXPECT_EQ(face.current->GetFitMode(), fit);
    }
    page->FadeGroup()->button(2)->click();
    EXPECT_EQ(face.current->GetPictureStyle().lightTone, 2);
    page->Rotation()->setValue(123);
    EXPECT_EQ(face.current->GetPictureStyle().rotation, 123.0);
    face.current->GetPictureStyle().sizeX = 50;
    face.current->GetPictureStyle().offsetY = 7;
    page->ResetButton()->click();
    EXPECT_EQ(face.current->GetPictureStyle().sizeX, 100);
    EXPECT_EQ(face.current->GetPictureStyle().offsetY, 0);
    EXPECT_EQ(face.current->GetPictureStyle().rotation, 0.0);
    EXPECT_EQ(page->Rotation()->value(), 0);
    // Every change was a step of its own.
    EXPECT_EQ(face.sets, int(face.undo.size()) + 1); // one step undone above
}

TEST_F(BackGroundSheet, ARefusedReplacementLeavesThePageAsItWas)
{
    Open();
    ShowPage(sheet->ColorPage());
    face.refuse = true;
    const auto before = Snapshot();
    sheet->ColorPage()->PickCell(5);
    EXPECT_EQ(sheet->LastApplyResult(), 0);
    EXPECT_TRUE(SameBackground(*face.current, *before));
    EXPECT_TRUE(face.undo.empty());
}

TEST_F(BackGroundSheet, APageWithoutBackgroundGetsANewOne)
{
    face.current.reset();
    Open();
    ShowPage(sheet->ColorPage());
    sheet->ColorPage()->PickCell(2);
    ASSERT_TRUE(face.current);
    EXPECT_EQ(face.current->GetPaintStyle().fillKind, 1);
    EXPECT_EQ(face.current->GetPaintStyle().color, CurrentPalette()[2]);
    EXPECT_EQ(face.current->GetRect().Width(), 910);
}

} // namespace
