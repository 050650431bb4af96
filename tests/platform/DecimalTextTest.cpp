// Decimal numbers read and written as the C library does in its "C" locale, whatever locale the
// process has: the same results as atof, strtod and printf's %f there, ties rounded alike.
#include "platform/DecimalText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The C library itself in the "C" locale, for comparison.
class CNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* now = std::setlocale(LC_NUMERIC, nullptr);
        m_saved = now ? now : "C";
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override { std::setlocale(LC_NUMERIC, m_saved.c_str()); }

private:
    std::string m_saved;
};

} // namespace

TEST_F(CNumbers, ReadsAsAtofAndStrtod)
{
    for (const char* text : {"12.5", "  -0.25mm", "+3", "1e3", ".5", "7.", "abc", "", "- 1", "--2",
                             "+-2", "12,5", "\t9.75 ", "1e"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(AtofC(text), std::atof(text));
        char* cEnd = nullptr;
        const char* end = nullptr;
        EXPECT_EQ(StrtodC(text, &end), std::strtod(text, &cEnd));
        EXPECT_EQ(end, cEnd);
    }
    // Decimal notation only, as the program's numbers are written: no hexadecimal.
    const char* hex = "0x10";
    const char* end = nullptr;
    EXPECT_EQ(StrtodC(hex, &end), 0.0);
    EXPECT_EQ(end, hex + 1);
}

TEST_F(CNumbers, WritesAsPrintf)
{
    struct Case {
        double value;
        int decimals, width;
        bool zeroPad;
    } cases[] = {{2500.25, 1, 0, false}, {2500.35, 1, 0, false}, {0.125, 2, 0, false},
                 {-1.5, 1, 6, false},    {-1.5, 1, 6, true},     {3.14159, 2, 8, true},
                 {12.0, 0, 1, false},    {-0.0, 1, 0, false},    {1e20, 6, 0, false},
                 {123.456, 6, 3, false}};
    for (const Case& c : cases) {
        char expected[512];
        std::snprintf(expected, sizeof expected, c.zeroPad ? "%0*.*f" : "%*.*f", c.width,
                      c.decimals, c.value);
        EXPECT_EQ(FormatFixedC(c.value, c.decimals, c.width, c.zeroPad), expected);
    }
}
