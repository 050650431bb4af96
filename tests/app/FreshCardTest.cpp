// A card the window takes up afresh (made new, opened, opened again, handed over by a later
// start) shows its front at label 0, whatever side the card before it showed; and the choice of
// persons offered after an opening comes only for a card that merges card records and is still
// the open one. All as a user meets it: the window shown, its menus clicked, its keys pressed and
// every dialog answered in the dialog itself.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "DialogSteps.h"
#include "MenuClicks.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "WindowInput.h"

#include "CInstanceChannel.h"
#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "CRecentFileList.h"
#include "CStartChooserDialog.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>

using namespace sheettest;

namespace {

// The texts of the items of a menu.
QStringList Items(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            texts << a->text();
    return texts;
}

const QString kShowBack = QStringLiteral("裏面表示(&F)");
const QString kShowFront = QStringLiteral("表面表示(&F)");

class FreshCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        // A new card takes its paper from the paper dialog.
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("NotSelectForm"), 0);
        QDir().mkpath(folders.Path(QStringLiteral("cards")));
        for (const char* name : {"a", "b"})
            ASSERT_TRUE(SaveFigureCard(Card(name), 4));
        // Every dialog runs as it does for the user.
        app.SetModalHook([](QDialog& d) { return d.exec(); });
    }
    void TearDown() override
    {
        if (CMainFrame* frame = app.GetMainFrame()) {
            app.GetDocument()->SetModifiedFlag(FALSE);
            frame->close();
        }
        app.ExitInstance();
    }
    QString Card(const char* name) const
    {
        return folders.Path(QStringLiteral("cards/%1.3zk").arg(QLatin1String(name)));
    }

    // The program started with a card, its window shown at 1024 x 700 and active.
    CMainFrame* Start(const char* name)
    {
        if (!app.InitInstance({Card(name)}))
            return nullptr;
        CMainFrame* frame = app.GetMainFrame();
        frame->resize(1024, 700);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->activateWindow();
        QApplication::processEvents();
        return frame;
    }

    // 表示 > 裏面表示: the canvas turns to the back.
    void ShowTheBack(CMainFrame* frame)
    {
        QMenu* menu = OpenMenu(frame, QStringLiteral("表示"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(ClickItem(menu, kShowBack)) << Items(menu).join(' ').toStdString();
        ASSERT_EQ(frame->GetCanvasView()->IsFrontSide(), 0);
        ASSERT_EQ(&app.GetDocument()->GetCurrentPages(), &app.GetDocument()->GetBackPages());
    }

    // The card shows its front at label 0, and the 表示 menu offers the back.
    void ExpectFrontAtLabelZero(CMainFrame* frame)
    {
        CQuorvi3View* view = frame->GetCanvasView();
        CQuorvi3Doc* doc = app.GetDocument();
        EXPECT_EQ(view->IsFrontSide(), 1);
        EXPECT_EQ(&doc->GetCurrentPages(), &doc->GetFrontPages());
        EXPECT_EQ(view->GetCurrentLabel(), 0);
        ASSERT_FALSE(doc->GetFrontPages().empty());
        EXPECT_EQ(view->GetCurrentPage(), doc->GetFrontPages().front());
        EXPECT_EQ(view->GetDeskColor(), RGB(224, 255, 255)) << "the desk of the front";
        QMenu* menu = OpenMenu(frame, QStringLiteral("表示"));
        ASSERT_NE(menu, nullptr);
        const QStringList items = Items(menu);
        EXPECT_TRUE(items.contains(kShowBack)) << items.join(' ').toStdString();
        EXPECT_FALSE(items.contains(kShowFront));
        menu->close();
    }

    // Ctrl+N, then a pattern and OK in the paper dialog (with Enter).
    void NewCard(CMainFrame* frame, int spot)
    {
        steps.Then("CStartChooserDialog", [spot](QDialog* d) { ClickPattern(d, spot); });
        steps.Then("CPaperSelectDialog", [](QDialog* d) {
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
        });
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
        windowinput::WaitFor(
            [&] { return steps.AllTaken() && !QApplication::activeModalWidget(); });
        EXPECT_TRUE(steps.AllTaken());
    }

    // The ticked rows of the person chooser.
    static int TickedRows(QDialog* chooser)
    {
        auto* table = chooser->findChild<QTableWidget*>();
        int ticked = 0;
        for (int r = 0; table && r < table->rowCount(); ++r)
            ticked += table->item(r, 0) && !table->item(r, 0)->text().trimmed().isEmpty();
        return ticked;
    }

    ProgramTestFolders folders;
    ScriptedApp app;
    DialogSteps steps;
};

} // namespace

TEST_F(FreshCard, ANewCardStartsOnItsFront)
{
    CMainFrame* frame = Start("a");
    ASSERT_NE(frame, nullptr);
    for (int spot : {4, 2}) { // パターン5 and パターン3
        SCOPED_TRACE(spot);
        ShowTheBack(frame);
        NewCard(frame, spot);
        EXPECT_EQ(app.GetDocument()->GetPathName(), QString()) << "a new card";
        ExpectFrontAtLabelZero(frame);
    }
    EXPECT_EQ(steps.seen,
              (QStringList{"CStartChooserDialog", "CPaperSelectDialog", "CStartChooserDialog",
                           "CPaperSelectDialog"}));
}

