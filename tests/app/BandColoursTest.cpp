// Labels printed through bands keep their colours: a thin pure-blue line and small red text come
// out of a PDF in the colours the canvas shows, printed on one thread and on several.
#include "CSheetRenderer.h"
#include "MergedJobSupport.h"
#include "SheetTestSupport.h"

#include "TestFolders.h"
#include "carddata/CTxFrameParts.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace sheettest;

namespace {

// The pixel of the area (design units) that scores best, and its colour.
QRgb BestPixel(const QImage& image, double unitsToPixels, const QRectF& area,
               const std::function<int(QRgb)>& score)
{
    QRgb best = qRgb(255, 255, 255);
    int bestScore = score(best);
    const QRect pixels(
        QPoint(int(area.left() * unitsToPixels), int(area.top() * unitsToPixels)),
        QPoint(int(area.right() * unitsToPixels), int(area.bottom() * unitsToPixels)));
    for (int y = std::max(0, pixels.top()); y <= std::min(image.height() - 1, pixels.bottom()); ++y)
        for (int x = std::max(0, pixels.left()); x <= std::min(image.width() - 1, pixels.right());
             ++x) {
            const QRgb c = image.pixel(x, y);
            if (score(c) > bestScore) {
                bestScore = score(c);
                best = c;
            }
        }
    return best;
}

int Blueness(QRgb c)
{
    return qBlue(c) - std::max(qRed(c), qGreen(c));
}

int Redness(QRgb c)
{
    return qRed(c) - std::max(qGreen(c), qBlue(c));
}

void ExpectNear(QRgb got, QRgb want, int tolerance, const char* what)
{
    EXPECT_LE(std::abs(qRed(got) - qRed(want)), tolerance) << what << " red " << qRed(got);
    EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), tolerance) << what << " green " << qGreen(got);
    EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), tolerance) << what << " blue " << qBlue(got);
}

// How far the colour is from grey towards the colour it should be: a PDF viewer enlarging the
// 300-dpi band softens a hairline's edges with white, but keeps its colour.
void ExpectColour(QRgb got, QRgb want, const std::function<int(QRgb)>& towards, const char* what)
{
    EXPECT_LE(std::abs(towards(got) - towards(want)), 48)
        << what << " " << qRed(got) << "," << qGreen(got) << "," << qBlue(got);
}

} // namespace

TEST(BandColours, ThinBlueLineAndSmallRedTextKeepTheirColours)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        << "pdftoppm (poppler-utils) is needed";
    // Ten labels of 40 x 20 mm, each with a hairline (one printer dot) and 6-point red text.
    MergedJob job(10, 0);
    CTxPage* page = job.Front();
    Line(page, DPoint{-180, -40}, DPoint{180, -40}, 0, RGB(0, 0, 255));
    auto* text = new CTxFrameParts(DRect{-180, 0, 180, 60});
    text->m_strOwnText = cp932::FromQString(QStringLiteral("赤い文字 red text"));
    text->m_style.sizeMode = FrameTextStyle::kSetSize;
    text->m_style.fontSize = 60;
    text->m_style.fill.color = RGB(255, 0, 0);
    page->AddParts(text);

    // The canvas: the label as the view draws it (design units to pixels as printed below).
    const double scale = 600.0 / 254.0;
    SheetImage canvas(1000, 1200, scale, 600, false);
    job.view->SetSheetMode(1);
    CSheetRenderer(job.doc, job.view->GetSheetRenderOptions(&canvas.dc)).DrawSheet(&canvas.dc);
    // The first label's cell: (100, 50) from the sheet's corner, 400 x 200.
    const QRectF lineArea(100 + 200 - 150, 50 + 100 - 55, 300, 30);
    const QRectF textArea(100 + 200 - 180, 50 + 100, 360, 60);
    const QRgb canvasLine = BestPixel(canvas.image, scale, lineArea, Blueness);
    const QRgb canvasText = BestPixel(canvas.image, scale, textArea, Redness);
    ExpectNear(canvasLine, qRgb(0, 0, 255), 8, "canvas line");
    ExpectNear(canvasText, qRgb(255, 0, 0), 8, "canvas text");

    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        CPrintInfo info;
        CQuorvi3View::SetPrintThreads(threads);
        const QString pdf = job.Pdf(QStringLiteral("colours%1").arg(threads));
        // Bands at 300 dpi on a 600-dpi printer, the page read back at 600 dpi.
        const int ok = pdfprint::PrintToPdf(*job.view, job.doc, pdf, 600, info);
        CQuorvi3View::SetPrintThreads(0);
        ASSERT_EQ(ok, 1) << info.m_strError.toStdString();
        const QImage printed = pdfprint::Rasterise(pdf, 600, pdf + QStringLiteral("-page"));
        ASSERT_FALSE(printed.isNull());
        ExpectColour(BestPixel(printed, scale, lineArea, Blueness), canvasLine, Blueness,
                     "printed line");
        ExpectColour(BestPixel(printed, scale, textArea, Redness), canvasText, Redness,
                     "printed text");
    }
}
