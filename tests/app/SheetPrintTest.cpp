// Printing arithmetic of the sheet drawing: resolution halving, bands and their coverage of the
// page, the pagination of card records over sheets, and a label printed through bands.
#include "CSheetRenderer.h"
#include "SheetTestSupport.h"

#include "TestFolders.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "platform/Profile.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

using namespace sheettest;

// Checks the numbers behind printing first and the drawn pixels after them. PlanBands and
// BandDestRows are tested on plain sizes; ComputePageCount and ComputeRecordIndex take a
// CPaginationInput, built by Input, and are compared with hand reckoned values and with a slow
// walk over the labels. The later tests put a document, a record store and a view together, draw
// through CSheetRenderer or OnDraw into an image that acts as the printer, and look at single
// pixels. Those tests also check the view's counters, one set for the screen and one for printing,
// and that drawing puts back what it changed.
TEST(SheetPrint, ResolutionIsHalvedToTheLimit)
{
    struct Case {
        // The resolution is halved until it is no higher than the limit: 2880 goes to 1440, 720
        // and 360 for a limit of 400. A value equal to the limit is allowed, so 4800 stops at
        // 2400, and 360 is left as it is.
        int dpi, limit, expected;
    } cases[] = {{600, 400, 300},  {600, 2400, 600}, {1200, 400, 300},
                 {2880, 400, 360}, {360, 400, 360},  {4800, 2400, 2400}};
    for (const Case& c : cases) {
        // The size is that of 4 x 2 inches at the given resolution, so width and height must
        // shrink by the same factor as the dpi.
        const auto plan = CQuorvi3Doc::PlanBands(c.dpi * 4, c.dpi * 2, c.dpi, c.dpi, c.limit, 4);
        EXPECT_EQ(plan.dpiX, c.expected) << c.dpi << " " << c.limit;
        EXPECT_EQ(plan.width, c.expected * 4) << c.dpi << " " << c.limit;
        EXPECT_EQ(plan.height, c.expected * 2) << c.dpi << " " << c.limit;
    }
}

TEST(SheetPrint, BandsHoldAtMostFiveMebibytes)
{
    // 2048 x 1536 pixels of 4 bytes are 12 MiB: three bands of 512 rows.
    auto plan = CQuorvi3Doc::PlanBands(2048, 1536, 300, 300, 400, 4);
    // 12 MiB / 5 MiB is 2 in whole numbers, plus 1 gives three bands. 300 dpi is below the limit
    // of 400, so the size is not halved first.
    EXPECT_EQ(plan.bands, 3);
    EXPECT_EQ(plan.bandHeight, 512);
    // Sizes whose product passes 32 bits: computed in 64 bits.
    plan = CQuorvi3Doc::PlanBands(60000, 60000, 400, 400, 400, 4);
    // 14,400,000,000 bytes / 5,242,880 is 2746, plus 1 gives 2747 bands. A 32-bit product would
    // have wrapped long before.
    EXPECT_EQ(plan.bands, int(60000LL * 60000 * 4 / (5 * 1024 * 1024) + 1));
    EXPECT_GE(std::int64_t(plan.bandHeight) * plan.width * 4, 0);
    // One row of 240,000 bytes is allowed on top of the 5 MiB, because 60000 rows do not divide
    // evenly by 2747 bands and the height may be rounded up.
    EXPECT_LE(std::int64_t(plan.bandHeight) * plan.width * 4, 5 * 1024 * 1024 + plan.width * 4);
    // A small label is one band.
    plan = CQuorvi3Doc::PlanBands(100, 50, 300, 300, 400, 4);
    // 100 x 50 x 4 is 20,000 bytes: 0 whole parts of 5 MiB plus 1.
    EXPECT_EQ(plan.bands, 1);
    EXPECT_EQ(plan.bandHeight, 50);
}

