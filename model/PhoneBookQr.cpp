#include "PhoneBookQr.h"

#include "graphics/SjisString.h"
#include "platform/Cp932.h"

#include <array>
#include <cstring>
#include <iterator>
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

namespace {

// A phone-book text taken apart for shortening. A field holds its tag and its value in
// characters (an escaped character together with its backslash).
struct TextField {
    std::string tag; // empty for the memo of the MEMORY form, which has none
    std::vector<std::string> chars;
    bool memo = false;
    bool cuttable = true; // the telephone numbers are not
};

struct TextParts {
    bool memory = false;
    std::vector<TextField> fields; // in the order of the text
};

std::vector<std::string> SplitChars(const std::string& value, bool escaped)
{
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < value.size();) {
        std::size_t n = cp932::CharLength(value, i);
        if (escaped && n == 1 && value[i] == '\\' && i + 1 < value.size())
            n = 1 + cp932::CharLength(value, i + 1);
        chars.push_back(value.substr(i, n));
        i += n;
    }
    return chars;
}

const char kMecardHead[] = "MECARD:";
const char kMemoryHead[] = "MEMORY:";

// "MECARD:" items "TAG:value;" and the closing ";". Values other than the memo are escaped, so
// that an unescaped ";" ends them; the memo stands as it was typed and runs to its item's ";"
// before the closing one.
bool ParseMecard(const std::string& text, TextParts& parts)
{
    static const char* const kTags[] = {"N:", "SOUND:", "TEL:", "EMAIL:", "NOTE:"};
    const std::size_t head = sizeof kMecardHead - 1;
    if (text.compare(0, head, kMecardHead) != 0 || text.size() <= head || text.back() != ';')
        return false;
    const std::size_t end = text.size() - 1; // the closing ";"
    std::size_t i = head;
    while (i < end) {
        std::string tag;
        for (const char* t : kTags)
            if (text.compare(i, std::strlen(t), t) == 0)
                tag = t;
        if (tag.empty())
            return false;
        i += tag.size();
        const bool memo = tag == "NOTE:";
        std::size_t valueEnd = i;
        if (memo) {
            if (end < i + 1 || text[end - 1] != ';')
                return false;
            valueEnd = end - 1;
        } else {
            while (valueEnd < end && text[valueEnd] != ';') {
                std::size_t n = cp932::CharLength(text, valueEnd);
                if (n == 1 && text[valueEnd] == '\\')
                    n = 2;
                valueEnd += n;
            }
            if (valueEnd >= end)
                return false;
        }
        TextField field;
        field.tag = tag;
        field.chars = SplitChars(text.substr(i, valueEnd - i), !memo);
        field.memo = memo;
        field.cuttable = tag != "TEL:";
        parts.fields.push_back(std::move(field));
        i = valueEnd + 1;
    }
    return i == end;
}

// The lines "TAG:value\r\n" of the MEMORY form from `from` to the end, the tags in the
// builder's order.
bool ParseMemoryLines(const std::string& text, std::size_t from, std::vector<TextField>& fields)
{
    static const char* const kTags[] = {"NAME1:", "NAME2:", "TEL1:", "TEL2:", "MAIL1:", "MAIL2:"};
    std::size_t next = 0;
    for (std::size_t i = from; i < text.size();) {
        std::size_t k = next;
        while (k < std::size(kTags) && text.compare(i, std::strlen(kTags[k]), kTags[k]) != 0)
            ++k;
        if (k == std::size(kTags))
            return false;
        const std::size_t value = i + std::strlen(kTags[k]);
        const std::size_t end = text.find("\r\n", value);
        if (end == std::string::npos || text.find_first_of("\r\n", value) != end)
            return false;
        TextField field;
        field.tag = kTags[k];
        field.chars = SplitChars(text.substr(value, end - value), true);
        field.cuttable = k != 2 && k != 3;
        fields.push_back(std::move(field));
        next = k + 1;
        i = end + 2;
    }
    return true;
}

// "MEMORY:" memo "\r\n", then the tagged lines. The memo may hold line breaks of its own: it
// ends at the first line break after which every line is a field.
bool ParseMemory(const std::string& text, TextParts& parts)
{
    const std::size_t head = sizeof kMemoryHead - 1;
    if (text.compare(0, head, kMemoryHead) != 0)
        return false;
    for (std::size_t br = text.find("\r\n", head); br != std::string::npos;
         br = text.find("\r\n", br + 1)) {
        std::vector<TextField> lines;
        if (!ParseMemoryLines(text, br + 2, lines))
            continue;
        TextField memo;
        memo.chars = SplitChars(text.substr(head, br - head), false);
        memo.memo = true;
        parts.memory = true;
        parts.fields.push_back(std::move(memo));
        for (TextField& line : lines)
            parts.fields.push_back(std::move(line));
        return true;
    }
    return false;
}

std::string Join(const std::vector<std::string>& chars)
{
    std::string out;
    for (const std::string& c : chars)
        out += c;
    return out;
}

// The text of the parts, empty fields left out as the builders leave them out.
std::string BuildText(const TextParts& parts)
{
    std::string out = parts.memory ? kMemoryHead : kMecardHead;
    for (const TextField& field : parts.fields) {
        if (parts.memory && field.memo) {
            out += Join(field.chars) + "\r\n";
            continue;
        }
        if (field.chars.empty())
            continue;
        out += field.tag + Join(field.chars) + (parts.memory ? "\r\n" : ";");
    }
    if (!parts.memory)
        out += ';';
    return out;
}

} // namespace

std::string ShortenPhoneBookText(const std::string& text, std::size_t bytes)
{
    TextParts parts;
    bool parsed = ParseMecard(text, parts);
    if (!parsed) {
        parts = TextParts{};
        parsed = ParseMemory(text, parts);
    }
    if (!parsed) {
        std::string part = text;
        SjisTruncate(part, bytes);
        return part;
    }
    // The memo first, then the other fields from the last one written.
    std::vector<TextField*> order;
    for (TextField& field : parts.fields)
        if (field.memo)
            order.push_back(&field);
    for (auto it = parts.fields.rbegin(); it != parts.fields.rend(); ++it)
        if (!it->memo && it->cuttable)
            order.push_back(&*it);
    const std::size_t separator = parts.memory ? 2 : 1;
    std::size_t size = BuildText(parts).size();
    for (TextField* field : order) {
        if (size <= bytes)
            break;
        if (field->chars.empty())
            continue;
        while (size > bytes && !field->chars.empty()) {
            size -= field->chars.back().size();
            field->chars.pop_back();
        }
        if (field->chars.empty() && !(parts.memory && field->memo))
            size -= field->tag.size() + separator;
    }
    return BuildText(parts);
}
