// The colour, line-style and paint-style controls: the values they show and pick.
#include "sheets/CColorButton.h"
#include "sheets/CColorPopup.h"
#include "sheets/CLineStyleComboBox.h"
#include "sheets/CPaintStyleComboBox.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage Render(QWidget& w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    // Magenta goes in first, so that a spot the widget leaves unpainted cannot pass for one of the
    // colours the tests expect.
    image.fill(Qt::magenta);
    w.render(&image);
    return image;
}

QColor Center(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(ColorButton, ShowsItsColourOnlyWhenEnabledWithAValue)
{
    CColorButton button;
    button.resize(40, 20);
    button.SetColor(RGB(255, 0, 0));
    EXPECT_EQ(Center(Render(button)), QColor(255, 0, 0));

    // kNone hides the swatch, and the middle of the button then shows the plain button colour of
    // the palette.
    button.SetColor(CColorButton::kNone);
    EXPECT_FALSE(button.ShowsSwatch());
    EXPECT_EQ(Center(Render(button)), button.palette().color(QPalette::Button));

    button.SetNoValue();
    EXPECT_FALSE(button.HasValue());
    EXPECT_FALSE(button.ShowsSwatch());

    // A real colour is set again first, so that the hidden swatch below comes from disabling the
    // button and not from the missing value.
    button.SetColor(RGB(0, 0, 255));
    button.setEnabled(false);
    EXPECT_FALSE(button.ShowsSwatch());
    EXPECT_NE(Center(Render(button)), QColor(0, 0, 255));
}

TEST(ColorPopup, PlacementFollowsTheScreenEdges)
{
    const QSize screen(1024, 768);
    struct Case {
        QRect button;
        QPoint topLeft;
    } cases[] = {
        {QRect(100, 100, 40, 20), QPoint(100, 120)},
        {QRect(100, 700, 40, 20), QPoint(100, 700 - 202)},        // above the button
        {QRect(1000, 100, 20, 20), QPoint(1020 - 202, 120)},      // right edges aligned
        {QRect(1000, 740, 20, 20), QPoint(1020 - 202, 740 - 202)} // both
    };
    // The popup is 202 pixels square and normally hangs below the button with left edges aligned.
    // At y = 700 it would end at 720 + 202 = 922, past 768, so it goes above; at x = 1000 it would
    // end at 1202, past 1024, so it starts at 1020 - 202 = 818.
    for (const Case& c : cases) {
        const QRect r = CColorPopup::Placement(c.button, screen);
        EXPECT_EQ(r.topLeft(), c.topLeft) << c.button.x() << "," << c.button.y();
        EXPECT_EQ(r.size(), QSize(202, 202));
    }
}

TEST(ColorPopup, CellsEdgesAndMarks)
{
    // Cells are 16 pixels square, twelve to a row, starting at (4, 4), and are numbered row by
    // row.
    EXPECT_EQ(CColorPopup::CellAt(QPoint(4, 4)), 0);
    // The point is 35 pixels right of the first cell and 80 below it: column 35 / 16 = 2, row 80 /
    // 16 = 5, so cell 62.
    EXPECT_EQ(CColorPopup::CellAt(QPoint(4 + 16 * 2 + 3, 4 + 16 * 5)), 5 * 12 + 2);
    // 195 - 4 = 191 and 191 / 16 = 11, the last column and row: 11 * 12 + 11 = 143. One pixel
    // further, 196 = 4 + 12 * 16, is outside.
    EXPECT_EQ(CColorPopup::CellAt(QPoint(195, 195)), 143);
    EXPECT_EQ(CColorPopup::CellAt(QPoint(196, 10)), -1); // right edge excluded
    EXPECT_EQ(CColorPopup::CellAt(QPoint(10, 196)), -1); // bottom edge excluded
    // Whole-number division would turn (2 - 4) / 16 into 0 and so into the first cell; the margin
    // has to be ruled out separately.
    EXPECT_EQ(CColorPopup::CellAt(QPoint(2, 2)), -1);

    const std::vector<COLORREF> palette{RGB(1, 2, 3), RGB(9, 9, 9), RGB(1, 2, 3)};
    EXPECT_EQ(CColorPopup::MarkedCell(palette, RGB(1, 2, 3)), 0); // the first only
    EXPECT_EQ(CColorPopup::MarkedCell(palette, CColorButton::kNone), -1);
}

TEST(ColorPopup, PicksACustomColourOrCancels)
{
    std::vector<COLORREF> custom(144, RGB(255, 255, 255));
    // Index 13 is row 1, column 1 (12 + 1), whose middle is the point (28, 28) released on below.
    custom[13] = RGB(12, 34, 56);
    {
        CColorPopup popup(nullptr);
        popup.SetPalette(custom);
        popup.SetColor(RGB(0, 0, 0));
        popup.ReleaseAt(QPoint(4 + 16 + 8, 4 + 16 + 8), Qt::LeftButton);
        EXPECT_EQ(popup.result(), QDialog::Accepted);
        EXPECT_EQ(popup.Color(), RGB(12, 34, 56));
    }
    // Three ways to cancel: on the excluded right edge, outside the popup, and with the right
    // button although the point is on a cell. Each must leave the colour that was set before.
    for (auto [point, button] :
         {std::pair{QPoint(196, 20), Qt::LeftButton}, std::pair{QPoint(-5, -5), Qt::LeftButton},
          std::pair{QPoint(20, 20), Qt::RightButton}}) {
        CColorPopup popup(nullptr);
        popup.SetPalette(custom);
        popup.SetColor(RGB(7, 7, 7));
        popup.ReleaseAt(point, button);
        EXPECT_EQ(popup.result(), QDialog::Rejected);
        EXPECT_EQ(popup.Color(), RGB(7, 7, 7));
    }
}

TEST(ColorPopup, MarksTheCurrentColourCell)
{
    // The current colour occurs in cell 0 alone, so the marks must be drawn there.
    std::vector<COLORREF> custom(144, RGB(255, 255, 255));
    custom[0] = RGB(0, 128, 0);
    CColorPopup popup(nullptr);
    popup.SetPalette(custom);
    popup.SetColor(RGB(0, 128, 0));
    const QImage image = Render(popup);
    // Cell 0 is (4,4)-(20,20): grey frame, then the white and black marks, then the colour.
    EXPECT_EQ(image.pixelColor(4, 4), QColor(208, 208, 208));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(6, 6), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(0, 128, 0));
}

