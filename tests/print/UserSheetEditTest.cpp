// The user-sheet editor, its free labels and the guide-line dialog, driven through their
// controls as a user does (the list dialog's 新規作成 and 修正 run the editor).
#include "PaperFixtures.h"
#include "TestFolders.h"

#include "platform/MessageBox.h"
#include "print/CGuideLineDialog.h"
#include "print/CSpinArrows.h"
#include "print/CUserSheetEditDialog.h"
#include "print/CUserSheetListDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace paperfix;
using Ed = CUserSheetEditDialog;

namespace {

// Gives each test its own folders and an empty message-box script. Tests queue the answers first,
// click the editor's real controls, then compare the recorded messages and the paper held in the
// dialog.
class UserSheetEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = folders.UseProgramDir();
        // The script is static and outlives a test, so it is cleared before and after; answers or
        // history left over would change what the next test sees.
        CMessageBoxScript::Clear();
    }
    void TearDown() override { CMessageBoxScript::Clear(); }

    // Replaces the whole text in one step, so the editor sees a single change and no half-typed
    // number.
    static void Type(Ed& dlg, int field, const char* text)
    {
        dlg.FieldEdit(field)->setText(QString::fromUtf8(text));
    }
    // Ten business cards of 91 x 55 mm, two across and five down, from 14 mm left and 11 mm top.
    static void TypeBusinessCardGrid(Ed& dlg)
    {
        // The grid fits A4, so OK asks nothing about the sheet's edge: the second column ends at
        // 14 + 2 x 91 = 196 of 210 mm, the last row at 11 + 5 x 55 = 286 of 297.
        Type(dlg, Ed::kColumns, "2");
        Type(dlg, Ed::kRows, "5");
        Type(dlg, Ed::kLabelW, "91");
        Type(dlg, Ed::kLabelH, "55");
        Type(dlg, Ed::kLeft, "14");
        Type(dlg, Ed::kTop, "11");
    }
    // A box with a message id is listed by its number, one with id 0 by its text, so the expected
    // lists can mix the two.
    static QStringList Messages()
    {
        QStringList out;
        for (const auto& m : CMessageBoxScript::History())
            out << (m.id ? QString::number(m.id) : m.text);
        return out;
    }
    static CPaperFreeLabel FreeLabel(double x, double y, double w, double h)
    {
        CPaperFreeLabel l;
        l.m_dX = x, l.m_dY = y, l.m_dWidth = w, l.m_dHeight = h;
        return l;
    }
    // A free-layout user sheet on A4 opened for editing.
    static void OpenFree(Ed& dlg, std::vector<CPaperFreeLabel> labels)
    {
        // Mode 0 edits an existing sheet; a dialog left at its default mode makes a new one. Mode
        // and paper are set before show() so that the editor opens with them.
        dlg.m_nNewMode = 0;
        dlg.m_paper.m_nLayoutKind = kPaperLayoutFree;
        dlg.m_paper.m_strProductName = Sj("自由");
        dlg.m_paper.m_Front.m_Labels = std::move(labels);
        dlg.show();
    }

    ScopedTestFolders folders;
    QString program;
};

} // namespace

