/*
 * Checks how album objects take over a packed bitmap, shrink it to a thumbnail and load picture
 * files. The bitmaps come from cattest::Dib24, are altered where a refusal is wanted, and reach
 * the object in a CGlobalMem block. The two classes report attaching in opposite ways: CAlbumObj
 * answers 1 for success, while CNewAlbumObj answers 0 for success and 2 for a refusal.
 */
#include "CatalogueTestSupport.h"

#include "catalog/CNewAlbumObj.h"

#include <gtest/gtest.h>

TEST(AlbumObj, AttachTakesOnlyWholeUncompressedBitmaps)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> dib;
        bool taken;
    };
    std::vector<Case> cases;
    cases.push_back({"whole", cattest::Dib24(5, 3), true});
    auto cut = cattest::Dib24(5, 3);
    cut.pop_back();
    cases.push_back({"one byte short", cut, false});
    auto rle = cattest::Dib24(5, 3);
    // Byte 16 is the low byte of biCompression, so the header no longer says uncompressed.
    rle[16] = 1;
    cases.push_back({"compressed", rle, false});
    auto header = cattest::Dib24(5, 3);
    // biSize comes first in the header; 12 in place of 40 announces another layout.
    header[0] = 12;
    cases.push_back({"other header size", header, false});
    auto negative = cattest::Dib24(5, 3);
    const LONG w = -5;
    std::memcpy(negative.data() + 4, &w, 4);
    cases.push_back({"negative width", negative, false});
    auto header40 = cattest::Dib24(5, 3);
    header40.resize(40);
    cases.push_back({"header only", header40, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGlobalMem a = CGlobalMem::FromBytes(c.dib.data(), c.dib.size());
        CAlbumObj obj;
        EXPECT_EQ(obj.AttachDIB(a), c.taken ? 1 : 0);
        EXPECT_EQ(a.IsNull(), c.taken); // a refused block stays the caller's
        // A fresh block is needed because a successful attach has emptied the first one.
        CGlobalMem b = CGlobalMem::FromBytes(c.dib.data(), c.dib.size());
        CNewAlbumObj n;
        EXPECT_EQ(n.AttachDIB(b), c.taken ? 0 : 2);
        EXPECT_EQ(n.IsUsable(), c.taken);
    }
}

TEST(AlbumObj, ThumbnailsShrinkToTheBoxAndNeverGrow)
{
    struct Case {
        int w, h, tw, th;
    } cases[] = {{100, 50, 100, 50}, {400, 100, 128, 32}, {100, 400, 32, 128}, {1000, 1, 128, 1}};
    // Both sides shrink by one factor: 400 x 100 becomes 128 x 32. For 1000 x 1 the height would
    // come to 0.128, so it is held at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        CNewAlbumObj obj;
        const auto dib = cattest::Dib24(c.w, c.h, 0x00AA00);
        CGlobalMem block = CGlobalMem::FromBytes(dib.data(), dib.size());
        ASSERT_EQ(obj.AttachDIB(block), 0);
        EXPECT_EQ(obj.MakeThumbnail(128), 0);
        EXPECT_EQ(obj.GetWidth(), c.tw);
        EXPECT_EQ(obj.GetHeight(), c.th);
        // The far corner must keep the plain fill colour, so scaling may not leave a blended or
        // unfilled edge.
        EXPECT_EQ(obj.Image().pixel(c.tw - 1, c.th - 1), 0xFF00AA00u);
    }
    CNewAlbumObj empty;
    EXPECT_EQ(empty.MakeThumbnail(128), 2);
}

TEST(AlbumObj, LoadingFollowsTheExtension)
{
    ScopedTestFolders folders;
    cattest::WritePicture(folders.Path(QStringLiteral("a.png")), 300, 150, Qt::blue);
    cattest::WritePicture(folders.Path(QStringLiteral("b.bmp")), 10, 10, Qt::green);
    QFile text(folders.Path(QStringLiteral("c.xyz")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QFile::copy(folders.Path(QStringLiteral("a.png")), folders.Path(QStringLiteral("d.bmp")));

    CNewAlbumObj obj;
    EXPECT_EQ(obj.LoadImageFile(folders.Path(QStringLiteral("a.png"))), 0);
    EXPECT_EQ(obj.GetWidth(), 300);
    EXPECT_EQ(obj.LoadImageFile(folders.Path(QStringLiteral("b.bmp"))), 0);
    EXPECT_EQ(obj.LoadImageFile(folders.Path(QStringLiteral("c.xyz"))), 3);
    EXPECT_EQ(obj.LoadImageFile(folders.Path(QStringLiteral("d.bmp"))), 3); // a PNG named .bmp
    EXPECT_EQ(obj.LoadImageFile(folders.Path(QStringLiteral("missing.png"))), 3);
    // Loading alone makes no thumbnail; that takes MakeThumbnail.
    EXPECT_FALSE(obj.HasThumbnail());
}
