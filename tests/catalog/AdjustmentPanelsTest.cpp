// The background and image panels host their property sheets under the catalogue: the user
// reaches every background and picture property from the panel.

#include "TestFolders.h"

#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CViewerFilePage.h"
#include "catalog/CViewerThumbPage.h"

#include "sheets/CBackGroundColorPage.h"
#include "sheets/CBackGroundSheet.h"
#include "sheets/CDibSheet.h"
#include "sheets/CDibStyle.h"
#include "sheets/ISheetSite.h"
#include "sheets/Palette.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QImage>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stands in for the editor: it counts the undo and update requests and reports at most one
// selected part. The pointer is borrowed, so the test keeps the part alive while the site may hand
// it out.
class AdjustSite : public ISheetSite {
public:
    void SaveUndo() override { ++undos; }
    // Returns the running count, so the result is nonzero from the first call on.
    int UpdateParts(CTxParts*, int) override { return ++updates; }
    CTxParts* GetSelectedParts() override { return selected; }
    std::vector<CTxParts*> GetSelection() override
    {
        return selected ? std::vector<CTxParts*>{selected} : std::vector<CTxParts*>{};
    }
    CTxParts* selected = nullptr;
    int undos = 0;
    int updates = 0;
};

// Each test in folders of its own: the panels keep the viewer's folders and sizes in the
// profile.
class AdjustmentPanels : public ::testing::Test {
protected:
    // As a fixture member this outlives the locals of the test body, so the panels are destroyed
    // while their folders still exist.
    ScopedTestFolders folders;
};

TEST_F(AdjustmentPanels, BackgroundPanelColourReachesThePage)
{
    // The palette is shared by the whole program; resetting it keeps the colour of cell 20
    // independent of earlier tests.
    ResetPalette();
    // Owns the current background and starts empty, so the first choice has to create one. The
    // callbacks capture it by reference, so it is declared before the panel that uses them.
    std::unique_ptr<CTxParts> background;
    int sets = 0;
    CatalogueTarget t;
    t.getBackGround = [&] { return background.get(); };
    t.setBackGround = [&](CTxParts* p) {
        ++sets;
        // The target takes ownership of the part it is given; the previous background is deleted
        // here, and pointers to it must not be kept.
        background.reset(p);
        return 1;
    };
    t.labelRect = [] { return DRect{-455, -275, 455, 275}; };
    AdjustSite site;
    CBackGroundCataloguePanel panel(t);
    panel.SetSite(&site);
    panel.OnInitialUpdate();
    panel.show();
    CBackGroundSheet* sheet = panel.BackGroundSheet();
    // The background sheet shows without any selected part, unlike the image sheet, which waits
    // for a picture.
    ASSERT_TRUE(sheet->isVisible());
    sheet->TabControl()->setCurrentWidget(sheet->ColorPage());
    sheet->ColorPage()->PickCell(20);
    ASSERT_EQ(sets, 1);
    auto* bg = dynamic_cast<CTxBackGround*>(background.get());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetPaintStyle().fillKind, 1);
    EXPECT_EQ(bg->GetPaintStyle().color, CurrentPalette()[20]);
}

