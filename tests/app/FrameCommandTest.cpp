// Command enable and check rules of the main frame, panel switching, toolbar pictures and the
// two accelerator sets.
#include "FrameTestSupport.h"

#include "sheets/CViewBackGround.h"
#include "sheets/CViewDesign.h"
#include "sheets/CViewImage.h"
#include "sheets/CViewPhoto.h"
#include "sheets/CViewSheet.h"
#include "sheets/CViewText.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

// Checks which main-frame commands are enabled, checked and labelled for a given document and view
// state, which side panel and button pictures follow a command, and which shortcuts each
// accelerator table gives. The tests change the document or the view, run commands through
// OnCommand and read the result back from QueryCommand, the QAction, the panel view or a picture
// number. Frame() makes the frame on first use, so it is called early where the frame must exist
// before a state changes. UpdateCommandUI brings actions and pictures up to date, and
// ProcessEvents delivers messages posted to a panel.
constexpr bool kRegisterDesignBuilt = CMainFrame::kRegisterDesignBuilt;

// photo, sheet and cardData are 0 or 1; parts is the number of parts put on the page before the
// rules are checked.
struct RuleCase {
    const char* name;
    int photo, sheet, cardData, parts;
};

// The rules of the panel and design commands for one document state.
std::map<UINT, bool> ExpectedRules(const RuleCase& c)
{
    const bool label = !c.sheet;
    // Card data counts differently for two panels: the frame panel also needs label mode, the
    // person panel does not. With sheet 1 and cardData 1 the first is off and the second on.
    return {
        {ID_PANEL_DESIGN, true},
        {ID_PANEL_BACKGROUND, !c.photo},
        {ID_PANEL_TEXT, label},
        {ID_PANEL_ARTTEXT, label},
        {ID_PANEL_IMAGE, label},
        {ID_PANEL_FIGURE, label},
        {ID_PANEL_STAMP, label},
        {ID_PANEL_QRCODE, label},
        {ID_PANEL_FRAME, label && c.cardData},
        {ID_PANEL_SELECT_PERSON, bool(c.cardData)},
        {ID_PANEL_PRINT, true},
        {ID_DESIGN_REGISTER, kRegisterDesignBuilt && !c.photo && label && c.parts >= 1},
        {ID_FILE_SAVE_AS, true},
    };
}

} // namespace

class FrameCommands : public FrameFixture { };

// Each rule is checked twice, as QueryCommand's answer and as the enabled state of the action, so
// a rule that never reaches the menu or toolbar fails too.
TEST_F(FrameCommands, PanelAndDesignRulesFollowPhotoCardSheetModeAndCardData)
{
    const RuleCase cases[] = {
        {"label mode with card data", 0, 0, 1, 1},
        {"photo card", 1, 0, 0, 1},
        {"sheet mode", 0, 1, 1, 1},
        {"no card data", 0, 0, 0, 1},
        {"empty page", 0, 0, 1, 0},
        {"photo card in sheet mode", 1, 1, 0, 1},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame was built on the old document, which the next assignment destroys, so the
        // frame has to go first.
        ResetFrame();
        m_doc = std::make_unique<CQuorvi3Doc>();
        // The current settings are copied, changed in two flags and put back whole; the other
        // print settings keep the new document's values.
        Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings())
                                   .SetPhotoCard(c.photo)
                                   .SetUseCardData(c.cardData));
        Frame();
        for (int i = 0; i < c.parts; ++i)
            AddPartToCurrentPage();
        View().SetSheetMode(c.sheet);
        // The state was changed directly on the document and the view. Without this call the
        // actions could still show the rules of an earlier state.
        Frame().UpdateCommandUI();
        for (const auto& [id, enabled] : ExpectedRules(c)) {
            EXPECT_EQ(Frame().QueryCommand(id).m_bEnabled, enabled) << "command " << id;
            EXPECT_EQ(Frame().FindAction(id)->isEnabled(), enabled) << "action " << id;
        }
    }
}

TEST_F(FrameCommands, SaveNeedsAModifiedDocumentWithAPath)
{
    Frame();
    EXPECT_FALSE(Frame().QueryCommand(ID_FILE_SAVE).m_bEnabled);
    Doc().SetModifiedFlag(TRUE);
    EXPECT_FALSE(Frame().QueryCommand(ID_FILE_SAVE).m_bEnabled); // no path yet
    Doc().SetPathName(m_folders.Path(QStringLiteral("card.3zk")));
    // Set again after the path, so that the check does not depend on what SetPathName does to the
    // flag.
    Doc().SetModifiedFlag(TRUE);
    EXPECT_TRUE(Frame().QueryCommand(ID_FILE_SAVE).m_bEnabled);
    Doc().SetModifiedFlag(FALSE);
    EXPECT_FALSE(Frame().QueryCommand(ID_FILE_SAVE).m_bEnabled);
}