// Counts the pixels of an item drawing that differ from its background.
int Ink(void (*draw)(QPainter&, const QRect&, int, bool, const QPalette&), int value)
{
    QImage image(60, 16, QImage::Format_RGB32);
    QPalette pal;
    // Base and text colours are fixed, so that the count does not depend on the palette of the
    // system the test runs on.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the pixels are read.
        QPainter p(&image);
        draw(p, image.rect(), value, false, pal);
    }
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) != QColor(Qt::white);
    return n;
}

TEST(StyleCombos, ItemsDrawTheirValues)
{
    EXPECT_GT(Ink(&CLineStyleComboBox::DrawItem, 0), 0);  // the word for "none"
    EXPECT_EQ(Ink(&CLineStyleComboBox::DrawItem, 1), 58); // one solid line across
    // A broken line has gaps, so it must leave less ink than the 58 pixels of the solid one.
    EXPECT_LT(Ink(&CLineStyleComboBox::DrawItem, 2), 58);
    // A value outside the known styles draws nothing, not even the word.
    EXPECT_EQ(Ink(&CLineStyleComboBox::DrawItem, 6), 0);

    // The kind of paint is in the high 16 bits and the pattern within it in the low 16 bits: (2 <<
    // 16) + 3 is pattern 3 of kind 2. A pattern or a kind out of range leaves the item blank.
    EXPECT_GT(Ink(&CPaintStyleComboBox::DrawItem, 3 << 16), 0);
    EXPECT_GT(Ink(&CPaintStyleComboBox::DrawItem, (2 << 16) + 3), 0);
    EXPECT_EQ(Ink(&CPaintStyleComboBox::DrawItem, (2 << 16) + 6), 0);
    EXPECT_EQ(Ink(&CPaintStyleComboBox::DrawItem, 4 << 16), 0);

    // Falling lines: going right and down from an ink pixel meets ink again.
    QImage image(60, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QPalette pal;
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        CPaintStyleComboBox::DrawItem(p, image.rect(), (2 << 16) + 3, false, pal);
    }
    int falling = 0, rising = 0;
    // The ranges stay clear of the image's border, so the neighbours at x + 1 and y - 1 or y + 1
    // always exist.
    for (int y = 2; y < 13; ++y)
        for (int x = 2; x < 57; ++x)
            if (image.pixelColor(x, y) == QColor(Qt::black)) {
                // Rows count downwards, so a falling line continues at (x + 1, y + 1) and a rising
                // one at (x + 1, y - 1). Just the larger count matters; a few chance neighbours in
                // the other direction do no harm.
                falling += image.pixelColor(x + 1, y + 1) == QColor(Qt::black);
                rising += image.pixelColor(x + 1, y - 1) == QColor(Qt::black);
            }
    EXPECT_GT(falling, rising);
}

} // namespace
