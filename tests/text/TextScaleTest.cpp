// Scaling of a text part's characters: sizes, the conversion of unequal factors into width
// modes (measured with the installed IPA fonts on the screen's measures), the limits, and the
// box that only grows.
#include "TextTestSupport.h"

#include "platform/CDC.h"

#include <gtest/gtest.h>

using namespace texttest;

namespace {

// A horizontal or vertical part of one style, laid out on the screen's measures, expanded.
void Prepare(CTxTextParts& part, const TextStyleRecord& st, bool horizontal = true,
             const char* utf8 = "名刺の山田")
{
    part.Header().direction = horizontal ? 1 : 0;
    const std::string text = Sjis(utf8);
    ASSERT_TRUE(part.SetText(text, std::vector<BYTE>(text.size(), 0), {st}));
    part.SetBox(horizontal ? DRect{0, 0, 2000, 400} : DRect{0, 0, 400, 2000});
    ASSERT_EQ(part.Expand(), 1);
    part.ComputeAdvances(static_cast<CDC*>(nullptr));
    part.Relayout(0);
    part.FitAcross(1);
}

const TextStyleRecord& First(CTxTextParts& part)
{
    return part.GetBuffer()->styles[0];
}

} // namespace

TEST(TextScale, SizesScaleRoundedAndStayInRange)
{
    struct Case {
        int size, absWidth, mode;
        double factor;
        int wantSize, wantAbs;
    };
    const Case cases[] = {
        {100, 50, 0, 1.5, 150, 50}, {100, 50, 3, 1.5, 150, 75},       {101, 51, 3, 0.5, 51, 26},
        {10, 10, 3, 0.5, 10, 10},   {9000, 9000, 3, 2.0, 9990, 9990}, {15, 15, 0, 0.01, 10, 15},
    };
    for (const Case& c : cases) {
        CTxTextParts part;
        TextStyleRecord st = Style(c.size);
        st.widthMode = c.mode;
        st.absWidth = WORD(c.absWidth);
        Prepare(part, st);
        part.ScaleStyleSizes(c.factor);
        EXPECT_EQ(First(part).size, c.wantSize) << c.size << " x " << c.factor;
        EXPECT_EQ(First(part).absWidth, c.wantAbs) << c.size << " x " << c.factor;
    }
}

TEST(TextScale, UnequalFactorsBecomeWidthModes)
{
    struct Case {
        int mode, widthPercent;
        double fx, fy;
        int wantMode, wantSize;    // wantSize 0: unchanged
        int wantWidth, wantHeight; // expected percents, -1: not checked
    };
    const Case cases[] = {
        // Widening a natural style enlarges it and keeps the old height by a height percent.
        {0, 100, 1.5, 1.0, 2, 150, -1, 66},
        // Narrowing a natural style: width percent, at least 10.
        {0, 100, 0.5, 1.0, 1, 0, 50, -1},
        {0, 100, 0.05, 1.0, 1, 0, 10, -1},
        // A width-percent style narrowed by half: half its measured width.
        {1, 80, 0.5, 1.0, 1, 0, 40, -1},
        // Making a natural style taller and flatter: the axes exchanged.
        {0, 100, 1.0, 0.5, 2, 0, -1, 50},
        {0, 100, 1.0, 2.0, 1, 200, 50, -1},
    };
    for (const Case& c : cases) {
        CTxTextParts part;
        TextStyleRecord st = Style(100);
        st.widthMode = c.mode;
        st.widthPercent = WORD(c.widthPercent);
        Prepare(part, st);
        part.ScaleTextAxes(nullptr, c.fx, c.fy);
        const TextStyleRecord& r = First(part);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " fx " << c.fx << " fy " << c.fy);
        EXPECT_EQ(r.widthMode, c.wantMode);
        EXPECT_EQ(r.size, c.wantSize ? c.wantSize : 100);
        if (c.wantWidth >= 0) {
            EXPECT_NEAR(r.widthPercent, c.wantWidth, 2);
        }
        if (c.wantHeight >= 0) {
            EXPECT_NEAR(r.heightPercent, c.wantHeight, 2);
        }
    }
}

