#include "CMainFrame.h"

#include "CKeyboardIndicators.h"
#include "CPanelSite.h"
#include "CPrintPanelSite.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "FramePictures.h"

#include "carddata/CPersonDataDialog.h"
#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CDesignPanel.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CPhotoPanel.h"
#include "model/CTxPage.h"
#include "platform/HtmlHelp.h"
#include "platform/Profile.h"
#include "platform/WaitCursor.h"
#include "platform/WinGdi.h"
#include "res/StringTable.h"
#include "sheets/CEnvSheet.h"
#include "sheets/CPaletteEditDialog.h"
#include "sheets/CViewArtText.h"
#include "sheets/CViewBackGround.h"
#include "sheets/CViewDesign.h"
#include "sheets/CViewFigure.h"
#include "sheets/CViewFrame.h"
#include "sheets/CViewImage.h"
#include "sheets/CViewPhoto.h"
#include "sheets/CViewPrint.h"
#include "sheets/CViewQrCode.h"
#include "sheets/CViewSelectPerson.h"
#include "sheets/CViewSheet.h"
#include "sheets/CViewStamp.h"
#include "sheets/CViewText.h"
#include "sheets/Palette.h"
#include "text/CArtShared.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include <cstdio>

namespace fp = framepictures;

namespace {

// What the catalogue panels and dropped catalogue pictures reach of the document.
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
    t.switchAccelerators = [doc](int typing) { doc->SelectAccelTable(typing); };
    return t;
}

// Panel toolbar: command, normal, on-state and disabled picture ids (photo-card design button:
// 370, 371, 372; sheet button on-state 377 in state 1, 355 in state 2).
struct PanelButtonDef {
    UINT id;
    int normal, on, disabled;
};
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

constexpr int kSideOwnImage = 7;     // the side button's own picture
constexpr int kSideSwitchImage = 21; // the picture of ID_SIDE_SWITCH

// Whether the print panel prints by itself (its print button sends the print command).
constexpr bool kPrintPanelPrints = true;

// Commands: id, menu text, tooltip, checkable.
struct CommandDef {
    UINT id;
    const char* text;
    const char* tip;
    bool checkable;
};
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
    bool typing;
};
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

