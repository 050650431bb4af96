// Device context: fonts through the face-name table, text output, extents and metrics, printer
// device capabilities.
#include "DcTestSupport.h"
#include "ImageInk.h"
#include "TestPictures.h"

#include "Cp932.h"
#include "FaceNames.h"
#include "GlyphMetrics.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/resource.h>

namespace {

// The process's peak resident size so far.
long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

LOGFONT Font(const char* faceUtf8, LONG height, LONG escapement = 0)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    const std::string face = cp932::FromUtf8(faceUtf8);
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

} // namespace

TEST(FaceNamesTest, WindowsFacesMapToInstalledFamilies)
{
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"ＭＳ 明朝", "IPAMincho"},    {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"}, {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"@ＭＳ 明朝", "IPAMincho"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapFaceName(QString::fromUtf8(c.face)), QString::fromUtf8(c.family)) << c.face;
    EXPECT_EQ(MapFaceName(cp932::FromUtf8("ＭＳ 明朝")), QStringLiteral("IPAMincho"));
    EXPECT_TRUE(IsVerticalFace(QStringLiteral("@IPAGothic")));
    EXPECT_FALSE(IsVerticalFace(std::string("Arial")));
    // Unknown faces still give an installed family; the IPA files are found.
    EXPECT_FALSE(MapFaceName(QStringLiteral("No Such Face 123")).isEmpty());
    const QString file = FindFontFile(QStringLiteral("IPAMincho"));
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

TEST(CDCTextTest, JapaneseTextThroughTheMinchoFace)
{
    MemoryDc m(120, 40);
    CFont font;
    const LOGFONT lf = Font("ＭＳ 明朝", -24);
    font.CreateFontIndirect(&lf);
    m.dc.SelectObject(&font);
    EXPECT_EQ(QFontInfo(m.dc.GetQFont()).family(), QStringLiteral("IPAMincho"));
    EXPECT_EQ(m.dc.GetQFont().pixelSize(), 24);
    m.dc.SetBkMode(TRANSPARENT);
    const std::string text = cp932::FromUtf8("名刺印刷");
    const SIZE extent = m.dc.GetTextExtent(text);
    EXPECT_EQ(extent.cx, 96); // four full-width characters of 24
    ASSERT_TRUE(m.dc.TextOut(4, 4, text));
    const QRect ink = m.Inked();
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 4);
    EXPECT_LE(ink.right(), 4 + 96);
    EXPECT_GE(ink.top(), 4);
    TEXTMETRIC tm;
    ASSERT_TRUE(m.dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GE(tm.tmHeight, 24);
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
    char face[LF_FACESIZE];
    m.dc.GetTextFace(LF_FACESIZE, face);
    EXPECT_EQ(cp932::ToUtf8(face), "ＭＳ 明朝");
}

TEST(CDCTextTest, PositiveHeightIsTheCellAndMappingScalesIt)
{
    MemoryDc m(60, 60);
    CFont cell;
    const LOGFONT lf = Font("ＭＳ ゴシック", 30);
    cell.CreateFontIndirect(&lf);
    m.dc.SelectObject(&cell);
    TEXTMETRIC tm;
    m.dc.GetTextMetrics(&tm);
    EXPECT_NEAR(tm.tmHeight, 30, 1);
    // In 0.1 mm at 96 dpi, a -254 height is one inch of em.
    m.dc.SetMapMode(MM_LOMETRIC);
    CFont inch;
    const LOGFONT big = Font("ＭＳ ゴシック", -254);
    inch.CreateFontIndirect(&big);
    m.dc.SelectObject(&inch);
    EXPECT_EQ(m.dc.GetQFont().pixelSize(), 96);
}

TEST(CDCTextTest, EscapementTurnsTheLineAndAlignmentMovesIt)
{
    struct Case {
        LONG escapement;
        bool vertical;
    };
    for (const Case& c : {Case{0, false}, Case{900, true}}) {
        MemoryDc m(100, 100);
        CFont font;
        const LOGFONT lf = Font("ＭＳ ゴシック", -16, c.escapement);
        font.CreateFontIndirect(&lf);
        m.dc.SelectObject(&font);
        m.dc.SetBkMode(TRANSPARENT);
        m.dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        m.dc.TextOut(50, 50, std::string("HHHHHH"));
        const QRect ink = m.Inked();
        ASSERT_FALSE(ink.isEmpty());
        if (c.vertical) {
            EXPECT_GT(ink.height(), ink.width() * 2);
            EXPECT_LE(ink.bottom(), 51); // the line runs upwards from the point
            EXPECT_GE(ink.left(), 34);
        } else {
            EXPECT_GT(ink.width(), ink.height() * 2);
            EXPECT_GE(ink.left(), 50);
            EXPECT_LE(ink.bottom(), 51); // the baseline is on the point
        }
    }
    // TA_RIGHT | TA_UPDATECP draws left of the current position and moves it there.
    MemoryDc m(100, 30);
    m.dc.SetTextAlign(TA_RIGHT | TA_TOP | TA_UPDATECP);
    m.dc.MoveTo(90, 5);
    const SIZE extent = m.dc.GetTextExtent(std::string("abc"));
    m.dc.TextOut(0, 0, std::string("abc"));
    EXPECT_EQ(m.dc.GetCurrentPosition().x, 90 - extent.cx);
    EXPECT_LE(m.Inked().right(), 90);
}

TEST(CDCTextTest, OpaqueBackgroundFillsTheCell)
{
    MemoryDc m(60, 30);
    m.dc.SetBkMode(OPAQUE);
    m.dc.SetBkColor(kRed);
    m.dc.TextOut(2, 2, std::string("i"));
    const SIZE extent = m.dc.GetTextExtent(std::string("i"));
    EXPECT_EQ(m.At(2, 2), kRed);
    EXPECT_EQ(m.At(2 + extent.cx - 1, 2 + extent.cy - 1), kRed);
    EXPECT_EQ(m.At(2 + extent.cx + 1, 2), kWhite);
}

// Text above a few hundred pixels is drawn from outlines built at a bounded size: the same
// pixels as Qt's own text, and absurd sizes from damaged files paint quickly and without
// allocating glyph images of their size.
TEST(CDCTextTest, HugeFontsDrawAsOutlinesWithoutHugeAllocations)
{
    {
        MemoryDc m(400, 360);
        CFont font;
        const LOGFONT lf = Font("ＭＳ 明朝", -300);
        font.CreateFontIndirect(&lf);
        m.dc.SelectObject(&font);
        m.dc.SetBkMode(TRANSPARENT);
        m.dc.TextOut(0, 0, cp932::FromUtf8("あ"));
        QImage reference(m.Image().size(), QImage::Format_RGB32);
        reference.fill(Qt::white);
        QPainter p(&reference);
        p.setFont(m.dc.GetQFont());
        p.setPen(Qt::black);
        p.drawText(QPointF(0, QFontMetricsF(m.dc.GetQFont()).ascent()), QStringLiteral("あ"));
        p.end();
        int differing = 0, inked = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                differing +=
                    std::abs(qGray(m.Image().pixel(x, y)) - qGray(reference.pixel(x, y))) > 64;
                inked += qGray(reference.pixel(x, y)) < 128;
            }
        EXPECT_GT(inked, 5000);
        EXPECT_LT(differing, 50);
    }
    struct Case {
        const char* face;
        LONG height;
        int bits;
    };
    const Case cases[] = {
        {"ＭＳ 明朝", -16384, 32},
        {"ＭＳ 明朝", -2000000000, 32},
        {"ＭＳ ゴシック", 2000000000, 1},
        {"@ＭＳ ゴシック", -2000000000, 32},
    };
    for (const Case& c : cases) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateBitmap(48, 48, 1, WORD(c.bits), nullptr);
        dc.SelectObject(&bitmap);
        dc.PatBlt(0, 0, 48, 48, WHITENESS);
        CFont font;
        const LOGFONT lf = Font(c.face, c.height);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        const double em = dc.GetQFont().pixelSize();
        EXPECT_GE(em, 10000) << c.face;
        // The surface lies well inside the black square's body.
        dc.SetTextAlign(TA_BASELINE);
        const long before = PeakMegabytes();
        QElapsedTimer timer;
        timer.start();
        dc.TextOut(int(-em / 2), int(em * 0.35), cp932::FromUtf8("■"));
        // Milliseconds as outlines; a glyph that size made into pixels would not end in time.
        EXPECT_LT(timer.elapsed(), 20000) << c.face;
        EXPECT_LT(PeakMegabytes() - before, 200) << c.face;
        int dark = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                dark += qGray(bitmap.Image()->pixel(x, y)) < 128;
        EXPECT_EQ(dark, 48 * 48) << c.face << " " << c.height;
    }
}