TEST_F(UserSheetEdit, NewSheetThroughTheListIsSavedAndFoundAgain)
{
    // A file with a version line and no records: the list starts empty, so the new sheet is
    // expected at index 0.
    WriteVli(program + QStringLiteral("/DEFAULT.VLI"), File("ID = 5.0", ""));
    // The callback stands in for running the dialog modally, and the value it returns is taken as
    // the dialog's result.
    ASSERT_TRUE(CUserSheetListDialog::EditUserSheets(nullptr, [](QDialog& d) {
        // A cast to a reference throws when another dialog arrives, which fails the test instead
        // of going on with a null pointer.
        auto& list = dynamic_cast<CUserSheetListDialog&>(d);
        // Set before 新規作成 is clicked, because the click runs the editor through this function and
        // returns when it is done.
        list.m_runEditor = [](QDialog& e) {
            auto& dlg = dynamic_cast<Ed&>(e);
            dlg.show();
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ユーザーシートの作成"));
            // The defaults: A4, one 50 x 50 label at 0, 0, refused until it has a name.
            EXPECT_EQ(dlg.PaperSizeList()->currentIndex(), 3);
            // The size fields are closed while a named paper size is chosen.
            EXPECT_FALSE(dlg.FieldEdit(Ed::kSheetW)->isEnabled());
            EXPECT_EQ(dlg.FieldEdit(Ed::kLabelW)->text(), QStringLiteral("50.0"));
            EXPECT_TRUE(dlg.Button(Ed::IDC_GUIDES)->isHidden());
            dlg.Button(IDOK)->click();
            EXPECT_EQ(CMessageBoxScript::History().back().text,
                      QStringLiteral("用紙名（型番）を入力してください。"));
            EXPECT_TRUE(dlg.isVisible());
            // The refused OK left the dialog open, so the same editor is filled in and tried
            // again.
            dlg.ProductEdit()->setText(QStringLiteral("私の名刺"));
            TypeBusinessCardGrid(dlg);
            dlg.Button(IDOK)->click();
            EXPECT_FALSE(dlg.isVisible());
            return dlg.result();
        };
        list.show();
        list.Button(CUserSheetListDialog::IDC_NEW)->click();
        EXPECT_EQ(list.SelectedIndex(), 0);
        EXPECT_EQ(list.List()->item(0)->text(), QStringLiteral("私の名刺"));
        list.hide();
        return int(QDialog::Accepted);
    }));

    // After a restart: read back from the user file.
    CUserSheetListDialog again;
    // A new dialog has none of the first one's sheets in memory, so what it shows must have come
    // from the file.
    ASSERT_EQ(again.LoadPaperFile(QStringLiteral("USER.VLI"), 1), 1);
    ASSERT_EQ(again.Papers().size(), 1u);
    const CPaperInfo& p = *again.Papers()[0];
    EXPECT_EQ(p.m_strCompanyName, Sj("ユーザーシート"));
    EXPECT_EQ(p.m_nLayoutKind, kPaperLayoutFixed);
    EXPECT_EQ(p.GetLabelCount(), 10);
    DRect last;
    // Index 9 is the last of ten, in the second column and fifth row: left 14 + 91 = 105, top 11 +
    // 4 x 55 = 231, right 105 + 91 = 196.
    ASSERT_TRUE(p.GetLabelRect(9, last));
    EXPECT_DOUBLE_EQ(last.left, 105.0);
    EXPECT_DOUBLE_EQ(last.top, 11.0 + 4 * 55.0);
    EXPECT_DOUBLE_EQ(last.right, 196.0);
}

