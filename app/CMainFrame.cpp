// The main window made: the canvas view and side panel, the menus, toolbars, status bar and
// accelerator tables, with the command, button and key tables behind them. The panels are in
// CMainFramePanels.cpp, the commands in CMainFrameCommands.cpp, the update rules and status
// bar in CMainFrameUpdate.cpp, placement and dropped files in CMainFrameWindow.cpp.

#include "CMainFrameInternal.h"

#include "CKeyboardIndicators.h"
#include "CPanelSite.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "FramePictures.h"

#include "catalog/CDesignPanel.h"
#include "platform/Profile.h"
#include "platform/WinGdi.h"
#include "res/StringTable.h"
#include "sheets/CViewDesign.h"
#include "sheets/Palette.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace fp = framepictures;
using namespace mainframedetail;

namespace {

// CreateBars takes the row and the action of each panel toolbar button without testing for null,
// so a nonzero id in kPanelBarLayout must have a row here and one in kCommands. An id in this
// table also tells CreateBars to leave that action's picture alone when it fills the editing
// toolbar.
constexpr PanelButtonDef kPanelButtons[] = {
    {ID_PANEL_DESIGN, 260, 354, 286},    {ID_PANEL_BACKGROUND, 261, 353, 287},
    {ID_PANEL_TEXT, 262, 349, 288},      {ID_PANEL_ARTTEXT, 263, 348, 289},
    {ID_PANEL_IMAGE, 264, 347, 290},     {ID_PANEL_FIGURE, 265, 346, 291},
    {ID_PANEL_STAMP, 266, 345, 292},     {ID_PANEL_QRCODE, 665, 667, 666},
    {ID_PANEL_FRAME, 267, 344, 293},     {ID_PANEL_SELECT_PERSON, 373, 374, 375},
    {ID_CARD_RECORDS, 268, 343, 294},    {ID_SHEET_MODE, 269, 377, 295},
    {ID_PANEL_PRINT, 271, 352, 296},     {ID_FILE_SAVE_AS, 272, 351, 297},
    {ID_DESIGN_REGISTER, 273, 350, 298},
};
// The panel toolbar's order; 0 is a separator.
constexpr UINT kPanelBarLayout[] = {ID_PANEL_DESIGN,
                                    ID_PANEL_BACKGROUND,
                                    0,
                                    ID_PANEL_TEXT,
                                    ID_PANEL_ARTTEXT,
                                    ID_PANEL_IMAGE,
                                    ID_PANEL_FIGURE,
                                    ID_PANEL_STAMP,
                                    ID_PANEL_QRCODE,
                                    0,
                                    ID_PANEL_FRAME,
                                    ID_PANEL_SELECT_PERSON,
                                    ID_CARD_RECORDS,
                                    0,
                                    ID_SHEET_MODE,
                                    0,
                                    ID_PANEL_PRINT,
                                    0,
                                    ID_FILE_SAVE_AS,
                                    ID_DESIGN_REGISTER};
// The editing toolbar's order; 0 is a separator.
constexpr UINT kEditBarLayout[] = {ID_EDIT_UNDO,
                                   ID_EDIT_REDO,
                                   0,
                                   ID_ZOOM_IN,
                                   ID_ZOOM_OUT,
                                   0,
                                   ID_EDIT_DELETE,
                                   0,
                                   ID_FILE_NEW,
                                   ID_FILE_OPEN,
                                   0,
                                   ID_SIDE_TOGGLE,
                                   0,
                                   ID_ARRANGE_TO_FRONT,
                                   ID_ARRANGE_TO_BACK,
                                   ID_ARRANGE_LOCK,
                                   ID_ARRANGE_UNLOCK,
                                   ID_ARRANGE_GROUP,
                                   ID_ARRANGE_UNGROUP,
                                   ID_ARRANGE_ALIGN,
                                   ID_ARRANGE_BLOCK_ALIGN,
                                   ID_ARRANGE_CENTER_HORZ,
                                   ID_ARRANGE_CENTER_VERT,
                                   0,
                                   ID_LAYER_PARTS,
                                   ID_LAYER_BACKGROUND,
                                   ID_LAYER_FRAMES,
                                   0};

// Commands: id, menu text, tooltip, checkable.
struct CommandDef {
    UINT id;
    // AddAction keeps only the part before the tab. The key that a menu shows comes from
    // kAccelerators, so changing the text after the tab changes nothing on screen.
    const char* text;
    // Used both as tooltip and as status bar text; an empty string leaves both unset.
    const char* tip;
    bool checkable;
};
// One row makes one QAction, and the order of the rows is the order kept in m_commandOrder. Ids
// must not repeat: a second row would replace the first in m_actions, while the first action
// stayed attached to the window. The rows with empty texts at the end are commands reached by key,
// not through the menus or toolbars built here.
constexpr CommandDef kCommands[] = {
    {ID_FILE_NEW, "新規作成(&N)\tCtrl+N", "新規作成", false},
    {ID_FILE_OPEN, "開く(&O)...\tCtrl+O", "開く", false},
    {ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S", "上書き保存", false},
    {ID_FILE_SAVE_AS, "名前を付けて保存(&A)...", "名前を付けて保存", false},
    {ID_DESIGN_REGISTER, "デザイン登録(&D)...", "デザイン登録", false},
    {ID_PANEL_PRINT, "印刷(&P)...\tCtrl+P", "印刷", true},
    {ID_FILE_PRINT_SETUP, "プリンタの設定(&R)...", "プリンタの設定", false},
    {ID_SAVE_CARD_RECORDS, "名刺データ(&M)", "名刺データを保存", false},
    {ID_SAVE_USER_SHEETS, "ユーザーシート(&U)", "ユーザーシートを保存", false},
    {ID_SAVE_USER_DESIGNS, "ユーザーデザイン(&G)", "ユーザーデザインを保存", false},
    {ID_IMPORT_CARD_RECORDS, "名刺データ(&E)", "名刺データを取り込む", false},
    {ID_IMPORT_USER_SHEETS, "ユーザーシート(&T)", "ユーザーシートを取り込む", false},
    {ID_IMPORT_USER_DESIGNS, "ユーザーデザイン(&L)", "ユーザーデザインを取り込む", false},
    {ID_APP_EXIT, "終了(&X)", "終了", false},
    {ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z", "元に戻す", false},
    {ID_EDIT_REDO, "やり直す(&R)\tCtrl+Y", "やり直す", false},
    {ID_EDIT_CUT, "切り取り(&T)", "切り取り", false},
    {ID_EDIT_COPY, "ｺﾋﾟｰ(&C)", "ｺﾋﾟｰ", false},
    {ID_EDIT_PASTE, "貼り付け(&P)", "貼り付け", false},
    {ID_EDIT_DELETE, "削除(&D)", "削除", false},
    {ID_EDIT_SELECTALL, "全体選択(&A)\tCtrl+A", "全体選択", false},
    {ID_EDIT_SELECTNONE, "選択解除(&N)", "選択解除", false},
    {ID_ZOOM_25, " 25%(&1)", " 25%", true},
    {ID_ZOOM_50, " 50%(&2)", " 50%", true},
    {ID_ZOOM_75, " 75%(&3)", " 75%", true},
    {ID_ZOOM_100, "100%(&4)", "100%", true},
    {ID_ZOOM_150, "150%(&5)", "150%", true},
    {ID_ZOOM_200, "200%(&6)", "200%", true},
    {ID_ZOOM_300, "300%(&7)", "300%", true},
    {ID_ZOOM_400, "400%(&8)", "400%", true},
    {ID_ZOOM_FIT, "全体表示(&A)", "全体表示", true},
    {ID_ZOOM_IN, "拡大して表示", "拡大して表示", false},
    {ID_ZOOM_OUT, "縮小して表示", "縮小して表示", false},
    {ID_VIEW_REFRESH, "再表示(&R)\tCtrl+R", "再表示", false},
    {ID_VIEW_CENTER_PAPER, "用紙を中央に配置(&C)\tCtrl+Shift+R", "用紙を中央に配置", false},
    {ID_SHEET_MODE, "シート表示(&P)\tCtrl+W", "シート表示", true},
    {ID_SIDE_TOGGLE, "裏面表示(&F)", "表と裏を切り替える", false},
    {ID_GRID_SHOW, "表示(&D)", "グリッドを表示", true},
    {ID_GRID_SNAP, "吸着(&F)", "グリッドに吸着", true},
    {ID_GRID_SETTINGS, "設定(&S)...", "グリッドの設定", false},
    {ID_GUIDE_ADD, "追加(&A)", "補助線を追加", false},
    {ID_GUIDE_REMOVE_ALL, "全削除(&D)", "補助線を全削除", false},
    {ID_GUIDE_SNAP, "吸着(&F)", "補助線に吸着", true},
    {ID_LAYER_PARTS, "編集オブジェクト", "編集オブジェクト", true},
    {ID_LAYER_BACKGROUND, "背景", "背景", true},
    {ID_LAYER_FRAMES, "飾り枠", "飾り枠", true},
    {ID_PANEL_DESIGN, "デザイン選択", "デザイン選択", true},
    {ID_PANEL_BACKGROUND, "背景", "背景", true},
    {ID_PANEL_TEXT, "テキスト", "テキスト", true},
    {ID_PANEL_ARTTEXT, "アートテキスト", "アートテキスト", true},
    {ID_PANEL_IMAGE, "イメージ", "イメージ", true},
    {ID_PANEL_FIGURE, "図形", "図形", true},
    {ID_PANEL_STAMP, "印鑑", "印鑑", true},
    {ID_PANEL_QRCODE, "QRコード", "QRコード", true},
    {ID_PANEL_FRAME, "流し込み枠", "流し込み枠", true},
    {ID_PANEL_SELECT_PERSON, "印刷するデータを指定", "印刷するデータを指定", true},
    {ID_CARD_RECORDS, "名刺データ(&M)...", "名刺データ", false},
    {ID_INSERT_PICTURE, "イメージファイルの挿入(&I)...", "イメージファイルの挿入", false},
    {ID_REPLACE_PICTURE, "イメージの差し替え(&R)...", "イメージの差し替え", false},
    {ID_LOAD_DESIGN, "デザインファイルの読み込み(&L)...", "デザインファイルの読み込み", false},
    {ID_ARRANGE_TO_FRONT, "一番前へ(&T)", "一番前へ", false},
    {ID_ARRANGE_FORWARD, "前へ(&F)", "前へ", false},
    {ID_ARRANGE_BACKWARD, "後ろへ(&B)", "後ろへ", false},
    {ID_ARRANGE_TO_BACK, "一番後ろへ(&G)", "一番後ろへ", false},
    {ID_ARRANGE_FLIP_HORZ, "水平反転", "水平反転", false},
    {ID_ARRANGE_FLIP_VERT, "垂直反転", "垂直反転", false},
    {ID_ARRANGE_ROTATE_RIGHT, "右 90度(&R)", "右 90度", false},
    {ID_ARRANGE_ROTATE_LEFT, "左 90度(&L)", "左 90度", false},
    {ID_ARRANGE_ROTATE_FREE, "任意角度(&A)", "任意角度", false},
    {ID_ARRANGE_ROTATE_RESET, "回転の解除(&N)", "回転の解除", false},
    {ID_ARRANGE_CENTER_HORZ, "左右中央(&Y)", "左右中央", false},
    {ID_ARRANGE_CENTER_VERT, "上下中央(&T)", "上下中央", false},
    {ID_ARRANGE_SPACE_HORZ, "水平等間隔(&H)", "水平等間隔", false},
    {ID_ARRANGE_SPACE_VERT, "垂直等間隔(&V)", "垂直等間隔", false},
    {ID_ARRANGE_ALIGN, "位置合わせ(&P)...", "位置合わせ", false},
    {ID_ARRANGE_BLOCK_ALIGN, "ブロック合わせ(&B)...", "ブロック合わせ", false},
    {ID_ARRANGE_LOCK, "ロック(&L)\tCtrl+L", "ロック", false},
    {ID_ARRANGE_UNLOCK, "ロック解除(&F)", "ロック解除", false},
    {ID_ARRANGE_GROUP, "グループ化(&G)\tCtrl+G", "グループ化", false},
    {ID_ARRANGE_UNGROUP, "グループ解除(&X)", "グループ解除", false},
    {ID_ARRANGE_RESTORE_ASPECT, "標準の比率に戻す", "標準の比率に戻す", false},
    {ID_PAPER_SETUP, "用紙の設定(&H)...", "用紙の設定", false},
    {ID_TOOL_ENVIRONMENT, "環境設定(&E)...", "環境設定", false},
    {ID_TOOL_PALETTE, "パレットの設定(&P)...", "パレットの設定", false},
    {ID_TWAIN_SETUP, "TWAIN設定(&T)...", "TWAIN設定", false},
    {ID_USER_SHEET, "ユーザシ－ト作成(&S)...", "ユーザシ－ト作成", false},
    {ID_GUIDE_MENU, "ガイドメニュー(&G)...", "ガイドメニューを表示する", false},
    {ID_HELP_FINDER, "トピックの検索(&H)", "トピックの検索", false},
    {ID_HELP, "ヘルプ\tF1", "ヘルプ", false},
    {ID_CONTEXT_HELP, "この部分のヘルプ\tShift+F1", "この部分のヘルプ", false},
    {ID_DEFAULT_HELP, "ヘルプ", "ヘルプ", false},
    {ID_WEB_MAKER, "トーヴァンシステムズ Webページ", "メーカーのWebページ", false},
    {ID_WEB_DISTRIBUTOR, "販売元 Webページ", "販売元のWebページ", false},
    {ID_APP_ABOUT, "カルセトニア３のバージョン情報(&A)...", "バージョン情報", false},
    {ID_CANCEL_EDIT_CNTR, "", "", false},
    {ID_NEXT_PANE, "", "", false},
    {ID_PREV_PANE, "", "", false},
};

// Accelerator table 104: key with modifiers and command. Table 105 leaves out the entries
// marked typing (the keys that an edit box needs).
struct AccelDef {
    QKeyCombination key;
    UINT id;
    // True takes the key away from the command while table 105 is active, so that the key press
    // reaches the edit box instead of being consumed as a shortcut.
    bool typing;
};
// A command may have several rows, and their order here is the order of its shortcuts. Copy has
// Ctrl+C (typing) and Ctrl+Insert (not typing): table 104 gives it both, with Ctrl+C first, while
// table 105 leaves it Ctrl+Insert alone. Delete has a single row, marked typing, so in table 105
// it has no key at all.
const AccelDef kAccelerators[] = {
    {Qt::CTRL | Qt::Key_A, ID_EDIT_SELECTALL, false},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY, true},
    {Qt::CTRL | Qt::Key_G, ID_ARRANGE_GROUP, false},
    {Qt::CTRL | Qt::Key_L, ID_ARRANGE_LOCK, false},
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW, false},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN, false},
    {Qt::CTRL | Qt::Key_P, ID_PANEL_PRINT, false},
    {Qt::CTRL | Qt::Key_R, ID_VIEW_REFRESH, false},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_R, ID_VIEW_CENTER_PAPER, false},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE, false},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE, true},
    {QKeyCombination(Qt::Key_Delete), ID_EDIT_DELETE, true},
    {QKeyCombination(Qt::Key_Escape), ID_CANCEL_EDIT_CNTR, false},
    {QKeyCombination(Qt::Key_F1), ID_HELP, false},
    {Qt::SHIFT | Qt::Key_F1, ID_CONTEXT_HELP, false},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE, false},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE, false},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY, false},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE, false},
    {Qt::CTRL | Qt::Key_W, ID_SHEET_MODE, false},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT, false},
    {Qt::CTRL | Qt::Key_Y, ID_EDIT_REDO, false},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO, false},
    // Second keys of commands come after the first: a menu item shows its command's first key.
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT, true},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO, false},
};

} // namespace

