// The paper search dialog: its conditions over single papers, its lists, and the search as the
// paper dialog runs it.
#include "PaperFixtures.h"
#include "TestFolders.h"
#include "TestPictures.h"

#include "platform/MessageBox.h"
#include "print/CPaperSearchDialog.h"
#include "print/CPaperSelectDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace paperfix;

namespace {

// A fixed-layout paper with one block per entry of blocks {columns, rows, width, height}.
struct Block {
    // Counts of horizontal and vertical positions; the block holds columns × rows labels.
    int columns, rows;
    // Label size in the unit of the paper that Fixed builds: tenths of a millimetre by default, so
    // 910 means 91 mm.
    double w, h;
    int shape = kPaperShapeRect;
};
// With unit 2 the sizes are tenths of a millimetre, with unit 1 inches. A block may have 0 columns
// or rows, which leaves that position list empty.
CPaperInfo Fixed(std::initializer_list<Block> blocks, int unit = 2)
{
    CPaperInfo p;
    p.m_nUnit = unit;
    p.m_nLayoutKind = kPaperLayoutFixed;
    for (const Block& b : blocks) {
        CPaperFixedBlock block;
        block.m_dWidth = b.w;
        block.m_dHeight = b.h;
        block.m_nShape = b.shape;
        // Positions are a constant 10 units apart whatever the label size, so labels may overlap.
        // The tests rely on how many positions there are, not on where they lie.
        for (int c = 0; c < b.columns; ++c)
            block.m_HorzPos.push_back(10.0 * c);
        for (int r = 0; r < b.rows; ++r)
            block.m_VertPos.push_back(10.0 * r);
        p.m_Front.m_Blocks.push_back(block);
    }
    return p;
}

// Unlike Fixed with its default unit, this takes sizes in whole millimetres (unit 0): a 91 mm
// label is 91 here and 910 there.
CPaperInfo Free(int labels, double w, double h, int shape = kPaperShapeRect)
{
    CPaperInfo p;
    p.m_nUnit = 0;
    p.m_nLayoutKind = kPaperLayoutFree;
    for (int i = 0; i < labels; ++i) {
        CPaperFreeLabel l;
        l.m_dWidth = w;
        l.m_dHeight = h;
        l.m_nShape = shape;
        p.m_Front.m_Labels.push_back(l);
    }
    return p;
}

// Sheet size and unit are left at the CPaperInfo defaults. The 210 × 297 case below depends on
// them and fails if those defaults change.
CPaperInfo Sheet()
{
    CPaperInfo p; // A4 in tenths of a millimetre, no labels of its own
    p.m_nLayoutKind = kPaperLayoutNone;
    return p;
}

using Cond = CPaperSearchDialog::Conditions;

// A search by label size (mode 2) on the width alone (axes 2). w is in millimetres whatever unit
// the paper uses.
Cond LabelWidth(double w)
{
    Cond c;
    c.sizeMode = 2;
    c.labelAxes = 2;
    c.labelWidth = w;
    return c;
}

} // namespace