const PanelButtonDef* FindPanelButton(UINT id)
{
    for (const auto& b : kPanelButtons)
        if (b.id == id)
            return &b;
    return nullptr;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

CMainFrame::CMainFrame(CQuorvi3Doc* doc, QWidget* parent) : QMainWindow(parent), m_pDoc(doc)
{
    setWindowTitle(QStringLiteral("カルセトニア３"));
    setMinimumSize(400, 256);
    setAcceptDrops(true);

    // The document's requests for an accelerator table.
    if (m_pDoc)
        connect(&m_pDoc->GetNotifier(), &CDocumentNotifier::AccelTableRequested, this,
                &CMainFrame::SelectAccelTable);
    // The client area: canvas view and side panel.
    CreateClient();
    // Placement: saved, unless minimised, else 90 % of the screen.
    CreateActions();
    CreateMenus();
    // Screen fonts and palette.
    if (CQuorvi3App* app = QuorviApp()) {
        if (app->m_screenFonts.GetCount() == 0)
            app->m_screenFonts.Enumerate();
        CArtShared::SetFontList(&app->m_screenFonts);
    }
    ResetPalette();
    LoadPalette();
    // Bars.
    CreateBars();
    CreateStatusBar();
    ApplyAccelerators();
    ApplyPlacementAtCreation();
    // Canvas width.
    ApplyPaneWidth();

    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(250);
    connect(m_updateTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            UpdateCommandUI();
    });
    m_updateTimer->start();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::CreateClient()
{
    m_wndSplitter = new QSplitter(Qt::Horizontal, this);
    m_wndSplitter->setObjectName(QStringLiteral("splitter"));
    m_wndSplitter->setChildrenCollapsible(false);
    if (CQuorvi3App* app = QuorviApp())
        app->m_pDoc = m_pDoc;
    auto* view = new CQuorvi3View(m_pDoc, m_wndSplitter);
    view->setMinimumWidth(50);
    connect(view, &CQuorvi3View::ViewTextChanged, this,
            [this](const QString& text) { SetPaneText(2, text); });
    m_wndSplitter->addWidget(view);
    CViewDesign::SetApplyHandler([frame = QPointer<CMainFrame>(this)](const QString& path) {
        return frame && frame->m_pDoc ? frame->m_pDoc->ApplyDesign(path) : 0;
    });
    auto* panel = new CDesignPanel(PhotoTargetOf(m_pDoc, view), m_wndSplitter);
    m_wndSplitter->addWidget(panel);
    m_wndSplitter->setStretchFactor(0, 1);
    m_wndSplitter->setStretchFactor(1, 0);
    setCentralWidget(m_wndSplitter);
    m_nShownPanel = int(EPanel::Design);
    panel->OnInitialUpdate();
    QMetaObject::invokeMethod(
        panel, [panel] { panel->OnPanelMessage(WM_PANEL_FILL_DESIGNS); }, Qt::QueuedConnection);
    m_bPanelsReady = 1;
}

QAction* CMainFrame::AddAction(UINT id, const QString& text, const QString& tip, bool checkable)
{
    auto* a = new QAction(text.section(QLatin1Char('\t'), 0, 0), this);
    a->setData(id);
    a->setObjectName(QStringLiteral("cmd%1").arg(id));
    a->setCheckable(checkable);
    if (!tip.isEmpty()) {
        a->setToolTip(tip);
        a->setStatusTip(tip);
    }
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    addAction(a); // accelerators work without the menus
    m_actions[id] = a;
    m_commandOrder.push_back(id);
    return a;
}

void CMainFrame::CreateActions()
{
    for (const auto& c : kCommands)
        AddAction(c.id, QString::fromUtf8(c.text), QString::fromUtf8(c.tip), c.checkable);
    if (QAction* side = FindAction(ID_SIDE_TOGGLE))
        side->setStatusTip(ResString(ID_SIDE_SWITCH).section(QLatin1Char('\n'), 0, 0));
}

void CMainFrame::CreateMenus()
{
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

    for (QMenu* m : bar->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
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
        m_buttonImage[id] = def->normal;
    }
    addToolBar(Qt::TopToolBarArea, m_wndPanelBar);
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
        QString blanks = ResString(pane == 1 ? ID_INDICATOR_PATTERN : ID_INDICATOR_VIEWTEXT);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(blanks) + 8);
        bar->addPermanentWidget(label);
        m_paneText[pane] = label;
    }
    CKeyboardIndicators::AddTo(bar);
}

void CMainFrame::ApplyAccelerators()
{
    m_accel.clear();
    for (const auto& k : kAccelerators)
        m_accel[k.id].push_back(QKeySequence(k.key));
    SelectAccelTable(0);
}

// ---- Panes and panels ---------------------------------------------------------------------------

CQuorvi3View* CMainFrame::GetCanvasView() const
{
    return m_wndSplitter ? dynamic_cast<CQuorvi3View*>(m_wndSplitter->widget(0)) : nullptr;
}

CSidePanelView* CMainFrame::GetPanelView() const
{
    return m_wndSplitter && m_wndSplitter->count() > 1
        ? dynamic_cast<CSidePanelView*>(m_wndSplitter->widget(1))
        : nullptr;
}

