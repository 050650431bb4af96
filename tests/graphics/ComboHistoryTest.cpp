#include "ComboHistory.h"

#include <gtest/gtest.h>

namespace {

QStringList Items(const QComboBox& c)
{
    QStringList l;
    for (int i = 0; i < c.count(); ++i)
        l << c.itemText(i);
    return l;
}

} // namespace

TEST(ComboHistory, FillsAndKeepsAHistory)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("old"));
    // Texts are kept as typed, characters Shift-JIS lacks too.
    std::deque<QString> first = {"a", QStringLiteral("漢𠮷😀")};
    std::deque<QString> second = {"b"};
    FillComboFromLists(&combo, first, &second);
    EXPECT_EQ(Items(combo), (QStringList{"a", QStringLiteral("漢𠮷😀"), "b"}));
    FillComboFromLists(&combo, first);
    EXPECT_EQ(combo.count(), 2);

    std::deque<QString> history = {"y", "z"};
    combo.clear();
    combo.addItems({"y", "z"});
    AddComboHistory(&combo, "", history, 2);  // empty: nothing
    AddComboHistory(&combo, "y", history, 2); // already there: nothing
    EXPECT_EQ(history, (std::deque<QString>{"y", "z"}));
    AddComboHistory(&combo, "x", history, 2); // new: at the head, the oldest dropped
    EXPECT_EQ(history, (std::deque<QString>{"x", "y"}));
    EXPECT_EQ(Items(combo), (QStringList{"x", "y"}));
}
