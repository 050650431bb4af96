// The recent files of the File menu: the list's order, size and stored form, the shortened
// paths it shows, and the menu as a user meets it across a restart (opening an entry, an
// entry that no longer opens, and the question about unsaved changes); an entry, or a name
// typed into File > Open, that is a named pipe.
#include "AppTestSupport.h"
#include "MenuClicks.h"
#include "NamedPipeWatch.h"
#include "SheetTestSupport.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CRecentFileList.h"
#include "graphics/StorableClasses.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace sheettest;

namespace {

QStringList StoredList()
{
    QStringList paths;
    for (int i = 1; i <= 12; ++i)
        paths << CProfile::GetProfileText(QStringLiteral("Recent File List"),
                                          QStringLiteral("File%1").arg(i));
    while (!paths.isEmpty() && paths.last().isEmpty())
        paths.removeLast();
    return paths;
}

// The File menu opened by a click on the menu bar.
QMenu* OpenFileMenu(CMainFrame* frame)
{
    return OpenMenu(frame, QStringLiteral("ファイル"));
}

// The texts of the File menu's items between its last two separators.
QStringList RecentItems(QMenu* menu)
{
    QStringList texts;
    const QList<QAction*> items = menu->actions();
    int separators = 0;
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        QAction* a = items[i];
        if (a->isSeparator()) {
            if (++separators == 2)
                break;
        } else if (separators == 1 && a->isVisible()) {
            texts.prepend(a->text());
        }
    }
    return texts;
}

} // namespace

TEST(RecentFileList, KeepsTheNewestFirstUpToItsSizeAndStoresThem)
{
    ScopedTestFolders folders;
    CRecentFileList list(10);
    for (int i = 1; i <= 11; ++i)
        list.Add(QStringLiteral("/cards/c%1.3zk").arg(i));
    list.Add(QStringLiteral("/cards/./c5.3zk")); // the same file moves to the head
    ASSERT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetPath(0), QStringLiteral("/cards/c5.3zk"));
    EXPECT_EQ(list.GetPath(1), QStringLiteral("/cards/c11.3zk"));
    EXPECT_EQ(list.GetPath(9), QStringLiteral("/cards/c2.3zk")); // c1 fell off
    EXPECT_EQ(list.GetMenuText(0), QStringLiteral("&1 /cards/c5.3zk"));
    EXPECT_EQ(list.GetMenuText(9), QStringLiteral("1&0 /cards/c2.3zk"));
    EXPECT_EQ(list.GetPath(10), QString());

    list.WriteList();
    list.Remove(0);
    list.Remove(0);
    list.Add(QStringLiteral("/cards/R&D.3zk"));
    EXPECT_EQ(list.GetMenuText(0), QStringLiteral("&1 /cards/R&&D.3zk"));
    list.WriteList(); // nine entries: the tenth of the longer list goes
    const QStringList stored = StoredList();
    ASSERT_EQ(stored.size(), 9);
    EXPECT_EQ(stored.first(), QStringLiteral("/cards/R&D.3zk"));

    CRecentFileList read(10);
    read.ReadList();
    ASSERT_EQ(read.GetCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(read.GetPath(i), list.GetPath(i));
}

