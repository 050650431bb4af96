// Label and sheet mode, front and back, layers, guides, the pattern text and the thumbnail,
// reached through the main frame's commands.
#include "FrameTestSupport.h"
#include "SheetTestSupport.h"
#include "print/CPrintSettings.h"

#include "app/CViewCanvasSite.h"
#include "graphics/CDIB.h"
#include "graphics/StorableClasses.h"
#include "model/CFontList.h"
#include "platform/Profile.h"
#include "sheets/CViewDesign.h"
#include "sheets/CViewPhoto.h"
#include "sheets/CViewSheet.h"
#include "sheets/CViewText.h"

#include <QAction>
#include <QKeyEvent>
#include <QtEndian>

using namespace sheettest;

namespace {

// The image of a stored thumbnail (a packed 24-bit bitmap).
QImage ThumbnailImage(const CDIB& dib)
{
    // The stored block starts directly with its info header, so QImage could not read it as a
    // file. A 14-byte file header is built in front of it: the signature, the total length at
    // offset 2 and the start of the pixels at offset 10.
    const std::size_t size = dib.GetHandle().Size();
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<std::uint32_t>(std::uint32_t(14 + size), file.data() + 2);
    // The pixels start at 14 + 40 = 54, right behind the 40-byte info header, because a 24-bit
    // bitmap has no colour table. A thumbnail of lower depth would need its palette counted in
    // here.
    qToLittleEndian<std::uint32_t>(14 + 40, file.data() + 10);
    file.append(reinterpret_cast<const char*>(dib.GetBits()), qsizetype(size));
    return QImage::fromData(file, "BMP");
}

} // namespace

class ViewModes : public FrameFixture {
protected:
    // sendEvent delivers synchronously and does not take the event over, so the event may live on
    // the stack and the view has already reacted when this returns.
    void PressKey(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&View(), &e);
    }
    // Packs side and index into one number, so a single comparison checks both: page 4 gives 4 on
    // the front and 104 on the back.
    int PageIndex()
    {
        int front = -1;
        const int index = Doc().GetPageIndex(View().GetCurrentPage(), &front);
        return front ? index : 100 + index; // back pages counted from 100
    }
    // The action is found by its object name, "cmd" followed by the command id. The id must belong
    // to an action below the frame, as the result is used straight away.
    QString ActionText(UINT id)
    {
        return Frame().findChild<QAction*>(QStringLiteral("cmd%1").arg(id))->text();
    }
};

