// The CODE 128 encoder: plain text gets the bars libzint gives it, the function characters and
// control codes sit where the data has them (patterns checked by hand against the standard's
// symbol table), and what is no CODE 128 item is refused.
#include "carddata/Code128Encoder.h"

#include <zint.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using code128::Item;

namespace {

std::string Runs(const std::vector<int>& runs)
{
    std::string s;
    for (int r : runs)
        s += char('0' + r);
    return s;
}

// The bars and spaces libzint draws for a CODE 128 of set B.
std::string LibraryRuns(const std::string& data)
{
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_CODE128B;
    s->input_mode = DATA_MODE;
    std::string out;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()), int(data.size())) <
        ZINT_ERROR) {
        int previous = -1, run = 0;
        for (int i = 0; i < s->width; ++i) {
            const int bit = (s->encoded_data[0][i / 8] >> (i % 8)) & 1;
            if (bit == previous) {
                ++run;
                continue;
            }
            if (previous >= 0)
                out += char('0' + run);
            previous = bit;
            run = 1;
        }
        out += char('0' + run);
    }
    ZBarcode_Delete(s);
    return out;
}

Item C(char c)
{
    return Item{Item::kChar, static_cast<unsigned char>(c)};
}
Item Fnc(int n)
{
    return Item{Item::kFnc, n};
}
Item Control(int v)
{
    return Item{Item::kControl, v};
}

} // namespace

TEST(Code128Encoder, PlainTextHasTheBarsOfTheLibrary)
{
    // Every printable character, each check value, upper and lower case mixed.
    std::vector<std::string> texts = {"Quorvi-128",       "Ab", "ABC", "123456", "a", "~{|}`",
                                      "Hello, World! #42"};
    std::string all;
    for (int c = 0x20; c < 0x7F; ++c)
        all.push_back(char(c));
    for (std::size_t i = 0; i + 30 <= all.size(); i += 15)
        texts.push_back(all.substr(i, 30));
    for (int i = 0; i < 103; ++i)
        texts.push_back("X" + std::string(1, char(0x20 + (i * 7) % 95)) + "q");
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::vector<int> symbols = code128::EncodeSymbols(code128::TextItems(text));
        ASSERT_FALSE(symbols.empty());
        EXPECT_EQ(symbols.front(), code128::kStartB);
        EXPECT_EQ(Runs(code128::ModuleRuns(symbols)), LibraryRuns(text));
    }
}

TEST(Code128Encoder, FunctionCharactersAndSetChangesWhereTheDataHasThem)
{
    const struct {
        const char* name;
        std::vector<Item> items;
        std::vector<int> symbols; // start .. check, stop
        const char* runs;         // checked by hand against the symbol table
    } cases[] = {
        // Start B, A, FNC2, B; check (104 + 33 + 2 x 97 + 3 x 34) mod 103 = 21.
        {"FNC2",
         {C('A'), Fnc(2), C('B')},
         {104, 33, 97, 34, 21, 106},
         "211214"
         "111323"
         "411113"
         "131123"
         "213212"
         "2331112"},
        // FNC3 is 96: check (104 + 33 + 192 + 102) mod 103 = 19.
        {"FNC3",
         {C('A'), Fnc(3), C('B')},
         {104, 33, 96, 34, 19, 106},
         "211214"
         "111323"
         "114311"
         "131123"
         "221132"
         "2331112"},
        // FNC1 anywhere is 102, FNC4 100 in set B (101 in set A).
        {"FNC1 inside, FNC4",
         {C('A'), Fnc(1), C('B'), Fnc(4), C('c')},
         {104, 33, 102, 34, 100, 67, (104 + 33 + 204 + 102 + 400 + 335) % 103, 106},
         nullptr},
        {"FNC4 in set A",
         {Control(64), Fnc(4), C('A')},
         {103, 64, 101, 33, (103 + 64 + 202 + 99) % 103, 106},
         nullptr},
        // Control codes start in set A; one lower-case letter is shifted, more change the set;
        // a lone control code before text of set B is shifted.
        {"shift",
         {Control(64 + 13), C('a'), Control(64 + 10)},
         {103, 77, 98, 65, 74, (103 + 77 + 196 + 195 + 296) % 103, 106},
         nullptr},
        {"shift first",
         {Control(64 + 13), C('a'), C('b'), C('c')},
         {104, 98, 77, 65, 66, 67, (104 + 98 + 154 + 195 + 264 + 335) % 103, 106},
         nullptr},
        {"change",
         {Control(64 + 13), Control(64 + 10), C('a'), C('b')},
         {103, 77, 74, 100, 65, 66, (103 + 77 + 148 + 300 + 260 + 330) % 103, 106},
         nullptr},
        // Code 95 is DEL in set B: no change for it.
        {"95 in set B", {C('a'), Control(95)}, {104, 65, 95, (104 + 65 + 190) % 103, 106}, nullptr},
        // A leading FNC1 (GS1-128) stays first, with a separator FNC1 later.
        {"GS1",
         {Fnc(1), C('1'), C('0'), C('x'), Fnc(1), C('2')},
         {104, 102, 17, 16, 88, 102, 18, (104 + 102 + 34 + 48 + 352 + 510 + 108) % 103, 106},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> symbols = code128::EncodeSymbols(c.items);
        EXPECT_EQ(symbols, c.symbols);
        if (c.runs) {
            EXPECT_EQ(Runs(code128::ModuleRuns(symbols)), c.runs);
        }
    }
}

TEST(Code128Encoder, WhatIsNoCode128ItemIsRefused)
{
    const std::vector<std::vector<Item>> bad = {
        {},
        {C('A'), Item{Item::kChar, 0xDB}}, // not ASCII
        {C('A'), Control(10)},             // a marker code outside the control codes
        {C('A'), Control(96)},
        {C('A'), Fnc(0)},
        {Fnc(5)},
    };
    for (const auto& items : bad)
        EXPECT_TRUE(code128::EncodeSymbols(items).empty()) << items.size();
    EXPECT_TRUE(code128::ModuleRuns({104, 107, 106}).empty());
    EXPECT_EQ(code128::ReadableText({Fnc(1), C('1'), Control(64 + 29), C('A'), C('\t')}), "1A");
}
