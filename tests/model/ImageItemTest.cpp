// The picture item: kinds by file name, JPEG/PNG bytes kept and stored, the stored forms, the
// rule of the size of pictures.

#include "model/CTxImageItem.h"

#include "PictureFiles.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"
#include "graphics/CDIB.h"
#include "platform/ImageLoaders.h"
#include "platform/WinDib.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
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

// The JPEG and PNG bytes a document stores are decoded under the rule of every picture, whatever
// limit another part of the process left in Qt (its own default is far below it): a picture
// that was taken opens again in any process. Stored bytes that declare more than the rule takes
// end the reading as damaged contents, before the picture is decoded.
TEST(ImageItem, StoredPicturesDecodeUnderTheRuleWhateverTheProcessLeftBefore)
{
    QTemporaryDir dir;
    const auto stored = [](const char* kind, int w, int h, bool declaredOnly) {
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        EXPECT_TRUE(picturefiles::WritePattern(file, kind, w, h, declaredOnly));
        QByteArray bytes;
        CArchive ar(&bytes, CArchive::store);
        ar << DWORD(QByteArray(kind) == "jpeg" ? CTxImageItem::kJpeg : CTxImageItem::kPng)
           << DWORD(file.data().size());
        ar.Write(file.data().constData(), UINT(file.data().size()));
        ar.Close();
        return bytes;
    };
    const int before = QImageReader::allocationLimit();
    for (const char* kind : {"jpeg", "png"}) {
        SCOPED_TRACE(kind);
        QImageReader::setAllocationLimit(1);                // 1 MiB
        QByteArray taken = stored(kind, 2000, 1000, false); // 8 MB decoded
        CArchive ar(&taken, CArchive::load);
        CTxImageItem item;
        ASSERT_NO_THROW(item.Serialize(ar));
        ASSERT_TRUE(item.HasBitmap());
        EXPECT_EQ(item.GetDIB()->GetWidth(), 2000);
        EXPECT_EQ(QImageReader::allocationLimit(), 1);

        QImageReader::setAllocationLimit(4096);
        QByteArray tooLarge = stored(kind, 10001, 10000, true);
        CArchive big(&tooLarge, CArchive::load);
        CTxImageItem refused;
        try {
            refused.Serialize(big);
            ADD_FAILURE() << "taken";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::genericError);
        }
        EXPECT_FALSE(refused.HasBitmap());
    }
    QImageReader::setAllocationLimit(before);
}

// Why a picture was not taken is told: a file or a handed-over bitmap larger than the program
// takes answers LOAD_TOOLARGE.
TEST(ImageItem, APictureLargerThanTheRuleIsRefusedAsTooLarge)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(picturefiles::WritePattern(file, "png", 10001, 10000, true));
    }
    CTxImageItem item;
    EXPECT_EQ(item.LoadFile(path), 0);
    EXPECT_EQ(item.GetLoadResult(), LOAD_TOOLARGE);
    EXPECT_FALSE(item.HasBitmap());

    // A one-bit bitmap of 10001 x 10000 (12.5 MB), as a scanner or the clipboard hands it over.
    const std::size_t stride = std::size_t(DibStride(10001, 1));
    CGlobalMem block = CGlobalMem::Alloc(40 + 8 + stride * 10000);
    ASSERT_FALSE(block.IsNull());
    BITMAPINFOHEADER h;
    h.biWidth = 10001;
    h.biHeight = 10000;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    WriteInfoHeader(block.Data(), h);
    EXPECT_EQ(item.AttachDIB(block), 0);
    EXPECT_EQ(item.GetLoadResult(), LOAD_TOOLARGE);
    EXPECT_FALSE(block.IsNull()); // the caller keeps it
}
