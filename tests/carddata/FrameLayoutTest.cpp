// Text layout and fitting of flow-in frames: the three size modes with text too long, exactly
// as long as the frame and short, vertical frames, spacing, line splitting and the layout cache.
#include "BarcodeTestUtil.h"

#include "carddata/CTxFrameParts.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using barcodetest::Canvas;

namespace {

// Whatever is not set here keeps the class defaults, and the expected values below depend on them:
// size 140, width 100 percent and spacing 10.
std::unique_ptr<CTxFrameParts> TextFrame(double width, double height, int mode,
                                         const std::string& text, int horizontal = 1)
{
    auto f = std::make_unique<CTxFrameParts>(DRect{0, 0, width, height});
    f->m_strOwnText = text;
    f->m_style.sizeMode = std::int16_t(mode);
    f->m_style.horizontal = horizontal;
    return f;
}

// The length of the frame's longest line at the style's size, width and spacing.
double Longest(CTxFrameParts& f, CDC* dc, const std::vector<std::string>& lines)
{
    // The style is read at the time of the call, so after a fit this measures with the fitted
    // values.
    const LOGFONT a = CTxFrameParts::FaceRecord(f.m_style.face1, f.m_style.face1Style);
    const LOGFONT b = CTxFrameParts::FaceRecord(f.m_style.face2, f.m_style.face2Style);
    // Font sizes are tenths of a point, 720 to the inch, and lengths are tenths of a millimetre,
    // 254 to the inch. Size 283 becomes 283 * 254 / 720 = 99.8 units.
    return f.MeasureLongestLine(dc, lines, a, b, f.m_style.fontSize * 254.0 / 720.0,
                                f.m_style.widthPercent, f.m_style.charSpacing, nullptr);
}

} // namespace

// The style as the fit left it, with the line length measured anew from that style. Comparing
// longest with the frame therefore tests the stored values, not a figure reported by the fit.
struct Fitted {
    int size;
    double width;
    int spacing;
    double longest;
};

// The fit writes its result into the frame's style, so the frame is changed afterwards. Each case
// needs a fresh frame, or it would start from the size and spacing of the one before.
Fitted Fit(CTxFrameParts& f, CDC* dc)
{
    std::vector<std::string> lines;
    f.FitPlainText(dc, f.m_strOwnText, lines);
    return {f.m_style.fontSize, f.m_style.widthPercent, f.m_style.charSpacing,
            Longest(f, dc, lines)};
}

const char* const kText = "ABCDEFGHIJ";

TEST(FrameLayout, FitModesWithLongExactAndShortText)
{
    Canvas c(1000, 400);
    // The length of the text at the height of a 100-unit frame (size 283), width 100, spacing 10.
    auto probe = TextFrame(5000, 100, FrameTextStyle::kAuto, kText);
    // The frame is 5000 wide so that nothing has to shrink. The size then follows from the height
    // alone: 100 * 720 / 254 = 283.5, cut to 283.
    const double natural = Fit(*probe, &c.dc).longest;
    ASSERT_EQ(probe->m_style.fontSize, 283);
    // Makes sure the short widths below really are too short. With more than 400 units at size
    // 283, the text needs at least roughly 198 at size 140, so 300 and 150 both force a fit.
    ASSERT_GT(natural, 400.0);

    // Each mode gives way differently when the text is too long: kAuto lowers the size and keeps
    // the width scale, while kFitFrame and kSetSize keep the size and narrow the characters. The
    // width equal to natural is the boundary where nothing may change yet.
    const struct {
        int mode;
        double width;
        int size;      // -1: smaller than the natural size
        bool narrowed; // width scale below 100
    } cases[] = {
        {FrameTextStyle::kAuto, 300, -1, false},
        {FrameTextStyle::kAuto, natural, 283, false},
        {FrameTextStyle::kAuto, 3000, 283, false},
        {FrameTextStyle::kFitFrame, 300, 283, true},
        {FrameTextStyle::kFitFrame, natural, 283, false},
        {FrameTextStyle::kFitFrame, 3000, 283, false},
        {FrameTextStyle::kSetSize, 150, 140, true},
        {FrameTextStyle::kSetSize, natural, 140, false},
        {FrameTextStyle::kSetSize, 3000, 140, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " width " << k.width);
        auto f = TextFrame(k.width, 100, k.mode, kText);
        const Fitted r = Fit(*f, &c.dc);
        if (k.size < 0) {
            EXPECT_LT(r.size, 283);
            EXPECT_GT(r.size, 100);
        } else {
            EXPECT_EQ(r.size, k.size);
        }
        if (k.narrowed) {
            EXPECT_LT(r.width, 100.0);
            EXPECT_GE(r.width, 5.0);
        } else {
            EXPECT_EQ(r.width, 100.0);
        }
        EXPECT_GE(r.spacing, 0);
        // Half a unit, 0.05 mm, is allowed for rounding of the fitted values.
        EXPECT_LE(r.longest, k.width + 0.5);
        if (k.width >= natural) {
            EXPECT_EQ(r.spacing, 10); // text that fits keeps its spacing
        }
    }
}

