// Every dialog, property sheet and popup the program opens, reached through its command or
// button as a user reaches it, on a screen of 1024 x 700: it fits the screen area, each control
// it shows is in reach and uncovered, and no two controls lie over each other (LayoutCheck.h).
#include "ScreenSweep.h"

#include "app/QuorviMain.h"

#include "PhotoCdFixture.h"
#include "SaneTestConfig.h"
#include "app/CQuorvi3Doc.h"
#include "app/CQuorvi3View.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CTxFrameParts.h"
#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CTwainClient.h"
#include "model/CPersonDataList.h"
#include "model/CTxFigParts.h"
#include "model/CTxPage.h"
#include "platform/CHelpWindow.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "print/CGuideLineDialog.h"
#include "print/CPrintSetupDlg.h"
#include "print/PrivateCupsServer.h"
#include "res/CommandIds.h"
#include "sheets/CBackGroundSheet.h"
#include "sheets/CFigureSheet.h"
#include "sheets/CGradientDetailDialog.h"
#include "sheets/CViewFigure.h"
#include "sheets/CViewImage.h"
#include "text/CTxArtTextParts.h"
#include "text/CTxStampParts.h"

#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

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
        // The messages show as well, and are checked as every other window.
        CMessageBoxScript::ShowWithoutScreen(true);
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

    // What the user answers as the program starts: a card with card records, made for the first
    // person.
    void MakeTheFirstCardForTheFirstPerson()
    {
        watch.Then("CStartChooserDialog",
                   [](QWidget* w) { static_cast<CStartChooserDialog*>(w)->RunSpot(1); });
        watch.Then("CCardPersonDialog", [](QWidget* w) {
            auto* table = w->findChild<QTableWidget*>();
            ASSERT_NE(table, nullptr);
            QWidget* port = table->viewport();
            windowinput::ClickInWindow(
                w, port->mapTo(w, table->visualRect(table->model()->index(0, 0)).center()));
            ClickControl(FindButton(w, QStringLiteral("OK")));
        });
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

    // The canvas menu's properties command on the one part chosen.
    void OpenProperties(CMainFrame& frame)
    {
        std::unique_ptr<QMenu> menu(frame.GetCanvasView()->CreateContextMenu(&frame));
        QAction* properties = nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toUInt() == ID_PROPERTIES)
                properties = a;
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled());
        properties->trigger();
        QApplication::processEvents();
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
                             ID_DESIGN_REGISTER, ID_ARRANGE_ALIGN, ID_LOAD_DESIGN};
    // The folder chooser of the environment's その他 page, and the palette's colour chooser, from
    // their buttons.
    watch.Then("CEnvSheet", [](QWidget* w) {
        ClickTab(w->findChild<QTabWidget*>(), QStringLiteral("その他"));
        ClickControl(FindButton(w, QStringLiteral("参照")));
    });
    watch.Then("CPaletteEditDialog",
               [](QWidget* w) { ClickControl(FindButton(w, QStringLiteral("変更"))); });
    for (UINT id : commands)
        Run(frame, id);
    OpenProperties(frame); // the part's position sheet
    EXPECT_EQ(
        watch.seen,
        (QStringList{"CStartChooserDialog", "CAboutDlg", "CGridDialog", "CEnvSheet", "QFileDialog",
                     "CPaletteEditDialog", "QColorDialog", "CPaperSelectDialog", "CPrintSetupDlg",
                     "CDesignRegistDialog", "CAlignDialog", "CPreviewFileDialog", "QDialog 図形"}));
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
    MakeTheFirstCardForTheFirstPerson();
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

// The field assignment of a card-record import, through the editor's import button and the file
// chooser; a file that is no text is refused with a message first.
TEST_F(DialogFit, CardRecordImportThroughTheFileChooser)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.csv"));
    WriteFile(damaged, QByteArray("name,company\r\nA\0B,C\r\n", 20));
    const QString csv = dir.filePath(QStringLiteral("cards.csv"));
    WriteFile(csv,
              QByteArray::fromStdString(cp932::FromUtf8("氏名,会社名,住所,電話番号\r\n"
                                                        "山田太郎,山田商店,東京都,03-1234\r\n")));
    CMainFrame& frame = Start();
    watch.Then("CPersonDataDialog", [](QWidget* w) {
        ClickControl(FindButton(w, QStringLiteral("データ読み込み")));
        ClickControl(FindButton(w, QStringLiteral("データ読み込み")));
    });
    watch.Then("QFileDialog", [damaged](QWidget* w) { ChooseFile(w, damaged); });
    watch.Then("QFileDialog", [csv](QWidget* w) { ChooseFile(w, csv); });
    Run(frame, ID_CARD_RECORDS);
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CPersonDataDialog", "QFileDialog", "QMessageBox",
                           "QFileDialog", "CCsvAssignDialog"}));
    ExpectFits();
}