TEST(SheetPrint, BandsCoverTheDestinationExactly)
{
    for (int height : {1, 7, 100, 1181, 4724, 9999}) {
        for (int bands : {1, 2, 3, 7, 12}) {
            // Each band has to start where the one before ended, the first at 0 and the last
            // ending at the full height. Together this rules out gaps and overlaps.
            int expectedTop = 0;
            for (int i = 0; i < bands; ++i) {
                int top = 0, bottom = 0;
                CQuorvi3Doc::BandDestRows(height, bands, i, top, bottom);
                EXPECT_EQ(top, expectedTop) << height << "/" << bands << " band " << i;
                // Equal is allowed: with 12 bands for a height of 1 or 7, some bands have to be
                // empty.
                EXPECT_GE(bottom, top);
                expectedTop = bottom;
            }
            EXPECT_EQ(expectedTop, height) << height << "/" << bands;
        }
    }
}

namespace {

CPaginationInput Input(int records, int labels, int chosenRecordsOnly = 0, int groups = 0,
                       int lpr = 1)
{
    CPaginationInput in;
    in.useCardData = 1;
    // Every record is flagged and every label chosen at first; tests clear single entries to get
    // other cases.
    in.recordFlags.assign(std::size_t(records), 1);
    in.chosenLabels.assign(std::size_t(labels), 1);
    in.chosenRecordsOnly = chosenRecordsOnly;
    in.recordsPerLabelGroup = groups;
    in.labelsPerRecord = lpr;
    return in;
}

} // namespace

TEST(SheetPrint, PageCountOfCardRecords)
{
    struct Case {
        const char* name;
        CPaginationInput in;
        int pages;
    };
    // Records times labels per record, divided by the chosen labels of a sheet and rounded up: 25
    // records in groups of 2 take 50 labels, which is 5 sheets of 10. Six records in groups of 2
    // take 12 labels, 3 sheets of 4. Without any record there is still one page.
    std::vector<Case> cases = {
        {"25 records on 10 labels", Input(25, 10), 3},
        {"20 records on 10 labels", Input(20, 10), 2},
        {"no records", Input(0, 10), 1},
        {"groups of 2 labels", Input(25, 10, 0, 1, 2), 5},
        {"one record per sheet", Input(3, 10, 0, 1, 10), 3},
        {"groups, chosen records only", Input(6, 4, 1, 1, 2), 3},
        {"chosen records only", Input(25, 10, 1), 3},
    };
    Case none{"no card data", Input(25, 10), 1};
    none.in.useCardData = 0;
    cases.push_back(none);
    // Both sides double the count after the sheets are reckoned: 3 sheets give 6 pages, and a
    // single sheet without card data gives 2.
    Case both{"both sides", Input(25, 10), 6};
    both.in.sides = 2;
    cases.push_back(both);
    Case bothPlain{"no card data, both sides", Input(25, 10), 2};
    bothPlain.in.useCardData = 0;
    bothPlain.in.sides = 2;
    cases.push_back(bothPlain);
    // Records 0, 2, 4, 6 and 8 are flagged: 5 records on 3 labels need 2 sheets.
    Case flagged{"every other record flagged", Input(10, 3, 1), 2};
    for (int i = 0; i < 10; ++i)
        flagged.in.recordFlags[std::size_t(i)] = i % 2 == 0;
    cases.push_back(flagged);
    // Labels 4 to 9 are taken out, so 25 records on 4 labels need 7 sheets.
    Case fewLabels{"4 of 10 labels chosen", Input(25, 10), 7};
    for (int i = 4; i < 10; ++i)
        fewLabels.in.chosenLabels[std::size_t(i)] = 0;
    cases.push_back(fewLabels);
    for (const Case& c : cases)
        EXPECT_EQ(CQuorvi3View::ComputePageCount(c.in), c.pages) << c.name;
}

// A count that looped would never return (ctest's time limit ends it): no clock is needed.
TEST(SheetPrint, PageCountNeverLoopsWithoutLabelsOrWithZeroLabelsPerRecord)
{
    for (int groups : {0, 1}) {
        for (int chosenOnly : {0, 1}) {
            CPaginationInput in = Input(25, 10, chosenOnly, groups, 1);
            // With no chosen label no record is ever used up, so counting sheets until the records
            // run out would not end. The answer is one page.
            std::fill(in.chosenLabels.begin(), in.chosenLabels.end(), 0);
            EXPECT_EQ(CQuorvi3View::ComputePageCount(in), 1) << groups << chosenOnly;
            in = Input(25, 10, chosenOnly, groups, 0); // labels per record 0 from a file
            // Labels per record 0 counts as 1, so a group is one label and both ways of counting
            // give 25 records on 10 labels, 3 pages.
            EXPECT_EQ(CQuorvi3View::ComputePageCount(in), groups ? 3 : 3) << groups << chosenOnly;
        }
    }
}