// A name with characters the paper file cannot hold (Shift-JIS) is saved with '?' in their
// place only after the user was told which they are and agreed.
TEST_F(UserSheetEdit, ANameShiftJisCannotHoldIsSavedOnlyAfterAWord)
{
    WriteVli(program + QStringLiteral("/DEFAULT.VLI"), File("ID = 5.0", ""));
    const QString asked =
        QStringLiteral("用紙名・機種名・用途に、保存できない文字「😀」があります。\n"
                       "これらの文字は「?」に置き換えて保存されます。よろしいですか？");
    ASSERT_TRUE(CUserSheetListDialog::EditUserSheets(nullptr, [&](QDialog& d) {
        auto& list = dynamic_cast<CUserSheetListDialog&>(d);
        list.m_runEditor = [&](QDialog& e) {
            auto& dlg = dynamic_cast<Ed&>(e);
            dlg.show();
            dlg.ProductEdit()->setText(QStringLiteral("シート😀 テスト"));
            TypeBusinessCardGrid(dlg);
            // The answer is queued before the click, since the box opens and closes inside
            // click().
            CMessageBoxScript::Push(IDNO);
            dlg.Button(IDOK)->click();
            EXPECT_EQ(Messages(), QStringList{asked});
            EXPECT_TRUE(dlg.isVisible()) << "No keeps the editor open";
            CMessageBoxScript::Push(IDYES);
            dlg.Button(IDOK)->click();
            // The history keeps the first question, and the second OK asks again: a No is not
            // remembered as an answer.
            EXPECT_EQ(Messages(), (QStringList{asked, asked}));
            EXPECT_FALSE(dlg.isVisible());
            return dlg.result();
        };
        list.show();
        list.Button(CUserSheetListDialog::IDC_NEW)->click();
        // The emoji is two UTF-16 units in a QString but becomes a single '?', so the replacement
        // goes by character.
        EXPECT_EQ(list.List()->item(0)->text(), QStringLiteral("シート? テスト"));
        list.hide();
        return int(QDialog::Accepted);
    }));
    // The list could show a name that differs from the file's, so the stored name is read back as
    // well.
    CUserSheetListDialog again;
    ASSERT_EQ(again.LoadPaperFile(QStringLiteral("USER.VLI"), 1), 1);
    ASSERT_EQ(again.Papers().size(), 1u);
    EXPECT_EQ(again.Papers()[0]->m_strProductName, Sj("シート? テスト"));
}

TEST_F(UserSheetEdit, GridLayoutTable)
{
    struct Case {
        // Typed texts for one row of labels, with the column positions they must give: left + i x
        // (width + gap). In the second case the second column starts at 20 + 91 + 10 = 121.
        const char *cols, *width, *left, *gap;
        std::vector<double> columns;
        std::vector<int> asked; // message ids asked at OK (each answered No)
    } cases[] = {
        {"2", "91", "14", "0", {14, 105}, {}},
        {"2", "91", "20", "10", {20, 121}, {42100}}, // ends at 212 > 210
        {"3", "91", "0", "0", {0, 91, 182}, {42100}},
    };
    for (const Case& c : cases) {
        CMessageBoxScript::Clear();
        Ed dlg;
        dlg.show();
        dlg.ProductEdit()->setText(QStringLiteral("格子"));
        Type(dlg, Ed::kColumns, c.cols);
        Type(dlg, Ed::kLabelW, c.width);
        Type(dlg, Ed::kLeft, c.left);
        Type(dlg, Ed::kGapH, c.gap);
        // One No for each expected question.
        for (std::size_t i = 0; i < c.asked.size(); ++i)
            CMessageBoxScript::Push(IDNO);
        dlg.Button(IDOK)->click();
        // The layout is checked even where OK was refused, because typing already put it into
        // m_paper.
        ASSERT_EQ(dlg.m_paper.m_Front.m_Blocks.size(), 1u);
        EXPECT_EQ(std::vector<double>(dlg.m_paper.m_Front.m_Blocks[0].m_HorzPos), c.columns)
            << c.cols << " " << c.left;
        QStringList expected;
        for (int id : c.asked)
            expected << QString::number(id);
        EXPECT_EQ(Messages(), expected);
        // With No the editor stays open; without a question OK closes it.
        EXPECT_EQ(dlg.isVisible(), !c.asked.empty());
    }
}

