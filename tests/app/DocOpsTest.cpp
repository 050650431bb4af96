// The document's operations: new documents, page rebuilding, label geometry and hit tests,
// side switching, copying and clearing labels, font mapping, printing helpers, forwarders.
#include "DocTestSupport.h"

#include "app/CQuorvi3App.h"
#include "platform/Profile.h"
#include "tests/TestFolders.h"

#include <gtest/gtest.h>

using namespace doctest;

namespace {

// Every test gets its own fixture object, so no document state passes from one test to the next. A
// test lays out paper with UsePaper or NewDocument, acts on the document and then reads its public
// page lists directly.
class DocOps : public ::testing::Test {
protected:
    // Runs before each test, so one test run registers the same classes many times over.
    void SetUp() override { RegisterStorableClasses(); }

    // Parts on a page, front to back, as their left edges.
    static std::vector<double> Lefts(CTxPage* page)
    {
        std::vector<double> out;
        for (CTxParts* part : page->GetPartsList())
            out.push_back(part->GetPointsBox().left);
        return out;
    }

    // Declared before the document so that the folders are set up before it is constructed and
    // outlive its destructor.
    ScopedTestFolders folders;
    CQuorvi3Doc doc;
};

// 3 columns x 2 rows of 600 x 500 labels, columns at 100, 700, 1300, rows at 200, 700.
CPaperInfo Grid3x2()
{
    // Labels are numbered along the rows, so label = column + 3 * row: the label at x 700, y 700
    // is 1 + 3 * 1 = 4.
    return FixedPaper({100, 700, 1300}, {200, 700}, 600, 500);
}

} // namespace

TEST_F(DocOps, DefaultDocumentHasOnePageEachSide)
{
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.m_backPages.size(), 1u);
    // Compares addresses: the current list must be the front list itself, not one with equal
    // contents.
    EXPECT_EQ(&doc.GetCurrentPages(), &doc.m_frontPages);
    // The parentheses select the count-and-value constructor: one entry holding 1.
    EXPECT_EQ(doc.m_printSelection, std::vector<UINT>(1, 1u));
    EXPECT_EQ(doc.GetPrintSettings().GetHFFont(), Sj("ＭＳ ゴシック"));
    EXPECT_EQ(doc.GetFileVersion(), 0x3000);
}

TEST_F(DocOps, PageCountFollowsTheLayout)
{
    CPaperInfo twoBlocks = Grid3x2();
    CPaperFixedBlock extra = twoBlocks.m_Front.m_Blocks[0];
    extra.m_HorzPos = {100};
    extra.m_VertPos = {1300, 1800, 2300};
    // The grid gives 6 labels and this block 1 x 3 more, so the sheet has 9 labels in 2 blocks.
    twoBlocks.m_Front.m_Blocks.push_back(extra);

    // The last argument chooses between a page per block (1) and a page per label (0). Tests that
    // leave it out get a page per label.
    UsePaper(doc, twoBlocks, 1);
    EXPECT_EQ(doc.GetPageCount(), 2); // a page per block
    UsePaper(doc, twoBlocks, 0);
    EXPECT_EQ(doc.GetPageCount(), 9); // a page per label
    EXPECT_EQ(doc.m_printSelection.size(), 9u);
    UsePaper(doc, FreePaper({{0, 0}, {500, 0}, {0, 500}}, 400, 400));
    EXPECT_EQ(doc.GetPageCount(), 3);

    CPaperInfo odd = Grid3x2();
    // No layout has kind 7. The document must fall back to the whole-sheet layout with one page a
    // side, although the paper came in with six labels.
    odd.m_nLayoutKind = 7;
    UsePaper(doc, odd);
    EXPECT_EQ(doc.m_paper.m_nLayoutKind, kPaperLayoutNone);
    EXPECT_EQ(doc.GetPageCount(), 1);
    EXPECT_EQ(doc.m_backPages.size(), 1u);
}

