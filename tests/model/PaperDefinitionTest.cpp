// The text form of paper definitions: records parsed from lines, written and read back, the
// version line and the search for a standard paper.
#include "PaperTestUtil.h"

#include "model/DefinitionText.h"

#include <gtest/gtest.h>

using namespace papertest;

namespace {

// Parses every record from pos on, as the file loaders do: kept records are copied out.
std::vector<CPaperInfo> ParseAll(const std::vector<std::string>& lines, std::size_t pos = 0,
                                 int* lineCount = nullptr)
{
    std::vector<CPaperInfo> out;
    // One object serves the whole loop, so ParseDefinition itself has to clear what an earlier
    // record set; a leftover value would turn up in the next copy.
    CPaperInfo p;
    for (;;) {
        // Starts at -1, which counts as true below: a parser that came back without setting it
        // would add a record and upset the number of papers.
        int keep = -1;
        // The loop relies on the call moving pos past the record. A zero result leaves before keep
        // is looked at, so the record that END cuts off is not copied.
        const int more = p.ParseDefinition(lines, pos, lineCount, &keep);
        if (!more)
            break;
        if (keep)
            out.push_back(p);
    }
    return out;
}

// Six records begin before END. The first, second and fourth are kept: one with fixed blocks, one
// with a free label and one without labels. The other three fail for three different reasons.
const char kFixture[] =
    ";=== comment ===\n"
    "\n"
    "  groupname=定型\n"
    "CompanyName = メーカーＡ\n"
    "ProductName = MC-10  \n"
    "SheetUse = 名刺\n"
    "SheetSurfaces = 両面\n"
    "SheetType = 2,1,2,0\n"
    "FixedHorzPos = 5.0\n" // before any block: not accepted ...
    "SheetSize = 2100,2970\n"
    "MediaTypeE = 123456,7\n"
    "Fixed = 0,910,550\n" // ... then accepted lines make the record complete
    "FixedHorzPos = 140, 1050\n"
    "FixedVertPos = 110,660,1210,1760,2310\n"
    "FixedDeco = 2,0,0,910,550\n"
    "\n"
    "; a free CD label\n"
    "GroupName = ＣＤ\n"
    "CompanyName = メーカーＢ\n"
    "ProductName = CD-1\n"
    "SheetSurfaces = 片面\n"
    "SheetType = 2,2,2,0,5\n"
    "SheetSize = 2100,2970\n"
    "WizardName = ウィザード\n"
    "Free = 3,1170,1170\n"
    "FreePos = 465,150\n"
    "CDCaliber = 410\n"
    "BackFree = 0,100,100,4\n"
    "BackFreePos = 1,2\n"
    "\n"
    "GroupName = 定形\n" // three SHEETTYPE values: the line is ignored, record left out
    "CompanyName = X\n"
    "ProductName = Y\n"
    "SheetSurfaces = Z\n"
    "SheetType = 2,1,2\n"
    "SheetSize = 2100,2970\n"
    "Fixed = 0,100,100\n"
    "\n"
    "GroupName = ハガキ\n" // no labels of its own: decorations of the sheet
    "CompanyName = メーカーＣ\n"
    "ProductName = PC-1\n"
    "SheetSurfaces = 片面\n"
    "SheetType = 2,0,6,0\n"
    "SheetSize = 1000,1480\n"
    "SheetDeco = 0,80,120,920,1400\n"
    "\n"
    "GroupName = 名刺\n" // the last layout line is not accepted: left out
    "CompanyName = X\n"
    "ProductName = Y\n"
    "SheetSurfaces = Z\n"
    "SheetType = 2,1,2,0\n"
    "SheetSize = 2100,2970\n"
    "Fixed = 0,100,100\n"
    "FixedVertPos =\n"
    "\n"
    "GroupName = 名刺\n" // cut off by END without a blank line: lost
    "CompanyName = X\n"
    "ProductName = Z\n"
    "SheetSurfaces = Z\n"
    "SheetType = 2,0,2,0\n"
    "SheetSize = 2100,2970\n"
    "END\n"
    "GroupName = after the end\n";

} // namespace