TEST_F(UserSheetEdit, OutOfRangeTypingIsIgnoredAndRefusedAtOk)
{
    struct Case {
        // A text that the field must not take, and the message that OK must give for it. An empty
        // field is asked for in other words than a bad number.
        int field;
        const char* text;
        const char* message;
    } cases[] = {
        {Ed::kGapH, "-1", "ラベルの左右間隔が不正です。"},
        {Ed::kColumns, "17", "ラベルの横方向の面数が不正です。"},
        {Ed::kRows, "", "ラベルの縦方向の面数を入力してください。"},
        {Ed::kLabelW, "2", "ラベルの幅が不正です。"},
    };
    for (const Case& c : cases) {
        CMessageBoxScript::Clear();
        Ed dlg;
        dlg.show();
        dlg.ProductEdit()->setText(QStringLiteral("x"));
        Type(dlg, Ed::kColumns, "2");
        // A copy, not a reference, since it has to keep the numbers from before the bad text. Two
        // columns are typed first so that the layout differs from a new sheet's.
        const auto before = dlg.m_paper.m_Front.m_Blocks[0];
        Type(dlg, c.field, c.text);
        // Ignored while typing: the layout keeps its previous numbers.
        EXPECT_EQ(dlg.m_paper.m_Front.m_Blocks[0].m_HorzPos, before.m_HorzPos) << c.text;
        EXPECT_EQ(dlg.m_paper.m_Front.m_Blocks[0].m_dWidth, before.m_dWidth);
        dlg.Button(IDOK)->click();
        // Exactly one message: OK stops at the bad field and asks nothing further.
        EXPECT_EQ(Messages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(dlg.isVisible());
    }
}

TEST_F(UserSheetEdit, PaperSizesSpinsAndLabelsOffTheSheet)
{
    Ed dlg;
    dlg.show();
    dlg.ProductEdit()->setText(QStringLiteral("葉書"));
    dlg.PaperSizeList()->setCurrentIndex(7); // 葉書 100 x 148
    // The place in the list and the stored size code are different numbers: entry 7 stores code 6.
    EXPECT_EQ(dlg.m_paper.m_nSizeCode, 6);
    EXPECT_EQ(dlg.FieldEdit(Ed::kSheetW)->text(), QStringLiteral("100.0"));
    dlg.PaperSizeList()->setCurrentIndex(0); // free size: the size fields open
    EXPECT_TRUE(dlg.FieldEdit(Ed::kSheetW)->isEnabled());
    Type(dlg, Ed::kSheetW, "120");
    EXPECT_EQ(dlg.m_paper.m_dWidth, 120.0);
    // The arrows step 0.1 mm and stop at the label width's range (sheet width - left margin).
    dlg.FieldSpin(Ed::kLabelW)->stepBy(3);
    EXPECT_EQ(dlg.FieldEdit(Ed::kLabelW)->text(), QStringLiteral("50.3"));
    EXPECT_DOUBLE_EQ(dlg.m_paper.m_Front.m_Blocks[0].m_dWidth, 50.3);
    Type(dlg, Ed::kLabelW, "119");
    // Fifty steps from 119.0 would reach 124.0; the left margin is 0, so the range ends at the
    // sheet width of 120.
    dlg.FieldSpin(Ed::kLabelW)->stepBy(50);
    EXPECT_EQ(dlg.FieldEdit(Ed::kLabelW)->text(), QStringLiteral("120.0"));

    // A label that lies wholly off the sheet is refused, whatever the answer.
    Type(dlg, Ed::kLabelW, "50");
    // The starts are 80 mm apart (50 wide, 30 gap), so the third label at 160 is off the 120 mm
    // sheet too.
    Type(dlg, Ed::kColumns, "4");
    Type(dlg, Ed::kGapH, "30"); // the fourth label starts at 240 on a 120 mm sheet
    CMessageBoxScript::Clear();
    // Yes is queued to show that agreeing does not get past this refusal.
    CMessageBoxScript::Push(IDYES);
    dlg.Button(IDOK)->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    // Just the last message is compared, which leaves room for a question before the refusal.
    EXPECT_TRUE(CMessageBoxScript::History().back().text.startsWith(
        QStringLiteral("用紙の外に出ている名刺があります")));

    // A standard size code with another size gets the table size at OK.
    Ed edit;
    edit.m_nNewMode = 0;
    edit.m_paper.m_strProductName = Sj("古い");
    edit.m_paper.m_nSizeCode = 3; // A5
    // Contradicts the A5 code on purpose; the code wins at OK, giving 148 x 210.
    edit.m_paper.m_dWidth = 100;
    edit.show();
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("ユーザーシートの編集"));
    edit.Button(IDOK)->click();
    EXPECT_EQ(edit.m_paper.m_dWidth, 148.0);
    EXPECT_EQ(edit.m_paper.m_dHeight, 210.0);
}

