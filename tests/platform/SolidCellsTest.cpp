// A code's cells printed into a PDF file fill solid where they touch, on every way a printer
// takes them: with a job's printed pictures (the cells joined into the page), on a printer
// without them (a print queue's) and in a job printed in grey. Rasterised by poppler, MuPDF and
// Ghostscript at 150, 300 and 600 dpi, no lighter line shows inside black, and every cell is
// where it was drawn.
#include "DcTestSupport.h"
#include "PdfRenderers.h"
#include "platform/CDC.h"
#include "platform/CPrintedPictures.h"
#include "platform/PdfJoin.h"

#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kDpi = 600; // the printer's
constexpr int kCells = 29;
// Cells of 0.5 mm on the printer, a whole number of its pixels each (11 or 12, as a code
// rounds them), the code's corner away from the page's pixels at lower resolutions.
constexpr double kPitch = 0.5 / 25.4 * kDpi;
constexpr int kLeft = 61, kTop = 83;

int Edge(int i, int origin)
{
    return origin + int(std::lround(i * kPitch));
}

// Dark cells as a code has them: the three finder squares and random runs elsewhere.
std::vector<std::vector<bool>> Pattern()
{
    std::vector<std::vector<bool>> dark(kCells, std::vector<bool>(kCells));
    QRandomGenerator random(78);
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x)
            dark[y][x] = random.bounded(2) == 1;
    const auto finder = [&](int left, int top) {
        for (int y = -1; y < 8; ++y)
            for (int x = -1; x < 8; ++x) {
                const int cx = left + x, cy = top + y;
                if (cx < 0 || cy < 0 || cx >= kCells || cy >= kCells)
                    continue;
                const int ring = std::max(std::abs(2 * x - 6), std::abs(2 * y - 6)) / 2;
                dark[cy][cx] = ring != 2 && ring != 4;
            }
    };
    finder(0, 0);
    finder(kCells - 7, 0);
    finder(0, kCells - 7);
    return dark;
}

// The dark runs of each row, as a code draws them.
std::vector<RECT> Runs(const std::vector<std::vector<bool>>& dark)
{
    std::vector<RECT> runs;
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells;) {
            if (!dark[y][x]) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < kCells && dark[y][end])
                ++end;
            runs.push_back(
                RECT{Edge(x, kLeft), Edge(y, kTop), Edge(end, kLeft), Edge(y + 1, kTop)});
            x = end;
        }
    return runs;
}

// The cells printed into name.pdf of dir the given way; the file's path.
QString PrintCells(const QTemporaryDir& dir, const QString& name, bool pictures,
                   QPrinter::ColorMode mode)
{
    const QString file = dir.filePath(name + QStringLiteral(".pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(kDpi);
    printer.setPageSize(QPageSize(QSizeF(72, 72), QPageSize::Point));
    printer.setFullPage(true);
    printer.setColorMode(mode);
    std::unique_ptr<CPrintedPictures> printed;
    if (pictures)
        printed = std::make_unique<CPrintedPictures>(dir.filePath(name + QStringLiteral(".pic")));
    CDC dc;
    EXPECT_TRUE(dc.AttachPrinter(&printer));
    EXPECT_GT(dc.StartDoc("cells"), 0);
    EXPECT_GT(dc.StartPage(), 0);
    dc.SetPrintedPictures(printed.get());
    dc.FillSolidRects(Runs(Pattern()), kBlack);
    dc.SetPrintedPictures(nullptr);
    dc.EndPage();
    EXPECT_GT(dc.EndDoc(), 0);
    if (printed) {
        EXPECT_EQ(printed->Count(), mode == QPrinter::Color ? 1 : 0);
        CPdfJoiner joiner;
        QString why;
        EXPECT_TRUE(joiner.Add(file, printed.get(), &why)) << why.toStdString();
        EXPECT_TRUE(joiner.Write(file, &why)) << why.toStdString();
    }
    return file;
}

} // namespace

TEST(SolidCells, CellsPrintSolidWhereTheyTouchOnEveryPrinterPath)
{
    if (const std::string missing = pdfrenderers::Missing(); !missing.empty())
        GTEST_FAIL() << "not installed: " << missing;
    QTemporaryDir dir;
    const auto dark = Pattern();
    struct Way {
        const char* name;
        bool pictures;
        QPrinter::ColorMode mode;
    };
    for (const Way& way : {Way{"with printed pictures", true, QPrinter::Color},
                           Way{"on a print queue", false, QPrinter::Color},
                           Way{"in grey", true, QPrinter::GrayScale}}) {
        SCOPED_TRACE(way.name);
        const QString pdf = PrintCells(
            dir, QString::fromLatin1(way.name).replace(QLatin1Char(' '), QLatin1Char('-')),
            way.pictures, way.mode);
        for (const pdfrenderers::Renderer& renderer : pdfrenderers::All())
            for (const int dpi : {150, 300, 600}) {
                SCOPED_TRACE(std::string(renderer.name) + " at " + std::to_string(dpi) + " dpi");
                const QImage page = pdfrenderers::Render(
                    renderer, pdf, dpi, pdf + QStringLiteral("-%1-%2").arg(renderer.name).arg(dpi));
                ASSERT_FALSE(page.isNull());
                QPoint first;
                EXPECT_EQ(pdfrenderers::SeamPixels(page, page.rect(), &first), 0)
                    << "first at " << first.x() << "," << first.y();
                // The middle of every cell as drawn.
                const double scale = double(dpi) / kDpi;
                int wrong = 0;
                for (int y = 0; y < kCells; ++y)
                    for (int x = 0; x < kCells; ++x) {
                        const int px = int((Edge(x, kLeft) + Edge(x + 1, kLeft)) / 2.0 * scale);
                        const int py = int((Edge(y, kTop) + Edge(y + 1, kTop)) / 2.0 * scale);
                        const int grey = page.constScanLine(py)[px];
                        wrong += dark[y][x] ? grey > 64 : grey < 192;
                    }
                EXPECT_EQ(wrong, 0);
            }
    }
}