TEST(FrameLayout, NarrowerSpacingAloneFitsASlightlyLongLine)
{
    Canvas c(1000, 400);
    auto probe = TextFrame(5000, 100, FrameTextStyle::kFitFrame, kText);
    const double natural = Fit(*probe, &c.dc).longest;
    // Ten units too long is little enough to be taken out of the gaps between the characters.
    // Spacing gives way first, and the width scale is touched only when that is not enough.
    auto f = TextFrame(natural - 10.0, 100, FrameTextStyle::kFitFrame, kText);
    const Fitted r = Fit(*f, &c.dc);
    EXPECT_EQ(r.size, 283);
    EXPECT_EQ(r.width, 100.0);
    EXPECT_GT(r.spacing, 0);
    EXPECT_LT(r.spacing, 10);
    // No half unit of slack here. The style holds the spacing as a whole number, and rounding it
    // up could push the line past the frame again.
    EXPECT_LE(r.longest, natural - 10.0);
    // The layout keeps its own copy of the spacing, which must agree with the style or drawing and
    // measuring would differ.
    EXPECT_EQ(f->m_layout.charSpacing, r.spacing);
}

TEST(FrameLayout, SetSizeInALowFrameIsForcedToTheFrameHeight)
{
    Canvas c(1000, 400);
    // The default size 140 is about 49 units high and cannot fit into 30. The width of 3000 keeps
    // the length from playing a part, so the width scale must stay at 100.
    auto f = TextFrame(3000, 30, FrameTextStyle::kSetSize, kText);
    const Fitted r = Fit(*f, &c.dc);
    EXPECT_EQ(r.size, int(30.0 * 720 / 254)); // 85
    EXPECT_EQ(r.width, 100.0);
}

TEST(FrameLayout, SpacingNeverNegativeAndWidthNeverBelowFive)
{
    Canvas c(1000, 400);
    // Sixty wide letters in 40 units leave two thirds of a unit for each, which drives the fit to
    // its limits. The text need not fit at those limits, so its length is not checked.
    const std::string longText(60, 'W');
    for (int mode : {0, 1, 2}) {
        // Starting from 0 covers the case where there is no spacing left to take away.
        for (int spacing : {0, 10}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " spacing " << spacing);
            auto f = TextFrame(40, 100, mode, longText);
            f->m_style.charSpacing = std::int16_t(spacing);
            const Fitted r = Fit(*f, &c.dc);
            EXPECT_GE(r.spacing, 0);
            EXPECT_GE(f->m_layout.charSpacing, 0.0);
            EXPECT_GE(r.width, 5.0);
        }
    }
}