namespace mainframedetail {

// Wraps the document's operations in callbacks, so that their user needs to know neither the
// document nor the frame. Without a document the callbacks stay unset, and a caller has to test
// for that. The lambdas hold plain pointers to doc and view, so both must outlive the returned
// target.
CatalogueTarget CatalogueTargetOf(CQuorvi3Doc* doc, ICanvasView* view)
{
    CatalogueTarget t;
    if (!doc)
        return t;
    t.insertImage = [doc](CTxParts* part) { return doc->InsertImageParts(part); };
    t.getBackGround = [doc] { return doc->GetBackGround(); };
    t.setBackGround = [doc](CTxParts* background) { return doc->SetBackGround(background); };
    t.saveUndo = [doc] { doc->SaveUndo(); };
    t.labelRect = [doc, view] { return doc->GetCurrentLabelRect(view); }; // the card, not the sheet
    return t;
}

// The same arrangement for pictures, with the operations on frame images added. CreateClient hands
// the result to the design panel, which makes the lifetime rule matter there: document and view
// have to exist for as long as the panel may call back.
PhotoTarget PhotoTargetOf(CQuorvi3Doc* doc, ICanvasView* view)
{
    PhotoTarget t;
    if (!doc)
        return t;
    t.getBackGround = [doc] { return doc->GetBackGround(); };
    t.setBackGround = [doc](CTxParts* background) { return doc->SetBackGround(background); };
    t.getFrameParts = [doc] { return doc->GetFrameImageParts(); };
    t.insertFrameImage = [doc](CTxParts* image) { return doc->InsertFrameImage(image); };
    t.deleteParts = [doc](CTxParts* part) { return doc->DeleteParts(part); };
    t.setFrameImageColor = [doc](CTxParts* image, COLORREF color) {
        return doc->SetFrameImageColor(image, color);
    };
    t.invalidate = [doc] { doc->InvalidateCanvas(); };
    t.labelRect = [doc, view] { return doc->GetCurrentLabelRect(view); };
    // The request goes through the document and not straight to the window; the frame listens to
    // the document's notifier and switches the keys in SelectAccelTable, where 1 means the table
    // for typing and any other value the main one.
    t.switchAccelerators = [doc](int typing) { doc->SelectAccelTable(typing); };
    return t;
}

// A plain search through the short table. Null is an ordinary answer here and means that the
// command has no panel button; CreateBars relies on that when it chooses pictures.
const PanelButtonDef* FindPanelButton(UINT id)
{
    for (const auto& b : kPanelButtons)
        if (b.id == id)
            return &b;
    return nullptr;
}

} // namespace mainframedetail

