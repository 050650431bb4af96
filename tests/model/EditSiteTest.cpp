// The default edit site: constraints, handle geometry, conversions, invalidation and handles.
#include "PartsTestUtil.h"

#include "model/CCanvasWindow.h"
#include "model/CTxEditSite.h"
#include "model/CTxPage.h"

#include "platform/CDC.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

using namespace partstest;

namespace {

// A window whose device pixels are design units times `scale`, drawing into an image.
class FakeWindow : public CCanvasWindow {
public:
    // Must not be 0, because DPtoLP divides by it.
    int scale = 1;
    QImage image{64, 64, QImage::Format_RGB32};
    std::vector<RECT> invalidRects;
    QRegion invalidRegion;

    // A new QImage has undefined pixels; the drawing tests rely on a white start.
    FakeWindow() { image.fill(Qt::white); }
    void LPtoDP(POINT* pts, int n) override
    {
        for (int i = 0; i < n; ++i)
            pts[i] = {pts[i].x * scale, pts[i].y * scale};
    }
    void DPtoLP(POINT* pts, int n) override
    {
        // Integer division drops the fraction towards zero: at scale 2, 5 becomes 2 and -3 becomes
        // -1.
        for (int i = 0; i < n; ++i)
            pts[i] = {pts[i].x / scale, pts[i].y / scale};
    }
    std::unique_ptr<CDC> GetClientDC(bool) override
    {
        auto dc = std::make_unique<CDC>();
        // The DC draws straight into the window's image, so the window has to outlive it.
        dc->AttachImage(&image);
        return dc;
    }
    void InvalidateRect(const RECT* r, bool) override
    {
        // A null rectangle is recorded as four times -1, so a test can tell it from a real one.
        invalidRects.push_back(r ? *r : RECT{-1, -1, -1, -1});
    }
    // Regions add up over all calls and are not cleared in between.
    void InvalidateRegion(const QRegion& region, bool) override { invalidRegion += region; }
    CCanvasWindow* SetCapture() override { return nullptr; }
    void ReleaseCapture() override { }
};

// A site whose conversion halves (device = design / 2), giving fractional device values.
class HalvingSite : public CTxEditSite {
public:
    using CTxEditSite::CTxEditSite;
    // Odd design values end in .5 here, which the integer conversion of FakeWindow can't produce.
    void LPtoDP(DPoint& p) override { p = DPoint{p.x / 2, p.y / 2}; }
};

} // namespace

TEST(EditSite, ConstraintsKeepThingsOnTheDefaultPaper)
{
    CTxEditSite site;
    DPoint p{5000, -5000};
    site.ConstrainPoint(p);
    // The default paper reaches from -4000 to 4000 on both axes.
    EXPECT_EQ(p, (DPoint{4000, -4000}));

    // The offset is cut to what is left up to the paper edge: a right side at 3990 can move by 10
    // of the wanted 50. The last row stays inside and keeps its offset.
    const struct {
        DRect rect;
        DPoint offset, want;
    } moves[] = {
        {{3900, 0, 3990, 10}, {50, 0}, {10, 0}},
        {{-3990, -3990, -3900, -3900}, {-50, -50}, {-10, -10}},
        {{0, 3950, 10, 3990}, {0, 100}, {0, 10}},
        {{0, 0, 10, 10}, {30, -40}, {30, -40}},
    };
    for (const auto& m : moves) {
        // ConstrainMove changes the offset in place, so the table entry is copied.
        DPoint off = m.offset;
        site.ConstrainMove(off, m.rect);
        EXPECT_EQ(off, m.want) << m.rect.left << "," << m.rect.top;
    }

    // Edges of a resize stop at the paper edge; the others keep their deltas.
    DRect deltas{100, 20, 100, 0};
    site.ConstrainResize(deltas, DRect{-3950, -100, 3980, 100});
    // Deltas count outwards on each side: the left edge at -3950 has 50 left to -4000, and the
    // right edge at 3980 has 20 left to 4000. The top keeps its 20.
    EXPECT_EQ(deltas, (DRect{50, 20, 20, 0}));
}

TEST(EditSite, HandleGeometry)
{
    CTxEditSite site;
    CTxRectParts r(DRect{0, 0, 100, 50});
    DPoint size;
    // The size is the distance from the centre to the edge, so 3 gives 6 pixels. Without a part it
    // is 4.
    EXPECT_EQ(site.GetHandleSize(size, &r), (DPoint{3, 3})); // 6 x 6 pixels in all
    EXPECT_EQ(site.GetHandleSize(size, nullptr), (DPoint{4, 4}));
    DRect rect;
    // Handle 4 is centred on the bottom-right corner (100,50) and reaches 3 to each side.
    EXPECT_EQ(site.GetHandleRect(rect, &r, 4), (DRect{97, 47, 103, 53}));
    EXPECT_EQ(r.GetHandleCount(&site), 8);
    r.SetAngle(30);
    EXPECT_EQ(r.GetHandleCount(&site), 8);

    // Through a window of 2 pixels per unit the handle is half as large in design units.
    FakeWindow window;
    window.scale = 2;
    CTxEditSite zoomed(&window);
    EXPECT_EQ(zoomed.GetHandleSize(size, nullptr), (DPoint{2, 2}));
    DPoint p{10.9, -3.7};
    zoomed.LPtoDP(p);
    // 10.9 becomes 10 and then 20; -3.7 becomes -3, towards zero, and then -6.
    EXPECT_EQ(p, (DPoint{20, -6})); // truncated first
}