TEST_F(UserSheetEdit, EditingKeepsSeveralBlocksAndDuplicatesOnlyRefusedWhenNew)
{
    // Owns the sheets that both editors reach through a raw pointer, so it is declared before them
    // and destroyed after them.
    CPaperInfoList sheets;
    sheets.push_back(std::make_unique<CPaperInfo>());
    sheets[0]->m_strCompanyName = Sj("ユーザーシート");
    sheets[0]->m_strProductName = Sj("同じ");

    Ed twoBlocks;
    twoBlocks.m_nNewMode = 0;
    twoBlocks.m_pUserSheets = &sheets;
    twoBlocks.m_paper.m_strCompanyName = Sj("ユーザーシート");
    twoBlocks.m_paper.m_strProductName = Sj("同じ");
    // One set of grid fields cannot describe two blocks, so the fields show a new sheet's values
    // (1 column, 50.0 wide) and OK must not write those over the blocks. The second block stays
    // empty.
    twoBlocks.m_paper.m_Front.m_Blocks.resize(2);
    twoBlocks.m_paper.m_Front.m_Blocks[0].m_HorzPos = {10, 100};
    twoBlocks.m_paper.m_Front.m_Blocks[0].m_VertPos = {10};
    twoBlocks.m_paper.m_Front.m_Blocks[0].m_dWidth = 80;
    twoBlocks.m_paper.m_Front.m_Blocks[0].m_dHeight = 40;
    // Copied before show(), to compare with what OK leaves behind.
    const auto blocks = twoBlocks.m_paper.m_Front.m_Blocks;
    twoBlocks.show();
    EXPECT_EQ(twoBlocks.FieldEdit(Ed::kColumns)->text(), QStringLiteral("1"));
    EXPECT_EQ(twoBlocks.FieldEdit(Ed::kLabelW)->text(), QStringLiteral("50.0"));
    twoBlocks.Button(IDOK)->click(); // the same name while editing is accepted
    EXPECT_FALSE(twoBlocks.isVisible());
    EXPECT_EQ(twoBlocks.m_paper.m_Front.m_Blocks[0].m_HorzPos, blocks[0].m_HorzPos);
    EXPECT_EQ(twoBlocks.m_paper.m_Front.m_Blocks[1].m_HorzPos, blocks[1].m_HorzPos);

    Ed fresh;
    // The mode stays at its default, a new sheet, so the name already in the list is refused with
    // 42107.
    fresh.m_pUserSheets = &sheets;
    fresh.show();
    fresh.ProductEdit()->setText(QStringLiteral("同じ"));
    fresh.Button(IDOK)->click();
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("42107")});
}

