// The main frame's update rules: every command's enable, check and text rule, applied to the
// actions and toolbar buttons; the window title and the status bar's panes.

#include "CMainFrameInternal.h"

#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "res/StringTable.h"
#include "sheets/CPaletteEditDialog.h"
#include "sheets/CViewImage.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

// ---- Update rules ------------------------------------------------------------------------------

void CMainFrame::OnUpdate(CCmdUI& ui)
{
    const UINT id = ui.m_nID;
    const bool photo = IsPhotoCard();
    switch (id) {
    case ID_PANEL_DESIGN:
        ui.Enable(TRUE);
        UpdateToolButtonImage(ui);
        // With the redraw flag set, the remembered image number is cleared and the picture is
        // chosen a second time. The repaint comes at once instead of waiting for the event loop,
        // and the flag is then reset so that this happens once per request.
        if (m_bRedrawDesignButton) {
            m_buttonImage[ID_PANEL_DESIGN] = 0; // the picture is set again below
            UpdateToolButtonImage(ui);
            if (m_wndPanelBar)
                if (QWidget* w = m_wndPanelBar->widgetForAction(FindAction(ID_PANEL_DESIGN)))
                    w->repaint();
            m_bRedrawDesignButton = 0;
        }
        return;
    case ID_PANEL_BACKGROUND: ui.Enable(!photo); break;
    case ID_PANEL_TEXT:
    case ID_PANEL_ARTTEXT:
    case ID_PANEL_IMAGE:
    case ID_PANEL_FIGURE:
    case ID_PANEL_STAMP:
    case ID_PANEL_QRCODE: ui.Enable(!IsSheetMode()); break;
    case ID_PANEL_FRAME: ui.Enable(!IsSheetMode() && UsesCardData()); break;
    case ID_PANEL_SELECT_PERSON: ui.Enable(UsesCardData()); break;
    case ID_PANEL_PRINT: ui.Enable(TRUE); break;
    case ID_CARD_RECORDS: ui.Enable(!photo); break;
    case ID_DESIGN_REGISTER:
        // The build constant switches the command off for every document when it is false.
        // Otherwise the current page needs at least one part, so an empty design cannot be
        // registered.
        ui.Enable(kRegisterDesignBuilt && !photo && !IsSheetMode() && CurrentPagePartCount() >= 1);
        break;
    case ID_FILE_SAVE_AS: ui.Enable(m_pDoc != nullptr); break;
    case ID_FILE_SAVE:
        // Save needs both a change and a path. A new document that was modified but has no path
        // yet can be stored through Save As only.
        ui.Enable(m_pDoc && m_pDoc->IsModified() && !m_pDoc->GetPathName().isEmpty());
        return;
    case ID_SHEET_MODE: {
        // UpdateByView returns false when the view gave no rule. The text and check mark below are
        // set in either case, so they stay right on a disabled command.
        if (!UpdateByView(ui))
            ui.Enable(FALSE);
        const bool sheet = IsSheetMode();
        ui.SetText(ResString(sheet ? 42108 : 42109));
        ui.SetCheck(sheet ? 1 : 0);
        return;
    }
    case ID_SIDE_TOGGLE: {
        CQuorvi3View* view = GetCanvasView();
        if (!UpdateByView(ui))
            ui.Enable(FALSE); // until the view switches sides
        // Without a view the text is the same as for the front side.
        ui.SetText(ResString(view && !view->IsFrontSide() ? 42147 : 42148));
        return;
    }
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_EDIT_DELETE:
        // The view's rule runs first because it may enable the command; focus in a panel's edit
        // field then overrides it, so that these commands don't act on the canvas during typing.
        if (!UpdateByView(ui))
            ui.Enable(FALSE);
        else if (IsPanelEditFocused())
            ui.Enable(FALSE);
        return;
    case ID_VIEW_REFRESH: ui.Enable(GetCanvasView() != nullptr); return;
    case ID_TOOL_ENVIRONMENT: ui.Enable(TRUE); return;
    case ID_PANEL_TWAIN: {
        // Scanning needs a scanner found at start-up (or by the TWAIN setup command).
        const CQuorvi3App* app = QuorviApp();
        ui.Enable(m_pDoc && !IsSheetMode() && app && app->m_bTwainAvailable);
        return;
    }
    case ID_TOOL_PALETTE: ui.Enable(CPaletteEditDialog::IsAvailable()); return;
    case ID_HELP_FINDER:
    case ID_HELP:
    case ID_CONTEXT_HELP:
    case ID_DEFAULT_HELP:
    case ID_APP_EXIT:
    case ID_NEXT_PANE:
    case ID_PREV_PANE: ui.Enable(TRUE); return;
    default:
        // The application is asked before the view, and the first one that answers ends the
        // search.
        if (UpdateByApp(ui))
            return;
        if (!UpdateByView(ui))
            ui.Enable(FALSE); // a command nobody handles yet stays off
        return;
    }
    // Reached only by the cases that end in break; those that return leave the toolbar picture
    // alone.
    UpdateToolButtonImage(ui);
}