TEST_F(DocOps, NewDocumentTakesPaperAndPattern)
{
    NewPaperBlock block;
    // 2 columns x 5 rows make the 10 labels that the page count and the labels per person are
    // checked against.
    block.paper = FixedPaper({100, 1100}, {100, 600, 1100, 1600, 2100}, 900, 500);
    block.portrait = 1;
    block.pagePerBlock = 0;
    // Set beforehand so that the IsModified check below proves NewDocument resets the flag.
    doc.SetModifiedFlag();
    ASSERT_TRUE(doc.NewDocument(&block, 1, 0, 0));
    EXPECT_EQ(doc.GetPageCount(), 10);
    EXPECT_EQ(doc.GetPrintSettings().GetLabelsPerPerson(), 1);
    EXPECT_EQ(doc.GetPrintSettings().GetUseCardData(), 1);
    EXPECT_FALSE(doc.IsModified());

    ASSERT_TRUE(doc.NewDocument(&block, 0, 1, 1)); // one record per sheet
    // One record fills the whole sheet, so its label count is all 10 labels, against 1 in the
    // first call.
    EXPECT_EQ(doc.GetPrintSettings().GetLabelsPerPerson(), 10);
    EXPECT_EQ(doc.GetPrintSettings().GetUseCardData(), 0);
    EXPECT_EQ(doc.GetPrintSettings().GetPhotoCard(), 1);
}