namespace {

// The pagination walked label by label, as the print loop once counted it; a sheet without a
// chosen label is one page (the walk would never end), labels per record below 1 count as 1.
int NextFlaggedRecord(const CPaginationInput& in, int j)
{
    // The search starts after j, so -1 finds the first flagged record. Only the lowest bit of a
    // flag counts.
    for (int i = std::max(j + 1, 0); i < int(in.recordFlags.size()); ++i)
        if (in.recordFlags[std::size_t(i)] & 1)
            return i;
    // The number of records stands for "none left", which ends the walk in the callers.
    return int(in.recordFlags.size());
}

// Counts pages by stepping through the chosen labels as if printing them. Without groups each
// label uses up a record; with groups a record is used up after lpr labels. The count within a
// group carries over to the next sheet: 5 records of 3 labels on 4 labels a sheet take 15 labels,
// so 4 pages.
int WalkedPageCount(const CPaginationInput& in)
{
    const int records = int(in.recordFlags.size());
    const int k = int(std::count(in.chosenLabels.begin(), in.chosenLabels.end(), 1));
    const int lpr = std::max(1, in.labelsPerRecord);
    int pages = 1;
    // Without a chosen label the inner loop would do nothing and `record` would never reach the
    // end, so the count stays at one page.
    if (in.useCardData && k > 0) {
        int record = in.chosenRecordsOnly ? NextFlaggedRecord(in, -1) : 0;
        int count = 0;
        pages = 0;
        // The test stands at the end, so an empty list of records still gives one page.
        do {
            ++pages;
            for (int i = 0; i < k; ++i) {
                // Without groups the rest of the sheet stays empty once the records run out. With
                // groups the sheet is walked to its end, which does no harm, since `record` is
                // only compared and not used as an index here.
                if (!in.recordsPerLabelGroup && record >= records)
                    break;
                // `count` goes up only when groups are on, because the left side of || decides
                // first when they are off.
                if (!in.recordsPerLabelGroup || ++count >= lpr) {
                    record = in.chosenRecordsOnly ? NextFlaggedRecord(in, record) : record + 1;
                    count = 0;
                }
            }
        } while (record < records);
    }
    return in.sides == 2 ? 2 * pages : pages;
}

// Finds the record for a label by stepping over the chosen labels printed before it; sheets and
// labels count from 0. The result is -1 for no label or a label not chosen, and at least the
// number of records when none is left.
int WalkedRecordIndex(const CPaginationInput& in, int sheet, int label)
{
    // The negative label is tested first, since the second test uses it as an index.
    if (label < 0 || !in.chosenLabels[std::size_t(label)])
        return -1;
    const int records = int(in.recordFlags.size());
    const int lpr = std::max(1, in.labelsPerRecord);
    int record = in.chosenRecordsOnly ? NextFlaggedRecord(in, -1) : 0;
    int count = 0;
    // Earlier sheets are walked in full, the last one only up to the label itself, which must not
    // use up its own record.
    for (int s = 0; s <= sheet; ++s)
        for (int i = 0; i < int(in.chosenLabels.size()) && (s < sheet || i < label); ++i) {
            if (!in.chosenLabels[std::size_t(i)])
                continue;
            // A label inside a group keeps the record; only the last label of the group moves on.
            if (in.recordsPerLabelGroup && ++count < lpr)
                continue;
            count = 0;
            // Without flags the index goes on past the end: sheet 2, label 5 of 10 with 25 records
            // gives 25, and later labels give more. With flags it stops at the number of records.
            if (!in.chosenRecordsOnly)
                ++record;
            else if (record < records)
                record = NextFlaggedRecord(in, record);
        }
    return record;
}

} // namespace

