// The paper search as the user opens it from the paper command of the main window: while it
// fills its lists from the program's paper definitions, the status bar counts the papers, and
// the count is gone once the dialog shows.
#include "FrameTestSupport.h"
#include "WindowInput.h"

#include "print/CPaperSearchDialog.h"
#include "print/CPaperSelectDialog.h"
#include "res/CommandIds.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// The text of a label each time it is drawn.
class PaintedTexts : public QObject {
public:
    QStringList texts;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* label = qobject_cast<QLabel*>(watched))
                texts << label->text();
        return false;
    }
};

class PaperSearchStatus : public FrameFixture {
protected:
    void SetUp() override { } // the program's own paper definitions
};

QString Progress(int n)
{
    return QStringLiteral("%1件目のﾃﾞｰﾀを処理中...").arg(n);
}

} // namespace

TEST_F(PaperSearchStatus, TheStatusBarCountsThePapersWhileTheSearchFillsItsLists)
{
    Frame().resize(1024, 700);
    Frame().show();
    ProcessEvents();
    auto* pane = Frame().statusBar()->findChild<QLabel*>(QStringLiteral("pane2"));
    ASSERT_NE(pane, nullptr);

    PaintedTexts painted;
    int papers = -1, makers = -1;
    QString paneWhileOpen = QStringLiteral("(not opened)");
    CQuorvi3View::SetDialogRunner([&](QDialog& dialog) {
        auto* select = dynamic_cast<CPaperSelectDialog*>(&dialog);
        if (!select)
            return int(QDialog::Rejected);
        select->show();
        ProcessEvents();
        // Once the search dialog shows: what it listed and what the status bar shows.
        std::function<void()> whenShown = [&, select] {
            auto* search = select->findChild<CPaperSearchDialog*>();
            if (!search || !search->isVisible()) {
                QTimer::singleShot(10, select, whenShown);
                return;
            }
            papers = search->m_pPapers ? int(search->m_pPapers->size()) : -1;
            makers = search->Combo(CPaperSearchDialog::IDC_MAKER)->count();
            paneWhileOpen = pane->text();
            search->reject();
        };
        QTimer::singleShot(10, select, whenShown);
        pane->installEventFilter(&painted);
        windowinput::Click(select->Button(CPaperSelectDialog::IDC_SEARCH));
        pane->removeEventFilter(&painted);
        select->reject();
        return int(QDialog::Rejected);
    });
    Frame().UpdateCommandUI(); // as the idle update does
    QAction* paperCommand = Frame().FindAction(ID_PAPER_SETUP);
    ASSERT_TRUE(paperCommand->isEnabled());
    paperCommand->trigger();
    CQuorvi3View::SetDialogRunner(nullptr);

    ASSERT_GT(papers, 1) << "the search dialog did not open over the paper list";
    EXPECT_GT(makers, 0);
    // Every paper counted, drawn as it was reached, and the pane cleared before and after.
    painted.texts.erase(std::unique(painted.texts.begin(), painted.texts.end()),
                        painted.texts.end());
    ASSERT_EQ(painted.texts.size(), papers + 2);
    EXPECT_EQ(painted.texts.front(), QString());
    EXPECT_EQ(painted.texts[1], Progress(1));
    EXPECT_EQ(painted.texts[papers], Progress(papers));
    EXPECT_EQ(painted.texts.back(), QString());
    EXPECT_EQ(paneWhileOpen, QString());
}
