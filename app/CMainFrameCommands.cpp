// The main frame's commands: a command sent to the frame's own handler, the canvas view's or
// the application's; the panel, sheet-mode, card-record, save, environment, palette and help
// commands the frame runs itself.

#include "CMainFrameInternal.h"

#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "carddata/CPersonDataDialog.h"
#include "platform/CWindowSaveSite.h"
#include "platform/DialogHelp.h"
#include "platform/HtmlHelp.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"
#include "sheets/CEnvSheet.h"
#include "sheets/CPaletteEditDialog.h"
#include "sheets/CSidePanelView.h"

#include <QApplication>
#include <QFileInfo>
#include <QWhatsThis>

namespace {

// Whether the print panel prints by itself (its print button sends the print command).
constexpr bool kPrintPanelPrints = true;

// Sorts out the ids whose whole effect is to swap the right pane, so that OnCommand can hand them
// to OnPanelCommand. ID_SHEET_MODE stays out although PanelOfCommand has a panel for it, because
// it switches a mode of the view and goes through OnSheetMode. ID_PANEL_TWAIN stays out too, as it
// inserts a picture and shows no panel.
bool IsPanelCommand(UINT id)
{
    switch (id) {
    case ID_PANEL_DESIGN:
    case ID_PANEL_BACKGROUND:
    case ID_PANEL_TEXT:
    case ID_PANEL_ARTTEXT:
    case ID_PANEL_IMAGE:
    case ID_PANEL_FIGURE:
    case ID_PANEL_STAMP:
    case ID_PANEL_QRCODE:
    case ID_PANEL_FRAME:
    case ID_PANEL_SELECT_PERSON:
    case ID_PANEL_PRINT: return true;
    default: return false;
    }
}

} // namespace

// ---- Commands ----------------------------------------------------------------------------------

void CMainFrame::OnCommand(UINT id)
{
    // A command its rule turns off does nothing, whichever way it arrives.
    if (!QueryCommand(id).m_bEnabled)
        return;
    if (IsPanelCommand(id)) {
        OnPanelCommand(id);
        // Unless the print panel prints by itself, the print command goes on to the print
        // dialog and prints.
        if (id == ID_PANEL_PRINT && !kPrintPanelPrints)
            if (CQuorvi3View* view = GetCanvasView())
                view->PrintWithDialog();
    } else {
        // Ids listed here belong to the frame. A new frame command needs its own case, or it falls
        // through to the application and then to the view.
        switch (id) {
        case ID_SHEET_MODE: OnSheetMode(); break;
        case ID_CARD_RECORDS: OnCardRecords(); break;
        case ID_DESIGN_REGISTER: OnRegisterDesign(); break;
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS: OnSave(id); break;
        case ID_TOOL_ENVIRONMENT: OnEnvironment(); break;
        case ID_TOOL_PALETTE: OnPaletteEdit(); break;
        case ID_PANEL_TWAIN:
            if (m_pDoc)
                m_pDoc->InsertScannedImage();
            break;
        case ID_HELP_FINDER:
        case ID_DEFAULT_HELP:
        case ID_HELP:
        case ID_CONTEXT_HELP: OnHelpCommand(id); break;
        case ID_APP_EXIT: close(); break;
        case ID_VIEW_REFRESH:
            // The view gets the first chance to refresh. The plain repaint is the fallback for
            // when its OnCommand returns false.
            if (CQuorvi3View* view = GetCanvasView()) {
                if (!view->OnCommand(id))
                    view->InvalidateCanvas(true);
            }
            break;
        // With two panes, next and previous come to the same thing, so both ids share one toggle.
        // Focus on the canvas or on a child of it moves to the panel; focus anywhere else, or
        // nowhere, moves to the canvas.
        case ID_NEXT_PANE:
        case ID_PREV_PANE: {
            CQuorvi3View* view = GetCanvasView();
            QWidget* panel = GetPanelView();
            QWidget* focus = QApplication::focusWidget();
            bool inView = view && focus && (focus == view || view->isAncestorOf(focus));
            if (inView && panel)
                panel->setFocus();
            else if (view)
                view->setFocus();
            break;
        }
        default:
            // The application is asked first, so an id it claims does not reach the view, even if
            // the view could run it too.
            if (!RunAppCommand(id))
                RunViewCommand(id);
            break;
        }
    }
    // A handler may have changed the panel, the sheet mode or the document, so the rules run again
    // after it. A command stopped by the check at the top returns before this.
    UpdateCommandUI();
}

// Passes a command on only if the view has a rule for it and that rule enables it. False means
// there is no view, no rule, a disabled command, or a view that did not take the command.
bool CMainFrame::RunViewCommand(UINT id)
{
    CQuorvi3View* view = GetCanvasView();
    if (!view)
        return false;
    CCmdUI ui(id);
    if (!UpdateByView(ui) || !ui.m_bEnabled)
        return false;
    return view->OnCommand(id);
}

