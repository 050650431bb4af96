// The paper definition record: label geometry, turning, mirrored backs, units and the stored
// form.
#include "PaperTestUtil.h"
#include "model/PaperLimits.h"

#include "graphics/CArchive.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

using namespace papertest;

namespace {

DRect Rect(const CPaperInfo& p, int i, int front = 1, int* shape = nullptr)
{
    // No case expects a rectangle of -1, so a failed call also shows in the caller's comparison.
    // The check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value.
    DRect r{-1, -1, -1, -1};
    EXPECT_EQ(p.GetLabelRect(i, r, shape, front), 1) << "label " << i;
    return r;
}

// Takes a non-const record because the same Serialize both stores and loads; the mode of the
// archive decides which. Callers with a const record have to make a copy first.
QByteArray Store(CPaperInfo& p)
{
    QByteArray bytes;
    CArchive ar(&bytes, CArchive::store);
    p.Serialize(ar);
    ar.Close();
    return bytes;
}

// Damaged or short bytes leave through CArchiveException, and the half-read record goes with it,
// so a caller gets a complete record or none.
CPaperInfo LoadFrom(const QByteArray& bytes)
{
    CPaperInfo p;
    CArchive ar(bytes.constData(), std::size_t(bytes.size()));
    p.Serialize(ar);
    return p;
}

} // namespace

TEST(PaperInfo, NewRecordHasTheDefaults)
{
    const CPaperInfo p;
    EXPECT_EQ(p.m_wVersion, 0x502);
    EXPECT_EQ(p.m_strGroupName, Sj("定型"));
    EXPECT_EQ(p.m_strProductName, "A4");
    // Unit 2 is tenths of a millimetre, the unit ConvertToTenthMm leaves unscaled, so 2100 x 2970
    // is an A4 sheet of 210 x 297 mm.
    EXPECT_EQ(p.m_nUnit, 2);
    EXPECT_EQ(p.m_nSizeCode, 2);
    EXPECT_EQ(p.m_nFifthValue, 999);
    EXPECT_EQ(p.m_dWidth, 2100);
    EXPECT_EQ(p.m_dHeight, 2970);
}

TEST(PaperInfo, FixedBlocksNumberLabelsRowByRowAndBlockByBlock)
{
    // Two columns by two rows give labels 0 to 3. The block added below has one column and three
    // rows and carries on with 4 to 6.
    CPaperInfo p = FixedSheet({100, 800}, {50, 600}, 500, 300);
    CPaperFixedBlock second;
    second.m_nShape = kPaperShapeEllipse;
    second.m_dWidth = 200;
    second.m_dHeight = 100;
    second.m_HorzPos = {1500};
    second.m_VertPos = {50, 400, 800};
    p.m_Front.m_Blocks.push_back(second);

    int columns = -1, rows = -1;
    // The columns of the blocks are added, 2 + 1 = 3, but the rows are not: 2 and 3 give 3.
    // Columns times rows is therefore not the label count, which is 4 + 3 = 7.
    EXPECT_EQ(p.GetLabelCount(&columns, &rows), 7);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 3);

    // Within a block the column runs fastest. Index 3 is row 1, column 1 of the first block: 800,
    // 600 plus 500 x 300. Index 6 is 6 - 4 = 2 in the second block, its third row: 1500, 800 plus
    // 200 x 100.
    const struct {
        int index;
        DRect rect;
        int shape;
    } cases[] = {
        {0, {100, 50, 600, 350}, kPaperShapeRect},
        {1, {800, 50, 1300, 350}, kPaperShapeRect},
        {2, {100, 600, 600, 900}, kPaperShapeRect},
        {3, {800, 600, 1300, 900}, kPaperShapeRect},
        {4, {1500, 50, 1700, 150}, kPaperShapeEllipse},
        {6, {1500, 800, 1700, 900}, kPaperShapeEllipse},
    };
    for (const auto& c : cases) {
        int shape = -1;
        EXPECT_EQ(Rect(p, c.index, 1, &shape), c.rect) << c.index;
        EXPECT_EQ(shape, c.shape) << c.index;
    }

    // Beyond the labels, on a back without blocks, and without a layout of labels: no label,
    // and the outputs stay as they were.
    DRect untouched{1, 2, 3, 4};
    int shape = 77;
    EXPECT_EQ(p.GetLabelRect(7, untouched, &shape, 1), 0);
    EXPECT_EQ(p.GetLabelRect(-1, untouched, &shape, 1), 0);
    EXPECT_EQ(p.GetLabelRect(0, untouched, &shape, 0), 0);
    EXPECT_EQ(untouched, (DRect{1, 2, 3, 4}));
    EXPECT_EQ(shape, 77);
}