// The print setup as each kind of queue shows it, and the queue's options through its properties
// button: a queue of a few options and one of a screenful and more.
TEST_F(DialogFit, PrintSetupOfEveryQueueKindAndItsOptions)
{
    PrivateCupsServer server;
    const QString why = server.Start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    // Forty more options, their texts as long as drivers make them.
    QByteArray ppd(kCupsTestPpd);
    QByteArray more;
    for (int i = 0; i < 40; ++i) {
        const QByteArray key = "Option" + QByteArray::number(i);
        more += "*OpenUI *" + key + "/Adjustment of the printed colours number " +
            QByteArray::number(i) + ": PickOne\n*Default" + key + ": Off\n*" + key +
            " Off/Off: \"\"\n*" + key + " On/On, with the vivid photo colours: \"\"\n*CloseUI: *" +
            key + "\n";
    }
    ppd.replace("*DefaultFont:", more + "*DefaultFont:");
    const QString root = QFileInfo(server.Out()).path();
    WriteFile(root + QStringLiteral("/many.ppd"), ppd);
    ASSERT_TRUE(server.AddQueue(QStringLiteral("many"), QStringLiteral("many.ppd")).isEmpty());
    ASSERT_TRUE(server.AddQueue(QStringLiteral("canon"), QStringLiteral("canon.ppd")).isEmpty());
    ASSERT_TRUE(server.AddQueue(QStringLiteral("plain"), QStringLiteral("plain.ppd")).isEmpty());

    CMainFrame& frame = Start();
    watch.Then("CPrintSetupDlg", [this](QWidget* w) {
        auto* dlg = static_cast<CPrintSetupDlg*>(w);
        for (const char* queue : {"q", "canon", "plain", "many"}) {
            dlg->SelectPrinter(QString::fromLatin1(queue));
            QApplication::processEvents();
            ASSERT_EQ(dlg->m_printerBox->currentText(), QString::fromLatin1(queue));
            watch.Check(w, QStringLiteral("CPrintSetupDlg %1").arg(QString::fromLatin1(queue)));
            ClickControl(dlg->m_properties);
        }
    });
    Run(frame, ID_FILE_PRINT_SETUP);
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CPrintSetupDlg", "CPrinterOptionsDlg",
                           "CPrinterOptionsDlg", "CPrinterOptionsDlg", "CPrinterOptionsDlg"}));
    ExpectFits();
}

// The scanner's choice (TWAIN setup), its settings and its progress (the image panel's TWAIN
// button), on SANE's test scanners.
TEST_F(DialogFit, ScannerChoiceSettingsAndProgress)
{
    ScopedSaneConfig sane(true);
    if (!CTwainClient::IsTwainAvailable())
        GTEST_SKIP() << "the SANE test backend cannot be loaded here";
    CMainFrame& frame = Start();
    Run(frame, ID_TWAIN_SETUP);
    Run(frame, ID_PANEL_IMAGE);
    auto* panel = dynamic_cast<CViewImage*>(frame.GetPanelView());
    ASSERT_NE(panel, nullptr);
    watch.Then("CScanSettingsDialog",
               [](QWidget* w) { ClickControl(FindButton(w, QStringLiteral("スキャン"))); });
    ClickControl(panel->TwainButton());
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CScanSourceDialog", "CScanSettingsDialog",
                           "QProgressDialog"}));
    ExpectFits();
}

// The picture file chooser with its preview, and the Photo CD choices when a Photo CD image is
// chosen there.
TEST_F(DialogFit, PictureChooserAndPhotoCdChoices)
{
    QTemporaryDir dir;
    const QString pcd = dir.filePath(QStringLiteral("img0001.pcd"));
    ASSERT_TRUE(PhotoCdFixture().Write(pcd));
    CMainFrame& frame = Start();
    watch.Then("CPreviewFileDialog", [pcd](QWidget* w) { ChooseFile(w, pcd); });
    Run(frame, ID_INSERT_PICTURE);
    // Cancelled: the picture is not read, and the user is told so.
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CPreviewFileDialog", "CPhotoCDDialog",
                           "QMessageBox"}));
    ExpectFits();
}