TEST_F(DocOps, PrintSettingsChangesAreAnnouncedOnce)
{
    int announced = 0;
    QObject::connect(&doc.GetNotifier(), &CDocumentNotifier::PrintSettingsChanged,
                     [&announced] { ++announced; });
    // A copy, not a reference, so it still holds the old values when the last check compares the
    // font.
    const CPrintSettings before = doc.GetPrintSettings();
    // Setting equal values must stay silent.
    doc.SetPrintSettings(before);
    EXPECT_EQ(announced, 0);
    // The setters chain on a temporary copy and the result goes in with one call, so two changed
    // fields give one signal.
    doc.SetPrintSettings(CPrintSettings(before).SetPrintSides(2).SetHeader("head"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(doc.GetPrintSettings().GetPrintSides(), 2);
    EXPECT_EQ(doc.GetPrintSettings().GetHeader(), "head");
    EXPECT_EQ(doc.GetPrintSettings().GetHFFont(), before.GetHFFont()); // the rest is kept
}

TEST_F(DocOps, TurnedPaperIsTurnedOnceWithLabelReverse)
{
    // Must be written before NewDocument, which takes the setting over into m_nLabelReverse.
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("LabelReverse"), 1);
    NewPaperBlock block;
    // The last two numbers are the sheet size, 2100 x 2970. With portrait 0 the sheet becomes 2970
    // x 2100 and the 900 x 500 label gets width 500.
    block.paper = FixedPaper({100}, {200}, 900, 500, 2100, 2970);
    block.portrait = 0;
    block.pagePerBlock = 1;
    ASSERT_TRUE(doc.NewDocument(&block, 0, 0, 0));
    EXPECT_EQ(doc.m_nLabelReverse, 1);
    EXPECT_EQ(doc.m_paper.m_dWidth, 2970);
    EXPECT_EQ(doc.m_paper.m_dHeight, 2100);
    EXPECT_EQ(doc.m_paper.m_Front.m_Blocks[0].m_dWidth, 500);
    EXPECT_EQ(doc.GetOrientation(), 2);
    // The printer still gets the unturned sheet size; the turn shows only in the orientation. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(doc.GetPrinterSheetSize(), (DPoint{2100, 2970}));

    // A second turn would bring the width back to 2100, so 2970 shows that the paper was left
    // alone while the reverse flag was dropped.
    doc.RebuildPages(FALSE); // without turning: not turned again
    EXPECT_EQ(doc.m_nLabelReverse, 0);
    EXPECT_EQ(doc.m_paper.m_dWidth, 2970);
}

TEST_F(DocOps, HitTestLabelUsesHalfOpenCells)
{
    // Labels touch: 0 spans x 100..700, 1 spans 700..1300 (sheet coordinates); the sheet is
    // centred, so sheet x = point x + 1050, sheet y = point y + 1485.
    struct Case {
        double sx, sy;
        int perBlock;
        int label; // -1: no label
        // Index into the front pages, with -1 for a null result. It equals the label with a page
        // per label, but is 0 for label 5 when the single block has one page.
        int page;
    };
    const Case cases[] = {
        {100, 200, 0, 0, 0},                               // top-left corner belongs to the label
        {699.99, 699.99, 0, 0, 0}, {700, 200, 0, 1, 1},    // right edge of 0 is the left edge of 1
        {700, 700, 0, 4, 4},                               // bottom-right corner of 0 is label 4
        {1899.9, 1199.9, 0, 5, 5}, {1900, 500, 0, -1, -1}, // right edge of the last column
        {500, 1200, 0, -1, -1},                            // bottom edge of the last row
        {99.9, 300, 0, -1, -1},    {1500, 900, 1, 5, 0},   // one page per block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy);
        UsePaper(doc, Grid3x2(), c.perBlock);
        // Half of the 2100 x 2970 sheet is taken off, so sheet corner (100, 200) becomes point
        // (-950, -1285).
        const DPoint p{c.sx - 1050, c.sy - 1485};
        // Starts at a value no case expects, so a miss passes only if HitTestLabel itself writes
        // -1.
        int index = 99;
        CTxPage* page = doc.HitTestLabel(&p, &index);
        EXPECT_EQ(index, c.label);
        EXPECT_EQ(page, c.page < 0 ? nullptr : doc.m_frontPages[std::size_t(c.page)]);
    }

    // Free labels in list order; a label listed later under the same point does not count.
    UsePaper(doc, FreePaper({{0, 0}, {400, 0}, {0, 0}}, 400, 400));
    // Sheet x 400 is the right edge of labels 0 and 2 and the left edge of label 1, so the
    // half-open rule leaves label 1 alone.
    const DPoint p{400 - 1050, 10 - 1485};
    int index = -5;
    EXPECT_EQ(doc.HitTestLabel(&p, &index), doc.m_frontPages[1]);
    EXPECT_EQ(index, 1);
    // Labels 0 and 2 cover the same area and both contain this point; the one listed first wins.
    const DPoint q{10 - 1050, 10 - 1485};
    EXPECT_EQ(doc.HitTestLabel(&q, &index), doc.m_frontPages[0]);

    // Without a point, or a whole-sheet layout: the first page.
    EXPECT_EQ(doc.HitTestLabel(nullptr, &index), doc.m_frontPages[0]);
    EXPECT_EQ(index, 0);
    UsePaper(doc, CPaperInfo());
    // Far outside the sheet, yet the whole-sheet layout does no bounds test and still answers with
    // its only page.
    const DPoint far{5000, 5000};
    EXPECT_EQ(doc.HitTestLabel(&far, &index), doc.m_frontPages[0]);
}

TEST_F(DocOps, PageOfLabel)
{
    CPaperInfo paper = Grid3x2();
    CPaperFixedBlock extra = paper.m_Front.m_Blocks[0];
    extra.m_HorzPos = {100};
    extra.m_VertPos = {1300, 1800};
    paper.m_Front.m_Blocks.push_back(extra); // labels 6 and 7
    // The back is built anew after the second block was added, so that it mirrors both blocks and
    // has 8 labels like the front.
    paper.m_Back.Clear();
    paper.MakeMirroredBack(1);

    UsePaper(doc, paper, 1);
    EXPECT_EQ(doc.GetPageOfLabel(0), doc.m_frontPages[0]);
    EXPECT_EQ(doc.GetPageOfLabel(5), doc.m_frontPages[0]);
    // Labels 0 to 5 belong to the first block, so 6 is the first one of the second block and moves
    // on to page 1.
    EXPECT_EQ(doc.GetPageOfLabel(6), doc.m_frontPages[1]);
    EXPECT_EQ(doc.GetPageOfLabel(7), doc.m_frontPages[1]);
    EXPECT_EQ(doc.GetPageOfLabel(8), nullptr);
    EXPECT_EQ(doc.GetPageOfLabel(-1), nullptr);

    UsePaper(doc, paper, 0);
    EXPECT_EQ(doc.GetPageOfLabel(7), doc.m_frontPages[7]);
    EXPECT_EQ(doc.GetPageOfLabel(8), nullptr);
    // Block and label size of a page: by the running sum of the blocks' labels.
    EXPECT_EQ(doc.FindBlockOfPage(doc.m_frontPages[5]), &doc.m_paper.m_Front.m_Blocks[0]);
    // The first block accounts for pages 0 to 5, so page 6 falls in the second. The back page is
    // found in the back's blocks even while the front is the current side.
    EXPECT_EQ(doc.FindBlockOfPage(doc.m_backPages[6]), &doc.m_paper.m_Back.m_Blocks[1]);

    // The current side decides.
    doc.SwitchSide(FALSE, nullptr);
    EXPECT_EQ(doc.GetPageOfLabel(2), doc.m_backPages[2]);

    UsePaper(doc, CPaperInfo());
    EXPECT_EQ(doc.GetPageOfLabel(0), doc.m_backPages[0]);
    // With a whole-sheet layout the label number does not matter. The page is a back page because
    // the side switched to above survives the change of paper.
    EXPECT_EQ(doc.GetPageOfLabel(3), doc.m_backPages[0]);
}

TEST_F(DocOps, LabelSizesOfPages)
{
    UsePaper(doc, FreePaper({{0, 0}, {500, 0}}, 400, 300));
    // Changed after the pages were built: the size must be looked up in the paper at each call,
    // not remembered from the rebuild.
    doc.m_paper.m_Front.m_Labels[1].m_dWidth = 450;
    EXPECT_EQ(doc.GetPageLabelSize(doc.m_frontPages[1]), (DPoint{450, 300}));
    // Without a page the answer is the whole sheet, whereas GetCurrentLabelRect below falls back
    // to a 400 x 300 label.
    EXPECT_EQ(doc.GetPageLabelSize(nullptr), (DPoint{2100, 2970}));
    EXPECT_EQ(doc.FindFreeLabelOfPage(nullptr), nullptr);
    const DRect r = doc.GetCurrentLabelRect(nullptr);
    // Rectangles are centred on the origin: -400 / 2 on the left and 300 / 2 at the bottom.
    EXPECT_EQ(r.left, -200);
    EXPECT_EQ(r.bottom, 150);
    const DRect sheet = doc.GetLabelRect();
    EXPECT_EQ(sheet.left, -1050);
    EXPECT_EQ(sheet.bottom, 1485);
}

TEST_F(DocOps, SwitchSideKeepsTheIndex)
{
    UsePaper(doc, Grid3x2());
    CTxPage* front4 = doc.m_frontPages[4];
    EXPECT_EQ(doc.SwitchSide(TRUE, front4), front4); // same list
    // The flag names the side to go to, TRUE for the front. The page given is on the side being
    // left, and its index 4 picks the counterpart.
    EXPECT_EQ(doc.SwitchSide(FALSE, front4), doc.m_backPages[4]);
    EXPECT_EQ(&doc.GetCurrentPages(), &doc.m_backPages);
    // Here the flag names the side the given page is on, the opposite of its meaning in
    // SwitchSide.
    EXPECT_EQ(doc.GetOtherSidePage(FALSE, doc.m_backPages[2]), doc.m_frontPages[2]);
    EXPECT_EQ(doc.GetOtherSidePage(TRUE, doc.m_frontPages[5]), doc.m_backPages[5]);
    // A null page gives null back, but the side is switched all the same, as the next check shows.
    EXPECT_EQ(doc.SwitchSide(TRUE, nullptr), nullptr);
    EXPECT_EQ(&doc.GetCurrentPages(), &doc.m_frontPages);
}

TEST_F(DocOps, CopyPageKeepsOrderAndReplacesTarget)
{
    UsePaper(doc, Grid3x2());
    CTxPage* source = doc.m_frontPages[0];
    CTxPage* target = doc.m_frontPages[1];
    // AddParts puts each new part in front of the earlier ones, so the parts are added from back
    // to front.
    source->AddParts(NewRectPart(30, 0, 40, 10)); // back-most
    source->AddParts(NewRectPart(20, 0, 40, 10));
    source->AddParts(NewRectPart(10, 0, 40, 10)); // front-most
    target->AddParts(NewRectPart(99, 0, 140, 10));
    doc.CopyPage(target, source);
    // Copying front to back through AddParts would turn the order into 30, 20, 10. The missing 99
    // shows that the target's old part was removed.
    EXPECT_EQ(Lefts(target), (std::vector<double>{10, 20, 30}));
    for (CTxParts* part : target->GetPartsList())
        EXPECT_EQ(part->GetPage(), target);
    EXPECT_EQ(Lefts(source), (std::vector<double>{10, 20, 30}));
    EXPECT_TRUE(doc.IsModified());
    // Copying replaces the target's parts, so without an early exit a page copied onto itself
    // would risk losing its own.
    doc.CopyPage(source, source); // nothing to do
    EXPECT_EQ(source->GetPartsCount(), 3);
}

TEST_F(DocOps, CopyPageToLabelsRules)
{
    struct Case {
        const char* name;
        // Rule 0 copies to all labels, 1 to the given row, 2 to the given column and 4 to the
        // marked labels. Rows and columns count from 0.
        int rule, column, row;
        // Only a mark of exactly 1 counts. In the "marks" case label 0 is the source, label 3 has
        // a 2 and label 5 has no entry, which leaves 1 and 4.
        std::vector<int> marks;
        std::vector<int> copied; // labels that receive the copy (source is label 0)
    };
    const Case cases[] = {
        {"all", 0, 0, 0, {}, {1, 2, 3, 4, 5}},           {"row 1", 1, 0, 1, {}, {3, 4, 5}},
        {"row 0 skips the source", 1, 0, 0, {}, {1, 2}}, {"column 2", 2, 2, 0, {}, {2, 5}},
        {"marks", 4, 0, 0, {1, 1, 0, 2, 1}, {1, 4}},     {"unknown rule", 3, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lays the paper out again for each case, so copies from the previous case cannot be
        // counted.
        UsePaper(doc, Grid3x2());
        doc.m_frontPages[0]->AddParts(NewRectPart(0, 0, 10, 10));
        doc.CopyPageToLabels(doc.m_frontPages[0], c.rule, c.column, c.row,
                             c.marks.empty() ? nullptr : &c.marks);
        std::vector<int> copied;
        // Starts after the source, which has a part of its own.
        for (int i = 1; i < 6; ++i)
            if (doc.m_frontPages[std::size_t(i)]->GetPartsCount() > 0)
                copied.push_back(i);
        EXPECT_EQ(copied, c.copied);
    }

    // Free labels: rows and columns mean nothing; a page per block: no copying at all.
    UsePaper(doc, FreePaper({{0, 0}, {500, 0}, {0, 500}}, 400, 400));
    doc.m_frontPages[0]->AddParts(NewRectPart(0, 0, 10, 10));
    doc.CopyPageToLabels(doc.m_frontPages[0], 1, 0, 0, nullptr);
    doc.CopyPageToLabels(doc.m_frontPages[0], 2, 0, 0, nullptr);
    EXPECT_EQ(doc.m_frontPages[1]->GetPartsCount() + doc.m_frontPages[2]->GetPartsCount(), 0);
    doc.CopyPageToLabels(doc.m_frontPages[0], 0, 0, 0, nullptr);
    EXPECT_EQ(doc.m_frontPages[2]->GetPartsCount(), 1);

    UsePaper(doc, Grid3x2(), 1);
    EXPECT_EQ(doc.GetPageCount(), 1);
    doc.CopyPageToLabels(doc.m_frontPages[0], 0, 0, 0, nullptr); // harmless
}

TEST_F(DocOps, ClearPagesByLayout)
{
    // Gives each front page one part and then resets the modified flag, so that a later IsModified
    // reflects ClearPages alone.
    auto fill = [&] {
        for (CTxPage* page : doc.m_frontPages)
            page->AddParts(NewRectPart(0, 0, 10, 10));
        doc.SetModifiedFlag(FALSE);
    };
    auto counts = [&] {
        std::vector<int> out;
        for (CTxPage* page : doc.m_frontPages)
            out.push_back(page->GetPartsCount());
        return out;
    };
    // Marks labels 0, 2 and 5, the ones expected to drop to 0 parts.
    const std::vector<int> marks{1, 0, 1, 0, 0, 1};

    UsePaper(doc, Grid3x2());
    fill();
    doc.ClearPages(&marks);
    EXPECT_EQ(counts(), (std::vector<int>{0, 1, 0, 1, 1, 0}));
    EXPECT_TRUE(doc.IsModified());
    doc.ClearPages(nullptr);
    EXPECT_EQ(counts(), std::vector<int>(6, 0));

    UsePaper(doc, Grid3x2(), 1);
    fill();
    doc.ClearPages(&marks); // per block with marks: nothing
    EXPECT_EQ(counts(), std::vector<int>{1});
    EXPECT_FALSE(doc.IsModified());
    doc.ClearPages(nullptr);
    EXPECT_EQ(counts(), std::vector<int>{0});

    UsePaper(doc, CPaperInfo());
    fill();
    // Unlike the two layouts above, a whole sheet keeps its part even when no marks are given.
    doc.ClearPages(nullptr);
    EXPECT_EQ(counts(), std::vector<int>{1});
}

TEST_F(DocOps, FontRemappingFallbacks)
{
    // Index in the screen list is what a part must end up with: First 0, Known 1, Fallback 2. The
    // file list has Known at 1 as well, but Missing has no counterpart on the screen.
    CFontList screen, file;
    screen.AddFace("First");
    screen.AddFace("Known");
    screen.AddFace("Fallback");
    file.AddFace("Missing");
    file.AddFace("Known");

    struct Case {
        const char* defaultFont; // Config/DefaultFontJpn, null: not set
        const char* face;
        const char* expectedFace;
        int expectedIndex;
    };
    // A face on the screen keeps its name. Otherwise the configured default is taken, and if that
    // is not on the screen either, the first screen face. "Missing" with "Nowhere" thus ends as
    // "First", index 0.
    const Case cases[] = {
        {nullptr, "Known", "Known", 1},
        {"Fallback", "Missing", "Fallback", 2},
        {"Nowhere", "Missing", "First", 0},
        {nullptr, "Missing", "First", 0}, // the built-in default face is not installed here
        {"Fallback", "NotInTable", "Fallback", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // The setting outlives one pass of the loop, so null cases must write a value too.
        // Otherwise the fourth case would still see "Nowhere" from the third.
        if (c.defaultFont)
            CProfile::WriteProfileString(QStringLiteral("Config"), QStringLiteral("DefaultFontJpn"),
                                         c.defaultFont);
        else
            CProfile::WriteProfileString(QStringLiteral("Config"), QStringLiteral("DefaultFontJpn"),
                                         Sj("ＭＳ 明朝"));
        UsePaper(doc, CPaperInfo());
        auto* part = new FaceParts(c.face, "Known");
        doc.m_frontPages[0]->AddParts(part);
        doc.RemapFonts(doc.m_frontPages, file, screen);
        EXPECT_EQ(part->face, c.expectedFace);
        EXPECT_EQ(part->faceIndex, c.expectedIndex);
        EXPECT_EQ(part->second, "Known"); // second faces are mapped too
        EXPECT_EQ(part->secondIndex, 1);
    }

    // No screen fonts at all: the faces stay.
    CFontList none;
    UsePaper(doc, CPaperInfo());
    auto* part = new FaceParts("Missing");
    doc.m_frontPages[0]->AddParts(part);
    doc.RemapFonts(doc.m_frontPages, file, none);
    EXPECT_EQ(part->face, "Missing");
}

TEST_F(DocOps, PrintingHelpers)
{
    CTxRectParts plain;
    EXPECT_EQ(CQuorvi3Doc::PassesDrawLevel(&plain, 0), 1);
    EXPECT_EQ(CQuorvi3Doc::PassesDrawLevel(&plain, 1), 1);
    EXPECT_EQ(CQuorvi3Doc::PassesDrawLevel(&plain, 2), 0);

    // Photo cards, and below them documents without card data, need no records, so the check
    // passes with 0 before it looks for any.
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetPhotoCard(1));
    EXPECT_EQ(doc.CheckPersonsToPrint(), 0);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetPhotoCard(0).SetUseCardData(0));
    EXPECT_EQ(doc.CheckPersonsToPrint(), 0);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1));
    // The -1 is expected only while there is no application object; otherwise this step is
    // skipped.
    if (!QuorviApp()) {
        EXPECT_EQ(doc.CheckPersonsToPrint(), -1); // no store, no records
    }

    // Bitmap printing only on a printing DC and with something to draw.
    EXPECT_EQ(doc.NeedsBitmapPrinting(nullptr, nullptr), 0);
}

