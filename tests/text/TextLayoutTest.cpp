// The layout engine on fixed advances (a full-width character as wide as its size, a half-width
// one half of it): line breaking with the Japanese rules, spacing, justification, alignment,
// stacking, fitting and the line limit.
#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace texttest;

TEST(TextKinsoku, TablesHoldExactlyTheRuleCharacters)
{
    // Every listed character of each class, then characters that belong to neither.
    const std::string start =
        Sjis("、。，．？！ー’”）〕］｝〉》」』】ぁぃぅぇぉっゃゅょァィゥェォッャュョ") +
        "\xA4\xA1,.\xB0)]}\xA3\xA7\xA8\xA9\xAA\xAB\xAF\xAC\xAD\xAE";
    const std::string end = Sjis("‘“（〔［｛〈《「『【") + "([{\xA2";
    auto codes = [](const std::string& s) {
        std::vector<UINT> out;
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t n = cp932::CharLength(s, i);
            out.push_back(n == 2 ? (UINT(BYTE(s[i])) << 8) | BYTE(s[i + 1]) : BYTE(s[i]));
            i += n;
        }
        return out;
    };
    const auto startCodes = codes(start), endCodes = codes(end);
    ASSERT_EQ(startCodes.size(), 54u);
    ASSERT_EQ(endCodes.size(), 15u);
    for (UINT c : startCodes) {
        EXPECT_TRUE(IsKinsokuLineStart(c)) << std::hex << c;
        EXPECT_FALSE(IsKinsokuLineEnd(c)) << std::hex << c;
    }
    for (UINT c : endCodes) {
        EXPECT_TRUE(IsKinsokuLineEnd(c)) << std::hex << c;
        EXPECT_FALSE(IsKinsokuLineStart(c)) << std::hex << c;
    }
    for (UINT c : codes(Sjis("あアa1 ・「")))
        EXPECT_FALSE(IsKinsokuLineStart(c)) << std::hex << c;
    EXPECT_FALSE(IsKinsokuLineEnd(codes(Sjis("」"))[0]));
}

TEST(TextLayout, LineBreaksFollowTheJapaneseRules)
{
    struct Case {
        const char* name;
        const char* text;
        double width;
        std::vector<const char*> lines;
    };
    // Full-width advance 10, half-width 5.
    const Case cases[] = {
        {"plain overflow", "あいうえおか", 50, {"あいうえお", "か"}},
        {"full stop squeezed in", "あいうえお。", 50, {"あいうえお。"}},
        {"full stop that cannot be squeezed starts the line", "あ。", 14, {"あ", "。"}},
        {"opening bracket moves down with the next character",
         "あいうえ「か",
         50,
         {"あいうえ", "「か"}},
        {"opening bracket that starts the line stays", "「か", 15, {"「", "か"}},
        {"long Latin word breaks between letters", "abcdefghij", 22, {"abcd", "efgh", "ij"}},
        {"mixed half and full width", "ABあいC", 20, {"ABあ", "いC"}},
        {"run of punctuation: one squeezed, the rest start the next line",
         "あ。。。。",
         20,
         {"あ。。", "。。"}},
        {"small kana is a line-start character", "あいうえおっ", 50, {"あいうえおっ"}},
        {"character wider than the box stands alone", "あい", 5, {"あ", "い"}},
        {"paragraphs end lines", "あい\nう", 50, {"あい\n", "う"}},
        {"comma after a squeezed long-vowel mark is squeezed in too",
         "あいうえおー、か",
         50,
         {"あいうえおー、", "か"}},
        {"comma that cannot follow the squeezed mark takes a character down with it",
         "あいー、う",
         22,
         {"あ", "いー、", "う"}},
        {"squeezed last character of a paragraph keeps its line feed",
         "あいうえお。\nか",
         50,
         {"あいうえお。\n", "か"}},
    };
    for (const Case& c : cases) {
        CTxTextParts part;
        LayOut(part, Sjis(c.text), DRect{0, 0, c.width, 100});
        std::vector<std::string> want;
        for (const char* l : c.lines)
            want.push_back(Sjis(l));
        EXPECT_EQ(Lines(part), want) << c.name;
    }
}