TEST(CDCPrinterTest, PdfPrinterAt600Dpi)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(5, 10, 5, 10), QPageLayout::Millimeter);
    CDC dc;
    ASSERT_TRUE(dc.AttachPrinter(&printer));
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 600);
    // PDF sizes are whole points, so allow a few pixels (well under a millimetre).
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), 4961, 4);  // 210 mm
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALHEIGHT), 7016, 4); // 297 mm
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETX), 118, 4); // 5 mm
    EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETY), 236, 4); // 10 mm
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 4961 - 2 * 118, 8);
    EXPECT_NEAR(dc.GetDeviceCaps(VERTSIZE), 277, 1);
    EXPECT_TRUE(dc.GetDeviceCaps(RASTERCAPS) & RC_STRETCHDIB);
    // A page with a shape and text; the raster operations a printer lacks answer FALSE.
    ASSERT_GT(dc.StartDoc("test"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.SetMapMode(MM_LOMETRIC);
    dc.Rectangle(100, -100, 1000, -500);
    dc.TextOut(100, -600, cp932::FromUtf8("名刺"));
    EXPECT_FALSE(dc.PatBlt(0, 0, 100, -100, PATINVERT));
    EXPECT_TRUE(dc.PatBlt(0, 0, 100, -100, BLACKNESS));
    dc.EndPage();
    EXPECT_GT(dc.EndDoc(), 0);
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("out.pdf"))).size(), 500);
}

