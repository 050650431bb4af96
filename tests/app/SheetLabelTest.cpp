// Label cells and their numbering, clip regions, outlines and corner marks.
#include "SheetTestSupport.h"

#include <gtest/gtest.h>

using namespace sheettest;

namespace {

// A DC whose design origin is at device (500, 500), one unit per pixel.
struct UnitDc {
    explicit UnitDc(bool printing = false) : image(1400, 1000, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        dc.AttachImage(&image, 254);
        dc.m_bPrinting = printing;
        dc.SetViewportOrg(500, 500);
    }
    QImage image;
    CDC dc;
};

bool Inside(const CRgn& region, int x, int y)
{
    return region.PtInRegion(x + 500, y + 500) != 0;
}

} // namespace

TEST(SheetLabels, NumberingRunsBlockByBlockRowByRow)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 2100, 2970,
                  {Block(5, 2, 910, 550, 100, 100), Block(3, 1, 500, 300, 100, 2000)});
    const auto cells = doc.GetLabelCells(1);
    ASSERT_EQ(cells.size(), 13u);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(cells[i].index, i);
    // Row by row within the first block: 0, 1 on the first row, 2, 3 on the second ...
    EXPECT_EQ(cells[1].row, 0);
    EXPECT_EQ(cells[1].column, 1);
    EXPECT_EQ(cells[2].row, 1);
    EXPECT_EQ(cells[2].column, 0);
    EXPECT_DOUBLE_EQ(cells[3].x, 100 + 910);
    EXPECT_DOUBLE_EQ(cells[3].y, 100 + 550);
    EXPECT_EQ(cells[9].block, 0);
    EXPECT_EQ(cells[10].block, 1);
    EXPECT_EQ(cells[12].row, 2);
    EXPECT_DOUBLE_EQ(cells[12].y, 2000 + 2 * 300);
    // The pages of labels: one per label, or one per block.
    EXPECT_EQ(doc.GetFrontPages().size(), 13u);
    CQuorvi3Doc::LabelCell cell;
    ASSERT_TRUE(doc.FindCellOfPage(doc.GetFrontPages()[11], 1, cell));
    EXPECT_EQ(cell.index, 11);

    // Free labels: list order.
    SetFreePaper(doc, 2100, 2970, {FreeLabel(900, 100, 300, 300), FreeLabel(100, 100, 300, 300)});
    const auto free = doc.GetLabelCells(1);
    ASSERT_EQ(free.size(), 2u);
    EXPECT_DOUBLE_EQ(free[0].x, 900);
    EXPECT_EQ(free[1].freeLabel, 1);
}

TEST(SheetLabels, RegionsByShapeWithHolesAndBleed)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 2100, 2970, {Block(1, 1, 1200, 1000)});
    struct Probe {
        int x, y;
        bool in;
    };
    struct Case {
        const char* name;
        int w, h, shape, margin, hole;
        std::vector<Probe> probes;
    } cases[] = {
        {"rectangle", 400, 200, kPaperShapeRect, 0, 0, {{190, 90, true}, {210, 0, false}}},
        {"rectangle with bleed",
         400,
         200,
         kPaperShapeRect,
         30,
         0,
         {{220, 0, true}, {0, 125, true}, {240, 0, false}}},
        {"ellipse",
         400,
         200,
         kPaperShapeEllipse,
         0,
         0,
         {{0, 0, true}, {190, 0, true}, {190, 90, false}}},
        {"CD ring",
         400,
         400,
         kPaperShapeCD,
         0,
         150,
         {{0, 0, false}, {60, 0, false}, {120, 0, true}, {190, 0, true}, {0, 210, false}}},
        // With bleed the outside grows by 30 and the hole shrinks by 30.
        {"CD ring with bleed",
         400,
         400,
         kPaperShapeCD,
         30,
         150,
         {{0, 0, false}, {50, 0, true}, {220, 0, true}, {240, 0, false}}},
        {"CD ring cut to a rectangle",
         1200,
         1000,
         kPaperShapeTrimmedRect,
         0,
         150,
         {{0, 0, false}, {590, 0, true}, {0, 490, true}, {590, 490, false}, {300, 300, true}}},
        {"trimmed rectangle without hole",
         1200,
         1000,
         kPaperShapeTrimmedRect,
         0,
         0,
         {{0, 0, true}, {580, 450, false}, {610, 0, false}}},
    };
    for (const Case& c : cases) {
        UnitDc unit;
        CRgn region;
        ASSERT_EQ(doc.CreateLabelRegion(&unit.dc, region, c.w, c.h, c.shape, c.margin, c.hole), 1)
            << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(Inside(region, p.x, p.y), p.in) << c.name << " at " << p.x << "," << p.y;
    }
    // A diagonal line label and unknown kinds make no region; neither does a layout without
    // labels of its own.
    UnitDc unit;
    CRgn none;
    EXPECT_EQ(doc.CreateLabelRegion(&unit.dc, none, 400, 200, kPaperShapeLine, 0, 0), 0);
    EXPECT_EQ(doc.CreateLabelRegion(&unit.dc, none, 400, 200, 7, 0, 0), 0);
    doc.GetPaper().SetLayoutKind(kPaperLayoutNone);
    EXPECT_EQ(doc.CreateLabelRegion(&unit.dc, none, 400, 200, kPaperShapeRect, 0, 0), 0);
}

