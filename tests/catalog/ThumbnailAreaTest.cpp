#include "CatalogueTestSupport.h"

#include "catalog/CThumbnailArea.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

CThumbnailArea::Items MakeItems(int n, int w = 40, int h = 20)
{
    CThumbnailArea::Items items;
    for (int i = 0; i < n; ++i) {
        auto item = std::make_unique<CAlbumObj>();
        const auto dib = cattest::Dib24(w, h, 0x2040FF);
        CGlobalMem block = CGlobalMem::FromBytes(dib.data(), dib.size());
        item->AttachDIB(block);
        item->m_strName = QStringLiteral("/pics/picture%1.png").arg(i);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

TEST(ThumbnailArea, GridGeometryAndScrolling)
{
    EXPECT_EQ(CThumbnailArea::ScrollMaximum(10, 3, 2, 2), 2);
    EXPECT_EQ(CThumbnailArea::ScrollMaximum(5, 3, 2, 2), 0);
    EXPECT_EQ(CThumbnailArea::ScrollMaximum(6, 3, 2, 1), 1); // a half row at the bottom

    QScrollBar scroll;
    CThumbnailArea area(&scroll);
    const auto items = MakeItems(10);
    area.SetItems(&items);
    area.SetThumbSize(60); // cells 72 x 88
    // Width: 3 columns (2 + 4 + 3 x 72); height: 2 full rows (2 + 4 + 2 x 88).
    area.resize(2 + 4 + 3 * 72 + 10, 2 + 4 + 2 * 88 + 10);
    area.LayoutThumbnails();
    EXPECT_EQ(area.Columns(), 3);
    EXPECT_EQ(area.PageRows(), 2);
    EXPECT_EQ(area.FullRows(), 2);
    EXPECT_EQ(area.ScrollMax(), 2);
    EXPECT_FALSE(scroll.isHidden());
    area.ScrollIntoView(6);
    EXPECT_EQ(area.ScrollPos(), 2);
    EXPECT_EQ(area.FirstVisible(), 6);

    // Hit testing: the first box, its name strip and the gap.
    area.ScrollIntoView(0);
    area.SetSelected(0);
    area.LayoutThumbnails();
    EXPECT_EQ(area.HitTestThumbnail(QPoint(1 + 4 + 5, 1 + 4 + 5)), 0);
    EXPECT_EQ(area.HitTestThumbnail(QPoint(1 + 4 + 72 + 5, 1 + 4 + 88 + 5)), 4);
    EXPECT_EQ(area.HitTestThumbnail(QPoint(1 + 4 + 5, 1 + 4 + 72 + 4)), -1); // name strip
    EXPECT_EQ(area.HitTestThumbnail(QPoint(2, 2)), -1);

    // An area narrower than one cell still has one column.
    area.resize(30, 300);
    area.LayoutThumbnails();
    EXPECT_EQ(area.Columns(), 1);

    // No items: no scroll bar.
    const CThumbnailArea::Items none;
    area.SetItems(&none);
    area.LayoutThumbnails();
    EXPECT_TRUE(scroll.isHidden());
}

TEST(ThumbnailArea, FittingAndNames)
{
    EXPECT_EQ(CThumbnailArea::FitRect(200, 100, QRect(0, 0, 100, 100)), QRect(0, 25, 100, 50));
    EXPECT_EQ(CThumbnailArea::FitRect(50, 100, QRect(10, 10, 100, 100)), QRect(35, 10, 50, 100));
    EXPECT_EQ(CThumbnailArea::FitRect(30, 30, QRect(0, 0, 180, 180)), QRect(0, 0, 180, 180));
    EXPECT_EQ(CThumbnailArea::StripName(QStringLiteral("/a/b/short.png"), 120),
              QStringLiteral("short.png"));
    // 120 pixels hold 20 characters: a longer name keeps 17 and "...".
    EXPECT_EQ(CThumbnailArea::StripName(QStringLiteral("/a/abcdefghijklmnopqrstu.png"), 120),
              QStringLiteral("abcdefghijklmnopq..."));
    // Cut between characters, never inside one (a character outside the basic plane).
    const QString wide = QString::fromUcs4(U"\U0001F338\U0001F338\U0001F338\U0001F338\U0001F338");
    EXPECT_EQ(CThumbnailArea::StripName(wide, 24), QString::fromUcs4(U"\U0001F338...", 4));
}

TEST(ThumbnailArea, DrawsTheSelectedBoxAndThePictures)
{
    QScrollBar scroll;
    CThumbnailArea area(&scroll);
    const auto items = MakeItems(3, 40, 40);
    area.SetItems(&items);
    area.SetThumbSize(60);
    area.SetSelected(1);
    area.resize(300, 200);
    area.LayoutThumbnails();
    const QImage shot = area.grab().toImage();
    if (const char* out = std::getenv("QUORVI_SHOTS")) // to look at
        shot.save(QString::fromLocal8Bit(out) + QStringLiteral("/catalogue_thumbnails.png"));
    const int left1 = 1 + 4 + 72;                               // the second box
    EXPECT_EQ(shot.pixel(left1, 10), 0xFF000000u);              // black edge of the selection
    EXPECT_EQ(shot.pixel(left1 + 3, 10), 0xFF00FFFFu);          // cyan inside it
    EXPECT_EQ(shot.pixel(1 + 4 + 36, 1 + 4 + 36), 0xFF2040FFu); // first picture
    EXPECT_EQ(shot.pixel(1 + 4 + 3, 10), 0xFFFFFFFFu);          // unselected box stays white
}
