// Sheet drawing: a 10-label sheet of a card with a gradient background, a picture and 20 figure
// parts, drawn on the screen at 100 % and printed through bands at 400 dpi.
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "model/CTxBackGround.h"
#include "model/CTxFigParts.h"
#include "model/CTxImageParts.h"
#include "model/CTxPage.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds one card document and times drawing its whole sheet into a QImage, in screen mode and in
// printing mode. The constructor does the untimed work in order: the paper, the pages built from
// it, the parts on the first front page, then the view over the finished document. Draw sets up a
// new device context for each pass and hands the sheet to a CSheetRenderer, so passes share the
// document, the view and the image.
struct Card {
    Card()
    {
        CPaperInfo& paper = doc.GetPaper();
        paper.m_nUnit = 2;
        paper.m_dWidth = 2100;
        paper.m_dHeight = 2970;
        paper.SetLayoutKind(kPaperLayoutFixed);
        CPaperFixedBlock block;
        block.m_dWidth = 910;
        block.m_dHeight = 550;
        // Left and top edges in tenths of a millimetre, 2 x 5 = 10 labels that touch without gaps:
        // 140 + 910 = 1050, and 1050 + 910 = 1960 leaves 140 of the 2100 on the right. Downwards,
        // 2310 + 550 = 2860 leaves 110.
        block.m_HorzPos = {140, 1050};
        block.m_VertPos = {110, 660, 1210, 1760, 2310};
        paper.m_Front.m_Blocks = {block};
        doc.m_bPagePerBlock = 1;
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
        doc.RebuildPages(FALSE);
        CTxPage* page = doc.GetFrontPages()[0];

        auto* bg = new CTxBackGround;
        // Parts are placed from the centre of the card, so half of 910 x 550 lies on each side of
        // zero.
        bg->SetArea(DRect{-455, -275, 455, 275});
        PaintStyle& paint = bg->GetPaintStyle();
        paint.fillKind = 3;
        paint.stopColor[0] = RGB(255, 240, 200);
        paint.stopColor[1] = RGB(120, 180, 255);
        page->SetBackGround(bg);

        QImage picture(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 255 / 320, y * 255 / 240, 128));
        // The picture goes through a file because the image part loads from a path.
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        picture.save(path);
        auto* image = new CTxImageParts;
        image->SetRect(DRect{100, -250, 430, 0});
        image->LoadFile(path);
        page->AddParts(image);

        for (int i = 0; i < 20; ++i) {
            auto* fig = new CTxFigParts;
            // Five columns and four rows; i / 5 is meant as an integer division. Figure 19 starts
            // at x = -30, y = 120, and the rightmost edge is 60, clear of the picture that begins
            // at 100.
            const double x = -430 + (i % 5) * 100, y = -240 + (i / 5) * 120;
            fig->SetRect(DRect{x, y, x + 90, y + 100});
            fig->SetKind(i % 4 == 0 ? CTxFigParts::kEllipse : CTxFigParts::kRect);
            PaintStyle fill;
            fill.fillKind = 1;
            // The channels stay within a byte: red reaches 200 and blue falls to 48 at i = 19.
            fill.color = RGB(40 * (i % 6), 120, 200 - 8 * i);
            LineStyle line;
            line.kind = 1;
            line.width = 3;
            line.color = RGB(0, 0, 0);
            fig->SetAttribute(kAttrPaintStyle, &fill, 0);
            fig->SetAttribute(kAttrLineStyle, &line, 0);
            page->AddParts(fig);
        }
        view = std::make_unique<CQuorvi3View>(&doc);
        view->OnInitialUpdate();
        view->SetSheetMode(1);
    }
    // The sheet at `dpi` (100 % zoom on a screen of that resolution, or a printer).
    void Draw(QImage& image, int dpi, bool printing)
    {
        CDC dc;
        dc.AttachImage(&image, dpi);
        dc.m_bPrinting = printing;
        dc.SetMapMode(MM_ANISOTROPIC);
        // 254 units of a tenth of a millimetre make one inch, which is dpi pixels. With the origin
        // in the middle of the image, the sheet is drawn around its centre.
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(dpi, dpi);
        dc.SetViewportOrg(image.width() / 2, image.height() / 2);
        if (!printing)
            view->DrawPaper(&dc, 1);
        CSheetRenderer(doc, view->GetSheetRenderOptions(&dc)).DrawSheet(&dc);
    }
    // Members are destroyed in reverse order: the view goes before the document it points to, and
    // the directory with the picture goes last.
    QTemporaryDir dir;
    CQuorvi3Doc doc;
    std::unique_ptr<CQuorvi3View> view;
};

void BM_SheetOnScreenAt100(benchmark::State& state)
{
    Card card;
    QImage image(794, 1123, QImage::Format_RGB32); // A4 at 96 dpi
    for (auto _ : state) {
        image.fill(Qt::white);
        card.Draw(image, 96, false);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Ten labels per sheet, so the rate is in cards rather than sheets.
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_SheetOnScreenAt100)->Unit(benchmark::kMillisecond);

void BM_SheetPrintedInBandsAt400(benchmark::State& state)
{
    Card card;
    // About 62 MB at four bytes a pixel, so it is allocated once, outside the timed loop; filling
    // it is timed.
    QImage image(3307, 4677, QImage::Format_RGB32); // A4 at 400 dpi
    for (auto _ : state) {
        image.fill(Qt::white);
        card.Draw(image, 400, true);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_SheetPrintedInBandsAt400)->Unit(benchmark::kMillisecond);

} // namespace
