// The background sheet: its pages load from the card face's background, and each change puts a
// new background on the page as one undo step that leaves everything else untouched.

#include "PictureFiles.h"
#include "TestFolders.h"

#include "sheets/CBackGroundColorPage.h"
#include "sheets/CBackGroundGradPage.h"
#include "sheets/CBackGroundSheet.h"
#include "sheets/CBackGroundStylePage.h"
#include "sheets/CColorSampleStrip.h"
#include "sheets/CDibAdjustDialog.h"
#include "sheets/CDibBright.h"
#include "sheets/CDibSheet.h"
#include "sheets/CDibTrans.h"
#include "sheets/CGradientStyleGrid.h"
#include "sheets/CPaintButton.h"
#include "sheets/CTrimmingPreview.h"
#include "sheets/Palette.h"

#include "graphics/CDIB.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "res/PictureMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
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
    DRect label{-455, -275, 455, 275};
    // The settings the sheet asked Photo CD codes for.
    std::vector<std::pair<int, int>> pcdAsked;
    // The messages the sheet showed through its host.
    std::vector<QString> messages;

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
        h.labelRect = [this] { return label; };
        h.photoCdCodes = [this](int size, int color, int& resolution, int& format) {
            pcdAsked.emplace_back(size, color);
            resolution = 100 + size;
            format = 200 + color;
        };
        h.showMessage = [this](const QString& text) { messages.push_back(text); };
        return h;
    }
    // Undo of the last replacement.
    void Undo()
    {
        current = std::move(undo.back());
        undo.pop_back();
    }
};

