/*
 * Checks the line, arrow and paint style records: their defaults, their archive forms, and the
 * corrections made to bad values. The archive tests share one path: a lambda writes through Stored
 * to get bytes, those bytes are compared with a literal or with a slice of another form, and
 * Loaded hands them to the matching reader. FullPaint supplies a paint record whose fields are all
 * non-default, so a field that is skipped, swapped or wrongly cleared shows up in a comparison.
 * The older paint forms are cut from the current bytes rather than written by a writer of their
 * own.
 */
#include "ArchiveTestUtil.h"

#include "graphics/DrawStyles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// A paint style with a distinct value in every field, slots beyond the count included.
PaintStyle FullPaint()
{
    PaintStyle s;
    s.fillKind = 3;
    s.hatch = 4;
    s.color = 0x112233;
    s.patternColor = 0x445566;
    s.gradKind = 9;
    s.raster = 64;
    s.rotation = -45.5;
    s.shiftX = 25.0;
    s.shiftY = 75.0;
    s.stopCount = 3;
    for (int i = 0; i < PaintStyle::kMaxStops; ++i) {
        // Gives positions 1, 11, ... 71, so each slot can be recognised in a byte dump; slot 7
        // holds 71, which is 0x47.
        s.stopPos[i] = 10 * i + 1;
        s.stopColor[i] = 0x010101u * COLORREF(i + 1);
    }
    s.gradFlags = 0x0301;
    s.gradScale = 40;
    s.gradDetail = 60;
    s.reserved1 = 0xAAAA;
    s.reserved2 = 0xBBBB;
    return s;
}

} // namespace

TEST(DrawStylesTest, Defaults)
{
    // Every field of the line and arrow records starts off its default, so a field that InitStyles
    // failed to set would fail the comparison.
    LineStyle line{3, 2.0, 0x123456};
    ArrowStyle arrow{2, 3, 0, 15, 3, 1.0};
    PaintStyle paint = FullPaint();
    InitStyles(&line, &arrow, &paint);
    EXPECT_EQ(line, (LineStyle{1, 0.0, 0x000000}));
    EXPECT_EQ(arrow, (ArrowStyle{0, 0, 1, 30, 1, 15.0}));

    PaintStyle want; // the record's own defaults are the same
    EXPECT_EQ(want.fillKind, 0);
    EXPECT_EQ(want.color, 0xFFFFFFu);
    EXPECT_EQ(want.patternColor, 0x0080FFu);
    EXPECT_EQ(want.raster, 256);
    EXPECT_EQ(want.stopCount, 2);
    // Stop slots 2..7 keep what they held.
    const PaintStyle full = FullPaint();
    for (int i = 2; i < PaintStyle::kMaxStops; ++i) {
        want.stopPos[i] = full.stopPos[i];
        want.stopColor[i] = full.stopColor[i];
    }
    EXPECT_EQ(want.stopPos[0], 0);
    EXPECT_EQ(want.stopPos[1], 100);
    EXPECT_EQ(want.stopColor[0], 0xFFFFFFu);
    EXPECT_EQ(want.stopColor[1], 0x0080FFu);
    EXPECT_EQ(paint, want);

    InitStyles(nullptr, nullptr, nullptr); // nothing given, nothing done
}

// Pins the byte layout with literals, because a round trip alone would not notice a change made to
// writer and reader alike. Numbers are little-endian: colour 0x00FF8040 is stored as 40 80 FF 00.
TEST(DrawStylesTest, LineAndArrowStoredForms)
{
    const LineStyle line{3, 0.5, 0x00FF8040};
    // The angle code 4 deliberately disagrees with the angle 45. The code is not among the stored
    // fields, so the reader has to derive it and yields 2.
    const ArrowStyle arrow{1, 2, 4, 45, 3, 12.0};
    const QByteArray bytes = Stored([&](CArchive& ar) {
        WriteLineStyle(ar, line);
        WriteArrowStyle(ar, arrow);
    });
    EXPECT_EQ(bytes,
              Hex("03000000 000000000000E03F 4080FF00"
                  "01000000 02000000 2D000000 03000000 0000000000002840"));
    Loaded(bytes, [&](CArchive& ar) {
        LineStyle l;
        ArrowStyle a;
        ReadLineStyle(ar, l);
        ReadArrowStyle(ar, a);
        EXPECT_EQ(l, line);
        EXPECT_EQ(a, (ArrowStyle{1, 2, 2, 45, 3, 12.0})); // angleCode comes from the angle
    });
}

