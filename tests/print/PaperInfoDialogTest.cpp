// The paper information dialog: its texts for papers of every layout, and the dialog as the
// paper dialog opens it.
#include "PaperFixtures.h"
#include "TestFolders.h"
#include "TestPictures.h"

#include "print/CPaperInfoDialog.h"
#include "print/CPaperSelectDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace paperfix;

namespace {

// Builds a paper with no blocks or labels, so a test that needs some adds them to m_Front itself.
// The expected texts below show how the unit is printed: 0 as "mm", 1 as "inch" and 2 as "×0.1mm".
CPaperInfo Paper(int unit, int sizeCode, double w, double h, int layout)
{
    CPaperInfo p;
    p.m_nUnit = unit;
    p.m_nSizeCode = sizeCode;
    p.m_dWidth = w;
    p.m_dHeight = h;
    p.m_nLayoutKind = layout;
    return p;
}

} // namespace

TEST(PaperInfoTexts, SizeAndOneLinePerBlockOrFreeLabel)
{
    struct Row {
        CPaperInfo paper;
        const char* size;
    };
    // The name comes from the size code and not from the dimensions: 100 × 148 is ﾌﾘｰ with code 0
    // but 葉書 with code 6. Code 11 is also shown as ﾌﾘｰ, like code 0.
    const Row sizes[] = {
        {Paper(2, 2, 2100, 2970, 0), "A4(2100.0×2970.0 ×0.1mm)"},
        {Paper(0, 0, 100, 148, 0), "ﾌﾘｰ(100.0×148.0mm)"},
        {Paper(1, 9, 8.5, 11, 0), "ﾚﾀｰ(8.5×11.0inch)"},
        {Paper(0, 6, 100, 148, 0), "葉書(100.0×148.0mm)"},
        {Paper(0, 10, 216, 356, 0), "ﾘｰｶﾞﾙ(216.0×356.0mm)"},
        {Paper(0, 11, 1, 2, 0), "ﾌﾘｰ(1.0×2.0mm)"},
    };
    for (const Row& r : sizes)
        EXPECT_EQ(cp932::ToUtf8(CPaperInfoDialog::FormatSize(r.paper)), r.size);

    // Two blocks of ten labels each: two lines, not twenty.
    CPaperInfo fixed = Paper(0, 2, 210, 297, kPaperLayoutFixed);
    for (int i = 0; i < 2; ++i) {
        CPaperFixedBlock b;
        b.m_dWidth = 91;
        b.m_dHeight = 55;
        b.m_HorzPos = {14, 105};
        b.m_VertPos = {11, 66, 121, 176, 231};
        fixed.m_Front.m_Blocks.push_back(b);
    }
    EXPECT_EQ(cp932::ToUtf8(CPaperInfoDialog::FormatLabels(fixed)),
              "ﾗﾍﾞﾙ1 : 91.0×55.0mm\r\nﾗﾍﾞﾙ2 : 91.0×55.0mm\r\n");

    CPaperInfo free = Paper(2, 2, 2100, 2970, kPaperLayoutFree);
    free.m_Front.m_Labels.resize(1);
    free.m_Front.m_Labels[0].m_dWidth = 1800;
    // 2500.25 is exact in binary, so this pins how a tie is rounded to one decimal: it must give
    // 2500.2, where rounding halves up would give 2500.3.
    free.m_Front.m_Labels[0].m_dHeight = 2500.25;
    EXPECT_EQ(cp932::ToUtf8(CPaperInfoDialog::FormatLabels(free)),
              "ﾗﾍﾞﾙ1 : 1800.0×2500.2 ×0.1mm\r\n");

    EXPECT_EQ(CPaperInfoDialog::FormatLabels(Paper(2, 2, 2100, 2970, kPaperLayoutNone)), "");
}

TEST(PaperInfoDialogWidgets, WithoutAPaperEveryFieldIsEmpty)
{
    CPaperInfoDialog dlg;
    dlg.show();
    for (int id : {1781, 1783, 1784, 1680, 1683, 1688}) {
        ASSERT_NE(dlg.Field(id), nullptr);
        EXPECT_TRUE(dlg.Field(id)->text().isEmpty());
        EXPECT_TRUE(dlg.Field(id)->isReadOnly());
    }
    EXPECT_TRUE(dlg.LabelsField()->toPlainText().isEmpty());
}

TEST(PaperInfoDialogWidgets, TheInformationButtonShowsTheChosenPaper)
{
    ScopedTestFolders folders;
    WriteVli(
        folders.UseProgramDir() + QStringLiteral("/QUORVI3.VLI"),
        File("ID = 5.0",
             Record("名刺", "ヒサゴ", "BM101S～104S") + Record("名刺", "汎用", "自由配置", 0)));
    CPaperSelectDialog dlg;
    ASSERT_EQ(dlg.LoadStandardFiles(), 1);
    dlg.resize(640, 480);
    dlg.show();
    // The paper is picked by the maker's text, so the test does not depend on how the dialog
    // orders its makers. If no row matched, the product check below stops the test.
    for (int i = 0; i < dlg.MakerList()->count(); ++i)
        if (dlg.MakerList()->item(i)->text() == QStringLiteral("汎用"))
            dlg.MakerList()->setCurrentRow(i);
    ASSERT_EQ(cp932::ToUtf8(dlg.GetSelectedPaper()->m_strProductName), "自由配置");

    QString maker, size, labels, product;
    // The click further down returns only when the information dialog closes, so the checks are
    // queued beforehand and run while that dialog is open. The texts are copied into locals to be
    // compared afterwards. A failing ASSERT in here leaves only the lambda, not the test.
    QTimer::singleShot(0, &dlg, [&] {
        auto* info = dlg.findChild<CPaperInfoDialog*>();
        ASSERT_NE(info, nullptr);
        maker = info->Field(CPaperInfoDialog::IDC_MAKER)->text();
        product = info->Field(CPaperInfoDialog::IDC_PRODUCT)->text();
        size = info->Field(CPaperInfoDialog::IDC_SIZE)->text();
        labels = info->LabelsField()->toPlainText();
        KeepPictureToLookAt(info, QStringLiteral("paper_info.png"));
        // Closes the information dialog, which lets the click that opened it return.
        info->findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    dlg.Button(CPaperSelectDialog::IDC_PAPER_INFO)->click();
    EXPECT_EQ(maker, QStringLiteral("汎用"));
    EXPECT_EQ(product, QStringLiteral("自由配置"));
    EXPECT_EQ(size, QStringLiteral("A4(2100.0×2970.0 ×0.1mm)"));
    // FormatLabels ends each line with CR LF, but the text read back from the field has no line
    // end after its single line.
    EXPECT_EQ(labels, QStringLiteral("ﾗﾍﾞﾙ1 : 1800.0×2500.0 ×0.1mm"));
    EXPECT_TRUE(dlg.isVisible()); // the paper dialog stays open
}
