// Window placement and canvas width kept in the profile, the help pages, dropped files, the
// environment settings and the look of the whole window.
#include "FrameTestSupport.h"
#include "TestPictures.h"

#include "app/CQuorvi3App.h"
#include "app/CStartChooserDialog.h"
#include "platform/Cp932.h"
#include "platform/HtmlHelp.h"
#include "platform/ProgramFolder.h"
#include "platform/WindowPlacement.h"
#include "print/CPaperByMakerDialog.h"
#include "sheets/CEnvSheet.h"
#include "sheets/CSidePanelView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QUrl>
#include <cstdio>
#include <functional>
#include <map>
#include <quorvi_paths.h>

namespace {

// Checks what the main window keeps between runs and how it looks: placement text and its fitting
// to a screen, canvas width, help pages, dropped files, environment settings and a picture of the
// whole window. The profile is the shared state, with placement and pane size under "Settings" and
// the environment values under "Config". The frame reads its placement when it is made, so a test
// writes the profile before its first Frame() call, and ResetFrame() followed by Frame() stands
// for the next start. Help and file opening are replaced by functions that record what they were
// asked for.
std::string ProfileText(const char* key)
{
    return CProfile::GetProfileString(QStringLiteral("Settings"), QString::fromLatin1(key));
}

void SetProfileText(const char* key, const std::string& value)
{
    CProfile::WriteProfileString(QStringLiteral("Settings"), QString::fromLatin1(key), value);
}

// RECT keeps its right and bottom edges, QRect its size: {50, 40, 650, 500} becomes a 600 by 460
// rectangle at 50, 40.
QRect NormalRect(const WINDOWPLACEMENT& wp)
{
    const RECT& r = wp.rcNormalPosition;
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

TEST(WindowPlacementText, RoundTripAndRefusals)
{
    WINDOWPLACEMENT wp;
    wp.flags = 2;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.ptMinPosition = {-32000, -32000};
    wp.ptMaxPosition = {-4, -4};
    wp.rcNormalPosition = {10, 20, 1034, 788};
    // Ten numbers in a fixed order: flags, show command, minimised position, maximised position,
    // then left, top, right and bottom of the normal rectangle.
    const std::string text = FormatWindowPlacement(wp);
    EXPECT_EQ(text, "2,3,-32000,-32000,-4,-4,10,20,1034,788");
    WINDOWPLACEMENT back;
    ASSERT_TRUE(ParseWindowPlacement(text, back));
    EXPECT_EQ(back, wp);

    // Positions beyond any screen are read as far as the program goes.
    ASSERT_TRUE(ParseWindowPlacement(
        "0,1,-2147483648,2147483647,-1,-1,-2147483648,-99999999999,2147483647,99999999999", back));
    // Some of these numbers do not even fit into 32 bits. They are limited to kFarthestPosition on
    // either side; the text is not refused for them.
    EXPECT_EQ(back.ptMinPosition, (POINT{-kFarthestPosition, kFarthestPosition}));
    EXPECT_EQ(back.rcNormalPosition,
              (RECT{-kFarthestPosition, -kFarthestPosition, kFarthestPosition, kFarthestPosition}));

    for (const char* bad :
         {"", "1,2,3,4,5,6,7,8,9", "a,1,-1,-1,-1,-1,0,0,10,10", "0;1;-1;-1;-1;-1;0;0;10;10"}) {
        // Starts as a copy of a valid placement, so a parser that filled in some fields before it
        // found the error would be noticed.
        WINDOWPLACEMENT untouched = wp;
        EXPECT_FALSE(ParseWindowPlacement(bad, untouched)) << bad;
        EXPECT_EQ(untouched, wp) << bad;
    }
}

TEST(WindowPlacementText, FitIntoTheScreensArea)
{
    const RECT area{0, 0, 800, 600};
    const struct {
        // The size is settled first, between the minimum and the area, and then the window is
        // moved inside. {700, 500, 1100, 800} keeps its 400 by 300 and moves to 400, 300. The
        // reversed rectangle has no usable size, gets the minimum of 400 by 256 and ends in the
        // far corner at 400, 344. Its width does not fit into 32 bits, so the calculation needs a
        // wider type.
        RECT in, out;
    } cases[] = {
        {{50, 40, 650, 500}, {50, 40, 650, 500}},      // fits: unchanged
        {{0, 0, 1400, 950}, {0, 0, 800, 600}},         // from a larger screen: shrunk
        {{700, 500, 1100, 800}, {400, 300, 800, 600}}, // hanging over: moved in
        {{-300, -200, 100, 100}, {0, 0, 400, 300}},    // beyond the top-left: moved in
        {{100, 100, 200, 150}, {100, 100, 500, 356}},  // below the minimum: grown
        // the whole range of the numbers, either way round
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 800, 600}},
        {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {400, 344, 800, 600}},
    };
    for (const auto& c : cases) {
        const RECT r = FitWindowRect(c.in, area, 400, 256);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
    // An area smaller than the minimum: the minimum at the area's corner.
    const RECT small = FitWindowRect({10, 10, 900, 700}, RECT{0, 0, 300, 200}, 400, 256);
    // When both limits cannot be kept, the minimum wins over the area: 400 by 256 in an area of
    // 300 by 200, sticking out to the right and below.
    EXPECT_EQ(small.left, 0);
    EXPECT_EQ(small.right, 400);
    EXPECT_EQ(small.bottom, 256);
}

class FramePlacement : public FrameFixture {
protected:
    // The side panel's width as its page needs it (what a first start leaves to it).
    static int PanelNeed() { return CSidePanelView::FirstPageSize().width() + 2 * 11; }
};

TEST_F(FramePlacement, FirstStartCoversNinetyPercentCentredAndTheFirstPageFits)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect r = Frame().geometry();
    // Adding 50 before dividing by 100 rounds to the nearest pixel: a width of 805 gives 72500 /
    // 100 = 725, where plain division would give 724.
    const int width = (avail.width() * 90 + 50) / 100;
    const int height = (avail.height() * 90 + 50) / 100;
    EXPECT_EQ(r.width(), width);
    EXPECT_EQ(r.left(), avail.left() + (avail.width() - width) / 2);
    // The top is worked out from the 90 percent height even when the window ends up taller, so
    // extra height is added at the bottom.
    EXPECT_EQ(r.top(), avail.top() + (avail.height() - height) / 2);
    EXPECT_GE(r.height(), height); // grown when the panel's page needs it
    Frame().show();
    ProcessEvents();
    EXPECT_GE(Frame().GetSplitter()->height(), CSidePanelView::FirstPageSize().height() + 18);
}

