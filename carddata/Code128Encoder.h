// CODE 128 symbols of a data stream: the items of the data (ASCII characters, the control codes
// of set A, the function characters FNC1..FNC4) are written in code sets A and B, with the start
// character, the set changes and shifts, the modulo-103 check character and the stop character,
// and the symbols are turned into the widths of their bars and spaces. Set C is not used: every
// item takes one symbol, as the part's width counts them.
#pragma once

#include <string>
#include <vector>

namespace code128 {

// One item of CODE 128 data.
struct Item {
    enum Kind {
        kChar,    // an ASCII character 0x00..0x7F (0x00..0x1F exist in set A, 0x60..0x7F in B)
        kControl, // a symbol value 64..95 of set A's control characters (95 also in set B)
        kFnc,     // a function character 1..4
    };
    Kind kind = kChar;
    int value = 0;
};

// Symbol values of the standard's table.
constexpr int kShift = 98;
constexpr int kCodeB = 100; // in set A; FNC4 in set B
constexpr int kCodeA = 101; // in set B; FNC4 in set A
constexpr int kFnc1 = 102;
constexpr int kFnc2 = 97;
constexpr int kFnc3 = 96;
constexpr int kStartA = 103;
constexpr int kStartB = 104;
constexpr int kStop = 106;

// The symbols of the items: start, data with the fewest set changes and shifts (set B where sets
// A and B serve alike, so that plain text starts in set B), check and stop. Empty when an item
// is no CODE 128 item (a character above 0x7F, a control value outside 64..95, a function number
// outside 1..4) or there are no items.
std::vector<int> EncodeSymbols(const std::vector<Item>& items);

// The items of plain ASCII text.
std::vector<Item> TextItems(const std::string& text);

// Widths in modules of the bars and spaces of the symbols, a bar first (six elements a symbol,
// seven for the stop). Symbols outside 0..106 give nothing.
std::vector<int> ModuleRuns(const std::vector<int>& symbols);

// The human-readable line of the items: their printable characters.
std::string ReadableText(const std::vector<Item>& items);

} // namespace code128
