// The program's help pages and the topics the program asks for: every dialog, property page and
// side panel that answers F1 or a ヘルプ button has a page of its own among the shipped pages,
// the pages are well formed (a title, a header whose links are apart, links and pictures that
// lead somewhere, reachable from the contents or the index), and F1 and the context-help mode
// open the page of the part of the window the user is in.
#include "FrameTestSupport.h"
#include "WindowInput.h"

#include "app/CAboutDlg.h"
#include "app/CAlignDialog.h"
#include "app/CDesignRegistDialog.h"
#include "app/CGridDialog.h"
#include "app/CStartChooserDialog.h"
#include "carddata/CCardPersonDialog.h"
#include "carddata/CCsvAssignDialog.h"
#include "carddata/CFindStringDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CPersonSortDialog.h"
#include "catalog/COverwriteDialog.h"
#include "catalog/CPhotoCDDialog.h"
#include "model/CPersonDataList.h"
#include "platform/CHelpBrowser.h"
#include "platform/CHelpWindow.h"
#include "platform/DialogHelp.h"
#include "platform/HtmlHelp.h"
#include "platform/ProgramFolder.h"
#include "print/CGuideLineDialog.h"
#include "print/CPaperInfoDialog.h"
#include "print/CPaperSearchDialog.h"
#include "print/CPaperSelectDialog.h"
#include "print/CPositionPage.h"
#include "print/CPositionSheet.h"
#include "print/CPrintSetupDlg.h"
#include "print/CUserSheetEditDialog.h"
#include "print/CUserSheetListDialog.h"
#include "res/CommandIds.h"
#include "sheets/CCopyTargetDialog.h"
#include "sheets/CDibAdjustDialog.h"
#include "sheets/CEnvSheet.h"
#include "sheets/CGradientDetailDialog.h"
#include "sheets/CPaletteEditDialog.h"
#include "sheets/CTextFramePage.h"
#include "sheets/CTxPropertyPage.h"
#include "sheets/CTxPropertySheet.h"
#include "sheets/CViewText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWhatsThis>
#include <functional>
#include <map>
#include <memory>
#include <quorvi_paths.h>
#include <set>

namespace {

QDir ShippedHelp()
{
    return QDir(QStringLiteral(QUORVI_DATA_DIR "/help"));
}

QString ReadPage(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The page a context shows, as a file name of the shipped help ("" when it falls back to the
// contents).
QString PageOfContext(UINT id)
{
    const QString contents = ShippedHelp().filePath(QStringLiteral("index.html"));
    const QString page = HtmlHelpPage(contents, HELP_CONTEXT, HID_BASE_DIALOG + id);
    return page == contents ? QString() : QFileInfo(page).fileName();
}

// Every help context a window carries: those of its tab controls' pages and property pages, of
// every widget in it, and its own.
std::set<UINT> ContextsIn(QWidget* window)
{
    std::set<UINT> ids;
    if (const UINT own = HelpContextWithin(window, nullptr))
        ids.insert(own);
    for (QWidget* w : window->findChildren<QWidget*>())
        if (const UINT id = HelpContextOf(w))
            ids.insert(id);
    return ids;
}

// The tab pages and property pages of a window that carry no context of their own.
QStringList PagesWithoutContext(QWidget* window)
{
    QStringList missing;
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (!HelpContextOf(tabs->widget(i)))
                missing << tabs->tabText(i);
    for (CTxPropertyPage* page : window->findChildren<CTxPropertyPage*>())
        if (!HelpContextOf(page))
            missing << page->Title();
    return missing;
}

class HelpTopics : public FrameFixture {
protected:
    void TearDown() override
    {
        delete CHelpWindow::Instance();
        FrameFixture::TearDown();
    }
    // The shipped pages in the test's program folder, so that the viewer shows them.
    void InstallShippedHelp()
    {
        const QDir target(QDir(CProgramFolder::ProgramDir()).filePath(QStringLiteral("help")));
        QDir().mkpath(target.path());
        for (const QString& name : ShippedHelp().entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(ShippedHelp().filePath(name), target.filePath(name)));
        QDir(CProgramFolder::ProgramDir()).mkpath(QStringLiteral("Template"));
    }
    static QString Shown()
    {
        CHelpWindow* viewer = CHelpWindow::Instance();
        return viewer ? QFileInfo(viewer->Browser()->source().toLocalFile()).fileName() : QString();
    }
};

} // namespace

TEST(HelpPages, PagesAreWellFormedAndReachable)
{
    const QDir dir = ShippedHelp();
    const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    for (const char* special : {"keywords.html", "search.html"})
        EXPECT_TRUE(pages.contains(QString::fromLatin1(special))) << special;

    const QRegularExpression link(QStringLiteral("href=\"([^\"#:?]+)[^\"]*\""));
    const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
    std::set<QString> linkedFromContents;
    for (const char* hub : {"index.html", "keywords.html"})
        for (auto it = link.globalMatch(ReadPage(dir.filePath(QString::fromLatin1(hub))));
             it.hasNext();)
            linkedFromContents.insert(it.next().captured(1));

    for (const QString& name : pages) {
        SCOPED_TRACE(name.toStdString());
        const QString html = ReadPage(dir.filePath(name));
        QTextDocument doc;
        doc.setHtml(html);
        EXPECT_FALSE(doc.metaInformation(QTextDocument::DocumentTitle).isEmpty());
        // The header's links are apart, not run together as one word.
        QString header = doc.begin().text();
        header.replace(QChar::Nbsp, QLatin1Char(' '));
        EXPECT_EQ(header.simplified(), QStringLiteral("目次 | 索引 | 検索"));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(target))) << target.toStdString();
        }
        for (auto it = image.globalMatch(html); it.hasNext();) {
            const QString picture = it.next().captured(1);
            EXPECT_TRUE(QImage(dir.filePath(picture)).width() > 0) << picture.toStdString();
        }
        if (name != QLatin1String("index.html")) {
            EXPECT_TRUE(linkedFromContents.count(name)) << "not in the contents or the index";
        }
    }
}

