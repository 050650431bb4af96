// Edges on paper show nothing the canvas does not show. A picture with a transparent colour over
// a checkered background whose picture has transparent cells, printed directly, shows no darker
// line along its mask edges; a label printed in slices (the label's picture, its code, and a
// layer of what stands in front of the code) shows no lighter line where the slices of one label
// or of two labels side by side meet. Each card is printed through the command line and
// rasterised by poppler, MuPDF and Ghostscript at 150, 300 and 600 dpi.
#include "CanvasAndPaper.h"
#include "CodeParts.h"

#include "BarcodeReader.h"
#include "PdfRenderers.h"
#include "graphics/StorableClasses.h"
#include "model/CTxImageParts.h"
#include "model/PartAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

using namespace sheettest;

namespace {

constexpr int kDpis[] = {150, 300, 600};
constexpr QRgb kSeeThrough = qRgb(255, 0, 255);

// A picture of w x h pixels, transparent (kSeeThrough) where see is true, else of its colour.
QString WritePicture(const QString& folder, const QString& name, int w, int h,
                     const std::function<bool(int, int)>& see, QRgb colour)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, see(x, y) ? kSeeThrough : colour);
    const QString path = QDir(folder).filePath(name);
    EXPECT_TRUE(picture.save(path));
    return path;
}

void SeeThrough(PictureStyle& style)
{
    style.transparentSwitch = 1;
    style.transparent[0] = RGB(qRed(kSeeThrough), qGreen(kSeeThrough), qBlue(kSeeThrough));
    style.tolerance = 0;
}

QImage Grey(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// What a grey picture shows, leaving out a margin of 1.5 mm (the page's edge, and the label's
// outline on the canvas): how many of its pixels are light (paper, or about it), and its ink
// (the mean of 255 less the level, over 255).
struct Levels {
    int light = 0;
    double ink = 0;
};

Levels LevelsOf(const QImage& grey, int dpi)
{
    Levels l;
    const int m = int(dpi * 1.5 / 25.4);
    std::int64_t sum = 0, n = 0;
    for (int y = m; y < grey.height() - m; ++y)
        for (int x = m; x < grey.width() - m; ++x, ++n) {
            const int v = grey.constScanLine(y)[x];
            l.light += v >= 240;
            sum += 255 - v;
        }
    l.ink = n ? double(sum) / (255.0 * double(n)) : 0;
    return l;
}

// Pixels of paper darker (by more than 12 levels) than every pixel of the canvas around the same
// place (within 0.35 mm: the canvas puts a picture's pixels on whole pixels of its own, the
// renderers smooth them), leaving out the margin of LevelsOf.
int DarkerThanAround(const QImage& paper, const QImage& canvas, int dpi)
{
    const int m = int(dpi * 1.5 / 25.4), r = std::max(2, dpi / 150);
    const int w = std::min(paper.width(), canvas.width()),
              h = std::min(paper.height(), canvas.height());
    int n = 0;
    for (int y = m; y < h - m; ++y)
        for (int x = m; x < w - m; ++x) {
            int around = 255;
            for (int v = y - r; v <= y + r; ++v)
                for (int u = x - r; u <= x + r; ++u)
                    around = std::min(around, int(canvas.constScanLine(v)[u]));
            n += paper.constScanLine(y)[x] < around - 12;
        }
    return n;
}

// The files and pictures are kept for a developer to look at (tests/TestPictures.h).
void Keep(const QStringList& files)
{
    for (const QString& file : files)
        KeepFileToLookAt(file, QFileInfo(file).fileName());
}

void Keep(const QImage& picture, const QString& name)
{
    KeepPictureToLookAt(picture, name + QStringLiteral(".png"));
}

// The page of pdf as the renderer shows it at dpi; kept under the name stem.
QImage Rendered(ScopedTestFolders& folders, const pdfrenderers::Renderer& renderer,
                const QString& pdf, const QString& stem, int dpi)
{
    const QString name = QStringLiteral("%1-%2-%3").arg(stem).arg(renderer.name).arg(dpi);
    const QImage page = pdfrenderers::Render(renderer, pdf, dpi, folders.Path(name));
    Keep(page, name);
    return page;
}

} // namespace