QAction* CMainFrame::FindAction(UINT id) const
{
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

int CMainFrame::GetShownPanel() const
{
    return m_bPanelsReady ? m_nShownPanel : -1;
}

void CMainFrame::ShowPanel(EPanel kind)
{
    if (!m_wndSplitter)
        return;
    CSidePanelView* panel = nullptr;
    UINT message = 0;
    switch (kind) {
    case EPanel::Design:
        panel = new CDesignPanel(PhotoTargetOf(m_pDoc, GetCanvasView()));
        message = WM_PANEL_FILL_DESIGNS;
        break;
    case EPanel::Photo: panel = new CPhotoPanel(PhotoTargetOf(m_pDoc, GetCanvasView())); break;
    case EPanel::BackGround:
        panel = new CBackGroundCataloguePanel(CatalogueTargetOf(m_pDoc, GetCanvasView()));
        message = WM_PANEL_FILL_CATALOGUE;
        break;
    case EPanel::Text: {
        auto* text = new CViewText;
        text->SetInsertHandler(
            [this](CTxParts* p) { return m_pDoc ? m_pDoc->InsertFrameParts(p) : 0; });
        panel = text;
        break;
    }
    case EPanel::ArtText: panel = new CViewArtText; break;
    case EPanel::Image: {
        auto* image = new CImageCataloguePanel(CatalogueTargetOf(m_pDoc, GetCanvasView()));
        image->SetTwainHandler([this] { OnCommand(ID_PANEL_TWAIN); });
        panel = image;
        message = WM_PANEL_FILL_CATALOGUE;
        break;
    }
    case EPanel::Figure: {
        auto* figure = new CViewFigure;
        figure->SetToolHandler([this](int tool) {
            if (m_pDoc)
                m_pDoc->BeginDrawFigure(tool);
            if (CQuorvi3View* view = GetCanvasView())
                view->setFocus();
        });
        panel = figure;
        break;
    }
    case EPanel::Stamp: panel = new CViewStamp; break;
    case EPanel::QrCode: panel = new CViewQrCode; break;
    case EPanel::Frame: panel = new CViewFrame; break;
    case EPanel::Sheet: panel = new CViewSheet; break;
    case EPanel::Print: {
        auto* print = new CViewPrint;
        print->AdoptPrintSite(std::make_unique<CPrintPanelSite>(m_pDoc));
        panel = print;
        break;
    }
    case EPanel::SelectPerson: {
        auto* persons = new CViewSelectPerson;
        persons->AdoptPrintSite(std::make_unique<CPrintPanelSite>(m_pDoc));
        panel = persons;
        break;
    }
    }
    const QList<int> sizes = m_wndSplitter->sizes();
    QWidget* old = m_wndSplitter->count() > 1 ? m_wndSplitter->replaceWidget(1, panel) : nullptr;
    if (!old)
        m_wndSplitter->addWidget(panel);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    if (sizes.size() == 2)
        m_wndSplitter->setSizes(sizes);
    m_nShownPanel = int(kind);
    if (!m_pPanelSite)
        m_pPanelSite = std::make_unique<CPanelSite>(this);
    panel->SetSite(m_pPanelSite.get());
    panel->OnInitialUpdate();
    panel->show();
    if (message)
        QMetaObject::invokeMethod(
            panel, [panel, message] { panel->OnPanelMessage(message); }, Qt::QueuedConnection);
    UpdateCommandUI();
}

CMainFrame::EPanel CMainFrame::PanelOfCommand(UINT id, BOOL photo, bool* ok)
{
    *ok = true;
    switch (id) {
    case ID_PANEL_DESIGN: return photo ? EPanel::Photo : EPanel::Design;
    case ID_PANEL_BACKGROUND: return EPanel::BackGround;
    case ID_PANEL_TEXT: return EPanel::Text;
    case ID_PANEL_ARTTEXT: return EPanel::ArtText;
    case ID_PANEL_IMAGE: return EPanel::Image;
    case ID_PANEL_FIGURE: return EPanel::Figure;
    case ID_PANEL_STAMP: return EPanel::Stamp;
    case ID_PANEL_QRCODE: return EPanel::QrCode;
    case ID_PANEL_FRAME: return EPanel::Frame;
    case ID_SHEET_MODE: return EPanel::Sheet;
    case ID_PANEL_PRINT: return EPanel::Print;
    case ID_PANEL_SELECT_PERSON: return EPanel::SelectPerson;
    default: *ok = false; return EPanel::Design;
    }
}

int CMainFrame::IsPanelShown(UINT id, BOOL photo) const
{
    if (!m_bPanelsReady)
        return 0;
    CSidePanelView* p = GetPanelView();
    if (!p)
        return 0;
    switch (id) {
    case ID_PANEL_DESIGN:
        return photo ? dynamic_cast<CViewPhoto*>(p) != nullptr
                     : dynamic_cast<CViewDesign*>(p) != nullptr;
    case ID_PANEL_BACKGROUND: return dynamic_cast<CViewBackGround*>(p) != nullptr;
    case ID_PANEL_TEXT: return dynamic_cast<CViewText*>(p) != nullptr;
    case ID_PANEL_ARTTEXT: return dynamic_cast<CViewArtText*>(p) != nullptr;
    case ID_PANEL_IMAGE: return dynamic_cast<CViewImage*>(p) != nullptr;
    case ID_PANEL_FIGURE: return dynamic_cast<CViewFigure*>(p) != nullptr;
    case ID_PANEL_STAMP: return dynamic_cast<CViewStamp*>(p) != nullptr;
    case ID_PANEL_QRCODE: return dynamic_cast<CViewQrCode*>(p) != nullptr;
    case ID_PANEL_FRAME: return dynamic_cast<CViewFrame*>(p) != nullptr;
    case ID_SHEET_MODE: return dynamic_cast<CViewSheet*>(p) != nullptr;
    case ID_PANEL_PRINT: return dynamic_cast<CViewPrint*>(p) != nullptr;
    case ID_PANEL_SELECT_PERSON: return dynamic_cast<CViewSelectPerson*>(p) != nullptr;
    default: return 0;
    }
}

void CMainFrame::UpdateToolButtonImage(CCmdUI& ui)
{
    const PanelButtonDef* def = FindPanelButton(ui.m_nID);
    if (!def)
        return;
    const bool photo = IsPhotoCard();
    const bool pressed = IsPanelShown(ui.m_nID, photo) != 0;
    ui.SetCheck(pressed ? 1 : 0);
    const bool photoButton = ui.m_nID == ID_PANEL_DESIGN && photo;
    fp::EState state = !ui.m_bEnabled ? fp::EState::Disabled
        : pressed                     ? fp::EState::On
                                      : fp::EState::Normal;
    int image = state == fp::EState::Disabled ? def->disabled
        : state == fp::EState::On             ? def->on
                                              : def->normal;
    if (photoButton)
        image = state == fp::EState::Disabled ? 372 : state == fp::EState::On ? 371 : 370;
    if (m_buttonImage[ui.m_nID] == image)
        return;
    m_buttonImage[ui.m_nID] = image;
    if (QAction* a = FindAction(ui.m_nID)) {
        QIcon icon(fp::PanelButton(ui.m_nID, state, photoButton));
        icon.addPixmap(fp::PanelButton(ui.m_nID, fp::EState::Disabled, photoButton),
                       QIcon::Disabled);
        a->setIcon(icon);
    }
}

int CMainFrame::GetButtonImage(UINT id) const
{
    auto it = m_buttonImage.find(id);
    return it == m_buttonImage.end() ? 0 : it->second;
}

void CMainFrame::SetSheetButtonImage()
{
    const PanelButtonDef* def = FindPanelButton(ID_SHEET_MODE);
    QAction* a = FindAction(ID_SHEET_MODE);
    if (!a)
        return;
    int image = def->normal;
    fp::EState state = fp::EState::Normal;
    if (!a->isEnabled()) {
        image = def->disabled;
        state = fp::EState::Disabled;
    } else if (m_nSheetButtonState == 1) {
        image = 377;
        state = fp::EState::On;
    } else if (m_nSheetButtonState == 2) {
        image = 355;
        state = fp::EState::On;
    }
    if (m_buttonImage[ID_SHEET_MODE] == image)
        return;
    m_buttonImage[ID_SHEET_MODE] = image;
    QIcon icon(fp::PanelButton(ID_SHEET_MODE, state, false, m_nSheetButtonState));
    icon.addPixmap(fp::PanelButton(ID_SHEET_MODE, fp::EState::Disabled), QIcon::Disabled);
    a->setIcon(icon);
}

void CMainFrame::SelectAccelTable(int n)
{
    m_nAccelTable = n == 1 ? IDR_PANEL_EDITING : IDR_MAINFRAME;
    for (const auto& [id, action] : m_actions) {
        QList<QKeySequence> keys;
        for (const auto& k : kAccelerators)
            if (k.id == id && !(m_nAccelTable == IDR_PANEL_EDITING && k.typing))
                keys.push_back(QKeySequence(k.key));
        action->setShortcuts(keys);
    }
}

int CMainFrame::IsPanelEditFocused() const
{
    CQuorvi3View* view = GetCanvasView();
    QWidget* focus = QApplication::focusWidget();
    if (view && focus && (focus == view || view->isAncestorOf(focus)))
        return 0;
    CSidePanelView* p = GetPanelView();
    if (!p)
        return 0;
    // The panels whose edit boxes count: text, background, photo, art text, image, figure,
    // stamp, QR code and print.
    if (dynamic_cast<CViewText*>(p) || dynamic_cast<CViewBackGround*>(p) ||
        dynamic_cast<CViewPhoto*>(p) || dynamic_cast<CViewArtText*>(p) ||
        dynamic_cast<CViewImage*>(p) || dynamic_cast<CViewFigure*>(p) ||
        dynamic_cast<CViewStamp*>(p) || dynamic_cast<CViewQrCode*>(p) ||
        dynamic_cast<CViewPrint*>(p))
        return p->IsEditFocused();
    return 0;
}

void CMainFrame::EndPendingCreation()
{
    if (CQuorvi3View* view = GetCanvasView())
        view->EndCreation();
}

void CMainFrame::SetSideButtonImage(BOOL flag)
{
    m_nSideButtonImage = flag ? kSideOwnImage : kSideSwitchImage;
    if (QAction* a = FindAction(ID_SIDE_TOGGLE))
        a->setIcon(QIcon(fp::EditButton(flag ? ID_SIDE_TOGGLE : ID_SIDE_SWITCH)));
}

// ---- Document state read by the rules ------------------------------------------------------------

bool CMainFrame::IsPhotoCard() const
{
    return m_pDoc && m_pDoc->GetPrintSettings().GetPhotoCard();
}

bool CMainFrame::UsesCardData() const
{
    return m_pDoc && m_pDoc->GetPrintSettings().GetUseCardData();
}

bool CMainFrame::IsSheetMode() const
{
    CQuorvi3View* view = GetCanvasView();
    return view && view->IsSheetMode();
}

int CMainFrame::CurrentPagePartCount() const
{
    CQuorvi3View* view = GetCanvasView();
    CTxPage* page = view ? view->GetCurrentPage() : nullptr;
    return page ? page->GetPartsCount() : 0;
}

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
            if (CQuorvi3View* view = GetCanvasView()) {
                if (!view->OnCommand(id))
                    view->InvalidateCanvas(true);
            }
            break;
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
            if (!RunAppCommand(id))
                RunViewCommand(id);
            break;
        }
    }
    UpdateCommandUI();
}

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
    app->OnCmdMsg(id);
    return true;
}