TEST_F(FrameCommands, CommandsOfUnbuiltDialogsStayOff)
{
    Frame();
    // Without an application object its commands have nobody to run them.
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_APP_ABOUT, ID_SAVE_CARD_RECORDS})
        EXPECT_FALSE(Frame().QueryCommand(id).m_bEnabled) << id;
    // The frame's own dialogs need none.
    EXPECT_TRUE(Frame().QueryCommand(ID_TOOL_ENVIRONMENT).m_bEnabled);
    EXPECT_TRUE(Frame().QueryCommand(ID_TOOL_PALETTE).m_bEnabled);
}

// Both texts name the view the command leads to, not the one on screen: label mode offers the
// sheet, and the front side offers the back.
TEST_F(FrameCommands, SheetAndSideMenuTextsFollowTheView)
{
    Frame();
    EXPECT_EQ(Frame().QueryCommand(ID_SHEET_MODE).m_strText,
              QStringLiteral("シート表示(&P)\tCtrl+W"));
    EXPECT_EQ(Frame().QueryCommand(ID_SIDE_TOGGLE).m_strText, QStringLiteral("裏面表示(&F)"));
    View().SetSheetMode(1);
    View().SetFrontSide(0);
    EXPECT_EQ(Frame().QueryCommand(ID_SHEET_MODE).m_strText,
              QStringLiteral("名刺表示(&P)\tCtrl+W"));
    EXPECT_EQ(Frame().QueryCommand(ID_SIDE_TOGGLE).m_strText, QStringLiteral("表面表示(&F)"));
}

// ---- Panel switching ------------------------------------------------------------------------------

TEST_F(FrameCommands, StartsWithTheDesignPanelAndItsListMessage)
{
    Frame();
    ASSERT_NE(dynamic_cast<CViewDesign*>(Frame().GetPanelView()), nullptr);
    EXPECT_TRUE(Frame().GetPanelView()->ReceivedMessages().empty()); // posted, not sent
    ProcessEvents();
    EXPECT_EQ(Frame().GetPanelView()->ReceivedMessages(), std::vector<UINT>{0x403});
    EXPECT_EQ(Frame().IsPanelShown(ID_PANEL_DESIGN, FALSE), 1);
    EXPECT_EQ(Frame().IsPanelShown(ID_PANEL_DESIGN, TRUE), 0);
    EXPECT_EQ(Frame().IsPanelShown(ID_EDIT_COPY, FALSE), 0);
}

TEST_F(FrameCommands, PanelCommandsShowTheirPanelWithItsMessage)
{
    // messages is the complete list the panel has received since it was made, so an extra message
    // fails as well as a missing one. The design panel stands last because the frame starts with
    // it; by then another panel is up and the command really has to switch.
    struct Case {
        UINT id;
        std::vector<UINT> messages;
    } cases[] = {
        {ID_PANEL_BACKGROUND, {0x402}}, {ID_PANEL_IMAGE, {0x402}},  {ID_PANEL_TEXT, {}},
        {ID_PANEL_ARTTEXT, {}},         {ID_PANEL_FIGURE, {}},      {ID_PANEL_STAMP, {}},
        {ID_PANEL_QRCODE, {}},          {ID_PANEL_FRAME, {}},       {ID_PANEL_PRINT, {}},
        {ID_PANEL_SELECT_PERSON, {}},   {ID_PANEL_DESIGN, {0x403}},
    };
    // The stamp command asks for a seal's text: cancelled here.
    CQuorvi3View::SetDialogRunner([](QDialog&) { return 0; });
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Frame().OnCommand(c.id);
        ProcessEvents();
        EXPECT_EQ(Frame().IsPanelShown(c.id, FALSE), 1);
        EXPECT_EQ(Frame().GetPanelView()->ReceivedMessages(), c.messages);
        EXPECT_TRUE(Frame().FindAction(c.id)->isChecked());
    }
    // The runner belongs to the view class, not to one view, and would go on cancelling dialogs in
    // later tests.
    CQuorvi3View::SetDialogRunner({});
}