TEST(SheetPrint, ReckonedPaginationIsTheWalkedOne)
{
    // Every combination of small cases: records (some flagged), chosen labels (none too),
    // labels per record, label groups, chosen records only and sides.
    const std::vector<std::vector<int>> flags = {
        {}, {1}, {0}, {1, 1, 1, 1, 1}, {0, 1, 0, 1, 1, 0, 0}, {0, 0, 1}, {1, 0, 0, 0, 0, 0, 1}};
    // Labels that are all unchosen are included, as are gaps at the start and in the middle, since
    // these are where a formula can differ from the walk.
    const std::vector<std::vector<int>> labels = {{1},          {0},       {1, 1, 1, 1},
                                                  {0, 1, 0, 1}, {0, 0, 0}, {1, 0, 0, 0, 0, 0, 1}};
    int compared = 0;
    for (const std::vector<int>& f : flags)
        for (const std::vector<int>& l : labels)
            for (const int lpr : {0, 1, 2, 3, 7})
                for (const int groups : {0, 1})
                    for (const int chosenOnly : {0, 1})
                        for (const int sides : {0, 2}) {
                            CPaginationInput in;
                            in.useCardData = 1;
                            in.recordFlags = f;
                            in.chosenLabels = l;
                            in.labelsPerRecord = lpr;
                            in.recordsPerLabelGroup = groups;
                            in.chosenRecordsOnly = chosenOnly;
                            in.sides = sides;
                            const int pages = WalkedPageCount(in);
                            // An ASSERT, so the first combination that differs ends the test with
                            // its values and does not flood the output.
                            ASSERT_EQ(CQuorvi3View::ComputePageCount(in), pages)
                                << f.size() << " records, " << l.size() << " labels, lpr " << lpr
                                << ", groups " << groups << ", chosen only " << chosenOnly
                                << ", sides " << sides;
                            // Goes one sheet past the last page, so the answers for labels without
                            // a record are compared too. Label -1 checks the "no label" result.
                            for (int sheet = 0; sheet <= pages; ++sheet)
                                for (int label = -1; label < int(l.size()); ++label)
                                    ASSERT_EQ(CQuorvi3View::ComputeRecordIndex(in, sheet, label),
                                              WalkedRecordIndex(in, sheet, label))
                                        << "sheet " << sheet << ", label " << label << ", lpr "
                                        << lpr << ", groups " << groups << ", chosen only "
                                        << chosenOnly;
                            ++compared;
                        }
    // 1680 combinations. This fails if a list above is changed without its factor here, or if a
    // combination is skipped.
    EXPECT_EQ(compared, 7 * 6 * 5 * 2 * 2 * 2);
}

TEST(SheetPrint, HugeCountsAreReckonedAtOnce)
{
    // A thousand marked records of 65535 labels each on one chosen label: 65,535,000 sheets,
    // twice as many pages for both sides; a hundred thousand records go beyond 32 bits. Walked
    // label by label, those 13 billion pages (130 billion labels) take minutes at the least;
    // reckoned, the test takes milliseconds, and under a sanitizer on a busy machine still under
    // a second. The bound tells the two apart on any machine; how fast the reckoning is belongs
    // to the benchmarks.
    QElapsedTimer timer;
    timer.start();
    CPaginationInput in = Input(1000, 10, 1, 1, 0xFFFF);
    // Only label 0 stays chosen, so each sheet holds one label.
    std::fill(in.chosenLabels.begin() + 1, in.chosenLabels.end(), 0);
    in.sides = 2;
    EXPECT_EQ(CQuorvi3View::ComputePageCount(in), 131070000);
    // Record 999 begins on sheet 65535 * 999. The next line is one whole record later, where the
    // result 1000 means that none is left.
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(in, 65535 * 999, 0), 999);
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(in, 65535 * 1000, 0), 1000);
    in.recordFlags.assign(100000, 1);
    // The lists come from the input as it is now, so they are made after the flags were replaced.
    // CountPages keeps the full 64-bit number.
    const CPaginationLists lists = CQuorvi3View::CountPaginationLists(in);
    EXPECT_EQ(CQuorvi3View::CountPages(in, lists), std::int64_t(100000) * 0xFFFF * 2);
    // 13,107,000,000 pages do not fit an int, so the count is capped. INT_MAX - 1 is even, which
    // keeps front and back in pairs.
    EXPECT_EQ(CQuorvi3View::ComputePageCount(in), INT_MAX - 1);
    // 2,147,483,647 / 65535 is 32768 in whole numbers, so even the largest sheet number gives the
    // right record.
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(in, INT_MAX, 0), 32768);
    EXPECT_LT(timer.elapsed(), 30000);
}

