// The input-method helper against a scripted back end, and the Qt back end's hints.
#include "FakeImeBackend.h"

#include "platform/CImeHelper.h"

#include <QLineEdit>
#include <gtest/gtest.h>

#include <map>

namespace {

class ImeHelper : public ::testing::Test {
protected:
    void SetUp() override { CImeHelper::SetBackend(&ime); }
    void TearDown() override
    {
        CImeHelper::SetBackend(nullptr);
        EXPECT_EQ(ime.outstanding, 0);
    }
    FakeIme ime;
    QWidget owner, field, other;
};

} // namespace

TEST_F(ImeHelper, ConversionBitsPerKind)
{
    constexpr DWORD N = IME_CMODE_NATIVE, K = IME_CMODE_KATAKANA, F = IME_CMODE_FULLSHAPE,
                    R = IME_CMODE_ROMAN;
    struct Case {
        DWORD from;
        int kind, full;
        DWORD to;
    } cases[] = {
        {0, 1, 1, N | K | F}, {N | K | R, 2, 1, N | F | R}, // katakana becomes hiragana
        {N | K | F, 0, 0, K},                               // only the native bit goes
        {R, 2, 0, N | R},     {N | F, 7, 1, F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CImeHelper::ComputeConversion(c.from, c.kind, c.full), c.to)
            << c.from << " kind " << c.kind;
}

TEST_F(ImeHelper, SwitchOpensTheClosedImeAndRestoreClosesIt)
{
    ime.contexts[&owner] = {0, IME_CMODE_ROMAN, 8};
    ime.contexts[&field] = {0, IME_CMODE_ROMAN, 8};
    CImeHelper helper(&owner, 1, 1);
    ASSERT_TRUE(helper.IsSaved());
    EXPECT_EQ(helper.SetConversionMode(2, 1, &field, 0), 1);
    EXPECT_EQ(ime.contexts[&field].open, 1);
    EXPECT_EQ(ime.contexts[&field].conversion,
              IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN);
    helper.RestoreState();
    EXPECT_FALSE(helper.IsSaved());
    EXPECT_EQ(ime.contexts[&owner].open, 0);
    EXPECT_EQ(ime.contexts[&owner].conversion, IME_CMODE_ROMAN);
    // Restoring again does nothing.
    ime.contexts[&owner].open = 1;
    helper.RestoreState();
    EXPECT_EQ(ime.contexts[&owner].open, 1);
}

TEST_F(ImeHelper, TheFirstSaveWinsAndAHelperWithoutAHandleSavesAtTheFirstSwitch)
{
    // The owner has no context yet: nothing saved at construction.
    ime.contexts[&field] = {1, IME_CMODE_KATAKANA | IME_CMODE_NATIVE, 0};
    ime.contexts[&other] = {1, 0, 0};
    auto helper = std::make_unique<CImeHelper>(&owner, 1, 1);
    EXPECT_FALSE(helper->IsSaved());
    helper->SetConversionMode(2, 1, &field, 0);
    ASSERT_TRUE(helper->IsSaved());
    EXPECT_EQ(helper->GetSavedConversion(), IME_CMODE_KATAKANA | IME_CMODE_NATIVE);
    helper->SetConversionMode(2, 1, &other, 0);
    EXPECT_EQ(helper->GetSavedConversion(), IME_CMODE_KATAKANA | IME_CMODE_NATIVE);
    // The mode already in place is not written again.
    const int calls = ime.setConversionCalls;
    EXPECT_EQ(helper->SetConversionMode(2, 1, &other, 0), 1);
    EXPECT_EQ(ime.setConversionCalls, calls);
    // The owner still has no context when it goes: the saved state is dropped.
    helper.reset();
    EXPECT_EQ(ime.contexts.count(&owner), 0u);
}

TEST_F(ImeHelper, AFailedSwitchKeepsTheSavedStateAndSetOpenSavesNothing)
{
    ime.contexts[&owner] = {1, IME_CMODE_NATIVE, 0};
    CImeHelper helper(&owner, 0, 1);
    EXPECT_EQ(helper.SetOpen(0), 0);
    EXPECT_EQ(ime.contexts[&owner].open, 0);
    helper.RestoreState(); // nothing saved: nothing reopened
    EXPECT_EQ(ime.contexts[&owner].open, 0);
    ime.failSet = true;
    EXPECT_EQ(helper.SetConversionMode(0, 0, nullptr, 0), 0);
    EXPECT_TRUE(helper.IsSaved());
    ime.failSet = false;
    helper.RestoreState();
    EXPECT_EQ(ime.contexts[&owner].open, 0); // as it was when saved
    EXPECT_EQ(helper.SaveState(), 1);
    EXPECT_EQ(helper.SaveState(), 0); // the first save wins
}

TEST(ImeQtBackend, ClosingAFieldMakesItLatinOnlyAndRestoringUndoesIt)
{
    CImeHelper::SetBackend(nullptr);
    QLineEdit edit;
    edit.winId(); // the field has its window now
    {
        CImeHelper helper(&edit, 1, 1);
        helper.SetOpen(0);
        EXPECT_TRUE(edit.inputMethodHints() & Qt::ImhLatinOnly);
        helper.RestoreState();
        EXPECT_FALSE(edit.inputMethodHints() & Qt::ImhLatinOnly);
        EXPECT_EQ(helper.SetConversionMode(0, 0, &edit, 0), 1);
        EXPECT_TRUE(edit.inputMethodHints() & Qt::ImhPreferLatin);
    }
    // The helper's end put the native mode back.
    EXPECT_FALSE(edit.inputMethodHints() & Qt::ImhPreferLatin);
}