TEST(PaperSearchConditions, EachConditionKeepsExactlyTheMatchingPapers)
{
    // countMode 1 searches by columns and rows, with countAxes choosing both (0), rows (1) or
    // columns (2). countMode 2 searches by the total number of labels.
    Cond rows5;
    rows5.countMode = 1;
    rows5.countAxes = 1;
    rows5.rows = 5;
    Cond grid2x5 = rows5;
    grid2x5.countAxes = 0;
    grid2x5.columns = 2;
    Cond cols0 = rows5;
    cols0.countAxes = 2;
    cols0.columns = 3;
    Cond total7;
    total7.countMode = 2;
    total7.total = 7;
    Cond square, round;
    square.shape = 1;
    round.shape = 2;
    Cond a3;
    a3.sizeMode = 1;
    a3.paperSize = 2; // A3, size code 1
    // labelAxes keeps its default here, which tests both width and height: a 91 × 57 label is
    // refused because its height is 2 mm off.
    Cond labelBoth;
    labelBoth.sizeMode = 2;
    labelBoth.labelWidth = 91;
    labelBoth.labelHeight = 55;
    Cond sheetSize;
    sheetSize.sizeMode = 2;
    sheetSize.labelWidth = 210;
    sheetSize.labelHeight = 297;

    CPaperInfo a3Paper = Sheet();
    a3Paper.m_nSizeCode = 1;
    // The width of 90.1 mm would match a search for 91, so only the empty list of horizontal
    // positions can make this paper fail.
    CPaperInfo noPositions = Fixed({{0, 5, 901, 550}});
    struct Row {
        const char* what;
        Cond cond;
        CPaperInfo paper;
        bool kept;
    };
    // In the first case the second block holds more labels (3 × 4 = 12 against 2 × 5 = 10) but has
    // 4 rows, so "largest" cannot mean the most labels. Columns add up over blocks: 2 + 1 = 3. The
    // size tolerance is strict: 901 tenths are 90.1 mm, 0.9 off 91 and kept, while 900 tenths are
    // exactly 1 off and dropped. One inch is compared as 25.4 mm. A paper without labels is
    // measured by its sheet, passes the square shape and fails the round one.
    const Row rows[] = {
        {"largest block has 5 rows", rows5, Fixed({{2, 5, 910, 550}, {3, 4, 400, 200}}), true},
        {"no block has 5 rows", rows5, Fixed({{2, 4, 910, 550}}), false},
        {"free labels count as rows", rows5, Free(5, 50, 50), true},
        {"columns and rows both", grid2x5, Fixed({{2, 5, 910, 550}}), true},
        {"columns differ", grid2x5, Fixed({{3, 5, 910, 550}}), false},
        {"columns add up over blocks", cols0, Fixed({{2, 5, 910, 550}, {1, 2, 10, 10}}), true},
        {"total labels", total7, Free(7, 20, 20), true},
        {"total labels differ", total7, Fixed({{2, 4, 910, 550}}), false},
        {"90.1 mm is within 1 mm of 91", LabelWidth(91), Fixed({{2, 5, 901, 550}}), true},
        {"90.0 mm is exactly 1 mm off", LabelWidth(91), Fixed({{2, 5, 900, 550}}), false},
        {"a block without positions", LabelWidth(91), noPositions, false},
        {"inches", LabelWidth(25.4), Fixed({{1, 1, 1.0, 1.0}}, 1), true},
        {"free label in mm, both axes", labelBoth, Free(1, 91, 55), true},
        {"free label, height off", labelBoth, Free(1, 91, 57), false},
        {"no labels: the sheet is tested", sheetSize, Sheet(), true},
        {"paper size code", a3, a3Paper, true},
        {"paper size code differs", a3, Sheet(), false},
        {"square label", square, Fixed({{1, 1, 10, 10}}), true},
        {"round only", square, Fixed({{1, 1, 10, 10, kPaperShapeEllipse}}), false},
        {"no labels pass square", square, Sheet(), true},
        {"no labels fail round", round, Sheet(), false},
        {"ellipse is round", round, Free(1, 40, 40, kPaperShapeEllipse), true},
        {"CD label is round", round, Fixed({{1, 2, 1170, 1170, kPaperShapeCD}}), true},
        {"rectangles are not round", round, Free(1, 40, 40), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CPaperSearchDialog::Matches(r.cond, r.paper), r.kept) << r.what;

    // The paper size list in its order of codes.
    const int codes[11] = {0, 8, 1, 2, 3, 4, 5, 6, 7, 9, 10};
    // The index in the list is not the size code: index 2 gives code 1, which is why the A3
    // condition above sets paperSize to 2.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(CPaperSearchDialog::SizeCodeOfIndex(i), codes[i]);
}

TEST(PaperSearchConditions, TextsMatchAnywhereInTheirFieldsAndTheResultPointsIntoTheSource)
{
    CPaperInfo a = Sheet(), b = Sheet(), c = Sheet();
    a.m_strProductName = "LBP-A4-10";
    b.m_strProductName = "A4";
    c.m_strProductName = "B5";
    a.m_strSheetUse = b.m_strSheetUse = Sj("宛名ラベル");
    c.m_strSheetUse = Sj("名刺");
    // The result receives these same pointers and no copies, so the papers must outlive both
    // vectors' use.
    const std::vector<CPaperInfo*> source{&a, &b, &c};

    CPaperSearchDialog dlg;
    dlg.m_cond.product = "A4";
    // Starts with a paper that does not match, to prove that FilterPapers replaces the old
    // contents instead of appending to them.
    std::vector<CPaperInfo*> result{&c};
    EXPECT_EQ(dlg.FilterPapers(result, source), 1);
    EXPECT_EQ(result, (std::vector<CPaperInfo*>{&a, &b}));

    // The product condition still holds, and conditions are combined: c has this use but is a B5,
    // while a and b are A4 with another use. With no match the result is emptied and 0 returned.
    dlg.m_cond.use = Sj("名刺");
    EXPECT_EQ(dlg.FilterPapers(result, source), 0);
    EXPECT_TRUE(result.empty());
}

TEST(PaperSearchDialogWidgets, ListsOfferEveryNameOnceAndModesEnableTheirFields)
{
    ScopedTestFolders folders;
    CPaperInfo papers[4];
    // "ABCD" and "X-10" appear twice to test that duplicates are dropped. "ABC" and "X-1" are
    // beginnings of other entries, and must not be taken for names already listed.
    const char* makers[4] = {"ABCD", "ABC", "ABCD", ""};
    const char* products[4] = {"X-10", "X-1", "X-10", "X-2"};
    std::vector<CPaperInfo*> list;
    for (int i = 0; i < 4; ++i) {
        papers[i].m_strCompanyName = makers[i];
        papers[i].m_strProductName = products[i];
        list.push_back(&papers[i]);
    }
    const std::vector<std::string> groups{Sj("名刺"), Sj("OAラベル")};
    CPaperSearchDialog dlg;
    // The dialog is given pointers, not copies. Both vectors are declared before dlg and so are
    // destroyed after it.
    dlg.m_pGroups = &groups;
    dlg.m_pPapers = &list;
    dlg.show();
    auto items = [](QComboBox* combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    };
    // "ABC" is offered beside "ABCD"; the empty maker once; sorted.
    EXPECT_EQ(items(dlg.Combo(CPaperSearchDialog::IDC_MAKER)),
              (QStringList{QString(), QStringLiteral("ABC"), QStringLiteral("ABCD")}));
    EXPECT_EQ(items(dlg.Combo(CPaperSearchDialog::IDC_PRODUCT)),
              (QStringList{QStringLiteral("X-1"), QStringLiteral("X-10"), QStringLiteral("X-2")}));
    EXPECT_EQ(dlg.Combo(CPaperSearchDialog::IDC_GROUP)->count(), 2);

    // Nothing searched for: count and size fields are off.
    QSpinBox* rows = dlg.IntField(CPaperSearchDialog::IDC_ROWS);
    QSpinBox* columns = dlg.IntField(CPaperSearchDialog::IDC_COLUMNS);
    QSpinBox* total = dlg.IntField(CPaperSearchDialog::IDC_TOTAL);
    EXPECT_FALSE(rows->isEnabled() || columns->isEnabled() || total->isEnabled());
    // The button ids are the mode numbers: the last count button clicked, 2, is later expected as
    // countMode 2, and likewise 3 as sizeMode.
    dlg.CountModes()->button(1)->click();
    dlg.Combo(CPaperSearchDialog::IDC_COUNT_AXES)->setCurrentIndex(1); // rows only
    EXPECT_TRUE(rows->isEnabled());
    EXPECT_FALSE(columns->isEnabled() || total->isEnabled());
    // The axes list still stands at rows only, but the total mode overrides it and switches the
    // rows field off.
    dlg.CountModes()->button(2)->click();
    EXPECT_TRUE(total->isEnabled());
    EXPECT_FALSE(rows->isEnabled() || columns->isEnabled());

    QComboBox* paperSize = dlg.Combo(CPaperSearchDialog::IDC_PAPER_SIZE);
    QDoubleSpinBox* width = dlg.SizeField(CPaperSearchDialog::IDC_LABEL_WIDTH);
    QDoubleSpinBox* height = dlg.SizeField(CPaperSearchDialog::IDC_LABEL_HEIGHT);
    dlg.SizeModes()->button(1)->click();
    EXPECT_TRUE(paperSize->isEnabled());
    EXPECT_FALSE(width->isEnabled() || height->isEnabled());
    dlg.SizeModes()->button(2)->click();
    dlg.Combo(CPaperSearchDialog::IDC_LABEL_AXES)->setCurrentIndex(2); // width only
    EXPECT_FALSE(paperSize->isEnabled() || height->isEnabled());
    EXPECT_TRUE(width->isEnabled());
    dlg.SizeModes()->button(3)->click();
    EXPECT_TRUE(paperSize->isEnabled());

    // The typed conditions are what a search uses.
    dlg.Combo(CPaperSearchDialog::IDC_MAKER)->setEditText(QStringLiteral("ABC"));
    // Setting a value from code works whether or not the field is enabled, so this does not depend
    // on the size mode.
    width->setValue(91.0);
    dlg.StoreFromControls();
    EXPECT_EQ(dlg.m_cond.maker, "ABC");
    EXPECT_EQ(dlg.m_cond.countMode, 2);
    EXPECT_EQ(dlg.m_cond.sizeMode, 3);
    EXPECT_DOUBLE_EQ(dlg.m_cond.labelWidth, 91.0);

    KeepPictureToLookAt(&dlg, QStringLiteral("paper_search.png"));
}

TEST(PaperSearchDialogWidgets, SearchingForNothingIsRefusedAndTheDialogStays)
{
    // The message history is shared by all tests in the process; without clearing it, the count of
    // one below could include earlier messages.
    CMessageBoxScript::Clear();
    CPaperSearchDialog dlg;
    dlg.show();
    dlg.SearchButton()->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42061u);
    // One filled condition is enough for the dialog to accept, even though no paper list was set.
    dlg.UseField()->setText(QStringLiteral("x"));
    dlg.SearchButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The search as the paper dialog runs it, over a small paper file.
class PaperSearchFromPaperDialog : public ::testing::Test {
protected:
    // Writes four papers in three groups. The program folder must be set and the file written
    // before loading, and the message history is cleared last so that the tests count only
    // messages from their own searches.
    void SetUp() override
    {
        const QString program = folders.UseProgramDir();
        WriteVli(program + QStringLiteral("/QUORVI3.VLI"),
                 File("ID = 5.0",
                      Record("名刺", "ヒサゴ", "BM101S～104S") +
                          Record("OAラベル", "ABCD", "OA-24", 3, 8) +
                          Record("OAラベル", "ABC", "OA-12", 2, 6) +
                          Record("宛名ラベル", "ABC", "AD-10", 2, 5)));
        dlg.LoadStandardFiles();
        dlg.resize(640, 480);
        dlg.show();
        CMessageBoxScript::Clear();
    }

    // Runs one search through the paper dialog's button: fill enters the conditions in the open
    // search dialog, then its search button is clicked. The work is queued before the click
    // because the click returns only once the search dialog has closed. That is also why fill can
    // be captured by reference: it is still alive when the lambda runs.
    void Search(const std::function<void(CPaperSearchDialog&)>& fill)
    {
        QTimer::singleShot(0, &dlg, [this, &fill] {
            auto* search = dlg.findChild<CPaperSearchDialog*>();
            ASSERT_NE(search, nullptr);
            fill(*search);
            search->SearchButton()->click();
            // A refused search leaves the dialog open, and the click that opened it would then
            // never return.
            if (search->isVisible())
                search->reject();
        });
        dlg.Button(CPaperSelectDialog::IDC_SEARCH)->click();
    }

    // Declared before dlg so that the test folders exist before the dialog is built and are
    // removed only after it is destroyed.
    ScopedTestFolders folders;
    CPaperSelectDialog dlg;
};

TEST_F(PaperSearchFromPaperDialog, AFoundPaperIsChosenAndOkReturnsIt)
{
    Search([](CPaperSearchDialog& s) {
        // The makers of the file are offered, "ABC" beside "ABCD".
        EXPECT_GE(s.Combo(CPaperSearchDialog::IDC_MAKER)->findText(QStringLiteral("ABC")), 0);
        s.Combo(CPaperSearchDialog::IDC_MAKER)->setEditText(QStringLiteral("ABC"));
        // ABC makes two papers, OA-12 with 6 rows and AD-10 with 5. Asking for 6 rows leaves only
        // OA-12, and with rows only as the axes its 2 columns do not matter.
        s.CountModes()->button(1)->click();
        s.Combo(CPaperSearchDialog::IDC_COUNT_AXES)->setCurrentIndex(1);
        s.IntField(CPaperSearchDialog::IDC_ROWS)->setValue(6);
    });
    // The paper dialog moves to the group of the found paper and lists only that product.
    EXPECT_EQ(dlg.CurrentGroup(), Sj("OAラベル"));
    ASSERT_EQ(dlg.ProductList()->count(), 1);
    ASSERT_NE(dlg.GetSelectedPaper(), nullptr);
    EXPECT_EQ(dlg.GetSelectedPaper()->m_strProductName, "OA-12");
    EXPECT_TRUE(dlg.Button(CPaperSelectDialog::IDC_CLEAR_SEARCH)->isEnabled());
    // OK puts the chosen paper into m_Result, where it is read after the dialog has closed.
    dlg.Button(IDOK)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Result.m_strProductName, "OA-12");
}

TEST_F(PaperSearchFromPaperDialog, NoMatchReportsAndKeepsTheFullLists)
{
    // Record writes "test" as the use of every paper, so this text matches none of them.
    Search([](CPaperSearchDialog& s) { s.UseField()->setText(QStringLiteral("nothing")); });
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42060u);
    EXPECT_EQ(dlg.Groups().size(), 3u);
    // The button to clear a search stays off because a search without a match leaves no filter
    // behind.
    EXPECT_FALSE(dlg.Button(CPaperSelectDialog::IDC_CLEAR_SEARCH)->isEnabled());

    // A cancelled search changes nothing.
    const std::string group = dlg.CurrentGroup();
    // Button "2" is the search dialog's cancel button.
    Search([](CPaperSearchDialog& s) { s.findChild<QPushButton*>("2")->click(); });
    EXPECT_EQ(dlg.CurrentGroup(), group);
    EXPECT_EQ(dlg.Groups().size(), 3u);
}
