// Edges on paper show nothing the canvas does not show: a label printed in slices (the label's
// picture, its code, and a layer of what stands in front of the code) shows no lighter line where
// the slices of one label or of two labels side by side meet. Each card is printed through the
// command line and rasterised by poppler, MuPDF and Ghostscript at 150, 300 and 600 dpi.
#include "CanvasAndPaper.h"
#include "CodeParts.h"

#include "BarcodeReader.h"
#include "PdfRenderers.h"
#include "graphics/StorableClasses.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

using namespace sheettest;

namespace {

constexpr int kDpis[] = {150, 300, 600};

QImage Grey(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// What a grey picture shows, leaving out a margin of 1.5 mm (the page's edge, and the label's
// outline on the canvas): its ink (the mean of 255 less the level, over 255).
struct Levels {
    double ink = 0;
};

Levels LevelsOf(const QImage& grey, int dpi)
{
    Levels l;
    const int m = int(dpi * 1.5 / 25.4);
    std::int64_t sum = 0, n = 0;
    for (int y = m; y < grey.height() - m; ++y)
        for (int x = m; x < grey.width() - m; ++x, ++n)
            sum += 255 - grey.constScanLine(y)[x];
    l.ink = n ? double(sum) / (255.0 * double(n)) : 0;
    return l;
}

// With QUORVI_SHOTS set to a folder, the files and pictures are kept there.
void Keep(const QStringList& files)
{
    if (const char* shots = std::getenv("QUORVI_SHOTS"))
        for (const QString& file : files) {
            const QString kept =
                QString::fromLocal8Bit(shots) + QLatin1Char('/') + QFileInfo(file).fileName();
            QFile::remove(kept);
            QFile::copy(file, kept);
        }
}

void Keep(const QImage& picture, const QString& name)
{
    if (const char* shots = std::getenv("QUORVI_SHOTS"))
        picture.save(QString::fromLocal8Bit(shots) + QLatin1Char('/') + name +
                     QStringLiteral(".png"));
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
