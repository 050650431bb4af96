// The picture item: kinds by file name, JPEG/PNG bytes kept and stored, the stored forms.

#include "model/CTxImageItem.h"

#include "graphics/CArchive.h"
#include "graphics/CDIB.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray StoreItem(CTxImageItem& item)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    item.Serialize(ar);
    ar.Close();
    return bytes;
}

} // namespace

TEST(ImageItem, PngKeepsItsBytesThroughStoreAndLoad)
{
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    const QString png = dir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(image.save(png, "PNG"));
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("pic.jpeg")), "JPG"));

    CTxImageItem item;
    ASSERT_EQ(item.LoadFile(png), 1);
    EXPECT_EQ(item.GetKind(), DWORD(CTxImageItem::kPng));
    EXPECT_FALSE(item.GetSourceBytes().empty());

    QByteArray bytes = StoreItem(item);
    CArchive ar(&bytes, CArchive::load);
    CTxImageItem back;
    back.Serialize(ar);
    EXPECT_EQ(back.GetSourceBytes(), item.GetSourceBytes());
    ASSERT_TRUE(back.HasBitmap());
    EXPECT_EQ(back.GetDIB()->GetWidth(), 3);
    EXPECT_EQ(back.GetDIB()->GetPixelColor(2, 1), RGB(0, 0, 255));

    // Only the last four characters count: .jpeg is tried as a BMP and fails.
    CTxImageItem jpeg;
    EXPECT_EQ(jpeg.LoadFile(dir.filePath(QStringLiteral("pic.jpeg"))), 0);
    EXPECT_FALSE(jpeg.HasBitmap());
}

TEST(ImageItem, EmptyItemStoresNoPictureAndBadBytesAreRefused)
{
    CTxImageItem empty;
    QByteArray bytes = StoreItem(empty);
    {
        CArchive ar(&bytes, CArchive::load);
        CTxImageItem back;
        back.Serialize(ar);
        EXPECT_FALSE(back.HasBitmap());
    }
    // Source bytes that do not decode end the load with an error.
    QByteArray bad;
    {
        CArchive ar(&bad, CArchive::store);
        ar << DWORD(CTxImageItem::kJpeg) << DWORD(5);
        ar.Write("junk!", 5);
        ar.Close();
    }
    CArchive ar(&bad, CArchive::load);
    CTxImageItem back;
    EXPECT_ANY_THROW(back.Serialize(ar));
}
