// Drawing of flow-in frames: the text in each fill, its shadow and underline, vertical and
// turned frames, and the placeholder of a picture frame without a picture.
#include "BarcodeTestUtil.h"
#include "TestPictures.h"

#include "carddata/CTxFrameParts.h"
#include "model/CTxEditSite.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>
#include <memory>

using barcodetest::Canvas;
using barcodetest::kDpi;

namespace {

// White border in design units on each side of the box, so that ink drawn past the frame still
// lands on the canvas and can be detected.
constexpr double kMargin = 40.0;

// The pixel rectangle of a box in design units on the canvas.
QRect Pixels(const DRect& r)
{
    // Design units are tenths of a millimetre, 254 to the inch. At 400 dpi a right edge of 600
    // becomes (600 + 40) * 400 / 254 = 1007.9, cut to 1007.
    const auto px = [](double v) { return int((v + kMargin) * kDpi / 254.0); };
    // QRect built from two points includes both corners, hence the - 1 on the right and bottom. A
    // width of 600 units thus spans pixels 62 to 1006, which is 945 pixels.
    return QRect(QPoint(px(r.left), px(r.top)), QPoint(px(r.right) - 1, px(r.bottom) - 1));
}

// With no matching pixel, count stays 0 and bounds stays a null rectangle, which QRect::contains
// rejects. A containment check on an empty picture therefore fails instead of passing.
struct Ink {
    int count = 0;
    QRect bounds;
};

// Pixels that differ from white, and their bounding rectangle; match picks which count.
template <class Match>
Ink FindInk(const QImage& image, Match match)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != Qt::white && match(c)) {
                ++ink.count;
                // Uniting with the initial null rectangle yields the pixel itself, so the first
                // hit needs no special case.
                ink.bounds = ink.bounds.united(QRect(x, y, 1, 1));
            }
        }
    return ink;
}

Ink FindInk(const QImage& image)
{
    return FindInk(image, [](const QColor&) { return true; });
}

// Uses the frame's own text, so the tests can draw with a null site and need no record.
std::unique_ptr<CTxFrameParts> TextFrame(const DRect& box, const std::string& text)
{
    auto f = std::make_unique<CTxFrameParts>(box);
    f->m_strOwnText = text;
    f->m_style.sizeMode = FrameTextStyle::kFitFrame;
    return f;
}

void Save(const QImage& image, const char* name)
{
    KeepPictureToLookAt(image, QLatin1String(name));
}

} // namespace