TEST_F(DocOps, ForwardersNeedTheView)
{
    EXPECT_EQ(doc.InsertParts(nullptr), 0);
    EXPECT_EQ(doc.GetSelectedParts(), nullptr);
    EXPECT_EQ(doc.GetBackGround(), nullptr);
    EXPECT_EQ(doc.GetCurrentSide(), 1);
    // Starting from -1 makes the sum -3 if the call leaves the variables untouched, so 0 shows
    // that they are written even without a view.
    int k = -1, g = -1, b = -1;
    doc.GetPrintFrameOptions(k, g, b);
    EXPECT_EQ(k + g + b, 0);

    // A local, so it is destroyed before the fixture's document. The document must be detached
    // from it at the end of the test.
    FakeCanvasView view;
    doc.SetCanvasView(&view);
    EXPECT_EQ(doc.InsertParts(nullptr), 1);
    EXPECT_EQ(doc.UpdateParts(nullptr, 2), 12);
    EXPECT_EQ(doc.BeginDrawFigure(5), 6);
    EXPECT_EQ(doc.GetCurrentLabelIndex(), 3);
    EXPECT_EQ(doc.GetDeskColor(), RGB(1, 2, 3));
    doc.GetPrintFrameOptions(k, g, b);
    EXPECT_EQ(k, 2);
    // The one count of 4 sets both the copies left and the copies in total.
    doc.SetPrintFrameOptions(1, 0, 0, 4);
    EXPECT_EQ(view.frameKind, 1);
    EXPECT_EQ(view.copiesLeft, 4);
    EXPECT_EQ(view.copiesTotal, 4);
    doc.EnablePrintCheck(TRUE);
    EXPECT_EQ(view.paperCheck, 1);
    doc.EnablePrintCheck(FALSE);
    EXPECT_EQ(view.paperCheck, 0);

    // Clearing the document empties the current side's pages and the undo lists.
    UsePaper(doc, Grid3x2());
    doc.m_frontPages[2]->AddParts(NewRectPart(0, 0, 10, 10));
    doc.m_backPages[2]->AddParts(NewRectPart(0, 0, 10, 10));
    // The front is the current side here, so the part on back page 2 has to survive.
    doc.DeleteContents();
    EXPECT_EQ(doc.m_frontPages[2]->GetPartsCount(), 0);
    EXPECT_EQ(doc.m_backPages[2]->GetPartsCount(), 1);
    EXPECT_EQ(view.cleared, 1);

    // Rebuilding the pages makes the view let go of its page first.
    view.current = doc.m_frontPages[1];
    doc.RebuildPages(FALSE);
    EXPECT_EQ(view.current, nullptr);
    doc.SetCanvasView(nullptr);
}

TEST_F(DocOps, ReduceToTitle)
{
    // The directory goes up to the last slash of either kind, and then the last extension only, so
    // "two.dots.zkc" keeps "two.dots". A name without any slash stays as it is, extension
    // included.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/card.VS5", "card"},
        {"C:\\old\\name.2ZK", "name"},
        {"noslash.ZKR", "noslash.ZKR"},
        {"/a/b/two.dots.zkc", "two.dots"},
    };
    for (const auto& [path, expected] : cases) {
        doc.SetPathName(QString::fromUtf8(path));
        doc.ReduceToTitle();
        EXPECT_EQ(doc.GetPathName(), QString::fromUtf8(expected)) << path;
    }
}
