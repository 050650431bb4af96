// Drawing objects of an art text (pen, brush, font, drawing styles) and the measurement of its
// text, including a text that fills all 64 bytes with no NUL after it.
#include "text/CArtShared.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/CPen.h"
#include "platform/Cp932.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

// Checks how the settings become GDI objects at 254 units per inch: point sizes are scaled by 254
// / 72 and rounded to whole units, and a kind that needs no object makes the create call answer 0.
TEST(CArtShared, PenBrushAndFont)
{
    const CArtShared shared(254.0);
    ArtTextSettings s = DefaultArtTextSettings();

    CPen none;
    EXPECT_FALSE(shared.CreateOutlinePen(none, s)); // outline kind 0
    s.outlineKind = 1;
    s.outlineWidthPt = 1; // 254 / 72 = 3.53
    s.outlineColor = 0x0000FF;
    CPen pen;
    ASSERT_TRUE(shared.CreateOutlinePen(pen, s));
    LOGPEN lp;
    pen.GetLogPen(&lp);
    EXPECT_EQ(lp.lopnWidth.x, 4);
    EXPECT_EQ(lp.lopnColor, 0x0000FFu);

    // A brush exists only for fill kind 1 (solid, fillColor) and kind 2 with a hatch value of 0 to
    // 5 (hatchColor). Kind 0, the gradient kind 3 and hatch value 6 give none.
    struct BrushCase {
        WORD fillKind, hatch;
        bool made;
        UINT style;
        COLORREF color;
    };
    s.fillColor = 0x112233;
    s.hatchColor = 0x445566;
    const BrushCase brushes[] = {
        {0, 0, false, 0, 0},
        {1, 0, true, BS_SOLID, 0x112233},
        {2, 0, true, BS_HATCHED, 0x445566},
        {2, 5, true, BS_HATCHED, 0x445566},
        {2, 6, false, 0, 0},
        {3, 0, false, 0, 0},
    };
    for (const BrushCase& c : brushes) {
        // The trace packs both values into one number: 25 is fill kind 2 with hatch 5.
        SCOPED_TRACE(c.fillKind * 10 + c.hatch);
        s.fillKind = c.fillKind;
        s.hatchStyle = c.hatch;
        CBrush brush;
        ASSERT_EQ(shared.CreateFillBrush(brush, s) != 0, c.made);
        if (c.made) {
            LOGBRUSH lb;
            brush.GetLogBrush(&lb);
            EXPECT_EQ(lb.lbStyle, c.style);
            EXPECT_EQ(lb.lbColor, c.color);
        }
    }
    // Hatch values 2 and 3 are the backward and forward diagonals.
    s.fillKind = 2;
    s.hatchStyle = 2;
    CBrush diagonal;
    shared.CreateFillBrush(diagonal, s);
    LOGBRUSH lb;
    diagonal.GetLogBrush(&lb);
    // HS_BDIAGONAL is 3 in GDI, so the stored value 2 is mapped and not passed on as it is.
    EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_BDIAGONAL));

    // 20.0 point at 254 units per inch: 70.56 rounds to 71.
    s.styleBits = 1 | 2 | 4;
    const LOGFONT lf = shared.MakeLogFont(s, std::numbers::pi / 2);
    // A negative lfHeight asks GDI for the character height without internal leading. The angle
    // comes in as radians and goes out in tenths of a degree: pi / 2 gives 900.
    EXPECT_EQ(lf.lfHeight, -71);
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfOrientation, 900);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfQuality, PROOF_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, s.faceName);
}

TEST(CArtShared, DrawingStyles)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.outlineKind = 1;
    s.outlineWidthPt = 3;
    s.outlineColor = 0x010203;
    s.fillKind = 3;
    s.hatchStyle = 4;
    PaintStyle g;
    s.GetGradient(g);
    g.rotation = 30.0;
    // GetGradient fills a separate PaintStyle, so the changed rotation reaches the record only
    // through SetGradient; the default stops and raster go back with it.
    s.SetGradient(g);
    LineStyle line;
    PaintStyle paint;
    CArtShared(254.0).ToStyles(&line, &paint, s, 0);
    EXPECT_EQ(line.kind, 1);
    // The style keeps the width in points, unlike the pen, whose width is scaled to device units.
    EXPECT_DOUBLE_EQ(line.width, 3.0);
    EXPECT_EQ(line.color, 0x010203u);
    EXPECT_EQ(paint.fillKind, 3);
    EXPECT_EQ(paint.hatch, 4);
    // The angle's sense is reversed on the way out: 360 - 30 = 330.
    EXPECT_DOUBLE_EQ(paint.rotation, 330.0);
    EXPECT_EQ(paint.raster, 64);
    EXPECT_EQ(paint.stopColor[0], 0x0000FFFFu);
    // A null line style is skipped. The last argument picks the raster: 0 gave the stored 64, 1
    // gives 256.
    CArtShared(254.0).ToStyles(nullptr, &paint, s, 1);
    EXPECT_EQ(paint.raster, 256);
}