TEST_F(HelpTopics, EverySidePanelPageHasAPageOfItsOwn)
{
    // With card data, every panel can be shown and the print panel has its persons page.
    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(1));
    using P = CMainFrame::EPanel;
    const struct {
        P panel;
        const char* what;
    } panels[] = {
        {P::Design, "design"},         {P::Photo, "photo"},
        {P::BackGround, "background"}, {P::Text, "text"},
        {P::ArtText, "art"},           {P::Image, "image"},
        {P::Figure, "figure"},         {P::Stamp, "stamp"},
        {P::QrCode, "QR code"},        {P::Frame, "frame"},
        {P::Sheet, "sheet"},           {P::Print, "print"},
        {P::SelectPerson, "persons"},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.what);
        Frame().ShowPanel(p.panel);
        CSidePanelView* view = Frame().GetPanelView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(PagesWithoutContext(view), QStringList());
        const std::set<UINT> ids = ContextsIn(view);
        EXPECT_FALSE(ids.empty());
        for (UINT id : ids)
            EXPECT_FALSE(PageOfContext(id).isEmpty()) << id;
    }
}

TEST_F(HelpTopics, EveryDialogHasAPageOfItsOwn)
{
    CPersonDataList noRecords;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    const struct {
        const char* what;
        std::function<QWidget*()> make;
    } dialogs[] = {
        {"version", [] { return new CAboutDlg; }},
        {"chooser", [] { return new CStartChooserDialog(1); }},
        {"align", [] { return new CAlignDialog; }},
        {"grid", [] { return new CGridDialog; }},
        {"design registration",
         [this] { return new CDesignRegistDialog(&Doc(), 1, QStringList()); }},
        {"card records", [] { return new CPersonDataDialog; }},
        {"import assignment",
         [] {
             return new CCsvAssignDialog(CsvSource{{"a,b"}, ',', false});
         }},
        {"persons", [] { return new CCardPersonDialog; }},
        {"sort", [] { return new CPersonSortDialog; }},
        {"find", [&] { return new CFindStringDialog(nullptr, &noRecords); }},
        {"overwrite", [] { return new COverwriteDialog; }},
        {"Photo CD", [] { return new CPhotoCDDialog; }},
        {"paper", [] { return new CPaperSelectDialog; }},
        {"paper search", [] { return new CPaperSearchDialog; }},
        {"paper information", [] { return new CPaperInfoDialog; }},
        {"user sheets", [] { return new CUserSheetListDialog; }},
        {"user sheet editor", [] { return new CUserSheetEditDialog; }},
        {"guide lines", [] { return new CGuideLineDialog; }},
        {"printer", [&] { return new CPrintSetupDlg(&pdf); }},
        {"labels to print", [] { return new CCopyTargetDialog(nullptr); }},
        {"palette", [] { return new CPaletteEditDialog; }},
        {"gradient", [] { return new CGradientDetailDialog; }},
        {"environment", [] { return new CEnvSheet(QStringLiteral("環境設定")); }},
        {"picture adjustment", [] { return new CDibAdjustDialog(nullptr, PictureStyle{}); }},
        {"position", [] { return new CPositionSheet(QStringLiteral("図形"), new CPositionPage); }},
    };
    std::map<UINT, std::string> owner;
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        std::unique_ptr<QWidget> dialog(d.make());
        EXPECT_EQ(PagesWithoutContext(dialog.get()), QStringList());
        const std::set<UINT> ids = ContextsIn(dialog.get());
        ASSERT_FALSE(ids.empty());
        for (UINT id : ids) {
            EXPECT_FALSE(PageOfContext(id).isEmpty()) << id;
            // One dialog, one page: two dialogs never share a context.
            const auto [it, fresh] = owner.emplace(id, d.what);
            EXPECT_TRUE(fresh || it->second == d.what) << id << " also " << it->second;
        }
    }
    // The main window's own page (F1 on the canvas).
    EXPECT_FALSE(PageOfContext(IDR_MAINFRAME).isEmpty());
}

