// Selecting a part shows the panel of its kind, and the figure panel's line colour reaches the
// selected figure with one undo step, the way a user sets it.
#include "FrameTestSupport.h"

#include "sheets/CBlockEffectPage.h"
#include "sheets/CColorButton.h"
#include "sheets/CFigLinePage.h"
#include "sheets/CFigureSheet.h"
#include "sheets/CViewFigure.h"
#include "sheets/CViewText.h"

#include "model/CTxFigParts.h"
#include "model/CTxPage.h"

#include <QSlider>
#include <QTabWidget>
#include <algorithm>

// Adds nothing to FrameFixture and serves to name the suite. Each test gets a fixture of its own.
class PanelSwitch : public FrameFixture { };

TEST_F(PanelSwitch, SelectingAFigureShowsTheFigurePanelAndItsColourApplies)
{
    Frame().resize(1024, 768);
    Frame().show();
    // Starts from the text panel, so the figure panel seen later can only come from the selection.
    Frame().OnCommand(ID_PANEL_TEXT);
    ASSERT_NE(dynamic_cast<CViewText*>(Frame().GetPanelView()), nullptr);

    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    auto* figure = new CTxFigParts;
    // A known starting colour: the panel's button has to show it, and undo has to bring it back.
    figure->GetLineStyle().color = RGB(0, 0, 0);
    page->AddParts(figure);
    page->Select(figure, 0);
    // The page was changed directly, so the views are told by hand; the panel is looked at only
    // after that.
    Doc().UpdateAllViews(nullptr, 3);

    auto* panel = dynamic_cast<CViewFigure*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CFigLinePage* line = panel->FigureSheet()->LinePage();
    panel->FigureSheet()->TabControl()->setCurrentWidget(line);
    EXPECT_EQ(line->ColorButton()->Color(), RGB(0, 0, 0));

    // The colour a user picks in the popup.
    line->ColorButton()->SetColor(RGB(200, 10, 10));
    // No popup is open, so its signal is raised by hand, with the same colour the button was just
    // given.
    emit line->ColorButton()->colorChosen(RGB(200, 10, 10));
    EXPECT_EQ(figure->GetLineStyle().color, RGB(200, 10, 10));
    EXPECT_TRUE(Doc().IsModified());

    ASSERT_TRUE(Frame().QueryCommand(ID_EDIT_UNDO).m_bEnabled);
    Frame().OnCommand(ID_EDIT_UNDO);
    // The figure is still there after one undo, so the step taken back was the colour change
    // alone.
    ASSERT_EQ(page->GetPartsCount(), 1);
    // Fetched from the page again: undo may have put another object in place of the old one, so
    // figure is not used from here on.
    auto* restored = dynamic_cast<CTxFigParts*>(page->GetPartsList().front());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetLineStyle().color, RGB(0, 0, 0));
    // The panel edits only parts of the restored page.
    for (CTxParts* p : panel->FigureSheet()->EditedParts())
        EXPECT_EQ(std::count(page->GetPartsList().begin(), page->GetPartsList().end(), p), 1);
}

TEST_F(PanelSwitch, TheFigurePanelsBlockEffectPageMakesTheFigureTranslucent)
{
    Frame().resize(1024, 768);
    Frame().show();
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    auto* figure = new CTxFigParts;
    page->AddParts(figure);
    page->Select(figure, 0);
    Doc().UpdateAllViews(nullptr, 3);
    auto* panel = dynamic_cast<CViewFigure*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    QTabWidget* tabs = panel->FigureSheet()->TabControl();
    CBlockEffectPage* effect = nullptr;
    // The page is found by its type, so the order of the tabs may change. The search stops at the
    // first match.
    for (int i = 0; i < tabs->count() && !effect; ++i)
        effect = dynamic_cast<CBlockEffectPage*>(tabs->widget(i));
    ASSERT_NE(effect, nullptr);
    tabs->setCurrentWidget(effect);
    // Moving the slider from code is enough to apply the value, and 40 reaches the figure
    // unscaled.
    effect->TransparencySlider()->setValue(40);
    EXPECT_EQ(figure->GetBlockEffect().transparency, 40);

    // Undo brings back the opaque figure.
    Frame().OnCommand(ID_EDIT_UNDO);
    auto* restored = dynamic_cast<CTxFigParts*>(page->GetPartsList().front());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetBlockEffect().transparency, 0);
}