CTxImageItem* BgPicture(int w = 8, int h = 4)
{
    QImage image(w, h, QImage::Format_RGB32);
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

    // A picture background of w x h pixels placed by trimming.
    void TrimmedPicture(int w, int h)
    {
        face.current->AdoptPicture(BgPicture(w, h));
        face.current->GetPaintStyle().fillKind = 4;
        face.current->SetFitMode(CTxBackGround::kCustom);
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

TEST_F(BackGroundSheet, AChosenFileBecomesAPictureBackgroundWithThePagesValues)
{
    ScopedTestFolders folders;
    const QString file = folders.Path(QStringLiteral("sky.png"));
    QImage sky(30, 20, QImage::Format_RGB32);
    sky.fill(0xFF80C0FF);
    ASSERT_TRUE(sky.save(file));
    // A gradient page with edge blur, a fit mode, a fade level and a trimmed picture style.
    PaintStyle& paint = face.current->GetPaintStyle();
    paint.fillKind = 3;
    paint.gradKind = 2;
    paint.stopCount = 2;
    paint.stopPos[0] = 0, paint.stopPos[1] = 100;
    paint.stopColor[0] = 0x0000FF, paint.stopColor[1] = 0x00FF00;
    BlockEffectStyle e;
    e.blur = 10;
    e.options = 5;
    face.current->SetBlockEffect(e);
    face.current->SetFitMode(CTxBackGround::kStretch);
    face.current->GetPictureStyle().lightTone = 2;
    face.current->GetPictureStyle().sizeX = 40;
    face.current->GetPictureStyle().offsetX = 9;
    Open();
    const auto before = Snapshot();
    ASSERT_EQ(sheet->ApplyFile(file), 1);
    EXPECT_EQ(face.sets, 1);
    CTxBackGround& bg = *face.current;
    ASSERT_NE(bg.GetPicture(), nullptr);
    EXPECT_EQ(bg.GetPicture()->GetDIB()->GetWidth(), 30u);
    EXPECT_EQ(bg.GetPicturePath(), cp932::FromQString(file));
    // The picture is shown, the gradient's values are kept.
    EXPECT_EQ(bg.GetPaintStyle().fillKind, 4);
    EXPECT_EQ(bg.GetPaintStyle().gradKind, 2);
    EXPECT_EQ(bg.GetPaintStyle().stopColor[1], 0x00FF00u);
    // Near-white is see-through, nothing else.
    const PictureStyle& s = bg.GetPictureStyle();
    EXPECT_EQ(s.transparentSwitch, 1);
    EXPECT_EQ(s.transparent[0], 0xFEFEFEu);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(s.transparent[i], PictureStyle::kNoColor);
    EXPECT_EQ(s.tolerance, 0);
    // The style page's values; the new picture is not trimmed.
    EXPECT_EQ(bg.GetBlockEffect().blur, 10);
    EXPECT_EQ(bg.GetBlockEffect().options & 15, 5);
    EXPECT_EQ(bg.GetFitMode(), int(CTxBackGround::kStretch));
    EXPECT_EQ(s.lightTone, 2);
    EXPECT_EQ(s.sizeX, 100);
    EXPECT_EQ(s.offsetX, 0);
    ExpectUndoneExactly(*before);

    // A file that cannot be read is reported and changes nothing; an empty path is ignored.
    sheet->Reload();
    EXPECT_EQ(sheet->ApplyFile(folders.Path(QStringLiteral("missing.png"))), 0);
    EXPECT_EQ(sheet->ApplyFile(QString()), 0);
    EXPECT_EQ(face.sets, 1);
    EXPECT_EQ(face.messages,
              std::vector<QString>{QStringLiteral("missing.png を読み込めません。")});

    // A picture larger than the program takes says so, with the largest size it takes.
    const QString big = folders.Path(QStringLiteral("big.png"));
    {
        QFile out(big);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        ASSERT_TRUE(picturefiles::WritePattern(out, "png", 10001, 10000, true));
    }
    EXPECT_EQ(sheet->ApplyFile(big), 0);
    EXPECT_EQ(face.sets, 1);
    ASSERT_EQ(face.messages.size(), 2u);
    EXPECT_EQ(face.messages[1], PictureTooLargeText());
}

TEST_F(BackGroundSheet, PhotoCdCodesComeFromTheSettingsWithTheirOwnDefaults)
{
    ScopedTestFolders folders;
    Open();
    int resolution = 0, format = 0;
    // Only the last four characters decide.
    for (const char* other : {"a.bmp", "a.pc", "pcd", "a.pcdx"}) {
        sheet->PictureLoadCodes(QString::fromLatin1(other), resolution, format);
        EXPECT_EQ(std::make_pair(resolution, format), std::make_pair(3, 11)) << other;
    }
    EXPECT_TRUE(face.pcdAsked.empty());
    // Missing settings: size 2 and colour 1, never the loaders' defaults 1 and 0; the choice
    // dialog's setting is not consulted.
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdSelect"), 0);
    sheet->PictureLoadCodes(QStringLiteral("/cd/IMG0001.PCD"), resolution, format);
    EXPECT_EQ(std::make_pair(resolution, format), std::make_pair(102, 201));
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdImageSize"), 1);
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdColor"), 0);
    sheet->PictureLoadCodes(QStringLiteral("img.pcd"), resolution, format);
    EXPECT_EQ(std::make_pair(resolution, format), std::make_pair(101, 200));
    EXPECT_EQ(face.pcdAsked.size(), 2u);
}

TEST_F(BackGroundSheet, TrimmingFrameHasTheLabelsProportions)
{
    // A label twice as wide as high over a square picture: the 100 % frame is as wide as the
    // picture and half as high; sizes and offsets place the frame inside it.
    face.label = DRect{-400, -200, 400, 200};
    TrimmedPicture(400, 400);
    face.current->GetPictureStyle().sizeX = 50;
    face.current->GetPictureStyle().sizeY = 50;
    face.current->GetPictureStyle().offsetX = 10;
    Open();
    ShowPage(sheet->StylePage());
    CTrimmingPreview* trim = sheet->StylePage()->Trimming();
    ASSERT_TRUE(trim->IsActive());
    const RECT p = trim->PictureRect(), r0 = trim->BaseRect(), f = trim->Frame();
    EXPECT_EQ(p.right - p.left, p.bottom - p.top);
    EXPECT_EQ(r0.right - r0.left, p.right - p.left);
    EXPECT_EQ(r0.bottom - r0.top, (p.bottom - p.top) / 2);
    EXPECT_EQ(f.right - f.left, (r0.right - r0.left) / 2);
    EXPECT_EQ((f.left + f.right) / 2 - (p.left + p.right) / 2, (p.right - p.left) / 10);
    // Another fit mode, or no picture: no trimming.
    sheet->StylePage()->FitGroup()->button(2)->click();
    EXPECT_FALSE(trim->IsActive());
}

TEST_F(BackGroundSheet, DraggingTheTrimmingFrameIsOneUndoStep)
{
    TrimmedPicture(400, 400);
    Open();
    ShowPage(sheet->StylePage());
    CTrimmingPreview* trim = sheet->StylePage()->Trimming();
    ASSERT_TRUE(trim->IsActive());
    const auto before = Snapshot();
    const RECT f0 = trim->Frame();
    const double aspect = double(f0.right - f0.left) / (f0.bottom - f0.top);

    // The bottom-right handle dragged up and left: top-left corner and proportions kept.
    ASSERT_TRUE(trim->BeginDrag(QPoint(f0.right, f0.bottom)));
    trim->DragTo(QPoint(f0.right - 40, f0.bottom - 5));
    trim->DragTo(QPoint(f0.right - 30, f0.bottom - 10));
    EXPECT_EQ(face.sets, 0); // nothing applied during the drag
    const RECT f1 = trim->Frame();
    EXPECT_EQ(f1.left, f0.left);
    EXPECT_EQ(f1.top, f0.top);
    EXPECT_LT(f1.right, f0.right);
    EXPECT_NEAR(double(f1.right - f1.left) / (f1.bottom - f1.top), aspect, 0.05);
    trim->EndDrag();
    EXPECT_EQ(face.sets, 1);
    const CTrimmingPreview::Values v = trim->GetValues();
    EXPECT_LT(v.sizeX, 100);
    EXPECT_EQ(face.current->GetPictureStyle().sizeX, v.sizeX);
    EXPECT_EQ(face.current->GetPictureStyle().sizeY, v.sizeY);
    EXPECT_LT(face.current->GetPictureStyle().offsetX, 0); // the centre moved left
    ExpectUndoneExactly(*before);

    // Moving the frame shifts its offsets only; a press outside it starts nothing.
    sheet->Reload();
    const RECT g = trim->Frame();
    EXPECT_FALSE(trim->BeginDrag(QPoint(1, 1)));
    const QPoint mid((g.left + g.right) / 2, (g.top + g.bottom) / 2);
    ASSERT_TRUE(trim->BeginDrag(mid));
    trim->DragTo(mid + QPoint(12, 6));
    trim->EndDrag();
    EXPECT_EQ(face.sets, 2);
    EXPECT_EQ(face.current->GetPictureStyle().sizeX, 100);
    EXPECT_GT(face.current->GetPictureStyle().offsetX, 0);
    EXPECT_GT(face.current->GetPictureStyle().offsetY, 0);
    // The reset puts the frame back in the middle at 100 %.
    sheet->StylePage()->ResetButton()->click();
    EXPECT_EQ(face.current->GetPictureStyle().offsetX, 0);
    EXPECT_EQ(trim->GetValues(), CTrimmingPreview::Values{});
}

TEST_F(BackGroundSheet, MovingTheTrimmingFrameThereAndBackLeavesItsValues)
{
    // Sizes whose pixels do not come out even: a move must not let them creep.
    TrimmedPicture(400, 300);
    face.current->GetPictureStyle().sizeX = 70;
    face.current->GetPictureStyle().sizeY = 70;
    Open();
    ShowPage(sheet->StylePage());
    CTrimmingPreview* trim = sheet->StylePage()->Trimming();
    for (const QPoint& step : {QPoint(5, 3), QPoint(-5, -3)}) {
        const RECT f = trim->Frame();
        const QPoint mid((f.left + f.right) / 2, (f.top + f.bottom) / 2);
        ASSERT_TRUE(trim->BeginDrag(mid));
        trim->DragTo(mid + step);
        trim->EndDrag();
    }
    EXPECT_EQ(face.sets, 2);
    const PictureStyle& s = face.current->GetPictureStyle();
    EXPECT_EQ(s.sizeX, 70);
    EXPECT_EQ(s.sizeY, 70);
    EXPECT_EQ(s.offsetX, 0);
    EXPECT_EQ(s.offsetY, 0);
}

TEST_F(BackGroundSheet, PictureAdjustmentDialogChangesThePictureStyleOnOk)
{
    TrimmedPicture(40, 20);
    face.current->GetPictureStyle().sizeX = 70;
    Open();
    ShowPage(sheet->StylePage());
    QPushButton* adjust = sheet->StylePage()->AdjustButton();
    ASSERT_TRUE(adjust->isEnabled());
    const auto before = Snapshot();
    int shown = 0;
    // Cancel: nothing changes.
    CDibAdjustDialog::SetDialogRunner([&](CDibAdjustDialog& dlg) {
        ++shown;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("画質調整"));
        EXPECT_EQ(dlg.Sheet()->Pages().size(), 2u); // 透明 and 明るさ調整
        EXPECT_EQ(dlg.Sheet()->SourceDIB()->GetWidth(), 40u);
        return int(QDialog::Rejected);
    });
    adjust->click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(face.sets, 0);
    // OK after changes on both pages: one step carrying exactly them.
    CDibAdjustDialog::SetDialogRunner([&](CDibAdjustDialog& dlg) {
        dlg.show();
        CDibSheet* s = dlg.Sheet();
        s->TabControl()->setCurrentWidget(s->TransPage());
        s->TransPage()->OnButton()->click();
        s->TransPage()->Tolerance()->setValue(30);
        s->TabControl()->setCurrentWidget(s->BrightPage());
        s->BrightPage()->Brightness()->setValue(-20);
        return int(QDialog::Accepted);
    });
    adjust->click();
    CDibAdjustDialog::SetDialogRunner(nullptr);
    ASSERT_EQ(face.sets, 1);
    PictureStyle expected = before->GetPictureStyle();
    expected.transparentSwitch = 1;
    expected.tolerance = 30;
    expected.brightness = -20;
    EXPECT_EQ(std::memcmp(&face.current->GetPictureStyle(), &expected, sizeof(PictureStyle)), 0);
    EXPECT_NE(face.current->GetPicture(), before->GetPicture()); // a picture of its own
    EXPECT_EQ(face.current->GetPaintStyle(), before->GetPaintStyle());
    ExpectUndoneExactly(*before);
    // Without a picture the button is off.
    face.current->GetPaintStyle().fillKind = 1;
    sheet->Reload();
    EXPECT_FALSE(adjust->isEnabled());
}

} // namespace

TEST_F(BackGroundSheet, TwelvePatternButtonsInRowsOfSix)
{
    Open();
    ShowPage(sheet->GradPage());
    CColorSampleStrip* samples = sheet->GradPage()->Samples();
    ASSERT_EQ(samples->ButtonCount(), 12);
    const int count = samples->SampleCount();
    ASSERT_EQ(count, 126);
    EXPECT_EQ(samples->ScrollMaximum(), (count - 7) / 6);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(samples->Button(i)->isVisible()) << i;
    // The second row starts at the seventh pattern, beside the first.
    EXPECT_EQ(samples->Button(6)->geometry().left(), samples->Button(0)->geometry().left());
    EXPECT_GT(samples->Button(6)->geometry().top(), samples->Button(0)->geometry().top());
    // A pattern near the end brings the last twelve into view.
    ASSERT_TRUE([&] {
        samples->ScrollTo(samples->ScrollMaximum());
        return samples->ClickButton(11);
    }());
    samples->ClearSelection();
    samples->FindCurrentSample();
    EXPECT_EQ(samples->SelectedSample(), 125);
    EXPECT_EQ(samples->FirstShown(), 114);
}
