// The help viewer as a user meets it: F1 in the main window and a dialog's help button show the
// help pages in the program's own window, links between pages and back and forward work there,
// and no desktop browser is needed.
#include "FrameTestSupport.h"
#include "WindowInput.h"

#include "platform/CHelpBrowser.h"
#include "platform/CHelpWindow.h"
#include "platform/HtmlHelp.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "res/CommandIds.h"

namespace {

// Drives the help viewer with simulated keys and clicks against a small set of linked pages
// written to disk before each test. SetUp puts the pages into the program's help folder; a test
// then asks for help from the main window or a dialog and reads the outcome back through the
// shared CHelpWindow::Instance(), which Shown() reduces to a file name. The pages' words are
// chosen for the tests: changing a text or title here can break a search or link check further
// down. The viewer outlives the call that opened it, so TearDown removes it before the frame goes.
class HelpViewer : public FrameFixture {
protected:
    void SetUp() override
    {
        // m_dir has to be set before the first Page() call, because Page() writes into that
        // folder.
        FrameFixture::SetUp();
        m_dir = QDir(CProgramFolder::ProgramDir()).filePath(QStringLiteral("help"));
        QDir().mkpath(m_dir);
        // An installed program has its ready-made designs (else the design panel asks for the
        // disc).
        QDir(CProgramFolder::ProgramDir()).mkpath(QStringLiteral("Template"));
        // "A4" stands in this page once, which the find-next step relies on; the link text names
        // the page of the main window.
        Page("index.html", "目次",
             "<p>はじめに <a href=\"topic_20068.html\">画面の説明</a> を読んでください。A4 "
             "用紙</p>");
        Page("keywords.html", "索引", "<p>索引のページ</p>");
        // The main window's own topic (0x20000 + 104).
        Page("topic_20068.html", "カルセトニア３の画面",
             "<p>画面の説明です。<a href=\"detail.html\">詳しく</a></p>");
        // Of the fixture's pages this one alone holds 印刷, so a search for that word must list it
        // and not the main window's page. The results show it by its title, 詳しい説明.
        Page("detail.html", "詳しい説明", "<p>用紙の選び方と印刷の手順。</p>");
    }
    void TearDown() override
    {
        // Without this a viewer left by one test would be found by the next. Deleting null is
        // harmless, which covers the tests whose viewer is already gone, such as the one whose
        // viewer is a child of a local dialog.
        delete CHelpWindow::Instance();
        FrameFixture::TearDown();
    }
    void Page(const char* name, const char* title, const char* body)
    {
        // An existing page of the same name is overwritten. The two-argument arg() fills both
        // places in one pass, so a %1 inside a title or body would not be expanded again.
        QFile f(QDir(m_dir).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                               "<body>%2</body></html>")
                    .arg(QString::fromUtf8(title), QString::fromUtf8(body))
                    .toUtf8());
    }
    QString Shown() const
    {
        // Gives an empty string while no viewer exists, so a comparison with a page name then
        // fails instead of crashing.
        CHelpWindow* viewer = CHelpWindow::Instance();
        return viewer ? QFileInfo(viewer->Browser()->source().toLocalFile()).fileName() : QString();
    }
    // A real click on the first link whose text is `text`.
    static void ClickLink(QTextBrowser* browser, const QString& text)
    {
        // The search starts at the top of the document, so the text must not occur earlier on the
        // page outside the link.
        QTextCursor found = browser->document()->find(text);
        ASSERT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor middle(browser->document());
        // The click aims at the middle of the text, away from the link's edges: for 詳しく starting
        // at position s it is (2s + 3) / 2 = s + 1. cursorRect() is in viewport coordinates, which
        // is why the click goes to the viewport; the link must already be scrolled into view.
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        const QPoint at = browser->cursorRect(middle).center();
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    }
    static void ClickAction(QAction* action)
    {
        QWidget* button = nullptr;
        // The action has to sit on a tool bar, since the click goes to the tool button that shows
        // it. A disabled button ignores the click, so the page check after it also tells whether
        // the action was enabled.
        for (QObject* w : action->associatedObjects())
            if (auto* b = qobject_cast<QToolButton*>(w))
                button = b;
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString m_dir;
};

TEST_F(HelpViewer, F1ShowsTheTopicInTheProgramsWindowAndLinksBackAndForwardWork)
{
    Frame().resize(1024, 700);
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    QTest::keyClick(&Frame(), Qt::Key_F1);

    CHelpWindow* viewer = CHelpWindow::Instance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(Shown(), QStringLiteral("topic_20068.html"));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("カルセトニア３の画面 - ヘルプ"));
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));

    QTextBrowser* browser = viewer->Browser();
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("画面の説明です。")));
    // This makes a history of two pages, the topic and then detail.html, which the back and
    // forward steps below walk.
    ClickLink(browser, QStringLiteral("詳しく"));
    EXPECT_EQ(Shown(), QStringLiteral("detail.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("用紙の選び方")));

    ClickAction(viewer->BackAction());
    EXPECT_EQ(Shown(), QStringLiteral("topic_20068.html"));
    ClickAction(viewer->ForwardAction());
    EXPECT_EQ(Shown(), QStringLiteral("detail.html"));
    ClickAction(viewer->IndexAction());
    EXPECT_EQ(Shown(), QStringLiteral("keywords.html"));
    ClickAction(viewer->ContentsAction());
    EXPECT_EQ(Shown(), QStringLiteral("index.html"));

    // 次を検索 selects the words in the page shown.
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(viewer->SearchField()->hasFocus());
    QTest::keyClicks(viewer->SearchField(), QStringLiteral("A4"));
    // The button searches within the current page; Return in the same field would run the search
    // over the help pages instead, as the next test does.
    ClickAction(viewer->FindNextAction());
    EXPECT_EQ(Shown(), QStringLiteral("index.html"));
    EXPECT_EQ(browser->textCursor().selectedText(), QStringLiteral("A4"));

    // A second help command reuses the one window.
    Frame().OnCommand(ID_HELP_FINDER);
    // The viewer stood on index.html before the command, so the change to keywords.html shows that
    // the same window was really moved.
    EXPECT_EQ(CHelpWindow::Instance(), viewer);
    EXPECT_EQ(Shown(), QStringLiteral("keywords.html"));
}

TEST_F(HelpViewer, TheSearchListsThePagesThatHoldTheWordAndOpensThemAtIt)
{
    // Written before the search runs, because the results are shown in this page.
    Page("search.html", "検索", "<p>語句を入れてください。</p><!--results-->");
    Frame().WinHelp(HID_BASE_DIALOG + 0x68, HELP_CONTEXT);
    CHelpWindow* viewer = CHelpWindow::Instance();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    QTextBrowser* browser = viewer->Browser();

    // A word that only another page holds.
    QTest::keyClick(viewer, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(viewer->SearchField()->hasFocus());
    viewer->SearchField()->insert(QStringLiteral("印刷")); // as an input method enters it
    QTest::keyClick(viewer->SearchField(), Qt::Key_Return);
    EXPECT_EQ(Shown(), QStringLiteral("search.html"));
    const QString listed = browser->toPlainText();
    EXPECT_TRUE(listed.contains(QStringLiteral("詳しい説明"))) << listed.toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("カルセトニア３の画面")));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("検索 - ヘルプ"));

    // The page listed opens with the word selected; back returns to the list.
    ClickLink(browser, QStringLiteral("詳しい説明"));
    EXPECT_EQ(Shown(), QStringLiteral("detail.html"));
    // The selection may arrive after the page itself, so it is waited for rather than checked
    // once.
    EXPECT_TRUE(windowinput::WaitFor(
        [&] { return browser->textCursor().selectedText() == QStringLiteral("印刷"); }));
    ClickAction(viewer->BackAction());
    EXPECT_EQ(Shown(), QStringLiteral("search.html"));
    // The file on disk holds no results, so finding the title here shows that going back restores
    // the list too.
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("詳しい説明")));

    // Words no page holds.
    viewer->SearchField()->setText(QStringLiteral("存在しない語"));
    QTest::keyClick(viewer->SearchField(), Qt::Key_Return);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("見つかりませんでした")));
}