TEST(PaperDefinition, ParsesRecordsOfEveryLayoutKind)
{
    const std::vector<std::string> lines = CrLines(kFixture);
    int lineCount = 0;
    const std::vector<CPaperInfo> papers = ParseAll(lines, 0, &lineCount);
    // Must stop the test on a wrong count, since papers[0] to papers[2] are indexed below.
    ASSERT_EQ(papers.size(), 3u);

    const CPaperInfo& card = papers[0];
    EXPECT_EQ(card.m_strGroupName, Sj("定型"));
    EXPECT_EQ(card.m_strProductName, "MC-10  "); // blanks after a value stay
    EXPECT_EQ(card.m_strSheetUse, Sj("名刺"));
    EXPECT_EQ(card.m_nLayoutKind, 1);
    // SheetType gives four numbers here, so the fifth keeps its default of 999; the CD record
    // gives a fifth, 5.
    EXPECT_EQ(card.m_nFifthValue, 999);
    // The entry 123456 is cut to its first three digits, while 7 is taken as it stands.
    EXPECT_EQ(card.m_EpsonMedia, (CIntList{123, 7}));
    EXPECT_EQ(card.GetLabelCount(), 10);
    DRect r;
    // Two columns and five rows make ten labels, so 9 is the last one: row 9 / 2 = 4 and column 9
    // % 2 = 1 give the corner 1050, 2310, and the size 910 x 550 gives 1960, 2860.
    ASSERT_EQ(card.GetLabelRect(9, r), 1);
    EXPECT_EQ(r, (DRect{1050, 2310, 1960, 2860}));
    // A second block here would mean that the FixedHorzPos line standing before Fixed had made one
    // of its own.
    ASSERT_EQ(card.m_Front.m_Blocks.size(), 1u);
    EXPECT_EQ(card.m_Front.m_Blocks[0].m_nReserved, 999);
    EXPECT_EQ(card.m_Front.m_Blocks[0].m_Decos, (CPaperDecoList{{2, 0, 0, 910, 550}}));

    const CPaperInfo& cd = papers[1];
    EXPECT_EQ(cd.m_nLayoutKind, 2);
    EXPECT_EQ(cd.m_nFifthValue, 5);
    EXPECT_EQ(cd.m_strWizardName, Sj("ウィザード"));
    ASSERT_EQ(cd.m_Front.m_Labels.size(), 1u);
    EXPECT_EQ(cd.m_Front.m_Labels[0].m_nShape, kPaperShapeCD);
    EXPECT_EQ(cd.m_Front.m_Labels[0].m_dCDCaliber, 410);
    EXPECT_EQ(cd.m_Front.m_Labels[0].m_dX, 465);
    ASSERT_EQ(cd.m_Back.m_Labels.size(), 1u);
    // The fourth number of BackFree. The Fixed line of the first record stops after three, which
    // is why its block has 999.
    EXPECT_EQ(cd.m_Back.m_Labels[0].m_nReserved, 4);
    EXPECT_EQ(cd.m_Back.m_Labels[0].m_dY, 2);

    const CPaperInfo& postcard = papers[2];
    // In "2,0,6,0" the second number is the layout kind and the third the size code.
    EXPECT_EQ(postcard.m_nLayoutKind, 0);
    EXPECT_EQ(postcard.m_nSizeCode, 6);
    EXPECT_EQ(postcard.m_Front.m_Decos, (CPaperDecoList{{0, 80, 120, 920, 1400}}));

    // Every line up to END was consumed, and nothing after it.
    EXPECT_EQ(lineCount, int(lines.size()) - 1);
}