// Bold in a face without a bold form (IPA Gothic) is made from emboldened outlines with widened
// advances, alike on a bitmap and in a PDF's vector drawing: the strokes come out heavier than
// the regular ones and the text as much wider as the glyph metrics say.
TEST(CDCTextTest, BoldWithoutABoldFaceIsSynthesisedOnBitmapsAndInPdf)
{
    const std::string text = cp932::FromUtf8("名刺印刷");
    const auto draw = [&](CDC& dc, LONG weight) {
        CFont font;
        LOGFONT lf = Font("IPAGothic", -48);
        lf.lfWeight = weight;
        font.CreateFontIndirect(&lf);
        CFont* old = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        const SIZE extent = dc.GetTextExtent(text);
        dc.TextOut(10, 10, text);
        GLYPHMETRICS gm;
        const DWORD got = GetGlyphMetrics(dc, 0x96BC, &gm); // 名
        dc.SelectObject(old);
        EXPECT_NE(got, GDI_ERROR);
        return std::make_pair(extent.cx, int(gm.gmCellIncX));
    };
    // Bitmaps (the canvas and bitmap printing draw into images).
    MemoryDc regular(240, 80), bold(240, 80);
    const auto [regularWidth, regularCell] = draw(regular.dc, FW_NORMAL);
    const auto [boldWidth, boldCell] = draw(bold.dc, FW_BOLD);
    EXPECT_EQ(regularWidth, 4 * 48);
    EXPECT_EQ(boldWidth, 4 * 50); // a 24th of the em wider each
    EXPECT_EQ(boldCell, 50);
    EXPECT_EQ(regularCell, 48);
    const int regularInk = DarkPixels(regular.Image()), boldInk = DarkPixels(bold.Image());
    EXPECT_GT(boldInk, regularInk * 3 / 2) << regularInk << " " << boldInk;

    // The PDF, drawn as vector outlines and rasterised again.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir dir;
    int pdfInk[2] = {};
    for (int i = 0; i < 2; ++i) {
        const QImage page = PrintedPage(dir, QStringLiteral("bold%1").arg(i), QSizeF(240, 80), 96,
                                        [&](QPrinter& printer) {
                                            CDC dc;
                                            ASSERT_TRUE(dc.AttachPrinter(&printer));
                                            ASSERT_GT(dc.StartDoc("bold"), 0);
                                            ASSERT_GT(dc.StartPage(), 0);
                                            draw(dc, i ? FW_BOLD : FW_NORMAL);
                                            dc.EndPage();
                                            ASSERT_GT(dc.EndDoc(), 0);
                                        });
        ASSERT_FALSE(page.isNull());
        pdfInk[i] = DarkPixels(page);
        KeepPictureToLookAt(page, QStringLiteral("bold_pdf%1.png").arg(i));
        KeepPictureToLookAt((i ? bold : regular).Image(),
                            QStringLiteral("bold_bitmap%1.png").arg(i));
    }
    EXPECT_GT(pdfInk[1], pdfInk[0] * 3 / 2) << pdfInk[0] << " " << pdfInk[1];
    EXPECT_NEAR(pdfInk[0], regularInk, regularInk / 10);
    EXPECT_NEAR(pdfInk[1], boldInk, boldInk / 10);
}