TEST_F(FreshCard, AnOpenedReopenedOrHandedOverCardStartsOnItsFront)
{
    CMainFrame* frame = Start("a");
    ASSERT_NE(frame, nullptr);

    // ファイル > 開く.
    ShowTheBack(frame);
    app.openPaths.push_back(Card("b"));
    QMenu* menu = OpenMenu(frame, QStringLiteral("ファイル"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(ClickItem(menu, QStringLiteral("開く(&O)...")));
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("b"));
    ExpectFrontAtLabelZero(frame);

    // The same card again from the recent files, its changes given up: the card as stored.
    ShowTheBack(frame);
    app.GetDocument()->SetModifiedFlag(TRUE);
    CMessageBoxScript::Push(IDNO);
    menu = OpenMenu(frame, QStringLiteral("ファイル"));
    ASSERT_NE(menu, nullptr);
    const QString recent = QStringLiteral("&1 ") +
        CRecentFileList::AbbreviateName(Card("b"), CRecentFileList::kMaxDisplayLength);
    ASSERT_TRUE(ClickItem(menu, recent)) << Items(menu).join(' ').toStdString();
    EXPECT_EQ(CMessageBoxScript::PendingAnswers(), 0) << "asked about the changes";
    EXPECT_FALSE(app.GetDocument()->IsModified());
    ExpectFrontAtLabelZero(frame);

    // Handed over by a later start of the program, through the channel the running window
    // listens on.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(folders.WhyNoRoomForTheSocket().toStdString(), "");
    qputenv("XDG_RUNTIME_DIR", folders.Runtime().toUtf8());
    {
        CInstanceChannel channel;
        ASSERT_TRUE(
            channel.Listen([this](const QString& path) { return app.TakeHandedFile(path); }));
        channel.SetStarted();
        ShowTheBack(frame);
        const ProgramRun later = RunProgram(folders, {Card("a")});
        EXPECT_TRUE(later.finished && later.exitCode == 0) << later.err;
        EXPECT_TRUE(WaitUntil([&] { return app.GetDocument()->GetPathName() == Card("a"); }));
    }
    qputenv("XDG_RUNTIME_DIR", runtime);
    ExpectFrontAtLabelZero(frame);
    EXPECT_EQ(steps.seen, QStringList());
}

// A card that prints a person on every label, opened as the program starts, offers the choice
// of persons; a new card without card data made afterwards offers none, nor does a card without
// card data opened right after one with them; the print flags of the records stay as they were.
TEST_F(FreshCard, NoChoiceOfPersonsForANewCardWithoutCardData)
{
    {
        CPersonDataList persons;
        for (const char* name : {"山田太郎", "鈴木花子", "佐藤一郎"}) {
            auto r = std::make_unique<CPersonRecord>();
            r->names[0][0] = cp932::FromUtf8(name);
            persons.Add(std::move(r));
        }
        persons.SetSelected(-1, TRUE);
        ASSERT_TRUE(persons.Save(Boxes()));
        CQuorvi3Doc card;
        card.NewDocument(nullptr, 1, 0, 0);
        SetFixedPaper(card, 1000, 600, {Block(1, 4, 300, 300, 20, 100, 20)});
        ASSERT_TRUE(card.OnSaveDocument(Card("persons")));
    }
    int ticked = -1;
    steps.Then("CCardPersonDialog", [&](QDialog* d) {
        ticked = TickedRows(d);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    CMainFrame* frame = Start("persons");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(windowinput::WaitFor([&] { return steps.AllTaken(); }));
    windowinput::WaitFor([] { return !QApplication::activeModalWidget(); });
    EXPECT_EQ(ticked, 3);

    ShowTheBack(frame);
    NewCard(frame, 4); // パターン5: no card data
    ASSERT_EQ(app.GetDocument()->GetPrintSettings().GetUseCardData(), 0);
    QWidget* canvas = frame->GetCanvasView()->viewport();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::qWait(50);
    EXPECT_EQ(steps.seen,
              (QStringList{"CCardPersonDialog", "CStartChooserDialog", "CPaperSelectDialog"}));

    // Two cards dropped on the window at once: the card with card records is opened and the
    // other one right after it, before the offer for the first could be made. The card open
    // then uses no card data: nothing is offered.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Card("persons")), QUrl::fromLocalFile(Card("a"))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    EXPECT_EQ(app.GetDocument()->GetPathName(), Card("a"));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::qWait(50);
    EXPECT_EQ(steps.seen.count(QStringLiteral("CCardPersonDialog")), 1);

    EXPECT_EQ(app.m_persons.GetCount(), 3);
    for (int i = 0; i < app.m_persons.GetCount(); ++i)
        EXPECT_TRUE(app.m_persons.IsSelected(i)) << i;
}