TEST(FrameLayout, VerticalFramesFitAlongTheirHeight)
{
    Canvas c(1000, 1000);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // Five double-byte kana and three Latin letters. The literal is split before ABC because
        // those letters are hex digits and would otherwise be read as part of the escape \xA8.
        auto f = TextFrame(100, 300, mode, "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8" "ABC", 0);
        const Fitted r = Fit(*f, &c.dc);
        // For a vertical frame the line length is measured down the page, so the limit is the
        // height of 300, not the width of 100.
        EXPECT_LE(r.longest, 300.5);
        EXPECT_GE(r.spacing, 0);
        // The cross size is the frame's width.
        EXPECT_LE(r.size, int(100.0 * 720 / 254));
    }
}

TEST(FrameLayout, LineSplittingAndKanjiDigits)
{
    LOGFONT japanese;
    japanese.lfCharSet = SHIFTJIS_CHARSET;
    LOGFONT western;
    western.lfCharSet = ANSI_CHARSET;
    std::vector<std::string> lines;
    // The two switches work in sequence: half widens "12" to full-width digits, and kanji turns
    // full-width digits into numerals. With kanji alone "12" is therefore unchanged. Neither
    // applies without a font or with one that is not Shift-JIS. A line break at the end adds no
    // empty line, but a blank line in the middle is kept.
    const struct {
        std::string text;
        int half, kanji;
        const LOGFONT* font;
        std::vector<std::string> expected;
    } cases[] = {
        {"", 1, 1, &japanese, {}},
        {"A\r\n", 0, 0, &japanese, {"A"}},
        {"A\r\n\r\nB", 0, 0, &japanese, {"A", "", "B"}},
        {"12\r\n3", 1, 1, &japanese, {"\x88\xEA\x93\xF1", "\x8E\x4F"}}, // 一二 / 三
        {"12", 1, 0, &japanese, {"\x82\x50\x82\x51"}},                  // １２
        {"12", 0, 1, &japanese, {"12"}},
        {"12", 1, 1, &western, {"12"}},
        {"12", 1, 1, nullptr, {"12"}},
        {"\x82\x4F\x82\x58", 1, 1, &japanese, {"\x81\x5A\x8B\xE3"}}, // ０９ -> 〇九
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // The same vector is passed for each case, so lines left from the previous text must be
        // cleared by the call.
        EXPECT_EQ(CTxFrameParts::SplitTextLines(k.text, lines, k.half, k.kanji, k.font),
                  int(k.expected.size()));
        EXPECT_EQ(lines, k.expected);
    }
    // Characters are counted, not bytes: 2 for "AB", 2 for the kana and "C", and 0 for the empty
    // line, where the bytes would add up to 5.
    EXPECT_EQ(CTxFrameParts::CountLineChars({"AB",
                                             "\x82\xA0"
                                             "C",
                                             ""}),
              4);
    EXPECT_TRUE(CTxFrameParts::IsSingleByteChar("A"));
    // A byte above 0x7F is not enough to call a character double-byte, since CP932 keeps
    // half-width katakana in single bytes.
    EXPECT_TRUE(CTxFrameParts::IsSingleByteChar("\xB1")); // half-width katakana
    EXPECT_FALSE(CTxFrameParts::IsSingleByteChar("\x82\xA0"));
    EXPECT_FALSE(CTxFrameParts::IsSingleByteChar("\x01"));
    EXPECT_FALSE(CTxFrameParts::IsSingleByteChar(""));

    // Kanji numerals only in vertical writing: a horizontal frame keeps its digits.
    CTxFrameParts frame;
    frame.m_style.halfToFull = 1;
    frame.m_style.kanjiDigits = 1;
    frame.m_style.kanjiVerticalOnly = 1;
    // Only the step to numerals is dropped in a horizontal frame; the digit is still widened.
    frame.SplitLines("7", lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "\x82\x56"); // ７
}