// A checkered background of pale cells and see-through ones, and a picture of a white disc on a
// see-through field over it: printed directly, the pictures' hidden pixels leave no darker line
// along the edges of what shows, and what is see-through on the canvas is on paper.
TEST(PrintedEdges, MaskedPicturesPrintDirectlyWithoutLinesAtTheirEdges)
{
    if (const std::string missing = pdfrenderers::Missing(); !missing.empty())
        GTEST_FAIL() << "not installed: " << missing;
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const QString folder = folders.Path(QString());
    const QString card = folders.Path(QStringLiteral("masked.3zk"));
    {
        CQuorvi3Doc doc;
        SetFixedPaper(doc, 600, 400, {Block(1, 1, 600, 400)});
        CTxPage* page = doc.GetFrontPages()[0];
        auto* background = new CTxBackGround;
        background->SetArea(codeparts::Centred(600, 400));
        ASSERT_EQ(
            background->SetPictureFile(WritePicture(
                folder, QStringLiteral("checks.png"), 120, 80,
                [](int x, int y) { return (x / 10 + y / 10) % 2 == 1; }, qRgb(255, 225, 120))),
            1);
        background->SetFitMode(3);
        SeeThrough(background->GetPictureStyle());
        page->SetBackGround(background);
        auto* disc = new CTxImageParts;
        disc->SetRect(DRect{-170, -120, 170, 120});
        ASSERT_EQ(disc->LoadFile(WritePicture(
                      folder, QStringLiteral("disc.png"), 85, 60,
                      [](int x, int y) {
                          return (x - 42) * (x - 42) + (y - 30) * (y - 30) * 2 > 28 * 28;
                      },
                      qRgb(255, 255, 255))),
                  1);
        PictureStyle style = disc->GetPictureStyle();
        SeeThrough(style);
        disc->SetAttribute(kAttrPictureStyle, &style, 0);
        page->AddParts(disc);
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
        ASSERT_TRUE(doc.OnSaveDocument(card));
    }
    const QString pdf = folders.Path(QStringLiteral("masked.pdf"));
    canvasandpaper::PrintCard(card, pdf, true);
    Keep({card, pdf});
    for (const int dpi : kDpis) {
        const QImage shown = Grey(canvasandpaper::Canvas(card, dpi));
        Keep(shown, QStringLiteral("masked-canvas-%1").arg(dpi));
        const Levels canvas = LevelsOf(shown, dpi);
        ASSERT_GT(canvas.light, 0);
        for (const pdfrenderers::Renderer& renderer : pdfrenderers::All()) {
            SCOPED_TRACE(std::string(renderer.name) + " at " + std::to_string(dpi) + " dpi");
            const QImage page = Rendered(folders, renderer, pdf, QStringLiteral("masked"), dpi);
            ASSERT_FALSE(page.isNull());
            const Levels paper = LevelsOf(page, dpi);
            // Edges are smoothed, between the colours on either side: never darker than the
            // canvas around them. What is see-through shows the paper.
            EXPECT_EQ(DarkerThanAround(page, shown, dpi), 0);
            EXPECT_NEAR(paper.light, canvas.light, canvas.light / 10);
        }
    }
}

// Four labels that meet, each with a thick black border to its edge in front of a QR code:
// every label prints in slices, and where they meet the border is solid black in every
// renderer, as the canvas shows it; every code reads back.
TEST(PrintedEdges, SlicedLabelsPrintWithoutSeamsWhereTheirPicturesMeet)
{
    if (const std::string missing = pdfrenderers::Missing(); !missing.empty())
        GTEST_FAIL() << "not installed: " << missing;
    ScopedTestFolders folders;
    RegisterStorableClasses();
    constexpr double kW = 400, kH = 250, kBorder = 80; // the border half inside the label
    constexpr double kInset = kBorder / 2 + 5;
    const QString card = folders.Path(QStringLiteral("sliced.3zk"));
    std::set<std::string> expected;
    {
        CQuorvi3Doc doc;
        SetFixedPaper(doc, 2 * kW, 2 * kH, {Block(2, 2, kW, kH)});
        for (int n = 0; n < 4; ++n) {
            CTxPage* page = doc.GetFrontPages()[std::size_t(n)];
            const std::string data = "EDGE-" + std::to_string(n);
            auto* qr = new CTxBarcodeParts;
            qr->m_nSymbology = CTxBarcodeParts::kQr;
            qr->m_strData = data;
            qr->m_qr.version = 1;
            qr->m_qr.cellSize = 0.5; // cells of two pixels and more at 150 dpi
            const double side = qr->GetQrSize(nullptr).x + 10.0;
            qr->SetRect(codeparts::Centred(side, side));
            page->AddParts(qr);
            expected.insert("QR-Code:" + data);
            CTxFigParts* border =
                MakeFigure(CTxFigParts::kRect, codeparts::Centred(kW, kH), kBlack, kBlack);
            PaintStyle none;
            none.fillKind = 0;
            LineStyle pen;
            pen.kind = 1;
            pen.width = kBorder;
            pen.color = kBlack;
            border->SetAttribute(kAttrPaintStyle, &none, 0);
            border->SetAttribute(kAttrLineStyle, &pen, 0);
            page->AddParts(border);
        }
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
        ASSERT_TRUE(doc.OnSaveDocument(card));
    }
    const QString pdf = folders.Path(QStringLiteral("sliced.pdf"));
    canvasandpaper::PrintCard(card, pdf, false);
    Keep({card, pdf});
    for (const int dpi : kDpis) {
        const QImage shown = Grey(canvasandpaper::Canvas(card, dpi));
        Keep(shown, QStringLiteral("sliced-canvas-%1").arg(dpi));
        const Levels canvas = LevelsOf(shown, dpi);
        for (const pdfrenderers::Renderer& renderer : pdfrenderers::All()) {
            SCOPED_TRACE(std::string(renderer.name) + " at " + std::to_string(dpi) + " dpi");
            const QImage page = Rendered(folders, renderer, pdf, QStringLiteral("sliced"), dpi);
            ASSERT_FALSE(page.isNull());
            QPoint first;
            EXPECT_EQ(pdfrenderers::SeamPixels(page, page.rect(), &first), 0)
                << "first at " << first.x() << "," << first.y();
            // The border and the codes as the canvas has them (within their smoothed edges).
            EXPECT_NEAR(LevelsOf(page, dpi).ink, canvas.ink, 0.01);
            // Each label's code, inside its border.
            std::set<std::string> read;
            const double px = dpi / 254.0;
            for (int n = 0; n < 4; ++n) {
                const double left = (n % 2) * kW + kInset, top = (n / 2) * kH + kInset;
                const QRect inside(
                    QPoint(int(left * px), int(top * px)),
                    QPoint(int((left + kW - 2 * kInset) * px), int((top + kH - 2 * kInset) * px)));
                for (const auto& d : barcodereader::Decode(page.copy(inside)))
                    read.insert(d.type + ":" + d.data);
            }
            EXPECT_EQ(read, expected);
        }
    }
}