bool CMainFrame::RunAppCommand(UINT id)
{
    CQuorvi3App* app = QuorviApp();
    if (!app || !CQuorvi3App::HandlesCommand(id))
        return false;
    // What OnCmdMsg returns is not looked at: claiming the id is enough to count as handled, and
    // keeps OnCommand from trying the view.
    app->OnCmdMsg(id);
    return true;
}

// True means that the application owns the id, not that the command is enabled. An owned id with
// no application object, or with no rule answering for it, is switched off and still gives true.
bool CMainFrame::UpdateByApp(CCmdUI& ui)
{
    if (!CQuorvi3App::HandlesCommand(ui.m_nID))
        return false;
    CQuorvi3App* app = QuorviApp();
    if (!app || !app->OnUpdateCmdUI(&ui))
        ui.Enable(FALSE); // no application to run it
    return true;
}

// Copies the view's two flags into ui. On false, ui is left as it came, so the caller can still
// apply another rule to it.
bool CMainFrame::UpdateByView(CCmdUI& ui)
{
    CQuorvi3View* view = GetCanvasView();
    bool enabled = false, checked = false;
    if (!view || !view->UpdateCommand(ui.m_nID, &enabled, &checked))
        return false;
    ui.Enable(enabled);
    ui.SetCheck(checked ? 1 : 0);
    return true;
}

void CMainFrame::OnPanelCommand(UINT id)
{
    // The photo-card setting picks what ID_PANEL_DESIGN stands for. On a photo card with the photo
    // panel open, the command ends here; with the design panel open, it goes on and puts the photo
    // panel in its place.
    const BOOL photo = IsPhotoCard();
    if (IsPanelShown(id, photo))
        return;
    CCmdUI ui(id);
    OnUpdate(ui);
    if (!ui.m_bEnabled)
        return;
    bool ok = false;
    EPanel panel = PanelOfCommand(id, photo, &ok);
    if (!ok)
        return;
    // The creation in progress is ended while the old panel is still in place, before ShowPanel
    // replaces it.
    EndPendingCreation();
    ShowPanel(panel);
}

void CMainFrame::OnSheetMode()
{
    CQuorvi3View* view = GetCanvasView();
    if (!view)
        return;
    // Asked before the command runs, so a pending creation is ended on the way into sheet mode and
    // not on the way out.
    if (!view->IsSheetMode())
        EndPendingCreation();
    view->OnCommand(ID_SHEET_MODE);
    // The mode is read again, since the view's command may have changed it. Outside sheet mode the
    // state is 0; in sheet mode it is 1 with the sheet panel in the right pane and 2 with another
    // panel there. SetSheetButtonImage turns 1 into picture 377 and 2 into 355, so the state must
    // be set before that call.
    m_nSheetButtonState = !view->IsSheetMode() ? 0 : IsPanelShown(ID_SHEET_MODE, FALSE) ? 1 : 2;
    SetSheetButtonImage();
    if (m_pDoc)
        view->setFocus();
}

void CMainFrame::OnCardRecords()
{
    if (IsPhotoCard())
        return;
    CQuorvi3App* app = QuorviApp();
    if (!app)
        return;
    EndPendingCreation();
    // The user meets the records of a file mended meanwhile, and is told before typing anything
    // that a file still unreadable cannot be saved over.
    CWindowSaveSite site(this);
    // The result is kept until after the dialog: a successful reread calls for a redraw even if
    // the user then cancels.
    const bool reread = app->m_persons.ReadAgain(site);
    app->m_persons.WarnIfUnopened(site);
    // The dialog works on its own list, filled from the application's records. Those records are
    // replaced only after the dialog is accepted.
    CPersonDataDialog dlg(this);
    dlg.m_list.Copy(app->m_persons);
    dlg.m_multiPerson = app->m_bNewPersonPerLabel;
    if (app->ExecModal(dlg) == QDialog::Accepted) {
        app->m_persons.RemoveAll();
        app->m_persons.Copy(dlg.m_list);
        // The new records are already in place in memory when the save is tried. If it fails, the
        // user sees the reason, the program goes on with the new records, and the redraw below
        // still takes place.
        if (!app->m_persons.Save(site))
            ShowMessageBox(app->m_persons.SaveFailureText(), MB_OK, 42251);
    } else if (!reread) {
        // Cancelled and nothing read again: the records are as they were, so neither the canvas
        // nor a panel needs renewing.
        return;
    }
    if (CQuorvi3View* view = GetCanvasView())
        view->InvalidateCanvas(true);
    // The panels that list the records are made again.
    if (IsPanelShown(ID_PANEL_SELECT_PERSON, FALSE))
        ShowPanel(EPanel::SelectPerson);
    else if (IsPanelShown(ID_PANEL_PRINT, FALSE))
        ShowPanel(EPanel::Print);
}

