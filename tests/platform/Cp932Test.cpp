#include "platform/Cp932.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
    const char* cp932;
    const char* utf8;
};

TEST(Cp932, ConvertsBothWays)
{
    const RoundTrip cases[] = {
        {"ABC 123", "ABC 123"},
        {"\x82\xa0\x82\xa2", "あい"},                   // hiragana
        {"\x96\xbc\x8e\x68", "名刺"},                   // kanji
        {"\xb6\xde", "ｶﾞ"},                             // half-width katakana, voiced mark apart
        {"\x87\x40", "①"},                              // vendor row (NEC special characters)
        {"\xfa\x40", "ⅰ"},                              // vendor row (IBM extensions)
        {"\x81\x5f", "＼"},                             // full-width backslash
        {"C:\\FILE\\\x95\x5c.bmp", "C:\\FILE\\表.bmp"}, // 0x5C as trail byte stays in the kanji
        {"\x81\x60", "～"},                             // wave dash as code page 932 has it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932::ToUtf8(c.cp932), c.utf8) << c.utf8;
        EXPECT_EQ(cp932::FromUtf8(c.utf8), c.cp932) << c.utf8;
    }
}

TEST(Cp932, BadBytesGiveReplacementNotCrash)
{
    // 0x85 0x40 is an unassigned pair; a lead byte at the end has no trail; 0xFD-0xFF are unused.
    EXPECT_EQ(cp932::ToQString("a\x85\x40z"), QString::fromUtf8("a\uFFFDz"));
    EXPECT_EQ(cp932::ToQString("ab\x82"), QString::fromUtf8("ab\uFFFD"));
    EXPECT_EQ(cp932::ToQString(std::string("\xfd\xfe\xff", 3)).size(), 3);
    EXPECT_EQ(cp932::ToQString(std::string("\0x", 2)), QString(QChar(0)) + QLatin1Char('x'));
}

TEST(Cp932, UnencodableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(cp932::FromUtf8("a😀b"), "a?b");
    EXPECT_EQ(cp932::FromUtf8("한"), "?");
    EXPECT_FALSE(cp932::CanEncode(QString::fromUtf8("名刺😀")));
    EXPECT_TRUE(cp932::CanEncode(QString::fromUtf8("名刺ｶﾞ①")));
    // Which they are: each once, whole (a pair of surrogates is one), in order.
    EXPECT_EQ(cp932::Unencodable(QString::fromUtf8("𠮷野家😀 한글😀")),
              QStringList({QString::fromUtf8("𠮷"), QString::fromUtf8("😀"), QString::fromUtf8("한"),
                           QString::fromUtf8("글")}));
    EXPECT_TRUE(cp932::Unencodable(QString::fromUtf8("名刺ｶﾞ① abc")).isEmpty());
}

TEST(Cp932, NamesTheCharactersAConversionCannotKeep)
{
    // 𠮷 (a surrogate pair) and 😀 are not in CP932; ① and 髙 are (vendor rows).
    std::vector<cp932::Unkept> lost;
    EXPECT_EQ(cp932::FromQString(QString::fromUtf8("𠮷野家①😀髙"), &lost),
              cp932::FromUtf8("?野家①?髙"));
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].offset, 0u);
    EXPECT_EQ(lost[0].character, QString::fromUtf8("𠮷"));
    EXPECT_EQ(lost[1].offset, 7u);
    EXPECT_EQ(lost[1].character, QString::fromUtf8("😀"));

    EXPECT_EQ(cp932::Unencodable(QString::fromUtf8("😀a😀한")),
              QStringList({QString::fromUtf8("😀"), QString::fromUtf8("한")}));
    EXPECT_TRUE(cp932::Unencodable(QString::fromUtf8("名刺ｶﾞ①髙?")).isEmpty())
        << "a typed '?' is kept";
    // A high surrogate without its pair is lost alone; the character after it is kept.
    const QString lone = QString(QChar(0xD842)) + QLatin1Char('a');
    EXPECT_EQ(cp932::FromQString(lone), "?a");
    EXPECT_EQ(cp932::Unencodable(lone), QStringList{QString(QChar(0xD842))});
}

TEST(Cp932, LeadBytesAndCharacterLengths)
{
    for (int b = 0; b < 256; ++b) {
        bool lead = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
        EXPECT_EQ(cp932::IsLeadByte(static_cast<unsigned char>(b)), lead) << b;
    }
    const std::string s = "a\x96\xbc\xb6\x82";
    EXPECT_EQ(cp932::CharLength(s, 0), 1u);
    EXPECT_EQ(cp932::CharLength(s, 1), 2u);
    EXPECT_EQ(cp932::CharLength(s, 3), 1u); // half-width kana is one byte
    EXPECT_EQ(cp932::CharLength(s, 4), 1u); // lead byte at the end
}

} // namespace
