// Vertical faces through the drawing context with the IPA fonts: upright full-width characters
// with their vertical alternates and advances, turned half-width characters, and the glyph
// metrics that measuring reads.
#include "VerticalText.h"
#include "CDC.h"
#include "Cp932.h"
#include "GlyphMetrics.h"
#include "ImageInk.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kEm = 40;

// "ＭＳ ゴシック" (IPAGothic), vertical when asked, em height kEm.
void MakeFont(CFont& font, bool vertical)
{
    const std::string face =
        (vertical ? std::string("@") : std::string()) + cp932::FromUtf8("ＭＳ ゴシック");
    font.CreateFont(-kEm, 0, vertical ? -900 : 0, vertical ? -900 : 0, FW_NORMAL, 0, 0, 0,
                    SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                    FIXED_PITCH | FF_MODERN, face.c_str());
}

// Draws text (UTF-8) at (x, y) with the top-left reference and answers the ink box.
QRect Ink(const char* utf8, bool vertical, int x = 150, int y = 20)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    CFont font;
    MakeFont(font, vertical);
    dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(x, y, cp932::FromUtf8(utf8));
    return InkBox(image);
}

int Advance(const char* utf8, bool vertical)
{
    CDC* dc = GetScreenDC();
    CFont font;
    MakeFont(font, vertical);
    CFont* old = dc->SelectObject(&font);
    const SIZE size = dc->GetTextExtent(cp932::FromUtf8(utf8));
    dc->SelectObject(old);
    return size.cx;
}

} // namespace

TEST(VerticalText, UprightCharactersAreTheFullWidthOnes)
{
    struct Case {
        char32_t ch;
        bool upright;
    };
    const Case cases[] = {{U'A', false}, {U'1', false}, {U' ', false}, {U'ｱ', false},
                          {U'ﾟ', false}, {U'あ', true}, {U'ー', true}, {U'。', true},
                          {U'Ａ', true}, {U'「', true}, {U'α', true},  {U'漢', true}};
    for (const Case& c : cases)
        EXPECT_EQ(verticaltext::IsUpright(c.ch), c.upright) << unsigned(c.ch);
}

TEST(VerticalText, FontsGiveVerticalAlternatesWhereTheyHaveThem)
{
    verticaltext::Font font(QStringLiteral("IPAGothic"), 400, false);
    ASSERT_TRUE(font.IsValid());
    verticaltext::GlyphPlacement p;
    // Alternates for the long vowel mark, the brackets and the small kana; none for kana.
    for (char32_t ch : {U'ー', U'「', U'」', U'ぁ', U'、', U'。', U'（'}) {
        ASSERT_TRUE(font.Place(ch, p));
        EXPECT_TRUE(p.upright);
        EXPECT_NE(p.glyph, 0u);
        EXPECT_NE(p.glyph, font.HorizontalGlyph(ch)) << unsigned(ch);
    }
    verticaltext::GlyphPlacement kana, bar;
    ASSERT_TRUE(font.Place(U'あ', kana));
    ASSERT_TRUE(font.Place(U'ー', bar));
    EXPECT_DOUBLE_EQ(kana.advance, font.UnitsPerEm());
    EXPECT_EQ(kana.glyph, font.HorizontalGlyph(U'あ'));
    verticaltext::GlyphPlacement latin;
    ASSERT_TRUE(font.Place(U'A', latin));
    EXPECT_FALSE(latin.upright);
    EXPECT_DOUBLE_EQ(latin.advance, font.UnitsPerEm() / 2);
    EXPECT_FALSE(font.Place(char32_t(0x10FFFD), p));
}

TEST(VerticalText, AdvancesRunAlongTheColumn)
{
    // Full-width characters advance by the vertical advance (one em in the IPA fonts), the
    // half-width ones by their horizontal advance.
    EXPECT_EQ(Advance("あい", true), 2 * kEm);
    EXPECT_EQ(Advance("AB", true), kEm);
    EXPECT_EQ(Advance("あA", true), kEm + kEm / 2);

    CDC* dc = GetScreenDC();
    CFont font;
    MakeFont(font, true);
    CFont* old = dc->SelectObject(&font);
    GLYPHMETRICS gm;
    ASSERT_EQ(GetGlyphMetrics(*dc, 0x82A0, &gm), 0u); // あ
    EXPECT_EQ(std::abs(gm.gmCellIncY), kEm);
    EXPECT_EQ(gm.gmCellIncX, 0);
    ASSERT_EQ(GetGlyphMetrics(*dc, 'A', &gm), 0u);
    EXPECT_EQ(std::abs(gm.gmCellIncY), kEm / 2);
    dc->SelectObject(old);
    EXPECT_EQ(GetGlyphMetrics(*dc, 0x82A0, nullptr), GDI_ERROR);
}

TEST(VerticalText, CharactersLandInTheirPlacesOfTheColumn)
{
    // The line runs down from (150, 20); its cell lies to the left of x = 150, about one em
    // wide, the middle line near x = 150 - em / 2.
    const QRect a = Ink("あ", true);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_GE(a.top(), 20);
    EXPECT_LE(a.bottom(), 20 + kEm);
    EXPECT_LE(a.right(), 150);
    EXPECT_GE(a.left(), 150 - kEm - 4);
    EXPECT_NEAR(a.center().x(), 150 - kEm / 2, 4);

    // A half-width run lies along the line: taller than wide, one em long for two letters.
    const QRect ab = Ink("AB", true);
    EXPECT_GT(ab.height(), ab.width());
    EXPECT_LE(ab.bottom(), 20 + kEm + 1);
    EXPECT_LE(ab.right(), 150);

    // The long vowel mark stands as a vertical bar; horizontally it is a horizontal one.
    const QRect barV = Ink("ー", true), barH = Ink("ー", false);
    EXPECT_GT(barV.height(), 2 * barV.width());
    EXPECT_GT(barH.width(), 2 * barH.height());
    EXPECT_NEAR(barV.center().x(), 150 - kEm / 2, 4);

    // Punctuation takes its vertical form in the upper right of its cell.
    const QRect stop = Ink("。", true);
    EXPECT_GT(stop.center().x(), 150 - kEm / 2);
    EXPECT_LT(stop.center().y(), 20 + kEm / 2);
    const QRect stopH = Ink("。", false, 20, 20);
    EXPECT_LT(stopH.center().x(), 20 + kEm / 2); // lower left when horizontal
    EXPECT_GT(stopH.center().y(), 20 + kEm / 2);

    // Two characters: the second one em further down the column.
    const QRect two = Ink("ああ", true);
    EXPECT_NEAR(two.height(), a.height() + kEm, 2);
}

TEST(VerticalText, OutlinesOfVerticalFacesUseTheSamePlacement)
{
    // The glyph outline of an upright character in a vertical face: the vertical advance.
    LOGFONT lf;
    lf.lfHeight = -kEm;
    lf.lfEscapement = lf.lfOrientation = -900;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    const std::string face = "@" + cp932::FromUtf8("ＭＳ ゴシック");
    std::memcpy(lf.lfFaceName, face.data(), face.size());
    CDC* dc = GetScreenDC();
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    GLYPHMETRICS gm;
    ASSERT_EQ(GetGlyphMetrics(*dc, 0x815B, &gm), 0u); // ー
    EXPECT_EQ(std::abs(gm.gmCellIncY), kEm);
    // The bar runs along the column: its black box is tall in device terms after the turn.
    EXPECT_GT(gm.gmBlackBoxY, gm.gmBlackBoxX);
    dc->SelectObject(old);
}
