/*
 * Exercises text helpers that work on code page 932 bytes, where a character takes one byte or
 * two, together with the splitting and joining of separated lines. Literals are written in UTF-8
 * and converted on the way in, so comparisons are made on the bytes the helpers really handle.
 * Conversions and line handling are checked in both directions, with a round trip where the form
 * allows one.
 */
#include "SjisString.h"
#include "CsvLine.h"

#include "platform/Cp932.h"

#include <QString>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Inputs and expected values both have to pass through here. A raw literal would hold UTF-8 bytes,
// and lengths and cut positions would no longer fit.
std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

} // namespace

TEST(SjisString, CutsOnlyBetweenCharacters)
{
    struct Case {
        const char* text;
        std::size_t n;
        const char* expected;
        int result;
    };
    // n counts bytes, and the result is 1 when something was cut off. あいう takes six bytes, so a
    // limit of 5 would split the third character and leaves four bytes. Half-width kana take one
    // byte, so a limit of 2 keeps two of them.
    const Case cases[] = {
        {"あいう", 5, "あい", 1}, {"あいう", 6, "あいう", 0}, {"あいう", 4, "あい", 1},
        {"aあ", 2, "a", 1},       {"ｱｲｳ", 2, "ｱｲ", 1},        {"", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string s = S(c.text);
        EXPECT_EQ(SjisTruncate(s, c.n), c.result);
        EXPECT_EQ(s, S(c.expected));

        char dst[16];
        std::string src = S(c.text);
        // The returned pointer marks the first source byte that was not copied, so copying can go
        // on from there without losing or repeating a character.
        const char* rest = SjisCopyN(dst, src.c_str(), c.n);
        EXPECT_EQ(std::string(dst), S(c.expected));
        EXPECT_EQ(std::string(rest), src.substr(std::strlen(dst)));
    }
    // A lead byte without a valid trail byte counts as one byte.
    std::string odd = "\x82";
    EXPECT_EQ(SjisTruncate(odd, 0), 1);
    EXPECT_EQ(odd, "");

    std::string text = S("aあ");
    std::string ch;
    // The result points at the next character and is fed back in. At the end of the text it is
    // null, and null is accepted as input too.
    const char* p = SjisTakeChar(text.c_str(), ch);
    EXPECT_EQ(ch, "a");
    p = SjisTakeChar(p, ch);
    EXPECT_EQ(ch, S("あ"));
    EXPECT_EQ(SjisTakeChar(p, ch), nullptr);
    EXPECT_EQ(SjisTakeChar(nullptr, ch), nullptr);
}

TEST(SjisString, ConvertsBetweenWidths)
{
    struct Case {
        const char* in;
        const char* out;
        int result;
    };
    // The result is 1 when the whole text could be converted, not when something changed: 漢ガ still
    // gets its kana narrowed but answers 0 because of the kanji. A voiced kana becomes two bytes,
    // the base and its mark.
    const Case toHalf[] = {
        {"ガパＡ", "ｶﾞﾊﾟA", 1},
        {"漢ガ", "漢ｶﾞ", 0},
        {"ヴ　１２３－ー", "ｳﾞ 123-ｰ", 1},
        {"「テスト」。", "｢ﾃｽﾄ｣｡", 1},
        {"ひらがな", "ひらがな", 0},
        {"ヵ", "ヵ", 0},
    };
    for (const Case& c : toHalf) {
        SCOPED_TRACE(c.in);
        std::string s = S(c.in);
        EXPECT_EQ(SjisToHalfWidth(s), c.result);
        EXPECT_EQ(s, S(c.out));
    }
    // A base followed by a mark is joined where a combined kana exists, so ﾊﾟ gives パ while ﾏﾟ
    // stays two characters. Text that is already two bytes wide, and line breaks, pass through
    // without turning the result to 0.
    const Case toFull[] = {
        {"ｶﾞｳﾞﾊﾟ1", "ガヴパ１", 1}, {"ﾞ", "゛", 1},
        {"ｱﾞ", "ア゛", 1}, // ｱ has no voiced form: the mark stands alone
        {"ﾏﾟﾊﾟﾎﾞ", "マ゜パボ", 1},  {"a-b c~", "ａ－ｂ　ｃ～", 1},
        {"漢ｶ", "漢カ", 1},         {"a\tb\r\n", "ａｂ\r\n", 1}, // the tab is dropped
    };
    for (const Case& c : toFull) {
        SCOPED_TRACE(c.in);
        std::string s = S(c.in);
        EXPECT_EQ(SjisToFullWidth(s), c.result);
        EXPECT_EQ(s, S(c.out));
    }
    std::string raw = "\x80";
    EXPECT_EQ(SjisToFullWidth(raw), 0); // a byte without a full-width form is kept
    EXPECT_EQ(raw, "\x80");

    // The flag decides about the hyphen alone here: 0 leaves it as one byte, 1 widens it with the
    // digits.
    EXPECT_EQ(SjisToFullWidthEx(S("03-1234"), 0), S("０３-１２３４"));
    EXPECT_EQ(SjisToFullWidthEx(S("03-1234"), 1), S("０３－１２３４"));
}

TEST(SjisString, WidthTableRoundTripsAndAgreesWithUnicode)
{
    // Every single-byte character has a full-width form that converts back to it; the
    // full-width form is the compatibility counterpart of the character in Unicode, except for
    // the quotation marks, which become the typographic ones.
    for (int b = 0x20; b < 0xE0; ++b) {
        // Between these bounds lie the delete code and lead bytes of two-byte characters, not
        // printable single-byte ones. The loop stops before 0xE0, where lead bytes begin again.
        if (b >= 0x7F && b < 0xA1)
            continue;
        SCOPED_TRACE(b);
        const WORD full = SjisFullWidthOf(BYTE(b));
        ASSERT_NE(full, 0);
        EXPECT_EQ(SjisHalfWidthOf(full), b);
        const std::string half(1, char(b));
        // The lead byte sits in the high half of the WORD and must come first in the text.
        const std::string fullText{char(full >> 8), char(full & 0xFF)};
        const QString h = cp932::ToQString(half);
        const QString f = cp932::ToQString(fullText);
        // Compatibility normalisation narrows full-width Latin but widens half-width kana, so the
        // side that is normalised changes at 0xA1. Half-width marks would normalise to combining
        // ones, which is why they are listed apart.
        if (b == '"' || b == '\'')
            EXPECT_EQ(f, b == '"' ? QStringLiteral("\u201D") : QStringLiteral("\u2019"));
        else if (b == 0xDE || b == 0xDF) // the marks become the spacing marks
            EXPECT_EQ(f, b == 0xDE ? QStringLiteral("\u309B") : QStringLiteral("\u309C"));
        else if (b >= 0xA1)
            EXPECT_EQ(h.normalized(QString::NormalizationForm_KC), f);
        else
            EXPECT_EQ(f.normalized(QString::NormalizationForm_KC), h);
    }
    // Voiced and semi-voiced kana: full -> half -> full gives the same text.
    const char* kana = "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ";
    std::string s = S(kana);
    ASSERT_EQ(SjisToHalfWidth(s), 1);
    // One kana becomes a base byte and a mark byte, so the 26 characters give 52 bytes.
    EXPECT_EQ(s.size(), 2 * QString::fromUtf8(kana).size());
    ASSERT_EQ(SjisToFullWidth(s), 1);
    EXPECT_EQ(s, S(kana));
}

TEST(CsvLine, SplitsFields)
{
    struct Case {
        const char* name;
        std::string line;
        char sep;
        std::vector<std::string> fields;
    };
    const std::string longField(600, 'x');
    // A separator at the end adds no empty field, while one at the start does. The second byte of
    // 表 and ソ is 5C, the code of the backslash, and it must stay part of its character.
    const Case cases[] = {
        {"quotes", "a,\"b,\"\"c\"\"\",,d", ',', {"a", "b,\"c\"", "", "d"}},
        {"final separator", "a,b,", ',', {"a", "b"}},
        {"empty line", "", ',', {}},
        {"leading empty", ",a", ',', {"", "a"}},
        {"line break ends", "a,b\r\nc", ',', {"a", "b"}},
        {"text after the closing quote", "\"ab\"cd,e", ',', {"abcd", "e"}},
        {"unclosed quote", "\"ab,c", ',', {"ab,c"}},
        {"tabs", "a\tb c\t", '\t', {"a", "b c"}},
        {"two-byte characters", S("表,\"ソ\""), ',', {S("表"), S("ソ")}},
        {"long field", longField + ",z", ',', {longField, "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old entry shows that splitting replaces the contents of the vector instead of
        // appending.
        std::vector<std::string> fields = {"left over"};
        EXPECT_EQ(CsvSplitLine(fields, c.line, c.sep), int(c.fields.size()));
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(CsvLine, JoinsFieldsAndRoundTrips)
{
    struct Case {
        std::vector<std::string> fields;
        const char* sep;
        int quoteAll;
        std::string line;
    };
    const std::string longField(600, 'y');
    // Quotes depend on the separator in use, so a,b stays bare between tabs. An empty field gets
    // no quotes even when quoting is asked for throughout.
    const Case cases[] = {
        {{"a", "b,c", "x\"y"}, ",", 0, "a,\"b,c\",\"x\"\"y\""},
        {{"a", "", "b"}, ",", 1, "\"a\",,\"b\""},
        {{"a,b", "c"}, "\t", 0, "a,b\tc"},
        {{longField, "z"}, ",", 0, longField + ",z"},
    };
    for (const Case& c : cases) {
        std::string line;
        EXPECT_EQ(CsvJoinLine(c.fields, line, c.sep, c.quoteAll), c.line.size());
        EXPECT_EQ(line, c.line);
        std::vector<std::string> back;
        CsvSplitLine(back, line, c.sep[0]);
        // A last empty field leaves just a final separator, which the splitter ignores, so such a
        // line could not give back the same fields.
        if (!c.fields.empty() && !c.fields.back().empty()) {
            EXPECT_EQ(back, c.fields);
        }
    }
    EXPECT_EQ(DetectFieldSeparator(std::deque<std::string>{"a,b", "c"}), ",");
    // One tab in any of the lines outweighs the comma in the first.
    EXPECT_EQ(DetectFieldSeparator(std::vector<std::string>{"a,b", "c\td"}), "\t");
}
