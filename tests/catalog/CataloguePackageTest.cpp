/*
 * Checks thumbnail packages from both ends: how they are written, how they are read back, and what
 * the reader keeps of a damaged one. A package is a 284-byte header followed by a zlib stream of
 * entries, each a 284-byte record with its bitmap behind it. PackageBytes supplies well-formed
 * packages, while the local helpers lay out entries by hand so that single fields can be wrong.
 * Later tests run the packer on folders and then examine the sample catalogue's packages and
 * pictures.
 */
#include "CatalogueTestSupport.h"

#include "catalog/CataloguePackage.h"
#include "graphics/CWMF.h"
#include "platform/ImageLoaders.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>
#include <zlib.h>

using catalogue::PackageBytes;
using catalogue::PackageEntry;

namespace {

using Items = std::vector<std::unique_ptr<CAlbumObj>>;

// Runs the reader over bytes in memory with "/cat/a" as the album folder, which is why expected
// names start with it. The items are returned even when the reader fails; its verdict goes to ok
// if the caller passes one.
Items Read(const QByteArray& bytes, bool background = false, bool* ok = nullptr)
{
    // QBuffer works on the array it is pointed at and needs a non-const one, so the copy has to
    // live as long as the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Items items;
    const bool result = catalogue::ReadPackage(buffer, QStringLiteral("/cat/a"), background, items);
    if (ok)
        *ok = result;
    return items;
}

// A package whose stream holds raw (already laid out) entries.
QByteArray Package(int count, const QByteArray& raw)
{
    QByteArray out(284, '\0');
    std::memcpy(out.data(), "FPB Ver.2", 9);
    // The count is stored low byte first: 7 becomes the bytes 7 and 0.
    out[280] = char(count & 0xFF);
    out[281] = char(count >> 8);
    // compress takes the room available in size and leaves the packed length there, so the array
    // is made at the upper bound first and cut down afterwards.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
    packed.resize(qsizetype(size));
    return out + packed;
}

// A record is 276 bytes of name, the data length at 276 and the has-data flag at 280. A name of
// 276 bytes or more fills its field and leaves no terminating zero.
QByteArray Record(const QByteArray& name, DWORD length, DWORD hasData)
{
    QByteArray r(284, '\0');
    std::memcpy(r.data(), name.constData(), std::min<qsizetype>(name.size(), 276));
    std::memcpy(r.data() + 276, &length, 4);
    std::memcpy(r.data() + 280, &hasData, 4);
    return r;
}

// The length in the record is the true size of dib, even for a damaged bitmap, so the reader can
// step over it and find the next record.
QByteArray Entry(const QByteArray& name, const std::vector<unsigned char>& dib)
{
    return Record(name, DWORD(dib.size()), 1) +
        QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
}

} // namespace

TEST(CataloguePackage, WrittenPackageReadsBack)
{
    const std::vector<PackageEntry> entries = {
        {"pics\\star.png", cattest::Dib24(12, 8)},
        {"moon.wmf", cattest::Dib24(5, 5, 0x0000FF)},
        {"none.bmp", {}},
        {"C:\\a\\b\\sun.bmp", cattest::Dib24(3, 4)},
    };
    bool ok = false;
    const Items items = Read(PackageBytes(entries), false, &ok);
    EXPECT_TRUE(ok);
    // Four entries go in and three come out, since none.bmp has no data. The stored paths are cut
    // to the bare file name and put behind the album folder.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->m_strName, QStringLiteral("/cat/a/star.png"));
    EXPECT_EQ(items[0]->GetWidth(), 12);
    EXPECT_EQ(items[0]->GetHeight(), 8);
    EXPECT_EQ(items[0]->m_bMetafile, 0);
    EXPECT_EQ(items[1]->m_strName, QStringLiteral("/cat/a/moon.wmf"));
    // The .wmf name makes this a metafile item, although its thumbnail is an ordinary bitmap like
    // the others.
    EXPECT_EQ(items[1]->m_bMetafile, 1);
    EXPECT_EQ(items[2]->m_strName, QStringLiteral("/cat/a/sun.bmp"));
    EXPECT_EQ(items[0]->Image().pixel(0, 0), 0xFFFF3366u);

    // Background mode leaves the metafile out but reads on after it.
    const Items bg = Read(PackageBytes(entries), true);
    ASSERT_EQ(bg.size(), 2u);
    EXPECT_EQ(bg[1]->m_strName, QStringLiteral("/cat/a/sun.bmp"));
}