// ---- Construction ------------------------------------------------------------------------------

CMainFrame::CMainFrame(CQuorvi3Doc* doc, QWidget* parent) : QMainWindow(parent), m_pDoc(doc)
{
    setWindowTitle(QStringLiteral("カルセトニア３"));
    setMinimumSize(400, 256);
    // Without this Qt delivers no drag or drop events to the window.
    setAcceptDrops(true);

    // The document's requests for an accelerator table.
    if (m_pDoc)
        connect(&m_pDoc->GetNotifier(), &CDocumentNotifier::AccelTableRequested, this,
                &CMainFrame::SelectAccelTable);
    // The client area: canvas view and side panel.
    CreateClient();
    // Placement: saved, unless minimised, else 90 % of the screen.
    CreateActions();
    // The actions have to exist by now: CreateMenus passes over an id it finds no action for, so
    // menus built earlier would come out empty without any error.
    CreateMenus();
    // Screen fonts and palette.
    if (CQuorvi3App* app = QuorviApp())
        app->FillScreenFonts();
    ResetPalette();
    LoadPalette();
    // Bars.
    CreateBars();
    // Comes after CreateClient, so the label of pane 2 does not exist yet while the view and the
    // panel are being made.
    CreateStatusBar();
    // Sets the keys on the actions already in m_actions; an action added after this call has no
    // shortcut until SelectAccelTable runs again.
    ApplyAccelerators();
    ApplyPlacementAtCreation();
    // Canvas width.
    ApplyPaneWidth();

    // Command states are polled four times a second, so code that changes the document or the
    // selection need not report it to the menus and toolbars. A hidden window skips the work but
    // keeps the timer running.
    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(250);
    connect(m_updateTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            UpdateCommandUI();
    });
    m_updateTimer->start();
    // The first tick is 250 ms away; this call sets the states before the window is first seen.
    UpdateCommandUI();
}