bool CMainFrame::UpdateByApp(CCmdUI& ui)
{
    if (!CQuorvi3App::HandlesCommand(ui.m_nID))
        return false;
    CQuorvi3App* app = QuorviApp();
    if (!app || !app->OnUpdateCmdUI(&ui))
        ui.Enable(FALSE); // no application to run it
    return true;
}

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
    EndPendingCreation();
    ShowPanel(panel);
}

void CMainFrame::OnSheetMode()
{
    CQuorvi3View* view = GetCanvasView();
    if (!view)
        return;
    if (!view->IsSheetMode())
        EndPendingCreation();
    view->OnCommand(ID_SHEET_MODE);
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
    CPersonDataDialog dlg(this);
    dlg.m_list.Copy(app->m_persons);
    dlg.m_multiPerson = app->m_bNewPersonPerLabel;
    if (app->ExecModal(dlg) != QDialog::Accepted)
        return;
    app->m_persons.RemoveAll();
    app->m_persons.Copy(dlg.m_list);
    if (!app->m_persons.Save())
        AfxMessageBox(42251u, MB_OK);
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
    EndPendingCreation();
    m_pDoc->RegisterDesign();
}

void CMainFrame::OnSave(UINT id)
{
    if (!m_pDoc)
        return;
    if (CQuorvi3View* view = GetCanvasView())
        view->setFocus();
    if (id == ID_FILE_SAVE_AS) {
        m_pDoc->DoSave(QString());
        return;
    }
    // A path that names no writable file (a file of an older format keeps only its name)
    // goes through the save dialog.
    const QString path = m_pDoc->GetPathName();
    QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists() || !fi.isWritable())
        m_pDoc->DoSave(QString());
    else
        m_pDoc->DoSave(path);
}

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
    s.m_strDefaultFolder = CProfile::GetProfileString(c, QStringLiteral("DefaultFolder"), "");
    s.m_bGridSkip = i("GridSkip", 0);
    s.m_bPrintInvert = i("PrintInvert", 0);
    s.m_bUseSmallImage = i("UseSmallImage", 0);
    s.m_bNotSelectForm = i("NotSelectForm", 0);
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
    CProfile::WriteProfileString(c, QStringLiteral("DefaultFolder"), s.m_strDefaultFolder);
    w("GridSkip", s.m_bGridSkip);
    w("PrintInvert", s.m_bPrintInvert);
    w("UseSmallImage", s.m_bUseSmallImage);
    w("NotSelectForm", s.m_bNotSelectForm);
    w("PrintDirect", s.m_bPrintBitmap ? 0 : 1);
    w("PrintResolution", s.m_nPrintResolution);
}