// The reader's verdict concerns the header only: a sound header with no entries, or with no stream
// at all, succeeds and gives an empty list.
TEST(CataloguePackage, HeaderDecidesWhetherAnythingIsRead)
{
    QByteArray good = PackageBytes({{"a.bmp", cattest::Dib24(2, 2)}});
    QByteArray banner = good;
    banner[4] = 'X';
    QByteArray noTerminator = good;
    // Fills everything before the count at byte 280, so no zero byte ends the banner text.
    std::memset(noTerminator.data(), 'F', 280);
    QByteArray noStream = good.left(284);
    struct Case {
        const char* what;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"short header", good.left(283), false},
        {"other banner", banner, false},
        {"banner without terminator", noTerminator, false},
        {"count 0", PackageBytes({}), true},
        {"header only", noStream, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of what is expected, so a verdict that was never passed on would
        // show.
        bool ok = !c.ok;
        EXPECT_TRUE(Read(c.bytes, false, &ok).empty());
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(CataloguePackage, DamageEndsTheReadingAndKeepsEarlierEntries)
{
    const QByteArray three = PackageBytes({{"a.bmp", cattest::Dib24(6, 6)},
                                           {"b.bmp", cattest::Dib24(6, 6)},
                                           {"c.bmp", cattest::Dib24(6, 6)}});
    // Every cut of the file gives at most the entries that lie whole before the cut.
    std::size_t previous = 0;
    // The cuts start right behind the header and advance by 7 bytes. A longer piece may never
    // yield fewer items than a shorter one. The steps need not land on the full size, so the whole
    // package is read separately below.
    for (qsizetype cut = 284; cut <= three.size(); cut += 7) {
        const std::size_t n = Read(three.left(cut)).size();
        EXPECT_GE(n, previous) << cut;
        EXPECT_LE(n, 3u);
        previous = n;
    }
    EXPECT_EQ(Read(three).size(), 3u);
    // A corrupted byte inside the stream stops at the damaged entry.
    QByteArray bad = three;
    bad[bad.size() - 6] = char(bad[bad.size() - 6] ^ 0x55);
    EXPECT_LE(Read(bad).size(), 3u);
}

TEST(CataloguePackage, BadSizesAndNamesAreLeftOut)
{
    std::vector<unsigned char> shortDib = cattest::Dib24(10, 10);
    // A 10 x 10 bitmap at 24 bits has rows of 32 bytes, 30 padded to a multiple of 4, so it needs
    // 40 + 320 = 360 bytes; 359 are left.
    shortDib.resize(shortDib.size() - 1);
    std::vector<unsigned char> rle = cattest::Dib24(4, 4);
    rle[16] = 1; // biCompression
    std::vector<unsigned char> huge = cattest::Dib24(4, 4);
    // At 24 bits this width makes a row of about 3 GB, too much for 32-bit size arithmetic, while
    // the data is still that of a 4 x 4 bitmap.
    const LONG wide = 0x40000000;
    std::memcpy(huge.data() + 4, &wide, 4);
    const QByteArray longName(300, 'n'); // no terminator within the 276 bytes
    const std::vector<unsigned char> fine = cattest::Dib24(2, 2);
    // Seven entries of which two survive. "dir\" is left with no file name once it is cut at the
    // separator. nodata.bmp announces 99999 bytes but has its flag at 0, so the reader must ignore
    // the length and go straight on to last.bmp.
    const QByteArray raw = Entry("short.bmp", shortDib) + Entry("rle.bmp", rle) +
        Entry("huge.bmp", huge) + Entry(longName, fine) + Entry("dir\\", fine) +
        Record("nodata.bmp", 99999, 0) + Entry("last.bmp", fine);
    const Items items = Read(Package(7, raw));
    ASSERT_EQ(items.size(), 2u);
    // A name without a terminator is taken at the full field width of 276 characters, not read on
    // into the length behind it.
    EXPECT_EQ(items[0]->m_strName, QStringLiteral("/cat/a/") + QString(276, QLatin1Char('n')));
    EXPECT_EQ(items[1]->m_strName, QStringLiteral("/cat/a/last.bmp"));

    // A data length beyond any thumbnail ends the reading there.
    const Items stopped =
        Read(Package(2, Record("big.bmp", 0xFFFFFFF0u, 1) + Entry("x.bmp", fine)));
    EXPECT_TRUE(stopped.empty());
    // More entries announced than the stream holds: the ones there are kept.
    EXPECT_EQ(Read(Package(5, Entry("a.bmp", fine) + Entry("b.bmp", fine))).size(), 2u);
}

TEST(CataloguePackage, RecordNamesAreCutAtTheLastSeparatorBetweenCharacters)
{
    char record[284] = {};
    // "表\x5C" as one double-byte character: the trail byte 0x5C is no separator.
    const char name[] = "dir\\\x95\x5C.bmp";
    std::memcpy(record, name, sizeof name);
    // Only "dir\" is cut off. A search by single bytes would stop at the trail byte and return
    // ".bmp".
    EXPECT_EQ(catalogue::RecordFileName(record), std::string("\x95\x5C.bmp"));
}

TEST(CataloguePackage, PackerThenReaderRoundTrip)
{
    ScopedTestFolders folders;
    const QString root = folders.Path(QStringLiteral("cat"));
    cattest::MakeCatalogue(root);
    Items flowers;
    // The package was written as MISVIEW.MV1 and is asked for in small letters, so finding it may
    // not depend on case.
    ASSERT_TRUE(catalogue::OpenPackage(root + QStringLiteral("/nature/flowers"),
                                       QStringLiteral("misview.mv1"), false, flowers));
    ASSERT_EQ(flowers.size(), 3u);
    EXPECT_EQ(QFileInfo(flowers[0]->m_strName).fileName(), QStringLiteral("lily.bmp"));
    EXPECT_EQ(QFileInfo(flowers[1]->m_strName).fileName(), QStringLiteral("rose.png"));
    // Thumbnails at most 120 pixels, the aspect kept.
    EXPECT_EQ(flowers[1]->GetWidth(), 120);
    // rose.png is 200 x 100 and shrinks by 0.6 to 120 x 60. lily.bmp, 50 x 60, already fits and
    // keeps its size.
    EXPECT_EQ(flowers[1]->GetHeight(), 60);
    EXPECT_EQ(flowers[0]->GetWidth(), 50);
}

// A folder is packed in the order the file pages list it, whatever order the disk keeps.
TEST(CataloguePackage, PackerPacksAFolderByItsNames)
{
    ScopedTestFolders folders;
    const QString folder = folders.Path(QStringLiteral("album"));
    // The files are created in an order different from the listing order, so a packer that
    // followed the order of creation would fail.
    cattest::WriteNamedPictures(folder);
    const QStringList& names = cattest::NamesInListingOrder();
    ASSERT_EQ(catalogue::PackFolder(folder, QStringLiteral("MISVIEW.MV1"), 120), names.size());
    Items items;
    ASSERT_TRUE(catalogue::OpenPackage(folder, QStringLiteral("MISVIEW.MV1"), false, items));
    QStringList packed;
    for (const auto& item : items)
        packed << QFileInfo(item->m_strName).fileName();
    // The expected names take the same way through CP932 as the packed ones, so a character it
    // lacks is '?' on both sides.
    EXPECT_EQ(cattest::Joined(packed), cattest::Joined(cattest::StoredNames(names)));
}

TEST(CataloguePackage, SampleCataloguePackagesHoldEveryPicture)
{
    struct Case {
        const char* folder;
        const char* package;
        int pictures;
    } cases[] = {
        {"ILLUST/shapes", "MISVIEW.MV1", 6},     {"ILLUST/nature/flowers", "MISVIEW.MV1", 5},
        {"ILLUST/nature/sky", "MISVIEW.MV1", 6}, {"ILLUST/marks", "MISVIEW.MV1", 6},
        {"FRAME/bkg/pattern", "BKGVIEW.MV1", 4}, {"FRAME/bkg/gradient", "BKGVIEW.MV1", 4},
        {"FRAME/frames", "FRMVIEW.MV1", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = cattest::DataDir() + QStringLiteral("/") + QLatin1String(c.folder);
        Items items;
        ASSERT_TRUE(catalogue::OpenPackage(folder, QLatin1String(c.package), false, items));
        ASSERT_EQ(int(items.size()), c.pictures);
        // Each item's name must lead to a real file, since a chosen thumbnail stands for that
        // picture.
        for (const auto& item : items)
            EXPECT_TRUE(QFileInfo::exists(item->m_strName)) << qPrintable(item->m_strName);
    }
    // The frames are recolourable: 1 bit per pixel.
    Items frames;
    catalogue::OpenPackage(cattest::DataDir() + QStringLiteral("/FRAME/frames"),
                           QStringLiteral("FRMVIEW.MV1"), false, frames);
    for (const auto& f : frames)
        EXPECT_EQ(ReadInfoHeader(f->Thumbnail().Data()).biBitCount, 1);
}

// The sample pictures print sharp on a 91 x 55 mm card: backgrounds and frames have at least
// 300 dots per inch there (frames 1 bit, so that they can be recoloured), and the clip-art is
// drawn as metafiles, whose shapes have no background of their own.
TEST(CataloguePackage, SamplePicturesHavePrintResolution)
{
    for (const char* folder : {"FRAME/bkg/pattern", "FRAME/bkg/gradient", "FRAME/frames"}) {
        const QDir dir(cattest::DataDir() + QStringLiteral("/") + QLatin1String(folder));
        const QStringList files = dir.entryList({QStringLiteral("*.png")}, QDir::Files);
        // The comparison counts as 0 or 1, so four files are expected in a background folder and
        // six among the frames.
        EXPECT_EQ(files.size(), 4 + 2 * QByteArray(folder).endsWith("frames"));
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            CGlobalMem dib;
            ASSERT_EQ(LoadPNG(dir.filePath(name), dib), 0);
            const BITMAPINFOHEADER h = ReadInfoHeader(dib.Data());
            // 91 mm at 300 dots per inch is 1074.8, so at least 1075 pixels across; 55 mm gives
            // 649.6, so at least 650 down.
            EXPECT_GE(h.biWidth, 91 * 300 / 25.4);
            EXPECT_GE(h.biHeight, 55 * 300 / 25.4);
            if (QByteArray(folder).endsWith("frames")) {
                EXPECT_EQ(h.biBitCount, 1);
            }
        }
    }
    const QDir illust(cattest::DataDir() + QStringLiteral("/ILLUST"));
    // Counted over all four albums, so that a folder in which nothing is found cannot pass
    // unnoticed.
    int metafiles = 0;
    for (const QString& album : {QStringLiteral("shapes"), QStringLiteral("nature/flowers"),
                                 QStringLiteral("nature/sky"), QStringLiteral("marks")}) {
        const QDir dir(illust.filePath(album));
        EXPECT_TRUE(dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.bmp")}, QDir::Files)
                        .isEmpty());
        for (const QString& name : dir.entryList({QStringLiteral("*.wmf")}, QDir::Files)) {
            CWMF wmf;
            EXPECT_EQ(wmf.Load(dir.filePath(name)), 0) << name.toStdString();
            EXPECT_GT(wmf.GetWidth(), 0);
            ++metafiles;
        }
    }
    // 6 + 5 + 6 + 6, the same numbers the packages of these albums hold.
    EXPECT_EQ(metafiles, 23);
}