TEST_F(HelpTopics, F1AndContextHelpInAPanelOpenThePageTheUserIsOn)
{
    InstallShippedHelp();
    Frame().resize(1024, 700);
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Frame().OnCommand(ID_PANEL_TEXT);
    auto* panel = dynamic_cast<CViewText*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    QTabWidget* tabs = panel->Sheet()->TabControl();
    int framePage = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (dynamic_cast<CTextFramePage*>(tabs->widget(i)))
            framePage = i;
    ASSERT_GE(framePage, 0);

    // The user picks the 文字枠 tab and a button on it, then presses F1.
    QTabBar* bar = tabs->tabBar();
    windowinput::ClickInWindow(&Frame(), bar->mapTo(&Frame(), bar->tabRect(framePage).center()));
    ASSERT_EQ(tabs->currentIndex(), framePage);
    auto* vertical = tabs->widget(framePage)->findChildren<QRadioButton*>().value(1);
    ASSERT_NE(vertical, nullptr);
    windowinput::Click(vertical);
    ASSERT_TRUE(vertical->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(Shown(), PageOfContext(CTextFramePage::IDD));
    EXPECT_TRUE(CHelpWindow::Instance()->Browser()->toPlainText().contains(
        QStringLiteral("文字を書く方向")));

    // On the canvas F1 tells about the main window.
    View().setFocus();
    QTest::keyClick(&Frame(), Qt::Key_F1);
    EXPECT_EQ(Shown(), PageOfContext(IDR_MAINFRAME));

    // この部分のヘルプ (Shift+F1), then a click on the panel's page: that page's help.
    Frame().activateWindow();
    Frame().OnCommand(ID_CONTEXT_HELP);
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    windowinput::Click(vertical);
    EXPECT_TRUE(windowinput::WaitFor([] { return !QWhatsThis::inWhatsThisMode(); }));
    EXPECT_TRUE(windowinput::WaitFor([] { return Shown() == PageOfContext(CTextFramePage::IDD); }));
}

TEST_F(HelpTopics, F1OnAShownDialogOpensItsPage)
{
    InstallShippedHelp();
    CPersonDataDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_EQ(Shown(), PageOfContext(CPersonDataDialog::IDD));
    EXPECT_EQ(CHelpWindow::Instance()->windowTitle(), QStringLiteral("名刺データ - ヘルプ"));
}
