// The single main window: a splitter of the canvas view (left) and the side panel of the
// object kind being edited (right), the panel toolbar in a coloured band, the editing toolbar,
// the status bar and every menu command as a QAction carrying its command id.
//
// Commands reach the frame, which runs its own handler, the canvas view's or the
// application's. One update function (UpdateCommandUI) runs every command's enable and check
// rule and applies it to the actions and toolbar buttons.
#pragma once

#include "platform/CCmdUI.h"
#include "platform/WinTypes.h"
#include "platform/WindowPlacement.h"
#include "res/CommandIds.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CEnvSheet;
class CQuorvi3Doc;
class CQuorvi3View;
class CPanelSite;
class CSidePanelView;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTimer;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The side panels, one at a time in the right pane of the splitter.
    enum class EPanel {
        Design,
        Photo,
        BackGround,
        Text,
        ArtText,
        Image,
        Figure,
        Stamp,
        QrCode,
        Frame,
        Sheet,
        Print,
        SelectPerson
    };

    // Design registration (ID_DESIGN_REGISTER) is on.
    static constexpr bool kRegisterDesignBuilt = true;

    // Makes the whole window (the creation order of OnCreate), with a canvas view on doc.
    explicit CMainFrame(CQuorvi3Doc* doc, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CQuorvi3Doc* GetDocument() const { return m_pDoc; }
    CQuorvi3View* GetCanvasView() const;  // left pane
    CSidePanelView* GetPanelView() const; // right pane
    QSplitter* GetSplitter() const { return m_wndSplitter; }
    QAction* FindAction(UINT id) const;
    QToolBar* GetPanelBar() const { return m_wndPanelBar; }
    QToolBar* GetEditBar() const { return m_wndEditBar; }

    // Side panels. ShowPanel replaces the right pane; the named forms are the same for one
    // panel class each.
    void ShowPanel(EPanel panel);
    void ShowViewDesign() { ShowPanel(EPanel::Design); }
    void ShowViewPhoto() { ShowPanel(EPanel::Photo); }
    void ShowViewBackGround() { ShowPanel(EPanel::BackGround); }
    void ShowViewText() { ShowPanel(EPanel::Text); }
    void ShowViewArtText() { ShowPanel(EPanel::ArtText); }
    void ShowViewImage() { ShowPanel(EPanel::Image); }
    void ShowViewFigure() { ShowPanel(EPanel::Figure); }
    void ShowViewStamp() { ShowPanel(EPanel::Stamp); }
    void ShowViewQrCode() { ShowPanel(EPanel::QrCode); }
    void ShowViewFrame() { ShowPanel(EPanel::Frame); }
    void ShowViewSheet() { ShowPanel(EPanel::Sheet); }
    void ShowViewPrint() { ShowPanel(EPanel::Print); }
    void ShowViewSelectPerson() { ShowPanel(EPanel::SelectPerson); }
    // The panel that is shown, or -1 before both panes exist.
    int GetShownPanel() const;

    // 1 when the right pane holds the panel of a panel command (for ID_PANEL_DESIGN the photo
    // panel when photo is set); 0 before both panes exist and for other ids.
    int IsPanelShown(UINT id, BOOL photo) const;
    // The pressed state and picture of a panel toolbar button after its update rule.
    void UpdateToolButtonImage(CCmdUI& ui);
    // 1: the accelerators without Delete, Shift+Delete, Ctrl+C and Ctrl+V (a panel edit box
    // is being typed in); any other value: the full set.
    void SelectAccelTable(int n);
    UINT GetAccelTable() const { return m_nAccelTable; } // IDR_MAINFRAME or IDR_PANEL_EDITING
    // 1 when an edit box of the side panel has the focus (0 while the canvas has it).
    int IsPanelEditFocused() const;
    // The canvas view ends a line, figure or polygon creation in progress.
    void EndPendingCreation();
    // Button ID_SIDE_TOGGLE shows its own picture when flag is set, else the side-switch one.
    void SetSideButtonImage(BOOL flag);
    int GetSideButtonImage() const { return m_nSideButtonImage; } // 7 or 21
    // The picture a panel toolbar button shows now (its bitmap id: normal, on-state or
    // disabled image of the button table); 0 for other ids.
    int GetButtonImage(UINT id) const;

    // Commands: runs the handler of id (what a menu, button or accelerator does).
    void OnCommand(UINT id);
    // The state the update rule of id gives now.
    CCmdUI QueryCommand(UINT id);
    // Runs every command's update rule and applies it to the actions and buttons.
    void UpdateCommandUI();
    // The window title: the document's title and the program's name, and the modified mark.
    void UpdateFrameTitle();

    // Status bar panes: 1 the making pattern, 2 the canvas view's and the paper search's texts.
    // redraw: the pane is painted at once (for a dialog's progress while events do not run).
    void SetPaneText(int pane, const QString& text, bool redraw = false);
    QString GetPaneText(int pane) const;
    // What a dialog calls with its progress text for pane 2 (drawn at once; empty clears it).
    std::function<void(const QString&)> DialogStatusHandler();

    // Help: the help page of a context (cmd 1: data is the context id; 3 contents; 4 search;
    // 11 index). Also used by the dialogs (context 0x20000 + dialog id).
    void WinHelp(DWORD data, UINT cmd = 1);
    // The dialog id whose help page tells about widget (a window of the frame): the side panel's
    // page it is on, else the main window's (IDR_MAINFRAME).
    UINT HelpContextAt(const QWidget* widget) const;

    // Window placement as the ten-number profile text stores it.
    WINDOWPLACEMENT GetWindowPlacement() const;
    void SetWindowPlacement(const WINDOWPLACEMENT& wp);
    // The placement of a first start: 90 % of the screen, centred.
    WINDOWPLACEMENT DefaultPlacement() const;
    // Writes Settings/WindowsPosition and Settings/WndPaneSize (what closing does first).
    void SavePlacement();

    // The environment settings: the sheet filled from the profile (section Config), and the
    // sheet's values written back.
    static void LoadEnvSettings(CEnvSheet& sheet);
    static void SaveEnvSettings(const CEnvSheet& sheet);

    // Files dropped on the window, handed one after another to the open function.
    void OpenDroppedFiles(const QStringList& paths);
    // The open function for dropped files; by default the application's OpenDocumentFile.
    void SetOpenFileFunction(std::function<bool(const QString&)> fn) { m_openFile = std::move(fn); }

    // Set by the canvas view after a new or opened document: the design button is redrawn.
    int m_bRedrawDesignButton = 0;
    // Sheet button picture: 0 normal, 1 sheet mode with the sheet panel, 2 sheet mode without.
    int m_nSheetButtonState = 0;
    int m_bPanelsReady = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // In the context-help mode (Shift+F1), a click opens the help of what was clicked.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    // The recent files in the File menu, in place of its placeholder (shown, disabled, while
    // the list is empty).
    void UpdateRecentFileMenu();
    void CreateBars();
    void CreateStatusBar();
    void CreateClient();
    void ApplyAccelerators();
    void ApplyPlacementAtCreation();
    void ApplyPaneWidth();
    QAction* AddAction(UINT id, const QString& text, const QString& tip = QString(),
                       bool checkable = false);
    void OnUpdate(CCmdUI& ui);
    bool UpdateByView(CCmdUI& ui);
    bool RunViewCommand(UINT id);
    bool RunAppCommand(UINT id);
    bool UpdateByApp(CCmdUI& ui);
    void OnPanelCommand(UINT id);
    void OnSheetMode();
    void OnCardRecords();
    void OnRegisterDesign();
    void OnSave(UINT id);
    void OnEnvironment();
    void OnPaletteEdit();
    void OnHelpCommand(UINT id);
    void ApplyState(QAction* action, const CCmdUI& ui);
    void SetSheetButtonImage();
    static EPanel PanelOfCommand(UINT id, BOOL photo, bool* ok);
    bool IsPhotoCard() const;
    bool UsesCardData() const;
    bool IsSheetMode() const;
    int CurrentPagePartCount() const;
    QSize PanelPageSize() const;
    // A window rectangle (without its frame) moved and shrunk so that the window lies on its
    // screen's available area.
    QRect FitToScreen(const QRect& client) const;
    // The same for the window as it stands (not while maximised or minimised).
    void FitWindowToScreen();
    // The width the side panel needs for its page: it never gets less.
    int PanelWidthNeeded() const;
    // The splitter's widths for a total: the pending canvas width, as far as the panel allows.
    void FitPanes(int total);

    CQuorvi3Doc* m_pDoc = nullptr;
    std::unique_ptr<CPanelSite> m_pPanelSite; // what the panels' sheets reach
    QSplitter* m_wndSplitter = nullptr;
    QToolBar* m_wndPanelBar = nullptr;
    QToolBar* m_wndEditBar = nullptr;
    QLabel* m_paneText[3] = {};
    bool m_bContextHelpWatched = false; // the application's events are watched for Shift+F1
    std::map<UINT, QAction*> m_actions;
    std::vector<UINT> m_commandOrder;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;
    std::map<UINT, std::vector<QKeySequence>> m_accel; // full table, by command
    UINT m_nAccelTable = IDR_MAINFRAME;
    int m_nSideButtonImage = 7;
    int m_nShownPanel = -1;
    WINDOWPLACEMENT m_placement;
    std::function<bool(const QString&)> m_openFile;
    QTimer* m_updateTimer = nullptr;
    std::map<UINT, int> m_buttonImage; // picture shown by each panel toolbar button
    int m_nPendingPaneWidth = -1;      // canvas width to apply once the window has its size
    bool m_bShownOnce = false;
};