void CMainFrame::OnEnvironment()
{
    CEnvSheet sheet(QStringLiteral("環境設定"), this, 0);
    LoadEnvSettings(sheet);
    sheet.LoadControls();
    CQuorvi3App* app = QuorviApp();
    const int result = app ? app->ExecModal(sheet) : sheet.exec();
    if (result != QDialog::Accepted)
        return;
    sheet.StoreControls();
    SaveEnvSettings(sheet);
    if (CQuorvi3View* view = GetCanvasView()) {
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
    case ID_HELP: WinHelp(HID_BASE_DIALOG + IDR_MAINFRAME, HELP_CONTEXT); break;
    case ID_CONTEXT_HELP: QWhatsThis::enterWhatsThisMode(); break;
    default: break;
    }
}

void CMainFrame::WinHelp(DWORD data, UINT cmd)
{
    CWaitCursor wait;
    if (QWhatsThis::inWhatsThisMode())
        QWhatsThis::leaveWhatsThisMode();
    QString path;
    if (CQuorvi3App* app = QuorviApp())
        path = app->GetHelpFilePath();
    if (path.isEmpty())
        path = DefaultHelpFilePath();
    HtmlHelp(path, cmd, data);
}

// ---- Update rules ------------------------------------------------------------------------------

void CMainFrame::OnUpdate(CCmdUI& ui)
{
    const UINT id = ui.m_nID;
    const bool photo = IsPhotoCard();
    switch (id) {
    case ID_PANEL_DESIGN:
        ui.Enable(TRUE);
        UpdateToolButtonImage(ui);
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
        ui.Enable(kRegisterDesignBuilt && !photo && !IsSheetMode() && CurrentPagePartCount() >= 1);
        break;
    case ID_FILE_SAVE_AS: ui.Enable(m_pDoc != nullptr); break;
    case ID_FILE_SAVE:
        ui.Enable(m_pDoc && m_pDoc->IsModified() && !m_pDoc->GetPathName().isEmpty());
        return;
    case ID_SHEET_MODE: {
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
        ui.SetText(ResString(view && !view->IsFrontSide() ? 42147 : 42148));
        return;
    }
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_EDIT_DELETE:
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
        if (UpdateByApp(ui))
            return;
        if (!UpdateByView(ui))
            ui.Enable(FALSE); // a command nobody handles yet stays off
        return;
    }
    UpdateToolButtonImage(ui);
}