void CMainFrame::OnRegisterDesign()
{
    CCmdUI ui(ID_DESIGN_REGISTER);
    OnUpdate(ui);
    if (!ui.m_bEnabled || !m_pDoc)
        return;
    // Ended before the document is registered, so that registration does not start with a creation
    // in progress.
    EndPendingCreation();
    m_pDoc->RegisterDesign();
}

void CMainFrame::OnSave(UINT id)
{
    if (!m_pDoc)
        return;
    // Takes the focus away from a side panel edit box before the document is written.
    if (CQuorvi3View* view = GetCanvasView())
        view->setFocus();
    if (id == ID_FILE_SAVE_AS) {
        // An empty path makes DoSave take the route of the save dialog, the same one a plain save
        // falls back to below.
        m_pDoc->DoSave(QString());
        return;
    }
    // A path that names no writable file (a file of an older format keeps only its name)
    // goes through the save dialog.
    const QString path = m_pDoc->GetPathName();
    QFileInfo fi(path);
    // Three cases lead to the dialog: no path yet, a path whose file is gone, and a file that is
    // write-protected. Only an existing, writable file is saved in place.
    if (path.isEmpty() || !fi.exists() || !fi.isWritable())
        m_pDoc->DoSave(QString());
    else
        m_pDoc->DoSave(path);
}

// Reads the sheet's values from section Config, each with the default used when its key is absent.
// Keys must match those in SaveEnvSettings letter for letter, and a new setting needs a line in
// both. Colours are stored as whole numbers with red in the lowest byte: RGB(224, 255, 255) is
// 0xFFFFE0, or 16777184.
void CMainFrame::LoadEnvSettings(CEnvSheet& s)
{
    const QString c = QStringLiteral("Config");
    auto i = [&](const char* key, int def) {
        return CProfile::GetProfileInt(c, QString::fromLatin1(key), def);
    };
    s.m_desktopColor = COLORREF(i("DesktopColor", int(RGB(224, 255, 255))));
    s.m_backtopColor = COLORREF(i("BacktopColor", int(RGB(255, 255, 224))));
    s.m_gridColor = COLORREF(i("GridColor", int(RGB(192, 192, 192))));
    s.m_guidelineColor = COLORREF(i("GuidelineColor", int(RGB(0, 130, 0))));
    s.m_nGuidelineType = i("GuidelineType", 0);
    s.m_nGridType = i("GridType", 0);
    s.m_bGridFront = i("GridFront", 1);
    s.m_nPcdSelect = i("PcdSelect", 0);
    s.m_nPcdImageSize = i("PcdImageSize", 1);
    s.m_nPcdColor = i("PcdColor", 0);
    s.m_nUndo = i("Undo", 4);
    s.m_bPrintCheck = i("PrintCheck", 1);
    s.m_bLabelReverse = i("LabelReverse", 0);
    s.m_bIme = i("Ime", 1);
    // Kept as the folder is named; what older settings files hold (Shift-JIS text) reads the
    // same way.
    s.m_strDefaultFolder = CProfile::GetProfileText(c, QStringLiteral("DefaultFolder"));
    s.m_bGridSkip = i("GridSkip", 0);
    s.m_bPrintInvert = i("PrintInvert", 0);
    s.m_bUseSmallImage = i("UseSmallImage", 0);
    s.m_bNotSelectForm = i("NotSelectForm", 0);
    // Stored under the opposite sense: the profile says PrintDirect, the sheet says print as
    // bitmap. A missing key reads as 0 and so gives m_bPrintBitmap 1.
    s.m_bPrintBitmap = i("PrintDirect", 0) ? 0 : 1;
    s.m_nPrintResolution = i("PrintResolution", 0);
}

void CMainFrame::SaveEnvSettings(const CEnvSheet& s)
{
    const QString c = QStringLiteral("Config");
    auto w = [&](const char* key, int v) {
        CProfile::WriteProfileInt(c, QString::fromLatin1(key), v);
    };
    w("DesktopColor", int(s.m_desktopColor));
    w("BacktopColor", int(s.m_backtopColor));
    w("GridColor", int(s.m_gridColor));
    w("GuidelineColor", int(s.m_guidelineColor));
    w("GuidelineType", s.m_nGuidelineType);
    w("GridType", s.m_nGridType);
    w("GridFront", s.m_bGridFront);
    w("PcdSelect", s.m_nPcdSelect);
    w("PcdImageSize", s.m_nPcdImageSize);
    w("PcdColor", s.m_nPcdColor);
    w("Undo", s.m_nUndo);
    w("PrintCheck", s.m_bPrintCheck);
    w("LabelReverse", s.m_bLabelReverse);
    w("Ime", s.m_bIme);
    CProfile::WriteProfileText(c, QStringLiteral("DefaultFolder"), s.m_strDefaultFolder);
    w("GridSkip", s.m_bGridSkip);
    w("PrintInvert", s.m_bPrintInvert);
    w("UseSmallImage", s.m_bUseSmallImage);
    w("NotSelectForm", s.m_bNotSelectForm);
    // Turned round again to match LoadEnvSettings: m_bPrintBitmap 1 is written as 0, which loads
    // as 1.
    w("PrintDirect", s.m_bPrintBitmap ? 0 : 1);
    w("PrintResolution", s.m_nPrintResolution);
}

