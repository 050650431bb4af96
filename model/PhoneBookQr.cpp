#include "PhoneBookQr.h"

#include "graphics/SjisString.h"
#include "platform/Cp932.h"

#include <array>
#include <vector>

namespace {

using Bytes = const std::string&;

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Removes leading and trailing single-byte blanks. A trail byte is never a blank (0x40 and up).
void Trim(std::string& s)
{
    std::size_t b = 0;
    while (b < s.size() && IsBlank(static_cast<unsigned char>(s[b])))
        ++b;
    std::size_t e = s.size();
    while (e > b && IsBlank(static_cast<unsigned char>(s[e - 1])))
        --e;
    s = s.substr(b, e - b);
}

bool NeedsEscape(unsigned char c)
{
    return c == '\\' || c == ':' || c == ';' || c == ',';
}

// Appends a printable single byte, escaped for the MECARD form when asked.
void PutEscaped(std::string& out, unsigned char c, bool escape)
{
    if (escape && NeedsEscape(c))
        out += '\\';
    out += static_cast<char>(c);
}

bool IsAsciiPrintable(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}
bool IsHalfKana(unsigned char c)
{
    return c >= 0xA0 && c <= 0xDF;
}

// Walks s character by character: f(pointer, length) with length 1 or 2.
template <typename F>
void ForEachChar(Bytes s, F f)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = cp932::CharLength(s, i);
        f(reinterpret_cast<const unsigned char*>(s.data() + i), n);
        i += n;
    }
}

std::string CleanMecardName(Bytes s)
{
    std::string out;
    ForEachChar(s, [&](const unsigned char* c, std::size_t n) {
        if (n == 2) {
            const unsigned char lead = c[0], trail = c[1];
            if (lead < 0xEA || (lead == 0xEA && trail <= 0xA4))
                out.append(reinterpret_cast<const char*>(c), 2);
        } else if (IsAsciiPrintable(c[0])) {
            PutEscaped(out, c[0], true);
        } else if (IsHalfKana(c[0])) {
            out += static_cast<char>(c[0]);
        }
    });
    Trim(out);
    // Family and given name are separated by a comma: the first half-width space, else the
    // first full-width one.
    const std::size_t space = out.find(' ');
    if (space != std::string::npos) {
        out[space] = ',';
        return out;
    }
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t n = cp932::CharLength(out, i);
        if (n == 2 && static_cast<unsigned char>(out[i]) == 0x81 &&
            static_cast<unsigned char>(out[i + 1]) == 0x40) {
            out[i] = ',';
            out.erase(i + 1, 1);
            break;
        }
        i += n;
    }
    return out;
}

std::string CleanMemoryName(Bytes s)
{
    std::string out;
    ForEachChar(s, [&](const unsigned char* c, std::size_t n) {
        if (n == 2 || IsAsciiPrintable(c[0]) || IsHalfKana(c[0]))
            out.append(reinterpret_cast<const char*>(c), n);
    });
    Trim(out);
    SjisTruncate(out, 16);
    return out;
}

// limit 0: no limit.
std::string CleanReading(std::string s, std::size_t limit)
{
    if (!SjisToHalfWidth(s)) {
        std::string single;
        ForEachChar(s, [&](const unsigned char* c, std::size_t n) {
            if (n == 1)
                single += static_cast<char>(c[0]);
        });
        s = single;
    }
    if (limit)
        SjisTruncate(s, limit);
    std::string out;
    ForEachChar(s, [&](const unsigned char* c, std::size_t n) {
        if (n != 1)
            return;
        if (IsAsciiPrintable(c[0]))
            PutEscaped(out, c[0], true);
        else if (IsHalfKana(c[0]))
            out += static_cast<char>(c[0]);
    });
    return out;
}

std::string CleanTel(Bytes s)
{
    std::string out;
    ForEachChar(s, [&](const unsigned char* c, std::size_t n) {
        if (n == 1) {
            if (c[0] == '#' || c[0] == '*' || (c[0] >= '0' && c[0] <= '9'))
                out += static_cast<char>(c[0]);
        } else if (c[0] == 0x81 && (c[1] == 0x94 || c[1] == 0x96)) { // ＃ ＊
            out.append(reinterpret_cast<const char*>(c), 2);
        } else if (c[0] == 0x82 && c[1] >= 0x4F && c[1] <= 0x58) { // ０-９
            out.append(reinterpret_cast<const char*>(c), 2);
        }
    });
    SjisTruncate(out, 24);
    return out;
}

// E-mail addresses keep the bytes 0x21-0x7E. A two-byte character is dropped whole, so that
// its trail byte never turns up as a stray ASCII character.
std::string CleanMail(Bytes s, bool mecard)
{
    std::string out;
    ForEachChar(s, [&](const unsigned char* c, std::size_t n) {
        if (n == 1 && c[0] >= 0x21 && c[0] <= 0x7E)
            PutEscaped(out, c[0], mecard);
    });
    if (!mecard)
        SjisTruncate(out, 60);
    return out;
}

