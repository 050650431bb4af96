#include "SjisString.h"

#include "platform/Cp932.h"

#include <array>
#include <cstring>

namespace {

// Full-width forms of the single-byte characters 0x20-0x7E (ASCII).
constexpr WORD kAsciiFull[0x7F - 0x20] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, //   ! " # $ % & '
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, // ( ) * + , - . /
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, // 0 1 2 3 4 5 6 7
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, // 8 9 : ; < = > ?
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, // @ A B C D E F G
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, // H I J K L M N O
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, // P Q R S T U V W
    0x8277, 0x8278, 0x8279, 0x816D, 0x815F, 0x816E, 0x814F, 0x8151, // X Y Z [ \ ] ^ _
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, // ` a b c d e f g
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, // h i j k l m n o
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, // p q r s t u v w
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,         // x y z { | } ~
};

// Full-width forms of the half-width katakana 0xA1-0xDF, with the marks each may take:
// V = a voiced form at code + 1, S = a semi-voiced form at code + 2.
enum : BYTE { N = 0, V = 1, S = 2 };
struct KanaEntry {
    WORD full;
    BYTE marks;
};
constexpr KanaEntry kKanaFull[0xE0 - 0xA1] = {
    {0x8142, N},     {0x8175, N},     {0x8176, N},     {0x8141, N},     {0x8145, N}, // ｡ ｢ ｣ ､ ･
    {0x8392, N},     {0x8340, N},     {0x8342, N},     {0x8344, N},     {0x8346, N}, // ｦ ｧ ｨ ｩ ｪ
    {0x8348, N},     {0x8383, N},     {0x8385, N},     {0x8387, N},     {0x8362, N}, // ｫ ｬ ｭ ｮ ｯ
    {0x815B, N},     {0x8341, N},     {0x8343, N},     {0x8345, N},     {0x8347, N}, // ｰ ｱ ｲ ｳ ｴ
    {0x8349, N},     {0x834A, V},     {0x834C, V},     {0x834E, V},     {0x8350, V}, // ｵ ｶ ｷ ｸ ｹ
    {0x8352, V},     {0x8354, V},     {0x8356, V},     {0x8358, V},     {0x835A, V}, // ｺ ｻ ｼ ｽ ｾ
    {0x835C, V},     {0x835E, V},     {0x8360, V},     {0x8363, V},     {0x8365, V}, // ｿ ﾀ ﾁ ﾂ ﾃ
    {0x8367, V},     {0x8369, N},     {0x836A, N},     {0x836B, N},     {0x836C, N}, // ﾄ ﾅ ﾆ ﾇ ﾈ
    {0x836D, N},     {0x836E, V | S}, {0x8371, V | S}, {0x8374, V | S}, // ﾉ ﾊ ﾋ ﾌ
    {0x8377, V | S}, {0x837A, V | S}, {0x837D, N},     {0x837E, N},     // ﾍ ﾎ ﾏ ﾐ
    {0x8380, N},     {0x8381, N},     {0x8382, N},     {0x8384, N},     {0x8386, N}, // ﾑ ﾒ ﾓ ﾔ ﾕ
    {0x8388, N},     {0x8389, N},     {0x838A, N},     {0x838B, N},     {0x838C, N}, // ﾖ ﾗ ﾘ ﾙ ﾚ
    {0x838D, N},     {0x838F, N},     {0x8393, N},     {0x814A, N},     {0x814B, N}, // ﾛ ﾜ ﾝ ﾞ ﾟ
};

constexpr BYTE kVoicedMark = 0xDE;
constexpr BYTE kSemiVoicedMark = 0xDF;
constexpr BYTE kHalfU = 0xB3;    // ｳ
constexpr WORD kFullVu = 0x8394; // ヴ

// Further two-byte characters whose single-byte form is not their table entry: the other
// quotation marks and the yen sign.
struct ExtraHalf {
    WORD full;
    BYTE half;
};
constexpr ExtraHalf kExtraHalf[] = {
    {0x818F, 0x5C}, // ￥
    {0xFA56, 0x27}, // ＇
    {0xFA57, 0x22}, // ＂
    {0xEEFB, 0x27}, // ＇ (second code of the same character)
    {0xEEFC, 0x22}, // ＂
};

// What a two-byte character becomes in half-width: the single-byte form and the mark that
// follows it (0 for none). Built once from the tables above.
struct HalfForm {
    BYTE ch = 0;
    BYTE mark = 0;
};
struct HalfTable {
    std::array<HalfForm, 0x10000> forms{};
    HalfTable()
    {
        for (int b = 0x20; b < 0x7F; ++b)
            forms[kAsciiFull[b - 0x20]] = {BYTE(b), 0};
        for (int b = 0xA1; b < 0xE0; ++b) {
            const KanaEntry& e = kKanaFull[b - 0xA1];
            forms[e.full] = {BYTE(b), 0};
            if (e.marks & V)
                forms[e.full + 1] = {BYTE(b), kVoicedMark};
            if (e.marks & S)
                forms[e.full + 2] = {BYTE(b), kSemiVoicedMark};
        }
        forms[kFullVu] = {kHalfU, kVoicedMark};
        for (const ExtraHalf& x : kExtraHalf)
            forms[x.full] = {x.half, 0};
    }
};