TEST(TextLayout, SqueezedAndPulledLinesAreJustifiedToTheBox)
{
    // 。 squeezed onto a full line: code 5, negative spacing, extent = the available length.
    CTxTextParts part;
    LayOut(part, Sjis("あいうえお。"), DRect{0, 0, 50, 100});
    const TextEditBuffer& b = *part.GetBuffer();
    ASSERT_EQ(b.l, 1);
    EXPECT_EQ(b.lines[0].code, TextLineRecord::kJustified);
    EXPECT_DOUBLE_EQ(b.lines[0].spacing, -20.0);
    EXPECT_DOUBLE_EQ(b.lines[0].extent, 50.0);
    EXPECT_DOUBLE_EQ(b.positions[10], 50.0 - 10.0 - 5 * 2.0 + 10.0); // 。 after five gaps of -2

    // The line left when 「 moves down is spread over the box.
    CTxTextParts pulled;
    LayOut(pulled, Sjis("あいうえ「か"), DRect{0, 0, 50, 100});
    const TextEditBuffer& p = *pulled.GetBuffer();
    EXPECT_EQ(p.lines[0].code, TextLineRecord::kJustified);
    EXPECT_NEAR(p.lines[0].extent, 50.0, 1e-9);
    EXPECT_EQ(p.lines[1].code, 0);
}

TEST(TextLayout, JustifySpreadsTheGapsWithTheFirstAdvanceAsMeasure)
{
    // A = 100, three advances of 20: e = 100, positions 0, 40, 80.
    CTxTextParts part;
    LayOut(part, Sjis("あいう"), DRect{0, 0, 100, 100}, true, 20);
    int count = 0, next = 0;
    double extent = 0;
    part.JustifyLine(0, 6, &count, &extent, &next);
    const TextEditBuffer& b = *part.GetBuffer();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(next, 6);
    EXPECT_DOUBLE_EQ(extent, 100.0);
    EXPECT_DOUBLE_EQ(b.lines[0].spacing, 100.0);
    EXPECT_EQ(b.lines[0].code, TextLineRecord::kJustified);
    EXPECT_DOUBLE_EQ(b.positions[0], 0.0);
    EXPECT_DOUBLE_EQ(b.positions[1], 20.0); // the trail byte holds the end
    EXPECT_DOUBLE_EQ(b.positions[2], 40.0);
    EXPECT_DOUBLE_EQ(b.positions[4], 80.0);
}

TEST(TextLayout, LetterSpacingPlacesCharactersWithTheHalfAdvanceLimit)
{
    struct Case {
        int spacing;
        double second, third;
    };
    // Gaps are spacing % of the mean advance; -100 would overlap fully, the limit keeps half.
    const Case cases[] = {{0, 10, 20}, {100, 20, 40}, {-50, 5, 10}, {-100, 5, 10}, {20, 12, 24}};
    for (const Case& c : cases) {
        CTxTextParts part;
        part.Header().letterSpacing = std::int16_t(c.spacing);
        LayOut(part, Sjis("あいう"), DRect{0, 0, 200, 100});
        const TextEditBuffer& b = *part.GetBuffer();
        EXPECT_DOUBLE_EQ(b.positions[2], c.second) << c.spacing;
        EXPECT_DOUBLE_EQ(b.positions[4], c.third) << c.spacing;
        EXPECT_DOUBLE_EQ(b.lines[0].extent, c.third + 10) << c.spacing;
        EXPECT_DOUBLE_EQ(b.positions[6], c.third + 10) << "end position after the last byte";
    }
}

