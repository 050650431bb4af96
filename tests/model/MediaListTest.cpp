// The printer media table and the roll-paper and photo-paper lists with their caches.
#include "PaperTestUtil.h"

#include "TestFolders.h"
#include "model/CMediaInfoList.h"
#include "model/CPhotoPaperList.h"
#include "model/CRollPaperList.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace papertest;

namespace {

// A code is looked up by its first three digits as a decimal number: 1234 is found as 123 and 050
// as 50. The line "end" stops the reading, so 888 gets no record.
const char kMedia[] = "; media codes\n"
                      "ID = 1.0\n"
                      "1234 = 10, 20\n"
                      "  \n"
                      "050=3\n"
                      "777 =\n" // no value: no record
                      "end\n"
                      "888 = 1\n";

// A pair is made as soon as both a maker and a product are waiting, in either order, and both are
// then used up. Keys match in any case. R-2 finds no maker and is replaced by R-3, which the next
// maker completes, so two pairs result.
const char kRoll[] = "ID = 1.0\n"
                     "ProductName = R-1\n"
                     "CompanyName = Maker\n" // a pair although the product came first
                     "PRODUCTNAME = R-2\n"   // no maker since the last pair: none yet
                     "ProductName = R-3\n"
                     "companyname = ロール社\n"
                     "Other = ignored\n";

} // namespace

TEST(MediaList, ReadsTheTextThenItsCache)
{
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    WriteCp932File(program + "/MEDIADATA.DAI", kMedia);

    CMediaInfoList media;
    EXPECT_EQ(media.Load(), 1); // the cache was written
    ASSERT_EQ(media.Count(), 2u);
    ASSERT_NE(media.Find(123), nullptr);
    EXPECT_EQ(*media.Find(123), (CIntList{10, 20}));
    EXPECT_EQ(*media.Find(50), (CIntList{3}));
    EXPECT_EQ(media.Find(777), nullptr);
    EXPECT_EQ(media.Find(888), nullptr);
    const QString cache = media.CachePath();
    EXPECT_TRUE(cache.startsWith(CProgramFolder::UserDir()));
    EXPECT_TRUE(cache.endsWith("MEDIADATA.DAT"));
    ASSERT_TRUE(QFileInfo::exists(cache));

    // Next time the cache alone serves, even without the text.
    QFile::remove(program + "/MEDIADATA.DAI");
    // A new object is needed: the records in it can only have come from the cache file, as the
    // text is gone.
    CMediaInfoList again;
    EXPECT_EQ(again.Load(), 1);
    EXPECT_EQ(again.Count(), 2u);
    ASSERT_NE(again.Find(123), nullptr);
    EXPECT_EQ(*again.Find(123), (CIntList{10, 20}));
}

TEST(MediaList, RollAndPhotoPapersPairMakersAndProducts)
{
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    // Both lists get the same text, so one set of expected pairs serves for both. Their caches
    // must still have different paths, or one list would overwrite the other's.
    WriteCp932File(program + "/ROLLPAP.DAI", kRoll);
    WriteCp932File(program + "/PHOTOPAP.DAI", kRoll);

    CRollPaperList roll;
    CPhotoPaperList photo;
    for (CPaperNameList* list :
         {static_cast<CPaperNameList*>(&roll), static_cast<CPaperNameList*>(&photo)}) {
        for (int pass = 0; pass < 2; ++pass) { // text, then cache
            EXPECT_EQ(list->Load(), 1);
            ASSERT_EQ(list->Pairs().size(), 2u);
            EXPECT_EQ(list->Pairs()[0], (CPaperNameList::Pair{"Maker", "R-1"}));
            EXPECT_EQ(list->Pairs()[1], (CPaperNameList::Pair{Sj("ロール社"), "R-3"}));
        }
    }
    EXPECT_NE(roll.CachePath(), photo.CachePath());

    // Names compare without regard to case, but maker and product must belong to the same pair.
    // Maker with R-3 is refused although each name occurs in the list.
    const struct {
        const char* company;
        const char* product;
        int contained;
    } cases[] = {
        {"MAKER", "r-1", 1},
        {"Maker", "R-3", 0},
        {"ロール社", "R-3", 1},
        {"Maker", "R-2", 0},
    };
    for (const auto& c : cases) {
        CPaperInfo p;
        p.m_strCompanyName = Sj(c.company);
        p.m_strProductName = Sj(c.product);
        EXPECT_EQ(roll.Contains(p), c.contained) << c.company << c.product;
    }
}

TEST(MediaList, AnotherVersionReadsNothingAndWritesNoCache)
{
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    // The pair itself is complete, so only the ID line can be the reason for an empty list. No
    // cache may be left behind, as a later load could take it for a good one.
    WriteCp932File(program + "/ROLLPAP.DAI", "ID = 2.0\nCompanyName = A\nProductName = B\n");
    CRollPaperList roll;
    EXPECT_EQ(roll.Load(), 0);
    EXPECT_EQ(roll.Count(), 0u);
    EXPECT_FALSE(QFileInfo::exists(roll.CachePath()));

    CMediaInfoList missing; // no file at all
    EXPECT_EQ(missing.Load(), 0);
    EXPECT_EQ(missing.Count(), 0u);
}

TEST(MediaList, BadCachesAreReplacedFromTheText)
{
    ScopedTestFolders folders;
    const QString program = folders.UseProgramDir();
    WriteCp932File(program + "/ROLLPAP.DAI", kRoll);
    CRollPaperList roll;
    ASSERT_EQ(roll.Load(), 1);
    const QString cache = roll.CachePath();
    QFile f(cache);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    // The bad caches are given the time of the good one, so that only their content can give them
    // away and not a newer or older date.
    const QDateTime stamp = QFileInfo(cache).fileTime(QFileDevice::FileModificationTime);

    // A media cache under the roll-paper name has the wrong banner.
    WriteCp932File(program + "/MEDIADATA.DAI", kMedia);
    CMediaInfoList media;
    ASSERT_EQ(media.Load(), 1);
    QFile m(media.CachePath());
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    const QByteArray foreign = m.readAll();

    // One cache is cut short by three bytes, the other is whole but belongs to a different list.
    for (const QByteArray& bad : {good.left(good.size() - 3), foreign}) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        // QFile sets the time only while the file is open, so this has to come before close.
        f.setFileTime(stamp, QFileDevice::FileModificationTime);
        f.close();
        CRollPaperList again;
        EXPECT_EQ(again.Load(), 1);
        EXPECT_EQ(again.Count(), 2u);
        QFile check(cache);
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        // Getting two records is not enough: the file must again equal the good cache byte for
        // byte, or each later load would have to go back to the text.
        EXPECT_EQ(check.readAll(), good); // rewritten
    }

    // BuildFromText rewrites the cache even when it is good; a changed text is then used.
    WriteCp932File(program + "/ROLLPAP.DAI", "ID = 1.0\nCompanyName = A\nProductName = B\n");
    CRollPaperList rebuilt;
    EXPECT_EQ(rebuilt.BuildFromText(), 1);
    EXPECT_EQ(rebuilt.Count(), 1u);
    // One record instead of the former two shows that the cache now holds the changed text.
    CRollPaperList cached;
    EXPECT_EQ(cached.Load(), 1);
    EXPECT_EQ(cached.Count(), 1u);
}
