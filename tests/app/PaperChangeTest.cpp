// Changing the paper of an open document: where each label's design goes on the new sheet, the
// print selection afterwards, and the paper command's questions.
#include "SheetTestSupport.h"

#include "TestFolders.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "print/CPaperSelectDialog.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>

using namespace sheettest;

namespace {

// Every label's page gets a figure whose left edge tells the label it was made on.
void MarkPages(CQuorvi3Doc& doc)
{
    for (std::size_t i = 0; i < doc.GetFrontPages().size(); ++i) {
        Figure(doc.GetFrontPages()[i], CTxFigParts::kRect, DRect{double(i), 0, 50, 50},
               RGB(255, 0, 0), kBlack);
        Figure(doc.GetBackPages()[i], CTxFigParts::kRect, DRect{double(i), 0, 50, 50},
               RGB(0, 0, 255), kBlack);
    }
}

// The mark of each page of a side: the label it was made on, -1 for an empty page.
std::vector<int> Marks(CTxPageList& pages)
{
    std::vector<int> marks;
    for (CTxPage* page : pages) {
        const auto& parts = page->GetPartsList();
        auto* mark = parts.empty() ? nullptr : dynamic_cast<CTxRectParts*>(parts.front());
        marks.push_back(mark ? int(mark->GetRect().left) : -1);
    }
    return marks;
}

CPaperInfo GridPaper(int rows, int columns, double W = 2100, double H = 2970)
{
    CPaperInfo paper;
    paper.m_nUnit = 2;
    paper.m_dWidth = W;
    paper.m_dHeight = H;
    paper.SetLayoutKind(kPaperLayoutFixed);
    paper.m_Front.m_Blocks = {Block(rows, columns, 150, 100, 20, 20, 10)};
    paper.m_Back.m_Blocks = paper.m_Front.m_Blocks;
    return paper;
}

// A document on a grid of rows x columns labels, each label its own design, marked.
void GridDocument(CQuorvi3Doc& doc, int rows, int columns)
{
    doc.GetPaper().Copy(GridPaper(rows, columns));
    doc.m_bAsDefined = 1;
    doc.m_bPagePerBlock = 0;
    doc.RebuildPages(FALSE);
    MarkPages(doc);
    doc.SetPrintSelection(std::vector<UINT>(doc.m_printSelection.size(), 0), 1);
}

} // namespace

TEST(PaperChange, DesignsFollowTheirLabels)
{
    ScopedTestFolders folders;
    struct Case {
        const char* name;
        int rows, columns; // old grid (portrait)
        CPaperInfo paper;  // new paper
        int portrait;      // new orientation
        std::vector<int> marks;
    };
    CPaperInfo single;
    single.m_nUnit = 2;
    single.SetLayoutKind(kPaperLayoutNone);
    const Case cases[] = {
        // 5 rows of 2 turned to 2 rows of 5: old label n goes to (n mod 2) x 5 + n div 2.
        {"2 x 5 portrait to landscape", 5, 2, GridPaper(5, 2), 0, {0, 2, 4, 6, 8, 1, 3, 5, 7, 9}},
        {"10 labels to 8", 5, 2, GridPaper(4, 2), 1, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"10 labels to 12", 5, 2, GridPaper(6, 2), 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1}},
        {"to a single label", 5, 2, single, 1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuorvi3Doc doc;
        GridDocument(doc, c.rows, c.columns);
        doc.ChangePaper(c.paper, c.portrait, 0, 1);
        EXPECT_EQ(Marks(doc.GetFrontPages()), c.marks);
        EXPECT_EQ(Marks(doc.GetBackPages()), c.marks);
        EXPECT_EQ(&doc.GetCurrentPages(), &doc.GetFrontPages());
        // Every label is chosen for printing again; one record per label.
        EXPECT_EQ(doc.m_printSelection,
                  std::vector<UINT>(std::size_t(doc.GetPaper().GetLabelCount()), 1u));
        EXPECT_EQ(doc.m_bSelectionActive, 0);
        EXPECT_EQ(doc.GetPrintSettings().GetLabelsPerPerson(), 1);
        EXPECT_EQ(doc.m_bAsDefined, c.portrait);
        EXPECT_FALSE(CQuorvi3Doc::IsChangingPaper());
    }

    // Back from landscape to portrait: new label n takes old label (n mod 2) x 5 + n div 2.
    CQuorvi3Doc doc;
    GridDocument(doc, 5, 2);
    doc.ChangePaper(GridPaper(5, 2), 0, 0, 0);
    doc.ChangePaper(GridPaper(5, 2), 1, 0, 0);
    EXPECT_EQ(Marks(doc.GetFrontPages()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // One record for the whole sheet.
    EXPECT_EQ(doc.GetPrintSettings().GetLabelsPerPerson(), 10);
}

TEST(PaperChange, PaperCommandAsksBeforeItChangesAnything)
{
    ScopedTestFolders folders;
    CQuorvi3Doc doc;
    GridDocument(doc, 5, 2);
    CQuorvi3View view(&doc);
    view.OnInitialUpdate();
    view.SetCurrentPage(doc.GetFrontPages()[3]);
    view.SetCurrentLabel(3);
    bool enabled = false;
    ASSERT_TRUE(view.UpdateCommand(ID_PAPER_SETUP, &enabled, nullptr));
    EXPECT_TRUE(enabled);
    const std::vector<int> before = Marks(doc.GetFrontPages());

    int dialogs = 0;
    CPaperInfo chosen;
    CQuorvi3View::SetDialogRunner([&](QDialog& dlg) {
        ++dialogs;
        auto* papers = dynamic_cast<CPaperSelectDialog*>(&dlg);
        EXPECT_NE(papers, nullptr);
        if (!papers)
            return int(QDialog::Rejected);
        papers->accept(); // the paper shown first
        chosen.Copy(papers->m_Result);
        return int(QDialog::Accepted);
    });
    // Cancelled at the question: nothing changes.
    CMessageBoxScript::Push(IDNO);
    EXPECT_TRUE(view.OnCommand(ID_PAPER_SETUP));
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42084u);
    EXPECT_EQ(Marks(doc.GetFrontPages()), before);
    EXPECT_EQ(doc.m_bSelectionActive, 1);
    EXPECT_EQ(view.GetCurrentLabel(), 3);

    // Yes: the sheet is laid out again, the view back on label 0 of the front.
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDYES);
    view.ToggleSide();
    EXPECT_TRUE(view.OnCommand(ID_PAPER_SETUP));
    EXPECT_EQ(view.GetCurrentLabel(), 0);
    EXPECT_EQ(view.GetCurrentPage(), doc.GetFrontPages()[0]);
    EXPECT_EQ(view.IsFrontSide(), 1);
    EXPECT_EQ(doc.m_bSelectionActive, 0);
    EXPECT_EQ(doc.GetPaper().m_strProductName, chosen.m_strProductName);
    EXPECT_EQ(doc.m_printSelection.size(), std::size_t(doc.GetPaper().GetLabelCount()));

    // Without the paper definitions (an empty program folder, no copies read before): message
    // 42037 and no dialog.
    ScopedTestFolders empty;
    empty.UseProgramDir();
    CMessageBoxScript::Clear();
    dialogs = 0;
    const std::size_t pages = doc.GetFrontPages().size();
    EXPECT_TRUE(view.OnCommand(ID_PAPER_SETUP));
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42037u);
    EXPECT_EQ(doc.GetFrontPages().size(), pages);
    CQuorvi3View::SetDialogRunner(nullptr);
}