TEST(EditSite, InvalidationRoundsHalvesAwayFromZero)
{
    FakeWindow window;
    HalvingSite site(&window);
    const DRect r{-5, 3, 7, 9};
    site.InvalidateRect(&r, 1);
    // An assertion that ends the test, because the next line reads element 0.
    ASSERT_EQ(window.invalidRects.size(), 1u);
    // The halved edges are -2.5, 1.5, 3.5 and 4.5, all exact halves, and each goes to the integer
    // further from zero.
    EXPECT_EQ(window.invalidRects[0], (RECT{-3, 2, 4, 5}));
    site.InvalidateRect(nullptr, 1);
    EXPECT_EQ(window.invalidRects.back(), (RECT{-1, -1, -1, -1}));

    // A part invalidates its handle-grown region; without a window nothing happens.
    CTxRectParts part(DRect{10, 10, 20, 20});
    CTxEditSite plain(&window);
    part.Invalidate(&plain, 1);
    EXPECT_TRUE(window.invalidRegion.contains(QPoint(15, 15)));
    // x = 6 is 4 units left of the box, so it is covered only because the region is grown for the
    // handles.
    EXPECT_TRUE(window.invalidRegion.contains(QPoint(6, 15)));
    EXPECT_FALSE(window.invalidRegion.contains(QPoint(30, 30)));
    CTxEditSite detached;
    part.Invalidate(&detached, 1);
    part.Invalidate(nullptr, 1);
}

TEST(EditSite, DrawsHandlesInTheirColours)
{
    FakeWindow window;
    CTxEditSite site(&window);
    CTxRectParts r(DRect{10, 10, 50, 50});
    // No DC is passed, so the handles reach the image through the window's client DC.
    r.DrawHandles(nullptr, &site);
    EXPECT_EQ(window.image.pixel(10, 10), qRgb(255, 0, 0)); // handle 0
    EXPECT_EQ(window.image.pixel(10, 50), qRgb(0, 0, 255)); // handle 6
    EXPECT_EQ(window.image.pixel(50, 50), qRgb(0, 0, 0));   // handle 4
    // The middle stays white: handles are drawn, but the rectangle is not filled.
    EXPECT_EQ(window.image.pixel(30, 30), qRgb(255, 255, 255));
}

TEST(EditSite, DefaultAnswers)
{
    CTxEditSite site;
    EXPECT_EQ(site.GetContextMenuFlag(), 1);
    EXPECT_EQ(site.GetInvertFlag(), 0);
    EXPECT_EQ(site.SuppressesOutlines(), 0);
    site.SetThumbnailFlag(1);
    EXPECT_EQ(site.SuppressesOutlines(), 1);
    EXPECT_EQ(site.GetUnitsPerInch(), 254.0);
    std::string text = "old";
    int kind = 5;
    // Only the returned values are checked here and below, not what becomes of text and kind.
    EXPECT_EQ(site.GetMergeText(text, CardDataRequest{0, 3, 0}, kind, 1, 0), "");
    EXPECT_EQ(site.GetNumberText(0, "1", "1", text), 0);
    EXPECT_EQ(site.QueryCardData(1, 2), 0);
    EXPECT_EQ(site.IsCardDataLinked(), 0);
    EXPECT_EQ(site.CreateEditWindow(), nullptr);
    const int mode = 2;
    EXPECT_EQ(site.GetModeAfterAction(&mode), 2);
    // No window: capture, feedback and handles do nothing.
    EXPECT_EQ(site.SetCapture(), nullptr);
    // From here on nothing is compared; the calls only have to return without a window.
    site.DrawRubberBand({0, 0}, {10, 10});
    CTxRectParts r(DRect{0, 0, 10, 10});
    site.DrawHandles(nullptr, &r);
    site.DrawCreationFeedback(&r, nullptr);
}

TEST(EditSite, RubberBandDrawnTwiceDisappears)
{
    FakeWindow window;
    CTxEditSite site(&window);
    // A plain copy is enough: QImage shares its pixels only until one of the two is changed.
    const QImage before = window.image;
    site.DrawRubberBand({5, 5}, {40, 30});
    EXPECT_NE(window.image, before);
    site.DrawRubberBand({5, 5}, {40, 30});
    EXPECT_EQ(window.image, before);
}
