// Every dialog, property sheet and popup the program opens, reached through its command or
// button as a user reaches it, on a screen of 1024 x 700: it fits the screen area, each control
// it shows is in reach and uncovered, and no two controls lie over each other (LayoutCheck.h).
#include "ScreenSweep.h"

#include "app/QuorviMain.h"

#include "app/CQuorvi3Doc.h"
#include "app/CQuorvi3View.h"
#include "carddata/CCsvAssignDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "catalog/COverwriteDialog.h"
#include "catalog/CPhotoCDDialog.h"
#include "catalog/CScanSettingsDialog.h"
#include "catalog/CScanSourceDialog.h"
#include "model/CPersonDataList.h"
#include "model/CTxFigParts.h"
#include "model/CTxImageItem.h"
#include "model/CTxPage.h"
#include "platform/CWaitDialog.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"
#include "print/CGuideLineDialog.h"
#include "print/CPaperByMakerDialog.h"
#include "res/CommandIds.h"
#include "sheets/CDibAdjustDialog.h"
#include "sheets/CFigureSheet.h"
#include "sheets/CGradientDetailDialog.h"
#include "sheets/CViewFigure.h"

#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

class DialogFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitApplicationNames(); // what the program does when it starts
        // A new card takes its paper from the profile: the paper dialog is opened by its
        // command below.
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("NotSelectForm"), 1);
        app.SetModalHook([](QDialog& d) { return d.exec(); });
        for (const char* name : {"山田太郎", "鈴木花子"}) {
            auto r = std::make_unique<CPersonRecord>();
            r->names[0][0] = cp932::FromUtf8(name);
            app.m_persons.Add(std::move(r));
        }
    }
    void TearDown() override
    {
        if (app.GetMainFrame())
            app.ExitInstance();
    }

    // Starts the program (the chooser shows first and makes a card without card records).
    CMainFrame& Start()
    {
        watch.Then("CStartChooserDialog",
                   [](QWidget* w) { static_cast<CStartChooserDialog*>(w)->RunSpot(4); });
        EXPECT_EQ(app.InitInstance({}), 1);
        CMainFrame* frame = app.GetMainFrame();
        EXPECT_NE(frame, nullptr);
        QApplication::processEvents();
        return *frame;
    }

    void Run(CMainFrame& frame, UINT id)
    {
        frame.UpdateCommandUI();
        QAction* action = frame.FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        QApplication::processEvents();
    }

    // One figure part on the card, selected.
    void SelectAFigure(CMainFrame& frame)
    {
        CQuorvi3View* view = frame.GetCanvasView();
        auto* part = new CTxFigParts;
        part->SetRect(DRect{-100, -60, 100, 60});
        view->GetCurrentPage()->AddParts(part);
        view->SelectAll();
        frame.UpdateCommandUI();
    }

    void ExpectFits()
    {
        EXPECT_TRUE(watch.faults.isEmpty()) << watch.faults.join('\n').toStdString();
    }

    ScopedTestFolders folders;
    ScriptedApp app;
    WindowWatch watch;
};

} // namespace

TEST_F(DialogFit, MenuCommandsDialogs)
{
    CMainFrame& frame = Start();
    SelectAFigure(frame);
    const UINT commands[] = {ID_APP_ABOUT,       ID_GRID_SETTINGS, ID_TOOL_ENVIRONMENT,
                             ID_TOOL_PALETTE,    ID_PAPER_SETUP,   ID_FILE_PRINT_SETUP,
                             ID_DESIGN_REGISTER, ID_ARRANGE_ALIGN};
    for (UINT id : commands)
        Run(frame, id);
    // The part's position sheet, from the canvas's menu.
    std::unique_ptr<QMenu> menu(frame.GetCanvasView()->CreateContextMenu(&frame));
    QAction* properties = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toUInt() == ID_PROPERTIES)
            properties = a;
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isEnabled());
    properties->trigger();
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CAboutDlg", "CGridDialog", "CEnvSheet",
                           "CPaletteEditDialog", "CPaperSelectDialog", "CPrintSetupDlg",
                           "CDesignRegistDialog", "CAlignDialog", "QDialog 図形"}));
    ExpectFits();
}

TEST_F(DialogFit, CardRecordEditorInEveryCategoryAndItsSortAndSearch)
{
    CMainFrame& frame = Start();
    watch.Then("CPersonDataDialog", [this](QWidget* w) {
        ClickControl(FindButton<QRadioButton>(w, QStringLiteral("会社情報")));
        watch.Check(w, QStringLiteral("CPersonDataDialog 会社情報"));
        ClickControl(FindButton<QRadioButton>(w, QStringLiteral("英語")));
        watch.Check(w, QStringLiteral("CPersonDataDialog 会社情報 英語"));
        ClickControl(FindButton<QRadioButton>(w, QStringLiteral("個人情報")));
        watch.Check(w, QStringLiteral("CPersonDataDialog 個人情報 英語"));
        ClickControl(FindButton(w, QStringLiteral("ソート")));
        ClickControl(FindButton(w, QStringLiteral("検索")));
    });
    Run(frame, ID_CARD_RECORDS);
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CPersonDataDialog", "CPersonSortDialog",
                           "CFindStringDialog"}));
    ExpectFits();
}