TEST(SheetPrint, RecordOfEachLabel)
{
    // 25 records, 10 labels: sheet 2 shows records 20-24, then nothing left (index >= 25).
    const CPaginationInput in = Input(25, 10);
    // Two sheets of 10 labels come before: 2 * 10 + 0 = 20.
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(in, 2, 0), 20);
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(in, 2, 4), 24);
    // Tested with "at least", because any index from the number of records upwards means that no
    // record is left.
    EXPECT_GE(CQuorvi3View::ComputeRecordIndex(in, 2, 5), 25);
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(in, 0, -1), -1);

    CPaginationInput some = Input(25, 10);
    some.chosenLabels[1] = 0;
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(some, 0, 1), -1); // not chosen
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(some, 0, 2), 1);  // one chosen label before
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(some, 1, 0), 9);  // 9 chosen labels a sheet

    // Groups: every lpr chosen labels the record advances.
    const CPaginationInput groups = Input(25, 10, 0, 1, 3);
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(groups, 0, 2), 0);
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(groups, 0, 3), 1);
    // 10 labels of sheet 0 and 2 of sheet 1 come before: 12 / 3 = 4. The group that began on label
    // 9 of sheet 0 ends on sheet 1.
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(groups, 1, 2), 4);

    // Chosen records only: the flagged ones in order, R when none is left.
    CPaginationInput flagged = Input(6, 2, 1);
    // Records 1, 3 and 4 are flagged. They fill sheet 0 and the first label of sheet 1; the second
    // label gets 6, the number of records.
    flagged.recordFlags = {0, 1, 0, 1, 1, 0};
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(flagged, 0, 0), 1);
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(flagged, 0, 1), 3);
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(flagged, 1, 0), 4);
    EXPECT_EQ(CQuorvi3View::ComputeRecordIndex(flagged, 1, 1), 6);
}

TEST(SheetPrint, ViewReadsPaginationFromTheDocument)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 2100, 2970, {Block(5, 2, 910, 550, 100, 100)});
    CPersonDataList store;
    for (int i = 0; i < 25; ++i)
        store.Add(new CPersonRecord);
    store.SetSelected(-1, TRUE);
    CQuorvi3View view(&doc);
    view.SetRecordStore(&store);
    // The settings are changed in a copy and handed back whole, here as in the tests below. The 5
    // x 2 labels and 25 records are the numbers of the plain cases above, so the view has to come
    // to the same 3 pages.
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                             .SetUseCardData(1)
                             .SetMarkedOnly(0)
                             .SetGroupLabels(0));
    EXPECT_EQ(view.GetPageCount(), 3);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetPrintSides(2));
    EXPECT_EQ(view.GetPageCount(), 6);
    view.GetDrawCounters(1).page = 5;
    // Printed pages count from 0 and two make a sheet: page 5 is the back of sheet 2. The screen
    // counters were not touched, so they still give sheet 0.
    EXPECT_EQ(view.GetSheetNumber(1), 2);
    EXPECT_EQ(view.GetSheetNumber(0), 0);
    // Labels per record 0 read from a file counts as 1.
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                             .SetGroupLabels(1)
                             .SetLabelsPerPerson(0)
                             .SetPrintSides(0));
    EXPECT_EQ(view.GetPageCount(), 3);
    // Counters: numbering advances for chosen labels, and for skipped ones when they count.
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetNumberAdvances(1));
    CDC screen;
    QImage img(4, 4, QImage::Format_RGB32);
    screen.AttachImage(&img);
    // The first label is chosen and the second is not. Both raise `label`, but only the chosen one
    // raises `number`, until skipped labels are set to count as well.
    view.CountLabel(&screen, 1);
    view.CountLabel(&screen, 0);
    EXPECT_EQ(view.GetDrawCounters(0).label, 2);
    EXPECT_EQ(view.GetDrawCounters(0).number, 1);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetCountSkippedLabels(1));
    view.CountLabel(&screen, 0);
    EXPECT_EQ(view.GetDrawCounters(0).number, 2);
}

