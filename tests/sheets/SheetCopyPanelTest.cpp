// The sheet-mode panel with a recording document: buttons and texts by layout pattern, what
// each button asks of the document, and the copy-target dialog's marks, clicks and picture.
#include "sheets/CCopyTargetDialog.h"
#include "sheets/CSheetCopyPanel.h"
#include "sheets/CViewSheet.h"
#include "sheets/ISheetCopySite.h"
#include "sheets/ISheetSite.h"

#include "model/CPaperInfo.h"
#include "sheets/CBitmapButtonEx.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A 2 x 3 grid (2 columns, 3 rows) of 800 x 500 labels on a 2000 x 2000 sheet.
CPaperInfo Grid()
{
    CPaperInfo p;
    p.m_nUnit = 2;
    p.m_dWidth = 2000;
    p.m_dHeight = 2000;
    p.SetLayoutKind(kPaperLayoutFixed);
    CPaperFixedBlock b;
    b.m_nShape = kPaperShapeRect;
    b.m_dWidth = 800;
    b.m_dHeight = 500;
    // Columns cover 100 to 900 and 1100 to 1900, rows 100 to 600, 700 to 1200 and 1300 to 1800, so
    // the labels never touch and desk-side space remains around them. Changing the number of
    // positions also changes the label count, which GetLabelCount states separately as 6.
    b.m_HorzPos = {100, 1100};
    b.m_VertPos = {100, 700, 1300};
    p.m_Front.m_Blocks = {b};
    p.m_Back.m_Blocks = {b};
    return p;
}

// Plays both interfaces in one object: the view is given the ISheetSite side and gets the copy
// side from CopySite(), which returns the same object. Requests are logged as words in calls, in
// the order they arrive, so a test can compare the whole list.
class FakeCopySite : public ISheetSite, public ISheetCopySite {
public:
    // Label indexes start at 0 and run along the rows, so current = 2 is the left label of the
    // second row.
    int pagePerBlock = 0, personPerLabel = 0, current = 2;
    CPaperInfo paper = Grid();
    std::vector<std::string> calls;
    std::vector<int> copiedMarks;
    // Stands in for the user while a dialog is open. RunDialog calls it instead of showing the
    // dialog and passes on its result; left empty, the dialog counts as cancelled.
    std::function<int(CCopyTargetDialog&)> run;

    // ISheetSite
    void SaveUndo() override { }
    int UpdateParts(CTxParts*, int) override { return 0; }
    CTxParts* GetSelectedParts() override { return nullptr; }
    std::vector<CTxParts*> GetSelection() override { return {}; }
    ISheetCopySite* CopySite() override { return this; }
    // ISheetCopySite
    int IsPagePerBlock() override { return pagePerBlock; }
    int IsPersonPerLabel() override { return personPerLabel; }
    int CopyDesignToLabels(const std::vector<int>& marks) override
    {
        calls.push_back("labels");
        // The vector belongs to the caller, so a copy is kept for checks made after the click has
        // returned.
        copiedMarks = marks;
        return 1;
    }
    int CopyDesignToAllLabels() override { return Call("all"); }
    int CopyDesignToRow() override { return Call("row"); }
    int CopyDesignToColumn() override { return Call("column"); }
    int DeleteCurrentCard() override { return Call("delete current"); }
    int DeleteCards(const std::vector<int>* marks) override
    {
        // A null pointer asks for all cards to be deleted, a list for just the marked ones.
        return Call(marks ? "delete marked" : "delete all");
    }
    // Has to agree with Grid(): 2 columns × 3 rows.
    int GetLabelCount() override { return 6; }
    int GetCurrentLabelIndex() override { return current; }
    int GetCurrentSide() override { return 1; }
    COLORREF GetDeskColor() override { return RGB(10, 20, 30); }
    const CPaperInfo* GetPaper() override { return &paper; }
    int RunDialog(QDialog& dialog) override
    {
        // The cast is unchecked, so with run set, only a CCopyTargetDialog may be passed here.
        return run ? run(static_cast<CCopyTargetDialog&>(dialog)) : QDialog::Rejected;
    }

private:
    int Call(const char* what)
    {
        calls.push_back(what);
        return 1;
    }
};

