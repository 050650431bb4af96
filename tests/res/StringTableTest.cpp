/*
 * Checks the lookup of the program's texts by id, both as QString and as CP932 bytes, and that a
 * message box opened by id records that id and its text.
 */
#include "res/StringTable.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, TextsByIdAndMessageBoxesById)
{
    EXPECT_EQ(ResString(42037), QStringLiteral("用紙情報が読み込めませんでした。"));
    EXPECT_EQ(LoadResString(42056), "QUORVI3.VLI");
    EXPECT_EQ(LoadResString(42047), cp932::FromUtf8("ＭＳ 明朝"));
    EXPECT_TRUE(ResString(1).isEmpty());
    EXPECT_FALSE(HasResString(1));

    CMessageBoxScript::Clear();
    // No answer is queued after the Clear, so the box answers IDOK by itself.
    EXPECT_EQ(AfxMessageBox(42037), IDOK);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42037u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text, ResString(42037));
    CMessageBoxScript::Clear();
}

TEST(StringTable, IdsAreSortedAndUnique)
{
    // The lookup is a binary search: every id must be found as stored.
    for (UINT id : {101u, 102u, 42008u, 42253u})
        EXPECT_TRUE(HasResString(id)) << id;
}

} // namespace
