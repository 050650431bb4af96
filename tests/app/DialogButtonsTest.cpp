// The buttons and windows the dialogs owe their user: help buttons and F1 that open the dialog's
// page, the spin arrows of the gradient parameters, and the wait window of the paper search.
#include "TestFolders.h"
#include "WindowInput.h"

#include "model/CPaperInfo.h"
#include "platform/CWaitDialog.h"
#include "platform/HtmlHelp.h"
#include "platform/ProgramFolder.h"
#include "print/CPaperSearchDialog.h"
#include "print/CSpinArrows.h"
#include "print/CUserSheetListDialog.h"
#include "sheets/CGradientDetailDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QShortcut>
#include <QSlider>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Checks dialogs through simulated input and reads back what they did. The fixture lays out a help
// folder of stub pages under a test program folder and swaps the help opener for one that only
// notes the page's file name, so a test can compare the pages asked for with the one expected. The
// spin arrow test reads the gradient back from the dialog after each key. The paper search test
// instead watches the whole application for wait windows while the dialog is being shown.
class DialogButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the help path below is built from ProgramDir().
        m_folders.UseProgramDir();
        const QDir help(QDir(CProgramFolder::ProgramDir()).filePath(QStringLiteral("help")));
        QDir().mkpath(help.path());
        for (const char* page :
             {"index.html", "topic_2020E.html", "topic_2023A.html", "topic_20263.html"}) {
            QFile f(help.filePath(QString::fromLatin1(page)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<html></html>");
        }
        SetHtmlHelpOpener([this](const QUrl& url) {
            m_opened << QFileInfo(url.toLocalFile()).fileName();
            return true;
        });
    }
    // The opener captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetHtmlHelpOpener(nullptr); }

    ScopedTestFolders m_folders;
    QStringList m_opened;
};

// Records the texts of the wait windows shown.
class WaitWindowWatch : public QObject {
public:
    // Installed on the application, this sees events of every object, hence the cast to pick out
    // wait windows. Returning false lets each event go on to its receiver.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* w = qobject_cast<CWaitDialog*>(o))
                shown << w->windowTitle();
        return false;
    }
    QStringList shown;
};

} // namespace

TEST_F(DialogButtons, HelpButtonsAndF1OpenTheDialogsPage)
{
    struct Case {
        const char* name;
        // Builds the dialog only when its turn comes; the caller owns the result.
        std::function<QDialog*()> make;
        const char* page;
    } cases[] = {
        {"paper search", [] { return new CPaperSearchDialog; }, "topic_2020E.html"},
        {"user sheet list", [] { return new CUserSheetListDialog; }, "topic_2023A.html"},
        {"gradient detail",
         [] {
             auto* d = new CGradientDetailDialog;
             d->SetGradient(PaintStyle{});
             return d;
         },
         "topic_20263.html"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        QApplication::processEvents();
        QAbstractButton* help = nullptr;
        // The label may spell the word in full-width or half-width katakana, so both are tried; if
        // several buttons match, the last one is used.
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text().contains(QStringLiteral("ヘルプ")) ||
                b->text().contains(QStringLiteral("ﾍﾙﾌﾟ")))
                help = b;
        ASSERT_NE(help, nullptr) << c.name;
        // Emptied before each trigger, so the comparison also fails when a page is opened twice.
        m_opened.clear();
        windowinput::Click(help);
        EXPECT_EQ(m_opened, QStringList{QString::fromLatin1(c.page)}) << c.name;
        // F1 anywhere in the dialog.
        m_opened.clear();
        QShortcut* f1 = nullptr;
        for (QShortcut* s : dialog->findChildren<QShortcut*>())
            if (s->key() == QKeySequence(Qt::Key_F1))
                f1 = s;
        ASSERT_NE(f1, nullptr) << c.name;
        EXPECT_TRUE(f1->isEnabled());
        // Emitting the signal needs no keyboard focus, but it would also work on a disabled
        // shortcut, which is why isEnabled() is checked first.
        emit f1->activated();
        EXPECT_EQ(m_opened, QStringList{QString::fromLatin1(c.page)}) << c.name << " F1";
    }
}

TEST_F(DialogButtons, GradientParameterRowsHaveSpinArrowsThatStepTheValue)
{
    CGradientDetailDialog dialog;
    PaintStyle g;
    g.gradKind = 11; // shifts, rotation, zoom and rays
    // One below the end of the range: the first step up gives 360, the second must leave 360.
    g.rotation = 359;
    g.gradDetail = 10; // two rays shown
    dialog.SetGradient(g);
    dialog.show();
    ASSERT_EQ(dialog.RowCount(), 5);
    for (int row = 0; row < dialog.RowCount(); ++row) {
        ASSERT_NE(dialog.RowSpin(row), nullptr);
        EXPECT_TRUE(dialog.RowSpin(row)->isVisible());
        // Beside the edit box, not over it.
        EXPECT_FALSE(dialog.RowSpin(row)->geometry().intersects(dialog.RowEdit(row)->geometry()));
    }
    // Rotation row: one step up reaches the end of the range, a second stays there.
    windowinput::Key(dialog.RowSpin(2), Qt::Key_Up);
    EXPECT_EQ(dialog.Gradient().rotation, 360);
    EXPECT_EQ(dialog.RowEdit(2)->text(), QStringLiteral("360"));
    EXPECT_EQ(dialog.RowSlider(2)->value(), 360);
    windowinput::Key(dialog.RowSpin(2), Qt::Key_Up);
    EXPECT_EQ(dialog.Gradient().rotation, 360);
    // Rays row: a step of one ray stores five.
    windowinput::Key(dialog.RowSpin(4), Qt::Key_Down);
    // Five units make one ray, so 10 is two rays and one step down leaves 5.
    EXPECT_EQ(dialog.Gradient().gradDetail, 5);
    // Typing follows into the arrows.
    dialog.RowEdit(0)->setFocus();
    // With the old text selected, the first key replaces it; 4 and then 0 give 40, not digits
    // added to the former value.
    dialog.RowEdit(0)->selectAll();
    windowinput::Key(dialog.RowEdit(0), Qt::Key_4, QStringLiteral("4"));
    windowinput::Key(dialog.RowEdit(0), Qt::Key_0, QStringLiteral("0"));
    EXPECT_EQ(dialog.RowSpin(0)->value(), 40);
}

TEST_F(DialogButtons, PaperSearchShowsAWaitWindowWhileFillingItsLists)
{
    // Sized once and never grown, since the list keeps pointers to its elements.
    std::vector<CPaperInfo> papers(250);
    std::vector<CPaperInfo*> list;
    for (size_t i = 0; i < papers.size(); ++i) {
        // Seven makers share the 250 papers: i = 249 gives maker4 and P249.
        papers[i].m_strCompanyName = "maker" + std::to_string(i % 7);
        papers[i].m_strProductName = "P" + std::to_string(i);
        list.push_back(&papers[i]);
    }
    WaitWindowWatch watch;
    // Must be in place before show(), as the wait window is expected to come and go within that
    // call.
    qApp->installEventFilter(&watch);
    CPaperSearchDialog dialog;
    dialog.m_pPapers = &list;
    dialog.show();
    qApp->removeEventFilter(&watch);
    // Exactly one window was shown, and the next check makes sure none is left behind as a child
    // of the dialog.
    ASSERT_EQ(watch.shown.size(), 1);
    EXPECT_TRUE(dialog.findChildren<CWaitDialog*>().isEmpty());
}