CCmdUI CMainFrame::QueryCommand(UINT id)
{
    CCmdUI ui(id);
    OnUpdate(ui);
    return ui;
}

void CMainFrame::ApplyState(QAction* action, const CCmdUI& ui)
{
    if (action->isEnabled() != ui.m_bEnabled)
        action->setEnabled(ui.m_bEnabled);
    if (action->isCheckable() && action->isChecked() != (ui.m_nCheck != 0))
        action->setChecked(ui.m_nCheck != 0);
    if (ui.m_bTextSet) {
        QString text = ui.m_strText.section(QLatin1Char('\t'), 0, 0);
        if (action->text() != text)
            action->setText(text);
    }
}

void CMainFrame::UpdateCommandUI()
{
    for (UINT id : m_commandOrder) {
        QAction* a = FindAction(id);
        CCmdUI ui = QueryCommand(id);
        ApplyState(a, ui);
    }
    // The sheet button follows the view's mode once it is enabled.
    if (CQuorvi3View* view = GetCanvasView()) {
        int state = !view->IsSheetMode() ? 0 : IsPanelShown(ID_SHEET_MODE, FALSE) ? 1 : 2;
        m_nSheetButtonState = state;
    }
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
    const QString title = name.isEmpty() ? program : name + QStringLiteral("[*] - ") + program;
    if (windowTitle() != title)
        setWindowTitle(title);
    setWindowModified(m_pDoc && m_pDoc->IsModified());
}