TEST(UserSheetDrag, MoveAndResizeRules)
{
    // An A4 sheet in millimetres, the limit for both moving and resizing.
    const double W = 210, H = 297;
    // Rectangles are left, top, right, bottom. Handle -1 moves the whole label and keeps its size:
    // 50 wide at 150, moved by 30, it stops at 160 to 210. The others pull a corner or a side,
    // here 0 top-left, 3 right, 4 bottom-right and 5 bottom, down to 3 mm: the bottom edge pulled
    // up by 70 stops at 13 when the top is at 10.
    struct Case {
        DRect from;
        int handle;
        double dx, dy;
        DRect to;
    } cases[] = {
        {DRect{0, 0, 50, 50}, 0, -10, -10, DRect{0, 0, 50, 50}},       // top-left up and left
        {DRect{0, 0, 50, 50}, 0, 60, 0, DRect{47, 0, 50, 50}},         // stops with a width of 3
        {DRect{150, 10, 200, 60}, -1, 30, 0, DRect{160, 10, 210, 60}}, // stops at the right
        {DRect{10, 10, 60, 60}, -1, -20, -30, DRect{0, 0, 50, 50}},
        {DRect{10, 10, 60, 60}, 4, 200, 300, DRect{10, 10, 210, 297}},
        {DRect{10, 10, 60, 60}, 5, 0, -70, DRect{10, 10, 60, 13}},
        {DRect{10, 10, 60, 60}, 3, 5, 99, DRect{10, 10, 65, 60}}, // a middle: one direction
    };
    for (const Case& c : cases) {
        // Static, so the rules are tested without a dialog or a preview scale.
        const DRect r = Ed::DragRect(c.from, c.handle, c.dx, c.dy, W, H);
        EXPECT_DOUBLE_EQ(r.left, c.to.left) << c.handle << " " << c.dx;
        EXPECT_DOUBLE_EQ(r.top, c.to.top) << c.handle;
        EXPECT_DOUBLE_EQ(r.right, c.to.right) << c.handle;
        EXPECT_DOUBLE_EQ(r.bottom, c.to.bottom) << c.handle;
    }
}

TEST_F(UserSheetEdit, FreeLabelsOverlapTestAndButtons)
{
    struct Case {
        // An overlap below the rounding of the positions counts as touching, while one of 10 mm is
        // asked about. A label from 180 to 230 passes the 210 mm edge and gets the off-sheet
        // question instead.
        std::vector<CPaperFreeLabel> labels;
        QStringList messages;
    } cases[] = {
        {{FreeLabel(50, 0, 50, 50), FreeLabel(100, 0, 50, 50)}, {}},       // touching at 100
        {{FreeLabel(0.2, 0, 50, 50), FreeLabel(49.9, 0, 30, 30)}, {}},     // 50.2 and 49.9: 50
        {{FreeLabel(0, 0, 50, 50), FreeLabel(40, 40, 30, 30)}, {"42101"}}, // a real overlap
        {{FreeLabel(180, 0, 50, 50)}, {"42100"}},                          // leaves the sheet
    };
    for (const Case& c : cases) {
        CMessageBoxScript::Clear();
        // Queued for the cases without a question too; an unused answer is dropped by the next
        // Clear.
        CMessageBoxScript::Push(IDNO);
        Ed dlg;
        OpenFree(dlg, c.labels);
        EXPECT_EQ(dlg.CurrentLabel(), 0);
        dlg.Button(IDOK)->click();
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(dlg.isVisible(), !c.messages.isEmpty());
    }

    // The hidden label buttons: add, switch, delete down to none.
    CMessageBoxScript::Clear();
    Ed dlg;
    OpenFree(dlg, {FreeLabel(10, 10, 30, 30)});
    // click() works on a hidden button as long as it is enabled.
    dlg.Button(Ed::IDC_ADD_LABEL)->click();
    // The added label becomes the current one, so the fields and the delete button now act on it.
    EXPECT_EQ(dlg.CurrentLabel(), 1);
    EXPECT_EQ(dlg.m_paper.m_Front.m_Labels[1].m_dWidth, 50.0);
    EXPECT_EQ(dlg.SwitchText()->text(), QStringLiteral("ラベルの切換え (2 / 2枚目)"));
    dlg.Button(Ed::IDC_FIRST)->click();
    // Switching loads the first label's numbers into the fields.
    EXPECT_EQ(dlg.FieldEdit(Ed::kLeft)->text(), QStringLiteral("10.0"));
    // Two deletes for two labels. The editor allows an empty layout for the time being, and OK
    // refuses it with 42099.
    dlg.Button(Ed::IDC_DELETE_LABEL)->click();
    dlg.Button(Ed::IDC_DELETE_LABEL)->click();
    EXPECT_EQ(dlg.SwitchText()->text(), QStringLiteral("ラベルはありません"));
    dlg.Button(IDOK)->click();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("42099")});
}

