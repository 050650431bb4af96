// The paper catalogue and lists shipped in data/.
#include "PaperTestUtil.h"

#include "TestFolders.h"
#include "model/CMediaInfoList.h"
#include "model/CPaperDefFile.h"
#include "model/CPhotoPaperList.h"
#include "model/CRollPaperList.h"

#include <quorvi_paths.h>

#include <gtest/gtest.h>

using namespace papertest;

namespace {

int CountRecordsInText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(f.readAll().count("\r\nGroupName = "));
}

// Every label of both faces lies on the sheet.
void ExpectLabelsOnSheet(const CPaperInfo& paper)
{
    const std::string name = cp932::ToUtf8(paper.m_strProductName);
    for (int front : {1, 0}) {
        for (int i = 0;; ++i) {
            DRect r;
            if (!paper.GetLabelRect(i, r, nullptr, front))
                break;
            EXPECT_GE(r.left, -1e-6) << name << " label " << i;
            EXPECT_GE(r.top, -1e-6) << name << " label " << i;
            EXPECT_LE(r.right, paper.m_dWidth + 1e-6) << name << " label " << i;
            EXPECT_LE(r.bottom, paper.m_dHeight + 1e-6) << name << " label " << i;
            EXPECT_GT(r.right, r.left) << name;
        }
    }
}

} // namespace

TEST(PaperCatalogue, LoadsCompletelyWithEveryLabelOnItsSheet)
{
    ScopedTestFolders folders;
    CProgramFolder::SetProgramDir(QStringLiteral(QUORVI_DATA_DIR));

    CPaperInfoList list;
    WORD version = 0;
    const int n = CPaperDefFile::ReadText(QStringLiteral("QUORVI3.VLI"), list, &version);
    EXPECT_EQ(version, 0x500);
    EXPECT_EQ(n, CountRecordsInText(QStringLiteral(QUORVI_DATA_DIR "/QUORVI3.VLI")));
    ASSERT_GT(n, 20);

    int cards = 0, cd = 0, free = 0, sheets = 0;
    for (const auto& p : list) {
        EXPECT_EQ(p->m_nUnit, 2);
        ExpectLabelsOnSheet(*p);
        CPaperInfo copy;
        copy.Copy(*p); // with its mirrored back
        ExpectLabelsOnSheet(copy);
        cards += p->m_strGroupName == Sj("名刺");
        free += p->m_nLayoutKind == kPaperLayoutFree;
        sheets += p->m_nLayoutKind == kPaperLayoutNone;
        for (const CPaperFixedBlock& b : p->m_Front.m_Blocks)
            cd += b.m_nShape == kPaperShapeCD && b.m_dCDCaliber > 0;
        for (const CPaperFreeLabel& l : p->m_Front.m_Labels)
            cd += l.m_nShape == kPaperShapeCD && l.m_dCDCaliber > 0;
    }
    EXPECT_GT(cards, 2);
    EXPECT_GT(cd, 2);
    EXPECT_GT(free, 1);
    EXPECT_GT(sheets, 3);

    // The two papers a new card starts on: A4 sheets of ten 91 x 55 mm cards.
    for (const char* maker : {"ヒサゴ", "キヤノン"}) {
        CPaperInfo key;
        key.m_strGroupName = Sj("名刺");
        key.m_strCompanyName = Sj(maker);
        key.m_strProductName = Sj(std::string(maker) == "ヒサゴ" ? "BM101S～104S" : "KM-101");
        const int found = FindStandardPaper(key, list);
        ASSERT_GE(found, 0) << maker;
        const CPaperInfo& p = *list[std::size_t(found)];
        EXPECT_EQ(p.GetLabelCount(), 10);
        EXPECT_EQ(p.m_nSizeCode, 2);
        DRect r;
        ASSERT_EQ(p.GetLabelRect(0, r), 1);
        EXPECT_EQ(r.right - r.left, 910);
        EXPECT_EQ(r.bottom - r.top, 550);
    }

    // The twin made from it gives the same records.
    ASSERT_EQ(CPaperDefFile().Save(QStringLiteral("QUORVI3.VLI"), list, 0x502), 1);
    CPaperInfoList cached;
    ASSERT_EQ(CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), cached, 0), 1);
    ASSERT_EQ(cached.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(cached[i]->m_strProductName, list[i]->m_strProductName);
        EXPECT_EQ(cached[i]->GetLabelCount(), list[i]->GetLabelCount());
    }
}

TEST(PaperCatalogue, DefaultUserSheetsAndListsLoad)
{
    ScopedTestFolders folders;
    CProgramFolder::SetProgramDir(QStringLiteral(QUORVI_DATA_DIR));

    CPaperInfoList sheets;
    WORD version = 0;
    // The user-sheet list takes version 5.0 only.
    const int n =
        CPaperDefFile::ReadText(QStringLiteral("DEFAULT.VLI"), sheets, &version, 0x500, 0x500);
    EXPECT_EQ(n, CountRecordsInText(QStringLiteral(QUORVI_DATA_DIR "/DEFAULT.VLI")));
    ASSERT_GT(n, 0);
    for (const auto& p : sheets) {
        EXPECT_EQ(p->m_strGroupName, Sj("ﾕｰｻﾞｰｼｰﾄ"));
        EXPECT_EQ(p->m_nUnit, 0);
        p->ConvertToTenthMm();
        ExpectLabelsOnSheet(*p);
    }

    CMediaInfoList media;
    EXPECT_EQ(media.Load(), 1);
    CRollPaperList roll;
    EXPECT_EQ(roll.Load(), 1);
    CPhotoPaperList photo;
    EXPECT_EQ(photo.Load(), 1);
    CPaperInfo km;
    km.m_strCompanyName = Sj("キヤノン");
    km.m_strProductName = "KM-101";
    EXPECT_EQ(photo.Contains(km), 1);
    EXPECT_EQ(roll.Contains(km), 0);
}
