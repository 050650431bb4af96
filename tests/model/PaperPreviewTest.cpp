// Previews of paper definitions drawn into small images.
#include "PaperTestUtil.h"

#include "platform/CDC.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace papertest;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
}
bool IsDark(QRgb c)
{
    return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100;
}

// True when some pixel within d of (x, y) passes the test.
template <class Test>
bool Near(const QImage& img, int x, int y, int d, Test test)
{
    for (int j = y - d; j <= y + d; ++j)
        for (int i = x - d; i <= x + d; ++i)
            if (img.rect().contains(i, j) && test(img.pixel(i, j)))
                return true;
    return false;
}

int CountNonWhite(const QImage& img, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += img.pixel(x, y) != kWhite;
    return n;
}

} // namespace

TEST(PaperPreview, LabelShapes)
{
    QImage img(500, 400, QImage::Format_RGB32);
    img.fill(kWhite);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&img));

    CPaperInfo::DrawLabelShape(&dc, DRect{10, 10, 200, 200}, 5, nullptr);
    EXPECT_EQ(CountNonWhite(img, img.rect()), 0);

    // Kind 4 on a 400 x 200 box: straight top and bottom edges where the circle of diameter
    // 400 covers them, arcs of that circle at the sides, nothing at the box's corners.
    CPaperInfo::DrawLabelShape(&dc, DRect{50, 100, 450, 300}, kPaperShapeTrimmedRect, nullptr);
    EXPECT_TRUE(Near(img, 250, 100, 1, IsDark)); // top edge
    EXPECT_TRUE(Near(img, 250, 299, 1, IsDark)); // bottom edge
    EXPECT_TRUE(Near(img, 51, 200, 2, IsDark));  // the circle's leftmost point
    EXPECT_FALSE(Near(img, 52, 102, 3, IsDark)); // the box's corner is cut away
    EXPECT_FALSE(Near(img, 50, 150, 2, IsDark)); // no straight left edge
    EXPECT_TRUE(Near(img, 68, 120, 3, IsDark));  // the arc near the corner
    EXPECT_EQ(img.pixel(250, 200), kWhite);      // null brush

    // A line from corner to corner; a hatched rectangle.
    img.fill(kWhite);
    CPaperInfo::DrawLabelShape(&dc, DRect{0, 0, 100, 100}, kPaperShapeLine, nullptr);
    EXPECT_TRUE(Near(img, 50, 50, 1, IsDark));
    EXPECT_EQ(img.pixel(50, 10), kWhite);
    CBrush hatch(HS_FDIAGONAL, RGB(0, 0, 0));
    CPaperInfo::DrawLabelShape(&dc, DRect{200, 200, 300, 300}, kPaperShapeRect, &hatch);
    EXPECT_GT(CountNonWhite(img, QRect(220, 220, 60, 60)), 100);
}

TEST(PaperPreview, SheetWithSelectedHatchedAndCdLabels)
{
    // A4 with ten 91 x 55 mm cards, drawn at 1 pixel per millimetre.
    CPaperInfo card = FixedSheet({140, 1050}, {110, 660, 1210, 1760, 2310}, 910, 550);
    QImage img(210, 297, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&img));
    const RECT device{0, 0, 210, 297};
    card.SetupPreviewDC(&dc, device, nullptr, 1);
    const int selected = 3;
    std::vector<int> hatch(10, 0);
    hatch[9] = 1;
    card.DrawSheetPreview(&dc, device, 1, 0, &selected, 1, &hatch, 1);

    EXPECT_EQ(img.pixel(60, 40), kWhite);                        // white sheet inside a label
    EXPECT_TRUE(Near(img, 14, 30, 1, IsDark));                   // label 0, left edge
    EXPECT_TRUE(Near(img, 60, 11, 1, IsDark));                   // label 0, top edge
    EXPECT_TRUE(Near(img, 150, 66, 2, IsRed));                   // label 3 (row 1, column 1): red
    EXPECT_FALSE(Near(img, 60, 66, 1, IsRed));                   // label 2 is not
    EXPECT_GT(CountNonWhite(img, QRect(115, 240, 80, 45)), 200); // label 9 hatched
    EXPECT_EQ(CountNonWhite(img, QRect(20, 240, 80, 45)), 0);    // label 8 not

    // A CD label with its centre hole, on a turned sheet drawn through a turned copy.
    CPaperInfo cd = FreeSheet(465, 150, 1170, 1170);
    cd.m_Front.m_Labels[0].m_nShape = kPaperShapeCD;
    cd.m_Front.m_Labels[0].m_dCDCaliber = 410;
    img.fill(kWhite);
    cd.SetupPreviewDC(&dc, device, nullptr, 1);
    cd.DrawSheetPreview(&dc, device, 1, 0, nullptr, 1, nullptr, 0);
    // Centre (105, 73.5): outer radius 58.5, hole radius 20.5.
    EXPECT_TRUE(Near(img, 105, 15, 2, IsDark));
    EXPECT_TRUE(Near(img, 105, 53, 2, IsDark));
    EXPECT_TRUE(Near(img, 84, 73, 2, IsDark));
    EXPECT_EQ(img.pixel(105, 73), kWhite);
    EXPECT_EQ(img.pixel(105, 35), kWhite);

    QImage turned(297, 210, QImage::Format_RGB32);
    turned.fill(kWhite);
    CDC tdc;
    ASSERT_TRUE(tdc.AttachImage(&turned));
    const RECT across{0, 0, 297, 210};
    cd.SetupPreviewDC(&tdc, across, nullptr, 0);
    cd.DrawSheetPreview(&tdc, across, 0, 1, nullptr, 1, nullptr, 0);
    // Direction 1: the label's corner goes to (150, 2100 - 1635) = (15 mm, 46.5 mm); its centre
    // to (73.5, 105).
    EXPECT_TRUE(Near(turned, 15, 105, 2, IsDark));
    EXPECT_TRUE(Near(turned, 73, 47, 2, IsDark));
    EXPECT_EQ(turned.pixel(73, 105), kWhite);
}

TEST(PaperPreview, DrawLabelDrawsOneOutline)
{
    CPaperInfo card = FixedSheet({140, 1050}, {110, 660, 1210, 1760, 2310}, 910, 550);
    QImage img(210, 297, QImage::Format_RGB32);
    img.fill(kWhite);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&img));
    const RECT device{0, 0, 210, 297};
    card.SetupPreviewDC(&dc, device, nullptr, 1);
    card.DrawLabel(&dc, device, 1, 0, 5);
    EXPECT_TRUE(Near(img, 150, 121, 1, IsDark)); // label 5: row 2, column 1
    EXPECT_EQ(CountNonWhite(img, QRect(0, 0, 210, 115)), 0);
    card.DrawLabel(&dc, device, 1, 0, 10); // no such label
    EXPECT_EQ(CountNonWhite(img, QRect(0, 0, 210, 115)), 0);
}