TEST(PaperInfo, LabelCountOfFreeAndUnlabelledLayouts)
{
    CPaperInfo free = FreeSheet(100, 200, 500, 300);
    free.m_Front.m_Labels.push_back(free.m_Front.m_Labels[0]);
    int columns = -1, rows = -1;
    EXPECT_EQ(free.GetLabelCount(&columns, &rows), 2);
    // Free labels have no grid, so the column count is 0 and the row count carries the number of
    // labels.
    EXPECT_EQ(columns, 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(Rect(free, 1), (DRect{100, 200, 600, 500}));

    // A new record has a layout without labels. It reports a 1 x 1 grid, unlike the emptied
    // layouts below, but GetLabelRect still finds no rectangle for it.
    CPaperInfo whole;
    EXPECT_EQ(whole.GetLabelCount(&columns, &rows), 1);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(rows, 1);
    DRect r;
    EXPECT_EQ(whole.GetLabelRect(0, r), 0);
    // A sheet without labels counts one label that has no rectangle, so that nothing sized,
    // walked or divided by the count meets 0; the out values stay those of the layout.
    CPaperInfo noBlocks = FixedSheet({100}, {100}, 50, 50);
    noBlocks.m_Front.m_Blocks.clear();
    CPaperInfo noLabels = FreeSheet(0, 0, 10, 10);
    noLabels.m_Front.m_Labels.clear();
    for (const CPaperInfo* empty : {&noBlocks, &noLabels}) {
        // Reset on each pass, so that the zeros expected below must have been written by this
        // call.
        columns = rows = -1;
        EXPECT_EQ(empty->GetLabelCount(&columns, &rows), 1);
        EXPECT_EQ(columns, 0);
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(empty->GetLabelRect(0, r), 0);
    }

    // Without the first pointer the second is not written.
    rows = -5;
    whole.GetLabelCount(nullptr, &rows);
    EXPECT_EQ(rows, -5);
}

TEST(PaperInfo, Rotate90TurnsSheetLabelsAndDecorations)
{
    // Direction 1 takes a point (x, y) to (y, width - x): the label's left is its old top 200 and
    // its top is 2100 - 100 - 500 = 1500. Direction 0 takes it to (height - y, x): left 2970 - 200
    // - 300 = 2470, top 100. Decorations turn the same way inside their label, corner by corner
    // without sorting, so (10, 20)-(30, 40) becomes (20, 490)-(40, 470) with its first y the
    // larger.
    const struct {
        int direction;
        DRect label;
        PaperDeco deco;
    } cases[] = {
        // Decoration (10, 20)-(30, 40) inside the 500 x 300 label.
        {1, {200, 1500, 500, 2000}, {0, 20, 490, 40, 470}},
        {0, {2470, 100, 2770, 600}, {0, 280, 10, 260, 30}},
    };
    for (const auto& c : cases) {
        CPaperInfo p = FreeSheet(100, 200, 500, 300);
        p.m_Front.m_Labels[0].m_Decos.push_back({0, 10, 20, 30, 40});
        p.m_Front.m_Labels[0].m_dCDCaliber = 150;
        p.Rotate90(c.direction);
        EXPECT_EQ(p.m_dWidth, 2970);
        EXPECT_EQ(p.m_dHeight, 2100);
        EXPECT_EQ(Rect(p, 0), c.label) << c.direction;
        EXPECT_EQ(p.m_Front.m_Labels[0].m_Decos[0], c.deco) << c.direction;
        // The calibre is one length without a direction, so it stays while width and height change
        // places.
        EXPECT_EQ(p.m_Front.m_Labels[0].m_dCDCaliber, 150);
    }
}

TEST(PaperInfo, Rotate90OfFixedBlocksKeepsEveryLabelOnTheSheet)
{
    for (int direction : {0, 1}) {
        CPaperInfo p = FixedSheet({100, 1100}, {150, 700, 1250}, 910, 550);
        // Kept from before the turn as the reference for the full circle at the end of the loop.
        std::vector<DRect> before;
        for (int i = 0; i < 6; ++i)
            before.push_back(Rect(p, i));
        p.Rotate90(direction);
        ASSERT_EQ(p.GetLabelCount(), 6);
        // Each label keeps its size turned; the set of label rectangles is the turned set.
        for (int i = 0; i < 6; ++i) {
            const DRect r = Rect(p, i);
            // The 910 x 550 label now measures 550 x 910, and the limits below are those of the
            // turned sheet, 2970 x 2100.
            EXPECT_DOUBLE_EQ(r.right - r.left, 550);
            EXPECT_DOUBLE_EQ(r.bottom - r.top, 910);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, 2970);
            EXPECT_LE(r.bottom, 2100);
        }
        // Direction 1: the new columns are the old rows; direction 0: the new rows are the old
        // columns.
        if (direction)
            EXPECT_EQ(p.m_Front.m_Blocks[0].m_HorzPos, (CDoubleList{150, 700, 1250}));
        else
            EXPECT_EQ(p.m_Front.m_Blocks[0].m_VertPos, (CDoubleList{100, 1100}));
        // Four quarter turns give the record back.
        for (int k = 0; k < 3; ++k)
            p.Rotate90(direction);
        // Each rectangle may be found at any index of before, so this does not fix the label
        // numbering. Comparing with == works because whole numbers of this size are exact in a
        // double.
        for (int i = 0; i < 6; ++i) {
            const DRect r = Rect(p, i);
            bool found = false;
            for (const DRect& b : before)
                found = found || r == b;
            EXPECT_TRUE(found) << i;
        }
    }
}