TEST_F(UserSheetEdit, DraggingAHandleInThePreviewResizesTheLabel)
{
    Ed dlg;
    OpenFree(dlg, {FreeLabel(20, 20, 60, 40), FreeLabel(120, 200, 60, 40)});
    QWidget* preview = dlg.PreviewWidget();
    // A fixed size keeps the scan below and the scale of the drag the same from run to run.
    preview->resize(220, 300);
    // Find the bottom-right handle of the current label on the screen.
    QPoint handle(-1, -1);
    // Tries the pixels row by row and stops at the first that hits handle 4, so the test needs no
    // knowledge of the preview's margins or scale.
    for (int y = 0; y < preview->height() && handle.x() < 0; ++y)
        for (int x = 0; x < preview->width() && handle.x() < 0; ++x)
            if (dlg.HitTestHandle(QPoint(x, y)) == 4)
                handle = QPoint(x, y);
    ASSERT_GE(handle.x(), 0);
    dlg.OnPreviewPress(handle);
    dlg.OnPreviewMove(handle + QPoint(20, 10));
    // The right edge started at 20 + 60 = 80. The millimetres moved depend on the preview's scale,
    // so the checks are lower bounds, and the width field must follow before the button is
    // released.
    EXPECT_GT(dlg.DragFeedback().right, 80.0);
    EXPECT_GT(dlg.FieldEdit(Ed::kLabelW)->text().toDouble(), 60.0);
    dlg.OnPreviewRelease(handle + QPoint(20, 10));
    const CPaperFreeLabel& l = dlg.m_paper.m_Front.m_Labels[0];
    EXPECT_GT(l.m_dWidth, 70.0);
    EXPECT_GT(l.m_dHeight, 42.0);
    // Pulling the bottom-right corner leaves the opposite corner where it was.
    EXPECT_DOUBLE_EQ(l.m_dX, 20.0);

    // A press on the other label makes it current; outside every label nothing starts.
    DRect r;
    ASSERT_TRUE(dlg.m_paper.GetLabelRect(1, r));
    QPoint inside(-1, -1);
    // Presses and releases pixel by pixel until label 1 becomes current. The release ends the drag
    // that a press may have begun, so that the next press starts afresh.
    for (int y = 0; y < preview->height() && inside.x() < 0; ++y)
        for (int x = 0; x < preview->width() && inside.x() < 0; ++x) {
            dlg.OnPreviewPress(QPoint(x, y));
            if (dlg.CurrentLabel() == 1)
                inside = QPoint(x, y);
            dlg.OnPreviewRelease(QPoint(x, y));
            if (inside.x() < 0 && dlg.CurrentLabel() != 0)
                break;
        }
    EXPECT_EQ(dlg.CurrentLabel(), 1);
    EXPECT_DOUBLE_EQ(dlg.m_paper.m_Front.m_Labels[1].m_dX, 120.0); // a click moves nothing
    const QImage image = dlg.RenderPreview(QSize(220, 300));
    EXPECT_FALSE(image.isNull());
}