TEST(DrawStylesTest, ArrowCorrectionsOnReading)
{
    struct Case {
        int storedAngle, angle, angleCode;
    };
    // Angles from 1 to 80 are kept and anything outside becomes 30. The code is then 0, 1, 2 or 3
    // for exactly 15, 30, 45 or 60, and 4 for other angles: 80 stays 80 with code 4, while 81
    // becomes 30 with code 1.
    const Case cases[] = {
        {0, 30, 1},  {-5, 30, 1}, {90, 30, 1}, {81, 30, 1}, {80, 80, 4},
        {15, 15, 0}, {30, 30, 1}, {45, 45, 2}, {60, 60, 3}, {1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedAngle);
        // The fields are streamed by hand in the order WriteArrowStyle uses: two ints, the angle,
        // another int, then the length as a double.
        const QByteArray bytes =
            Stored([&](CArchive& ar) { ar << 0 << 3 << c.storedAngle << 1 << 15.0; });
        Loaded(bytes, [&](CArchive& ar) {
            ArrowStyle a;
            ReadArrowStyle(ar, a);
            EXPECT_EQ(a.angle, c.angle);
            EXPECT_EQ(a.angleCode, c.angleCode);
        });
    }
}

TEST(DrawStylesTest, WidthsAndLengthsBeyondAnyCardAreDamage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Magnitudes of a million still load with either sign, while NaN and astronomically large
    // values throw. The exact limit is not pinned here.
    const struct {
        double width, length;
        bool loads;
    } cases[] = {{0.5, 12.0, true},  {1e6, -1e6, true},    {7.3e218, 12.0, false},
                 {nan, 12.0, false}, {0.5, -1e300, false}, {0.5, nan, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.length);
        const QByteArray bytes = Stored([&](CArchive& ar) {
            WriteLineStyle(ar, LineStyle{1, c.width, 0});
            WriteArrowStyle(ar, ArrowStyle{1, 2, 1, 30, 3, c.length});
        });
        Loaded(bytes, [&](CArchive& ar) {
            LineStyle l;
            ArrowStyle a;
            // Both reads share one lambda because a bad width throws in the line reader and a bad
            // length only later, in the arrow reader.
            const auto read = [&] {
                ReadLineStyle(ar, l);
                ReadArrowStyle(ar, a);
            };
            if (c.loads)
                EXPECT_NO_THROW(read());
            else
                EXPECT_THROW(read(), CArchiveException);
        });
    }
}

TEST(DrawStylesTest, PaintStyleStoredFormsRoundTripByteForByte)
{
    const PaintStyle full = FullPaint();
    const QByteArray current = Stored([&](CArchive& ar) { WritePaintStyle(ar, full); });
    // 52 bytes up to and including the stop count, 64 for eight positions and eight colours, and
    // 10 for the five trailing words. The slices below depend on this size, hence the assertion.
    ASSERT_EQ(current.size(), 126);
    // The current form is the memory image without its two bytes of padding.
    EXPECT_EQ(current, QByteArray(reinterpret_cast<const char*>(&full), 126));
    // All eight stop slots are written, whatever the count.
    EXPECT_EQ(current.mid(52 + 7 * 4, 4), Hex("47000000"));

    Loaded(current, [&](CArchive& ar) {
        PaintStyle got;
        ReadPaintStyle(ar, got);
        EXPECT_EQ(got, full);
        EXPECT_EQ(Stored([&](CArchive& out) { WritePaintStyle(out, got); }), current);
    });

    // The old form: the first 116 bytes; the gradient words read as 0 whatever they held.
    const QByteArray old = current.left(116);
    // The extra EE byte is a sentinel: reading it next proves that the old reader consumed exactly
    // 116 bytes.
    Loaded(old + Hex("EE"), [&](CArchive& ar) {
        // Starting from a full record shows that the reader clears the trailing words itself
        // instead of leaving them alone.
        PaintStyle got = full;
        ReadPaintStyleOld(ar, got);
        PaintStyle want = full;
        want.gradFlags = want.gradScale = want.gradDetail = want.reserved1 = want.reserved2 = 0;
        EXPECT_EQ(got, want);
        BYTE next = 0;
        ar >> next;
        EXPECT_EQ(next, 0xEE);
    });

    // The gradient halves alone.
    const QByteArray block = Stored([&](CArchive& ar) { WriteGradientBlock(ar, full); });
    // The gradient block starts at offset 16, after the fill kind, hatch and two colours of four
    // bytes each. Its old form is the same block without the last 10 bytes, so 100 long.
    EXPECT_EQ(block, current.mid(16));
    Loaded(current.mid(16, 100), [&](CArchive& ar) {
        PaintStyle got = full;
        got.gradFlags = 7;
        ReadGradientBlockOld(ar, got);
        EXPECT_EQ(got.gradFlags, 0);
        EXPECT_EQ(got.stopColor[7], full.stopColor[7]);
    });

    // A truncated record ends in an end-of-file error.
    EXPECT_EQ(ArchiveCause(current.left(125),
                           [](CArchive& ar) {
                               PaintStyle p;
                               ReadPaintStyle(ar, p);
                           }),
              CArchiveException::endOfFile);
}