TEST(PaperInfo, CopyMakesAMirroredBackWhenTheSourceHasNone)
{
    // This source has no back, so Copy has to make one; the free sheet further down brings its
    // own.
    CPaperInfo src = FixedSheet({100, 1100}, {50}, 900, 500);
    src.m_Front.m_Blocks[0].m_Decos.push_back({2, 10, 20, 300, 40});
    src.m_EpsonMedia = {12};
    src.m_strCompanyName = Sj("メーカー");
    // Set to an older version so that a copied value would differ from the default of the new
    // record.
    src.m_wVersion = 0x500;

    CPaperInfo copy;
    copy.Copy(src);
    EXPECT_EQ(copy.m_wVersion, 0x502); // the version is not copied
    EXPECT_EQ(copy.m_strCompanyName, src.m_strCompanyName);
    EXPECT_EQ(copy.m_EpsonMedia, src.m_EpsonMedia);
    ASSERT_EQ(copy.m_Back.m_Blocks.size(), 1u);
    const CPaperFixedBlock& back = copy.m_Back.m_Blocks[0];
    EXPECT_EQ(back.m_HorzPos, (CDoubleList{1100, 100})); // 2100 - x - 900, in the same order
    EXPECT_EQ(back.m_VertPos, (CDoubleList{50}));
    // Decorations are mirrored inside the label, not the sheet: 900 - 10 = 890 and 900 - 300 =
    // 600. The y values stay, and the corners are not put back in order, so the first x is the
    // larger.
    EXPECT_EQ(back.m_Decos[0], (PaperDeco{2, 890, 20, 600, 40}));

    // A source with a back keeps it; top-bottom mirroring of a free label.
    CPaperInfo free = FreeSheet(100, 200, 500, 300);
    free.MakeMirroredBack(0);
    // Argument 0 mirrors top to bottom: the new top is 2970 - 200 - 300 = 2470 while left and
    // right stay.
    EXPECT_EQ(Rect(free, 0, 0), (DRect{100, 2470, 600, 2770}));
    // Marks this back with a position that mirroring the front would not give, so a back made anew
    // by Copy would be noticed.
    free.m_Back.m_Labels[0].m_dX = 7;
    CPaperInfo freeCopy;
    freeCopy.Copy(free);
    EXPECT_EQ(freeCopy.m_Back.m_Labels[0].m_dX, 7);

    // A layout without labels gets no back.
    CPaperInfo decoOnly;
    decoOnly.m_Front.m_Decos.push_back({0, 0, 0, 100, 100});
    CPaperInfo decoCopy;
    decoCopy.Copy(decoOnly);
    EXPECT_EQ(decoCopy.m_Front.m_Decos.size(), 1u);
    EXPECT_TRUE(decoCopy.m_Back.m_Decos.empty());
}