const HalfTable& Halves()
{
    static const HalfTable t;
    return t;
}

// Length of the character at s[i]: 2 for a lead byte followed by a valid trail byte, else 1.
std::size_t CharLen(const std::string& s, std::size_t i)
{
    if (i + 1 < s.size() && cp932::IsLeadByte(BYTE(s[i])) && cp932::IsTrailByte(BYTE(s[i + 1])))
        return 2;
    return 1;
}

void AppendWord(std::string& out, WORD w)
{
    out.push_back(char(w >> 8));
    out.push_back(char(w & 0xFF));
}

bool IsControl(BYTE b)
{
    return b < 0x20 || b == 0x7F;
}

// Full-width conversion shared by SjisToFullWidth and SjisToFullWidthEx.
BOOL ToFullWidth(const std::string& in, std::string& out, bool keepHyphen)
{
    BOOL all = 1;
    out.clear();
    out.reserve(in.size() * 2);
    std::size_t i = 0;
    while (i < in.size()) {
        std::size_t len = CharLen(in, i);
        if (len == 2) {
            out.append(in, i, 2);
            i += 2;
            continue;
        }
        const BYTE b = BYTE(in[i]);
        const BYTE next = i + 1 < in.size() ? BYTE(in[i + 1]) : 0;
        ++i;
        if (b == '-' && keepHyphen) {
            out.push_back(char(b));
        } else if (b >= 0x20 && b < 0x7F) {
            AppendWord(out, kAsciiFull[b - 0x20]);
        } else if (b >= 0xA1 && b < 0xE0) {
            const KanaEntry& e = kKanaFull[b - 0xA1];
            if (next == kVoicedMark && (e.marks & V)) {
                AppendWord(out, WORD(e.full + 1));
                ++i;
            } else if (next == kVoicedMark && b == kHalfU) {
                AppendWord(out, kFullVu);
                ++i;
            } else if (next == kSemiVoicedMark && (e.marks & S)) {
                AppendWord(out, WORD(e.full + 2));
                ++i;
            } else {
                AppendWord(out, e.full);
            }
        } else if (b == '\r' || b == '\n') {
            out.push_back(char(b));
        } else if (IsControl(b)) {
            // dropped
        } else {
            out.push_back(char(b)); // no full-width form (a lone lead byte, 0x80, 0xA0, 0xFD-)
            all = 0;
        }
    }
    return all;
}

} // namespace

WORD SjisFullWidthOf(BYTE ch)
{
    if (ch >= 0x20 && ch < 0x7F)
        return kAsciiFull[ch - 0x20];
    if (ch >= 0xA1 && ch < 0xE0)
        return kKanaFull[ch - 0xA1].full;
    return 0;
}

BYTE SjisHalfWidthOf(WORD ch)
{
    const HalfForm& f = Halves().forms[ch];
    return f.mark ? 0 : f.ch;
}

const char* SjisCopyN(char* dst, const char* src, std::size_t n)
{
    std::size_t i = 0;
    while (src[i]) {
        std::size_t len = 1;
        if (cp932::IsLeadByte(BYTE(src[i])) && src[i + 1] && cp932::IsTrailByte(BYTE(src[i + 1])))
            len = 2;
        if (i + len > n)
            break;
        std::memcpy(dst + i, src + i, len);
        i += len;
    }
    dst[i] = '\0';
    return src + i;
}

BOOL SjisTruncate(std::string& text, std::size_t n)
{
    if (text.size() <= n)
        return 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = CharLen(text, i);
        if (i + len > n)
            break;
        i += len;
    }
    text.resize(i);
    return 1;
}

const char* SjisTakeChar(const char* pos, std::string& ch)
{
    ch.clear();
    if (!pos || !*pos)
        return nullptr;
    std::size_t len = 1;
    if (cp932::IsLeadByte(BYTE(pos[0])) && pos[1] && cp932::IsTrailByte(BYTE(pos[1])))
        len = 2;
    ch.assign(pos, len);
    return pos + len;
}

BOOL SjisToHalfWidth(std::string& text)
{
    const HalfTable& t = Halves();
    BOOL all = 1;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (CharLen(text, i) == 1) {
            out.push_back(text[i++]);
            continue;
        }
        const WORD w = WORD((BYTE(text[i]) << 8) | BYTE(text[i + 1]));
        const HalfForm& f = t.forms[w];
        if (f.ch) {
            out.push_back(char(f.ch));
            if (f.mark)
                out.push_back(char(f.mark));
        } else {
            out.append(text, i, 2);
            all = 0;
        }
        i += 2;
    }
    text.swap(out);
    return all;
}

BOOL SjisToFullWidth(std::string& text)
{
    std::string out;
    BOOL all = ToFullWidth(text, out, false);
    text.swap(out);
    return all;
}

std::string SjisToFullWidthEx(const std::string& text, int convertHyphen)
{
    std::string out;
    ToFullWidth(text, out, convertHyphen == 0);
    return out;
}
