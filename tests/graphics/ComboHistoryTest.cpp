#include "ComboHistory.h"

#include "platform/Cp932.h"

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
    std::deque<std::string> first = {"a", cp932::FromUtf8("漢")};
    std::deque<std::string> second = {"b"};
    FillComboFromLists(&combo, first, &second);
    EXPECT_EQ(Items(combo), (QStringList{"a", QStringLiteral("漢"), "b"}));
    FillComboFromLists(&combo, first);
    EXPECT_EQ(combo.count(), 2);

    std::deque<std::string> history = {"y", "z"};
    combo.clear();
    combo.addItems({"y", "z"});
    AddComboHistory(&combo, "", history, 2);  // empty: nothing
    AddComboHistory(&combo, "y", history, 2); // already there: nothing
    EXPECT_EQ(history, (std::deque<std::string>{"y", "z"}));
    AddComboHistory(&combo, "x", history, 2); // new: at the head, the oldest dropped
    EXPECT_EQ(history, (std::deque<std::string>{"x", "y"}));
    EXPECT_EQ(Items(combo), (QStringList{"x", "y"}));
}