TEST(FrameLayout, LayoutCacheHoldsOneCellPerCharacter)
{
    Canvas c(1000, 400);
    auto f = TextFrame(600, 200, FrameTextStyle::kAuto, "AB\r\nCDE\r\n");
    EXPECT_EQ(f->LayoutPlainText(&c.dc, f->m_strOwnText), 1);
    const CTxFrameParts::LayoutCache cells = f->GetLayoutCache(&c.dc);
    // Line breaks get no cell: cells 0 and 1 are "AB", cells 2 to 4 are "CDE". The count is
    // asserted because the cells are indexed below.
    ASSERT_EQ(cells.size(), 5u);
    // Two lines, one below the other; characters left to right inside the frame.
    EXPECT_LT(cells[0].right, cells[1].left + 1e-9);
    EXPECT_GT(cells[2].top, cells[0].bottom - 1e-9);
    for (const DRect& r : cells) {
        EXPECT_GE(r.left, -1e-9);
        EXPECT_LE(r.right, 600.5);
        EXPECT_GE(r.top, -1e-9);
        EXPECT_LE(r.bottom, 200.5);
    }
    // The printer has a cache of its own.
    c.dc.m_bPrinting = true;
    EXPECT_TRUE(f->GetLayoutCache(&c.dc).empty());
    // The flag must be back to screen before the last check. Otherwise that check would look at
    // the printer's cache, which was empty all along, and would pass whatever the call below does.
    c.dc.m_bPrinting = false;
    f->FreeLayoutCache(nullptr);
    EXPECT_TRUE(f->GetLayoutCache(&c.dc).empty());

    auto empty = TextFrame(600, 200, FrameTextStyle::kAuto, "");
    // An empty text reports 0 and leaves no cells, so callers must not expect a first cell.
    EXPECT_EQ(empty->LayoutPlainText(&c.dc, ""), 0);
    EXPECT_TRUE(empty->GetLayoutCache(&c.dc).empty());
}

TEST(FrameLayout, RotationDoesNotChangeTheLayout)
{
    Canvas c(1000, 400);
    auto plain = TextFrame(600, 200, FrameTextStyle::kFitFrame, "ABCDEFGHIJKLMNOP");
    auto turned = TextFrame(600, 200, FrameTextStyle::kFitFrame, "ABCDEFGHIJKLMNOP");
    turned->SetAngle(30.0);
    plain->LayoutPlainText(&c.dc, plain->m_strOwnText);
    turned->LayoutPlainText(&c.dc, turned->m_strOwnText);
    // Compared exactly, without a tolerance, because the cells are kept in the coordinates of the
    // unturned frame. The angle must not enter the calculation at all.
    EXPECT_EQ(plain->GetLayoutCache(&c.dc), turned->GetLayoutCache(&c.dc));
    EXPECT_EQ(turned->GetAngle(), 30.0);
    EXPECT_NEAR(turned->GetPointsBox().right, 600.0, 1e-9);
}

