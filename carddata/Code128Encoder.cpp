#include "Code128Encoder.h"

#include <array>
#include <limits>

namespace code128 {

namespace {

// Bar and space widths of the symbol values 0..105 (bar, space, bar, space, bar, space) and of
// the stop character, from the standard's symbol table.
constexpr const char* kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312",  "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122",  "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122",  "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123",  "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",  "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311",  "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411",  "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412",  "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",  "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211",  "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113",  "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

enum Set { kA = 0, kB = 1 };

bool Valid(const Item& item)
{
    switch (item.kind) {
    case Item::kChar: return item.value >= 0 && item.value <= 0x7F;
    case Item::kControl: return item.value >= 64 && item.value <= 95;
    case Item::kFnc: return item.value >= 1 && item.value <= 4;
    }
    return false;
}

// The item's symbol value in the set, or -1 when the set lacks it.
int ValueIn(const Item& item, int set)
{
    switch (item.kind) {
    case Item::kChar:
        if (item.value >= 0x20 && item.value <= 0x5F)
            return item.value - 0x20;
        if (set == kA)
            return item.value < 0x20 ? item.value + 64 : -1;
        return item.value >= 0x60 ? item.value - 0x20 : -1;
    case Item::kControl: return set == kA || item.value == 95 ? item.value : -1;
    case Item::kFnc:
        switch (item.value) {
        case 1: return kFnc1;
        case 2: return kFnc2;
        case 3: return kFnc3;
        default: return set == kA ? kCodeA : kCodeB; // FNC4 shares its value with the change
        }
    }
    return -1;
}

} // namespace

std::vector<int> EncodeSymbols(const std::vector<Item>& items)
{
    if (items.empty())
        return {};
    for (const Item& item : items)
        if (!Valid(item))
            return {};
    // cost[i][s]: the fewest symbols for items i.. when set s is current before item i. An item
    // the current set lacks costs a shift or a change, two symbols either way.
    const std::size_t n = items.size();
    std::vector<std::array<int, 2>> cost(n + 1, {0, 0});
    for (std::size_t i = n; i-- > 0;) {
        for (int s : {kA, kB}) {
            const int other = 1 - s;
            cost[i][s] = ValueIn(items[i], s) >= 0
                ? 1 + cost[i + 1][s]
                : 2 + std::min(cost[i + 1][s], cost[i + 1][other]);
        }
    }
    int set = cost[0][kA] < cost[0][kB] ? kA : kB;
    std::vector<int> symbols{set == kA ? kStartA : kStartB};
    for (std::size_t i = 0; i < n; ++i) {
        const int value = ValueIn(items[i], set);
        if (value >= 0) {
            symbols.push_back(value);
            continue;
        }
        const int other = 1 - set;
        // A shift where it serves as well as a change: the set stays for what follows.
        if (cost[i + 1][set] <= cost[i + 1][other]) {
            symbols.push_back(kShift);
            symbols.push_back(ValueIn(items[i], other));
        } else {
            symbols.push_back(other == kA ? kCodeA : kCodeB);
            set = other;
            symbols.push_back(ValueIn(items[i], set));
        }
    }
    long sum = symbols[0];
    for (std::size_t i = 1; i < symbols.size(); ++i)
        sum += long(i) * symbols[i];
    symbols.push_back(int(sum % 103));
    symbols.push_back(kStop);
    return symbols;
}

std::vector<Item> TextItems(const std::string& text)
{
    std::vector<Item> items;
    items.reserve(text.size());
    for (unsigned char c : text)
        items.push_back(Item{Item::kChar, c});
    return items;
}

std::vector<int> ModuleRuns(const std::vector<int>& symbols)
{
    std::vector<int> runs;
    for (int v : symbols) {
        if (v < 0 || v > kStop)
            return {};
        for (const char* p = kPatterns[v]; *p; ++p)
            runs.push_back(*p - '0');
    }
    return runs;
}

std::string ReadableText(const std::vector<Item>& items)
{
    std::string text;
    for (const Item& item : items)
        if (item.kind == Item::kChar && item.value >= 0x20 && item.value < 0x7F)
            text.push_back(char(item.value));
    return text;
}

} // namespace code128
