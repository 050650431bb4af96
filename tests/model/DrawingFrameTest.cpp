// The drawing frame of the parts: XOR feedback that erases itself, the plain drawing forms, the
// block-effect rendering with its reduction, and the render cache.
#include "ShapeTestUtil.h"

#include "model/CTxBezierParts.h"
#include "model/CTxBlockEffectFrame.h"
#include "model/CTxFigParts.h"
#include "model/CTxGroupParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPolyParts.h"

#include "graphics/CMaskDib.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

using namespace shapetest;

namespace {

// The tests draw parts into in-memory images and check the pixels, the recorded feedback boxes,
// the sizes of cached renderings and a count of renderings made. MakePart supplies one part per
// number for the feedback tests, while the effect and cache tests start from the half-transparent
// figure of TransparentRect. Drawing such a figure leaves a rendering in its own cache, whose
// width RenderingWidth reads back. The render count and the print-job flag belong to
// CTxBlockEffectFrame as a whole, so the tests compare count differences and must switch the flag
// off again.
std::unique_ptr<CTxParts> MakePart(int which)
{
    switch (which) {
    case 0: {
        auto p = std::make_unique<CTxParts>();
        p->AddPoint(10, 10);
        p->AddPoint(60, 30);
        p->AddPoint(40, 80);
        return p;
    }
    case 1: {
        auto p = std::make_unique<CTxRectParts>(DRect{20, 20, 80, 60});
        p->SetAngle(30);
        return p;
    }
    case 2: {
        auto p = std::make_unique<CTxFigParts>();
        p->SetRect(DRect{20, 20, 90, 70});
        p->SetKind(CTxFigParts::kEllipse);
        return p;
    }
    case 3: {
        auto p = std::make_unique<CTxPolyParts>();
        p->AddPoint(20, 20);
        p->AddPoint(90, 30);
        p->AddPoint(50, 90);
        p->SetClosed(1);
        return p;
    }
    case 4: {
        auto p = std::make_unique<CTxBezierParts>();
        p->AddPoint(20, 20);
        p->AddPoint(90, 40);
        p->AddPoint(40, 90);
        return p;
    }
    // The second end is set by dragging handle 1, without an edit site, instead of by a second
    // AddPoint.
    case 5: {
        auto p = std::make_unique<CTxLineParts>();
        p->AddPoint(15, 15);
        p->DragHandle(nullptr, 1, 70, 50);
        return p;
    }
    // The feedback test reaches this case with 6. The display points are updated only after both
    // members are in the group.
    default: {
        auto g = std::make_unique<CTxGroupParts>();
        g->AddMember(new CTxRectParts(DRect{10, 10, 40, 40}));
        g->AddMember(new CTxRectParts(DRect{50, 30, 90, 80}));
        g->UpdateDisplayPoints();
        return g;
    }
    }
}

} // namespace

TEST(DrawingFrame, FeedbackDrawnTwiceLeavesTheWindowAsItWas)
{
    // The arguments are fixed inside each lambda, because XOR removes an outline only if the
    // second call draws exactly the same one.
    const std::function<void(CTxParts&, CTxEditSite&)> ops[] = {
        [](CTxParts& p, CTxEditSite& s) { p.DrawScaleFeedback(&s, 1.2, 0.8, 50, 50); },
        [](CTxParts& p, CTxEditSite& s) { p.DrawHandleFeedback(&s, 1, 7, -5); },
        [](CTxParts& p, CTxEditSite& s) { p.DrawRotateFeedback(&s, 20); },
    };
    // The upper bound has to match MakePart: 0 to 5 are its cases and 6 falls to the group. A
    // further case there is not tested until this bound grows.
    for (int which = 0; which <= 6; ++which) {
        for (std::size_t op = 0; op < std::size(ops); ++op) {
            // Window, site and part are new for each combination, so pixels left over by one
            // failure cannot spoil the next.
            ImageWindow window;
            // A background with colour, so that XOR has something to invert.
            for (int y = 0; y < 120; y += 2)
                for (int x = 0; x < 120; ++x)
                    window.image.setPixel(x, y, qRgb(x * 2, 90, 200 - y));
            // A deep copy, so it stays as it is while the window's image is drawn on.
            const QImage before = window.image.copy();
            CTxEditSite site(&window);
            auto part = MakePart(which);
            ops[op](*part, site);
            // Without this check an operation that draws nothing would pass the comparison below.
            EXPECT_NE(window.image, before) << "part " << which << " op " << op;
            ops[op](*part, site);
            EXPECT_EQ(window.image, before) << "part " << which << " op " << op;
        }
    }
}