TEST(TextLayout, AlignmentMovesLinesAndSharesTheRestInJustify)
{
    struct Case {
        int align;
        const char* text;
        double start;
        std::vector<double> positions; // of each character's lead byte
        double extent;
    };
    // Box 100, three characters of 10: F = 70.
    const Case cases[] = {
        {0, "あいう", 0, {0, 10, 20}, 30},
        {1, "あいう", 35, {0, 10, 20}, 30},
        {2, "あいう", 70, {0, 10, 20}, 30},
        {3, "あいう", 0, {0, 45, 90}, 100},           // F x m / (h - 1), h = 3 characters
        {3, "あ", 45, {0}, 10},                       // one character is centred
        {3, "aあい", 0, {0, 5 + 37.5, 15 + 75}, 100}, // mixed widths share F per character
    };
    for (const Case& c : cases) {
        CTxTextParts part;
        part.Header().lineAlign = c.align;
        const std::string text = Sjis(c.text);
        LayOut(part, text, DRect{0, 0, 100, 100});
        const TextEditBuffer& b = *part.GetBuffer();
        EXPECT_DOUBLE_EQ(b.lines[0].start, c.start) << c.align << c.text;
        EXPECT_DOUBLE_EQ(b.lines[0].extent, c.extent) << c.align << c.text;
        std::size_t k = 0;
        for (double want : c.positions) {
            EXPECT_DOUBLE_EQ(b.positions[k], want) << c.align << c.text << " byte " << k;
            k += cp932::CharLength(text, k);
        }
    }
    // Justify: a closing line feed moves with the last character.
    CTxTextParts part;
    part.Header().lineAlign = 3;
    LayOut(part, Sjis("あいう\nえ"), DRect{0, 0, 100, 100});
    const TextEditBuffer& b = *part.GetBuffer();
    EXPECT_DOUBLE_EQ(b.positions[4], 90.0);
    EXPECT_DOUBLE_EQ(b.positions[6], 30.0 + 70.0);
}

TEST(TextLayout, LinesStackWithTheLineSpacingAndTheirThickestCharacter)
{
    struct Case {
        int spacing;
        double second, third;
    };
    // Lines of thickness 10, 20 and 10.
    const Case cases[] = {{0, 10, 30}, {50, 10 + 7.5, 30 + 15}, {-100, 10 - 15, 30 - 30}};
    for (const Case& c : cases) {
        CTxTextParts part;
        part.Header().lineSpacing = std::int16_t(c.spacing);
        const std::string text = Sjis("あ\nい\nう");
        std::vector<BYTE> index(text.size(), 0);
        index[3] = index[4] = index[5] = 1;
        part.SetText(text, index, {Style(10), Style(20)});
        part.SetBox(DRect{0, 0, 100, 100});
        part.Expand();
        FixedMeasure m;
        part.ComputeAdvances(m);
        part.Relayout(0);
        const TextEditBuffer& b = *part.GetBuffer();
        ASSERT_EQ(b.l, 3);
        EXPECT_DOUBLE_EQ(b.lines[1].thickness, 20.0);
        EXPECT_DOUBLE_EQ(b.lines[1].across, c.second) << c.spacing;
        EXPECT_DOUBLE_EQ(b.lines[2].across, c.third) << c.spacing;
    }
}

TEST(TextLayout, ThicknessFollowsTheWidthModeAcrossTheLine)
{
    struct Case {
        bool horizontal;
        int mode;
        double want;
    };
    const Case cases[] = {{true, 0, 40},  {true, 1, 40},  {true, 2, 20},  {true, 3, 40},
                          {false, 0, 40}, {false, 1, 10}, {false, 2, 40}, {false, 3, 25}};
    for (const Case& c : cases) {
        CTxTextParts part;
        part.Header().direction = c.horizontal ? 1 : 0;
        TextStyleRecord st = Style(40);
        st.widthMode = c.mode;
        st.widthPercent = 25;
        st.heightPercent = 50;
        st.absWidth = 25;
        EXPECT_DOUBLE_EQ(part.StyleThickness(st), c.want) << c.horizontal << c.mode;
    }
    // Sizes by unit: tenths of a point and of a millimetre at 254 units per inch.
    EXPECT_DOUBLE_EQ(CTxTextParts::SizeToUnits(254.0, 0, 720), 254.0);
    EXPECT_DOUBLE_EQ(CTxTextParts::SizeToUnits(254.0, 1, 100), 100.0);
    EXPECT_DOUBLE_EQ(CTxTextParts::SizeToUnits(254.0, 2, 37), 37.0);
}