// Nothing is deleted by hand: the splitter, toolbars, actions, labels and timer have the window or
// one of its children as parent, and Qt deletes them with it.
CMainFrame::~CMainFrame() = default;

// Builds the client area from left to right: the view must come first, because the panel's
// callbacks capture it, and because the splitter numbers its children in the order they are added
// (0 canvas, 1 panel).
void CMainFrame::CreateClient()
{
    m_wndSplitter = new QSplitter(Qt::Horizontal, this);
    m_wndSplitter->setObjectName(QStringLiteral("splitter"));
    // Keeps the user from dragging a pane down to nothing; the minimum widths set below are then
    // real limits.
    m_wndSplitter->setChildrenCollapsible(false);
    if (CQuorvi3App* app = QuorviApp())
        app->m_pDoc = m_pDoc;
    auto* view = new CQuorvi3View(m_pDoc, m_wndSplitter);
    view->setMinimumWidth(50);
    connect(view, &CQuorvi3View::ViewTextChanged, this,
            [this](const QString& text) { SetPaneText(2, text); });
    m_wndSplitter->addWidget(view);
    // The handler is set on the class and not on an object, so it can still be called when this
    // window is gone. The QPointer turns null at that moment and the handler answers 0, as it does
    // when there is no document.
    CViewDesign::SetApplyHandler([frame = QPointer<CMainFrame>(this)](const QString& path) {
        return frame && frame->m_pDoc ? frame->m_pDoc->ApplyDesign(path) : 0;
    });
    auto* panel = new CDesignPanel(PhotoTargetOf(m_pDoc, view), m_wndSplitter);
    // The splitter does not let the panel become narrower than its contents need.
    panel->setMinimumWidth(PanelWidthNeeded());
    m_wndSplitter->addWidget(panel);
    // All extra width goes to the canvas when the window grows; the panel, with factor 0, keeps
    // its width.
    m_wndSplitter->setStretchFactor(0, 1);
    m_wndSplitter->setStretchFactor(1, 0);
    setCentralWidget(m_wndSplitter);
    // Must agree with the panel that is really on show, which at the start is the design panel.
    m_nShownPanel = int(EPanel::Design);
    panel->OnInitialUpdate();
    // Queued, so the designs are filled in by the event loop after the constructor has returned,
    // not in the middle of it. With the panel as context object, Qt drops the call if the panel is
    // destroyed first.
    QMetaObject::invokeMethod(
        panel, [panel] { panel->OnPanelMessage(WM_PANEL_FILL_DESIGNS); }, Qt::QueuedConnection);
    // Set last, once both the view and the panel exist.
    m_bPanelsReady = 1;
}