TEST(PaperDefinition, LayoutLinesNeedTheHeaderAndAnElementOfTheirFace)
{
    CPaperInfo p;
    p.m_nLayoutKind = kPaperLayoutFixed;
    p.m_Front.Clear();
    // The rows run in order against the same record, so their order matters: "CDCaliber = 400" is
    // refused while there is no block and accepted once "Fixed = 3,100,200" has made one.
    const struct {
        const char* line;
        int accepted;
    } cases[] = {
        {"FixedHorzPos = 1", 0},                           // no block yet
        {"CDCaliber = 400", 0},      {"Fixed = 3,100", 0}, // too few values
        {"Fixed = 3,100,200", 1},    {"fixedhorzpos = 1, 2", 1},  {"FixedVertPos = 3", 1},
        {"CDCaliber = 400", 1},      {"FixedDeco = 1,2,3,4", 0},  {"FixedDeco = 1,2,3,4,5", 1},
        {"BackFixedHorzPos = 1", 0}, // no back block yet
        {"BackFixed = 0,10,20", 1},  {"BackFixedHorzPos = 1", 1}, {"BackCDCaliber = 9", 1},
        {"Free = 0,1,2", 0}, // not a key of fixed layouts
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.ParseFixedLine(Sj(c.line)), c.accepted) << c.line;
    // The refused "Fixed = 3,100" must not leave a half-made block behind.
    ASSERT_EQ(p.m_Front.m_Blocks.size(), 1u);
    EXPECT_EQ(p.m_Front.m_Blocks[0].m_HorzPos, (CDoubleList{1, 2}));
    EXPECT_EQ(p.m_Front.m_Blocks[0].m_dCDCaliber, 400);
    // The front block still has 400 after this line was read, so the two faces do not share their
    // latest element.
    EXPECT_EQ(p.m_Back.m_Blocks[0].m_dCDCaliber, 9);
}

TEST(PaperDefinition, WrittenRecordsReadBack)
{
    const std::vector<CPaperInfo> papers = ParseAll(CrLines(kFixture));
    std::vector<std::string> lines;
    for (const CPaperInfo& p : papers) {
        // The name is set in a copy because papers is compared with the result further down.
        CPaperInfo withExtras = p;
        withExtras.m_strWizardName = "not written";
        const int n = withExtras.WriteDefinition(lines);
        EXPECT_GT(n, 6);
        // The blank line closes the record. Without it a record is lost, as the last one of the
        // fixture shows.
        lines.emplace_back();
    }
    // The card is written first, so its lines start at index 0 and six header lines precede the
    // size. Lengths get three decimals, the shape stays a whole number, and the position list has
    // a blank after its comma.
    EXPECT_EQ(lines[6], "SheetSize = 2100.000,2970.000");
    EXPECT_EQ(lines[7], "Fixed = 0,910.000,550.000");
    EXPECT_EQ(lines[8], "FixedHorzPos = 140.000, 1050.000");

    const std::vector<CPaperInfo> again = ParseAll(lines);
    ASSERT_EQ(again.size(), papers.size());
    for (std::size_t i = 0; i < papers.size(); ++i) {
        const CPaperInfo& a = again[i];
        const CPaperInfo& b = papers[i];
        EXPECT_EQ(a.m_strGroupName, b.m_strGroupName);
        EXPECT_EQ(a.m_strCompanyName, b.m_strCompanyName);
        EXPECT_EQ(a.m_strProductName, b.m_strProductName);
        EXPECT_EQ(a.m_strWizardName, "");
        EXPECT_EQ(a.m_nLayoutKind, b.m_nLayoutKind);
        EXPECT_EQ(a.m_nSizeCode, b.m_nSizeCode);
        // The text form drops some values: the CD record had 5 here, the card had Epson media and
        // the CD record had a back label, yet the read records show the defaults.
        EXPECT_EQ(a.m_nFifthValue, 999);
        EXPECT_TRUE(a.m_EpsonMedia.empty());
        EXPECT_EQ(a.m_Back.Count(a.m_nLayoutKind), 0);
        const int count = b.GetLabelCount();
        ASSERT_EQ(a.GetLabelCount(), count);
        for (int k = 0; k < count; ++k) {
            DRect ra, rb;
            // The two start values differ, so a shape that neither call writes shows up as a
            // mismatch.
            int sa = -1, sb = -2;
            // The postcard counts one label that has no rectangle, so its only pass through this
            // loop compares nothing.
            if (a.GetLabelRect(k, ra, &sa, 1)) {
                b.GetLabelRect(k, rb, &sb, 1);
                EXPECT_EQ(ra, rb);
                EXPECT_EQ(sa, sb);
            }
        }
        if (b.m_nLayoutKind == kPaperLayoutFree) {
            EXPECT_EQ(a.m_Front.m_Labels[0].m_dCDCaliber, b.m_Front.m_Labels[0].m_dCDCaliber);
        }
        EXPECT_EQ(a.m_Front.m_Decos, b.m_Front.m_Decos);
    }
}

