// Drawing bitmaps with picture styles: turned clips, die-cut shapes and transparent colours on
// screen-like targets and in the printer compositions.
#include "CDIB.h"
#include "DibTestUtil.h"
#include "PictureMask.h"
#include "PictureStyle.h"
#include "platform/DcTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr COLORREF kGreen = RGB(0, 200, 0);

// A memory DC on a blue 64 x 64 page.
struct Page : MemoryDc {
    Page() : MemoryDc(64, 64) { Clear(kBlue); }
};

// 16 x 16: red with a white left half when asked, green top-left pixel.
CGlobalMem Picture(bool whiteLeft)
{
    return dibtest::Make(16, 16, 24, [=](int x, int y) -> unsigned {
        if (x == 0 && y == 0)
            return kGreen;
        return whiteLeft && x < 8 ? kWhite : kRed;
    });
}

TEST(CDIBDraw, PlainAndHalfTurn)
{
    CDIB dib;
    dibtest::Load(dib, Picture(false));
    Page page;
    dib.Draw(&page.dc, {8, 8, 40, 40});
    EXPECT_TRUE(page.Is(8, 8, kGreen));
    EXPECT_TRUE(page.Is(39, 39, kRed));
    EXPECT_TRUE(page.Is(40, 40, kBlue));

    // 180 degrees: no clip, the picture turned (its top-left pixel at the bottom-right).
    Page turned;
    dib.DrawTransformed(&turned.dc, {8, 8, 40, 40}, nullptr, 0, 180, FALSE, FALSE, FALSE, -1);
    EXPECT_TRUE(turned.Is(39, 39, kGreen));
    EXPECT_TRUE(turned.Is(8, 8, kRed));
    EXPECT_EQ(turned.Count(kBlue), 64 * 64 - 32 * 32);
}

TEST(CDIBDraw, FreeTurnIsClippedToTheTurnedRectangle)
{
    CDIB dib;
    dibtest::Load(dib, Picture(false));
    for (const BOOL printer : {FALSE, TRUE}) {
        SCOPED_TRACE(printer);
        Page page;
        page.dc.m_bPrinting = printer;
        dib.DrawTransformed(&page.dc, {16, 16, 48, 48}, nullptr, 0, 45, FALSE, FALSE, printer, 0);
        EXPECT_TRUE(page.Is(32, 32, kRed));
        // The bounding box's corners lie outside the turned square: the page shows.
        EXPECT_TRUE(page.Is(12, 12, kBlue));
        EXPECT_TRUE(page.Is(52, 52, kBlue));
        // A point of the turned square beyond the unturned one is drawn.
        EXPECT_TRUE(page.Is(32, 14, kRed));
        EXPECT_FALSE(page.Is(32, 6, kRed));
    }
}

TEST(CDIBDraw, DieCutEllipseCutsThePicture)
{
    CDIB dib;
    dibtest::Load(dib, Picture(false));
    PictureStyle style;
    style.dieCutShape = 1;
    for (const BOOL printer : {FALSE, TRUE}) {
        SCOPED_TRACE(printer);
        Page page;
        page.dc.m_bPrinting = printer;
        dib.DrawTransformed(&page.dc, {0, 0, 64, 32}, &style, 0, 0, FALSE, FALSE, printer, -1);
        EXPECT_TRUE(page.Is(32, 16, kRed));
        EXPECT_TRUE(page.Is(2, 16, kRed)); // touches the sides
        EXPECT_TRUE(page.Is(2, 2, kBlue)); // corners cut away
        EXPECT_TRUE(page.Is(61, 29, kBlue));
        EXPECT_TRUE(page.Is(32, 40, kBlue));
    }
    // Half the width: the ellipse shrinks about the centre.
    style.sizeX = 50;
    Page narrow;
    dib.DrawTransformed(&narrow.dc, {0, 0, 64, 32}, &style, 0, 0, FALSE, FALSE, FALSE, -1);
    EXPECT_TRUE(narrow.Is(32, 16, kRed));
    EXPECT_TRUE(narrow.Is(12, 16, kBlue));
    EXPECT_TRUE(narrow.Is(18, 16, kRed));
}

TEST(CDIBDraw, TransparentColoursShowThePage)
{
    CDIB dib;
    dibtest::Load(dib, Picture(true));
    PictureStyle style;
    style.transparentSwitch = 1; // colour 1 is white by default
    for (const BOOL printer : {FALSE, TRUE}) {
        SCOPED_TRACE(printer);
        Page page;
        page.dc.m_bPrinting = printer;
        dib.DrawTransformed(&page.dc, {0, 0, 32, 32}, &style, 0, 0, FALSE, FALSE, printer, -1);
        EXPECT_TRUE(page.Is(8, 16, kBlue)); // white: see-through
        EXPECT_TRUE(page.Is(24, 16, kRed));
        EXPECT_TRUE(page.Is(0, 0, kGreen));
        EXPECT_TRUE(page.Is(40, 16, kBlue)); // outside: untouched
    }
    // Together with a die-cut shape.
    style.dieCutShape = 5;
    style.sizeY = 50;
    Page cut;
    dib.DrawTransformed(&cut.dc, {0, 0, 32, 32}, &style, 0, 0, FALSE, FALSE, FALSE, -1);
    EXPECT_TRUE(cut.Is(24, 16, kRed));
    EXPECT_TRUE(cut.Is(24, 2, kBlue));
    EXPECT_TRUE(cut.Is(8, 16, kBlue));
}

