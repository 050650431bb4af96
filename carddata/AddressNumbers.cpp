#include "AddressNumbers.h"

#include "platform/Cp932.h"

#include <vector>

namespace {

using Chars = std::vector<std::string>;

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

struct Tables {
    std::string fullDigits[10];
    std::string kanjiDigits[10];
    std::string ten;
    std::string azabu;
    std::string ban;
    struct Token {
        std::string text;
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
    bool IsFullDigit(const std::string& c) const
    {
        for (const auto& d : fullDigits)
            if (c == d)
                return true;
        return false;
    }
    bool IsNumeral(const std::string& c) const { return IsFullDigit(c) || KanjiValue(c) >= 0; }
    bool InRun(const std::string& c) const { return c == ten || KanjiValue(c) >= 0; }
};

const Tables& T()
{
    static const Tables tables;
    return tables;
}

// The character position of token in chars at or after from, or -1.
long FindToken(const Chars& chars, const Chars& token, std::size_t from)
{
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
    const Tables& t = T();
    Chars out;
    for (std::size_t k = begin; k < end; ++k) {
        const int v = t.KanjiValue(chars[k]);
        if (v >= 0) {
            out.push_back(t.fullDigits[v]);
            continue;
        }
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

} // namespace

int FindFirstDigit(const std::string& text)
{
    const Tables& t = T();
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = cp932::CharLength(text, i);
        if (n == 2 && t.IsFullDigit(text.substr(i, 2)))
            return int(i);
        i += n;
    }
    return -1;
}

void ConvertKanjiNumerals(std::string& text, const std::string& token, bool needNumeral)
{
    const Tables& t = T();
    Chars chars = SplitChars(text);
    const Chars tok = SplitChars(token);
    long at = FindToken(chars, tok, 0);
    if (at < 0)
        return;
    if (token == t.ban && FindToken(chars, SplitChars(t.azabu), 0) >= 0)
        return;
    long last = -1;
    while (at >= 0) {
        const std::size_t after = std::size_t(at) + tok.size();
        if (needNumeral && !(after + 1 < chars.size() && t.IsNumeral(chars[after])))
            break;
        std::size_t begin = std::size_t(at);
        while (begin > 0 && t.InRun(chars[begin - 1]))
            --begin;
        at += RewriteRun(chars, begin, std::size_t(at));
        last = at;
        at = FindToken(chars, tok, std::size_t(at) + tok.size());
    }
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
    for (const auto& tok : T().tokens)
        ConvertKanjiNumerals(text, tok.text, tok.needNumeral);
}
