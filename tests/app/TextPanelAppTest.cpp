// In the running program: the text command shows the text panel; a user types a text, inserts
// it, goes on typing into it and makes it bold; undo takes back one change at a time.
#include "FrameTestSupport.h"

#include "sheets/CBitmapButtonEx.h"
#include "sheets/CTextSheet.h"
#include "sheets/CTextStylePage.h"
#include "sheets/CViewText.h"

#include "carddata/CTxFrameParts.h"
#include "model/CTxPage.h"
#include "platform/Cp932.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>

class TextPanelApp : public FrameFixture { };

TEST_F(TextPanelApp, TypeInsertEditAndUndoAText)
{
    Frame().resize(1024, 768);
    Frame().show();
    ASSERT_TRUE(Frame().QueryCommand(ID_PANEL_TEXT).m_bEnabled);
    Frame().OnCommand(ID_PANEL_TEXT);
    auto* panel = dynamic_cast<CViewText*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    const int before = page->GetPartsCount();

    panel->TextEdit()->setPlainText(QStringLiteral("山田"));
    ASSERT_TRUE(panel->InsertButton()->isEnabled());
    panel->InsertButton()->click();
    ASSERT_EQ(page->GetPartsCount(), before + 1);
    auto* frame = dynamic_cast<CTxFrameParts*>(page->GetPartsList().back());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_strOwnText, cp932::FromQString(QStringLiteral("山田")));
    EXPECT_GT(frame->GetPointsBox().Width(), 10.0);
    EXPECT_TRUE(Doc().IsModified());

    // Typing goes on into the inserted text, one undo step per change.
    panel->TextEdit()->setPlainText(QStringLiteral("山田太郎"));
    EXPECT_EQ(frame->m_strOwnText, cp932::FromQString(QStringLiteral("山田太郎")));
    panel->TextSheet()->StylePage()->Bold1()->click();
    EXPECT_EQ(frame->m_style.face1Style & 1, 1);

    Frame().OnCommand(ID_EDIT_UNDO);
    auto* restored = dynamic_cast<CTxFrameParts*>(page->GetPartsList().back());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->m_style.face1Style & 1, 0);
    EXPECT_EQ(restored->m_strOwnText, cp932::FromQString(QStringLiteral("山田太郎")));
    Frame().OnCommand(ID_EDIT_UNDO);
    restored = dynamic_cast<CTxFrameParts*>(page->GetPartsList().back());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->m_strOwnText, cp932::FromQString(QStringLiteral("山田")));

    // A given size larger than the box: the box grows to hold the text.
    page->Deselect(nullptr);
    page->Select(restored, 0);
    Doc().UpdateAllViews(nullptr, 3);
    ASSERT_EQ(panel->TextSheet()->EditedFrame(), restored);
    CTextStylePage* style = panel->TextSheet()->StylePage();
    style->ModeRadio(2)->click();
    style->OnSizeListChosen(17); // 48 pt
    EXPECT_EQ(restored->m_style.fontSize, 480);
    EXPECT_GE(restored->GetPointsBox().Height(), 480 * 254.0 / 720.0 - 1.0);
    // Back to automatic: the text is fitted again and the panel shows the size it got.
    style->ModeRadio(0)->click();
    EXPECT_EQ(style->SizeEdit()->text(), CTextStylePage::SizeText(restored->m_style.fontSize));
    EXPECT_FALSE(style->SizeEdit()->isEnabled());

    // The panel edits only parts of the restored page.
    for (CTxParts* p : panel->TextSheet()->EditedParts())
        EXPECT_EQ(std::count(page->GetPartsList().begin(), page->GetPartsList().end(), p), 1);
}
