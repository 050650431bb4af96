#include "CHeaderFooter.h"

#include "model/CFontList.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A page of 2000 x 1000 tenths of a millimetre at 1 unit = 0.1 pixel: 200 x 100 pixels, the
// sheet centred on the origin.
struct Page {
    Page() : image(200, 100, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        dc.AttachImage(&image, 254);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(10, 10);
        dc.SetViewportExt(1, 1);
        dc.SetWindowOrg(-1000, -500);
    }
    // Bounding box of the non-white pixels.
    QRect Inked() const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    QImage image;
    CDC dc;
};

const RECT kSheet{-1000, -500, 1000, 500};

CHeaderFooter MakeHeaderFooter()
{
    CHeaderFooter hf;
    hf.m_nHeaderMargin = 50;
    hf.m_nFooterMargin = 50;
    hf.m_nFontSize = 300; // 30 points: 106 units, about 11 pixels
    hf.m_strFaceName = cp932::FromUtf8("ＭＳ ゴシック");
    return hf;
}

CFontList& Fonts()
{
    static CFontList fonts;
    if (fonts.GetCount() == 0)
        fonts.AddFace(cp932::FromUtf8("ＭＳ ゴシック"));
    return fonts;
}

} // namespace

TEST(HeaderFooterTest, PlaceholdersAreExpandedLeftToRight)
{
    struct Case {
        const char* text;
        int page, count;
        const char* expected;
    } cases[] = {
        {"%n/%a", 2, 5, "3/5"},  {"page %n", 0, 1, "page 1"},
        {"100%", 0, 1, "100%"}, // "%" at the very end stays
        {"%x%n", 0, 1, "%x1"},  // any other letter stays as written
        {"%%n", 4, 9, "%%n"},   // the character after "%" is ordinary text
        {"%a%a", 0, 12, "1212"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHeaderFooter::ExpandPlaceholders(c.text, c.page, c.count), c.expected) << c.text;
    // Shift-JIS text around the placeholders passes unchanged.
    EXPECT_EQ(CHeaderFooter::ExpandPlaceholders(cp932::FromUtf8("第%n頁／全%a頁"), 2, 5),
              cp932::FromUtf8("第3頁／全5頁"));
}

TEST(HeaderFooterTest, TextSetFollowsSidesAndPage)
{
    EXPECT_FALSE(CHeaderFooter::UsesBackTexts(0, 2));
    EXPECT_TRUE(CHeaderFooter::UsesBackTexts(1, 2));
    EXPECT_FALSE(CHeaderFooter::UsesBackTexts(2, 2));
    EXPECT_TRUE(CHeaderFooter::UsesBackTexts(0, 1));
    EXPECT_TRUE(CHeaderFooter::UsesBackTexts(3, 1));
    EXPECT_FALSE(CHeaderFooter::UsesBackTexts(1, 0));
}

TEST(HeaderFooterTest, FontHeightAndTextBox)
{
    EXPECT_EQ(CHeaderFooter::FontHeight(100), 35);
    EXPECT_EQ(CHeaderFooter::FontHeight(120), 42);
    CHeaderFooter hf = MakeHeaderFooter();
    // A printable area inside the sheet: its left and right edges.
    RECT box = hf.TextBox(kSheet, RECT{-950, -480, 940, 470});
    EXPECT_EQ(box.left, -950);
    EXPECT_EQ(box.right, 940);
    EXPECT_EQ(box.top, -450);
    EXPECT_EQ(box.bottom, 450);
    // A printable area reaching past the sheet's right edge: the mirror of its left edge.
    box = hf.TextBox(kSheet, RECT{-960, -480, 1040, 470});
    EXPECT_EQ(box.right, 960);
}

TEST(HeaderFooterTest, HeaderAndFooterLandWhereTheirPositionsSay)
{
    CHeaderFooter hf = MakeHeaderFooter();
    hf.m_strHeaderFront = "H%n";
    hf.m_strFooterFront = "F%a";
    hf.m_strHeaderBack = "BACK";
    struct Case {
        int header, footer;
        bool left;   // header near the left edge
        bool bottom; // footer drawn (ink below the middle)
    } cases[] = {{1, 0, true, false}, {3, 3, false, true}, {0, 1, false, true}};
    for (const Case& c : cases) {
        Page page;
        hf.m_nHeaderPos = c.header;
        hf.m_nFooterPos = c.footer;
        hf.Draw(&page.dc, kSheet, kSheet, 0, 2, 0, &Fonts());
        const QRect ink = page.Inked();
        ASSERT_FALSE(ink.isEmpty()) << c.header << " " << c.footer;
        if (c.header != 0) {
            // The header's top follows the margin of 50 units = 5 pixels.
            EXPECT_GE(ink.top(), 4);
            EXPECT_LT(ink.top(), 20);
            if (c.left) {
                EXPECT_LT(ink.left(), 30);
            } else {
                EXPECT_GT(ink.right(), 170);
            }
        } else {
            EXPECT_GT(ink.top(), 50);
        }
        if (c.bottom) {
            EXPECT_GT(ink.bottom(), 80);
        } else {
            EXPECT_LT(ink.bottom(), 50);
        }
        if (c.footer == 3) {
            EXPECT_GT(ink.right(), 170);
        }
    }
}

TEST(HeaderFooterTest, NothingIsDrawnWithoutPositionsTextsOrFont)
{
    CHeaderFooter hf = MakeHeaderFooter();
    hf.m_strHeaderFront = "H";
    Page none;
    hf.Draw(&none.dc, kSheet, kSheet, 0, 1, 0, &Fonts());
    EXPECT_TRUE(none.Inked().isEmpty());

    hf.m_nHeaderPos = 2;
    Page backOnly; // back pages have no texts
    hf.Draw(&backOnly.dc, kSheet, kSheet, 0, 1, 1, &Fonts());
    EXPECT_TRUE(backOnly.Inked().isEmpty());

    CFontList other;
    other.AddFace("NoSuchFace");
    Page missing;
    hf.Draw(&missing.dc, kSheet, kSheet, 0, 1, 0, &other);
    EXPECT_TRUE(missing.Inked().isEmpty());

    Page drawn;
    hf.Draw(&drawn.dc, kSheet, kSheet, 0, 1, 0, &Fonts());
    const QRect ink = drawn.Inked();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 100, 12); // centred
}
