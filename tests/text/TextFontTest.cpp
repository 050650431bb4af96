// Fonts of the styles and measuring through the drawing context with the IPA fonts: the
// vertical form, the width modes, and the advances the layout reads in both directions.
#include "TextTestSupport.h"

#include "text/CDCTextMeasure.h"

#include "platform/CDC.h"

#include <gtest/gtest.h>

using namespace texttest;

namespace {

LOGFONT FontOf(CTxTextParts& part, const TextStyleRecord& st, double angle = 0.0)
{
    CFont font;
    LOGFONT lf;
    EXPECT_TRUE(part.CreateStyleFont(GetScreenDC(), font, st, angle));
    font.GetLogFont(&lf);
    return lf;
}

int AverageWidth(const TextStyleRecord& st)
{
    CTxTextParts horizontal;
    horizontal.Header().direction = 1;
    TextStyleRecord natural = st;
    natural.widthMode = 0;
    TEXTMETRIC tm;
    EXPECT_TRUE(horizontal.MeasureStyle(GetScreenDC(), natural, &tm));
    return tm.tmAveCharWidth;
}

} // namespace

TEST(TextFonts, StylesMakeTheirFontsInLayoutUnits)
{
    CTxTextParts part;
    part.Header().direction = 1;
    TextStyleRecord st = Style(40);
    st.styleBits = TextStyleRecord::kBold | TextStyleRecord::kItalic;
    LOGFONT lf = FontOf(part, st, 3.141592653589793 / 2);
    EXPECT_EQ(lf.lfHeight, -40);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfOrientation, 900);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(std::string(lf.lfFaceName), Sjis("ＭＳ ゴシック"));

    // Vertical text: the "@" face, turned by -900 more.
    part.Header().direction = 0;
    lf = FontOf(part, Style(40));
    EXPECT_EQ(std::string(lf.lfFaceName), "@" + Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(lf.lfEscapement, -900);
    EXPECT_EQ(lf.lfOrientation, 0);

    // A size of 10.5 pt at 254 units per inch: 37.04 units, rounded.
    TextStyleRecord pt = Style(105);
    pt.unit = 0;
    EXPECT_EQ(FontOf(part, pt).lfHeight, -37);

    // A face that is not installed makes no font.
    TextStyleRecord missing = Style(40);
    std::strcpy(missing.face, "No Such Face 123");
    CFont font;
    EXPECT_FALSE(part.CreateStyleFont(GetScreenDC(), font, missing, 0.0));
    EXPECT_EQ(font.GetSafeHandle(), nullptr);
}

TEST(TextFonts, WidthModesSwapTheirDimensionsForVerticalFaces)
{
    TextStyleRecord st = Style(40);
    const int a = AverageWidth(st);
    ASSERT_GT(a, 0);
    struct Case {
        bool horizontal;
        int mode;
        int height, width; // of the font made
    };
    st.widthPercent = 50;
    st.heightPercent = 150;
    st.absWidth = 30;
    const Case cases[] = {
        {true, 1, 40, (a + 1) / 2},                // narrower characters
        {true, 2, 60, a},                          // taller characters, natural width
        {true, 3, 40, 30},                         // an absolute width
        {false, 1, 20, a},                         // across the column: the font's height
        {false, 2, 40, int(std::lround(a * 1.5))}, // along the column: the font's width
        {false, 3, 30, a},
    };
    for (const Case& c : cases) {
        CTxTextParts part;
        part.Header().direction = c.horizontal ? 1 : 0;
        st.widthMode = c.mode;
        const LOGFONT lf = FontOf(part, st);
        EXPECT_EQ(lf.lfHeight, -c.height) << c.horizontal << c.mode;
        EXPECT_EQ(lf.lfWidth, c.width) << c.horizontal << c.mode;
    }
}

TEST(TextFonts, AdvancesComeFromTheGlyphsInBothDirections)
{
    // IPAGothic: full-width characters one em, half-width ones half of it, in both directions;
    // vertical text reads the advance along the column.
    for (const bool horizontal : {true, false}) {
        CTxTextParts part;
        part.Header().direction = horizontal ? 1 : 0;
        const std::string text = Sjis("あAー。ｱ\n");
        part.SetText(text, std::vector<BYTE>(text.size(), 0), {Style(40)});
        part.Expand();
        part.ComputeAdvances(GetScreenDC());
        const TextEditBuffer& b = *part.GetBuffer();
        const double want[] = {40, 0, 20, 40, 0, 40, 0, 20};
        for (int k = 0; k < 8; ++k)
            EXPECT_DOUBLE_EQ(b.advances[std::size_t(k)], want[k]) << horizontal << " byte " << k;
    }
    // A face that is not installed: the font the DC already has measures.
    CTxTextParts part;
    part.Header().direction = 1;
    TextStyleRecord missing = Style(40);
    std::strcpy(missing.face, "No Such Face 123");
    part.SetText(Sjis("あA"), {0, 0, 0}, {missing});
    part.Expand();
    CDCTextMeasure measure(*GetScreenDC());
    part.ComputeAdvances(measure);
    EXPECT_GT(part.GetBuffer()->advances[0], 0.0);
    EXPECT_GT(part.GetBuffer()->advances[2], 0.0);
}

TEST(TextFonts, VerticalCardTextLaysOutDownTheColumns)
{
    // A vertical text measured with the real font: columns from the right edge, characters
    // down each column at their advances, a half-width run turned at half the advance.
    CTxTextParts part;
    part.Header().direction = 0;
    const std::string text = Sjis("名刺AB\n山田");
    part.SetText(text, std::vector<BYTE>(text.size(), 0), {Style(40)});
    part.SetBox(DRect{0, 0, 200, 200});
    part.Expand();
    part.ComputeAdvances(GetScreenDC());
    part.Relayout(0);
    part.FitAcross(1);
    const TextEditBuffer& b = *part.GetBuffer();
    ASSERT_EQ(b.l, 2);
    EXPECT_DOUBLE_EQ(b.positions[0], 0.0);
    EXPECT_DOUBLE_EQ(b.positions[2], 40.0);
    EXPECT_DOUBLE_EQ(b.positions[4], 80.0);
    EXPECT_DOUBLE_EQ(b.positions[5], 100.0);
    EXPECT_DOUBLE_EQ(b.lines[0].extent, 120.0);
    EXPECT_DOUBLE_EQ(b.lines[1].across, 40.0);
    EXPECT_EQ(part.GetBox().left, 200.0 - 80.0);
    EXPECT_EQ(part.GetBox().right, 200.0);
}