TEST_F(FramePlacement, SavedPlacementIsAppliedUnlessMinimised)
{
    SetProfileText("WindowsPosition", "0,1,-1,-1,-1,-1,50,40,650,500");
    EXPECT_EQ(Frame().geometry(), QRect(50, 40, 600, 460));
    ResetFrame();

    // The show command 2 means minimised. The whole text is then dropped, its valid rectangle
    // included, and the default placement is used.
    SetProfileText("WindowsPosition", "0,2,-1,-1,-1,-1,50,40,650,500");
    EXPECT_EQ(Frame().geometry(), NormalRect(Frame().DefaultPlacement()));
    ResetFrame();

    SetProfileText("WindowsPosition", "0,1,50,40"); // too few numbers
    EXPECT_EQ(Frame().geometry(), NormalRect(Frame().DefaultPlacement()));
}

TEST_F(FramePlacement, ClosingWritesPlacementAndCanvasWidthThatTheNextStartRestores)
{
    Frame().setGeometry(QRect(30, 20, 760, 520));
    Frame().show();
    ProcessEvents();
    Frame().GetSplitter()->setSizes({300, 400});
    ProcessEvents();
    // setSizes only gives proportions when the sum does not match the splitter, so the width
    // really given is read back and becomes the expected value.
    const int canvas = Frame().GetSplitter()->sizes().at(0);
    const int height = Frame().GetSplitter()->height();
    ASSERT_TRUE(Frame().close());

    WINDOWPLACEMENT wp;
    ASSERT_TRUE(ParseWindowPlacement(ProfileText("WindowsPosition"), wp));
    EXPECT_EQ(wp.flags, 0u);
    EXPECT_EQ(wp.showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(NormalRect(wp), QRect(30, 20, 760, 520));
    // The pane text is the canvas width followed by the splitter's height, both taken before the
    // window closed.
    EXPECT_EQ(ProfileText("WndPaneSize"),
              QStringLiteral("%1,%2").arg(canvas).arg(height).toStdString());

    ResetFrame();
    Frame().show();
    ProcessEvents();
    EXPECT_EQ(Frame().geometry(), QRect(30, 20, 760, 520));
    EXPECT_EQ(Frame().GetSplitter()->sizes().at(0), canvas);
}

TEST_F(FramePlacement, SavedAtOneSizeRestoredAtAnotherKeepsPanelAndCanvasWhole)
{
    // The screen here is smaller than some of the windows the placements were saved from.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // placement and panes are the raw profile texts. The first pane number is the canvas width,
    // and 1066 is meant to be too wide for a smaller window while 60 is very narrow.
    const struct {
        const char* what;
        const char* placement;
        const char* panes;
    } cases[] = {
        {"normal, from a larger screen", "0,1,-1,-1,-1,-1,0,0,1400,950", "1066,800"},
        {"maximised, saved maximised on a larger screen", "0,3,-1,-1,-1,-1,0,0,1400,950",
         "1066,800"},
        {"maximised, saved at 1024 x 700", "0,3,-1,-1,-1,-1,20,20,1044,720", "690,560"},
        {"normal, saved small, restored larger", "0,1,-1,-1,-1,-1,10,10,460,330", "60,200"},
        {"maximised, saved small", "0,3,-1,-1,-1,-1,10,10,460,330", "60,200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFrame();
        SetProfileText("WindowsPosition", c.placement);
        SetProfileText("WndPaneSize", c.panes);
        Frame().show();
        ProcessEvents();
        // The window lies on the screen; the splitter's panes fill it.
        const QRect outer = Frame().frameGeometry();
        // The frame geometry includes the title bar and borders, so these have to be on the screen
        // too.
        EXPECT_TRUE(avail.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        QSplitter* splitter = Frame().GetSplitter();
        const QRect client = splitter->rect();
        QWidget* panel = splitter->widget(1);
        QWidget* canvas = splitter->widget(0);
        EXPECT_TRUE(client.contains(panel->geometry()));
        EXPECT_GE(panel->width(), PanelNeed());
        EXPECT_GE(canvas->width(), 50);
        // The saved canvas width is kept where the panel leaves room for it (a maximised window
        // grows the canvas after it was shown).
        int saved = 0;
        // Reading stops at the comma: "1066,800" gives 1066.
        std::sscanf(c.panes, "%d", &saved);
        // What is left for the canvas once the handle and the panel's minimum width are taken off.
        // A saved width beyond this cannot be kept, and then only the general limits above apply.
        const int room = splitter->width() - splitter->handleWidth() - panel->minimumWidth();
        if (saved <= room) {
            if (Frame().isMaximized())
                EXPECT_GE(canvas->width(), saved);
            else
                EXPECT_EQ(canvas->width(), saved);
        }

        // Restored to a smaller window and back, the panel stays whole.
        Frame().showNormal();
        Frame().setGeometry(QRect(avail.topLeft() + QPoint(10, 10), QSize(500, 400)));
        ProcessEvents();
        EXPECT_GE(splitter->widget(1)->width(), PanelNeed());
        EXPECT_TRUE(splitter->rect().contains(splitter->widget(1)->geometry()));
        Frame().showMaximized();
        ProcessEvents();
        EXPECT_GE(splitter->widget(1)->width(), PanelNeed());
        // Equal right edges mean that the panel ends with the splitter: neither cut off nor
        // followed by a gap.
        EXPECT_EQ(splitter->widget(1)->geometry().right(), splitter->rect().right());
    }
}

TEST_F(FramePlacement, EverySidePanelIsWholeInA1024By700Window)
{
    // A canvas width saved from a wide window.
    SetProfileText("WndPaneSize", "1066,800");
    ASSERT_TRUE(ShowFrame(1024, 700));
    for (UINT id :
         {ID_PANEL_DESIGN, ID_PANEL_BACKGROUND, ID_PANEL_TEXT, ID_PANEL_ARTTEXT, ID_PANEL_IMAGE,
          ID_PANEL_FIGURE, ID_PANEL_STAMP, ID_PANEL_QRCODE, ID_PANEL_PRINT}) {
        Frame().OnCommand(id);
        ProcessEvents();
        CSidePanelView* panel = Frame().GetPanelView();
        ASSERT_NE(panel, nullptr) << id;
        // Nothing of it lies beyond its width: it scrolls up and down at most.
        EXPECT_EQ(panel->horizontalScrollBar()->maximum(), 0) << panel->Caption().toStdString();
        // With the 1066 pixel canvas from the profile the panel would start beyond this window.
        // Its right edge at the splitter's shows that the canvas gave way.
        EXPECT_EQ(panel->geometry().right(), Frame().GetSplitter()->rect().right()) << id;
    }
}

TEST_F(FramePlacement, AnInvalidPaneSizeKeepsTheComputedWidth)
{
    SetProfileText("WindowsPosition", "0,1,-1,-1,-1,-1,0,0,800,560");
    SetProfileText("WndPaneSize", "wide");
    Frame().show();
    ProcessEvents();
    const int canvas = Frame().GetSplitter()->sizes().at(0);
    EXPECT_GT(canvas, 0);
    // The canvas may take at most what the first page leaves of the 800 pixel window; the + 1 only
    // turns the strict comparison into "at most".
    EXPECT_LT(canvas, 800 - CSidePanelView::FirstPageSize().width() + 1);
}

TEST_F(FramePlacement, MinimumSize)
{
    EXPECT_EQ(Frame().minimumSize(), QSize(400, 256));
}

// ---- Help ------------------------------------------------------------------------------------------

class FrameHelp : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // Stands in for the browser: it notes the local path and answers with m_browserWorks, so a
        // test can play a browser that fails to start.
        SetHtmlHelpOpener([this](const QUrl& url) {
            m_opened << url.toLocalFile();
            return m_browserWorks;
        });
    }
    // The opener holds a pointer to this test object and must not outlive it.
    void TearDown() override { SetHtmlHelpOpener(nullptr); }
    QString HelpDir()
    {
        return QDir(CProgramFolder::ProgramDir()).filePath(QStringLiteral("help"));
    }
    // The ASSERT makes this a void function, and a failure returns from here only; the calling
    // test goes on.
    void Page(const char* name)
    {
        QDir().mkpath(HelpDir());
        QFile f(QDir(HelpDir()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    QStringList m_opened;
    bool m_browserWorks = true;
};

TEST_F(FrameHelp, AMissingHelpFileIsReportedWithItsPath)
{
    Frame().OnCommand(ID_HELP_FINDER);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    const QString path = QDir(HelpDir()).filePath(QStringLiteral("index.html"));
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("Not Exist Html Help File\n\n   File Path [ %1 ]").arg(path));
    // The file is looked for first: with no page on disk the opener is not called at all.
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(FrameHelp, CommandsOpenTheirPagesFallingBackToTheContents)
{
    Page("index.html");
    Page("topic_2020D.html");
    Page("keywords.html");
    const QDir dir(HelpDir());
    // A context number becomes a file name through its upper-case hexadecimal digits: 0x2020D
    // looks for topic_2020D.html. No page was made for 0x20001, so the contents are opened
    // instead.
    struct Case {
        DWORD data;
        UINT cmd;
        const char* page;
    } cases[] = {
        {0x2020D, HELP_CONTEXT, "topic_2020D.html"}, // a dialog's page
        {0x20001, HELP_CONTEXT, "index.html"},       // no page of its own
        {0, HELP_CONTENTS, "index.html"},
        {0, HELP_SEARCH, "index.html"},
        {0, HELP_FINDER, "keywords.html"},
    };
    for (const Case& c : cases) {
        m_opened.clear();
        Frame().WinHelp(c.data, c.cmd);
        EXPECT_EQ(m_opened, QStringList{dir.filePath(QString::fromLatin1(c.page))}) << c.page;
    }
    EXPECT_TRUE(CMessageBoxScript::History().empty());
}

TEST_F(FrameHelp, APageNoBrowserCanShowIsReported)
{
    Page("index.html");
    Page("keywords.html");
    m_browserWorks = false;
    const QString browserFailed = QStringLiteral("ブラウザプログラムの起動ができませんでした。");
    const QDir dir(HelpDir());
    // F1, ヘルプ→トピックの検索, and the start-up chooser's help.
    const std::function<void()> ways[] = {
        [&] { Frame().OnCommand(ID_HELP); },
        [&] { Frame().OnCommand(ID_HELP_FINDER); },
        [&] {
            // The chooser is never run; the key event is sent straight to it, so no modal loop has
            // to be ended.
            CStartChooserDialog chooser(1);
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QCoreApplication::sendEvent(&chooser, &f1);
        },
    };
    for (const auto& way : ways) {
        m_opened.clear();
        CMessageBoxScript::Clear();
        way();
        // One message for the whole attempt, even though more than one page may have been tried.
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(CMessageBoxScript::History()[0].text, browserFailed);
        // The page was tried, then the contents.
        ASSERT_FALSE(m_opened.isEmpty());
        // Only the last try is compared, because a command may first ask for a page of its own.
        EXPECT_EQ(m_opened.back(), dir.filePath(QStringLiteral("index.html")));
    }
}

// ---- Dropped files ---------------------------------------------------------------------------------

TEST_F(FramePlacement, DroppedFilesAreOpenedOneAfterAnother)
{
    QStringList opened;
    // Replaces the real opening, so the dropped paths need not exist.
    Frame().SetOpenFileFunction([&](const QString& p) {
        opened << p;
        return true;
    });
    auto* mime = new QMimeData;
    // The middle address is not a local file and has to be left out without stopping the list. The
    // last one shows that an extension in capitals is taken.
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.3zk")),
                   QUrl(QStringLiteral("https://example.org/x.3zk")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/b.ZKR"))});
    Frame().show();
    ProcessEvents();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &drop);
    EXPECT_EQ(opened, (QStringList{QStringLiteral("/tmp/a.3zk"), QStringLiteral("/tmp/b.ZKR")}));
    // Both events only point to this object, so it is deleted after the drop has been handled.
    delete mime;
}

// ---- Environment settings -----------------------------------------------------------------------

TEST(FrameEnvironment, DefaultsAndPrintDirectShownAsItsNegation)
{
    ScopedTestFolders folders;
    CEnvSheet sheet(QStringLiteral("環境設定"));
    // Loading and saving are static and work on the sheet and the profile alone, so no frame is
    // made here.
    CMainFrame::LoadEnvSettings(sheet);
    EXPECT_EQ(sheet.m_desktopColor, RGB(224, 255, 255));
    EXPECT_EQ(sheet.m_guidelineColor, RGB(0, 130, 0));
    EXPECT_EQ(sheet.m_nUndo, 4);
    EXPECT_EQ(sheet.m_nPcdImageSize, 1);
    EXPECT_EQ(sheet.m_bPrintBitmap, 1); // PrintDirect 0

    // The profile stores the opposite of the check box: PrintDirect 1 loads as m_bPrintBitmap 0,
    // and m_bPrintBitmap 1 is saved further down as PrintDirect 0.
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PrintDirect"), 1);
    CMainFrame::LoadEnvSettings(sheet);
    EXPECT_EQ(sheet.m_bPrintBitmap, 0);

    sheet.m_bPrintBitmap = 1;
    sheet.m_nUndo = 9;
    sheet.m_gridColor = RGB(1, 2, 3);
    sheet.m_strDefaultFolder = QStringLiteral("/home/名刺");
    sheet.LoadControls();
    // The values go into the controls and come back out, so one that a control cannot hold would
    // be lost before saving.
    sheet.StoreControls(); // the controls keep every value
    CMainFrame::SaveEnvSettings(sheet);
    const QString c = QStringLiteral("Config");
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(CProfile::GetProfileInt(c, QStringLiteral("PrintDirect"), -1), 0);
    EXPECT_EQ(CProfile::GetProfileInt(c, QStringLiteral("Undo"), -1), 9);
    EXPECT_EQ(COLORREF(CProfile::GetProfileInt(c, QStringLiteral("GridColor"), -1)), RGB(1, 2, 3));
    EXPECT_EQ(CProfile::GetProfileText(c, QStringLiteral("DefaultFolder")),
              QStringLiteral("/home/名刺"));
}

TEST(FrameEnvironment, PagesTextsAndDefaults)
{
    ScopedTestFolders folders;
    CEnvSheet sheet(QStringLiteral("環境設定"));
    CMainFrame::LoadEnvSettings(sheet);
    sheet.LoadControls();
    QTabWidget* tabs = sheet.Tabs();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("表示"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("その他"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("ビットマップ印刷"));

    // Grid patterns, メッシュ first and chosen by default; five guide-line styles.
    QComboBox* gridType = nullptr;
    QComboBox* guideType = nullptr;
    // The boxes are told apart by their first entry: the guide-line styles have no text, the grid
    // patterns do. If several boxes matched, the last one would be kept.
    for (QComboBox* box : sheet.findChildren<QComboBox*>())
        (box->itemText(0).isEmpty() ? guideType : gridType) = box;
    ASSERT_TRUE(gridType && guideType);
    QStringList patterns;
    for (int i = 0; i < gridType->count(); ++i)
        patterns << gridType->itemText(i);
    EXPECT_EQ(
        patterns,
        (QStringList{QStringLiteral("メッシュ"), QStringLiteral("十字"), QStringLiteral("点")}));
    EXPECT_EQ(gridType->currentText(), QStringLiteral("メッシュ"));
    EXPECT_EQ(guideType->count(), 5);

    // Every check box with its text and its state for an empty profile.
    std::map<QString, bool> boxes;
    for (QCheckBox* box : sheet.findChildren<QCheckBox*>())
        boxes[box->text()] = box->isChecked();
    const std::map<QString, bool> expected = {
        {QStringLiteral("最前面に表示する(&F)"), true},
        {QStringLiteral("印刷時に用紙のﾁｪｯｸをする(&P)"), true},
        {QStringLiteral("横置きの用紙の回転方向を逆にする(&Y)"), false},
        {QStringLiteral("文字入力時にIMEを起動する(&T)"), true},
        {QStringLiteral("表示倍率に応じて、ｸﾞﾘｯﾄﾞを間引いて表示する(&G)"), false},
        {QStringLiteral("イメージの印刷方法を変更する(&I)"), false},
        {QStringLiteral("表示用に小さなイメージを使う(次回起動時に反映)(&L)"), false},
        {QStringLiteral("起動時に用紙選択画面を表示しない(&S)"), false},
        {QStringLiteral("ビットマップにして印刷する"), true},
    };
    // The maps are compared whole, so a check box that is added, removed or renamed fails as
    // surely as a changed default.
    EXPECT_EQ(boxes, expected);
    // Headings name their controls.
    for (QLabel* label : sheet.findChildren<QLabel*>()) {
        // An ampersand marks a shortcut letter, and in a QLabel that letter works only when the
        // label has a buddy to give the focus to.
        if (label->text().contains(QLatin1Char('&'))) {
            EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
        }
    }

    // Turning bitmap printing off warns and turns its precision off; Photo CD values pass through.
    QCheckBox* bitmap = sheet.findChild<QCheckBox*>();
    // findChild only supplied some check box to start with; the one wanted is picked by its text.
    for (QCheckBox* box : sheet.findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("ビットマップにして印刷する"))
            bitmap = box;
    tabs->setCurrentIndex(2);
    sheet.show();
    CMessageBoxScript::Clear();
    bitmap->click();
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("ブロック効果")));
    // This takes in all radio buttons of the sheet, so one added to another page would have to
    // follow the same rule or be left out here.
    for (QRadioButton* radio : sheet.findChildren<QRadioButton*>())
        EXPECT_FALSE(radio->isEnabled());
    // Set on the members after LoadControls, so StoreControls has to leave them as they are.
    // m_bPrintBitmap is different: it comes from the box that was just clicked.
    sheet.m_nPcdSelect = 1;
    sheet.m_nPcdImageSize = 3;
    sheet.m_nPcdColor = 2;
    sheet.StoreControls();
    EXPECT_EQ(sheet.m_bPrintBitmap, 0);
    EXPECT_EQ(sheet.m_nGridType, 0);
    EXPECT_EQ(sheet.m_nPcdSelect, 1);
    EXPECT_EQ(sheet.m_nPcdImageSize, 3);
    EXPECT_EQ(sheet.m_nPcdColor, 2);

    // The pictures are made only when a folder for them is set, one for each tab, resized to fit
    // the page it shows.
    if (!FolderToLookAt().isEmpty())
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            sheet.adjustSize();
            KeepPictureToLookAt(&sheet, QStringLiteral("env_%1.png").arg(i));
        }
}

// ---- The whole window ------------------------------------------------------------------------------

TEST_F(FramePlacement, RendersCanvasPanelAndTheColouredPanelBand)
{
    // A new card on the default business-card paper of the program's paper file.
    CProgramFolder::SetProgramDir(QStringLiteral(QUORVI_DATA_DIR));
    CPaperByMakerDialog papers;
    // The file is given by name alone, so the program folder has to be set before this call.
    ASSERT_TRUE(papers.LoadPaperFile(QStringLiteral("QUORVI3.VLI"), cp932::FromUtf8("名刺")));
    // The paper names are compared as CP932 bytes, so the UTF-8 literals are converted before the
    // search.
    CPaperInfo* paper =
        papers.FindPaper(cp932::FromUtf8("ヒサゴ"), cp932::FromUtf8("BM101S～104S"));
    ASSERT_NE(paper, nullptr);
    NewPaperBlock block;
    block.paper.Copy(*paper);
    // The conversion is done on the block's own copy, and the paper in the loaded list keeps its
    // units.
    block.paper.ConvertToTenthMm();
    Doc().NewDocument(&block, 0, 0, 0);

    // Written before the first Frame() call, so the window is made with this size.
    SetProfileText("WindowsPosition", "0,1,-1,-1,-1,-1,0,0,1000,700");
    Frame().show();
    ProcessEvents();
    Frame().UpdateCommandUI();
    ProcessEvents();
    const QImage shot = Frame().grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The panel band's colour shows beside the buttons.
    QToolBar* band = Frame().GetPanelBar();
    // A point 3 pixels from the band's right edge at half its height, to the side of the buttons,
    // in the window's coordinates.
    const QPoint inBand = band->mapTo(&Frame(), QPoint(band->width() - 3, band->height() / 2));
    // The picture is in device pixels: at a ratio of 2, point 100, 50 is pixel 200, 100. The mask
    // drops the alpha byte, so 0xFF73A4FF compares as 0x73A4FF.
    EXPECT_EQ(shot.pixelColor(inBand * shot.devicePixelRatio()).rgb() & 0xFFFFFF, 0x73A4FFu);
    KeepPictureToLookAt(shot, QStringLiteral("frame_window.png"));
}