TEST(RecentFileList, ShortensLongPathsAsMenusShowThem)
{
    const QString home = QDir::homePath();
    struct Case {
        QString path;
        int max;
        QString shown;
    };
    const Case cases[] = {
        {"/srv/cards/card.3zk", 30, "/srv/cards/card.3zk"},
        {"/srv/cards/2024/spring/sales/card.3zk", 30, "/srv/.../spring/sales/card.3zk"},
        {"/srv/cards/2024/spring/sales/card.3zk", 22, "/srv/.../card.3zk"},
        {"/srv/cards/2024/spring/sales/card.3zk", 16, "card.3zk"},
        {"/srv/cards/2024/a-very-long-file-name.3zk", 20, "a-very-long-file-name.3zk"},
        {home + "/名刺/2024/春/営業部/山田.3zk", 30, "~/名刺/2024/春/営業部/山田.3zk"},
        {home + "/documents/cards/2024/spring/card.3zk", 30, "~/.../2024/spring/card.3zk"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecentFileList::AbbreviateName(c.path, c.max), c.shown)
            << c.path.toStdString() << " " << c.max;
}

class RecentFilesMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        QDir().mkpath(folders.Path(QStringLiteral("cards")));
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(SaveFigureCard(Card(name)));
    }
    QString Card(const char* name) const
    {
        return folders.Path(QStringLiteral("cards/%1.3zk").arg(QLatin1String(name)));
    }
    QString Item(int number, const char* name) const
    {
        const QString key = number < 10 ? QStringLiteral("&%1").arg(number) : QStringLiteral("1&0");
        return key + QLatin1Char(' ') +
            CRecentFileList::AbbreviateName(Card(name), CRecentFileList::kMaxDisplayLength);
    }
    // A start of the program with a card on its command line, in a window of 1024 x 700.
    CMainFrame* Start(ScriptedApp& app, const char* name)
    {
        if (!app.InitInstance({Card(name)}))
            return nullptr;
        CMainFrame* frame = app.GetMainFrame();
        frame->resize(1024, 700);
        QApplication::processEvents();
        return frame;
    }

    ScopedTestFolders folders;
};

TEST_F(RecentFilesMenu, ListsOpenedAndSavedCardsAcrossARestart)
{
    {
        ScriptedApp app;
        CMainFrame* frame = Start(app, "a");
        ASSERT_NE(frame, nullptr);
        QMenu* menu = OpenFileMenu(frame);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(RecentItems(menu), QStringList{Item(1, "a")});
        // File > Open, then File > Save As under a new name.
        app.openPaths.push_back(Card("b"));
        ASSERT_TRUE(ClickItem(menu, QStringLiteral("開く(&O)...")));
        EXPECT_EQ(app.GetDocument()->GetPathName(), Card("b"));
        CQuorvi3Doc::SetSaveDialogHook(
            [&](const QString&, const QString&) { return std::optional<QString>(Card("d")); });
        menu = OpenFileMenu(frame);
        ASSERT_TRUE(ClickItem(menu, QStringLiteral("名前を付けて保存(&A)...")));
        CQuorvi3Doc::SetSaveDialogHook(nullptr);
        menu = OpenFileMenu(frame);
        EXPECT_EQ(RecentItems(menu), (QStringList{Item(1, "d"), Item(2, "b"), Item(3, "a")}));
        menu->close();
        frame->close();
        app.ExitInstance();
    }
    EXPECT_EQ(StoredList(), (QStringList{Card("d"), Card("b"), Card("a")}));

    // Started again: the list is there, the card of the command line at its head.
    ScriptedApp app;
    CMainFrame* frame = Start(app, "c");
    ASSERT_NE(frame, nullptr);
    QMenu* menu = OpenFileMenu(frame);
    ASSERT_EQ(RecentItems(menu),
              (QStringList{Item(1, "c"), Item(2, "d"), Item(3, "b"), Item(4, "a")}));
    ASSERT_TRUE(ClickItem(menu, Item(3, "b")));
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("b"));
    EXPECT_EQ(frame->windowTitle().contains(QStringLiteral("b.3zk")), true)
        << frame->windowTitle().toStdString();

    // A card that no longer opens: the open error, and the entry leaves the list.
    ASSERT_TRUE(QFile::remove(Card("d")));
    CMessageBoxScript::Clear();
    menu = OpenFileMenu(frame);
    ASSERT_EQ(RecentItems(menu),
              (QStringList{Item(1, "b"), Item(2, "c"), Item(3, "d"), Item(4, "a")}));
    ASSERT_TRUE(ClickItem(menu, Item(3, "d")));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(Card("d")));
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("b"));
    menu = OpenFileMenu(frame);
    EXPECT_EQ(RecentItems(menu), (QStringList{Item(1, "b"), Item(2, "c"), Item(3, "a")}));
    EXPECT_EQ(StoredList(), (QStringList{Card("b"), Card("c"), Card("a")}));

    // Changes in the open card: cancelling the question keeps the card and the list; "いいえ"
    // opens the entry.
    app.GetDocument()->SetModifiedFlag(TRUE);
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDCANCEL);
    ASSERT_TRUE(ClickItem(menu, Item(3, "a")));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("b"));
    menu = OpenFileMenu(frame);
    EXPECT_EQ(RecentItems(menu), (QStringList{Item(1, "b"), Item(2, "c"), Item(3, "a")}));
    CMessageBoxScript::Push(IDNO);
    ASSERT_TRUE(ClickItem(menu, Item(3, "a")));
    EXPECT_EQ(CMessageBoxScript::History().size(), 2u) << "asked once";
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("a"));
    app.GetDocument()->SetModifiedFlag(FALSE);
    frame->close();
    app.ExitInstance();
}