CCmdUI CMainFrame::QueryCommand(UINT id)
{
    // Runs the same rules as the menus and buttons on a fresh object. Asking is not free of
    // effects: for ID_PANEL_DESIGN it can repaint the button and clear the redraw flag.
    CCmdUI ui(id);
    OnUpdate(ui);
    return ui;
}

void CMainFrame::ApplyState(QAction* action, const CCmdUI& ui)
{
    // Each property is written only when it differs, since this runs for the whole command list at
    // every update. Any nonzero check value counts as checked.
    if (action->isEnabled() != ui.m_bEnabled)
        action->setEnabled(ui.m_bEnabled);
    if (action->isCheckable() && action->isChecked() != (ui.m_nCheck != 0))
        action->setChecked(ui.m_nCheck != 0);
    if (ui.m_bTextSet) {
        // Only the part before the first tab is kept: "Save\tCtrl+S" becomes "Save".
        QString text = ui.m_strText.section(QLatin1Char('\t'), 0, 0);
        if (action->text() != text)
            action->setText(text);
    }
}

void CMainFrame::UpdateCommandUI()
{
    // ApplyState dereferences the action, so an id belongs in m_commandOrder only if FindAction
    // knows it.
    for (UINT id : m_commandOrder) {
        QAction* a = FindAction(id);
        CCmdUI ui = QueryCommand(id);
        ApplyState(a, ui);
    }
    // The sheet button follows the view's mode once it is enabled.
    if (CQuorvi3View* view = GetCanvasView()) {
        // 0 is label mode, 1 is sheet mode with its panel shown, 2 is sheet mode with another
        // panel in front. Without a view the last state stays.
        int state = !view->IsSheetMode() ? 0 : IsPanelShown(ID_SHEET_MODE, FALSE) ? 1 : 2;
        m_nSheetButtonState = state;
    }
    // The button inside the image panel is separate from the command's action, so the scanner rule
    // is applied to it here. With another panel open the cast gives null.
    if (auto* image = dynamic_cast<CViewImage*>(GetPanelView()))
        image->TwainButton()->setEnabled(QueryCommand(ID_PANEL_TWAIN).m_bEnabled);
    SetSheetButtonImage();
    UpdateFrameTitle();
}

void CMainFrame::UpdateFrameTitle()
{
    // "name - program", with the modified mark where the window system shows it.
    const QString program = QStringLiteral("カルセトニア３");
    const QString name = m_pDoc ? m_pDoc->GetTitle() : QString();
    // Qt replaces [*] with its modified mark, or removes it, according to setWindowModified below.
    // A document titled "Card" gives "Card[*] - " and the program name.
    const QString title = name.isEmpty() ? program : name + QStringLiteral("[*] - ") + program;
    if (windowTitle() != title)
        setWindowTitle(title);
    setWindowModified(m_pDoc && m_pDoc->IsModified());
}

// ---- Status bar ----------------------------------------------------------------------------------

void CMainFrame::SetPaneText(int pane, const QString& text, bool redraw)
{
    // Stays null for a pane number outside 0 to 2 or a label not yet created, and then nothing is
    // written or repainted.
    QWidget* shown = nullptr;
    if (pane == 0) {
        statusBar()->showMessage(text);
        shown = statusBar();
    } else if (pane >= 1 && pane <= 2 && m_paneText[pane]) {
        m_paneText[pane]->setText(text);
        shown = m_paneText[pane];
    }
    // repaint draws immediately, so progress text appears even while a long operation keeps the
    // event loop from running.
    if (redraw && shown && shown->isVisible())
        shown->repaint();
}

std::function<void(const QString&)> CMainFrame::DialogStatusHandler()
{
    // The handler may outlive the frame. QPointer turns null when the frame is destroyed, and
    // later calls then do nothing.
    return [frame = QPointer<CMainFrame>(this)](const QString& text) {
        if (frame)
            frame->SetPaneText(2, text, true);
    };
}

QString CMainFrame::GetPaneText(int pane) const
{
    if (pane == 0)
        return statusBar()->currentMessage();
    return pane >= 1 && pane <= 2 && m_paneText[pane] ? m_paneText[pane]->text() : QString();
}