// Unlike the field-by-field form, the raw form is the whole 128-byte structure, so the padding at
// offsets 126 and 127 is written too.
TEST(DrawStylesTest, PaintStyleRawImage)
{
    PaintStyle full = FullPaint();
    full.padding[0] = 0x5A; // kept as it was read
    const QByteArray raw = Stored([&](CArchive& ar) { WritePaintStyleRaw(ar, full); });
    ASSERT_EQ(raw.size(), 128);
    EXPECT_EQ(raw.mid(126, 2), Hex("5A00"));
    Loaded(raw, [&](CArchive& ar) {
        PaintStyle got;
        ReadPaintStyleRaw(ar, got);
        EXPECT_EQ(got, full);
    });
    // Old raw form: 116 bytes of the image and 4 ignored bytes.
    Loaded(raw.left(116) + Hex("DEADBEEF 01"), [&](CArchive& ar) {
        PaintStyle got = full;
        ReadPaintStyleRawOld(ar, got);
        EXPECT_EQ(got.stopColor[7], full.stopColor[7]);
        EXPECT_EQ(got.gradFlags, 0);
        EXPECT_EQ(got.reserved2, 0);
        // Getting 1 here shows that 120 bytes were consumed, the 116 of the image plus the four
        // ignored ones.
        BYTE next = 0;
        ar >> next;
        EXPECT_EQ(next, 1);
    });
}

TEST(DrawStylesTest, ValidateStyles)
{
    const COLORREF red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    struct Case {
        const char* name;
        int lineKind, fillKind, count;
        std::vector<int> pos;
        std::vector<COLORREF> color;
        int wantLine, wantFill, wantCount;
        std::vector<int> wantPos;
        std::vector<COLORREF> wantColor;
    };
    // Stops are clamped to 0..100 and sorted only for fill kind 3, colours moving with their
    // positions. A count of 0, 1 or 9 becomes 2. Equal positions need not keep their order: with
    // 50 red, 50 green, 10 blue, the first slot is exchanged directly with the third, giving blue,
    // green, red, where a stable sort would give blue, red, green.
    const Case cases[] = {
        {"kinds out of range",
         7,
         -1,
         3,
         {90, 10, 50},
         {red, blue, green},
         1,
         1,
         3,
         {90, 10, 50},
         {red, blue, green}}, // a solid fill: stops untouched
        {"valid kinds", 0, 4, 2, {0, 100}, {red, blue}, 0, 4, 2, {0, 100}, {red, blue}},
        {"stops sorted",
         5,
         3,
         3,
         {90, 10, 50},
         {red, blue, green},
         5,
         3,
         3,
         {10, 50, 90},
         {blue, green, red}},
        {"equal positions by the exchange order",
         1,
         3,
         3,
         {50, 50, 10},
         {red, green, blue},
         1,
         3,
         3,
         {10, 50, 50},
         {blue, green, red}},
        {"positions clamped", 1, 3, 2, {120, -5}, {red, blue}, 1, 3, 2, {0, 100}, {blue, red}},
        {"count of 9", 1, 3, 9, {70, 20}, {red, blue}, 1, 3, 2, {20, 70}, {blue, red}},
        {"count of 1 keeps the second slot",
         1,
         3,
         1,
         {30, 100},
         {red, 0xFFFFFF},
         1,
         3,
         2,
         {30, 100},
         {red, 0xFFFFFF}},
        {"count of 0", 1, 3, 0, {0, 100}, {0, 0xFFFFFF}, 1, 3, 2, {0, 100}, {0, 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int line = c.lineKind, fill = c.fillKind, count = c.count;
        // Full-size arrays, since the function receives bare pointers and the count passed in may
        // be wrong, such as 9.
        int pos[PaintStyle::kMaxStops] = {};
        COLORREF color[PaintStyle::kMaxStops] = {};
        std::copy(c.pos.begin(), c.pos.end(), pos);
        std::copy(c.color.begin(), c.color.end(), color);
        ValidateStyles(line, fill, count, pos, color);
        EXPECT_EQ(line, c.wantLine);
        EXPECT_EQ(fill, c.wantFill);
        EXPECT_EQ(count, c.wantCount);
        EXPECT_EQ(std::vector<int>(pos, pos + c.wantPos.size()), c.wantPos);
        EXPECT_EQ(std::vector<COLORREF>(color, color + c.wantColor.size()), c.wantColor);
    }

    // The record form changes the records it is given.
    LineStyle l{9, 1.0, 0};
    PaintStyle p;
    p.fillKind = 3;
    p.stopCount = 2;
    // The default colours stay in place while the positions are reversed, so sorting must bring
    // the second default colour, 0x0080FF, into slot 0.
    p.stopPos[0] = 100;
    p.stopPos[1] = 0;
    ValidateStyles(&l, &p);
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(p.stopPos[0], 0);
    EXPECT_EQ(p.stopColor[0], 0x0080FFu);
    ValidateStyles(nullptr, nullptr);
}

TEST(DrawStylesTest, HatchBrushStyles)
{
    // Styles 2 and 3 trade places because the record numbers the two diagonals the other way round
    // from GDI; values outside 0..5 fall back to 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2},
                                         {4, 4}, {5, 5}, {6, 0}, {-1, 0}};
    for (auto [hatch, style] : cases)
        EXPECT_EQ(HatchBrushStyle(hatch), style) << hatch;
}
