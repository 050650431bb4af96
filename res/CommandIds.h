// Command ids of the program's menus, toolbars, accelerators and status-bar panes.
// Every command is a QAction carrying its id (CMainFrame::FindAction); handlers and update
// rules are keyed by these values. Add lines in id order.
#pragma once

#include "platform/WinTypes.h"

// Canvas and side panels
constexpr UINT ID_CANCEL_EDIT_CNTR = 32768; // Esc: the canvas view ends in-place editing
constexpr UINT ID_PANEL_DESIGN = 32770;     // デザイン選択 (photo card: the photo panel)
constexpr UINT ID_PANEL_TEXT = 32771;       // テキスト
constexpr UINT ID_SHEET_COPY_ALL = 32772;   // 全体ｺﾋﾟｰ (sheet-mode context menu)
constexpr UINT ID_PANEL_FIGURE = 32774;     // 図形
constexpr UINT ID_PANEL_IMAGE = 32775;      // イメージ
constexpr UINT ID_GUIDE_MENU = 32776;       // the start-up chooser again
constexpr UINT ID_PANEL_PRINT = 32777;      // 印刷
constexpr UINT ID_PANEL_ARTTEXT = 32778;    // アートテキスト
constexpr UINT ID_PANEL_INSERT = 32780;     // a panel's insert / print button
constexpr UINT ID_EDIT_DELETE = 32785;      // 削除(&D)
constexpr UINT ID_EDIT_SELECTALL = 32795;   // 全体選択(&A)
constexpr UINT ID_EDIT_SELECTNONE = 32796;  // 選択解除(&N)

// Arrangement
constexpr UINT ID_ARRANGE_BLOCK_ALIGN = 32831;    // ブロック合わせ(&B)...
constexpr UINT ID_ARRANGE_ALIGN = 32832;          // 位置合わせ(&P)...
constexpr UINT ID_ARRANGE_RESTORE_ASPECT = 32833; // 標準の比率に戻す
constexpr UINT ID_ARRANGE_GROUP = 32834;          // グループ化(&G)
constexpr UINT ID_ARRANGE_CENTER_HORZ = 32835;    // 左右中央(&Y)
constexpr UINT ID_ARRANGE_FLIP_HORZ = 32836;      // 水平反転
constexpr UINT ID_ARRANGE_SPACE_HORZ = 32837;     // 水平等間隔(&H)
constexpr UINT ID_ARRANGE_LOCK = 32838;           // ロック(&L)
constexpr UINT ID_ARRANGE_BACKWARD = 32839;       // 後ろへ(&B)
constexpr UINT ID_ARRANGE_TO_BACK = 32840;        // 一番後ろへ(&G)
constexpr UINT ID_ARRANGE_FORWARD = 32841;        // 前へ(&F)
constexpr UINT ID_ARRANGE_TO_FRONT = 32842;       // 一番前へ(&T)
constexpr UINT ID_ARRANGE_ROTATE_FREE = 32843;    // 任意角度(&A)
constexpr UINT ID_ARRANGE_ROTATE_RESET = 32844;   // 回転の解除(&N)
constexpr UINT ID_ARRANGE_ROTATE_LEFT = 32845;    // 左 90度(&L)
constexpr UINT ID_ARRANGE_ROTATE_RIGHT = 32846;   // 右 90度(&R)
constexpr UINT ID_ARRANGE_UNGROUP = 32847;        // グループ解除(&X)
constexpr UINT ID_ARRANGE_UNLOCK = 32848;         // ロック解除(&F)
constexpr UINT ID_ARRANGE_CENTER_VERT = 32849;    // 上下中央(&T)
constexpr UINT ID_ARRANGE_FLIP_VERT = 32850;      // 垂直反転
constexpr UINT ID_ARRANGE_SPACE_VERT = 32851;     // 垂直等間隔(&V)

// Status-bar panes (their strings give the pane widths)
constexpr UINT ID_INDICATOR_VIEWTEXT = 32852; // pane 2: position, size and search texts
constexpr UINT ID_INDICATOR_PATTERN = 32853;  // pane 1: the making pattern

// Tools
constexpr UINT ID_TOOL_ENVIRONMENT = 32862; // 環境設定
constexpr UINT ID_TOOL_PALETTE = 32863;     // パレットの設定(&P)...
constexpr UINT ID_TWAIN_SETUP = 32864;      // TWAIN設定(&T)...
constexpr UINT ID_USER_SHEET = 32865;       // ユーザシ－ト作成(&S)...
constexpr UINT ID_PROPERTIES = 32871;       // プロパティ (canvas view)

