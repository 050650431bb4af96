/*
 * Rewrites the digits, kanji numerals and dashes of CP932 address text and cuts the text around
 * its block number. The functions that rewrite numerals or dashes split the text into whole
 * characters, edit that list and join it again, while the searching and splitting functions step
 * over the string by byte offset. Both kinds compare against one set of constant tables, converted
 * from UTF-8 when first needed. FindFirstDigit and FindBlockNumberEnd supply the two cut positions
 * on which both address splits are built.
 */
#include "AddressNumbers.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <vector>

namespace {

using Chars = std::vector<std::string>;

// Cuts the text into strings of one character each, so that later comparisons and replacements
// work on whole characters. A two-byte character whose second byte looks like ASCII therefore
// stays in one piece.
Chars SplitChars(const std::string& text)
{
    Chars out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = cp932::CharLength(text, i);
        out.emplace_back(text, i, n);
        i += n;
    }
    return out;
}

std::string Join(const Chars& chars)
{
    std::string out;
    for (const auto& c : chars)
        out += c;
    return out;
}

// Holds the constants as CP932 bytes, the encoding of the texts, so that matching is plain string
// comparison. The index in fullDigits and kanjiDigits is the digit's value, which lets a digit
// move from one form to the other by index.
struct Tables {
    std::string fullDigits[10];
    std::string kanjiDigits[10];
    std::string ten;
    std::string azabu;
    std::string ban;
    std::string fullMinus;
    std::string bar;
    std::string hyphen;
    std::vector<std::string> dashes;
    // FindBlockNumberEnd tries these in order and takes the first match, so a longer word has to
    // stand before its own prefix: with 丁 ahead of 丁目, the 目 would be left over and end the
    // number.
    std::vector<std::string> addressWords;
    std::vector<std::string> directions;
    struct Token {
        std::string text;
        // Set for 丁, 番 and ノ. It also keeps 丁 from acting on 丁目 and 番 from acting on 番地, because 目
        // and 地 are not numerals.
        bool needNumeral;
    };
    std::vector<Token> tokens;

