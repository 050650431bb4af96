/*
 * Checks that message boxes take queued answers first, then fall back to a default chosen by
 * button type, with both kinds logged.
 */
#include "platform/MessageBox.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, ScriptedAnswersComeFirstThenHeadlessDefaults)
{
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDYES);
    EXPECT_EQ(AfxMessageBox("質問", MB_YESNO), IDYES);
    // The single queued IDYES is already consumed, so the same question now gets its default.
    EXPECT_EQ(AfxMessageBox("質問", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox(cp932::FromUtf8("エラー")), IDOK);
    EXPECT_EQ(AfxMessageBox(QStringLiteral("x"), MB_YESNOCANCEL), IDCANCEL);

    const auto& shown = CMessageBoxScript::History();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, QStringLiteral("質問"));
    EXPECT_EQ(shown[0].answer, IDYES);
    EXPECT_EQ(shown[2].text, QStringLiteral("エラー"));
    EXPECT_EQ(shown[2].type, MB_OK);
    EXPECT_EQ(CMessageBoxScript::PendingAnswers(), 0);
    // The script outlives this test, so its state is emptied for later ones.
    CMessageBoxScript::Clear();
}

} // namespace