// ---- Status bar ----------------------------------------------------------------------------------

void CMainFrame::SetPaneText(int pane, const QString& text, bool redraw)
{
    QWidget* shown = nullptr;
    if (pane == 0) {
        statusBar()->showMessage(text);
        shown = statusBar();
    } else if (pane >= 1 && pane <= 2 && m_paneText[pane]) {
        m_paneText[pane]->setText(text);
        shown = m_paneText[pane];
    }
    if (redraw && shown && shown->isVisible())
        shown->repaint();
}

std::function<void(const QString&)> CMainFrame::DialogStatusHandler()
{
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

// ---- Placement -----------------------------------------------------------------------------------

WINDOWPLACEMENT CMainFrame::GetWindowPlacement() const
{
    WINDOWPLACEMENT wp;
    wp.flags = 0;
    wp.showCmd = isMinimized() ? SW_SHOWMINIMIZED
        : isMaximized()        ? SW_SHOWMAXIMIZED
                               : SW_SHOWNORMAL;
    QRect r = isVisible() && (isMinimized() || isMaximized()) ? normalGeometry() : geometry();
    if (!r.isValid())
        r = geometry();
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-1, -1};
    wp.rcNormalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return wp;
}

void CMainFrame::SetWindowPlacement(const WINDOWPLACEMENT& wp)
{
    const RECT& r = wp.rcNormalPosition;
    setGeometry(QRect(r.left, r.top, std::max(0, int(r.right - r.left)),
                      std::max(0, int(r.bottom - r.top))));
    if (wp.showCmd == SW_SHOWMAXIMIZED)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
}

QSize CMainFrame::PanelPageSize() const
{
    return CSidePanelView::FirstPageSize();
}

WINDOWPLACEMENT CMainFrame::DefaultPlacement() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // The full-screen client area is the available area; its height less a title bar plus a
    // menu is the available height again, near enough.
    const int cx = avail.width();
    const int cy = avail.height();
    const int width = MulDiv(cx, 90, 100);
    const int height = MulDiv(cy, 90, 100);
    WINDOWPLACEMENT wp;
    wp.flags = 0;
    wp.showCmd = SW_SHOWNORMAL;
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-1, -1};
    const int left = avail.left() + (cx - width) / 2;
    const int top = avail.top() + (cy - height) / 2;
    wp.rcNormalPosition = {left, top, left + width, top + height};
    // The side panel's first page must fit: the bottom grows by what the pane lacks.
    CQuorvi3App* app = QuorviApp();
    const int marginTop = app ? app->m_nPanelMarginTop : 9;
    const int marginBottom = app ? app->m_nPanelMarginBottom : 9;
    int chrome = 0;
    if (menuWidget())
        chrome += menuWidget()->sizeHint().height();
    if (m_wndPanelBar)
        chrome += m_wndPanelBar->sizeHint().height();
    if (m_wndEditBar)
        chrome += m_wndEditBar->sizeHint().height();
    if (QStatusBar* sb = findChild<QStatusBar*>())
        chrome += sb->sizeHint().height();
    const int paneHeight = height - chrome;
    const int need = marginTop + marginBottom + PanelPageSize().height() - paneHeight;
    if (need > 0)
        wp.rcNormalPosition.bottom += need;
    return wp;
}