TEST(TextLayout, FittingGrowsTheBoxTheWayTheLinesStack)
{
    // Horizontal: the bottom follows the text; vertical: the left edge moves, the top grows up.
    CTxTextParts h;
    LayOut(h, Sjis("あいうえお"), DRect{0, 0, 30, 5});
    EXPECT_EQ(h.FitAcross(0), 1);
    EXPECT_EQ(h.GetBox().bottom, 20.0); // two lines of 10
    EXPECT_EQ(h.FitAcross(0), 0);       // already large enough
    h.FitAlong();
    EXPECT_EQ(h.GetBox().right, 32.0); // longest line + 2

    CTxTextParts v;
    LayOut(v, Sjis("あいうえお"), DRect{100, 0, 200, 30}, false);
    v.FitAcross(1);
    EXPECT_EQ(v.GetBox().right, 200.0);
    EXPECT_EQ(v.GetBox().left, 180.0);
    const TextEditBuffer& b = *v.GetBuffer();
    EXPECT_DOUBLE_EQ(b.lines[1].across, 10.0);

    CTxTextParts small;
    LayOut(small, Sjis("あ"), DRect{100, 100, 110, 103}, false, 40);
    EXPECT_EQ(small.EnsureMinLength(), 1);
    EXPECT_EQ(small.GetBox().top, 103.0 - 40.0);
    EXPECT_EQ(small.GetBox().bottom, 103.0);

    // An empty text: nothing to stack or fit across; along becomes 2.
    CTxTextParts empty;
    empty.Header().direction = 1;
    empty.SetBox(DRect{0, 0, 50, 50});
    empty.Expand();
    EXPECT_EQ(empty.StackLines(0), 0);
    EXPECT_EQ(empty.FitAcross(1), 0);
    empty.FitAlong();
    EXPECT_EQ(empty.GetBox().right, 2.0);
}

TEST(TextLayout, RewrapKeepsSizesAndFollowsTheBox)
{
    CTxTextParts part;
    LayOut(part, Sjis("あいうえおかきくけこ"), DRect{0, 0, 100, 10});
    EXPECT_EQ(part.GetBuffer()->l, 1);
    part.SetBox(DRect{0, 0, 30, 10});
    part.RewrapToBox();
    EXPECT_EQ(part.GetBuffer()->l, 4);
    EXPECT_EQ(part.GetBox().bottom, 40.0);
    EXPECT_EQ(part.GetText(), Sjis("あいうえおかきくけこ"));
}

TEST(TextLayout, LineLimitKeepsTheWholeText)
{
    // 600 characters in a box one character wide would need 600 lines: the layout stops
    // splitting at 511 lines and the last one holds the rest; no byte is cut.
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += Sjis("あ");
    CTxTextParts part;
    part.Header().direction = 1;
    part.SetText(text, std::vector<BYTE>(text.size(), 0), {Style(10)});
    part.SetBox(DRect{0, 0, 10, 10});
    part.Expand();
    FixedMeasure m;
    part.ComputeAdvances(m);
    EXPECT_EQ(part.Relayout(0), 0);
    const TextEditBuffer& b = *part.GetBuffer();
    EXPECT_EQ(b.l, TextEditBuffer::kMaxLaidOutLines);
    EXPECT_EQ(b.n, 1200);
    EXPECT_EQ(b.lines[b.l - 1].first + b.lines[b.l - 1].count, 1200);
    EXPECT_EQ(b.lines[b.l - 1].count, (600 - 510) * 2);
    EXPECT_TRUE(CTxTextParts::IsConsistent(b));
    part.Compact();
    EXPECT_EQ(part.GetText(), text);
}