// Each layout goes through the same round: sheet mode on, back side, sheet mode off, front side.
// The label chosen in sheet mode has to survive all four switches, and the page shown has to be
// the one that holds this label on the current side.
TEST_F(ViewModes, SwitchingModesAndSidesKeepsTheLabelForEveryLayout)
{
    struct Case {
        const char* name;
        std::function<void(CQuorvi3Doc&)> paper;
        int downs; // Down presses in sheet mode
        // Label and page differ when a whole block shares a page. In the third layout the first
        // block holds labels 0 to 3 and the second 4 and 5, so label 5 lies on page 1. With a page
        // per label, label 4 lies on page 4.
        int label; // current label afterwards
        int page;  // its front page index
        bool sheetable;
    };
    // Down moves on by one label number, also across the end of a block, so the number of presses
    // equals the label reached. The single-label layout has nothing to move to and no sheet to
    // show.
    const Case cases[] = {
        {"one label",
         [](CQuorvi3Doc& d) {
             d.GetPaper().m_dWidth = 910;
             d.GetPaper().m_dHeight = 550;
             d.GetPaper().SetLayoutKind(kPaperLayoutNone);
             d.RebuildPages(FALSE);
         },
         0, 0, 0, false},
        {"fixed, page per label",
         [](CQuorvi3Doc& d) {
             SetFixedPaper(d, 2100, 2970, {Block(3, 2, 910, 550, 100, 100, 10)});
         },
         4, 4, 4, true},
        {"fixed, page per block",
         [](CQuorvi3Doc& d) {
             SetFixedPaper(
                 d, 2100, 2970,
                 {Block(2, 2, 910, 550, 100, 100, 10), Block(1, 2, 910, 550, 100, 1500, 10)}, 1);
         },
         5, 5, 1, true},
        {"free labels",
         [](CQuorvi3Doc& d) {
             SetFreePaper(d, 2100, 2970,
                          {FreeLabel(100, 100, 500, 300), FreeLabel(700, 100, 500, 300),
                           FreeLabel(100, 600, 500, 300)});
         },
         2, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame of the previous case goes before the document it was showing is replaced. The
        // paper is then set up before Frame() is asked for again, so the view starts on the
        // finished pages.
        ResetFrame();
        m_doc = std::make_unique<CQuorvi3Doc>();
        c.paper(Doc());
        Frame().resize(900, 700);
        ASSERT_EQ(View().GetCurrentLabel(), 0);
        EXPECT_EQ(Frame().QueryCommand(ID_SHEET_MODE).m_bEnabled, c.sheetable);
        EXPECT_TRUE(Frame().QueryCommand(ID_SIDE_TOGGLE).m_bEnabled);

        // The command is sent for the single label too, although it is disabled there; the view
        // must then stay in label mode.
        Frame().OnCommand(ID_SHEET_MODE);
        EXPECT_EQ(View().IsSheetMode() != 0, c.sheetable);
        if (c.sheetable) {
            EXPECT_NE(dynamic_cast<CViewSheet*>(Frame().GetPanelView()), nullptr);
            // The caption names the display the command leads to next, not the present one, so in
            // sheet mode it offers the label display.
            EXPECT_EQ(ActionText(ID_SHEET_MODE), QStringLiteral("名刺表示(&P)"));
        }
        for (int i = 0; i < c.downs; ++i)
            PressKey(Qt::Key_Down);
        EXPECT_EQ(View().GetCurrentLabel(), c.label);
        EXPECT_EQ(PageIndex(), c.page);

        Frame().OnCommand(ID_SIDE_TOGGLE);
        EXPECT_FALSE(View().IsFrontSide());
        EXPECT_EQ(View().GetCurrentLabel(), c.label);
        // A label has the same index among the back pages as among the front pages, so the
        // expected number differs just by the 100 that marks the back.
        EXPECT_EQ(PageIndex(), 100 + c.page);
        EXPECT_EQ(ActionText(ID_SIDE_TOGGLE), QStringLiteral("表面表示(&F)"));
        EXPECT_EQ(View().GetDeskColour(), RGB(255, 255, 224));

        // Sheet mode is left while the back is shown: the side must not jump to the front, and the
        // panel changes from the sheet to the text panel.
        Frame().OnCommand(ID_SHEET_MODE);
        EXPECT_FALSE(View().IsSheetMode());
        if (c.sheetable) {
            EXPECT_NE(dynamic_cast<CViewText*>(Frame().GetPanelView()), nullptr);
            EXPECT_EQ(ActionText(ID_SHEET_MODE), QStringLiteral("シート表示(&P)"));
        }
        EXPECT_EQ(View().GetCurrentLabel(), c.label);
        EXPECT_EQ(PageIndex(), 100 + c.page);

        Frame().OnCommand(ID_SIDE_TOGGLE);
        EXPECT_TRUE(View().IsFrontSide());
        EXPECT_EQ(PageIndex(), c.page);
        EXPECT_EQ(ActionText(ID_SIDE_TOGGLE), QStringLiteral("裏面表示(&F)"));
    }
}

// An undo step belongs to the page and mode it was saved in, so a change of side and a change of
// mode are each checked for discarding it.
TEST_F(ViewModes, SwitchesClearUndoAndSheetModeDropsTheSelection)
{
    SetFixedPaper(Doc(), 2100, 2970, {Block(2, 2, 910, 550, 100, 100, 10)});
    Frame();
    CTxPage* page = View().GetCurrentPage();
    CTxFigParts* fig =
        Figure(page, CTxFigParts::kEllipse, DRect{-100, -100, 100, 100}, kBlack, kBlack);
    page->Select(fig, 0);
    View().GetViewSite()->SaveUndo();
    // Without a step to lose, the check after the switches would pass for nothing.
    ASSERT_TRUE(Frame().QueryCommand(ID_EDIT_UNDO).m_bEnabled);
    // Two toggles end on the front again, so the missing undo comes from the switching and not
    // from looking at another page.
    Frame().OnCommand(ID_SIDE_TOGGLE);
    Frame().OnCommand(ID_SIDE_TOGGLE);
    EXPECT_FALSE(View().GetViewSite()->CanUndo());

    // The first step is gone by now, so a new one is needed to test the mode switch on its own.
    View().GetViewSite()->SaveUndo();
    Frame().OnCommand(ID_SHEET_MODE);
    EXPECT_FALSE(View().GetViewSite()->CanUndo());
    EXPECT_EQ(page->GetSelectedCount(), 0);
    // Sheet mode starts pasting at the cascade offset.
    EXPECT_EQ(View().IsPasteAtPoint(), 0);
    EXPECT_EQ(View().GetPastePoint().x, 30.0);
    EXPECT_EQ(View().GetPastePoint().y, -30.0);
}

// The ellipse belongs to the parts layer but not to the frames layer, so hiding the one must
// deselect it and hiding the other must leave it selected.
TEST_F(ViewModes, LayersHideTheirPartsAndDropThemFromTheSelection)
{
    Frame();
    CTxPage* page = View().GetCurrentPage();
    CTxFigParts* fig =
        Figure(page, CTxFigParts::kEllipse, DRect{-100, -100, 100, 100}, kBlack, kBlack);
    page->Select(fig, 0);
    // All three layers start shown, and their commands carry a check mark while the layer is
    // visible.
    for (UINT id : {ID_LAYER_PARTS, ID_LAYER_BACKGROUND, ID_LAYER_FRAMES}) {
        EXPECT_TRUE(Frame().QueryCommand(id).m_bEnabled);
        EXPECT_EQ(Frame().QueryCommand(id).m_nCheck, 1);
    }
    Frame().OnCommand(ID_LAYER_FRAMES);
    EXPECT_EQ(page->GetSelectedCount(), 1); // not a frame picture
    EXPECT_EQ(Frame().QueryCommand(ID_LAYER_FRAMES).m_nCheck, 0);
    Frame().OnCommand(ID_LAYER_PARTS);
    EXPECT_EQ(page->GetSelectedCount(), 0);
    // The figure stays on the page when its layer is hidden; what changes is the answer to whether
    // it is visible, and a second toggle turns that back to 1.
    EXPECT_EQ(Doc().IsPartsVisible(nullptr, fig), 0);
    Frame().OnCommand(ID_LAYER_BACKGROUND);
    EXPECT_FALSE(View().IsBackgroundLayerShown());
    Frame().OnCommand(ID_LAYER_PARTS);
    EXPECT_EQ(Doc().IsPartsVisible(nullptr, fig), 1);
}

TEST_F(ViewModes, GuidesLoadOnceAndStoreWithOneDecimal)
{
    const QString c = QStringLiteral("Config");
    // The settings must be written before the first Frame() call, because the view reads its
    // guides during start-up.
    CProfile::WriteProfileInt(c, QStringLiteral("GuidelineData"), 1);
    CProfile::WriteProfileString(c, QStringLiteral("GuidelineHorzPos"), "100.0,250.5");
    CProfile::WriteProfileString(c, QStringLiteral("GuidelineVertPos"), "");
    Frame();
    // A new or opened document runs the start-up steps again.
    View().OnInitialUpdate();
    // Loading must replace the lists or skip a repeated load. If it appended, the two horizontal
    // guides would have become four or more by now.
    View().OnInitialUpdate(1);
    EXPECT_EQ(View().GetHorzGuides(), (CDoubleList{100.0, 250.5}));
    EXPECT_TRUE(View().GetVertGuides().empty());

    // The value has two decimals on purpose: 33.24 is stored as "33.2", while 100.0 keeps its
    // decimal and is not shortened to "100".
    View().GetVertGuides().push_back(33.24);
    View().SaveGuides();
    EXPECT_EQ(CProfile::GetProfileString(c, QStringLiteral("GuidelineHorzPos"), "?"),
              "100.0,250.5");
    EXPECT_EQ(CProfile::GetProfileString(c, QStringLiteral("GuidelineVertPos"), "?"), "33.2");
    View().GetHorzGuides().clear();
    View().GetVertGuides().clear();
    View().SaveGuides();
    // With both lists empty the flag is written as 0. The default of 9 tells a stored 0 from a
    // missing entry.
    EXPECT_EQ(CProfile::GetProfileInt(c, QStringLiteral("GuidelineData"), 9), 0);
    View().OnInitialUpdate();
    EXPECT_TRUE(View().GetHorzGuides().empty());
}

// The pane text depends on four settings. With card data, person per label and page per block
// select patterns 1 to 4; without card data, the photo card setting tells pattern 6 from pattern
// 5.
TEST_F(ViewModes, PatternTextFollowsTheMakingPattern)
{
    struct Case {
        int cardData, perLabel, perBlock, photo;
        const char* text;
    };
    const Case cases[] = {
        {1, 0, 1, 0, "パターン1"}, {1, 0, 0, 0, "パターン2"}, {1, 1, 1, 0, "パターン3"},
        {1, 1, 0, 0, "パターン4"}, {0, 0, 1, 0, "パターン5"}, {0, 0, 1, 1, "パターン6"},
    };
    // One frame lives through all cases, so each text must come from refreshing the pane and not
    // from building the frame anew.
    Frame();
    for (const Case& c : cases) {
        // Each call starts from a copy of the present settings and changes one of them, so the
        // three calls add up instead of resetting each other.
        Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(c.cardData));
        Doc().SetPrintSettings(
            CPrintSettings(Doc().GetPrintSettings()).SetPersonPerLabel(c.perLabel));
        Doc().m_bPagePerBlock = c.perBlock;
        Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetPhotoCard(c.photo));
        // The frame learns of the changed settings through this update; the pane is read right
        // after it.
        Doc().UpdateAllViews(nullptr, 0);
        EXPECT_EQ(Frame().GetPaneText(1), QString::fromUtf8(c.text));
    }
}