TEST(PaperDefinition, VersionLines)
{
    // The major number goes to the high byte and the minor to the low byte, so 5.1 becomes 0x501.
    // The version in a refused row is a filler that is not compared.
    const struct {
        const char* line;
        bool isVersion;
        WORD version;
    } cases[] = {
        {"ID = 5.0", true, 0x500},
        {"  ID=5.1\r", true, 0x501},
        {"ID5.2", true, 0x502},
        {"ID = 5.0 ", true, 0x500}, // a trailing blank does not spoil the number
        {"ID = 1.0", true, 0x100},
        {"ID = 6.0", true, 0x600},
        {"ID = 5", false, 0}, // ends inside the major digits
        {"ID = x", false, 0},
        {"id = 5.0", false, 0},
        {"; ID = 5.0", false, 0},
    };
    for (const auto& c : cases) {
        WORD v = 0;
        EXPECT_EQ(ParseDefinitionVersion(c.line, &v), c.isVersion) << c.line;
        if (c.isVersion) {
            EXPECT_EQ(v, c.version) << c.line;
        }
    }
}

TEST(PaperDefinition, FindStandardPaperIgnoresTheMakerOnlyForStandardGroups)
{
    CPaperInfoList list;
    for (const char* group : {"定形", "名刺"}) {
        auto p = std::make_unique<CPaperInfo>();
        p->m_strGroupName = Sj(group);
        p->m_strCompanyName = "Old";
        p->m_strProductName = "P";
        list.push_back(std::move(p));
    }
    // The expected value is an index into list, where 定形 is 0 and 名刺 is 1, or -1 for no match. The
    // product is the same throughout, so group and maker decide.
    const struct {
        const char* group;
        const char* company;
        int found;
    } cases[] = {
        {"定形", "New", 0},
        {"名刺", "New", -1},
        {"名刺", "Old", 1},
        {"定型", "Old", -1}, // a different group
    };
    for (const auto& c : cases) {
        CPaperInfo q;
        q.m_strGroupName = Sj(c.group);
        q.m_strCompanyName = c.company;
        q.m_strProductName = "P";
        EXPECT_EQ(FindStandardPaper(q, list), c.found) << c.group << c.company;
    }
}

TEST(PaperDefinition, UpperCasingLeavesTwoByteCharactersAlone)
{
    // "ヂ" is 0x83 0x61: its trail byte looks like "a" and must not become "A" (which would
    // make it "ア", 0x83 0x41).
    EXPECT_EQ(deftext::UpperCase(Sj("aヂz")), Sj("AヂZ"));
    EXPECT_TRUE(deftext::EqualsNoCase(Sj("Maker"), Sj("MAKER")));
    // The trail bytes 0x61 and 0x41 differ just as "a" and "A" do, so a comparison byte by byte
    // would call these two equal.
    EXPECT_FALSE(deftext::EqualsNoCase(Sj("ヂ"), Sj("ア")));
}
