// Sheet mode's panel on a real document: the current card copied to every label, its row, its
// column and chosen labels; deleting asks first; the layout patterns that allow no copies.
#include "FrameTestSupport.h"
#include "SheetTestSupport.h"

#include "platform/MessageBox.h"
#include "print/CPrintSettings.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CCopyTargetDialog.h"
#include "sheets/CSheetCopyPanel.h"
#include "sheets/CViewSheet.h"

#include <QKeyEvent>
#include <QMouseEvent>

using namespace sheettest;

namespace {

class SheetCopy : public FrameFixture {
protected:
    // A fresh document on a grid of 3 rows x 2 columns, in sheet mode, with a part on the
    // label reached by `downs` presses of the down key; answers that label.
    int Start(int downs, int pagePerBlock = 0, int personPerLabel = 0)
    {
        ResetFrame();
        m_doc = std::make_unique<CQuorvi3Doc>();
        SetFixedPaper(Doc(), 2100, 2970, {Block(3, 2, 910, 550, 100, 100, 10)}, pagePerBlock);
        if (personPerLabel) {
            CPrintSettings print = Doc().GetPrintSettings();
            print.SetPersonPerLabel(1);
            Doc().SetPrintSettings(print);
        }
        Frame().resize(1024, 768);
        Frame().OnCommand(ID_SHEET_MODE);
        for (int i = 0; i < downs; ++i) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(&View(), &e);
        }
        AddPartToCurrentPage();
        return View().GetCurrentLabel();
    }
    CSheetCopyPanel* Panel()
    {
        auto* view = dynamic_cast<CViewSheet*>(Frame().GetPanelView());
        return view ? view->CopyPanel() : nullptr;
    }
    // The labels whose pages hold a part.
    std::vector<int> Filled()
    {
        std::vector<int> out;
        for (int i = 0; i < Doc().GetPageCount(); ++i)
            if (Doc().GetFrontPages()[std::size_t(i)]->GetPartsCount() > 0)
                out.push_back(i);
        return out;
    }
};

TEST_F(SheetCopy, CopiesToAllARowAColumnAndChosenLabels)
{
    const struct {
        const char* name;
        int downs;
        std::function<CBitmapButtonEx*(CSheetCopyPanel*)> button;
        std::function<bool(int label, int current)> receives;
    } cases[] = {
        {"all", 0, [](CSheetCopyPanel* p) { return p->CopyAllButton(); },
         [](int, int) { return true; }},
        {"row", 1, [](CSheetCopyPanel* p) { return p->CopyRowButton(); },
         [](int l, int c) { return l / 2 == c / 2; }},
        {"column", 2, [](CSheetCopyPanel* p) { return p->CopyColumnButton(); },
         [](int l, int c) { return l % 2 == c % 2; }},
        {"chosen", 1, [](CSheetCopyPanel* p) { return p->CopyChosenButton(); },
         [](int l, int c) { return l == c || l == 5; }},
    };
    CQuorvi3View::SetDialogRunner([](QDialog& d) {
        // The user clicks the last label and OK.
        auto& dlg = static_cast<CCopyTargetDialog&>(d);
        const QPointF at = dlg.LabelRect(5).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, dlg.Picture()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.Picture(), &press);
        return int(QDialog::Accepted);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int current = Start(c.downs);
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(c.button(Panel())->isEnabled());
        c.button(Panel())->click();
        std::vector<int> expected;
        for (int l = 0; l < 6; ++l)
            if (c.receives(l, current))
                expected.push_back(l);
        EXPECT_EQ(Filled(), expected) << "current " << current;
        EXPECT_TRUE(Doc().IsModified());
    }
    CQuorvi3View::SetDialogRunner({});
}

TEST_F(SheetCopy, DeletingAsksFirst)
{
    const int current = Start(1);
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDNO);
    Panel()->DeleteCardButton()->click();
    EXPECT_EQ(Filled(), std::vector<int>{current});
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42166u);

    CMessageBoxScript::Push(IDYES);
    Panel()->DeleteCardButton()->click();
    EXPECT_TRUE(Filled().empty());

    Panel()->CopyAllButton()->click(); // nothing left to copy
    AddPartToCurrentPage();
    Panel()->CopyAllButton()->click();
    EXPECT_EQ(Filled().size(), 6u);
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDYES);
    Panel()->DeleteAllButton()->click();
    EXPECT_EQ(CMessageBoxScript::History().back().id, 42198u);
    EXPECT_TRUE(Filled().empty());
}

TEST_F(SheetCopy, LayoutPatternsWithoutCopies)
{
    const struct {
        const char* name;
        int pagePerBlock, personPerLabel;
    } cases[] = {{"page per block", 1, 0}, {"person per label", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(0, c.pagePerBlock, c.personPerLabel);
        ASSERT_NE(Panel(), nullptr);
        EXPECT_FALSE(Panel()->CopyAllButton()->isEnabled());
        EXPECT_FALSE(Panel()->CopyChosenButton()->isEnabled());
        EXPECT_TRUE(Panel()->DeleteCardButton()->isEnabled());
        EXPECT_EQ(Panel()->DeleteAllButton()->isVisibleTo(Panel()), c.pagePerBlock == 0);
    }
}

} // namespace