TEST(PaperInfo, ConvertToTenthMmScalesEveryLength)
{
    const struct {
        int unit;
        double factor;
    } cases[] = {{0, 10.0}, {1, 254.0}, {2, 1.0}};
    // The factors turn a length into tenths of a millimetre: 10 for a millimetre, 254 for an inch,
    // and 1 where the record is already in that unit.
    for (const auto& c : cases) {
        CPaperInfo p = FixedSheet({1, 2}, {3}, 4, 5, 210, 297);
        p.m_nUnit = c.unit;
        p.m_Front.m_Blocks[0].m_dCDCaliber = 1.5;
        // Not a length, so it has to come through unscaled; the last check of the loop looks for
        // the same 7.
        p.m_Front.m_Blocks[0].m_nReserved = 7;
        p.m_Front.m_Blocks[0].m_Decos.push_back({1, 1, 2, 3, 4});
        p.ConvertToTenthMm();
        const double f = c.factor;
        const CPaperFixedBlock& b = p.m_Front.m_Blocks[0];
        EXPECT_EQ(p.m_nUnit, 2);
        EXPECT_DOUBLE_EQ(p.m_dWidth, 210 * f);
        EXPECT_DOUBLE_EQ(p.m_dHeight, 297 * f);
        EXPECT_DOUBLE_EQ(b.m_dWidth, 4 * f);
        EXPECT_DOUBLE_EQ(b.m_dCDCaliber, 1.5 * f);
        EXPECT_DOUBLE_EQ(b.m_HorzPos[1], 2 * f);
        EXPECT_DOUBLE_EQ(b.m_VertPos[0], 3 * f);
        EXPECT_DOUBLE_EQ(b.m_Decos[0].y2, 4 * f);
        EXPECT_EQ(b.m_nReserved, 7);
    }
}

TEST(PaperInfo, MediaTypeTexts)
{
    CPaperInfo p;
    EXPECT_EQ(p.GetEpsonMediaType(1), "");
    p.m_EpsonMedia = {12, 40};
    p.m_CanonMedia = {5};
    p.m_CanonMediaBack = {123};
    // The text is the first entry of the list alone, padded with blanks on the left to three
    // characters; the 40 does not appear.
    EXPECT_EQ(p.GetEpsonMediaType(1), " 12");
    EXPECT_EQ(p.GetEpsonMediaType(0), " 12"); // empty back list: the front's
    EXPECT_EQ(p.GetCanonMediaType(1), "  5");
    // This back list has an entry of its own, so the front's 5 is not used.
    EXPECT_EQ(p.GetCanonMediaType(0), "123");
}