// Text on a printer comes out as Qt draws the characters of the prepared font one by one: the
// same glyphs at the same places, faces that lack a character filled in by others, whatever
// the font sizes met before; an underlined font keeps its line.
TEST(CDCPrinterTest, TextComesOutAsQtDrawsTheCharacters)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const QString text = QString::fromUtf8("名刺 Ag〒100-0001 ①㈱ÅЖאב");
    QTemporaryDir dir;
    const auto rasterise = [&](const QString& name, const std::function<void(QPrinter&)>& draw) {
        return PrintedPage(dir, name, QSizeF(400, 160), 300, draw);
    };
    const LONG heights[] = {-40, -23, -40}; // the first font again, as it is kept
    std::vector<QFont> fonts;
    const QImage ours = rasterise(QStringLiteral("ours"), [&](QPrinter& printer) {
        CDC dc;
        ASSERT_TRUE(dc.AttachPrinter(&printer));
        ASSERT_GT(dc.StartDoc("text"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextAlign(TA_BASELINE);
        for (int i = 0; i < 3; ++i) {
            LOGFONT lf = Font("IPAGothic", heights[i]);
            lf.lfUnderline = i == 2;
            CFont font;
            font.CreateFontIndirect(&lf);
            CFont* old = dc.SelectObject(&font);
            dc.TextOutW(30, 100 + 180 * i, text);
            fonts.push_back(dc.GetQFont());
            dc.SelectObject(old);
        }
        dc.EndPage();
        ASSERT_GT(dc.EndDoc(), 0);
    });
    const QImage qts = rasterise(QStringLiteral("qt"), [&](QPrinter& printer) {
        QPainter painter(&printer);
        for (int i = 0; i < 3; ++i) {
            painter.setFont(fonts[std::size_t(i)]);
            const QFontMetricsF m(fonts[std::size_t(i)]);
            double x = 30;
            for (const QChar ch : text) {
                if (!ch.isSpace())
                    painter.drawText(QPointF(x, 100 + 180 * i), QString(ch));
                x += m.horizontalAdvance(ch);
            }
        }
    });
    ASSERT_FALSE(ours.isNull());
    ASSERT_EQ(ours.size(), qts.size());
    EXPECT_GT(DarkPixels(ours), 2000);
    EXPECT_TRUE(ours == qts) << "pixels differ";
}