    Tables()
    {
        const char* full[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
        const char* kanji[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
        for (int i = 0; i < 10; ++i) {
            fullDigits[i] = cp932::FromUtf8(full[i]);
            kanjiDigits[i] = cp932::FromUtf8(kanji[i]);
        }
        ten = cp932::FromUtf8("十");
        azabu = cp932::FromUtf8("麻布");
        ban = cp932::FromUtf8("番");
        fullMinus = cp932::FromUtf8("－");
        bar = cp932::FromUtf8("―");
        hyphen = cp932::FromUtf8("‐");
        for (const char* d : {"ー", "―", "‐", "－"})
            dashes.push_back(cp932::FromUtf8(d));
        // In this order: the first match wins (so 号室 and 号棟 read as 号 and a next word).
        for (const char* w : {"丁目", "丁", "番地", "番", "号", "地割", "線", "の", "ノ", "－",
                              "ー", "―", "‐", "階", "Ｆ", "号室", "号棟"})
            addressWords.push_back(cp932::FromUtf8(w));
        const std::u16string capitals = u"ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲ";
        const std::u16string smalls = u"ａｂｃｄｅｆｇ";
        for (char16_t c : capitals + smalls)
            addressWords.push_back(cp932::FromQString(QString(QChar(c))));
        for (const char* d : {"東", "西", "南", "北"})
            directions.push_back(cp932::FromUtf8(d));
        const std::pair<const char*, bool> list[] = {
            {"丁目", false}, {"丁", true},  {"番地", false}, {"番", true}, {"号", false},
            {"地割", false}, {"線", false}, {"の", false},   {"ノ", true}, {"－", false},
            {"ー", false},   {"―", false},  {"‐", false},
        };
        for (const auto& [t, need] : list)
            tokens.push_back({cp932::FromUtf8(t), need});
    }

    int KanjiValue(const std::string& c) const
    {
        for (int i = 0; i < 10; ++i)
            if (c == kanjiDigits[i])
                return i;
        return -1;
    }
    int FullDigitValue(const std::string& c) const
    {
        for (int i = 0; i < 10; ++i)
            if (c == fullDigits[i])
                return i;
        return -1;
    }
    bool IsFullDigit(const std::string& c) const { return FullDigitValue(c) >= 0; }
    bool IsNumeral(const std::string& c) const { return IsFullDigit(c) || KanjiValue(c) >= 0; }
    // Differs from IsNumeral on purpose of use: 十 counts here but full-width digits do not, so a
    // run stops at digits that an earlier token has already rewritten.
    bool InRun(const std::string& c) const { return c == ten || KanjiValue(c) >= 0; }
    bool IsDash(const std::string& c) const
    {
        for (const auto& d : dashes)
            if (c == d)
                return true;
        return false;
    }
    bool IsDirection(const std::string& c) const
    {
        for (const auto& d : directions)
            if (c == d)
                return true;
        return false;
    }
};

// Builds the tables on the first call; later calls share the same constant object.
const Tables& T()
{
    static const Tables tables;
    return tables;
}

// The character position of token in chars at or after from, or -1.
long FindToken(const Chars& chars, const Chars& token, std::size_t from)
{
    // An empty token counts as not found, which also ends ConvertKanjiNumerals before it changes
    // anything.
    if (token.empty() || chars.size() < token.size())
        return -1;
    for (std::size_t i = from; i + token.size() <= chars.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < token.size() && same; ++k)
            same = chars[i + k] == token[k];
        if (same)
            return long(i);
    }
    return -1;
}

// Rewrites chars[begin, end) (a run of kanji numerals and 十) as full-width digits; answers the
// change in the number of characters.
long RewriteRun(Chars& chars, std::size_t begin, std::size_t end)
{
    // The replacement is collected in out while chars stays untouched, so the look at neighbouring
    // characters below still sees the original numerals. An empty run changes nothing and gives 0.
    const Tables& t = T();
    Chars out;
    for (std::size_t k = begin; k < end; ++k) {
        const int v = t.KanjiValue(chars[k]);
        if (v >= 0) {
            out.push_back(t.fullDigits[v]);
            continue;
        }
        // 十 has no digit of its own; what it becomes depends on its neighbours inside the run.
        // Between two numerals it vanishes (二十三 gives ２３, change -1), after one it is ０ (二十 gives
        // ２０), before one it is １ (十五 gives １５), and alone it is １０ (change +1).
        const bool before = k > begin && t.KanjiValue(chars[k - 1]) >= 0;
        const bool after = k + 1 < end && t.KanjiValue(chars[k + 1]) >= 0;
        if (before && after)
            continue;
        if (before)
            out.push_back(t.fullDigits[0]);
        else if (after)
            out.push_back(t.fullDigits[1]);
        else {
            out.push_back(t.fullDigits[1]);
            out.push_back(t.fullDigits[0]);
        }
    }
    const long delta = long(out.size()) - long(end - begin);
    chars.erase(chars.begin() + long(begin), chars.begin() + long(end));
    chars.insert(chars.begin() + long(begin), out.begin(), out.end());
    return delta;
}

// The character at byte position p (empty at the end).
std::string CharAt(const std::string& text, std::size_t p)
{
    if (p >= text.size())
        return {};
    return text.substr(p, cp932::CharLength(text, p));
}

bool StartsWith(const std::string& text, std::size_t p, const std::string& word)
{
    // p must not lie beyond the end of text, or compare throws. A word longer than the rest of the
    // text simply does not match.
    return text.compare(p, word.size(), word) == 0;
}

// Splits at the first digit and the number's end; answers whether the number runs to the end.
bool SplitAt(const std::string& text, std::string& before, std::string& number, std::string& after,
             int& firstDigit)
{
    before.clear();
    number.clear();
    after.clear();
    firstDigit = FindFirstDigit(text);
    if (firstDigit < 0) {
        before = text;
        return false;
    }
    const std::size_t b = std::size_t(firstDigit);
    before = text.substr(0, b);
    const int e = FindBlockNumberEnd(text);
    // A missing end means that the number reaches the end of the text, the one case that answers
    // true.
    if (e < 0 || e <= firstDigit) {
        number = text.substr(b);
        return true;
    }
    number = text.substr(b, std::size_t(e) - b);
    after = text.substr(std::size_t(e));
    return false;
}

} // namespace

int FindFirstDigit(const std::string& text)
{
    const Tables& t = T();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = cp932::CharLength(text, i);
        // Full-width digits take two bytes in CP932, so single-byte characters, ASCII digits
        // included, are passed over.
        if (n == 2 && t.IsFullDigit(text.substr(i, 2)))
            return int(i);
        i += n;
    }
    return -1;
}

int FindBlockNumberEnd(const std::string& text)
{
    const Tables& t = T();
    const int first = FindFirstDigit(text);
    if (first < 0)
        return -1;
    // Starts on a digit, then takes digits, address words and directions for as long as one of
    // them fits. In ２丁目西３番地先 it passes ２, 丁目, 西, ３ and 番地 and stops at 先, whose offset is the
    // answer.
    std::size_t p = std::size_t(first);
    while (p < text.size()) {
        const std::string c = CharAt(text, p);
        if (t.IsFullDigit(c)) {
            p += c.size();
            continue;
        }
        bool word = false;
        for (const std::string& w : t.addressWords) {
            if (StartsWith(text, p, w)) {
                p += w.size();
                word = true;
                break;
            }
        }
        if (word)
            continue;
        // A direction belongs to the number just when a full-width digit follows directly;
        // otherwise the number ends in front of it.
        if (t.IsDirection(c) && t.IsFullDigit(CharAt(text, p + c.size()))) {
            p += c.size();
            continue;
        }
        return int(p);
    }
    return -1;
}