TEST(PaperInfo, StoredFormRoundTripsEveryLayoutKind)
{
    // The values are chosen to differ from the defaults, such as 5 instead of 999, so that a field
    // missing from the stored form is noticed after loading into a new record.
    CPaperInfo fixed = FixedSheet({100, 1100}, {50, 600}, 900, 500);
    fixed.m_strCompanyName = Sj("ヒサゴ");
    fixed.m_strProductName = Sj("BM101S～104S");
    fixed.m_strSheetUse = Sj("名刺");
    fixed.m_strSheetSurfaces = Sj("片面");
    fixed.m_strWizardName = "wiz";
    fixed.m_nLandscape = 1;
    fixed.m_nFifthValue = 5;
    fixed.m_EpsonMedia = {1, 2};
    fixed.m_CanonMediaBack = {3};
    fixed.m_Front.m_Blocks[0].m_nShape = kPaperShapeCD;
    fixed.m_Front.m_Blocks[0].m_dCDCaliber = 410;
    fixed.m_Front.m_Blocks[0].m_nReserved = 3;
    fixed.m_Front.m_Blocks[0].m_Decos.push_back({2, 1, 2, 3, 4});
    fixed.MakeMirroredBack(1);

    CPaperInfo free = FreeSheet(100, 200, 500, 300);
    free.m_Front.m_Labels[0].m_Decos.push_back({1, 5, 6, 7, 8});

    CPaperInfo decos;
    // Kind 7 is neither the fixed nor the free layout. The sheet's own decorations are stored for
    // it, and the number itself must survive.
    decos.m_nLayoutKind = 7;
    decos.m_Front.m_Decos.push_back({0, 10, 20, 30, 40});

    for (CPaperInfo* p : {&fixed, &free, &decos}) {
        // Storing does not follow this older number: the media lists and the back, which form
        // 0x500 lacks, are still there after reading.
        p->m_wVersion = 0x500;
        const QByteArray bytes = Store(*p);
        const CPaperInfo back = LoadFrom(bytes);
        EXPECT_EQ(back.m_wVersion, 0x502);
        EXPECT_EQ(back.m_strCompanyName, p->m_strCompanyName);
        EXPECT_EQ(back.m_strProductName, p->m_strProductName);
        EXPECT_EQ(back.m_strWizardName, p->m_strWizardName);
        EXPECT_EQ(back.m_nLayoutKind, p->m_nLayoutKind);
        EXPECT_EQ(back.m_nLandscape, p->m_nLandscape);
        EXPECT_EQ(back.m_nFifthValue, p->m_nFifthValue);
        EXPECT_EQ(back.m_EpsonMedia, p->m_EpsonMedia);
        EXPECT_EQ(back.m_CanonMediaBack, p->m_CanonMediaBack);
        EXPECT_EQ(back.m_dWidth, p->m_dWidth);
        // The sizes must agree before the loop below indexes both lists with the same i.
        ASSERT_EQ(back.m_Front.m_Blocks.size(), p->m_Front.m_Blocks.size());
        ASSERT_EQ(back.m_Back.m_Blocks.size(), p->m_Back.m_Blocks.size());
        for (std::size_t i = 0; i < back.m_Front.m_Blocks.size(); ++i) {
            const CPaperFixedBlock& a = back.m_Front.m_Blocks[i];
            const CPaperFixedBlock& b = p->m_Front.m_Blocks[i];
            EXPECT_EQ(a.m_nShape, b.m_nShape);
            EXPECT_EQ(a.m_nReserved, b.m_nReserved);
            EXPECT_EQ(a.m_dCDCaliber, b.m_dCDCaliber);
            EXPECT_EQ(a.m_HorzPos, b.m_HorzPos);
            EXPECT_EQ(a.m_VertPos, b.m_VertPos);
            EXPECT_EQ(a.m_Decos, b.m_Decos);
        }
        // The free and the decoration records have no blocks, so index 0 exists for the fixed one
        // alone.
        if (!back.m_Back.m_Blocks.empty()) {
            EXPECT_EQ(back.m_Back.m_Blocks[0].m_HorzPos, p->m_Back.m_Blocks[0].m_HorzPos);
        }
        ASSERT_EQ(back.m_Front.m_Labels.size(), p->m_Front.m_Labels.size());
        if (!back.m_Front.m_Labels.empty()) {
            EXPECT_EQ(back.m_Front.m_Labels[0].m_dY, 200);
            EXPECT_EQ(back.m_Front.m_Labels[0].m_Decos, p->m_Front.m_Labels[0].m_Decos);
        }
        EXPECT_EQ(back.m_Front.m_Decos, p->m_Front.m_Decos);
        // Writing the read record gives the same bytes.
        CPaperInfo again = back;
        // Comparing bytes also covers stored fields that have no check of their own above, such as
        // the sheet height.
        EXPECT_EQ(Store(again), bytes);
    }

    // A decoration takes 40 bytes: kind, four zero bytes, four doubles.
    CPaperDecoList one{{2, 1, 2, 3, 4}};
    QByteArray bytes;
    {
        CArchive ar(&bytes, CArchive::store);
        one.Serialize(ar);
        ar.Close();
    }
    // The list puts a count of two bytes in front, so the decoration starts at offset 2. Its kind
    // is a little-endian number of four bytes, followed by the four zero bytes.
    ASSERT_EQ(bytes.size(), 2 + 40);
    EXPECT_EQ(bytes.mid(2, 8), QByteArray("\x02\0\0\0\0\0\0\0", 8));
}