TEST(SheetCopyPanel, ButtonsAndTextsFollowTheLayoutPattern)
{
    // Either flag switches the copy buttons off. With one page per block, the card button itself
    // deletes all cards, so the separate delete-all button and its label are hidden; with one
    // person per label both delete buttons remain.
    const struct {
        const char* name;
        int pagePerBlock, personPerLabel;
        bool copies;
        const char* hint; // below the copy frame's title
        const char* deleteLabel;
        bool deleteAllShown;
        const char* deleteCardCall;
    } cases[] = {
        {"labels of their own", 0, 0, true, "(移動は左の画面でドラッグしてください)", "削除", true,
         "delete current"},
        {"one page per block", 1, 0, false, "", "全ての名刺", false, "delete all"},
        {"one person per label", 0, 1, false, "", "削除", true, "delete current"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCopySite site;
        site.pagePerBlock = c.pagePerBlock;
        site.personPerLabel = c.personPerLabel;
        CViewSheet view;
        view.SetSite(&site);
        view.OnInitialUpdate();
        // Needed for the isVisible checks: Qt reports a child as not visible while its window is
        // hidden.
        view.show();
        CSheetCopyPanel* panel = view.CopyPanel();
        EXPECT_EQ(panel->pos(), QPoint(11, 9));
        // The scroll area covers the panel plus its offset from the top left corner.
        EXPECT_EQ(view.ScrollSize(), panel->size() + QSize(11, 9));
        for (CBitmapButtonEx* b : {panel->CopyAllButton(), panel->CopyRowButton(),
                                   panel->CopyColumnButton(), panel->CopyChosenButton()})
            EXPECT_EQ(b->isEnabled(), c.copies);
        EXPECT_EQ(panel->CopyGroup()->title(), QStringLiteral("コピー(&C)"));
        EXPECT_EQ(panel->CopyHint()->isVisible(), c.copies);
        EXPECT_EQ(panel->CopyHint()->text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(panel->DeleteCardLabel()->text(), QString::fromUtf8(c.deleteLabel));
        EXPECT_EQ(panel->DeleteAllButton()->isVisible(), c.deleteAllShown);
        EXPECT_EQ(panel->DeleteAllLabel()->isVisible(), c.deleteAllShown);

        panel->DeleteCardButton()->click();
        // click() would also work on a hidden button, so it is pressed only where the user could
        // see it.
        if (c.deleteAllShown)
            panel->DeleteAllButton()->click();
        std::vector<std::string> expected{c.deleteCardCall};
        if (c.deleteAllShown)
            expected.push_back("delete all");
        EXPECT_EQ(site.calls, expected);
    }
}

TEST(SheetCopyPanel, CopyButtonsAskTheDocument)
{
    FakeCopySite site;
    CViewSheet view;
    view.SetSite(&site);
    view.OnInitialUpdate();
    // Both layout flags are 0 here, which leaves the copy buttons enabled. The view need not be
    // shown, since click() does not depend on visibility.
    view.CopyPanel()->CopyAllButton()->click();
    view.CopyPanel()->CopyRowButton()->click();
    view.CopyPanel()->CopyColumnButton()->click();
    EXPECT_EQ(site.calls, (std::vector<std::string>{"all", "row", "column"}));

    // Chosen labels: the dialog starts with the current label marked 2, OK copies the marks.
    site.calls.clear();
    std::vector<int> initial;
    // Runs inside the click below, when the panel passes its dialog to RunDialog. The marks are
    // saved before SelectAll changes them.
    site.run = [&](CCopyTargetDialog& dlg) {
        initial = dlg.Marks();
        EXPECT_EQ(dlg.CurrentLabel(), 2);
        dlg.SelectAll();
        return int(QDialog::Accepted);
    };
    view.CopyPanel()->CopyChosenButton()->click();
    // A mark is 0 for not chosen, 1 for chosen and 2 for the current label. SelectAll raises each
    // 0 to 1 and leaves the 2, so the copy receives {1, 1, 2, 1, 1, 1}.
    EXPECT_EQ(initial, (std::vector<int>{0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(site.calls, std::vector<std::string>{"labels"});
    EXPECT_EQ(site.copiedMarks, (std::vector<int>{1, 1, 2, 1, 1, 1}));

    // Cancel copies nothing.
    site.calls.clear();
    site.run = [](CCopyTargetDialog& dlg) {
        // Everything is marked before cancelling, so the empty log is due to the rejected result
        // and not to a lack of chosen labels.
        dlg.SelectAll();
        return int(QDialog::Rejected);
    };
    view.CopyPanel()->CopyChosenButton()->click();
    EXPECT_TRUE(site.calls.empty());
}

// Drives the dialog directly, without the panel. The site is declared first because the dialog is
// constructed with its address.
class CopyTarget : public ::testing::Test {
protected:
    FakeCopySite site;
    CCopyTargetDialog dlg{&site};

    void SetUp() override
    {
        // Marks and desk colour are handed over before OnInitDialog, with the 2 at the index that
        // the site reports as current.
        dlg.SetMarks({0, 0, 2, 0, 0, 0});
        dlg.SetDeskColor(RGB(10, 20, 30));
        dlg.OnInitDialog();
    }
    QPoint Centre(int i) { return dlg.LabelRect(i).center(); }
    static COLORREF At(const QImage& image, const QPoint& p)
    {
        // QRgb and COLORREF keep red and blue in opposite places, so the colour is rebuilt channel
        // by channel; comparing the raw values would swap the two.
        const QRgb c = image.pixel(p);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
};

TEST_F(CopyTarget, MarksClicksAndButtons)
{
    // The labels lie in the picture as on the sheet: 2 columns, 3 rows, inside the margin.
    const QRect first = dlg.LabelRect(0), last = dlg.LabelRect(5);
    // The picture keeps a margin of 5 pixels. The next checks fix the numbering: label 1 is to the
    // right of label 0, and label 2 starts the next row.
    EXPECT_GE(first.left(), 5);
    EXPECT_LT(first.right(), dlg.LabelRect(1).left());
    EXPECT_LT(dlg.LabelRect(1).bottom(), dlg.LabelRect(2).top());
    EXPECT_LE(last.right(), dlg.Picture()->width() - 5);
    // Six labels have the indexes 0 to 5; an index past the end gives an empty rectangle.
    EXPECT_TRUE(dlg.LabelRect(6).isEmpty());

    // ClickAt returns the index of the label that was hit, even when its mark does not change, and
    // -1 when no label was hit.
    EXPECT_EQ(dlg.ClickAt(Centre(2)), 2); // the current label stays current
    EXPECT_EQ(dlg.Marks()[2], 2);
    EXPECT_EQ(dlg.ClickAt(Centre(4)), 4);
    EXPECT_EQ(dlg.Marks(), (std::vector<int>{0, 0, 2, 0, 1, 0}));
    EXPECT_EQ(dlg.ClickAt(Centre(4)), 4); // chosen again: not chosen
    EXPECT_EQ(dlg.Marks()[4], 0);
    EXPECT_EQ(dlg.ClickAt(QPoint(2, 2)), -1); // the desk

    dlg.SelectAllButton()->click();
    EXPECT_EQ(dlg.Marks(), (std::vector<int>{1, 1, 2, 1, 1, 1}));
    // Clearing takes the chosen labels back to 0 but leaves the current label's 2.
    dlg.ClearButton()->click();
    EXPECT_EQ(dlg.Marks(), (std::vector<int>{0, 0, 2, 0, 0, 0}));
}

TEST_F(CopyTarget, PictureShowsCurrentAndChosenLabels)
{
    // Choosing label 5 puts all three kinds of label into one picture: current, chosen and plain.
    dlg.ClickAt(Centre(5));
    // Rendered at the size of the picture widget, so that the points from LabelRect address the
    // matching pixels.
    const QImage image = dlg.RenderPicture(dlg.Picture()->size());
    EXPECT_EQ(At(image, Centre(2)), RGB(255, 0, 255));
    EXPECT_EQ(At(image, Centre(5)), RGB(0, 255, 255));
    EXPECT_EQ(At(image, Centre(0)), RGB(255, 255, 255));
    EXPECT_EQ(At(image, QPoint(3, 3)), RGB(10, 20, 30));

    // Without a layout only the desk shows, and clicks do nothing.
    const QPoint current = Centre(2), other = Centre(0);
    site.paper.SetLayoutKind(kPaperLayoutNone);
    // Run again so that the dialog takes up the changed paper; the current label is then -1.
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.CurrentLabel(), -1);
    const QImage desk = dlg.RenderPicture(dlg.Picture()->size());
    // The same point was magenta in the first picture.
    EXPECT_EQ(At(desk, current), RGB(10, 20, 30));
    EXPECT_EQ(dlg.ClickAt(other), -1);
    EXPECT_TRUE(dlg.LabelRect(0).isEmpty());
}

} // namespace