TEST_F(HelpViewer, HelpFromAModalDialogCanBeUsedWhileTheDialogIsUp)
{
    QDialog dialog;
    // The dialog is shown with show() and not exec(), so the test goes on running while the dialog
    // is modal.
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* help = new QPushButton(QStringLiteral("ヘルプ"), &dialog);
    (new QVBoxLayout(&dialog))->addWidget(help);
    // 0x20000 + 0x68 = 0x20068, hence topic_20068.html.
    QObject::connect(help, &QPushButton::clicked,
                     [] { HtmlHelp(DefaultHelpFilePath(), HELP_CONTEXT, HID_BASE_DIALOG + 0x68); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    QTest::mouseClick(help, Qt::LeftButton);

    CHelpWindow* viewer = CHelpWindow::Instance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Shown(), QStringLiteral("topic_20068.html"));
    // The viewer belongs to the modal dialog, so the dialog's modality does not block it.
    EXPECT_EQ(viewer->parentWidget(), &dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    ClickAction(viewer->ContentsAction());
    EXPECT_EQ(Shown(), QStringLiteral("index.html"));
    dialog.hide();
}

TEST_F(HelpViewer, AMissingPageFallsBackToTheContentsAndAMissingFolderIsReported)
{
    Frame().WinHelp(HID_BASE_DIALOG + 0x999, HELP_CONTEXT);
    EXPECT_EQ(Shown(), QStringLiteral("index.html"));
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    // The viewer is removed first, so that a null Instance() afterwards proves that the failed
    // call made no new window.
    delete CHelpWindow::Instance();
    QDir(m_dir).removeRecursively();
    Frame().WinHelp(HID_BASE_DIALOG + 0x68, HELP_CONTEXT);
    EXPECT_EQ(CHelpWindow::Instance(), nullptr);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.startsWith(
        QStringLiteral("Not Exist Html Help File")));
}

} // namespace