TEST(GuideLineDialog, AddLimitsChecksAndTyping)
{
    // This test has no fixture, so it clears the shared script itself.
    CMessageBoxScript::Clear();
    CGuideLineDialog dlg;
    // Set before show(), since the information line and the limits of a guide come from the
    // label's size.
    dlg.m_dWidth = 91;
    dlg.m_dHeight = 55;
    dlg.show();
    EXPECT_EQ(dlg.InfoText()->text(), QStringLiteral("ﾗﾍﾞﾙの大きさ 91.0×55.0 (mm)"));
    dlg.Button(CGuideLineDialog::IDC_ADD)->click();
    ASSERT_EQ(dlg.m_guides.size(), 1u);
    // A shape and two corners: a new guide runs from 0, 0 to the middle of the label, 91 / 2 =
    // 45.5 and 55 / 2 = 27.5.
    EXPECT_EQ(dlg.m_guides[0], (PaperDeco{0, 0, 0, 45.5, 27.5}));
    // Starts at 1 because one guide is there already. Eight is the limit, and the button is
    // disabled on reaching it.
    for (int i = 1; i < 8; ++i)
        dlg.Button(CGuideLineDialog::IDC_ADD)->click();
    EXPECT_EQ(dlg.m_guides.size(), 8u);
    EXPECT_FALSE(dlg.Button(CGuideLineDialog::IDC_ADD)->isEnabled());

    // Typing: letters, an empty text and "-0" leave the guide alone; "0" is taken.
    const PaperDeco before = dlg.m_guides[7];
    for (const char* text : {"abc", "", "-0", "0x10", "95"}) // 95: W beyond the label
        dlg.Edit(CGuideLineDialog::IDC_W)->setText(QString::fromUtf8(text));
    EXPECT_EQ(dlg.m_guides[7], before);
    dlg.Edit(CGuideLineDialog::IDC_X)->setText(QStringLiteral(" 10\t"));
    dlg.Edit(CGuideLineDialog::IDC_X)->setText(QStringLiteral("0"));
    EXPECT_EQ(dlg.m_guides[7].x1, 0.0);
    dlg.Edit(CGuideLineDialog::IDC_W)->setText(QStringLiteral("12.5"));
    EXPECT_EQ(dlg.m_guides[7].x2, 12.5);

    // OK checks every guide in order and names the first bad one.
    dlg.m_guides = {{2, 10, 0, 10, 55}, {0, 0, 0, 91.0, 10}};
    EXPECT_TRUE(dlg.CheckGuides());
    // 0.1 mm past the edge is refused, and the message counts from 1, so index 2 is named as the
    // third.
    dlg.m_guides.push_back({0, 0, 0, 91.1, 10});
    EXPECT_FALSE(dlg.CheckGuides());
    EXPECT_EQ(CMessageBoxScript::History().back().text,
              QStringLiteral("ラベルからはみ出した補助線があります。( 3本目)"));
    // Both corners are the same point, so there is neither width nor height, and the message
    // speaks of the size instead of the edge.
    dlg.m_guides = {{2, 10, 10, 10, 10}};
    EXPECT_FALSE(dlg.CheckGuides());
    EXPECT_EQ(CMessageBoxScript::History().back().text,
              QStringLiteral("サイズが不正な補助線があります。( 1本目)"));
}

TEST_F(UserSheetEdit, GuideLinesOfTheGridLabelGoBackIntoTheBlock)
{
    Ed dlg;
    dlg.show();
    Type(dlg, Ed::kLabelW, "91");
    Type(dlg, Ed::kLabelH, "55");
    // Replaces the modal run of the guide dialog. It has to be set before OnGuideLines, which
    // opens the dialog and returns once this function has.
    dlg.m_runDialog = [](QDialog& d) {
        auto& guides = dynamic_cast<CGuideLineDialog&>(d);
        guides.show();
        // The dialog received the width just typed, not the 50 mm of a new sheet.
        EXPECT_EQ(guides.m_dWidth, 91.0);
        guides.Button(CGuideLineDialog::IDC_ADD)->click();
        // Changes the shape of the guide just added and keeps its corners, as the last check
        // shows.
        guides.ShapeList()->setCurrentIndex(1); // a straight line
        guides.Button(IDOK)->click();
        return guides.result();
    };
    dlg.OnGuideLines();
    const auto& decos = dlg.m_paper.m_Front.m_Blocks[0].m_Decos;
    // The accepted guide ends up in the grid block, whose labels share one set of guides.
    ASSERT_EQ(decos.size(), 1u);
    EXPECT_EQ(decos[0], (PaperDeco{kPaperShapeLine, 0, 0, 45.5, 27.5}));
}
