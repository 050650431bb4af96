#include "model/PhoneBookQr.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

struct QrCase {
    const char* what;
    const char* name;
    const char* reading;
    const char* tel1;
    const char* tel2;
    const char* mail1;
    const char* mail2;
    const char* memo;
    const char* mecard; // expected, UTF-8
    const char* memory;
};

const QrCase kQrCases[] = {
    {"no telephone gives nothing", "山田 太郎", "ヤマダ", "", "", "a@b.jp", "", "memo", "", ""},
    {"telephone of separators only gives nothing", "山田", "", "(  - )", "－", "", "", "", "", ""},
    {"full example", "山田 太郎", "ヤマダ タロウ", "(03) 1234-5678", "", "a;b@x.jp", "", "",
     "MECARD:N:山田,太郎;SOUND:ﾔﾏﾀﾞ ﾀﾛｳ;TEL:0312345678;EMAIL:a\\;b@x.jp;;",
     "MEMORY:\r\nNAME1:山田 太郎\r\nNAME2:ﾔﾏﾀﾞ ﾀﾛｳ\r\nTEL1:0312345678\r\nMAIL1:a;b@x.jp\r\n"},
    {"full-width space becomes the comma; blanks trimmed", "  山田　太郎 ", "", " 03-1 ", "", "",
     "", "", "MECARD:N:山田,太郎;TEL:031;;", "MEMORY:\r\nNAME1:山田　太郎\r\nTEL1:031\r\n"},
    {"full-width digits, hash and star stay full-width", "", "", "０３－１２（３）＃＊", "#1*", "",
     "", "", "MECARD:TEL:０３１２３＃＊;TEL:#1*;;",
     "MEMORY:\r\nTEL1:０３１２３＃＊\r\nTEL2:#1*\r\n"},
    {"telephone cut to 24 bytes", "", "", "0123456789012345678901234567", "", "", "", "",
     "MECARD:TEL:012345678901234567890123;;", "MEMORY:\r\nTEL1:012345678901234567890123\r\n"},
    {"escapes in name and reading; memo as it is", "A:B,C\\", "x;y", "1", "2", "", "m2@x", "n;o",
     "MECARD:N:A\\:B\\,C\\\\;SOUND:x\\;y;TEL:1;TEL:2;EMAIL:m2@x;NOTE:n;o;;",
     "MEMORY:n;o\r\nNAME1:A:B,C\\\r\nNAME2:x\\;y\r\nTEL1:1\r\nTEL2:2\r\nMAIL2:m2@x\r\n"},
    {"reading with kanji keeps its single bytes only", "", "ヤマ田 ab", "1", "", "", "", "",
     "MECARD:SOUND:ﾔﾏ ab;TEL:1;;", "MEMORY:\r\nNAME2:ﾔﾏ ab\r\nTEL1:1\r\n"},
    {"reading cut to 10 bytes in the MEMORY form only", "", "ヤマダタロウイチロウ", "1", "", "", "",
     "", "MECARD:SOUND:ﾔﾏﾀﾞﾀﾛｳｲﾁﾛｳ;TEL:1;;", "MEMORY:\r\nNAME2:ﾔﾏﾀﾞﾀﾛｳｲﾁﾛ\r\nTEL1:1\r\n"},
    {"MEMORY name cut to 16 bytes; control bytes dropped", "寿限無寿限無五劫の擦り\t切れ", "", "1",
     "", "", "", "", "MECARD:N:寿限無寿限無五劫の擦り切れ;TEL:1;;",
     "MEMORY:\r\nNAME1:寿限無寿限無五劫\r\nTEL1:1\r\n"},
    {"MECARD name drops characters of lead bytes above 0xEA", "A纊B", "", "1", "", "", "", "",
     "MECARD:N:AB;TEL:1;;", "MEMORY:\r\nNAME1:A纊B\r\nTEL1:1\r\n"},
    {"two-byte characters vanish whole from e-mail addresses", "", "", "1", "", "aー b@x.jp", "",
     "", "MECARD:TEL:1;EMAIL:ab@x.jp;;", "MEMORY:\r\nTEL1:1\r\nMAIL1:ab@x.jp\r\n"},
};

TEST(PhoneBookQr, BuildsBothForms)
{
    for (const QrCase& c : kQrCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cp932::ToUtf8(BuildMecardText(S(c.name), S(c.reading), S(c.tel1), S(c.tel2),
                                                S(c.mail1), S(c.mail2), S(c.memo))),
                  c.mecard);
        EXPECT_EQ(cp932::ToUtf8(BuildMemoryText(S(c.name), S(c.reading), S(c.tel1), S(c.tel2),
                                                S(c.mail1), S(c.mail2), S(c.memo))),
                  c.memory);
    }
}