TEST(CArtShared, CharacterCodes)
{
    const std::string text = cp932::FromUtf8("文字A");
    EXPECT_EQ(CArtShared::CountChars(text), 3);
    int i = 0;
    const UINT first = CArtShared::NextCharCode(text.data(), int(text.size()), i);
    // The lead byte is the high half of the code. The BYTE casts keep a signed char above 0x7F
    // from being sign-extended.
    EXPECT_EQ(first, (UINT(BYTE(text[0])) << 8) | BYTE(text[1]));
    // The index stops on the character's last byte, so a caller's loop increment moves it to the
    // next character.
    EXPECT_EQ(i, 1); // on the trail byte
    i = 4;
    EXPECT_EQ(CArtShared::NextCharCode(text.data(), int(text.size()), i), UINT('A'));
    // A lead byte at the very end is read alone, nothing past the end.
    const char cut[2] = {'\x95', '\x99'};
    i = 0;
    // Only one byte is declared; reading the trail byte too would give 0x9599.
    EXPECT_EQ(CArtShared::NextCharCode(cut, 1, i), 0x95u);
    EXPECT_EQ(i, 0);
    i = 1;
    EXPECT_EQ(CArtShared::NextCharCode(cut, 1, i), 0u);
}

TEST(CArtShared, GlyphMetricsMeasureExactlyTheStoredBytes)
{
    QImage image(10, 10, QImage::Format_RGB32);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    const CArtShared shared(96.0);

    // All 64 bytes used, no NUL after them: the advances right behind must not be measured.
    ArtTextSettings s = DefaultArtTextSettings();
    std::memset(s.text, 'W', 64);
    s.textBytes = 64;
    s.charCount = 64;
    // Non-zero filler makes an overrun visible: a reader looking for a NUL would run on into these
    // bytes as more letters.
    std::memset(s.advances, 'M', sizeof(s.advances));
    ASSERT_EQ(shared.GetGlyphMetrics(dc, s), 1);
    ArtTextSettings one = DefaultArtTextSettings();
    one.SetText("W");
    ASSERT_EQ(shared.GetGlyphMetrics(dc, one), 1);
    // Without this, two zero advances would compare equal and the loop below would prove nothing.
    ASSERT_GT(one.advances[0], 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(s.advances[i], one.advances[0]) << i;
    {
        CFont font;
        ASSERT_TRUE(shared.CreateFont(font, s, 0.0));
        CFont* old = dc.SelectObject(&font);
        EXPECT_EQ(s.extentCx, dc.GetTextExtent(std::string(64, 'W')).cx);
        // The old font goes back first because the local font is destroyed at the end of this
        // block.
        dc.SelectObject(old);
    }
    EXPECT_GT(s.descents[63], 0);

    // An empty text writes no advances or descents and has width 0.
    ArtTextSettings empty = DefaultArtTextSettings();
    // The 77s are markers that must survive, while extentCx must be overwritten.
    empty.advances[0] = 77;
    empty.descents[0] = 77;
    empty.extentCx = 5;
    ASSERT_EQ(shared.GetGlyphMetrics(dc, empty), 1);
    EXPECT_EQ(empty.advances[0], 77);
    EXPECT_EQ(empty.descents[0], 77);
    EXPECT_EQ(empty.extentCx, 0);

    // Per-character advances follow the characters, double-byte ones included.
    ArtTextSettings mixed = DefaultArtTextSettings();
    mixed.SetText(cp932::FromUtf8("口iW"));
    ASSERT_EQ(shared.GetGlyphMetrics(dc, mixed), 1);
    EXPECT_GT(mixed.advances[0], mixed.advances[1]);
    // Entries are indexed by character, not by byte: W starts at byte 3 but is character 2, so
    // entry 3 keeps its default.
    EXPECT_EQ(mixed.advances[2], one.advances[0]);
    EXPECT_EQ(mixed.advances[3], 0); // untouched
}