TEST(ViewThumbnail, SizeKeepsTheSheetsProportions)
{
    // The longer side is brought down to 128 and the other one follows, cut to whole pixels: 2100
    // x 128 / 2970 = 90.5 gives 90, and 100 x 128 / 1000 = 12.8 gives 12. A sheet that already
    // fits, such as 120 x 80, is not enlarged.
    EXPECT_EQ(CQuorvi3View::ComputeThumbnailSize(2100, 2970), QSize(90, 128));
    EXPECT_EQ(CQuorvi3View::ComputeThumbnailSize(1000, 100), QSize(128, 12));
    EXPECT_EQ(CQuorvi3View::ComputeThumbnailSize(120, 80), QSize(120, 80));
    EXPECT_EQ(CQuorvi3View::ComputeThumbnailSize(128, 128), QSize(128, 128));
}

TEST_F(ViewModes, SavedDocumentCarriesAThumbnailOfTheFrontSheet)
{
    // The storable classes are registered before the document is written and read back.
    RegisterStorableClasses();
    // Two labels lie one below the other. With the margin and gap of 100 the first covers 100 to
    // 1400 from the top of the sheet and the second 1500 to 2800.
    SetFixedPaper(Doc(), 2100, 2970, {Block(2, 1, 1900, 1300, 100, 100, 100)});
    Frame().resize(800, 600);
    // The first label is red; the view shows the back in label mode when saving.
    Figure(Doc().GetFrontPages()[0], CTxFigParts::kRoundRect, DRect{-950, -650, 950, 650},
           RGB(255, 0, 0), RGB(255, 0, 0));
    // The view now differs from what the thumbnail shows in both side and mode. Saving has to draw
    // the front sheet all the same and then leave side, mode and page as they were.
    Frame().OnCommand(ID_SIDE_TOGGLE);
    CTxPage* shown = View().GetCurrentPage();
    // Read while the back is shown: the border of the thumbnail is expected in this colour
    // although the picture shows the front.
    const COLORREF desk = View().GetDeskColour();

    const QString path = m_folders.Path(QStringLiteral("thumb.3zk"));
    ASSERT_TRUE(Doc().OnSaveDocument(path));
    EXPECT_FALSE(View().IsFrontSide());
    EXPECT_FALSE(View().IsSheetMode());
    EXPECT_EQ(View().GetCurrentPage(), shown);

    // Declared before the document that gets its address, so the list is destroyed after it.
    CFontList fonts;
    fonts.AddFace("Arial");
    CQuorvi3Doc reread;
    reread.SetScreenFonts(&fonts);
    ASSERT_TRUE(reread.OnOpenDocument(path));
    ASSERT_TRUE(reread.m_pThumbnail);
    const QImage image = ThumbnailImage(*reread.m_pThumbnail);
    // The sheet takes 90 x 128 pixels, with a border of 4 pixels on each side: 98 x 136.
    ASSERT_EQ(image.size(), QSize(98, 136));
    image.save(m_folders.Path(QStringLiteral("thumb.png")));
    EXPECT_EQ(At(image, 1, 1), desk);                             // border
    // Column 49 is the middle of the sheet (4 + 45). Row 51 of 128 lies about 1183 units down the
    // sheet, inside the first label; row 102 in the next check lies about 2367 units down, inside
    // the second.
    EXPECT_EQ(At(image, 49, 4 + 128 * 40 / 100), RGB(255, 0, 0)); // first label
    EXPECT_EQ(At(image, 49, 4 + 128 * 80 / 100), kWhite);         // second label, empty
}