TEST(PaperInfo, OlderStoredFormsReadWithTheirDefaults)
{
    // Version 0x300: no wizard name, fifth value, reserved values, calibres, media or back.
    // Version 0x500: no media lists or back layout.
    for (WORD version : {WORD(0x300), WORD(0x500)}) {
        // The bytes are put together by hand because Store writes the current form. The order of
        // the writes is the format itself, so moving one would shift whatever is read after it.
        QByteArray bytes;
        {
            CArchive ar(&bytes, CArchive::store);
            ar << version;
            for (const char* s : {"G", "C", "P", "U", "S"})
                ar << std::string(s);
            if (version > 0x300)
                ar << std::string("W");
            ar << DWORD(2) << DWORD(1) << DWORD(2) << DWORD(0);
            if (version > 0x300)
                ar << DWORD(4);
            ar << 2100.0 << 2970.0;
            ar << DWORD(1);                   // one fixed block
            ar << DWORD(3) << 500.0 << 300.0; // shape, size
            if (version > 0x300)
                ar << DWORD(8) << 200.0; // reserved, calibre
            ar.WriteCount(2);
            ar << 10.0 << 20.0; // columns
            ar.WriteCount(1);
            ar << 30.0;       // rows
            ar.WriteCount(0); // decorations
            ar.Close();
        }
        const CPaperInfo p = LoadFrom(bytes);
        // Once read, an older record counts as current, so storing it again writes the new form.
        EXPECT_EQ(p.m_wVersion, 0x502);
        EXPECT_EQ(p.m_strSheetSurfaces, "S");
        EXPECT_EQ(p.m_strWizardName, version > 0x300 ? "W" : "");
        EXPECT_EQ(p.m_nFifthValue, version > 0x300 ? 4 : 999);
        ASSERT_EQ(p.m_Front.m_Blocks.size(), 1u);
        // The form 0x300 has no such values, so the block gets the defaults a reader must supply:
        // 999 here and 0 for the calibre.
        EXPECT_EQ(p.m_Front.m_Blocks[0].m_nReserved, version > 0x300 ? 8 : 999);
        EXPECT_EQ(p.m_Front.m_Blocks[0].m_dCDCaliber, version > 0x300 ? 200 : 0);
        EXPECT_EQ(p.m_Front.m_Blocks[0].m_HorzPos, (CDoubleList{10, 20}));
        // The bytes end after the decorations, so a reader that looked for media lists or a back
        // in these versions would run off the end.
        EXPECT_TRUE(p.m_Back.m_Blocks.empty());
        EXPECT_TRUE(p.m_EpsonMedia.empty());
    }
}

TEST(PaperInfo, ExtraBackElementsAreDiscardedAndTruncationRaises)
{
    CPaperInfo p = FreeSheet(100, 200, 500, 300);
    p.MakeMirroredBack(1);
    // MakeMirroredBack adds to the back instead of replacing it, which is how the back comes to
    // have more labels than the front.
    p.MakeMirroredBack(1); // two back labels for one front label
    const QByteArray bytes = Store(p);
    const CPaperInfo back = LoadFrom(bytes);
    EXPECT_EQ(back.m_Front.m_Labels.size(), 1u);
    // The back is held to the number of front labels, so the second one is dropped without an
    // error.
    EXPECT_EQ(back.m_Back.m_Labels.size(), 1u);

    // The cuts fall inside the two-byte version word, a little further on, and just before the
    // last byte: one missing byte is enough to raise.
    for (int cut : {1, 20, int(bytes.size()) - 1})
        EXPECT_THROW(LoadFrom(bytes.left(cut)), CArchiveException) << cut;
}