TEST(TextScale, LimitsHoldWhateverTheFactors)
{
    for (int mode : {0, 1, 2, 3})
        for (double fx : {0.01, 0.3, 1.0, 3.0, 40.0})
            for (double fy : {0.02, 0.7, 1.0, 5.0, 90.0}) {
                CTxTextParts part;
                TextStyleRecord st = Style(mode == 3 ? 9000 : 40);
                st.widthMode = mode;
                st.widthPercent = st.heightPercent = 60;
                st.absWidth = 30;
                Prepare(part, st, mode % 2 == 0, "名A");
                part.ScaleTextAxes(nullptr, fx, fy);
                const TextStyleRecord& r = First(part);
                SCOPED_TRACE(testing::Message() << mode << " " << fx << " " << fy);
                EXPECT_GE(r.size, 10);
                EXPECT_LE(r.size, 9990);
                EXPECT_GE(r.absWidth, 10);
                EXPECT_LE(r.absWidth, 9990);
                EXPECT_GE(r.widthPercent, 10);
                EXPECT_LE(r.widthPercent, 100);
                EXPECT_GE(r.heightPercent, 10);
                EXPECT_LE(r.heightPercent, 100);
            }
}

TEST(TextScale, PerAxisScalingNeverShortensTheBoxAndVerticalAdvancesFollowOnlyY)
{
    for (bool horizontal : {true, false}) {
        CTxTextParts part;
        Prepare(part, Style(100), horizontal);
        const DRect before = part.GetBox();
        const double advance = part.GetBuffer()->advances[0];
        part.ScaleTextAxes(nullptr, 0.5, 1.0);
        const DRect after = part.GetBox();
        EXPECT_GE(after.Width(), before.Width() - 1e-9) << horizontal;
        EXPECT_GE(after.Height(), before.Height() - 1e-9) << horizontal;
        if (!horizontal)
            EXPECT_DOUBLE_EQ(part.GetBuffer()->advances[0], advance);
        else
            EXPECT_LT(part.GetBuffer()->advances[0], advance);
    }
    CTxTextParts vertical;
    Prepare(vertical, Style(100), false);
    const double advance = vertical.GetBuffer()->advances[0];
    vertical.ScaleTextAxes(nullptr, 1.0, 0.5);
    EXPECT_LT(vertical.GetBuffer()->advances[0], advance);
}

TEST(TextScale, UniformScalingKeepsTheLineCount)
{
    // Three lines in a box that is not scaled: a shrink makes the lines shorter, and the sizes
    // grow back by 5 % steps until the text breaks into three lines again; factor 1 keeps the
    // sizes.
    for (double factor : {1.0, 0.6, 1.3}) {
        CTxTextParts part;
        part.Header().direction = 1;
        const std::string text = Sjis("株式会社クオルヴィ名刺印刷山田太郎");
        ASSERT_TRUE(part.SetText(text, std::vector<BYTE>(text.size(), 0), {Style(100)}));
        part.SetBox(DRect{0, 0, 720, 400});
        ASSERT_EQ(part.Expand(), 1);
        part.ComputeAdvances(static_cast<CDC*>(nullptr));
        part.Relayout(0);
        const int lines = part.GetBuffer()->l;
        ASSERT_EQ(lines, 3);
        part.ScaleText(nullptr, factor, factor);
        EXPECT_EQ(part.GetBuffer()->l, lines) << factor;
        if (factor == 1.0)
            EXPECT_EQ(First(part).size, 100);
        else
            EXPECT_NE(First(part).size, 100) << factor;
    }
}

TEST(TextScale, DraggingAHandleScalesTheCharacters)
{
    // The way a user does it: the part's scale with a factor of 2 doubles the sizes (the
    // line count stays).
    CTxTextParts part;
    TextStyleRecord st = Style(100);
    Prepare(part, st);
    part.Compact();
    part.Scale(nullptr, 2.0, 2.0, 0, 0);
    ASSERT_EQ(part.Expand(), 1);
    EXPECT_NEAR(First(part).size, 200, 10);
}
