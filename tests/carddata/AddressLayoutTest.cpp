// Address fields of flow-in frames: the lines and block numbers the layout makes of an address
// for horizontal and vertical writing with each option, the tokens, and the boxes of upright
// digit runs in a vertical column.
#include "BarcodeTestUtil.h"
#include "TestPictures.h"

#include "carddata/CTxFrameParts.h"
#include "platform/Cp932.h"

#include <QImage>
#include <gtest/gtest.h>

using barcodetest::Canvas;

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += (out.empty() ? "" : "|") + cp932::ToUtf8(l);
    return out;
}

enum Option {
    kVertical = 1,
    kKanji = 2,
    kKanji2 = 4,
    kVerticalOnly = 8,
    kSeparator = 16,
    kUpright = 32
};

} // namespace

TEST(AddressLayout, LinesAndBlockNumbers)
{
    const struct {
        const char* text;
        int options;
        int line; // 0 address 1, 1 address 2
        const char* lines;
    } cases[] = {
        {"東京都千代田区１－２－３", kVertical | kKanji, 0, "東京都千代田区一‐二‐三"},
        {"東京都千代田区１－２－３", kVertical | kKanji | kSeparator, 0,
         "東京都千代田区一の二の三"},
        {"１２－３４", kVertical | kUpright, 0, "12－34"},
        {"港区１２３４５－６", kVertical | kUpright, 0, "港区１２３４５‐６"}, // five digits stay
        {"港区芝５－７－１ビル３階", kVertical | kUpright, 0, "港区芝５‐７‐１ビル３階"},
        {"港区芝１２－３ビル４５階", kVertical | kUpright, 0, "港区芝12－3ビル45階"},
        {"港区１－２", kKanji | kVerticalOnly, 0, "港区１‐２"}, // horizontal: digits stay
        {"港区１－２", kVertical | kKanji | kVerticalOnly, 0, "港区一‐二"},
        {"港区１－２", 0, 0, "港区１‐２"},
        {"港区１－２", kVertical | kKanji2, 0, "港区１‐２"}, // the other line's option
        {"港区１－２", kVertical | kKanji2, 1, "港区一‐二"},
        {"港区芝５－７\r\nＡビル\r\n３階", kKanji, 0, "港区芝五‐七|Ａビル三階"},
        {"\r\n  \r\n港区芝５\r\nビル", 0, 0, "港区芝５|ビル"}, // empty leading lines
        {"ﾐﾅﾄｸ1-2", 0, 0, "ミナトク1-2"},                      // ASCII digits: head only
        {"", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CTxFrameParts f(DRect{0, 0, 200, 800});
        f.m_style.horizontal = c.options & kVertical ? 0 : 1;
        f.m_style.kanjiDigits = c.options & kKanji ? 1 : 0;
        f.m_style.kanjiDigits2 = c.options & kKanji2 ? 1 : 0;
        f.m_style.kanjiVerticalOnly = c.options & kVerticalOnly ? 1 : 0;
        f.m_style.useSeparatorWord = c.options & kSeparator ? 1 : 0;
        f.m_style.blockNumbersUpright = c.options & kUpright ? 1 : 0;
        std::vector<std::string> lines;
        f.ProcessAddressText(S(c.text), lines, c.line);
        EXPECT_EQ(Joined(lines), c.lines);
    }
}

TEST(AddressLayout, Tokens)
{
    const std::string text = S("芝") + "12ab" + S("－") + "3";
    std::vector<std::pair<std::string, int>> got;
    std::string token;
    int run = -1;
    for (const char* p = text.c_str(); (p = CTxFrameParts::TakeToken(p, token, &run));)
        got.emplace_back(token, run);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::make_pair(S("芝"), 0));
    EXPECT_EQ(got[1], std::make_pair(std::string("12ab"), 1));
    EXPECT_EQ(got[2], std::make_pair(S("－"), 0));
    EXPECT_EQ(got[3], std::make_pair(std::string("3"), 1));
    EXPECT_EQ(CTxFrameParts::CountTokens(""), 0);
    EXPECT_EQ(CTxFrameParts::CountListTokens({text, S("ビル")}), 6);
    // A lead byte at the end belongs to the run.
    EXPECT_EQ(CTxFrameParts::CountTokens(std::string("ab\x82")), 1);
}

// A vertical address with upright block numbers: each run of digits stands in the column one
// character wide, below the character before it; the second line stands left of the first.
TEST(AddressLayout, UprightRunsInAVerticalColumn)
{
    Canvas c(300, 1200, 40.0);
    CTxFrameParts f(DRect{0, 0, 300, 1200});
    f.m_style.horizontal = 0;
    f.m_style.halfToFull = 1;
    f.m_style.blockNumbersUpright = 1;
    f.m_style.face1Style = 4;
    const std::string text = S("港区芝１２－３４\r\nビル２３階");
    ASSERT_EQ(f.LayoutAddress(&c.dc, 0, text), 1);
    const auto cache = f.GetLayoutCache(&c.dc);
    // 港 区 芝 12 － 34 | ビ ル 23 階
    ASSERT_EQ(cache.size(), 10u);
    const double h = f.m_layout.charHeight;
    const DRect& run = cache[3];
    EXPECT_NEAR(run.Width(), h, h * 0.15);             // squeezed into one character
    EXPECT_GT(run.top, cache[2].top);                  // below 芝
    EXPECT_LT(run.left, cache[2].left);                // an upright box left of the reference
    EXPECT_LT(cache[6].left, cache[0].left - h * 0.9); // the second line: one column left
    EXPECT_NEAR(cache[6].top, cache[0].top, 1.0);
    f.FreeLayoutCache(&c.dc);
    f.DrawAddress(&c.dc, 0, text);
    KeepPictureToLookAt(c.image, QStringLiteral("address_upright.png"));
    EXPECT_TRUE(f.GetLayoutCache(&c.dc).empty()); // freed after drawing
}

TEST(AddressLayout, WithoutTheHalfToFullOptionAnAddressIsOrdinaryText)
{
    Canvas a(800, 150), b(800, 150);
    CTxFrameParts f(DRect{0, 0, 800, 150});
    f.m_strOwnText = S("港区芝５－７－１");
    f.DrawAddress(&a.dc, 0, f.m_strOwnText);
    f.DrawPlainText(&b.dc, f.m_strOwnText);
    EXPECT_EQ(a.image, b.image);
}