// Makes the one action that stands for a command everywhere. Menus, toolbars and shortcuts share
// it, so enabling, checking or giving it a picture once shows in all of them, and each way of
// triggering it ends in OnCommand with the same id.
QAction* CMainFrame::AddAction(UINT id, const QString& text, const QString& tip, bool checkable)
{
    // Cuts the key off the menu text: "開く(&O)...\tCtrl+O" becomes "開く(&O)...". Qt adds the key
    // itself from the action's shortcuts, and it would otherwise appear twice.
    auto* a = new QAction(text.section(QLatin1Char('\t'), 0, 0), this);
    a->setData(id);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    a->setCheckable(checkable);
    // With no tooltip set, Qt falls back on the action's text.
    if (!tip.isEmpty()) {
        a->setToolTip(tip);
        a->setStatusTip(tip);
    }
    // The keys work wherever the focus is within this window, but not while a separate dialog is
    // active.
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    addAction(a); // accelerators work without the menus
    // The map serves lookup by id and the switching of shortcuts; the list beside it keeps the
    // order of creation, which the map does not promise.
    m_actions[id] = a;
    m_commandOrder.push_back(id);
    return a;
}

void CMainFrame::CreateActions()
{
    for (const auto& c : kCommands)
        AddAction(c.id, QString::fromUtf8(c.text), QString::fromUtf8(c.tip), c.checkable);
    // Replaces the status bar text alone, with the first line of the string resource; the tooltip
    // stays the one from kCommands.
    if (QAction* side = FindAction(ID_SIDE_TOGGLE))
        side->setStatusTip(ResString(ID_SIDE_SWITCH).section(QLatin1Char('\n'), 0, 0));
}