namespace {

// An application whose File > Open shows the program's own file dialog.
class OpenDialogApp : public ScriptedApp {
public:
    QString PromptOpenFile() override { return CQuorvi3App::PromptOpenFile(); }
};

} // namespace

// A named pipe named like a card, in the list or typed into File > Open's dialog, would hold the
// window in opening it for good: it is refused with a word and never opened, and the window goes
// on with its unsaved changes, which can still be saved.
TEST_F(RecentFilesMenu, ANamedPipeIsRefusedFromTheListAndFromTheOpenDialog)
{
    NamedPipeWatch pipe(Card("pipe"));
    ASSERT_TRUE(pipe.Made());
    CProfile::WriteProfileText(QStringLiteral("Recent File List"), QStringLiteral("File1"),
                               pipe.Path());
    OpenDialogApp app;
    CMainFrame* frame = Start(app, "a");
    ASSERT_NE(frame, nullptr);
    frame->show();
    const QString refusal = QStringLiteral("ドキュメントを開けませんでした。\n") + pipe.Path() +
        QStringLiteral("\n通常のファイルではないため読み込めません（名前付きパイプ、デバイス、"
                       "フォルダなど）。");
    QMenu* menu = OpenFileMenu(frame);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(RecentItems(menu), (QStringList{Item(1, "a"), Item(2, "pipe")}));
    app.GetDocument()->SetModifiedFlag(TRUE);
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDNO); // the changes are not saved first
    ASSERT_TRUE(ClickItem(menu, Item(2, "pipe")));
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_EQ(CMessageBoxScript::History()[1].text, refusal);
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("a"));
    EXPECT_TRUE(app.GetDocument()->IsModified());
    menu = OpenFileMenu(frame);
    EXPECT_EQ(RecentItems(menu), QStringList{Item(1, "a")}) << "the entry goes";

    // Its name typed into the dialog of File > Open.
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDNO);
    bool typed = false;
    app.modalAnswers.push_back([&](QDialog& dialog) {
        dialog.show();
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return int(QDialog::Rejected);
        QTest::keyClicks(name, QStringLiteral("pipe.3zk"));
        QTest::keyClick(name, Qt::Key_Return);
        typed = true;
        return dialog.result();
    });
    ASSERT_TRUE(ClickItem(menu, QStringLiteral("開く(&O)...")));
    EXPECT_TRUE(typed);
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_EQ(CMessageBoxScript::History()[1].text, refusal);
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("a"));
    EXPECT_TRUE(app.GetDocument()->IsModified());

    // The window goes on: the changes are saved.
    menu = OpenFileMenu(frame);
    ASSERT_TRUE(ClickItem(menu, QStringLiteral("上書き保存(&S)")));
    EXPECT_FALSE(app.GetDocument()->IsModified());
    EXPECT_EQ(pipe.Openings(), 0);
    frame->close();
    app.ExitInstance();
}

TEST_F(RecentFilesMenu, EmptyListShowsTheDisabledPlaceholder)
{
    ScriptedApp app;
    app.EnsureMainFrame();
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1024, 700);
    frame->show();
    QMenu* menu = OpenFileMenu(frame);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(RecentItems(menu), QStringList{QStringLiteral("最近使ったファイル")});
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("最近使ったファイル")) {
            EXPECT_FALSE(a->isEnabled());
        }
    // Just before 終了, between separators.
    const QList<QAction*> items = menu->actions();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[items.size() - 1]->text(), QStringLiteral("終了(&X)"));
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    EXPECT_TRUE(items[items.size() - 4]->isSeparator());
    menu->close();
}