void CMainFrame::OnEnvironment()
{
    CEnvSheet sheet(QStringLiteral("環境設定"), this, 0);
    // Values go from the profile into the sheet's members first and from there into its controls.
    // On acceptance the way is reversed: StoreControls must come before SaveEnvSettings, or the
    // old values would be written back.
    LoadEnvSettings(sheet);
    sheet.LoadControls();
    CQuorvi3App* app = QuorviApp();
    const int result = app ? app->ExecModal(sheet) : sheet.exec();
    if (result != QDialog::Accepted)
        return;
    sheet.StoreControls();
    SaveEnvSettings(sheet);
    if (CQuorvi3View* view = GetCanvasView()) {
        // Comes after the profile has been written, so that the view does not load its settings
        // before the new ones are stored. The repaint then uses them.
        view->LoadSettings();
        view->InvalidateCanvas(true);
    }
}

void CMainFrame::OnPaletteEdit()
{
    // The editor changes the palette as the user goes; its answer does not matter.
    CPaletteEditDialog dlg(this);
    if (CQuorvi3App* app = QuorviApp())
        app->ExecModal(dlg);
    else
        dlg.DoModal();
}

void CMainFrame::OnHelpCommand(UINT id)
{
    switch (id) {
    case ID_HELP_FINDER:
    case ID_DEFAULT_HELP: WinHelp(0, HELP_FINDER); break;
    case ID_HELP:
        // Help contexts of dialogs are the dialog id added to a base. With the base 0x20000, a
        // dialog id of 100 gives 0x20064.
        WinHelp(HID_BASE_DIALOG + HelpContextAt(QApplication::focusWidget()), HELP_CONTEXT);
        break;
    case ID_CONTEXT_HELP:
        // The filter goes on the application object, so it sees events of widgets throughout the
        // window and not just the frame's own. It stays installed after the first use; outside the
        // help mode eventFilter passes events on.
        if (!m_bContextHelpWatched) {
            qApp->installEventFilter(this);
            m_bContextHelpWatched = true;
        }
        QWhatsThis::enterWhatsThisMode();
        break;
    default: break;
    }
}

UINT CMainFrame::HelpContextAt(const QWidget* widget) const
{
    const CSidePanelView* panel = GetPanelView();
    // An id of 0 from HelpContextWithin means that no page was found for the widget, and the main
    // window's page is used. A null widget, as when nothing has the focus, ends there too.
    if (panel && widget && (widget == panel || panel->isAncestorOf(widget)))
        if (const UINT id = HelpContextWithin(panel, widget))
            return id;
    return IDR_MAINFRAME;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::QueryWhatsThis || type == QEvent::WhatsThis) &&
        QWhatsThis::inWhatsThisMode()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Widgets of other top-level windows, such as dialogs, fail this test and keep their own
        // handling.
        if (widget && widget->window() == this) {
            // Everything in the window has help: the question-mark cursor shows over it.
            event->accept();
            // The help opens (and the mode ends) once the click has been handled: the mode's
            // own handler is still running.
            if (type == QEvent::WhatsThis) {
                // Worked out now, while the clicked widget surely exists. The queued call carries
                // just the number, so it does not matter if the widget is gone by then.
                const UINT context = HelpContextAt(widget);
                QMetaObject::invokeMethod(
                    this, [this, context] { WinHelp(HID_BASE_DIALOG + context, HELP_CONTEXT); },
                    Qt::QueuedConnection);
            }
            // The event stops here, so the widget does not show a help text of its own as well.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::WinHelp(DWORD data, UINT cmd)
{
    CWaitCursor wait;
    // Ends the question-mark mode before the help opens. For a click in that mode, this is reached
    // through the call queued in eventFilter.
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    QString path;
    if (CQuorvi3App* app = QuorviApp())
        path = app->GetHelpFilePath();
    // Covers both a missing application object and an application that gives no path.
    if (path.isEmpty())
        path = DefaultHelpFilePath();
    HtmlHelp(path, cmd, data);
}