TEST(SheetPrint, LabelsAreRenderedInBandsWithoutSeams)
{
    ScopedTestFolders folders;
    CQuorvi3Doc doc;
    // One label of 1300 x 1100 units at 254 dpi: 1300 x 1100 pixels of 4 bytes, two bands.
    SetFreePaper(doc, 1400, 1200, {FreeLabel(50, 50, 1300, 1100)});
    CTxPage* page = doc.GetFrontPages()[0];
    SolidBackground(page, DRect{-650, -550, 650, 550}, RGB(0, 0, 255));
    Figure(page, CTxFigParts::kRect, DRect{-100, -100, 100, 100}, RGB(255, 0, 0), kBlack);
    // 5,720,000 bytes are just over 5 MiB, so there are two bands and they meet near the middle of
    // the label.
    ASSERT_EQ(CQuorvi3Doc::PlanBands(1300, 1100, 254, 254, 400, 4).bands, 2);
    CQuorvi3View view(&doc);
    view.SetSheetMode(1);
    view.SetCurrentPage(page);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    SheetImage printed(1400, 1200, 1.0, 254, true);
    // Makes sure that the bands are really used; vector drawing would show no seam whatever the
    // bands did.
    ASSERT_TRUE(doc.NeedsBitmapPrinting(&printed.dc, page));
    CSheetRenderer(doc, view.GetSheetRenderOptions(&printed.dc)).DrawSheet(&printed.dc);
    // Every row of the label is covered (no white seam between the bands), nothing outside.
    int white = 0;
    // Column 300 runs beside the red figure, through plain blue, and crosses the place where the
    // bands meet. The range stays 2 pixels inside the label's edges at 50 and 1150.
    for (int y = 52; y < 1148; ++y)
        white += At(printed.image, 300, y) == kWhite;
    EXPECT_EQ(white, 0);
    EXPECT_EQ(At(printed.image, 300, 300), RGB(0, 0, 255));
    EXPECT_EQ(At(printed.image, 700, 600), RGB(255, 0, 0));
    // Outside the label, which begins at 50; the next line looks below its end at 1150.
    EXPECT_EQ(At(printed.image, 20, 20), kWhite);
    EXPECT_EQ(At(printed.image, 700, 1180), kWhite);
    EXPECT_EQ(doc.m_nPrintedSheets, 1);
    EXPECT_EQ(view.GetDrawCounters(1).label, 1);

    // Direct printing draws the same picture by vectors.
    CProfile::WriteProfileInt("Config", "PrintDirect", 1);
    EXPECT_FALSE(doc.NeedsBitmapPrinting(&printed.dc, page));
    // A fresh image, so that nothing left from the banded drawing can make these checks pass.
    SheetImage direct(1400, 1200, 1.0, 254, true);
    CSheetRenderer(doc, view.GetSheetRenderOptions(&direct.dc)).DrawSheet(&direct.dc);
    EXPECT_EQ(At(direct.image, 300, 300), RGB(0, 0, 255));
    EXPECT_EQ(At(direct.image, 700, 600), RGB(255, 0, 0));
}

TEST(SheetPrint, UnchosenLabelsPrintNothingAndLabelsWithoutRecordsOnlyTheirOutline)
{
    ScopedTestFolders folders;
    CProfile::WriteProfileInt("Config", "PrintDirect", 1);
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 1000, 400, {Block(1, 3, 300, 300, 20, 50, 20)});
    // All three labels get a blue card, so a white centre means that the card was held back and
    // not that there was none.
    for (CTxPage* page : doc.GetFrontPages())
        SolidBackground(page, DRect{-150, -150, 150, 150}, RGB(0, 0, 255));
    CPersonDataList store;
    store.Add(new CPersonRecord);
    CQuorvi3View view(&doc);
    view.SetRecordStore(&store);
    view.SetSheetMode(1);
    view.SetCurrentPage(doc.GetFrontPages()[0]);
    view.SetFrameLineStyle(1);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                             .SetUseCardData(1)
                             .SetPersonPerLabel(1)
                             .SetMarkedOnly(0)
                             .SetGroupLabels(0));
    // Labels 0 and 1 are chosen, label 2 is not, and the single record is used up by label 0.
    doc.SetPrintSelection({1, 1, 0}, 1);
    SheetImage printed(1000, 400, 1.0, 254, true);
    CSheetRenderer(doc, view.GetSheetRenderOptions(&printed.dc)).DrawSheet(&printed.dc);
    // Label 0 shows record 0; label 1 has no record: outline only; label 2 is not chosen.
    EXPECT_EQ(printed.Pixel(20 + 150 - 500, 0), RGB(0, 0, 255));
    EXPECT_EQ(printed.Pixel(340 + 150 - 500, 0), kWhite);
    // The labels begin at 20, 340 and 660, each 300 wide with a gap of 20. This is the left edge
    // of label 1 at half height, where the outline must show; the same place on label 2 stays
    // white.
    EXPECT_EQ(printed.Pixel(340 - 500, 0), kBlack);
    EXPECT_EQ(printed.Pixel(660 + 150 - 500, 0), kWhite);
    EXPECT_EQ(printed.Pixel(660 - 500, 0), kWhite);
    // The document's values are put back.
    EXPECT_EQ(doc.m_bSelectionActive, 1);
    EXPECT_EQ(doc.m_printSelection, (std::vector<UINT>{1, 1, 0}));
    EXPECT_EQ(doc.GetPrintSettings().GetLabelsPerPerson(), 1);
}

