// The paper selection dialog, driven through its widgets on the offscreen platform.
#include "PaperFixtures.h"
#include "TestFolders.h"
#include "TestPictures.h"

#include "print/CPaperSearchDialog.h"
#include "print/CPaperSelectDialog.h"

#include <quorvi_paths.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace paperfix;

namespace {

// Clicks the paper dialog's search button; once the search dialog is open, fill sets its
// conditions and its search button is clicked (a dialog still open after that is cancelled).
void RunSearch(CPaperSelectDialog& dlg, const std::function<void(CPaperSearchDialog&)>& fill)
{
    QTimer::singleShot(0, &dlg, [&dlg, &fill] {
        auto* search = dlg.findChild<CPaperSearchDialog*>();
        if (!search) {
            ADD_FAILURE() << "no search dialog";
            return;
        }
        fill(*search);
        search->SearchButton()->click();
        if (search->isVisible())
            search->reject();
    });
    dlg.Button(CPaperSelectDialog::IDC_SEARCH)->click();
}

// Groups and makers of the fixture: the two papers a new card starts on, one paper of a single
// label, a paper listed under two groups, a tack-seal paper of two blocks, a free layout.
const std::string kMain = File(
    "ID = 5.0",
    Record("名刺", "ヒサゴ", "BM101S～104S") + Record("名刺", "ヒサゴ", "BM201", 2, 4, 1) +
        Record("名刺", "キヤノン", "KM-101") + Record("名刺", "汎用", "ハガキ1面", 1, 1) +
        Record("名刺", "汎用", "自由配置", 0) + Record("名刺,写真シール", "汎用", "両用シール") +
        "GroupName = タックシール\nCompanyName = 汎用\nProductName = TS\nSheetUse = x\n"
        "SheetSurfaces = 片面\nSheetType = 2,1,2,0\nSheetSize = 2100.000,2970.000\n"
        "Fixed = 0,500.000,300.000\nFixedHorzPos = 100.000, 700.000\n"
        "FixedVertPos = 100.000, 500.000, 900.000, 1300.000, 1700.000\n"
        "Fixed = 0,400.000,200.000\nFixedHorzPos = 100.000, 600.000, 1100.000\n"
        "FixedVertPos = 2000.000, 2250.000, 2500.000, 2750.000\n\n");

class PaperSelectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString program = folders.UseProgramDir();
        WriteVli(program + QStringLiteral("/QUORVI3.VLI"), kMain);
    }

    // A dialog loaded with the fixture, shown (not run modally).
    std::unique_ptr<CPaperSelectDialog> Open(int photoCard = 0)
    {
        auto dlg = std::make_unique<CPaperSelectDialog>();
        dlg->m_bPhotoCard = photoCard;
        EXPECT_EQ(dlg->LoadStandardFiles(), 1);
        dlg->resize(640, 480);
        dlg->show();
        return dlg;
    }

    static void Choose(QListWidget* list, const char* textUtf8)
    {
        const QString text = QString::fromUtf8(textUtf8);
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().startsWith(text)) {
                list->setCurrentRow(i);
                return;
            }
        }
        ADD_FAILURE() << "not listed: " << textUtf8;
    }

    static std::string Product(const CPaperSelectDialog& dlg)
    {
        const CPaperInfo* p = dlg.GetSelectedPaper();
        return p ? cp932::ToUtf8(p->m_strProductName) : std::string("(none)");
    }

    ScopedTestFolders folders;
};

} // namespace

TEST_F(PaperSelectDialogTest, OpensOnTheStartingPaperOfANewCard)
{
    for (int photo : {0, 1}) {
        auto dlg = Open(photo);
        EXPECT_EQ(dlg->GroupTab()->count(), 2);
        EXPECT_EQ(dlg->GroupTab()->tabText(0), QStringLiteral("名刺ラベル"));
        EXPECT_EQ(dlg->GroupTab()->currentIndex(), 0);
        EXPECT_EQ(dlg->CurrentMaker(), Sj(photo ? "キヤノン" : "ヒサゴ"));
        EXPECT_EQ(Product(*dlg), photo ? "KM-101" : "BM101S～104S");
        EXPECT_TRUE(dlg->Radio(CPaperSelectDialog::IDC_PORTRAIT)->isChecked());
        // Makers in the order of the file; the two-group paper is not listed under 名刺.
        ASSERT_EQ(dlg->MakerList()->count(), 3);
        EXPECT_EQ(dlg->MakerList()->item(2)->text(), QStringLiteral("汎用"));
        EXPECT_EQ(dlg->Groups(),
                  (std::vector<std::string>{Sj("名刺"), Sj("写真シール"), Sj("タックシール")}));
        EXPECT_TRUE(dlg->Button(CPaperSelectDialog::IDC_USER_SHEET)->isEnabled());
        EXPECT_TRUE(dlg->Button(CPaperSelectDialog::IDC_SEARCH)->isVisible());
        EXPECT_TRUE(dlg->Button(CPaperSelectDialog::IDC_PAPER_INFO)->isEnabled());
        EXPECT_FALSE(dlg->Button(CPaperSelectDialog::IDC_CLEAR_SEARCH)->isEnabled());
    }
}