TEST_F(DialogFit, FigurePanelColourAndGradientDetail)
{
    CMainFrame& frame = Start();
    Run(frame, ID_PANEL_FIGURE);
    auto* panel = dynamic_cast<CViewFigure*>(frame.GetPanelView());
    ASSERT_NE(panel, nullptr);
    QTabWidget* tabs = panel->FigureSheet()->TabControl();
    ClickTab(tabs, QStringLiteral("塗り色"));
    QWidget* page = tabs->currentWidget();
    ClickControl(FindButton<QRadioButton>(page, QStringLiteral("色指定")));
    ClickControl(page->findChild<QWidget*>(QStringLiteral("frontColor")));
    ClickControl(FindButton<QRadioButton>(page, QStringLiteral("グラデーション")));
    ClickControl(FindButton(page, QStringLiteral("詳細設定")));
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CColorPopup", "CGradientDetailDialog"}));
    ExpectFits();
}

TEST_F(DialogFit, SheetModeChosenLabels)
{
    watch.Then("CStartChooserDialog",
               [](QWidget* w) { static_cast<CStartChooserDialog*>(w)->RunSpot(1); });
    // The card's person: the first.
    watch.Then("CCardPersonDialog", [](QWidget* w) {
        auto* table = w->findChild<QTableWidget*>();
        ASSERT_NE(table, nullptr);
        QWidget* port = table->viewport();
        windowinput::ClickInWindow(
            w, port->mapTo(w, table->visualRect(table->model()->index(0, 0)).center()));
        ClickControl(FindButton(w, QStringLiteral("OK")));
    });
    ASSERT_EQ(app.InitInstance({}), 1);
    CMainFrame& frame = *app.GetMainFrame();
    Run(frame, ID_SHEET_MODE);
    ClickControl(frame.GetPanelView()->findChild<QWidget*>(QStringLiteral("copyChosen")));
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CCardPersonDialog", "CCopyTargetDialog"}));
    ExpectFits();
}

// The rows of the detail dialog follow the gradient's kind: each kind's rows fit.
TEST_F(DialogFit, GradientDetailOfEveryKind)
{
    for (int kind = 0; kind <= 13; ++kind) {
        CGradientDetailDialog dialog;
        PaintStyle g;
        g.gradKind = kind;
        dialog.SetGradient(g);
        dialog.show();
        watch.Check(&dialog, QStringLiteral("kind %1").arg(kind));
    }
    ExpectFits();
}

TEST_F(DialogFit, NewCardPersonChooserAndWhatItOpens)
{
    CMainFrame& frame = Start();
    watch.Then("CStartChooserDialog",
               [](QWidget* w) { static_cast<CStartChooserDialog*>(w)->RunSpot(1); });
    watch.Then("CCardPersonDialog", [](QWidget* w) {
        ClickControl(FindButton(w, QStringLiteral("検索")));
        ClickControl(FindButton(w, QStringLiteral("名刺データ作成")));
    });
    Run(frame, ID_FILE_NEW);
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CStartChooserDialog", "CCardPersonDialog",
                           "CFindStringDialog", "CPersonDataDialog"}));
    ExpectFits();
}

TEST_F(DialogFit, PaperDialogsAndUserSheets)
{
    CMainFrame& frame = Start();
    watch.Then("CPaperSelectDialog", [](QWidget* w) {
        ClickControl(FindButton(w, QStringLiteral("検索")));
        ClickControl(FindButton(w, QStringLiteral("用紙情報")));
        ClickControl(FindButton(w, QStringLiteral("ユーザーシート作成")));
    });
    watch.Then("CUserSheetListDialog",
               [](QWidget* w) { ClickControl(FindButton(w, QStringLiteral("新規作成"))); });
    Run(frame, ID_PAPER_SETUP);
    Run(frame, ID_FILE_PRINT_SETUP);
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CPaperSelectDialog", "CPaperSearchDialog",
                           "CPaperInfoDialog", "CUserSheetListDialog", "CUserSheetEditDialog",
                           "CPrintSetupDlg"}));
    ExpectFits();
}

// Dialogs whose way in needs a device, a file chooser or an older file here: shown as they are.
TEST_F(DialogFit, DialogsOpenedFromDevicesAndFiles)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(0xFF336699);
    auto picture = std::make_unique<CTxImageItem>();
    CGlobalMem dib = PackedDibFromImage(image);
    CsvSource source; // the assignment dialog reads it while shown
    source.records = {"name,company", "A,B"};
    ASSERT_EQ(picture->AttachDIB(dib), 1);
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"overwrite", [] { return new COverwriteDialog; }},
        {"scan source", [] { return new CScanSourceDialog; }},
        {"scan settings", [] { return new CScanSettingsDialog; }},
        {"photo cd", [] { return new CPhotoCDDialog; }},
        {"paper by maker", [] { return new CPaperByMakerDialog; }},
        {"guide lines", [] { return new CGuideLineDialog; }},
        {"wait", [] { return new CWaitDialog; }},
        {"csv assignment", [&source] { return new CCsvAssignDialog(source); }},
        {"picture adjustment",
         [&picture] { return new CDibAdjustDialog(picture->GetDIB(), PictureStyle{}); }},
    };
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QDialog> d(make());
        d->show();
        watch.Check(d.get(), QString::fromUtf8(name));
    }
    ExpectFits();
}