TEST(SheetPrint, SoftEdgedBackgroundFadesTowardsTheEdge)
{
    ScopedTestFolders folders;
    CQuorvi3Doc doc;
    SetFreePaper(doc, 1000, 1000, {FreeLabel(250, 250, 500, 500)});
    CTxPage* page = doc.GetFrontPages()[0];
    CTxBackGround* bg = SolidBackground(page, DRect{-250, -250, 250, 250}, RGB(0, 0, 255));
    BlockEffectStyle effect;
    effect.blur = 8;
    effect.options = BlockEffectStyle::kAllSides;
    bg->SetBlockEffect(effect);
    CQuorvi3View view(&doc);
    view.SetCurrentPage(page);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    // In GDI the extents take effect only in a mapping mode that allows them, so the mode is set
    // first.
    dc.SetMapMode(MM_ANISOTROPIC);
    // 500 units on 100 pixels are 5 units per pixel, and the window origin below puts the label's
    // top left corner at pixel (0, 0).
    dc.SetWindowExt(500, 500);
    dc.SetViewportExt(100, 100);
    dc.SetWindowOrg(-250, -250);
    CSheetRenderer(doc, view.GetSheetRenderOptions(&dc)).DrawLabelBackground(&dc);
    // Blue in the middle, blended with white towards the edge, nothing outside the label.
    const COLORREF centre = At(image, 50, 50);
    // Pixel 1 is about 245 units left of the centre, close to the label's edge at 250.
    const COLORREF edge = At(image, 1, 50);
    EXPECT_EQ(GetBValue(centre), 255);
    // Pure blue has no red and white has 255, so the red part tells how much white is mixed in:
    // little at the centre, clearly more at the edge.
    EXPECT_LT(GetRValue(centre), 64);
    EXPECT_GT(GetRValue(edge), GetRValue(centre) + 32);
}

TEST(SheetPrint, SideOfEachPrintedPage)
{
    // Two sheets printed on both sides: four pages.
    const auto order = [](int frontsThenBacks, int backFirst) {
        std::string s;
        for (int d = 0; d < 4; ++d)
            s += CQuorvi3View::IsFrontPage(d, 2, frontsThenBacks, backFirst, 4, 1, 1) ? 'F' : 'B';
        return s;
    };
    // By default the sides alternate. With fronts first, the first half of the four pages are
    // fronts; with the back first, each pair is turned round.
    EXPECT_EQ(order(0, 0), "FBFB");
    EXPECT_EQ(order(1, 0), "FFBB");
    EXPECT_EQ(order(0, 1), "BFBF");
    // With sides 0 every page is a front, so the wish to begin with the back changes nothing; with
    // sides 1 the page is a back.
    EXPECT_TRUE(CQuorvi3View::IsFrontPage(3, 0, 0, 1, 4, 1, 1));
    EXPECT_FALSE(CQuorvi3View::IsFrontPage(0, 1, 0, 0, 4, 1, 1));
}