void CMainFrame::CreateMenus()
{
    // Id 0 makes a separator. An id without an action is left out silently, so a mistyped entry
    // shows up only as a missing menu item.
    auto add = [this](QMenu* m, std::initializer_list<UINT> ids) {
        for (UINT id : ids) {
            if (id == 0)
                m->addSeparator();
            else if (QAction* a = FindAction(id))
                m->addAction(a);
        }
    };
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
    add(file,
        {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_DESIGN_REGISTER, 0,
         ID_PANEL_PRINT, ID_FILE_PRINT_SETUP, 0});
    QMenu* save = file->addMenu(QStringLiteral("ユーザーデータを保存(&I)..."));
    add(save, {ID_SAVE_CARD_RECORDS, ID_SAVE_USER_SHEETS, ID_SAVE_USER_DESIGNS});
    QMenu* load = file->addMenu(QStringLiteral("ユーザーデータを取り込む(&J)..."));
    add(load, {ID_IMPORT_CARD_RECORDS, ID_IMPORT_USER_SHEETS, ID_IMPORT_USER_DESIGNS});
    file->addSeparator();
    m_fileMenu = file;
    // Has two uses: it is the greyed line shown when there are no recent files, and it marks the
    // place where UpdateRecentFileMenu inserts them. It must therefore stay in the menu even when
    // hidden.
    m_recentPlaceholder = file->addAction(QStringLiteral("最近使ったファイル"));
    m_recentPlaceholder->setObjectName(QStringLiteral("recentFiles"));
    m_recentPlaceholder->setEnabled(false);
    // Connected before the general update at the end of this method. Qt calls slots in the order
    // of connection, so the list of files is rebuilt first and the command states are set after
    // it.
    connect(file, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
    add(file, {0, ID_APP_EXIT});

    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    add(edit,
        {ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_DELETE, 0,
         ID_EDIT_SELECTALL, ID_EDIT_SELECTNONE});

    QMenu* view = bar->addMenu(QStringLiteral("表示(&V)"));
    QMenu* zoom = view->addMenu(QStringLiteral("表示倍率(&Z)"));
    add(zoom,
        {ID_ZOOM_25, ID_ZOOM_50, ID_ZOOM_75, ID_ZOOM_100, ID_ZOOM_150, ID_ZOOM_200, ID_ZOOM_300,
         ID_ZOOM_400, 0, ID_ZOOM_FIT});
    add(view,
        {ID_ZOOM_IN, ID_ZOOM_OUT, 0, ID_VIEW_REFRESH, ID_VIEW_CENTER_PAPER, 0, ID_SHEET_MODE,
         ID_SIDE_TOGGLE, 0});
    QMenu* grid = view->addMenu(QStringLiteral("グリッド(&G)"));
    add(grid, {ID_GRID_SHOW, ID_GRID_SNAP, ID_GRID_SETTINGS});
    QMenu* guide = view->addMenu(QStringLiteral("補助線(&L)"));
    add(guide, {ID_GUIDE_ADD, ID_GUIDE_REMOVE_ALL, ID_GUIDE_SNAP});
    QMenu* layer = view->addMenu(QStringLiteral("レイヤー表示(&Y)"));
    add(layer, {ID_LAYER_PARTS, ID_LAYER_BACKGROUND, ID_LAYER_FRAMES});

    QMenu* make = bar->addMenu(QStringLiteral("作成(&C)"));
    add(make,
        {ID_PANEL_DESIGN, ID_PANEL_BACKGROUND, 0, ID_PANEL_TEXT, ID_PANEL_ARTTEXT, ID_PANEL_IMAGE,
         ID_PANEL_FIGURE, ID_PANEL_STAMP, ID_PANEL_QRCODE, 0, ID_PANEL_FRAME,
         ID_PANEL_SELECT_PERSON, ID_CARD_RECORDS, 0, ID_INSERT_PICTURE, ID_REPLACE_PICTURE,
         ID_LOAD_DESIGN});

    QMenu* arrange = bar->addMenu(QStringLiteral("配置(&A)"));
    QMenu* order = arrange->addMenu(QStringLiteral("順序(&O)"));
    add(order, {ID_ARRANGE_TO_FRONT, ID_ARRANGE_FORWARD, ID_ARRANGE_BACKWARD, ID_ARRANGE_TO_BACK});
    QMenu* flip = arrange->addMenu(QStringLiteral("反転(&I)"));
    add(flip, {ID_ARRANGE_FLIP_HORZ, ID_ARRANGE_FLIP_VERT});
    QMenu* rotate = arrange->addMenu(QStringLiteral("回転(&R)"));
    add(rotate,
        {ID_ARRANGE_ROTATE_RIGHT, ID_ARRANGE_ROTATE_LEFT, ID_ARRANGE_ROTATE_FREE,
         ID_ARRANGE_ROTATE_RESET});
    QMenu* align = arrange->addMenu(QStringLiteral("整列(&A)"));
    add(align,
        {ID_ARRANGE_CENTER_HORZ, ID_ARRANGE_CENTER_VERT, ID_ARRANGE_SPACE_HORZ,
         ID_ARRANGE_SPACE_VERT, 0, ID_ARRANGE_ALIGN, ID_ARRANGE_BLOCK_ALIGN});
    add(arrange,
        {0, ID_ARRANGE_LOCK, ID_ARRANGE_UNLOCK, 0, ID_ARRANGE_GROUP, ID_ARRANGE_UNGROUP, 0,
         ID_ARRANGE_RESTORE_ASPECT});

    QMenu* tools = bar->addMenu(QStringLiteral("ツール(&T)"));
    add(tools,
        {ID_PAPER_SETUP, 0, ID_TOOL_ENVIRONMENT, ID_TOOL_PALETTE, 0, ID_TWAIN_SETUP, ID_USER_SHEET,
         0, ID_GUIDE_MENU});

    QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    add(help, {ID_HELP_FINDER, 0, ID_WEB_MAKER, ID_WEB_DISTRIBUTOR, 0, ID_APP_ABOUT});

    // Brings the states up to date at the moment a menu opens, instead of up to 250 ms late. The
    // search also goes into submenus, but it finds only menus that exist by now, so new ones have
    // to be added above.
    for (QMenu* m : bar->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::UpdateRecentFileMenu()
{
    // The old items leave the menu at once, so that they never stand beside the new ones. Their
    // deletion waits for the event loop, because one of them may still be in the middle of its own
    // triggered signal.
    for (QAction* a : m_recentActions) {
        m_fileMenu->removeAction(a);
        a->deleteLater();
    }
    m_recentActions.clear();
    const CQuorvi3App* app = QuorviApp();
    // No application object counts as an empty list, so the loop below never uses a null app.
    const int count = app ? app->GetRecentFiles().GetCount() : 0;
    m_recentPlaceholder->setVisible(count == 0);
    for (int i = 0; i < count; ++i) {
        // The position in the list is coded in the id: the third file (i = 2) gets
        // ID_FILE_MRU_FILE1 + 2. The ids following ID_FILE_MRU_FILE1 must stay free for as many
        // files as the list can hold.
        const UINT id = ID_FILE_MRU_FILE1 + UINT(i);
        auto* a = new QAction(app->GetRecentFiles().GetMenuText(i), this);
        a->setData(id);
        a->setObjectName(QStringLiteral("cmd%1").arg(id));
        // The menu shortens the path: the status bar shows it whole.
        a->setStatusTip(app->GetRecentFiles().GetPath(i));
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // Each item goes directly before the placeholder and so after the ones already inserted,
        // which keeps the order of the list. These actions are not entered in m_actions, so
        // SelectAccelTable does not touch them.
        m_fileMenu->insertAction(m_recentPlaceholder, a);
        m_recentActions.push_back(a);
    }
}

void CMainFrame::CreateBars()
{
    // Panel toolbar in its coloured band.
    m_wndPanelBar = new QToolBar(QStringLiteral("パネル"), this);
    m_wndPanelBar->setObjectName(QStringLiteral("panelBar"));
    m_wndPanelBar->setMovable(false);
    m_wndPanelBar->setFloatable(false);
    m_wndPanelBar->setIconSize(QSize(fp::kPanelButtonWidth, fp::kPanelButtonHeight));
    m_wndPanelBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The rules select by object name, so they leave the editing toolbar as it is; they stop
    // working if the name set above changes.
    m_wndPanelBar->setStyleSheet(QStringLiteral(
        "QToolBar#panelBar { background-color: rgb(115, 164, 255); border: none; spacing: 1px; }"
        "QToolBar#panelBar QToolButton { border: none; padding: 0px; }"));
    for (UINT id : kPanelBarLayout) {
        if (id == 0) {
            m_wndPanelBar->addSeparator();
            continue;
        }
        QAction* a = FindAction(id);
        const PanelButtonDef* def = FindPanelButton(id);
        m_wndPanelBar->addAction(a);
        a->setIcon(QIcon(fp::PanelButton(id, fp::EState::Normal)));
        // Records which picture the button now carries; it has to be changed together with the
        // icon.
        m_buttonImage[id] = def->normal;
    }
    addToolBar(Qt::TopToolBarArea, m_wndPanelBar);
    // Has to stand between the two addToolBar calls: it makes the editing toolbar start on a row
    // of its own.
    addToolBarBreak(Qt::TopToolBarArea);

    // Editing toolbar.
    m_wndEditBar = new QToolBar(QStringLiteral("編集"), this);
    m_wndEditBar->setObjectName(QStringLiteral("editBar"));
    m_wndEditBar->setIconSize(QSize(fp::kEditButtonSize, fp::kEditButtonSize));
    for (UINT id : kEditBarLayout) {
        if (id == 0) {
            m_wndEditBar->addSeparator();
            continue;
        }
        QAction* a = FindAction(id);
        // An action has a single icon, shared by both toolbars. A command with a panel button
        // would lose its panel picture here, so it is passed over. No id in kEditBarLayout has one
        // at present, so each gets its editing picture.
        if (!FindPanelButton(id))
            a->setIcon(QIcon(fp::EditButton(id)));
        m_wndEditBar->addAction(a);
    }
    addToolBar(Qt::TopToolBarArea, m_wndEditBar);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    // Pane 0 is the message area of the status bar itself; panes 1 and 2 are sized by the
    // blanks of their strings; the keyboard lock indicators follow them.
    for (int pane = 1; pane <= 2; ++pane) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("pane%1").arg(pane));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The string is only measured, never shown: its width in the label's font, plus 8 pixels,
        // becomes the least width of the pane. Longer blanks in the resource make a wider pane.
        QString blanks = ResString(pane == 1 ? ID_INDICATOR_PATTERN : ID_INDICATOR_VIEWTEXT);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(blanks) + 8);
        // Permanent widgets stand at the right in the order they are added and are not covered by
        // messages, so the status tips of the commands leave these panes visible.
        bar->addPermanentWidget(label);
        m_paneText[pane] = label;
    }
    // Called last so that the indicators come after the panes. The result can be ignored: it is
    // null where the locks cannot be read, and otherwise the object belongs to the bar.
    CKeyboardIndicators::AddTo(bar);
}

void CMainFrame::ApplyAccelerators()
{
    // Emptied first, so that a second call does not list every key twice. m_accel holds all keys
    // of a command, including those marked typing, whichever table is active.
    m_accel.clear();
    for (const auto& k : kAccelerators)
        m_accel[k.id].push_back(QKeySequence(k.key));
    SelectAccelTable(0);
}

void CMainFrame::SelectAccelTable(int n)
{
    // Only 1 selects the table for typing; any other number gives the main table.
    m_nAccelTable = n == 1 ? IDR_PANEL_EDITING : IDR_MAINFRAME;
    // Goes through all actions, not just those with keys: a command whose keys are all left out
    // gets an empty list, and that is what releases the key. For n = 1, Delete ends with no
    // shortcut and Paste keeps only Shift+Insert; n = 0 gives them back Delete and Ctrl+V.
    for (const auto& [id, action] : m_actions) {
        QList<QKeySequence> keys;
        for (const auto& k : kAccelerators)
            if (k.id == id && !(m_nAccelTable == IDR_PANEL_EDITING && k.typing))
                keys.push_back(QKeySequence(k.key));
        // Replaces the whole list, so nothing is left over from the table used before.
        action->setShortcuts(keys);
    }
}
