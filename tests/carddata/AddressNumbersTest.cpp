// The block-number functions of addresses: splitting around the number, digit and dash
// rewriting, and texts where a single-byte character stands in front of the number or a byte
// pair straddles two characters.
#include "carddata/AddressNumbers.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

std::string U(const std::string& cp932Text)
{
    return cp932::ToUtf8(cp932Text);
}

struct SplitCase {
    const char* text;
    const char* before;
    const char* number;
    const char* after;
};

TEST(AddressNumbers, SplitAddressAroundTheBlockNumber)
{
    const SplitCase cases[] = {
        {"港区芝５－７－１ビル３階", "港区芝", "５－７－１", "ビル３階"},
        {"港区芝５－７－１", "港区芝", "５－７－１", ""},
        {"丸の内２丁目７番２号　ビル", "丸の内", "２丁目７番２号", "　ビル"},
        {"北１条西５丁目１０番地先", "北", "１", "条西５丁目１０番地先"}, // 条 is no address word
        {"札幌市中央区北３西４－１ビル", "札幌市中央区北", "３西４－１", "ビル"},
        {"一番町ＡＢＣ", "一番町ＡＢＣ", "", ""},
        {"港区芝5-7-1", "港区芝5-7-1", "", ""}, // ASCII digits are no block number
        {"", "", "", ""},
        // A single byte in front shifts nothing.
        {"a芝５－７ビル", "a芝", "５－７", "ビル"},
        // A single-byte tail ends the number.
        {"芝５－７ B", "芝", "５－７", " B"},
    };
    for (const auto& c : cases) {
        std::string before, number, after;
        SplitAddress(S(c.text), before, number, after);
        EXPECT_EQ(U(before), c.before) << c.text;
        EXPECT_EQ(U(number), c.number) << c.text;
        EXPECT_EQ(U(after), c.after) << c.text;
    }
}

TEST(AddressNumbers, SplitAtLineBreakSendsATrailingNumberAfterTheBreak)
{
    std::string before, number, after;
    SplitAddressAtLineBreak(S("港区芝\r\nビル５－７"), before, number, after);
    EXPECT_EQ(U(before), "港区芝\r\nビル");
    EXPECT_EQ(number, "");
    EXPECT_EQ(U(after), "５－７");
    // A number that ends before the text does stays the number.
    SplitAddressAtLineBreak(S("港区芝\r\nビル５－７階です"), before, number, after);
    EXPECT_EQ(U(number), "５－７階");
    // A break after the number leaves it where it is.
    SplitAddressAtLineBreak(S("港区芝５－７\r\n"), before, number, after);
    EXPECT_EQ(U(number), "５－７");
    EXPECT_EQ(after, "\r\n");
}

TEST(AddressNumbers, DigitAndDashRewriting)
{
    struct Case {
        const char* in;
        const char* kanji;
        const char* ascii;
        const char* dashes; // NormalizeDashes with "‐"
    } const cases[] = {
        {"５－７－１", "五－七－一", "5－7－1", "５‐７‐１"},
        {"ＡＢ－ＣＤ", "ＡＢ－ＣＤ", "ＡＢ－ＣＤ", "ＡＢ―ＣＤ"},
        {"十－五", "十－五", "十－五", "十‐五"},
        {"５ー７―１", "五ー七―一", "5ー7―1", "５‐７‐１"},
        {"５－－７", "五－－七", "5－－7", "５―‐７"},
        {"－５", "－五", "－5", "―５"},
        {"x１２", "x一二", "x12", "x１２"},
    };
    for (const auto& c : cases) {
        std::string k = S(c.in), a = S(c.in), d = S(c.in);
        DigitsToKanji(k);
        DigitsToAscii(a);
        NormalizeDashes(d, nullptr);
        EXPECT_EQ(U(k), c.kanji) << c.in;
        EXPECT_EQ(U(a), c.ascii) << c.in;
        EXPECT_EQ(U(d), c.dashes) << c.in;
    }
    std::string sep = S("１－２－３");
    NormalizeDashes(sep, S("の").c_str());
    EXPECT_EQ(U(sep), "１の２の３");
}

TEST(AddressNumbers, LongestRunAndLineBreaks)
{
    EXPECT_EQ(LongestDigitRun(S("１２－３４５")), 3);
    EXPECT_EQ(LongestDigitRun(S("東京")), 0);
    EXPECT_EQ(LongestDigitRun(S("a１b２３")), 2);
    std::string t = S("一\r\n二\r\n");
    RemoveLineBreaksFrom(t);
    EXPECT_EQ(U(t), "一二");
    std::string lone = "a\rb\nc";
    RemoveLineBreaksFrom(lone);
    EXPECT_EQ(lone, "a\rb\nc");
}

TEST(AddressNumbers, BlockNumberEnd)
{
    EXPECT_EQ(FindBlockNumberEnd(S("港区芝５－７－１ビル")), 16);
    EXPECT_EQ(FindBlockNumberEnd(S("港区芝５－７－１")), -1);
    EXPECT_EQ(FindBlockNumberEnd(S("ビル３Ｆです")), 8);
    // 号室 reads as 号 and then 室, which ends the number.
    EXPECT_EQ(FindBlockNumberEnd(S("１０２号室")), 8);
    EXPECT_EQ(FindBlockNumberEnd(S("東京")), -1);
}

// Byte pairs that straddle two characters look like full-width digits to a two-byte walk:
// "ﾓ" is one byte (0xD3) and "モ" ends in 0x82, so "モ" + "O" (0x4F) holds 0x82 0x4F = "０".
// None of them is taken for a digit, and no rewrite touches a byte inside a character.
TEST(AddressNumbers, TextsThatATwoByteWalkWouldMisread)
{
    const std::string straddle = S("モ") + "O";
    const std::string shifted = "x" + S("芝５－７");
    struct Case {
        std::string text;
        int firstDigit;
    } const cases[] = {
        {straddle, -1}, {"x" + straddle, -1},  {S("ｱ") + S("５"), 1},
        {shifted, 3},   {"12" + S("－３"), 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindFirstDigit(c.text), c.firstDigit) << U(c.text);
        std::string k = c.text, a = c.text, d = c.text;
        DigitsToKanji(k);
        DigitsToAscii(a);
        NormalizeDashes(d, nullptr);
        // Every result is still valid CP932 that round-trips unchanged.
        for (const std::string* s : {&k, &a, &d})
            EXPECT_EQ(cp932::FromUtf8(U(*s)), *s) << U(c.text);
        if (c.firstDigit < 0) {
            EXPECT_EQ(k, c.text);
            EXPECT_EQ(a, c.text);
        }
    }
    std::string before, number, after;
    SplitAddress(shifted, before, number, after);
    EXPECT_EQ(U(before), "x芝");
    EXPECT_EQ(U(number), "５－７");
    std::string t = "x" + S("芝５－７");
    DigitsToKanji(t);
    EXPECT_EQ(U(t), "x芝五－七");
}

} // namespace