TEST(FrameLayout, AlignmentAndLinePosition)
{
    Canvas c(1000, 400);
    const double box = 800;
    // Alignment 0 is left, 1 centred, 2 right and 3 spread over the whole width. The line position
    // counts the other way: 2 is the top, 1 the middle and 0 the bottom.
    const struct {
        int alignment, position;
    } cases[] = {{0, 2}, {1, 1}, {2, 0}, {3, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.alignment << " " << k.position);
        // The set size of 140 is about 49 units high in a frame of 800 by 300, which leaves free
        // room in both directions. Without it the alignments would give the same cells.
        auto f = TextFrame(box, 300, FrameTextStyle::kSetSize, "ABC");
        f->m_style.alignment = k.alignment;
        f->m_style.linePosition = k.position;
        f->LayoutPlainText(&c.dc, f->m_strOwnText);
        const auto& cells = f->GetLayoutCache(&c.dc);
        ASSERT_EQ(cells.size(), 3u);
        const double left = cells.front().left, right = cells.back().right;
        const double top = cells.front().top, bottom = cells.front().bottom;
        switch (k.alignment) {
        case 0: EXPECT_NEAR(left, 0.0, 1e-9); break;
        case 1: EXPECT_NEAR(left, box - right, 1.0); break;
        case 2: EXPECT_NEAR(right, box, 1e-6); break;
        case 3:
            EXPECT_NEAR(left, 0.0, 1e-9);
            EXPECT_NEAR(right, box, 1e-6);
            break;
        }
        switch (k.position) {
        case 2: EXPECT_NEAR(top, 0.0, 1e-9); break;
        case 1: EXPECT_NEAR(top, 300 - bottom, 1e-6); break;
        case 0: EXPECT_NEAR(bottom, 300, 1e-6); break;
        }
    }
    // A single character spread evenly starts at the start.
    auto one = TextFrame(box, 300, FrameTextStyle::kSetSize, "A");
    one->m_style.alignment = 3;
    one->LayoutPlainText(&c.dc, "A");
    EXPECT_NEAR(one->GetLayoutCache(&c.dc).at(0).left, 0.0, 1e-9);
}

TEST(FrameLayout, VerticalLinesRunFromRightToLeft)
{
    Canvas c(1000, 1000);
    auto f = TextFrame(300, 600, FrameTextStyle::kSetSize, "\x82\xA0\x82\xA2\r\n\x82\xA4", 0);
    // In vertical writing position 2 means the right edge, where the first line belongs, as it
    // means the top in horizontal writing.
    f->m_style.linePosition = 2;
    f->LayoutPlainText(&c.dc, f->m_strOwnText);
    const auto& cells = f->GetLayoutCache(&c.dc);
    // Cells 0 and 1 are the two characters of the first column, and cell 2 is the only one of the
    // second.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_NEAR(cells[0].right, 300.0, 1e-6); // first line at the right edge
    EXPECT_GT(cells[1].top, cells[0].top);    // down the line
    EXPECT_NEAR(cells[1].left, cells[0].left, 1e-9);
    EXPECT_LT(cells[2].right, cells[0].left + 1e-9); // the next line to the left
}

TEST(FrameLayout, ContentSizes)
{
    Canvas c(1000, 400);
    CTxFrameParts frame(DRect{0, 0, 100, 100});
    // The frame is 100 by 100, so these values show that the content size does not come from the
    // box. Without a binding or a text it falls back to 500 by 50.
    EXPECT_EQ(frame.GetContentSize(&c.dc).x, 500.0);
    EXPECT_EQ(frame.GetContentSize(&c.dc).y, 50.0);
    frame.m_nGroup = 1;
    frame.m_nField = 2;
    EXPECT_EQ(frame.GetContentSize(&c.dc).x, 200.0);
    frame.m_nField = 15;
    // The side of a QR code depends on its settings, so the expected value is computed from the
    // frame's own settings instead of being written as a number.
    EXPECT_EQ(frame.GetContentSize(&c.dc).x, GetQrSide(frame.m_barcode.m_qr, true).x);
    frame.m_nGroup = 2;
    frame.m_nField = 0;
    frame.m_strMerged = "AB\r\nC";
    const DPoint two = frame.GetContentSize(&c.dc);
    const double h = 140 * 254.0 / 720.0;
    // Two lines and one gap of a tenth of the line height: h is 140 * 254 / 720 = 49.4, so the
    // total is 2.1 * 49.4 = 103.7.
    EXPECT_NEAR(two.y, 2 * h + 0.1 * h, 1e-9);
    EXPECT_GT(two.x, 0.0);
    frame.m_style.horizontal = 0;
    const DPoint turned = frame.GetContentSize(&c.dc);
    // In vertical writing the lines stand side by side, so what was the height of the text block
    // becomes its width.
    EXPECT_NEAR(turned.x, two.y, 1e-9);
}