TEST_F(PaperSelectDialogTest, ChooseByMakerAndProductThenOk)
{
    auto dlg = Open();
    Choose(dlg->MakerList(), "汎用");
    EXPECT_EQ(dlg->CurrentMaker(), Sj("汎用"));
    // Sorted product entries, each the product padded to 15 bytes and two blanks.
    ASSERT_EQ(dlg->ProductList()->count(), 2);
    EXPECT_EQ(dlg->ProductEntries()[0], Sj("ハガキ1面") + std::string(6, ' ') + "  ");
    Choose(dlg->ProductList(), "自由配置");
    EXPECT_EQ(Product(*dlg), "自由配置");
    // One design per card needs two labels or more, and no free layout.
    EXPECT_FALSE(dlg->Radio(CPaperSelectDialog::IDC_DESIGN_PER_CARD)->isEnabled());
    Choose(dlg->ProductList(), "ハガキ1面");
    EXPECT_FALSE(dlg->Radio(CPaperSelectDialog::IDC_SAME_DESIGN)->isEnabled());

    Choose(dlg->MakerList(), "ヒサゴ");
    Choose(dlg->ProductList(), "BM201"); // a landscape paper turns the orientation
    EXPECT_TRUE(dlg->Radio(CPaperSelectDialog::IDC_LANDSCAPE)->isChecked());
    EXPECT_TRUE(dlg->Radio(CPaperSelectDialog::IDC_DESIGN_PER_CARD)->isEnabled());
    dlg->Radio(CPaperSelectDialog::IDC_DESIGN_PER_CARD)->click();
    dlg->Radio(CPaperSelectDialog::IDC_SEVERAL_PERSONS)->click();
    dlg->Button(IDOK)->click();

    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(cp932::ToUtf8(dlg->m_Result.m_strProductName), "BM201");
    EXPECT_EQ(dlg->m_Result.GetLabelCount(), 8);
    EXPECT_EQ(dlg->m_bResultPortrait, 0);
    EXPECT_EQ(dlg->m_bResultSameDesign, 0);
    EXPECT_EQ(dlg->m_StartPaper.m_strProductName, dlg->m_Result.m_strProductName);
    EXPECT_EQ(dlg->m_bStartPortrait, 0);
    const CPaperSelectDialog::NewCardChoice choice = dlg->GetNewCardChoice();
    EXPECT_EQ(choice.paper.m_strProductName, dlg->m_Result.m_strProductName);
    EXPECT_EQ(choice.portrait, 0);
    EXPECT_EQ(choice.pagePerBlock, 0);
    EXPECT_EQ(choice.perLabel, 1);
    EXPECT_EQ(choice.personPerLabel, 1);

    // The last choice of the group is remembered, and the next dialog opens on it.
    EXPECT_EQ(CProfile::GetProfileString(QStringLiteral("Paper"), QStringLiteral("名刺_01")),
              Sj("ヒサゴ"));
    EXPECT_EQ(CProfile::GetProfileString(QStringLiteral("Paper"), QStringLiteral("名刺_02")),
              Sj("BM201"));
    EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("Paper"), QStringLiteral("名刺_03"), -1), 0);
    auto again = Open();
    again->GroupTab()->setCurrentIndex(1); // no user sheets: the lists stay as they were
    EXPECT_EQ(again->CurrentGroup(), Sj("名刺"));
    EXPECT_EQ(again->MakerList()->count(), 3);
    again->SelectGroup(Sj("タックシール"));
    again->SelectGroup(Sj("名刺")); // what the business-card tab does
    EXPECT_EQ(Product(*again), "BM201");
    EXPECT_TRUE(again->Radio(CPaperSelectDialog::IDC_LANDSCAPE)->isChecked());
}