TEST(FrameDraw, TextFillsTheFrameAndStaysInside)
{
    const DRect box{0, 0, 600, 150};
    const struct {
        const char* name;
        int fill;
        bool vertical;
        double angle;
    } cases[] = {{"solid.png", 1, false, 0},
                 {"hatch.png", 2, false, 0},
                 {"gradient.png", 3, false, 0},
                 {"vertical.png", 1, true, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const DRect b = k.vertical ? DRect{0, 0, 150, 600} : box;
        Canvas c(b.right, b.bottom, kMargin);
        // The text is given as CP932 bytes. The space after \x68 also ends the hex escape.
        auto f = TextFrame(b, "\x96\xBC\x8E\x68 Card 01"); // 名刺 Card 01
        f->m_style.horizontal = k.vertical ? 0 : 1;
        f->m_style.fill.kind = k.fill;
        f->m_style.fill.hatch = 4;
        f->m_style.fill.color = RGB(0, 0, 160);
        f->Draw(&c.dc, nullptr);
        Save(c.image, k.name);
        const Ink ink = FindInk(c.image);
        EXPECT_GT(ink.count, 500);
        // Three pixels of slack, about 0.2 mm at 400 dpi, allow for smoothed edges and rounding in
        // Pixels.
        const QRect frame = Pixels(b).adjusted(-3, -3, 3, 3);
        EXPECT_TRUE(frame.contains(ink.bounds)) << ink.bounds.x() << "," << ink.bounds.y() << " "
                                                << ink.bounds.width() << "x" << ink.bounds.height();
        // Fitted to the frame: the text runs along most of it.
        const int along = k.vertical ? ink.bounds.height() : ink.bounds.width();
        const int length = k.vertical ? Pixels(b).height() : Pixels(b).width();
        EXPECT_GT(along, length * 3 / 4);
    }
}

TEST(FrameDraw, ShadowIsDrawnOffsetBeforeTheText)
{
    const DRect box{0, 0, 500, 120};
    // The canvas is larger than the box because the shadow reaches 30 units further, to 530 by
    // 150.
    Canvas c(560, 180, kMargin);
    auto f = TextFrame(box, "SHADOW");
    f->m_style.fill.color = RGB(0, 0, 0);
    f->m_style.shadow = 1;
    f->m_style.shadowX = 30;
    f->m_style.shadowY = 30;
    f->m_style.shadowFill.color = RGB(255, 0, 0);
    f->Draw(&c.dc, nullptr);
    Save(c.image, "shadow.png");
    // The thresholds leave out the smoothed edge pixels: red fading into white has a high green
    // value, and black fading into white is too light for either test.
    const auto red = [](const QColor& q) { return q.red() > 200 && q.green() < 80; };
    const auto black = [](const QColor& q) { return q.red() < 80 && q.green() < 80; };
    const Ink shadow = FindInk(c.image, red);
    const Ink text = FindInk(c.image, black);
    ASSERT_GT(shadow.count, 100);
    ASSERT_GT(text.count, 100);
    // 3 mm right and below, at 400 dpi about 47 pixels.
    EXPECT_NEAR(shadow.bounds.left() - text.bounds.left(), 47, 4);
    EXPECT_NEAR(shadow.bounds.top() - text.bounds.top(), 47, 4);

    // With the shadow off, nothing red.
    Canvas plain(560, 180, kMargin);
    // The red shadow fill stays set, so this shows that the switch alone decides whether a shadow
    // is drawn.
    f->m_style.shadow = 0;
    f->Draw(&plain.dc, nullptr);
    EXPECT_EQ(FindInk(plain.image, red).count, 0);
}

TEST(FrameDraw, UnderlineAndEmptyText)
{
    const DRect box{0, 0, 500, 120};
    Canvas c(500, 120, kMargin);
    // None of these letters has a descender, so the underline must be the lowest ink. A word with
    // a "g" or "p" could hide it from the check on the bottom edge.
    auto f = TextFrame(box, "under");
    f->m_style.face1Style = 4;
    f->Draw(&c.dc, nullptr);
    Save(c.image, "underline.png");
    const Ink with = FindInk(c.image);
    Canvas d(500, 120, kMargin);
    f->m_style.face1Style = 0;
    f->Draw(&d.dc, nullptr);
    const Ink without = FindInk(d.image);
    EXPECT_GT(with.count, without.count + 100);
    EXPECT_GT(with.bounds.bottom(), without.bounds.bottom());

    Canvas e(500, 120, kMargin);
    auto empty = TextFrame(box, "");
    // The shadow is switched on as well, because an empty text must not leave a shadow either.
    empty->m_style.shadow = 1;
    empty->Draw(&e.dc, nullptr);
    EXPECT_EQ(FindInk(e.image).count, 0);
}

TEST(FrameDraw, TurnedFrameDrawsTurnedText)
{
    const DRect box{100, 200, 700, 350};
    Canvas c(800, 550, kMargin);
    auto f = TextFrame(box, "TURNED");
    f->SetAngle(90.0);
    f->Draw(&c.dc, nullptr);
    Save(c.image, "turned.png");
    const Ink ink = FindInk(c.image);
    ASSERT_GT(ink.count, 200);
    // A quarter turn: the text now runs up and down.
    EXPECT_GT(ink.bounds.height(), ink.bounds.width() * 2);
}

TEST(FrameDraw, PictureFrameWithoutPictureShowsItsPlaceholderOnTheScreenOnly)
{
    const DRect box{0, 0, 400, 200};
    Canvas c(400, 200, kMargin);
    CTxFrameParts frame(box);
    frame.m_nGroup = 1;
    frame.m_nField = 2;
    frame.m_nKind = CTxFrameParts::kImage;
    // A site that links no card data and suppresses the screen outline.
    CTxEditSite site;
    site.SetThumbnailFlag(1);
    frame.Draw(&c.dc, &site);
    Save(c.image, "placeholder.png");
    const Ink ink = FindInk(c.image);
    // The outline is off because it would count as ink itself and could satisfy this check without
    // any placeholder.
    EXPECT_GT(ink.count, 100);
    EXPECT_TRUE(Pixels(box).contains(ink.bounds));
    // The last argument makes this a printing canvas. Frame and site are the same as before, so
    // the device is the only difference between the two results.
    Canvas printer(400, 200, kMargin, true);
    frame.Draw(&printer.dc, &site);
    EXPECT_EQ(FindInk(printer.image).count, 0);
}

TEST(FrameDraw, MirroredFrameMirrorsHatchedAndGradientOutlines)
{
    const DRect box{0, 0, 600, 150};
    for (int kind : {2, 3}) {
        SCOPED_TRACE(kind);
        Canvas plain(600, 150, kMargin), mirrored(600, 150, kMargin);
        auto f = TextFrame(box, "L___");
        // The text must be shorter than the frame, otherwise left and right alignment would look
        // alike. Size 300 gives a height of 300 * 254 / 720 = 106 units in a frame 150 high.
        f->m_style.sizeMode = FrameTextStyle::kSetSize;
        f->m_style.fontSize = 300;
        f->m_style.fill.kind = kind;
        f->m_style.fill.hatch = 4;
        f->Draw(&plain.dc, nullptr);
        // The same frame is drawn again with only the flag changed, so the two pictures differ by
        // the mirroring alone.
        f->SetFlags(CTxRectParts::kMirrorHorizontal);
        f->Draw(&mirrored.dc, nullptr);
        Save(mirrored.image, kind == 2 ? "mirrored-hatch.png" : "mirrored-gradient.png");
        const Ink a = FindInk(plain.image), b = FindInk(mirrored.image);
        ASSERT_GT(a.count, 100);
        ASSERT_GT(b.count, 100);
        // Left-aligned text ends up at the right of the mirrored frame.
        const QRect frame = Pixels(box);
        // Twenty pixels are about 13 units, enough for the blank space beside the first letter but
        // small against the frame's 945 pixels.
        EXPECT_LT(a.bounds.left() - frame.left(), 20);
        EXPECT_LT(frame.right() - b.bounds.right(), 20);
    }
}