TEST(PhoneBookQr, MemoryMailCutTo60Bytes)
{
    const std::string mail(70, 'm');
    EXPECT_EQ(BuildMemoryText("", "", "1", "", mail, "", ""),
              "MEMORY:\r\nTEL1:1\r\nMAIL1:" + std::string(60, 'm') + "\r\n");
}

// A phone-book text shortened to a size is the text the builders make of the data cut: the memo
// first, then the e-mail addresses, the reading and the name from their ends, whole characters
// (an escaped one with its backslash), a field cut to nothing left out with its tag.
TEST(PhoneBookQr, ShortenedTextIsTheTextOfTheCutData)
{
    struct Case {
        const char* what;
        const char* text;
        std::size_t bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"long enough already", "MECARD:N:a;TEL:1;NOTE:xy;;", 99, "MECARD:N:a;TEL:1;NOTE:xy;;"},
        {"the memo is cut, the ending kept", "MECARD:N:a;TEL:1;NOTE:メモ;;", 26,
         "MECARD:N:a;TEL:1;NOTE:メ;;"},
        {"a character is never split", "MECARD:TEL:1;NOTE:メモ;;", 23, "MECARD:TEL:1;NOTE:メ;;"},
        {"the memo gone with its tag, then the e-mail cut", "MECARD:TEL:1;EMAIL:a\\;b;NOTE:m;;", 22,
         "MECARD:TEL:1;EMAIL:a;;"},
        {"an escaped character goes whole", "MECARD:TEL:1;EMAIL:a\\;b;;", 23,
         "MECARD:TEL:1;EMAIL:a;;"},
        {"the reading and the name last, the telephones never",
         "MECARD:N:山田;SOUND:ﾔﾏﾀﾞ;TEL:1;TEL:2;;", 10, "MECARD:TEL:1;TEL:2;;"},
        {"a memo with a semicolon of its own", "MECARD:TEL:1;NOTE:a;b;;", 21,
         "MECARD:TEL:1;NOTE:a;;"},
        {"MEMORY: the memo first, its line kept", "MEMORY:メモ\r\nTEL1:1\r\nMAIL1:ab\r\n", 26,
         "MEMORY:\r\nTEL1:1\r\nMAIL1:a\r\n"},
        {"MEMORY: a memo of two lines", "MEMORY:a\r\nb\r\nTEL1:1\r\n", 18,
         "MEMORY:a\r\nTEL1:1\r\n"},
        {"not a phone-book text: its leading part", "メモ;;", 3, "メ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cp932::ToUtf8(ShortenPhoneBookText(S(c.text), c.bytes)), c.expected);
    }
}

TEST(PhoneBookQr, StripLabelPrefix)
{
    struct Case {
        const char* value;
        int language;
        int kind;
        const char* expected;
    };
    const Case cases[] = {
        {"", 0, kLabelTel, ""},
        {"TEL-123", 0, kLabelTel, "-123"}, // "TEL" is listed before "TEL-"
        {"TEL:", 0, kLabelTel, "TEL:"},    // the word alone stays
        {"TEL:03-1234", 0, kLabelTel, "03-1234"},
        {"電話:03-1234", 0, kLabelTel, "03-1234"},
        {"Phone:123", 0, kLabelTel, "Phone:123"}, // English word, Japanese list
        {"Phone:123", 1, kLabelTel, "123"},
        {"(none)", 1, kLabelTel, "(none)"},
        {"（なし）", 0, kLabelTel, "（なし）"},
        {"携帯電話:090", 0, kLabelMobile, "電話:090"}, // "携帯" is listed first
        {"Mobile Phone 090", 1, kLabelMobile, " 090"},
        {"TEL:090", 0, kLabelMobile, "TEL:090"},
        {"メール:a@b", 0, kLabelMail, "a@b"},
        {"mail to x@y", 1, 7, "x@y"},                  // any other kind is the e-mail list
        {"E-mailE-mail:a", 1, kLabelMail, "E-mail:a"}, // one word only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string v = S(c.value);
        StripLabelPrefix(v, c.language, c.kind);
        EXPECT_EQ(cp932::ToUtf8(v), c.expected);
    }
}

} // namespace