TEST(TextLayout, FullBufferWritesItsEndPositionInTheSpareEntry)
{
    // 8192 bytes: the last line's end position goes one past the text.
    const std::string text(TextEditBuffer::kMaxBytes, 'a');
    CTxTextParts part;
    part.Header().direction = 1;
    ASSERT_TRUE(part.SetText(text, std::vector<BYTE>(text.size(), 0), {Style(10)}));
    part.SetBox(DRect{0, 0, 100000, 10});
    part.Expand();
    FixedMeasure m;
    part.ComputeAdvances(m);
    EXPECT_EQ(part.Relayout(0), 1);
    const TextEditBuffer& b = *part.GetBuffer();
    EXPECT_DOUBLE_EQ(b.positions[TextEditBuffer::kMaxBytes], 5.0 * TextEditBuffer::kMaxBytes);
    EXPECT_FALSE(part.SetText(text + "a", std::vector<BYTE>(text.size() + 1, 0), {Style(10)}));
}

TEST(TextLayout, EmptyLinesTakeThePreviousStyleOrTheCaret)
{
    CTxTextParts part;
    const std::string text = Sjis("あ\n");
    part.CaretStyle() = Style(30);
    part.SetText(text, {0, 0, 0}, {Style(20)});
    part.SetBox(DRect{0, 0, 100, 100});
    part.Expand();
    TextEditBuffer& b = *part.GetBuffer();
    // A trailing empty line after the paragraph.
    b.lines[b.l] = TextLineRecord{};
    b.lines[b.l].first = 3;
    b.l++;
    FixedMeasure m;
    part.ComputeAdvances(m);
    part.Relayout(0);
    ASSERT_EQ(b.l, 2);
    EXPECT_DOUBLE_EQ(part.LineThickness(1), 20.0);
    // No byte before the first line: the caret style.
    CTxTextParts none;
    none.CaretStyle() = Style(30);
    none.Expand();
    TextEditBuffer& e = *none.GetBuffer();
    e.l = 1;
    EXPECT_EQ(none.StyleOfPreviousChar(0, 0), -1);
    EXPECT_DOUBLE_EQ(none.LineThickness(0), 30.0);
}

TEST(TextLayout, AfterAStyleChangeTheBoxOnlyGrows)
{
    // Horizontal: larger characters widen the box and keep the lines.
    CTxTextParts part;
    LayOut(part, Sjis("あいうえお"), DRect{0, 0, 30, 20});
    ASSERT_EQ(part.GetBuffer()->l, 2);
    part.GetBuffer()->styles[0].size = 20;
    FixedMeasure m;
    EXPECT_EQ(part.RelayoutAfterChange(m), 1);
    EXPECT_EQ(part.GetBuffer()->l, 2);
    EXPECT_EQ(part.GetBox().right, 62.0);
    EXPECT_EQ(part.GetBox().bottom, 40.0);

    // Smaller characters: the box keeps its length along and the text is broken again.
    CTxTextParts smaller;
    LayOut(smaller, Sjis("あいうえお"), DRect{0, 0, 30, 20}, true, 10);
    smaller.GetBuffer()->styles[0].size = 5;
    smaller.RelayoutAfterChange(m);
    EXPECT_EQ(smaller.GetBox().right, 30.0);
    EXPECT_EQ(smaller.GetBuffer()->l, 1);
    EXPECT_EQ(smaller.GetBox().bottom, 5.0);

    // Vertical: the bottom may grow, the right edge never moves, so the text is re-broken.
    CTxTextParts v;
    LayOut(v, Sjis("あいうえお"), DRect{0, 0, 20, 30}, false);
    v.GetBuffer()->styles[0].size = 20;
    v.RelayoutAfterChange(m);
    EXPECT_EQ(v.GetBox().right, 20.0);
    EXPECT_EQ(v.GetBox().bottom, 62.0);
    EXPECT_EQ(v.GetBuffer()->l, 2);
    EXPECT_EQ(v.GetBox().left, 20.0 - 40.0);
}