TEST(SheetLabels, BleedNeverReachesAnOverlappingNeighbour)
{
    CQuorvi3Doc doc;
    // Two labels of 400 x 400 overlapping by 100 units; printing bleeds.
    SetFreePaper(doc, 2000, 1000, {FreeLabel(200, 300, 400, 400), FreeLabel(500, 300, 400, 400)});
    CSheetRenderOptions options;
    options.bleed = 1;
    for (bool fixed : {false, true}) {
        if (fixed)
            SetFixedPaper(doc, 2000, 1000, {Block(1, 2, 400, 400, 200, 300, -100)});
        const auto cs = doc.GetLabelCells(1);
        // Device pixels are sheet coordinates: the sheet's centre (the design origin) lies at
        // device (1000, 500).
        UnitDc unit(true);
        unit.dc.SetViewportOrg(1000, 500);
        doc.ClipToLabel(&unit.dc, &options, 1, cs[1]);
        CRgn clip;
        ASSERT_EQ(unit.dc.GetClipRgn(&clip), 1) << fixed;
        const auto dev = [](double sx, double sy) { return QPoint(int(sx), int(sy)); };
        // Inside the second label only.
        EXPECT_TRUE(clip.PtInRegion(dev(800, 500).x(), dev(800, 500).y())) << fixed;
        // Its bleed to the right and below.
        EXPECT_TRUE(clip.PtInRegion(dev(915, 500).x(), dev(915, 500).y())) << fixed;
        EXPECT_TRUE(clip.PtInRegion(dev(800, 715).x(), dev(800, 715).y())) << fixed;
        // The overlap and the bleed into the first label belong to the first label.
        EXPECT_FALSE(clip.PtInRegion(dev(550, 500).x(), dev(550, 500).y())) << fixed;
        EXPECT_FALSE(clip.PtInRegion(dev(480, 500).x(), dev(480, 500).y())) << fixed;
        // A bitmap of the label alone (index -1) keeps the overlap.
        UnitDc alone(true);
        alone.dc.SetViewportOrg(1000, 500);
        doc.ClipToLabel(&alone.dc, &options, -1, cs[1]);
        CRgn all;
        ASSERT_EQ(alone.dc.GetClipRgn(&all), 1);
        EXPECT_TRUE(all.PtInRegion(dev(550, 500).x(), dev(550, 500).y())) << fixed;
    }
}

TEST(SheetLabels, CornerMarksAreCappedAtTwentyUnits)
{
    struct Case {
        int w, h, lx, ly;
    } cases[] = {{910, 550, 20, 20}, {45, 30, 15, 10}};
    for (const Case& c : cases) {
        UnitDc unit;
        CPen pen;
        pen.CreatePen(PS_SOLID, 0, kBlack);
        unit.dc.SelectObject(&pen);
        const int l = -c.w / 2, t = -c.h / 2;
        CQuorvi3Doc::StrokeLabelShape(&unit.dc, l, t, l + c.w, t + c.h, kPaperShapeRect, 3,
                                      nullptr);
        const auto ink = [&](int x, int y) { return At(unit.image, x + 500, y + 500) != kWhite; };
        EXPECT_TRUE(ink(l + c.lx - 1, t)) << c.w;
        EXPECT_FALSE(ink(l + c.lx + 1, t)) << c.w;
        EXPECT_TRUE(ink(l, t + c.ly - 1)) << c.w;
        EXPECT_FALSE(ink(l, t + c.ly + 1)) << c.w;
        // The middle of each edge stays empty.
        EXPECT_FALSE(ink(0, t)) << c.w;
        EXPECT_FALSE(ink(l, 0)) << c.w;
    }
}

TEST(SheetLabels, OutlinesFollowStyleAndShape)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 2100, 2970, {Block(1, 1, 400, 400, 0, 0, 0, kPaperShapeCD, 150)});
    CTxPage* page = doc.GetFrontPages()[0];
    struct Case {
        int style;
        bool ring; // the outer circle is drawn
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        UnitDc unit;
        doc.DrawLabelOutline(&unit.dc, page, nullptr, 0, c.style, nullptr);
        int inked = 0;
        for (int x = 690; x <= 700; ++x)
            inked += At(unit.image, x, 500) != kWhite;
        EXPECT_EQ(inked > 0, c.ring) << c.style;
    }
    // A brush fills the CD hole light grey.
    UnitDc filled;
    CBrush white;
    white.CreateSolidBrush(kWhite);
    doc.DrawLabelOutline(&filled.dc, page, nullptr, 0, 1, &white);
    EXPECT_EQ(At(filled.image, 500, 500), RGB(192, 192, 192));
    EXPECT_EQ(At(filled.image, 600, 500), kWhite);
}

TEST(SheetLabels, CurrentLabelFrameFollowsTheNumbering)
{
    CQuorvi3Doc doc;
    // Blocks of 2 x 5 and 1 x 3: label 11 is the second of the second block.
    SetFixedPaper(doc, 2000, 1000,
                  {Block(2, 5, 300, 200, 50, 50, 50), Block(1, 3, 300, 200, 50, 600, 50)}, 1);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    CSheetRenderOptions options;
    options.sheet = 1;
    options.currentLabel = 11;
    options.currentPage = doc.GetFrontPages()[1];
    SheetImage sheet(2000, 1000, 0.5);
    CSheetRenderer(doc, options).DrawSheet(&sheet.dc);
    // The frame is 3 pixels wide on the current label, 1 pixel on the others: look just
    // inside the top edge of label 11 (x 400..700, y 600) and of label 10.
    const auto thick = [&](double sx, double sy) {
        int inked = 0;
        for (int d = -4; d <= 4; ++d) {
            POINT p{int(sx - 1000), int(sy - 500)};
            sheet.dc.LPtoDP(&p);
            inked += At(sheet.image, p.x, p.y + d) == kBlack;
        }
        return inked;
    };
    EXPECT_GE(thick(550, 600), 3);
    EXPECT_LE(thick(200, 600), 2);
    EXPECT_LE(thick(550, 50), 2);
}
