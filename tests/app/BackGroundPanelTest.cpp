// The background panel frames the card being edited: its trimming and the area of a new
// background are the card's, not the printer sheet's.
#include "FrameTestSupport.h"
#include "SheetTestSupport.h"

#include "catalog/CBackGroundCataloguePanel.h"
#include "sheets/CBackGroundSheet.h"

TEST_F(FrameFixture, TheBackgroundPanelFramesTheCardNotTheSheet)
{
    // A4 portrait label stock with landscape 91 x 55 mm cards.
    sheettest::SetFixedPaper(Doc(), 2100, 2970, {sheettest::Block(5, 2, 910, 550, 100, 100)});
    Frame().resize(1024, 700);
    Frame().show();
    Frame().ShowPanel(CMainFrame::EPanel::BackGround);
    auto* panel = dynamic_cast<CBackGroundCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    const DRect card = panel->BackGroundSheet()->LabelRect();
    EXPECT_DOUBLE_EQ(card.right - card.left, 910);
    EXPECT_DOUBLE_EQ(card.bottom - card.top, 550);
}
