// The panel button (arrow, bitmap placement, caption size) and the picture preview button.
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CPreviewButton.h"

#include "graphics/CDIB.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The list is read as x, y pairs, so it must hold an even number of values; with an odd count the
// last step would read past the end.
QPolygon Points(std::initializer_list<int> xy)
{
    QPolygon poly;
    for (auto it = xy.begin(); it != xy.end(); it += 2)
        poly << QPoint(*it, *(it + 1));
    return poly;
}

TEST(BitmapButtonEx, ArrowPoints)
{
    const QRect r(0, 0, 60, 20);
    EXPECT_EQ(CBitmapButtonEx::ArrowPolygon(r, 1, false),
              Points({4, 9, 13, 0, 13, 5, 22, 5, 22, 13, 13, 13, 13, 18}));
    // Style 2 is style 1 turned half round about (13, 9): each point (x, y) becomes (26 - x, 18 -
    // y), so the tip moves from (4, 9) to (22, 9).
    EXPECT_EQ(CBitmapButtonEx::ArrowPolygon(r, 2, false),
              Points({22, 9, 13, 18, 13, 13, 4, 13, 4, 5, 13, 5, 13, 0}));
    EXPECT_EQ(CBitmapButtonEx::ArrowPolygon(r, 1, true),
              CBitmapButtonEx::ArrowPolygon(r, 1, false).translated(1, 1));
}

TEST(BitmapButtonEx, BitmapsFitTheFace)
{
    const QRect face(0, 0, 20, 20);
    // A bitmap too wide for the face is scaled to its width and centred: 40 x 10 is halved to 20 x
    // 5, and (20 - 5) / 2 rounds down to a top of 7.
    EXPECT_EQ(CBitmapButtonEx::BitmapTarget(face, 40, 10), QRect(0, 7, 20, 5));
    EXPECT_EQ(CBitmapButtonEx::BitmapTarget(face, 10, 40), QRect(7, 0, 5, 20));
    // A bitmap that already fits is never enlarged, only centred: (20 - 8) / 2 = 6 and (20 - 6) /
    // 2 = 7.
    EXPECT_EQ(CBitmapButtonEx::BitmapTarget(face, 8, 6), QRect(6, 7, 8, 6));

    CBitmapButtonEx button;
    QImage one(8, 8, QImage::Format_RGB32);
    one.fill(Qt::red);
    // The second picture is required and the third is optional; a refused load leaves the button
    // without bitmaps.
    EXPECT_EQ(button.LoadBitmaps(one, QImage(), one), 0);
    EXPECT_EQ(button.HasBitmaps(), 0);
    EXPECT_EQ(button.LoadBitmaps(one, one, QImage()), 1);
    EXPECT_EQ(button.HasBitmaps(), 1);
    // Setting a caption drops the bitmaps, even when the caption is a null string.
    button.SetText(QString(), 0);
    EXPECT_EQ(button.HasBitmaps(), 0);
}

TEST(BitmapButtonEx, WideCaptionsShrink)
{
    // Face 60 x 16: room A = 60 - 16 - 8 = 36.
    EXPECT_EQ(CBitmapButtonEx::CaptionHeight(60, 16, 30), 13);
    // A caption 72 wide needs twice the room of 36, so the height drops to 13 * 36 / 72 = 6 in
    // whole numbers; one 30 wide fits and keeps 13.
    EXPECT_EQ(CBitmapButtonEx::CaptionHeight(60, 16, 72), 13 * 36 / 72);
}

} // namespace

namespace {

TEST(PreviewButton, PicturesKeepTheirProportionsAndDisabledShowsTheWord)
{
    // Unlike the bitmaps of the panel button, a small picture is enlarged: 40 x 20 doubles to 80 x
    // 40 and is centred with 20 rows free above it.
    EXPECT_EQ(CPreviewButton::PictureRect(QRect(0, 0, 80, 80), 40, 20), QRect(0, 20, 80, 40));
    EXPECT_EQ(CPreviewButton::PictureRect(QRect(0, 0, 80, 80), 20, 40), QRect(20, 0, 40, 80));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("red.bmp"));
    ASSERT_TRUE(red.save(path, "BMP"));
    auto* dib = new CDIB; // the owner's picture; the button frees its data
    ASSERT_EQ(dib->LoadBMP(path), 0);
    CPreviewButton button;
    button.resize(84, 84);
    button.SetImage(dib);
    auto render = [&button] {
        QImage image(button.size(), QImage::Format_RGB32);
        button.render(&image);
        return image;
    };
    QImage shown = render();
    EXPECT_EQ(shown.pixelColor(42, 42), QColor(Qt::red));
    // The picture is twice as wide as it is high, so in 84 pixels it is at most 42 high; centred,
    // it cannot reach up to row 12.
    EXPECT_NE(shown.pixelColor(42, 12), QColor(Qt::red)); // above the half-height picture

    button.setEnabled(false);
    shown = render();
    // One red pixel anywhere would mean that the disabled button still draws the picture.
    int reds = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            reds += shown.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(reds, 0);

    button.FreeImage(-1);
    EXPECT_EQ(button.Image(), nullptr);
    EXPECT_EQ(button.Metafile(), nullptr);
    // FreeImage leaves the CDIB object itself to its owner, so it is deleted here, after the
    // button has let go of its pointer.
    delete dib;
}

} // namespace