// A number that no sheet has (one changed byte of a stored double) makes the record damaged in
// the binary form and leaves it out of the text form; the largest real sizes stay.
TEST(PaperInfo, NumbersBeyondAnySheetAreRefused)
{
    // Comparisons with NaN are false, so a range test of the form "value > limit" would let it
    // through; the check has to be one that NaN fails.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(CPaperInfo&)> change;
        bool usable;
    };
    // The rows place the limit between 1e6, which is 100 m in tenths of a millimetre, and 1e9, and
    // they show that it holds for negative numbers too. Sheet, label, position, back and
    // decoration have a row each, since a check could miss one of them.
    const Case cases[] = {
        {"as made", [](CPaperInfo&) {}, true},
        {"sheet 100 m wide", [](CPaperInfo& p) { p.m_dWidth = 1e6; }, true},
        {"sheet width 1e300", [](CPaperInfo& p) { p.m_dWidth = 1e300; }, false},
        {"sheet height NaN", [&](CPaperInfo& p) { p.m_dHeight = nan; }, false},
        {"column -3e9", [](CPaperInfo& p) { p.m_Front.m_Blocks[0].m_HorzPos[1] = -3e9; }, false},
        {"label height inf",
         [](CPaperInfo& p) {
             p.m_Front.m_Blocks[0].m_dHeight = std::numeric_limits<double>::infinity();
         },
         false},
        {"back row 1e10", [](CPaperInfo& p) { p.m_Back.m_Blocks[0].m_VertPos[0] = 1e10; }, false},
        {"decoration 1e9",
         [](CPaperInfo& p) {
             p.m_Front.m_Blocks[0].m_Decos.push_back({2, 0, 0, 1e9, 0});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPaperInfo p = FixedSheet({100, 1100}, {50, 600}, 900, 500);
        // Made for each case because the back row case changes the first back block, which has to
        // exist.
        p.MakeMirroredBack(1);
        c.change(p);
        EXPECT_EQ(HasUsableNumbers(p), c.usable);
        // Storing does not refuse bad numbers. The record is turned down when it is read, and that
        // must agree with HasUsableNumbers.
        const QByteArray bytes = Store(p);
        if (c.usable)
            EXPECT_NO_THROW(LoadFrom(bytes));
        else
            EXPECT_THROW(LoadFrom(bytes), CArchiveException);
    }

    // The text form: a sheet size beyond any sheet leaves the record out.
    for (const auto& [size, kept] : {std::pair{"2100", 1}, {"1e300", 0}, {"-3e9", 0}}) {
        std::vector<std::string> lines;
        CPaperInfo sheet = FixedSheet({100}, {50}, 900, 500);
        // The names are filled in so that the sheet size is the one thing that differs between the
        // passes.
        sheet.m_strGroupName = sheet.m_strCompanyName = sheet.m_strProductName = "x";
        sheet.m_strSheetSurfaces = "y";
        sheet.WriteDefinition(lines);
        // The written size line is replaced as text, which puts "1e300" before the parser exactly
        // as a file would hold it.
        for (std::string& line : lines)
            if (line.rfind("SheetSize", 0) == 0)
                line = std::string("SheetSize = ") + size + ",2970";
        // Closes the record; one that stops without a blank line is not kept, whatever its size
        // says.
        lines.push_back("");
        std::size_t pos = 0;
        // Matches neither expected value, so a parser that leaves keep unset fails the check.
        int keep = -1;
        CPaperInfo read;
        read.ParseDefinition(lines, pos, nullptr, &keep);
        EXPECT_EQ(keep, kept) << size;
    }
}