void CMainFrame::ApplyPlacementAtCreation()
{
    WINDOWPLACEMENT wp;
    std::string saved =
        CProfile::GetProfileString(QStringLiteral("Settings"), QStringLiteral("WindowsPosition"));
    if (!ParseWindowPlacement(saved, wp) || wp.showCmd == SW_SHOWMINIMIZED)
        wp = DefaultPlacement();
    SetWindowPlacement(wp);
    m_placement = wp;
    if (CQuorvi3App* app = QuorviApp())
        app->m_placement = wp;
}

void CMainFrame::ApplyPaneWidth()
{
    CQuorvi3App* app = QuorviApp();
    const int marginLeft = app ? app->m_nPanelMarginLeft : 11;
    const int marginRight = app ? app->m_nPanelMarginRight : 11;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    int width = geometry().width() - PanelPageSize().width() - marginLeft - marginRight - 3 * frame;
    std::string saved =
        CProfile::GetProfileString(QStringLiteral("Settings"), QStringLiteral("WndPaneSize"));
    int w = 0, h = 0;
    if (std::sscanf(saved.c_str(), "%d,%d", &w, &h) == 2)
        width = w;
    m_nPendingPaneWidth = std::max(0, width);
    const int total = std::max(m_wndSplitter->width(), geometry().width());
    m_wndSplitter->setSizes({m_nPendingPaneWidth, std::max(1, total - m_nPendingPaneWidth)});
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_bShownOnce && m_nPendingPaneWidth >= 0) {
        m_bShownOnce = true;
        const int total = m_wndSplitter->width() - m_wndSplitter->handleWidth();
        m_wndSplitter->setSizes({std::min(m_nPendingPaneWidth, std::max(0, total - 1)),
                                 std::max(1, total - m_nPendingPaneWidth)});
    }
}

void CMainFrame::SavePlacement()
{
    WINDOWPLACEMENT wp = GetWindowPlacement();
    wp.flags = 0;
    if (isMaximized() &&
        (wp.showCmd == SW_HIDE || wp.showCmd == SW_SHOWMINIMIZED ||
         wp.showCmd == SW_SHOWMINNOACTIVE))
        wp.showCmd = SW_SHOWNORMAL;
    CProfile::WriteProfileString(QStringLiteral("Settings"), QStringLiteral("WindowsPosition"),
                                 FormatWindowPlacement(wp));
    const QList<int> sizes = m_wndSplitter->sizes();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d,%d", sizes.isEmpty() ? 0 : sizes[0],
                  m_wndSplitter->height());
    CProfile::WriteProfileString(QStringLiteral("Settings"), QStringLiteral("WndPaneSize"), buf);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    SavePlacement();
    if (m_pDoc && !m_pDoc->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---- Dropped files -------------------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() ||
        event->mimeData()->hasFormat(QString::fromLatin1(catalogue::PictureMimeType())))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // A picture dragged from a catalogue panel goes onto the card.
    const QString picture = QString::fromLatin1(catalogue::PictureMimeType());
    if (event->mimeData()->hasFormat(picture)) {
        event->acceptProposedAction();
        catalogue::InsertPictureFile(CatalogueTargetOf(m_pDoc, GetCanvasView()),
                                     QString::fromUtf8(event->mimeData()->data(picture)));
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    activateWindow();
    OpenDroppedFiles(paths);
}

void CMainFrame::OpenDroppedFiles(const QStringList& dropped)
{
    // Pictures go into the label and designs are loaded into it; documents are opened.
    QStringList paths;
    for (const QString& p : dropped) {
        CQuorvi3View* view = GetCanvasView();
        if (!view || view->OpenDroppedFile(p) < 0)
            paths << p;
    }
    if (paths.isEmpty()) {
        UpdateCommandUI();
        return;
    }
    if (m_openFile) {
        for (const QString& p : paths)
            m_openFile(p);
    } else if (CQuorvi3App* app = QuorviApp()) {
        app->OpenDroppedFiles(paths);
    }
    UpdateCommandUI();
}