TEST_F(FrameCommands, ThePanelAlreadyShownIsNotMadeAgain)
{
    Frame().OnCommand(ID_PANEL_BACKGROUND);
    ProcessEvents();
    CSidePanelView* shown = Frame().GetPanelView();
    // A QPointer turns null when its object is destroyed. The address alone would not prove it, as
    // a new panel could be allocated at the same place.
    QPointer<CSidePanelView> guard(shown);
    Frame().OnCommand(ID_PANEL_BACKGROUND);
    ProcessEvents();
    EXPECT_EQ(Frame().GetPanelView(), shown);
    EXPECT_FALSE(guard.isNull());
    EXPECT_EQ(shown->ReceivedMessages().size(), 1u); // no second fill either
}

TEST_F(FrameCommands, ADisabledPanelCommandLeavesThePanel)
{
    // The print panel is allowed in sheet mode and the text panel is not. OnCommand is called
    // directly, past the disabled action, so the frame itself has to refuse.
    Frame().OnCommand(ID_PANEL_PRINT);
    View().SetSheetMode(1);
    Frame().OnCommand(ID_PANEL_TEXT);
    EXPECT_EQ(Frame().IsPanelShown(ID_PANEL_PRINT, FALSE), 1);
}

TEST_F(FrameCommands, PhotoCardDesignButtonUsesThePhotoPanelAndPictures)
{
    Frame(); // made for a card that was not a photo card
    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetPhotoCard(1));
    Frame().UpdateCommandUI();
    // The panel shown is the design panel, which is not the photo card's.
    EXPECT_EQ(Frame().GetButtonImage(ID_PANEL_DESIGN), 370);
    // The same command id now leads to the photo panel. Once that panel is the one shown, the
    // picture goes from 370 to 371.
    Frame().OnCommand(ID_PANEL_DESIGN);
    ASSERT_NE(dynamic_cast<CViewPhoto*>(Frame().GetPanelView()), nullptr);
    EXPECT_EQ(Frame().GetButtonImage(ID_PANEL_DESIGN), 371);
    EXPECT_EQ(Frame().GetButtonImage(ID_PANEL_BACKGROUND), 287); // disabled picture
}

TEST_F(FrameCommands, ToolButtonPicturesFollowPanelAndEnabledState)
{
    Frame().OnCommand(ID_PANEL_TEXT);
    EXPECT_EQ(Frame().GetButtonImage(ID_PANEL_TEXT), 349);   // on-state
    EXPECT_EQ(Frame().GetButtonImage(ID_PANEL_DESIGN), 260); // normal
    EXPECT_EQ(Frame().GetButtonImage(ID_PANEL_QRCODE), 665);
    // The text panel was opened before its command went off, so its button is both pressed and
    // disabled here.
    View().SetSheetMode(1);
    Frame().UpdateCommandUI();
    EXPECT_EQ(Frame().GetButtonImage(ID_PANEL_TEXT), 288); // disabled wins over pressed
    EXPECT_EQ(Frame().GetButtonImage(ID_PANEL_QRCODE), 666);
}

TEST_F(FrameCommands, SideButtonPicture)
{
    Frame();
    EXPECT_EQ(Frame().GetSideButtonImage(), 7);
    Frame().SetSideButtonImage(FALSE);
    EXPECT_EQ(Frame().GetSideButtonImage(), 21);
    Frame().SetSideButtonImage(TRUE);
    EXPECT_EQ(Frame().GetSideButtonImage(), 7);
}

// ---- Accelerators ----------------------------------------------------------------------------------