// Zoom and display
constexpr UINT ID_ZOOM_IN = 32907;  // 拡大して表示
constexpr UINT ID_ZOOM_FIT = 32911; // 全体表示(&A)
constexpr UINT ID_ZOOM_25 = 32925;  // presets 25, 50, 75, 100, 150, 200, 300, 400 %
constexpr UINT ID_ZOOM_50 = 32926;
constexpr UINT ID_ZOOM_75 = 32927;
constexpr UINT ID_ZOOM_100 = 32928;
constexpr UINT ID_ZOOM_150 = 32929;
constexpr UINT ID_ZOOM_200 = 32930;
constexpr UINT ID_ZOOM_300 = 32931;
constexpr UINT ID_ZOOM_400 = 32932;
constexpr UINT ID_VIEW_REFRESH = 32933;      // 再表示(&R)
constexpr UINT ID_VIEW_CENTER_PAPER = 32938; // 用紙を中央に配置(&C)
constexpr UINT ID_SHEET_MODE = 32940;        // シート表示 / 名刺表示
constexpr UINT ID_ZOOM_OUT = 32941;          // 縮小して表示
constexpr UINT ID_PANEL_BACKGROUND = 32952;  // 背景
constexpr UINT ID_PANEL_STAMP = 32953;       // 印鑑
constexpr UINT ID_PANEL_FRAME = 32954;       // 流し込み枠
constexpr UINT ID_PANEL_TWAIN = 32958;       // the image panel's TWAIN button
constexpr UINT ID_DESIGN_REGISTER = 32961;   // デザイン登録
constexpr UINT ID_GRID_SHOW = 32963;         // グリッド 表示(&D)
constexpr UINT ID_GRID_SNAP = 32964;         // グリッド 吸着(&F)
constexpr UINT ID_GRID_SETTINGS = 32965;     // グリッド 設定(&S)...
constexpr UINT ID_GUIDE_ADD = 32967;         // 補助線 追加(&A)
constexpr UINT ID_GUIDE_REMOVE_ALL = 32968;  // 補助線 全削除(&D)
constexpr UINT ID_GUIDE_SNAP = 32969;        // 補助線 吸着(&F)
constexpr UINT ID_WEB_MAKER = 32970;         // the maker's web page
constexpr UINT ID_WEB_DISTRIBUTOR = 32971;   // the distributor's web page
constexpr UINT ID_CARD_RECORDS = 32972;      // 名刺データ (card-record editor)
constexpr UINT ID_SIDE_SWITCH = 32973;       // 表／裏切り替え (picture only, no button)
constexpr UINT ID_SIDE_TOGGLE = 32976;       // 裏面表示 / 表面表示
constexpr UINT ID_PAPER_SETUP = 32977;       // 用紙の設定(&H)...
constexpr UINT ID_SAVE_CARD_RECORDS = 32978; // ユーザーデータを保存 - 名刺データ(&M)
constexpr UINT ID_IMPORT_CARD_RECORDS = 32979; // ユーザーデータを取り込む - 名刺データ(&E)
constexpr UINT ID_SAVE_USER_SHEETS = 32980;    // ユーザーシート(&U)
constexpr UINT ID_IMPORT_USER_SHEETS = 32981;  // ユーザーシート(&T)
constexpr UINT ID_SAVE_USER_DESIGNS = 32983;   // ユーザーデザイン(&G)
constexpr UINT ID_IMPORT_USER_DESIGNS = 32984; // ユーザーデザイン(&L)
constexpr UINT ID_PANEL_SELECT_PERSON = 32985; // 印刷するデータを指定
constexpr UINT ID_LAYER_PARTS = 32987;         // レイヤー表示 - 編集オブジェクト
constexpr UINT ID_LAYER_BACKGROUND = 32988;    // レイヤー表示 - 背景
constexpr UINT ID_LAYER_FRAMES = 32989;        // レイヤー表示 - 飾り枠
constexpr UINT ID_PANEL_QRCODE = 32990;        // QRコード
constexpr UINT ID_INSERT_PICTURE = 33120;      // イメージファイルの挿入(&I)...
constexpr UINT ID_REPLACE_PICTURE = 33121;     // イメージの差し替え(&R)...
constexpr UINT ID_LOAD_DESIGN = 33122;         // デザインファイルの読み込み(&L)...

// Standard commands of the application framework
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_MRU_FILE1 = 57616; // recent files 57616..57631
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_PASTE_LINK = 57638;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_HELP_FINDER = 57667;  // トピックの検索(&H)
constexpr UINT ID_CONTEXT_HELP = 57669; // Shift+F1
constexpr UINT ID_HELP = 57670;         // F1
constexpr UINT ID_DEFAULT_HELP = 57671;
constexpr UINT ID_NEXT_PANE = 57680; // F6
constexpr UINT ID_PREV_PANE = 57681; // Shift+F6
constexpr UINT ID_OLE_EDIT_LINKS = 57857;
constexpr UINT ID_OLE_EDIT_CONVERT = 57858;
constexpr UINT ID_OLE_VERB_FIRST = 57872; // OLE verbs 57872..57887
constexpr UINT ID_OLE_VERB_LAST = 57887;

// Resource ids of the frame's bars and accelerator tables
constexpr UINT IDR_MAINFRAME = 104;     // panel toolbar, accelerator table, template
constexpr UINT IDR_PANEL_EDITING = 105; // accelerator table while a panel edit box types
constexpr UINT IDR_EDITBAR = 171;       // editing toolbar

// Private messages to side panels (posted as queued calls)
constexpr UINT WM_PANEL_FILL_CATALOGUE = 0x402; // background and image panels
constexpr UINT WM_PANEL_FILL_DESIGNS = 0x403;   // design panel
constexpr UINT WM_VIEW_CHOOSE_PERSONS = 0x404;  // canvas view: offer the choice of persons
