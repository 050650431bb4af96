// Laid-out text drawn through the drawing context with the IPA fonts: where the ink of
// horizontal and vertical lines lands.
#include "TestPictures.h"
#include "TextTestSupport.h"

#include "platform/CDC.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace texttest;

namespace {

// The box of the non-white pixels.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A part laid out on the screen DC's measures and drawn into a white image at one design
// unit per pixel.
QImage Render(CTxTextParts& part, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    part.Draw(&dc, nullptr);
    return image;
}

} // namespace

TEST(TextRender, HorizontalAndVerticalCardTextsLandInTheirBoxes)
{
    struct Case {
        bool horizontal;
        double angle;
        const char* png;
    };
    const Case cases[] = {{true, 0, "text-horizontal.png"},
                          {false, 0, "text-vertical.png"},
                          {true, 30, "text-turned.png"},
                          {false, 330, "text-vertical-turned.png"}};
    for (const Case& c : cases) {
        const bool horizontal = c.horizontal;
        CTxTextParts part;
        part.Header().direction = horizontal ? 1 : 0;
        part.Header().lineAlign = 0;
        const std::string text = Sjis("株式会社クオルヴィ「名刺」ー、ABCの10番。\n山田 太郎");
        std::vector<TextStyleRecord> styles{Style(40), Style(28)};
        std::vector<BYTE> index(text.size(), 0);
        for (std::size_t k = text.find('\n'); k < text.size(); ++k)
            index[k] = 1;
        ASSERT_TRUE(part.SetText(text, index, styles));
        part.SetBox(horizontal ? DRect{10, 10, 330, 200} : DRect{100, 10, 300, 330});
        ASSERT_EQ(part.Expand(), 1);
        part.ComputeAdvances(static_cast<CDC*>(nullptr));
        part.Relayout(0);
        part.FitAcross(1);
        part.Compact();
        part.SetAngle(c.angle);
        DPoint outline[4];
        part.GetOutlineBounds(outline, 0.0);
        DRect box;
        GetPointsBounds(box, outline, 4);
        const QImage image = Render(part, 400, 360);
        KeepPictureToLookAt(image, QLatin1String(c.png));
        const QRect ink = InkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), box.left - 2);
        EXPECT_LE(ink.right(), box.right + 2);
        EXPECT_GE(ink.top(), box.top - 2);
        EXPECT_LE(ink.bottom(), box.bottom + 2);
    }
}