TEST_F(PaperSelectDialogTest, CancelAndNothingChosen)
{
    auto dlg = Open();
    Choose(dlg->MakerList(), "汎用");
    dlg->Button(IDCANCEL)->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(dlg->m_Result.m_strProductName != Sj("ハガキ1面"));
    EXPECT_EQ(CProfile::GetProfileString(QStringLiteral("Paper"), QStringLiteral("名刺_01")), "");

    // A remembered maker without papers in the group: no product, OK stays open.
    CProfile::WriteProfileString(QStringLiteral("Paper"), QStringLiteral("名刺_01"),
                                 Sj("無い会社"));
    auto none = Open();
    none->SelectGroup(Sj("タックシール"));
    none->SelectGroup(Sj("名刺"));
    EXPECT_EQ(none->ProductList()->count(), 0);
    EXPECT_EQ(none->GetSelectedPaper(), nullptr);
    none->Button(IDOK)->click();
    EXPECT_TRUE(none->isVisible());
    EXPECT_NE(none->result(), QDialog::Accepted);
}

TEST_F(PaperSelectDialogTest, OpenCardAndGroupEntries)
{
    // The paper command of an open card: its paper, landscape, a design per card.
    CPaperInfo cardPaper;
    cardPaper.m_strCompanyName = Sj("キヤノン");
    cardPaper.m_strProductName = Sj("KM-101");
    auto dlg = std::make_unique<CPaperSelectDialog>();
    dlg->SetOpenCard(cardPaper, {0, 0, 1});
    dlg->m_bStartFromPaper = 1;
    dlg->m_bPersonsLocked = 1;
    ASSERT_EQ(dlg->LoadStandardFiles(), 1);
    dlg->show();
    EXPECT_EQ(Product(*dlg), "KM-101");
    EXPECT_TRUE(dlg->Radio(CPaperSelectDialog::IDC_LANDSCAPE)->isChecked());
    EXPECT_TRUE(dlg->Radio(CPaperSelectDialog::IDC_DESIGN_PER_CARD)->isChecked());
    EXPECT_TRUE(dlg->Radio(CPaperSelectDialog::IDC_SEVERAL_PERSONS)->isChecked());
    EXPECT_FALSE(dlg->Radio(CPaperSelectDialog::IDC_ONE_PERSON)->isEnabled());

    // Later papers take their own orientation only.
    Choose(dlg->MakerList(), "ヒサゴ");
    Choose(dlg->ProductList(), "BM101S");
    EXPECT_TRUE(dlg->Radio(CPaperSelectDialog::IDC_PORTRAIT)->isChecked());

    // A paper of two groups is found for either, but listed only under its whole field.
    dlg->SelectGroup(Sj("写真シール"));
    EXPECT_EQ(dlg->CurrentGroup(), Sj("名刺")); // no paper has exactly that group
    dlg->SelectGroup(Sj("名刺,写真シール"));
    EXPECT_EQ(Product(*dlg), "両用シール");

    // Tack seals list the blocks of a fixed layout.
    dlg->SelectGroup(Sj("タックシール"));
    ASSERT_EQ(dlg->ProductEntries().size(), 1u);
    EXPECT_EQ(dlg->ProductEntries()[0],
              "TS" + std::string(13, ' ') + "  2" + Sj("×") + "5, 3" + Sj("×") + "4");
    EXPECT_EQ(Product(*dlg), "TS");
}