// No site is set and the panel is not shown: the choices reach the background through the target's
// callbacks alone.
TEST_F(AdjustmentPanels, BackgroundPanelChoicesGoThroughTheSheet)
{
    std::unique_ptr<CTxParts> background;
    int sets = 0;
    CatalogueTarget t;
    t.getBackGround = [&] { return background.get(); };
    t.setBackGround = [&](CTxParts* p) {
        ++sets;
        background.reset(p);
        return 1;
    };
    t.labelRect = [] { return DRect{-455, -275, 455, 275}; };
    CBackGroundCataloguePanel panel(t);
    panel.OnInitialUpdate();
    // A picture chosen on the catalogue page: one replacement, its near-white see-through.
    const QString file = folders.Path(QStringLiteral("leaf.png"));
    QImage leaf(12, 8, QImage::Format_RGB32);
    leaf.fill(0xFF40A040);
    ASSERT_TRUE(leaf.save(file));
    // The page's handler must be filled in before it is called in the next line.
    ASSERT_TRUE(panel.Browser()->ThumbPage()->m_applyFile);
    EXPECT_EQ(panel.Browser()->ThumbPage()->m_applyFile(file), 1);
    EXPECT_EQ(sets, 1);
    auto* bg = dynamic_cast<CTxBackGround*>(background.get());
    ASSERT_NE(bg, nullptr);
    // A picture background has fill kind 4, where a plain colour gives 1.
    EXPECT_EQ(bg->GetPaintStyle().fillKind, 4);
    EXPECT_EQ(bg->GetPictureStyle().transparent[0], 0xFEFEFEu);
    // A file that cannot be read is reported in the program's message box; nothing changes.
    CMessageBoxScript::Clear();
    // The answer is queued before the call that opens the box, and the history is cleared so that
    // the count of 1 below covers this file only.
    CMessageBoxScript::Push(IDOK);
    EXPECT_EQ(panel.Browser()->FilePage()->m_applyFile(folders.Path(QStringLiteral("gone.png"))),
              0);
    EXPECT_EQ(sets, 1);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text, QStringLiteral("gone.png を読み込めません。"));
    // Photo CD codes: the program's code table over the settings, with the sheet's defaults.
    struct Row {
        int size, color; // -1: setting missing
        int resolution, format;
    };
    // Sizes 0, 1 and 3 give resolutions 1, 2 and 4; the unknown size 7 gives 2, and a missing size
    // gives 3. Colours 0, 1 and 2 give formats 13, 11 and 10, and a missing colour gives 11. The
    // row with missing settings must come first, because what later rows write stays in the
    // profile.
    const Row rows[] = {
        {-1, -1, 3, 11}, {1, 0, 2, 13}, {7, 2, 2, 10}, {0, 1, 1, 11}, {3, 1, 4, 11}};
    for (const Row& r : rows) {
        if (r.size >= 0)
            CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdImageSize"),
                                      r.size);
        if (r.color >= 0)
            CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdColor"),
                                      r.color);
        // Zeroed for each row, so codes left over from the row before cannot satisfy the checks.
        int resolution = 0, format = 0;
        // The mixed-case extension checks that the file type is recognised whatever its case.
        panel.BackGroundSheet()->PictureLoadCodes(QStringLiteral("x.Pcd"), resolution, format);
        EXPECT_EQ(resolution, r.resolution) << r.size;
        EXPECT_EQ(format, r.format) << r.color;
    }
}

TEST_F(AdjustmentPanels, ImagePanelShowsTheSheetForAPicturePart)
{
    CatalogueTarget t;
    AdjustSite site;
    CImageCataloguePanel panel(t);
    panel.SetSite(&site);
    panel.OnInitialUpdate();
    panel.show();
    CDibSheet* sheet = panel.ImageSheet();
    // The panel itself is visible by now, so the sheet is hidden only for want of a picture part.
    EXPECT_FALSE(sheet->isVisible());
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(0xFF00FF00);
    CTxImageParts part;
    part.SetRect(DRect{0, 0, 50, 50});
    CGlobalMem dib = PackedDibFromImage(image);
    ASSERT_EQ(part.AttachDIB(dib), 1);
    // The site and the notification name the same part, so the sheet gets one answer whichever it
    // goes by.
    site.selected = &part;
    panel.OnSelectionChanged(&part);
    ASSERT_TRUE(sheet->isVisible());
    sheet->TabControl()->setCurrentWidget(sheet->StylePage());
    sheet->StylePage()->OnButton()->click();
    // One click asks for exactly one undo step, and the change lands in the part itself.
    EXPECT_EQ(site.undos, 1);
    EXPECT_EQ(part.GetPictureStyle().frameSwitch, 1);
    // The site still reports the part as selected; the sheet hides because of the null passed
    // here.
    panel.OnSelectionChanged(nullptr);
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace
