// The paper catalogue and lists shipped in data/.
#include "PaperTestUtil.h"

#include "TestFolders.h"
#include "model/CMediaInfoList.h"
#include "model/CPaperDefFile.h"
#include "model/CPhotoPaperList.h"
#include "model/CRollPaperList.h"

#include <quorvi_paths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace papertest;

namespace {

int CountRecordsInText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Counts in the raw bytes, independently of the parser under test. The line break in the
    // pattern keeps the words from matching inside another line, and -1 for a file that cannot be
    // opened equals no record count.
    return int(f.readAll().count("\r\nGroupName = "));
}

// Every label of both faces lies on the sheet.
void ExpectLabelsOnSheet(const CPaperInfo& paper)
{
    // The names are held in code page 932 and are converted to make the failure messages readable.
    const std::string name = cp932::ToUtf8(paper.m_strProductName);
    for (int front : {1, 0}) {
        // Runs until GetLabelRect reports no such label, so the check does not rely on the label
        // count of the paper.
        for (int i = 0;; ++i) {
            DRect r;
            if (!paper.GetLabelRect(i, r, nullptr, front))
                break;
            // The small tolerance allows for rounding in computed positions, while a label that is
            // really off the sheet still fails.
            EXPECT_GE(r.left, -1e-6) << name << " label " << i;
            EXPECT_GE(r.top, -1e-6) << name << " label " << i;
            EXPECT_LE(r.right, paper.m_dWidth + 1e-6) << name << " label " << i;
            EXPECT_LE(r.bottom, paper.m_dHeight + 1e-6) << name << " label " << i;
            EXPECT_GT(r.right, r.left) << name;
        }
    }
}

// No two labels of a face cover the same place (touching edges are fine).
void ExpectLabelsApart(const CPaperInfo& paper)
{
    const std::string name = cp932::ToUtf8(paper.m_strProductName);
    for (int front : {1, 0}) {
        std::vector<DRect> cells;
        DRect r;
        // The number of cells found so far is the index of the next label.
        while (paper.GetLabelRect(int(cells.size()), r, nullptr, front))
            cells.push_back(r);
        // Compares each pair once: 44 labels give 946 comparisons.
        for (std::size_t i = 0; i < cells.size(); ++i)
            for (std::size_t j = i + 1; j < cells.size(); ++j) {
                const DRect& a = cells[i];
                const DRect& b = cells[j];
                // Two boxes are apart if their overlap is zero or less in one direction. Cells
                // from 0 to 910 and from 910 to 1820 give 910 - 910 = 0 and pass.
                const bool apart = std::min(a.right, b.right) - std::max(a.left, b.left) <= 1e-6 ||
                    std::min(a.bottom, b.bottom) - std::max(a.top, b.top) <= 1e-6;
                EXPECT_TRUE(apart) << name << " labels " << i << " and " << j;
            }
    }
}

} // namespace

TEST(PaperCatalogue, LoadsCompletelyWithEveryLabelOnItsSheet)
{
    ScopedTestFolders folders;
    // The file names below are given without a folder, so the program folder has to point at the
    // shipped data first.
    CProgramFolder::SetProgramDir(QStringLiteral(QUORVI_DATA_DIR));

    CPaperInfoList list;
    WORD version = 0;
    const int n = CPaperDefFile::ReadText(QStringLiteral("QUORVI3.VLI"), list, &version);
    EXPECT_EQ(version, 0x500);
    // A record the parser skipped or read twice would make the two counts differ.
    EXPECT_EQ(n, CountRecordsInText(QStringLiteral(QUORVI_DATA_DIR "/QUORVI3.VLI")));
    ASSERT_GT(n, 20);

    int cards = 0, cd = 0, free = 0, sheets = 0;
    for (const auto& p : list) {
        EXPECT_EQ(p->m_nUnit, 2);
        ExpectLabelsOnSheet(*p);
        ExpectLabelsApart(*p);
        // The checks run on the copy as well, since copying computes new positions for the back.
        CPaperInfo copy;
        copy.Copy(*p); // with its mirrored back
        ExpectLabelsOnSheet(copy);
        ExpectLabelsApart(copy);
        // Each comparison adds 0 or 1. The totals are checked below as lower limits, so the
        // catalogue can grow without changing the test.
        cards += p->m_strGroupName == Sj("名刺");
        free += p->m_nLayoutKind == kPaperLayoutFree;
        sheets += p->m_nLayoutKind == kPaperLayoutNone;
        // A sheet may describe its labels as fixed blocks or as free ones, so both lists are
        // searched.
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
        // A negative result means not found and must stop the test before it is used as an index.
        ASSERT_GE(found, 0) << maker;
        const CPaperInfo& p = *list[std::size_t(found)];
        EXPECT_EQ(p.GetLabelCount(), 10);
        EXPECT_EQ(p.m_nSizeCode, 2);
        DRect r;
        ASSERT_EQ(p.GetLabelRect(0, r), 1);
        // Sizes are in tenths of a millimetre, so 910 by 550 is a card of 91 by 55 mm.
        EXPECT_EQ(r.right - r.left, 910);
        EXPECT_EQ(r.bottom - r.top, 550);
    }

    // The twin made from it gives the same records.
    ASSERT_EQ(CPaperDefFile().Save(QStringLiteral("QUORVI3.VLI"), list, 0x502), 1);
    // Reading into a fresh list means that the comparison rests on what the twin holds, not on the
    // records already in memory.
    CPaperInfoList cached;
    ASSERT_EQ(CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), cached, 0), 1);
    ASSERT_EQ(cached.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(cached[i]->m_strProductName, list[i]->m_strProductName);
        EXPECT_EQ(cached[i]->GetLabelCount(), list[i]->GetLabelCount());
    }
}

TEST(PaperCatalogue, CommonA4AddressLabelSheetsOnTheBusinessCardTab)
{
    ScopedTestFolders folders;
    CProgramFolder::SetProgramDir(QStringLiteral(QUORVI_DATA_DIR));
    CPaperInfoList list;
    ASSERT_GT(CPaperDefFile::ReadText(QStringLiteral("QUORVI3.VLI"), list), 0);

    // Label count, label size and the place of the first label (1/10 mm): the margins.
    struct Sheet {
        const char* product;
        int labels;
        // The first sheet has two columns and five rows: (2100 - 2 * 864) / 2 = 186 and (2970 - 5
        // * 508) / 2 = 215. Where columns have gaps these count too: three of 635 with two gaps of
        // 25 leave (2100 - 1955) / 2 = 72.5.
        double w, h, left, top;
    } sheets[] = {
        {"宛名ラベル A4 10面 86.4×50.8mm (余白付き)", 10, 864, 508, 186, 215},
        {"宛名ラベル A4 10面 105×59.4mm (余白なし)", 10, 1050, 594, 0, 0},
        {"宛名ラベル A4 12面 86.4×42.3mm (余白付き)", 12, 864, 423, 186, 216},
        {"宛名ラベル A4 12面 105×49.5mm (余白なし)", 12, 1050, 495, 0, 0},
        {"宛名ラベル A4 18面 63.5×46.6mm (余白付き)", 18, 635, 466, 72.5, 87},
        {"宛名ラベル A4 18面 70×42.3mm (上下余白付き)", 18, 700, 423, 0, 216},
        {"宛名ラベル A4 18面 70×49.5mm (余白なし)", 18, 700, 495, 0, 0},
        {"宛名ラベル A4 21面 63.5×38.1mm (余白付き)", 21, 635, 381, 72.5, 151.5},
        {"宛名ラベル A4 21面 70×38.1mm (上下余白付き)", 21, 700, 381, 0, 151.5},
        {"宛名ラベル A4 21面 70×42.3mm (余白なし)", 21, 700, 423, 0, 4.5},
        {"宛名ラベル A4 24面 63.5×33.9mm (余白付き)", 24, 635, 339, 72.5, 129},
        {"宛名ラベル A4 24面 70×33.9mm (上下余白付き)", 24, 700, 339, 0, 129},
        {"宛名ラベル A4 24面 70×37.125mm (余白なし)", 24, 700, 371.25, 0, 0},
        {"宛名ラベル A4 44面 48.3×25.4mm (余白付き)", 44, 483, 254, 84, 88},
        {"宛名ラベル A4 44面 52.5×27mm (余白なし)", 44, 525, 270, 0, 0},
    };
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.product);
        CPaperInfo key;
        key.m_strGroupName = Sj("名刺");
        key.m_strCompanyName = Sj("汎用");
        key.m_strProductName = Sj(s.product);
        // Group, maker and product have to be filled in, as the search takes them from the key.
        const int found = FindStandardPaper(key, list);
        ASSERT_GE(found, 0);
        const CPaperInfo& p = *list[std::size_t(found)];
        EXPECT_EQ(p.m_nSizeCode, 2);
        EXPECT_EQ(p.m_dWidth, 2100);
        EXPECT_EQ(p.m_dHeight, 2970);
        // Stops here on a wrong count, because the last label is fetched by this number.
        ASSERT_EQ(p.GetLabelCount(), s.labels);
        DRect first, last;
        ASSERT_EQ(p.GetLabelRect(0, first), 1);
        // The last label sits at the lower right, so with the first one it fixes the outer edges
        // of the whole grid.
        ASSERT_EQ(p.GetLabelRect(s.labels - 1, last), 1);
        EXPECT_DOUBLE_EQ(first.right - first.left, s.w);
        EXPECT_DOUBLE_EQ(first.bottom - first.top, s.h);
        EXPECT_NEAR(first.left, s.left, 1e-6);
        EXPECT_NEAR(first.top, s.top, 1e-6);
        // The margins of the other sides are the same: the labels sit centred on the sheet.
        EXPECT_NEAR(2100 - last.right, s.left, 1e-6);
        EXPECT_NEAR(2970 - last.bottom, s.top, 1e-6);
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
    // The version range above is 0x500 at both ends, and within it each record of the file must
    // have been taken.
    EXPECT_EQ(n, CountRecordsInText(QStringLiteral(QUORVI_DATA_DIR "/DEFAULT.VLI")));
    ASSERT_GT(n, 0);
    for (const auto& p : sheets) {
        EXPECT_EQ(p->m_strGroupName, Sj("ﾕｰｻﾞｰｼｰﾄ"));
        // These records come in unit 0, unlike the catalogue with unit 2, so the unit is checked
        // before the conversion below.
        EXPECT_EQ(p->m_nUnit, 0);
        // Changes the sheet in the list itself, after which the label check works in tenths of a
        // millimetre as for the catalogue.
        p->ConvertToTenthMm();
        ExpectLabelsOnSheet(*p);
    }

    CMediaInfoList media;
    EXPECT_EQ(media.Load(), 1);
    CRollPaperList roll;
    EXPECT_EQ(roll.Load(), 1);
    CPhotoPaperList photo;
    EXPECT_EQ(photo.Load(), 1);
    // The group name is left empty: the photo list has to recognise the paper by maker and
    // product. The product name is plain ASCII and needs no conversion.
    CPaperInfo km;
    km.m_strCompanyName = Sj("キヤノン");
    km.m_strProductName = "KM-101";
    EXPECT_EQ(photo.Contains(km), 1);
    // The same paper must be missing here, which shows that the lists tell their papers apart.
    EXPECT_EQ(roll.Contains(km), 0);
}