TEST(SheetPrint, PrintedPagesAlternateSidesAndTheShownSideIsKept)
{
    ScopedTestFolders folders;
    CProfile::WriteProfileInt("Config", "PrintDirect", 1);
    CQuorvi3Doc doc;
    SetFreePaper(doc, 600, 400, {FreeLabel(100, 100, 400, 200)});
    // Different colours on the two sides let a single pixel tell which side was drawn.
    SolidBackground(doc.GetFrontPages()[0], DRect{-200, -100, 200, 100}, RGB(255, 0, 0));
    SolidBackground(doc.GetBackPages()[0], DRect{-200, -100, 200, 100}, RGB(0, 0, 255));
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0).SetPrintSides(2));
    CQuorvi3View view(&doc);
    view.OnInitialUpdate();
    CTxPage* shown = view.GetCurrentPage();
    ASSERT_EQ(shown, doc.GetFrontPages()[0]);
    // Printing is begun before the pages are counted and drawn, and ended after the last one.
    view.OnBeginPrinting(nullptr);
    ASSERT_EQ(view.GetPageCount(), 2);
    const COLORREF expected[2] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    for (int d = 0; d < 2; ++d) {
        // Each page is drawn into its own image. OnDraw is not told the page: it follows from the
        // printing counter, which stands at 2 after the loop.
        SheetImage page(600, 400, 1.0, 254, true);
        // The label lies in the middle of the sheet, so its centre is (0, 0) whichever side is
        // drawn.
        view.OnDraw(&page.dc);
        EXPECT_EQ(page.Pixel(0, 0), expected[d]) << d;
        // The view shows the front again after each page.
        EXPECT_EQ(view.GetCurrentPage(), shown);
        EXPECT_EQ(view.IsFrontSide(), 1);
        EXPECT_EQ(&doc.GetCurrentPages(), &doc.GetFrontPages());
    }
    EXPECT_EQ(view.GetDrawCounters(1).page, 2);
    // Each drawn side counts, so one sheet of paper printed on both sides gives 2.
    EXPECT_EQ(doc.m_nPrintedSheets, 2);
    view.OnEndPrinting(nullptr);
}

TEST(SheetPrint, SheetsWithoutLabelsCountOneLabelAndDrawNothing)
{
    ScopedTestFolders folders;
    CPersonDataList store;
    for (int i = 0; i < 3; ++i)
        store.Add(new CPersonRecord);
    store.SetSelected(-1, TRUE);
    // 0 and 1 are fixed layouts without blocks, with a page per label and a page per block; 2 is a
    // free layout with an empty list.
    for (int perBlock : {0, 1, 2}) {
        SCOPED_TRACE(perBlock);
        CQuorvi3Doc doc;
        if (perBlock == 2)
            SetFreePaper(doc, 1000, 400, {});
        else
            SetFixedPaper(doc, 1000, 400, {}, perBlock);
        // An empty layout still counts as one label, with one page and one entry in the print
        // selection, so divisions and loops over labels have something to work with.
        EXPECT_EQ(doc.GetPaper().GetLabelCount(), 1);
        EXPECT_EQ(doc.GetPageCount(), 1);
        EXPECT_EQ(doc.m_printSelection.size(), 1u);
        EXPECT_TRUE(doc.NewDocument(nullptr, 0, 0, 0));
        EXPECT_EQ(doc.GetPrintSettings().GetLabelsPerPerson(), 1);

        CQuorvi3View view(&doc);
        view.SetRecordStore(&store);
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1));
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetPersonPerLabel(0));
        // One label per record makes groups and single labels the same, so both settings must give
        // the same count.
        for (int group : {0, 1}) {
            doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetGroupLabels(group));
            // Three records, one label a sheet: three sheets, not an endless walk.
            EXPECT_EQ(view.GetPageCount(), 3);
        }
        EXPECT_GE(view.GetNumberingLabelCount(), 0);
        view.SetSheetMode(1);
        view.SetCurrentPage(doc.GetFrontPages()[0]);
        SheetImage printed(1000, 400, 1.0, 254, true);
        CSheetRenderer(doc, view.GetSheetRenderOptions(&printed.dc)).DrawSheet(&printed.dc);
        // The one label exists in the count alone: there is no cell to draw, so the sheet stays
        // white.
        EXPECT_EQ(printed.Pixel(0, 0), kWhite);
        EXPECT_EQ(doc.GetPrintSettings().GetLabelsPerPerson(), 1);
    }
}
