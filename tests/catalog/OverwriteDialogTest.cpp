// The question asked when a copied design is already at the destination: its text names the
// file and the operation, and the choice and "以降すべて" come back to the caller.
#include "WindowInput.h"

#include "catalog/COverwriteDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

TEST(OverwriteDialog, AsksHowToOverwriteAndAnswersForTheRest)
{
    struct Case {
        const char* radio;
        const char* button;
        int answer, forAll;
    } cases[] = {{"1892", "ok", 0, 0}, {"1896", "all", 1, 1}, {"1896", "ok", 1, 0}};
    for (const Case& c : cases) {
        COverwriteDialog dialog;
        dialog.m_strLabel = QStringLiteral("保存");
        dialog.m_strFileName = QStringLiteral("a.DSF");
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("上書き方法"));
        EXPECT_EQ(dialog.Text()->text(),
                  QStringLiteral(
                      "デザイン「a.DSF」は保存先に既にあります。\n上書き方法を選択してください。"));
        auto* overwrite = dialog.findChild<QRadioButton*>(QStringLiteral("1892"));
        ASSERT_NE(overwrite, nullptr);
        EXPECT_TRUE(overwrite->isChecked()); // 上書きする first
        QApplication::processEvents();
        windowinput::Click(dialog.findChild<QRadioButton*>(QString::fromLatin1(c.radio)));
        windowinput::Click(dialog.findChild<QPushButton*>(QString::fromLatin1(c.button)));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_nAnswer, c.answer) << c.radio << c.button;
        EXPECT_EQ(dialog.m_bForAll, c.forAll) << c.radio << c.button;
    }
}