// The question before a saved design replaces one of the same name in the folder chosen.
TEST_F(DialogFit, OverwriteQuestionWhenSavingUserDesigns)
{
    QTemporaryDir target;
    // The longest name a design is saved under: fifty double-byte characters.
    const QString design = QStringLiteral("TempUser/横長/%1.DSF")
                               .arg(QStringLiteral("春夏秋冬の名刺").repeated(7) + "名");
    WriteFile(QDir(CProgramFolder::UserDir()).filePath(design), "new");
    WriteFile(QDir(target.path()).filePath(design), "old");
    app.folders.push_back(target.path()); // the folder the user chooses
    CMainFrame& frame = Start();
    Run(frame, ID_SAVE_USER_DESIGNS);
    EXPECT_EQ(watch.seen, (QStringList{"CStartChooserDialog", "COverwriteDialog"}));
    ExpectFits();
}

// The background's and the picture's sheets holding a picture, the picture adjustment of the
// background, and the picture's position sheet from the canvas's menu.
TEST_F(DialogFit, PictureSheetsAndTheirDialogs)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("sky.png"));
    QImage sky(300, 200, QImage::Format_RGB32);
    sky.fill(0xFF80C0FF);
    ASSERT_TRUE(sky.save(png));
    CMainFrame& frame = Start();

    Run(frame, ID_PANEL_BACKGROUND);
    auto* background = dynamic_cast<CBackGroundCataloguePanel*>(frame.GetPanelView());
    ASSERT_NE(background, nullptr);
    // The picture chosen on the catalogue's file page.
    ASSERT_EQ(background->BackGroundSheet()->ApplyFile(png), 1);
    QApplication::processEvents();
    watch.Check(background, QStringLiteral("background panel with a picture"));
    ClickTab(background->BackGroundSheet()->TabControl(), QStringLiteral("調整"));
    ClickControl(background->findChild<QWidget*>(QStringLiteral("adjustPicture")));

    watch.Then("CPreviewFileDialog", [png](QWidget* w) { ChooseFile(w, png); });
    Run(frame, ID_INSERT_PICTURE);
    ASSERT_EQ(frame.GetCanvasView()->GetCurrentPage()->GetSelectedCount(), 1);
    Run(frame, ID_PANEL_IMAGE);
    QApplication::processEvents();
    watch.Check(frame.GetPanelView(), QStringLiteral("image panel with a picture chosen"));
    OpenProperties(frame);
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CDibAdjustDialog", "CPreviewFileDialog",
                           "QDialog イメージ"}));
    ExpectFits();
}

// The position sheet of each kind of part that has one, from the canvas's menu: its size or its
// angle is not editable for some, and a group takes it from its members.
TEST_F(DialogFit, PositionSheetOfEveryPartKind)
{
    CMainFrame& frame = Start();
    CQuorvi3View* view = frame.GetCanvasView();
    CTxPage* page = view->GetCurrentPage();
    const std::pair<const char*, std::function<CTxRectParts*()>> kinds[] = {
        {"アートテキスト", [] { return new CTxArtTextParts; }},
        {"文字",
         [] {
             return new CTxFrameParts(DRect{-100, -40, 100, 40});
         }},
        {"印鑑", [] { return new CTxStampParts; }},
    };
    QStringList expected{"CStartChooserDialog"};
    for (const auto& [title, make] : kinds) {
        CTxRectParts* part = make();
        part->SetRect(DRect{-100, -60, 100, 60});
        page->AddParts(part);
        view->SelectNone();
        page->Select(part, 0);
        OpenProperties(frame);
        expected << QStringLiteral("QDialog ") + QString::fromUtf8(title);
    }
    // Everything grouped by its command.
    view->SelectAll();
    Run(frame, ID_ARRANGE_GROUP);
    ASSERT_EQ(page->GetSelectedCount(), 1);
    OpenProperties(frame);
    expected << QStringLiteral("QDialog グループ");
    EXPECT_EQ(watch.seen, expected);
    ExpectFits();
}