TEST(DrawingFrame, FeedbackRecordsTheBoxOfWhatItDrew)
{
    ImageWindow window;
    CTxEditSite site(&window);
    CTxRectParts rect(DRect{20, 20, 60, 40});
    rect.DrawHandleFeedback(&site, 4, 10, 20); // bottom-right corner
    // The corner (60,40) moved by (10,20) gives (70,60); the opposite corner stays.
    EXPECT_EQ(rect.GetLastFeedbackBox(), (DRect{20, 20, 70, 60}));
    rect.DrawScaleFeedback(&site, 2.0, 3.0, 20, 20); // the smaller factor on both axes
    // The factor 2 applies to both axes about (20,20): the width 40 becomes 80 and the height 20
    // becomes 40. The sizes are those of the original rectangle, so the handle feedback before has
    // not changed the part.
    EXPECT_EQ(rect.GetLastFeedbackBox(), (DRect{20, 20, 100, 60}));

    // Without a window nothing is drawn, and a part without points draws no creation outline.
    CTxRectParts lonely(DRect{0, 0, 10, 10});
    CTxEditSite noWindow;
    // There is nothing to compare here; the call only has to return.
    lonely.DrawRotateFeedback(&noWindow, 10);
    CTxParts empty;
    QImage image(10, 10, QImage::Format_RGB32);
    CDC dc;
    dc.AttachImage(&image);
    EXPECT_EQ(empty.DrawCreationOutline(&dc, nullptr), 0);
}

TEST(DrawingFrame, RectanglePlaceholderShowsItsRoof)
{
    CTxRectParts rect(DRect{10, 10, 90, 70});
    const QImage image = Render(rect, 100, 100);
    // Box outline and the roof mark from the bottom-left corner to the top middle.
    EXPECT_EQ(At(image, 10, 40), kBlack);
    EXPECT_EQ(At(image, 50, 10), kBlack);
    // x = 30 is halfway from 10 to 50 and y = 40 halfway from 70 to 10. The two points above lie
    // on the box outline, so only this one proves the roof.
    EXPECT_EQ(At(image, 30, 40), kBlack); // on the roof line (10,70)-(50,10)
}

TEST(DrawingFrame, ReductionKeepsScreenRenderingsSmall)
{
    // One factor k divides both sides. On the screen 2000 x 1000 would still be 1000 x 500 at 2,
    // too large for 640 x 480, and fits at 4. The short side shrinks along with the long one: 16
    // becomes 8 in the fifth case and 4 in the last.
    const struct {
        bool printer;
        int w, h;
        int k, rw, rh;
    } cases[] = {
        {false, 2000, 1000, 4, 500, 250},  // on the screen at most 640 x 480
        {true, 2000, 1000, 1, 2000, 1000}, // printed at full size
        {false, 640, 480, 1, 640, 480},    // ...
        {true, 5000, 4000, 2, 2500, 2000}, // within 32 MB
        {true, 86400, 16, 2, 43200, 8},    // no side longer than a bitmap's
        {true, 16, 200000, 4, 4, 50000},   // ...
    };
    for (const auto& c : cases) {
        // Copies, because ComputeReduction overwrites both sizes with the reduced ones while
        // returning the factor.
        int w = c.w, h = c.h;
        EXPECT_EQ(CTxBlockEffectFrame::ComputeReduction(c.printer, w, h), c.k);
        EXPECT_EQ(w, c.rw);
        EXPECT_EQ(h, c.rh);
    }
}

namespace {

// A transparent figure whose outline area (with the frame's 5-unit margin) is (0,0)-(200,100).
std::unique_ptr<CTxFigParts> TransparentRect()
{
    auto fig = std::make_unique<CTxFigParts>();
    fig->SetRect(DRect{5, 5, 195, 95});
    fig->SetKind(CTxFigParts::kRect);
    LineStyle none = Line(0, kRed, 0);
    PaintStyle red = Solid(kRed);
    fig->SetAttribute(kAttrLineStyle, &none, 0);
    fig->SetAttribute(kAttrPaintStyle, &red, 0);
    BlockEffectStyle effect;
    // 50 mixes figure and background in equal parts; the colours expected in the tests below
    // follow from this.
    effect.transparency = 50;
    fig->SetAttribute(kAttrBlockEffect, &effect, 0);
    return fig;
}

int RenderingWidth(CTxParts& part)
{
    // -1 stands for a cache without a rendering or without an image, so it can't be mistaken for a
    // width.
    CMaskDib* r = part.GetRenderCache().GetRendering();
    if (!r || !r->GetImage())
        return -1;
    BITMAPINFOHEADER h;
    // The image bytes begin with the bitmap header. Copying it out avoids relying on the alignment
    // of the byte buffer.
    std::memcpy(&h, r->GetImage()->GetBytes(), sizeof h);
    return h.biWidth;
}

} // namespace

TEST(DrawingFrame, LargeEffectIsReducedOnScreenAndFullSizeWhenPrinted)
{
    auto fig = TransparentRect();
    // 10 device pixels a unit: 2000 x 1000 device pixels, of which the image shows a corner.
    QImage screen = Render(*fig, 300, 200, 10);
    // 200 units at 10 pixels each are 2000 pixels, reduced by 4 to 500.
    EXPECT_EQ(RenderingWidth(*fig), 500);
    // Blended red over white at half transparency, also inside the enlarged area.
    const COLORREF c = At(screen, 150, 150);
    EXPECT_EQ(GetRValue(c), 255);
    // Half of green 0 and half of 255 is 127.5, hence the tolerance; red is 255 in both colours.
    EXPECT_NEAR(GetGValue(c), 128, 2);

    // The 500-pixel rendering left by the screen drawing must not serve the printer, so the cache
    // has to be renewed at full size.
    Render(*fig, 300, 200, 10, nullptr, true);
    EXPECT_EQ(RenderingWidth(*fig), 2000);
}