TEST_F(PaperSelectDialogTest, PreviewFollowsTheOrientation)
{
    auto dlg = Open();
    // The bounding box of the dark pixels inside the white frame: the sheet outline.
    auto sheetBox = [](const QImage& img) {
        QRect box;
        for (int y = 6; y < img.height() - 6; ++y)
            for (int x = 6; x < img.width() - 6; ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QImage portrait = dlg->RenderPreview(QSize(200, 200));
    EXPECT_EQ(portrait.pixel(3, 3), qRgb(255, 255, 255));
    const QRect p = sheetBox(portrait);
    EXPECT_GT(p.height(), p.width() * 13 / 10); // A4 upright

    dlg->Radio(CPaperSelectDialog::IDC_LANDSCAPE)->click();
    const QRect l = sheetBox(dlg->RenderPreview(QSize(200, 200)));
    EXPECT_GT(l.width(), l.height() * 13 / 10);
    EXPECT_FALSE(dlg->PreviewFrame()->pixmap().isNull());
}

TEST(PaperSelectCatalogue, EveryGroupAndMakerListsAndEveryPaperPreviews)
{
    ScopedTestFolders folders;
    CProgramFolder::SetProgramDir(QStringLiteral(QUORVI_DATA_DIR));
    CPaperSelectDialog dlg;
    ASSERT_EQ(dlg.LoadStandardFiles(), 1);
    dlg.show();
    std::set<const CPaperInfo*> reached;
    const std::vector<std::string> groups = dlg.Groups();
    for (const std::string& group : groups) {
        // What a user does: the search button, the group typed into the search dialog.
        RunSearch(dlg, [&group](CPaperSearchDialog& search) {
            search.Combo(CPaperSearchDialog::IDC_GROUP)->setEditText(cp932::ToQString(group));
        });
        ASSERT_EQ(dlg.CurrentGroup(), group);
        ASSERT_GT(dlg.MakerList()->count(), 0) << cp932::ToUtf8(group);
        for (int m = 0; m < dlg.MakerList()->count(); ++m) {
            dlg.MakerList()->setCurrentRow(m);
            ASSERT_GT(dlg.ProductList()->count(), 0);
            for (int i = 0; i < dlg.ProductList()->count(); ++i) {
                dlg.ProductList()->setCurrentRow(i);
                const CPaperInfo* paper = dlg.GetSelectedPaper();
                ASSERT_NE(paper, nullptr) << dlg.ProductList()->item(i)->text().toStdString();
                reached.insert(paper);
                const QImage img = dlg.RenderPreview(QSize(90, 120));
                int dark = 0;
                for (int y = 6; y < img.height() - 6; ++y)
                    for (int x = 6; x < img.width() - 6; ++x)
                        dark += qGray(img.pixel(x, y)) < 128;
                EXPECT_GT(dark, 100) << cp932::ToUtf8(paper->m_strProductName);
            }
        }
    }
    EXPECT_EQ(reached.size(), dlg.Papers().size());

    // Clearing the search brings back every group; the user-sheet tab shows the default sheets.
    ASSERT_TRUE(dlg.Button(CPaperSelectDialog::IDC_CLEAR_SEARCH)->isEnabled());
    dlg.Button(CPaperSelectDialog::IDC_CLEAR_SEARCH)->click();
    EXPECT_EQ(dlg.Groups(), groups);
    dlg.GroupTab()->setCurrentIndex(1);
    EXPECT_EQ(dlg.CurrentGroup(), Sj("ﾕｰｻﾞｰｼｰﾄ"));
    EXPECT_GT(dlg.ProductList()->count(), 0);
    EXPECT_NE(dlg.GetSelectedPaper(), nullptr);
}

TEST(PaperSelectCatalogue, ListsShowTheirEntriesWholeAndHeadingsNameTheirLists)
{
    ScopedTestFolders folders;
    CProgramFolder::SetProgramDir(QStringLiteral(QUORVI_DATA_DIR));
    CPaperSelectDialog dlg;
    ASSERT_EQ(dlg.LoadStandardFiles(), 1);
    dlg.show();
    // Every entry of every group and maker fits the width its list has at the dialog's size.
    auto expectWhole = [](QListWidget* list) {
        const QFontMetrics metrics(list->font());
        const int room = list->viewport()->width();
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->item(i)->text();
            EXPECT_LE(metrics.horizontalAdvance(text.trimmed()), room - 4) << text.toStdString();
        }
    };
    for (const std::string& group : dlg.Groups()) {
        dlg.SelectGroup(group);
        for (int m = 0; m < dlg.MakerList()->count(); ++m) {
            dlg.MakerList()->setCurrentRow(m);
            dlg.adjustSize();
            QCoreApplication::processEvents();
            expectWhole(dlg.MakerList());
            expectWhole(dlg.ProductList());
        }
    }
    // The headings give the lists' mnemonics; no "&" is shown.
    int headings = 0;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('&')))
            continue;
        ++headings;
        EXPECT_TRUE(label->buddy() == dlg.MakerList() || label->buddy() == dlg.ProductList())
            << label->text().toStdString();
    }
    EXPECT_EQ(headings, 2);

    if (!FolderToLookAt().isEmpty()) {
        dlg.SelectGroup(Sj("名刺"));
        dlg.MakerList()->setCurrentRow(dlg.MakerList()->count() - 1);
        dlg.adjustSize();
        KeepPictureToLookAt(&dlg, QStringLiteral("paper_dialog.png"));
    }
}