void SplitAddress(const std::string& text, std::string& before, std::string& number,
                  std::string& after)
{
    int first = -1;
    SplitAt(text, before, number, after, first);
}

void SplitAddressAtLineBreak(const std::string& text, std::string& before, std::string& number,
                             std::string& after)
{
    int first = -1;
    if (!SplitAt(text, before, number, after, first))
        return;
    // A plain byte search is enough, since the second byte of a CP932 character is 0x40 or higher
    // and can't be CR or LF. A line break at the very start of the text does not count.
    const std::size_t crlf = text.find("\r\n");
    if (crlf != std::string::npos && crlf > 0 && crlf < std::size_t(first)) {
        after = number;
        number.clear();
    }
}

void ConvertKanjiNumerals(std::string& text, const std::string& token, bool needNumeral)
{
    const Tables& t = T();
    // For 二十三丁目五 and 丁目, the token is found at 3, the run 0 to 3 becomes ２３, the token moves to 2,
    // and 五 behind the last token becomes ５.
    Chars chars = SplitChars(text);
    const Chars tok = SplitChars(token);
    long at = FindToken(chars, tok, 0);
    if (at < 0)
        return;
    // Keeps the 十 of the place name 麻布十番 from turning into １０ through this token.
    if (token == t.ban && FindToken(chars, SplitChars(t.azabu), 0) >= 0)
        return;
    long last = -1;
    while (at >= 0) {
        const std::size_t after = std::size_t(at) + tok.size();
        // Leaving here keeps at non-negative, which is how the code after the loop knows that the
        // search was cut short. Occurrences already rewritten stay rewritten.
        if (needNumeral && !(after + 1 < chars.size() && t.IsNumeral(chars[after])))
            break;
        std::size_t begin = std::size_t(at);
        while (begin > 0 && t.InRun(chars[begin - 1]))
            --begin;
        // The rewritten run may be shorter or longer than before, so the token's position moves by
        // the difference; without this the next search would start at the wrong character.
        at += RewriteRun(chars, begin, std::size_t(at));
        last = at;
        at = FindToken(chars, tok, std::size_t(at) + tok.size());
    }
    // The loop rewrites the run in front of each token it accepts. The run behind is handled for
    // the last occurrence alone, and not at all when the loop broke off.
    if (last >= 0 && at < 0) {
        const std::size_t begin = std::size_t(last) + tok.size();
        std::size_t end = begin;
        while (end < chars.size() && t.InRun(chars[end]))
            ++end;
        RewriteRun(chars, begin, end);
    }
    text = Join(chars);
}

void NormalizeAddressNumbers(std::string& text)
{
    // Each token works on the text left by the one before. Digits already rewritten still satisfy
    // needNumeral, because IsNumeral accepts both forms.
    for (const auto& tok : T().tokens)
        ConvertKanjiNumerals(text, tok.text, tok.needNumeral);
}

void DigitsToKanji(std::string& text)
{
    const Tables& t = T();
    Chars chars = SplitChars(text);
    for (std::string& c : chars)
        if (const int v = t.FullDigitValue(c); v >= 0)
            c = t.kanjiDigits[v];
    text = Join(chars);
}

void DigitsToAscii(std::string& text)
{
    const Tables& t = T();
    Chars chars = SplitChars(text);
    // Two bytes shrink to one, so byte positions found in the text before this call no longer
    // hold.
    for (std::string& c : chars)
        if (const int v = t.FullDigitValue(c); v >= 0)
            c = std::string(1, char('0' + v));
    text = Join(chars);
}

void NormalizeDashes(std::string& text, const char* dash)
{
    const Tables& t = T();
    // dash goes into the text as it is, so it has to be CP932 like the rest.
    const std::string with = dash ? std::string(dash) : t.hyphen;
    Chars chars = SplitChars(text);
    bool afterNumeral = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::string& c = chars[i];
        if (!t.IsDash(c)) {
            // Not updated on a dash, so it survives a row of dashes. With a null dash, ２－－５
            // becomes ２―‐５: the first dash has no numeral behind it and turns into ―, the second
            // still counts as following ２.
            afterNumeral = t.IsNumeral(c) || c == t.ten;
            continue;
        }
        const bool beforeNumeral =
            i + 1 < chars.size() && (t.IsNumeral(chars[i + 1]) || chars[i + 1] == t.ten);
        if (afterNumeral && beforeNumeral)
            c = with;
        else if (c == t.fullMinus)
            c = t.bar;
    }
    text = Join(chars);
}

int LongestDigitRun(const std::string& text)
{
    const Tables& t = T();
    int longest = 0, run = 0;
    for (const std::string& c : SplitChars(text)) {
        run = t.IsFullDigit(c) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

void RemoveLineBreaksFrom(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR or LF that stands alone is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        out += text[i];
    }
    text = std::move(out);
}