TEST(CDIBDraw, TransparentColourMatching)
{
    PictureStyle style;
    style.tolerance = 10;
    struct Case {
        COLORREF color;
        bool transparent;
    } cases[] = {
        {RGB(245, 250, 255), true},
        {RGB(244, 255, 255), false},
        {RGB(255, 255, 255), true},
        {RGB(0, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picmask::IsTransparent(c.color, style), c.transparent) << std::hex << c.color;

    style.tolerance = 150; // counts as 100
    EXPECT_TRUE(picmask::IsTransparent(RGB(155, 155, 155), style));
    EXPECT_FALSE(picmask::IsTransparent(RGB(154, 155, 155), style));

    // Entries 1..3 set to none are ignored; entry 0 is always used, even when it is none (it then
    // matches white).
    style.tolerance = 0;
    style.transparent[0] = RGB(255, 0, 0);
    EXPECT_FALSE(picmask::IsTransparent(RGB(255, 255, 255), style));
    style.transparent[2] = RGB(0, 0, 255);
    EXPECT_TRUE(picmask::IsTransparent(RGB(0, 0, 255), style));
    style.transparent[0] = PictureStyle::kNoColor;
    EXPECT_TRUE(picmask::IsTransparent(RGB(255, 255, 255), style));
}

TEST(CDIBDraw, MaskAndBlackedPictureOfIndexedBitmaps)
{
    PictureStyle style;
    const CGlobalMem indexed = dibtest::Make(9, 2, 4, [](int x, int) { return unsigned(x % 3); },
                                             {kRed, kWhite, RGB(250, 250, 250)});
    style.tolerance = 5;
    CDIB mask;
    dibtest::Load(mask, picmask::BuildMask(indexed, style));
    ASSERT_EQ(mask.GetBitCount(), 1);
    EXPECT_EQ(mask.GetPixelColor(0, 0), kBlack);
    EXPECT_EQ(mask.GetPixelColor(1, 0), kWhite);
    EXPECT_EQ(mask.GetPixelColor(8, 1), kWhite);
    CDIB blacked;
    dibtest::Load(blacked, picmask::BuildBlacked(indexed, style));
    EXPECT_EQ(blacked.GetPixelColor(0, 0), kRed);
    EXPECT_EQ(blacked.GetPixelColor(1, 0), kBlack);
    EXPECT_EQ(blacked.GetPixelColor(2, 1), kBlack);
}

TEST(CDIBDraw, SheetTurnedByTheMappingTurnsThePicture)
{
    // Negative viewport extents (a sheet printed turned by 180 degrees): the picture turns with
    // the mapping, its top-left pixel at the bottom-right of the box.
    CDIB dib;
    dibtest::Load(dib, Picture(false));
    Page page;
    page.dc.SetMapMode(MM_ANISOTROPIC);
    page.dc.SetWindowExt(1, 1);
    page.dc.SetViewportExt(-1, -1);
    page.dc.SetViewportOrg(64, 64);
    dib.Draw(&page.dc, {8, 8, 40, 40});
    EXPECT_TRUE(page.Is(55, 55, kGreen));
    EXPECT_TRUE(page.Is(24, 24, kRed));
    EXPECT_TRUE(page.Is(23, 23, kBlue));
}

TEST(CDIBDraw, PrinterWithoutRasterOperations)
{
    // A real printer has no raster operations: shapes become clip regions and transparent
    // colours the picture's own mask. Every composition must get through to the page, and what
    // lies under a transparent colour stays on it.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(300);
    printer.setFullPage(true);
    CDC dc;
    ASSERT_TRUE(dc.AttachPrinter(&printer));
    ASSERT_GT(dc.StartDoc("pictures"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    CDIB dib;
    dibtest::Load(dib, Picture(true));
    PictureStyle style;
    style.transparentSwitch = 1;
    // Blue under pictures drawn plainly (the direct print) and in the printer composition,
    // mirrored or not.
    struct Case {
        RECT box;
        int flags;
        BOOL composition;
    } cases[] = {{{100, 100, 420, 420}, 0, FALSE},
                 {{500, 100, 820, 420}, 1, FALSE},
                 {{100, 500, 420, 820}, 0, TRUE}};
    for (const Case& c : cases) {
        dc.FillSolidRect(c.box.left - 20, c.box.top - 20, 360, 360, kBlue);
        dib.DrawTransformed(&dc, c.box, &style, c.flags, 0.0, FALSE, FALSE, c.composition, -1);
    }
    for (int shape : {0, 8, 53}) {
        style.dieCutShape = WORD(shape);
        for (double angle : {0.0, 30.0, 90.0})
            dib.DrawTransformed(&dc, {900, 900, 1500, 1300}, &style, 1, angle, FALSE, FALSE, TRUE,
                                -1);
    }
    dc.EndPage();
    ASSERT_GT(dc.EndDoc(), 0);

    const QString stem = dir.filePath(QStringLiteral("page"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QStringLiteral("300"),
                                 QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, stem}),
              0);
    const QImage page = QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // Colours within a step of what was drawn (the PDF's colour conversion).
    auto is = [&](int x, int y, COLORREF c) {
        const QRgb p = page.pixel(x, y);
        return std::abs(qRed(p) - GetRValue(c)) <= 2 && std::abs(qGreen(p) - GetGValue(c)) <= 2 &&
            std::abs(qBlue(p) - GetBValue(c)) <= 2;
    };
    // The picture's white left half shows the blue; its red right half covers it.
    EXPECT_TRUE(is(180, 260, kBlue));
    EXPECT_TRUE(is(340, 260, kRed));
    // Mirrored: the white half on the right.
    EXPECT_TRUE(is(740, 260, kBlue));
    EXPECT_TRUE(is(580, 260, kRed));
    // The printer composition alike.
    EXPECT_TRUE(is(180, 660, kBlue));
    EXPECT_TRUE(is(340, 660, kRed));
}

} // namespace