struct Item {
    const char* tag;
    const std::string* value;
};

} // namespace

std::string BuildMecardText(std::string name, std::string reading, std::string tel1,
                            std::string tel2, std::string mail1, std::string mail2,
                            std::string memo)
{
    for (std::string* s : {&name, &reading, &tel1, &tel2, &mail1, &mail2})
        Trim(*s);
    name = CleanMecardName(name);
    reading = CleanReading(reading, 0);
    tel1 = CleanTel(tel1);
    tel2 = CleanTel(tel2);
    mail1 = CleanMail(mail1, true);
    mail2 = CleanMail(mail2, true);
    if (tel1.empty() && tel2.empty())
        return {};

    const std::array<Item, 7> items{{{"N:", &name},
                                     {"SOUND:", &reading},
                                     {"TEL:", &tel1},
                                     {"TEL:", &tel2},
                                     {"EMAIL:", &mail1},
                                     {"EMAIL:", &mail2},
                                     {"NOTE:", &memo}}};
    std::string out = "MECARD:";
    for (const Item& item : items) {
        if (item.value->empty())
            continue;
        out += item.tag;
        out += *item.value;
        out += ';';
    }
    out += ';';
    return out;
}

std::string BuildMemoryText(std::string name, std::string reading, std::string tel1,
                            std::string tel2, std::string mail1, std::string mail2,
                            std::string memo)
{
    for (std::string* s : {&name, &reading, &tel1, &tel2, &mail1, &mail2})
        Trim(*s);
    name = CleanMemoryName(name);
    reading = CleanReading(reading, 10);
    tel1 = CleanTel(tel1);
    tel2 = CleanTel(tel2);
    mail1 = CleanMail(mail1, false);
    mail2 = CleanMail(mail2, false);
    if (tel1.empty() && tel2.empty())
        return {};

    const std::array<Item, 6> items{{{"NAME1:", &name},
                                     {"NAME2:", &reading},
                                     {"TEL1:", &tel1},
                                     {"TEL2:", &tel2},
                                     {"MAIL1:", &mail1},
                                     {"MAIL2:", &mail2}}};
    std::string out = "MEMORY:" + memo + "\r\n";
    for (const Item& item : items) {
        if (item.value->empty())
            continue;
        out += item.tag;
        out += *item.value;
        out += "\r\n";
    }
    return out;
}

namespace {

using WordList = std::vector<std::string>;

WordList ToCp932(std::initializer_list<const char*> utf8)
{
    WordList words;
    for (const char* w : utf8)
        words.push_back(cp932::FromUtf8(w));
    return words;
}

const WordList& LabelWords(int language, int fieldKind)
{
    static const std::array<WordList, 6> lists{
        ToCp932({"TEL:", "TEL", "TEL-", "Tel", "tel", "電話:", "電話", "でんわ:", "でんわ",
                 "内線:", "内線", "（なし）"}),
        ToCp932({"TEL:", "TEL", "TEL-", "Tel", "tel", "Telephone:", "Telephone",
                 "TELEPHONE:", "TELEPHONE", "Phone:", "Phone", "PHONE:", "PHONE", "Extension",
                 "Extension:", "EXTENSION", "EXTENSION:", "(none)"}),
        ToCp932({"携帯:", "携帯", "携帯電話:", "携帯電話", "内線:", "内線", "（なし）"}),
        ToCp932({"MOBILE PHONE:", "MOBILE PHONE", "Mobile Phone:", "Mobile Phone", "mobile phone:",
                 "mobile phone", "Extension", "Extension:", "EXTENSION", "EXTENSION:", "(none)"}),
        ToCp932(
            {"E-mail:", "E-mail", "メール:", "メール", "電子メール:", "電子メール", "（なし）"}),
        ToCp932({"E-mail:", "E-mail", "MAIL ADDRESS:", "MAIL ADDRESS",
                 "Mail Address:", "Mail Address", "mail address:", "mail address", "MAIL TO ",
                 "Mail To ", "mail to ", "(none)"}),
    };
    const int kind = fieldKind == kLabelTel ? 0 : fieldKind == kLabelMobile ? 1 : 2;
    return lists[kind * 2 + (language ? 1 : 0)];
}

} // namespace

void StripLabelPrefix(std::string& value, int language, int fieldKind)
{
    if (value.empty())
        return;
    for (const std::string& word : LabelWords(language, fieldKind)) {
        if (value.compare(0, word.size(), word) != 0)
            continue;
        if (value.size() > word.size())
            value.erase(0, word.size());
        return;
    }
}