TEST_F(ViewModes, ANewDocumentStartsOnItsOwnPanel)
{
    // The photo setting is made before the frame exists, so it decides which panel the frame opens
    // with.
    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetPhotoCard(1));
    Frame();
    EXPECT_NE(dynamic_cast<CViewPhoto*>(Frame().GetPanelView()), nullptr);
    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetPhotoCard(0));
    // The text panel is chosen first, so that the design panel seen below must come from the
    // start-up steps.
    Frame().OnCommand(ID_PANEL_TEXT);
    View().OnInitialUpdate(1);
    EXPECT_NE(dynamic_cast<CViewDesign*>(Frame().GetPanelView()), nullptr);
}

TEST_F(ViewModes, SheetModeShowsEveryLabelOfTheShownSide)
{
    SetFixedPaper(Doc(), 2100, 2970, {Block(2, 1, 1900, 1300, 100, 100, 100)});
    // The second label gets red on the front and blue on the back, so one pixel tells whether the
    // label is drawn and from which side.
    Figure(Doc().GetFrontPages()[1], CTxFigParts::kRect, DRect{-950, -650, 950, 650},
           RGB(255, 0, 0), RGB(255, 0, 0));
    Figure(Doc().GetBackPages()[1], CTxFigParts::kRect, DRect{-950, -650, 950, 650}, RGB(0, 0, 255),
           RGB(0, 0, 255));
    Frame().resize(800, 700);
    // Shown and laid out first, since the size of the viewport enters into the conversion from
    // design point to pixel.
    Frame().show();
    ProcessEvents();
    ASSERT_GT(View().viewport()->width(), 200);
    // Converts and renders on each call, because the mapping changes with the mode; a pixel
    // position kept from label mode would point elsewhere in sheet mode.
    auto pixelAt = [this](DPoint design) {
        POINT p{int(design.x), int(design.y)};
        View().LPtoDP(&p, 1);
        View().RenderBackBuffer();
        return At(View().GetBackBuffer().Image(), p.x, p.y);
    };
    // The centre of the second label on the sheet (the sheet is centred on the origin).
    const DPoint second{0, 2150 - 1485};
    // Margin 100, first label 1300, gap 100 and half a label 650 make 2150 from the top, so y is
    // 665 from the centre of the sheet. In label mode the first label reaches from -650 to 650,
    // which leaves this point just outside it.
    EXPECT_NE(pixelAt(second), RGB(255, 0, 0));
    Frame().OnCommand(ID_SHEET_MODE);
    EXPECT_EQ(pixelAt(second), RGB(255, 0, 0));
    Frame().OnCommand(ID_SIDE_TOGGLE);
    EXPECT_EQ(pixelAt(second), RGB(0, 0, 255));
}