TEST_F(FrameCommands, PanelEditingTableLeavesTheEditKeysToTheEditBox)
{
    auto keys = [this](UINT id) { return Frame().FindAction(id)->shortcuts(); };
    using L = QList<QKeySequence>;
    const QKeySequence del(Qt::Key_Delete), shiftDel(Qt::SHIFT | Qt::Key_Delete),
        ctrlC(Qt::CTRL | Qt::Key_C), ctrlV(Qt::CTRL | Qt::Key_V), ctrlX(Qt::CTRL | Qt::Key_X),
        ctrlIns(Qt::CTRL | Qt::Key_Insert), shiftIns(Qt::SHIFT | Qt::Key_Insert);

    EXPECT_EQ(Frame().GetAccelTable(), 104u);
    EXPECT_EQ(keys(ID_EDIT_DELETE), L{del});
    EXPECT_TRUE(keys(ID_EDIT_CUT).contains(shiftDel) && keys(ID_EDIT_CUT).contains(ctrlX));
    EXPECT_TRUE(keys(ID_EDIT_COPY).contains(ctrlC) && keys(ID_EDIT_COPY).contains(ctrlIns));
    EXPECT_TRUE(keys(ID_EDIT_PASTE).contains(ctrlV) && keys(ID_EDIT_PASTE).contains(shiftIns));

    // Table 105 gives up Delete, Shift+Delete, Ctrl+C and Ctrl+V, which then reach the edit box
    // instead of an action. Cut, copy and paste keep one key each.
    Frame().SelectAccelTable(1);
    EXPECT_EQ(Frame().GetAccelTable(), 105u);
    EXPECT_TRUE(keys(ID_EDIT_DELETE).isEmpty());
    EXPECT_EQ(keys(ID_EDIT_CUT), L{ctrlX});
    EXPECT_EQ(keys(ID_EDIT_COPY), L{ctrlIns});
    EXPECT_EQ(keys(ID_EDIT_PASTE), L{shiftIns});
    EXPECT_EQ(keys(ID_EDIT_SELECTALL), L{QKeySequence(Qt::CTRL | Qt::Key_A)});
    EXPECT_EQ(keys(ID_SHEET_MODE), L{QKeySequence(Qt::CTRL | Qt::Key_W)});

    // Each round starts from table 105, so finding 104 afterwards proves a switch back and not a
    // call that did nothing.
    for (int other : {0, 2, -1}) {
        Frame().SelectAccelTable(1);
        Frame().SelectAccelTable(other);
        EXPECT_EQ(Frame().GetAccelTable(), 104u) << other;
        EXPECT_EQ(keys(ID_EDIT_DELETE), L{del}) << other;
    }
}

TEST_F(FrameCommands, DocumentAsksForTheTableThroughItsSignal)
{
    // The frame must exist before the document sends its signal, or nobody would be connected to
    // receive it.
    CMainFrame& frame = Frame();
    Doc().SelectAccelTable(1);
    EXPECT_EQ(frame.GetAccelTable(), 105u);
    Doc().SelectAccelTable(0);
    EXPECT_EQ(frame.GetAccelTable(), 104u);
}

TEST_F(FrameCommands, EditCommandsStayOffWhileAPanelEditBoxHasTheFocus)
{
    Frame().OnCommand(ID_PANEL_TEXT);
    auto* edit = new QLineEdit(Frame().GetPanelView());
    Frame().show();
    Frame().activateWindow();
    edit->setFocus();
    ProcessEvents();
    // Some platforms give a test window no keyboard focus; the rule cannot be tried there, so the
    // test is skipped and does not fail.
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "no keyboard focus on this platform";
    EXPECT_EQ(Frame().IsPanelEditFocused(), 1);
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE})
        EXPECT_FALSE(Frame().QueryCommand(id).m_bEnabled) << id;
    View().setFocus();
    ProcessEvents();
    EXPECT_EQ(Frame().IsPanelEditFocused(), 0);
}

TEST_F(FrameCommands, MenuItemsShowTheUsualKeyFirst)
{
    // A menu item shows its action's first key; the other keys still work.
    const struct {
        UINT id;
        QKeySequence shown, second;
    } cases[] = {
        {ID_EDIT_UNDO, QKeySequence(Qt::CTRL | Qt::Key_Z),
         QKeySequence(Qt::ALT | Qt::Key_Backspace)},
        {ID_EDIT_CUT, QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {ID_EDIT_COPY, QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {ID_EDIT_PASTE, QKeySequence(Qt::CTRL | Qt::Key_V),
         QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QAction* action = Frame().FindAction(c.id);
        ASSERT_NE(action, nullptr);
        // shortcut() is the first key of the action's list, the one Qt prints in the menu; the
        // second is found only through shortcuts().
        EXPECT_EQ(action->shortcut(), c.shown);
        EXPECT_TRUE(action->shortcuts().contains(c.second));
    }
}

TEST_F(FrameCommands, WindowTitleNamesTheDocumentAndShowsTheModifiedMark)
{
    Doc().NewDocument(nullptr, 0, 0, 0);
    Frame().UpdateCommandUI();
    // windowTitle() returns the text with its [*] placeholder. Qt draws an asterisk there only
    // while isWindowModified() is true, so the title stays the same and the flag is checked apart.
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("無題[*] - カルセトニア３"));
    EXPECT_FALSE(Frame().isWindowModified());

    Doc().SetModifiedFlag(TRUE);
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().isWindowModified());

    // The path includes a folder, yet the title expected below has the file name alone.
    Doc().SetPathName(m_folders.Path(QStringLiteral("名刺.3zk")));
    Doc().SetModifiedFlag(FALSE);
    Frame().UpdateCommandUI();
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("名刺.3zk[*] - カルセトニア３"));
    EXPECT_FALSE(Frame().isWindowModified());
}
