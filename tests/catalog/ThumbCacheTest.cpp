#include "CatalogueTestSupport.h"

#include "catalog/CNewAlbumObj.h"
#include "catalog/ThumbCache.h"
#include "platform/CAtomicFile.h"

#include <QFile>
#include <gtest/gtest.h>

using catalogue::NewAlbumList;

namespace {

std::unique_ptr<CNewAlbumObj> Item(const QString& name, int w, int h, std::int64_t time, DWORD size)
{
    auto item = std::make_unique<CNewAlbumObj>();
    CGlobalMem block =
        CGlobalMem::FromBytes(cattest::Dib24(w, h).data(), cattest::Dib24(w, h).size());
    EXPECT_EQ(item->AttachDIB(block), 0);
    item->m_strName = name;
    item->m_modified = time;
    item->m_dwFileSize = size;
    return item;
}

QByteArray Bytes(const NewAlbumList& items)
{
    std::vector<const CNewAlbumObj*> list;
    for (const auto& i : items)
        list.push_back(i.get());
    return catalogue::ThumbCacheBytes(list);
}

} // namespace

TEST(ThumbCache, StoredFormRoundTrips)
{
    NewAlbumList items;
    items.push_back(Item(QStringLiteral("/p/CAT.BMP"), 3, 2, 1700000000, 1234));
    items.push_back(Item(QStringLiteral("/p/dog.png"), 4, 4, 1600000000, 99));
    const QByteArray bytes = Bytes(items);
    // Count, a new-class record for CNewAlbumObj with schema 0, then the first object's fields.
    ASSERT_GT(bytes.size(), 24);
    EXPECT_EQ(bytes.left(2), QByteArray("\x02\x00", 2));
    EXPECT_EQ(bytes.mid(2, 2), QByteArray("\xFF\xFF", 2));
    EXPECT_EQ(bytes.mid(4, 2), QByteArray("\x00\x00", 2));
    EXPECT_EQ(bytes.mid(6, 2), QByteArray("\x0C\x00", 2));
    EXPECT_EQ(bytes.mid(8, 12), QByteArray("CNewAlbumObj"));
    EXPECT_EQ(bytes.mid(20, 1), QByteArray("\x00", 1));     // the empty note
    EXPECT_TRUE(bytes.contains(QByteArray("\x01\x80", 2))); // the second object's class tag

    NewAlbumList back;
    ASSERT_EQ(catalogue::ReadThumbCacheBytes(bytes, back), 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->m_strName, QStringLiteral("/p/CAT.BMP"));
    EXPECT_EQ(back[0]->m_modified, 1700000000);
    EXPECT_EQ(back[0]->m_dwFileSize, 1234u);
    EXPECT_EQ(back[0]->GetWidth(), 3);
    EXPECT_EQ(back[0]->m_nBitCount, 0); // not stored
    EXPECT_EQ(back[1]->Image().pixel(1, 1), 0xFFFF3366u);
}

TEST(ThumbCache, DamagedCachesGiveNothingOrLoseTheBadEntry)
{
    NewAlbumList items;
    items.push_back(Item(QStringLiteral("/p/a.bmp"), 3, 2, 1, 1));
    items.push_back(Item(QStringLiteral("/p/b.bmp"), 5, 5, 2, 2));
    const QByteArray good = Bytes(items);
    // Any cut inside the data gives 0 and no items.
    for (qsizetype cut = 1; cut < good.size(); cut += 5) {
        NewAlbumList back;
        EXPECT_EQ(catalogue::ReadThumbCacheBytes(good.left(cut), back), 0) << cut;
        EXPECT_TRUE(back.empty());
    }
    // The DIB size field of the first entry (after note, name, time, size, width, height).
    const qsizetype nAt = 20 + 1 + 1 + 8 + 4 + 4 + 4 + 4;
    auto withN = [&](DWORD n) {
        QByteArray b = good;
        std::memcpy(b.data() + nAt, &n, 4);
        return b;
    };
    NewAlbumList back;
    EXPECT_EQ(catalogue::ReadThumbCacheBytes(withN(0xFFFFFFFFu), back), 0);
    EXPECT_EQ(catalogue::ReadThumbCacheBytes(withN(CNewAlbumObj::kMaxCachedDib + 1), back), 0);
    // A stored width that is not the picture's: the entry is dropped, the next one read.
    QByteArray width = good;
    const int w = 300;
    std::memcpy(width.data() + nAt - 8, &w, 4);
    ASSERT_EQ(catalogue::ReadThumbCacheBytes(width, back), 1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->m_strName, QStringLiteral("/p/b.bmp"));
    // A picture header that claims more rows than it holds: dropped.
    QByteArray rows = good;
    const LONG h = 2000;
    std::memcpy(rows.data() + nAt + 4 + 8, &h, 4);
    std::memcpy(rows.data() + nAt - 4, &h, 4);
    ASSERT_EQ(catalogue::ReadThumbCacheBytes(rows, back), 1);
    EXPECT_EQ(back.size(), 1u);
    // A reference back to an entry read before (a cache holds each entry once): nothing,
    // and nothing used after it was dropped.
    for (WORD tag : {WORD(1), WORD(2)}) {
        NewAlbumList single;
        single.push_back(Item(QStringLiteral("/p/a.bmp"), 3, 2, 1, 1));
        QByteArray twice = Bytes(single);
        twice[0] = 2;
        twice.append(reinterpret_cast<const char*>(&tag), 2);
        EXPECT_EQ(catalogue::ReadThumbCacheBytes(twice, back), 0);
        EXPECT_TRUE(back.empty());
    }
    // Empty: success with nothing.
    EXPECT_EQ(catalogue::ReadThumbCacheBytes(QByteArray(), back), 1);
    EXPECT_TRUE(back.empty());
}

TEST(ThumbCache, AFailedWriteLeavesTheOldCache)
{
    ScopedTestFolders folders;
    const QString path = folders.Path(QStringLiteral("Quorvi.alb"));
    NewAlbumList one;
    one.push_back(Item(QStringLiteral("/p/a.bmp"), 3, 2, 1, 1));
    ASSERT_TRUE(catalogue::WriteThumbCache(path, {one[0].get()}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    CAtomicFile::SetFailureHook([](const QString&) { return true; });
    NewAlbumList two;
    two.push_back(Item(QStringLiteral("/p/b.bmp"), 9, 9, 1, 1));
    EXPECT_FALSE(catalogue::WriteThumbCache(path, {two[0].get()}));
    CAtomicFile::SetFailureHook(nullptr);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(folders.Path(QString())).entryList(QDir::Files).filter(QStringLiteral("alb")),
              QStringList{QStringLiteral("Quorvi.alb")});
    NewAlbumList back;
    EXPECT_EQ(catalogue::ReadThumbCache(path, back), 1);
    EXPECT_EQ(back.size(), 1u);
    EXPECT_EQ(catalogue::ReadThumbCache(folders.Path(QStringLiteral("none.alb")), back), 0);
}
