// The checks a text passes before it is drawn as a code, and the frames' acceptance rule.
#include "carddata/CBarcodeCheckSub.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace {

struct Accept {
    int symbology;
    std::string text;
    int markers;
    int ok;
    std::string accepted;
};

} // namespace

TEST(BarcodeCheck, AcceptanceRulePerSymbology)
{
    const std::string halfKana = "\xB1";  // ｱ
    const std::string kanji = "\x8A\xBF"; // 漢
    const std::vector<Accept> cases = {
        {1, "4901234567894", 0, 1, "490123456789"}, // 13 digits: the typed check digit is cut
        {1, "490123456789", 0, 1, "490123456789"},
        {1, "49012345678941", 0, 0, ""},   // 14 digits
        {1, "49012345678X", 0, 0, ""},     // a letter
        {1, "4901234567", 0, 0, ""},       // too short
        {0, " 1234567 ", 0, 1, "1234567"}, // trimmed
        {0, "12345670", 0, 1, "1234567"},
        {4, "012345678905", 0, 1, "01234567890"},
        {4, "0123456789", 0, 0, ""},
        {5, "1234565", 0, 1, "123456"},
        {5, "12345", 0, 0, ""},
        {2, "ABC-12 $", 0, 1, "ABC-12 $"},
        {2, " ABC", 0, 1, " ABC"}, // CODE 39 is not trimmed
        {2, "abc", 0, 0, ""},      // lower case
        {2, std::string(32, 'A'), 0, 1, std::string(32, 'A')},
        {2, std::string(33, 'A'), 0, 0, ""},
        {3,
         "Ab\xDB"
         "c\xDB",
         2, 1,
         "Ab\xDB"
         "c\xDB"},
        {3,
         "Ab\xDB"
         "c\xDB",
         1, 0, ""}, // marker count must match
        {3, "Ab" + kanji, 0, 0, ""},
        {6, "A123B", 0, 1, "A123B"},
        {6, "a1:2/3.4+5-6$d", 0, 1, "a1:2/3.4+5-6$d"},
        {6, "A1231", 0, 0, ""}, // stop is a digit
        {6, "A1" + kanji + "B", 0, 0, ""},
        {7, " 12345 ", 0, 1, "12345"},
        {7, "12a45", 0, 0, ""},
        {7, "", 0, 0, ""}, // empty text fails every symbology
        {100, "Quorvi " + kanji, 0, 1, "Quorvi " + kanji},
        {100, "\xED\x40", 0, 0, ""}, // NEC-selected row beyond JIS X 0208
        {100, "\x81\x3F", 0, 0, ""},
        {100, "\xEA\xA5", 0, 0, ""},
        {100, "\xEA\xA4", 0, 1, "\xEA\xA4"},
        {100, halfKana, 0, 1, halfKana},
        {8, "123", 0, 0, ""}, // no such symbology
    };
    CBarcodeCheckSub check;
    for (const Accept& c : cases) {
        SCOPED_TRACE(std::to_string(c.symbology) + " '" + c.text + "'");
        std::string accepted = "untouched";
        EXPECT_EQ(check.AcceptBarcodeText(c.symbology, c.text, c.markers, &accepted), c.ok);
        EXPECT_EQ(accepted, c.ok ? c.accepted : "untouched");
    }
}

TEST(BarcodeCheck, CustomerBarcodeRule)
{
    const struct {
        std::string text;
        int ok;
        std::string trimmed;
    } cases[] = {
        {"1234567", 1, "1234567"},
        {" 1234567-12 ", 1, "1234567-12"},
        {"12345671-3-2-503LB", 1, "12345671-3-2-503LB"},
        {"1234567\xB1", 0, "1234567\xB1"}, // half-width katakana after the postal code
        {"123456", 0, "123456"},
        {"123456a", 0, "123456a"},
        {"1234567ab", 0, "1234567ab"},
    };
    CBarcodeCheckSub check;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string trimmed;
        EXPECT_EQ(check.AcceptCustomerBarText(c.text, &trimmed), c.ok);
        EXPECT_EQ(trimmed, c.trimmed);
    }
}

TEST(BarcodeCheck, Nw7ReportsItsMessagesOnlyWhenAsked)
{
    CMessageBoxScript::Clear();
    CBarcodeCheckSub check;
    EXPECT_EQ(check.IsNw7Text("A1231", 0), 0);
    EXPECT_EQ(check.IsNw7Text("A1\x8A\xBF"
                              "B",
                              0),
              0);
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    EXPECT_EQ(check.IsNw7Text("A1231", 1), 0);
    EXPECT_EQ(check.IsNw7Text("A1\x8A\xBF"
                              "B",
                              1),
              0);
    EXPECT_EQ(check.IsNw7Text("A1;2B", 1), 0);
    ASSERT_EQ(CMessageBoxScript::History().size(), 3u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42013u);
    EXPECT_EQ(CMessageBoxScript::History()[1].id, 42012u);
    EXPECT_EQ(CMessageBoxScript::History()[2].id, 42012u);
    EXPECT_EQ(check.IsNw7Text("", 1), 1);
    EXPECT_EQ(check.IsNw7Text("1", 1), 0); // a one-byte text is tested as start and stop
}