TEST(DrawingFrame, CacheIsReusedWhenOnlyMovedAndRenewedOnChanges)
{
    auto fig = TransparentRect();
    fig->Scale(nullptr, 0.25, 0.25, 0, 0);
    // The counter runs on across tests, so only its growth from here counts.
    long renders = CTxBlockEffectFrame::RenderCount();
    Render(*fig, 80, 60);
    EXPECT_EQ(CTxBlockEffectFrame::RenderCount(), renders + 1);

    // Only the position changes, and the cached rendering has to fit at the new place too.
    fig->Offset(30, 40);
    Render(*fig, 80, 60);
    EXPECT_EQ(CTxBlockEffectFrame::RenderCount(), renders + 1);

    // The changes add up on the same figure, each starting from the cache that the drawing before
    // it has filled.
    const std::function<void(CTxFigParts&)> changes[] = {
        [](CTxFigParts& f) { f.SetAngle(10); },
        [](CTxFigParts& f) { f.Flip(nullptr, 1); },
        [](CTxFigParts& f) {
            PaintStyle blue = Solid(kBlue);
            f.SetAttribute(kAttrPaintStyle, &blue, 0);
        },
        [](CTxFigParts& f) { f.Scale(nullptr, 1.5, 1.0, 0, 0); },
    };
    for (const auto& change : changes) {
        renders = CTxBlockEffectFrame::RenderCount();
        change(*fig);
        Render(*fig, 80, 60);
        // No growth would mean that a stale rendering was shown, and more than one that it was
        // made repeatedly for one drawing.
        EXPECT_EQ(CTxBlockEffectFrame::RenderCount(), renders + 1);
    }
}

TEST(DrawingFrame, ScreenDrawingDuringAPrintJobKeepsTheCache)
{
    auto fig = TransparentRect();
    fig->Scale(nullptr, 0.25, 0.25, 0, 0);
    Render(*fig, 80, 60);
    CMaskDib* cached = fig->GetRenderCache().GetRendering();
    ASSERT_NE(cached, nullptr);
    // Turning the figure makes the cached rendering outdated, so the next drawing can't simply use
    // it.
    fig->SetAngle(5);
    CTxBlockEffectFrame::SetPrintJobRunning(true);
    const QImage drawn = Render(*fig, 80, 60);
    // Switched off before the checks, since the flag would otherwise affect the drawings of later
    // tests.
    CTxBlockEffectFrame::SetPrintJobRunning(false);
    // The same pointer shows that the outdated rendering was neither replaced nor dropped, while
    // the pixel count below shows that the figure was drawn all the same.
    EXPECT_EQ(fig->GetRenderCache().GetRendering(), cached);
    EXPECT_GT(CountNot(drawn, kWhite), 100);

    fig->GetRenderCache().DeleteAll();
    EXPECT_TRUE(fig->GetRenderCache().IsEmpty());
}

TEST(DrawingFrame, TransparencyBlendsWithWhatIsBelow)
{
    auto fig = TransparentRect();
    fig->Scale(nullptr, 0.25, 0.25, 0, 0);
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    CDC dc;
    dc.AttachImage(&image);
    fig->Draw(&dc, nullptr);
    dc.DeleteDC();
    const COLORREF c = At(image, 20, 12);
    // Red 255 and blue 255 each count half, about 127.5. The point lies inside the figure, which
    // after scaling spans 1.25 to 48.75 across and 1.25 to 23.75 down.
    EXPECT_NEAR(GetRValue(c), 127, 2);
    EXPECT_EQ(GetGValue(c), 0);
    EXPECT_NEAR(GetBValue(c), 128, 2);
    // Outside the figure the background keeps its exact colour.
    EXPECT_EQ(At(image, 55, 35), RGB(0, 0, 255));
}

TEST(DrawingFrame, PrinterTargetIsComposedWithoutReadingItBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("effect.pdf"));
    {
        // The printer is declared before the DC that draws on it and so is destroyed after it.
        // Both are gone at the end of this block, before the file size is read.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(300);
        CDC dc;
        ASSERT_TRUE(dc.AttachPrinter(&printer));
        dc.StartDoc("effect");
        dc.StartPage();
        auto fig = TransparentRect();
        fig->Scale(nullptr, 0.25, 0.25, 0, 0);
        fig->Draw(&dc, nullptr);
        // Rendered at the printer's full size and kept.
        EXPECT_EQ(RenderingWidth(*fig), 58);
        dc.EndPage();
        dc.EndDoc();
    }
    EXPECT_GT(QFileInfo(path).size(), 0);
}