// Printing into a PDF file: the file chooser, the wait window while the sheets print and the
// report of where the file went.
TEST_F(DialogFit, PrintingIntoAFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("印刷した名刺のファイル/").repeated(4));
    ASSERT_TRUE(QDir().mkpath(folder));
    CMainFrame& frame = Start();
    watch.Then("CPrintSetupDlg", [](QWidget* w) {
        auto* dlg = static_cast<CPrintSetupDlg*>(w);
        dlg->SelectPrinter(CPrintSetupDlg::PdfPrinterName());
        ClickControl(FindButton(w, QStringLiteral("OK")));
    });
    Run(frame, ID_FILE_PRINT_SETUP);
    Run(frame, ID_PANEL_PRINT);
    watch.Then("QFileDialog", [folder](QWidget* w) {
        ChooseFile(w, QDir(folder).filePath(QStringLiteral("名刺.pdf")));
    });
    ClickControl(frame.GetPanelView()->findChild<QWidget*>(QStringLiteral("printButton")));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("名刺.pdf"))));
    watch.seen.removeDuplicates(); // the wait window shows again as the sheets print
    EXPECT_EQ(watch.seen,
              (QStringList{"CStartChooserDialog", "CPrintSetupDlg", "QFileDialog", "CWaitDialog",
                           "QMessageBox"}));
    ExpectFits();
}

// The longest messages: a damaged card-record file at start, the refusal to print a card of
// card records for nobody, and a help file missing from a folder of a long name.
TEST_F(DialogFit, LongestMessages)
{
    // The program's files in a folder of a long name, without the help.
    QTemporaryDir dir;
    const QString program = dir.filePath(
        QStringLiteral("カルセトニア３のプログラムとその説明書のフォルダ/").repeated(6));
    ASSERT_TRUE(QDir().mkpath(program));
    const QDir data(CProgramFolder::ProgramDir());
    for (const QString& name : data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (name != QLatin1String("help")) {
            ASSERT_TRUE(QFile::link(data.filePath(name), QDir(program).filePath(name)));
        }
    }
    CProgramFolder::SetProgramDir(program);
    WriteFile(QDir(CProgramFolder::UserDir()).filePath(QStringLiteral("QUORVI.PFD")),
              QByteArray(300, '\x7f'));
    MakeTheFirstCardForTheFirstPerson();
    ASSERT_EQ(app.InitInstance({}), 1) << watch.seen.join(',').toStdString();
    CMainFrame& frame = *app.GetMainFrame();
    // The person chosen for the card is taken back in the persons panel.
    Run(frame, ID_PANEL_SELECT_PERSON);
    ClickControl(frame.GetPanelView()->findChild<QWidget*>(QStringLiteral("severalPersons")));
    ClickControl(frame.GetPanelView()->findChild<QWidget*>(QStringLiteral("clearAll")));
    Run(frame, ID_PANEL_PRINT);
    ClickControl(frame.GetPanelView()->findChild<QWidget*>(QStringLiteral("printButton")));
    Run(frame, ID_HELP_FINDER);
    ASSERT_EQ(CMessageBoxScript::History().size(), 3u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("QUORVI.PFD")));
    EXPECT_EQ(CMessageBoxScript::History()[1].id, 42252u);
    EXPECT_TRUE(CMessageBoxScript::History()[2].text.startsWith(QStringLiteral("Not Exist")));
    EXPECT_EQ(watch.seen,
              (QStringList{"QMessageBox", "CStartChooserDialog", "CCardPersonDialog", "QMessageBox",
                           "QMessageBox"}));
    ExpectFits();
}

// The guide lines of a user sheet: the user-sheet editor hides their button whenever it opens,
// so no user reaches them; the dialog is shown as it is.
TEST_F(DialogFit, GuideLinesOfAUserSheet)
{
    CGuideLineDialog dialog;
    dialog.show();
    watch.Check(&dialog, QStringLiteral("guide lines"));
    ExpectFits();
}

// The help window as a window manager places it (the one of a 1024 x 700 desktop put it at
// y = 115, below the main window's bars): F1 in the main window shows it whole on the screen.
TEST_F(DialogFit, HelpWindowFitsTheScreenWhereverTheWindowSystemPutsIt)
{
    CMainFrame& frame = Start();
    // Places the help window as it shows, before the window system shows it.
    struct WindowManager : QObject {
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && o->objectName() == QLatin1String("HelpWindow"))
                static_cast<QWidget*>(o)->move(1, 115);
            return false;
        }
    } placement;
    qApp->installEventFilter(&placement);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    QTest::keyClick(&frame, Qt::Key_F1);
    qApp->removeEventFilter(&placement);

    CHelpWindow* help = CHelpWindow::Instance();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    SettleOnDisplay();
    QApplication::processEvents();
    const QRect shown = help->frameGeometry();
    EXPECT_TRUE(help->screen()->availableGeometry().contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_EQ(help->size(), QSize(760, 600)) << "it fits without shrinking";
    watch.Check(help, QStringLiteral("help window"));
    delete help;
    ExpectFits();
}
