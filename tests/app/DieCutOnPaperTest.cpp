// A turned picture keeps the whole of its die-cut shape, on the canvas and on paper. Each label
// holds one picture cut to one kind of shape (rectangle, triangle, regular shapes, outlines),
// turned by a few angles, mirrored in some cases, with a see-through band in others; one picture
// is partly see-through as a whole (drawn through an off-screen rendering of the part) and one is
// brightened (drawn from its adjusted copy). The card is drawn on the canvas and printed through
// the command line, through bands and directly, the prints rasterised by poppler, MuPDF and
// Ghostscript; each picture is held against the shape the unturned picture is cut to, turned and
// mirrored as the picture is: the whole shape shows and nothing beyond it; where the shape reaches
// past the label's edge, the label beside stays blank.
#include "CanvasAndPaper.h"
#include "PdfRenderers.h"
#include "TestPictures.h"

#include "graphics/DieCutShape.h"
#include "graphics/StorableClasses.h"
#include "model/BlockEffectStyle.h"
#include "model/CTxImageParts.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace sheettest;

namespace {

constexpr double kCell = 400; // every label 40 x 40 mm
constexpr int kColumns = 4;
constexpr double kPictureW = 300, kPictureH = 200;
constexpr int kDpi = 150;
constexpr double kPx = kDpi / 254.0;

// A dark picture with a band of another dark colour down its middle, made see-through in some
// cases.
constexpr QRgb kPictureColour = qRgb(30, 60, 160);
constexpr QRgb kBandColour = qRgb(150, 0, 0);
constexpr double kBandLeft = 0.45, kBandRight = 0.55; // of the picture's width

struct Case {
    const char* name;
    int shape;
    double angle;   // the turn the user gives the picture, after mirroring it
    int mirror = 0; // 1 left-right, 2 upside down
    bool transparent = false;
    int size = 100, offset = 0; // the shape's size and shift, percent of the picture
    double right = 0;           // the picture's centre right of the label's
    int seeThrough = 0;         // percent, of the whole picture (a block effect)
    int brightness = 0;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"rectangle at 20 degrees", 5, 20},
        {"triangle at 45 degrees, mirrored", 4, 45, 1},
        {"triangle at 135 degrees, see-through band", 4, 135, 0, true},
        {"five-pointed star at 20 degrees", 3, 20},
        {"five-pointed star at 45 degrees, see-through band", 3, 45, 0, true},
        {"five-pointed star at 135 degrees, upside down", 3, 135, 2},
        {"ellipse at 45 degrees", 1, 45},
        {"hexagon at 135 degrees, mirrored, see-through band", 7, 135, 1, true},
        {"heart at 20 degrees, upside down", 8, 20, 2},
        {"crescent moon at 45 degrees, mirrored", 18, 45, 1},
        {"crescent moon at 135 degrees, see-through band", 18, 135, 0, true},
        {"maple leaf at 20 degrees, smaller and shifted", 15, 20, 0, false, 70, 10},
        {"five-pointed star at 45 degrees, a fifth see-through", 3, 45, 0, false, 100, 0, 0, 20},
        {"heart at 45 degrees, upside down, brighter", 8, 45, 2, false, 100, 0, 0, 0, 40},
        // Reaching past the label's edge into the blank label beside it: cut at the edge.
        {"five-pointed star at 45 degrees over the label's edge", 3, 45, 0, false, 100, 0, 130},
    };
    return cases;
}

QString SavePicture(const QString& folder)
{
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(kPictureColour);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = int(kBandLeft * 600); x < int(kBandRight * 600); ++x)
            photo.setPixel(x, y, kBandColour);
    const QString path = QDir(folder).filePath(QStringLiteral("picture.png"));
    photo.save(path);
    return path;
}

CTxImageParts* Picture(const QString& path, const Case& c)
{
    auto* image = new CTxImageParts;
    image->SetRect(
        DRect{c.right - kPictureW / 2, -kPictureH / 2, c.right + kPictureW / 2, kPictureH / 2});
    EXPECT_EQ(image->LoadFile(path), 1);
    PictureStyle style;
    image->GetAttribute(kAttrPictureStyle, &style, 0);
    style.dieCutShape = std::uint16_t(c.shape);
    style.sizeX = style.sizeY = c.size;
    style.offsetX = style.offsetY = c.offset;
    style.transparentSwitch = c.transparent ? 1 : 0;
    style.transparent[0] = RGB(qRed(kBandColour), qGreen(kBandColour), qBlue(kBandColour));
    style.brightness = c.brightness;
    image->SetAttribute(kAttrPictureStyle, &style, 0);
    BlockEffectStyle effect;
    effect.transparency = c.seeThrough;
    image->SetAttribute(kAttrBlockEffect, &effect, 0);
    if (c.mirror)
        image->Flip(nullptr, c.mirror == 1 ? 1 : 0);
    image->Rotate(c.angle, nullptr);
    return image;
}

// The pixels of label n in a sheet at kDpi, short of its outline, and where the label's centre
// lies in them.
struct LabelArea {
    QRect pixels;
    QPointF centre;
};

LabelArea Area(std::size_t n)
{
    const QPointF centre((double(n % kColumns) + 0.5) * kCell * kPx,
                         (double(n / kColumns) + 0.5) * kCell * kPx);
    const int half = int(kCell * kPx / 2) - 3;
    const QRect pixels(int(centre.x()) - half, int(centre.y()) - half, 2 * half, 2 * half);
    return {pixels, centre - QPointF(pixels.topLeft())};
}

// What label n should show, ink black on white: the unturned picture cut to its shape, mirrored
// and turned as the picture is; nothing on the labels after the cases.
QImage Expected(std::size_t n)
{
    const LabelArea area = Area(n);
    QImage out(area.pixels.size(), QImage::Format_Grayscale8);
    out.fill(255);
    if (n >= Cases().size())
        return out;
    const Case& c = Cases()[n];
    QPainter p(&out);
    p.translate(area.centre);
    p.scale(kPx, kPx);
    p.translate(c.right, 0);
    p.rotate(-c.angle); // counter-clockwise on the page
    p.scale(c.mirror == 1 ? -1 : 1, c.mirror == 2 ? -1 : 1);
    // The shape of the unturned picture, from a rectangle a hundred times the picture's size.
    const RECT big{LONG(-kPictureW * 50), LONG(-kPictureH * 50), LONG(kPictureW * 50),
                   LONG(kPictureH * 50)};
    QPolygonF shape;
    for (const POINT& pt :
         diecut::ShapePolygon(big, c.shape, c.size, c.size, c.offset, c.offset, 0, 0.0))
        shape << QPointF(pt.x / 100.0, pt.y / 100.0);
    QPainterPath clip;
    clip.setFillRule(Qt::OddEvenFill);
    clip.addPolygon(shape);
    clip.closeSubpath();
    p.setClipPath(clip, Qt::IntersectClip);
    const QRectF picture(-kPictureW / 2, -kPictureH / 2, kPictureW, kPictureH);
    p.fillRect(picture, Qt::black);
    if (c.transparent)
        p.fillRect(QRectF(picture.left() + kBandLeft * kPictureW, picture.top(),
                          (kBandRight - kBandLeft) * kPictureW, kPictureH),
                   Qt::white);
    p.end();
    return out;
}

bool Ink(const QImage& grey, int x, int y)
{
    return grey.constScanLine(y)[x] < 128;
}

// Pixels where the label shows ink and the expectation has none within two pixels, or the other
// way round (edges of a turned copy and of a region lie a pixel or two from the exact ones). The
// first goes to first.
int Differences(const QImage& shown, const QImage& expected, QPoint& first)
{
    int n = 0;
    for (int y = 2; y + 2 < shown.height(); ++y)
        for (int x = 2; x + 2 < shown.width(); ++x) {
            const bool ink = Ink(shown, x, y);
            bool all = true;
            for (int dy = -2; dy <= 2 && all; ++dy)
                for (int dx = -2; dx <= 2 && all; ++dx)
                    all = Ink(expected, x + dx, y + dy) != ink;
            if (all) {
                if (!n)
                    first = QPoint(x, y);
                ++n;
            }
        }
    return n;
}

std::size_t Lines()
{
    return (Cases().size() + kColumns - 1) / kColumns;
}

void ExpectWholeShapes(const QImage& sheet)
{
    ASSERT_FALSE(sheet.isNull());
    const QImage grey = sheet.convertToFormat(QImage::Format_Grayscale8);
    for (std::size_t n = 0; n < Lines() * kColumns; ++n) {
        SCOPED_TRACE(n < Cases().size() ? Cases()[n].name : "a blank label");
        const QImage shown = grey.copy(Area(n).pixels);
        QPoint first;
        EXPECT_EQ(Differences(shown, Expected(n), first), 0)
            << "first at " << first.x() << "," << first.y() << " of the label";
    }
}

} // namespace

TEST(DieCutOnPaper, ATurnedPictureKeepsItsWholeShapeOnCanvasAndPaper)
{
    if (const std::string missing = pdfrenderers::Missing(); !missing.empty())
        GTEST_FAIL() << "not installed: " << missing;
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const QString card = folders.Path(QStringLiteral("diecut.3zk"));
    {
        const QString picture = SavePicture(folders.Path(QString()));
        CQuorvi3Doc doc;
        const int lines = int(Lines());
        SetFixedPaper(doc, kColumns * kCell, lines * kCell, {Block(lines, kColumns, kCell, kCell)});
        for (std::size_t n = 0; n < Cases().size(); ++n)
            doc.GetFrontPages()[n]->AddParts(Picture(picture, Cases()[n]));
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
        ASSERT_TRUE(doc.OnSaveDocument(card));
    }
    const auto keep = [](const QImage& image, const QString& name) {
        KeepPictureToLookAt(image, QStringLiteral("diecut_") + name + QStringLiteral(".png"));
    };
    if (!FolderToLookAt().isEmpty()) {
        QImage expected(int(kColumns * kCell * kPx), int(Lines() * kCell * kPx),
                        QImage::Format_Grayscale8);
        expected.fill(255);
        QPainter p(&expected);
        for (std::size_t n = 0; n < Lines() * kColumns; ++n)
            p.drawImage(Area(n).pixels.topLeft(), Expected(n));
        p.end();
        keep(expected, QStringLiteral("expected"));
    }
    {
        SCOPED_TRACE("canvas");
        const QImage canvas = canvasandpaper::Canvas(card, kDpi);
        keep(canvas, QStringLiteral("canvas"));
        ExpectWholeShapes(canvas);
    }
    for (const bool direct : {false, true}) {
        const QString mode = direct ? QStringLiteral("direct") : QStringLiteral("bands");
        SCOPED_TRACE(mode.toStdString());
        const QString pdf = folders.Path(mode + QStringLiteral(".pdf"));
        canvasandpaper::PrintCard(card, pdf, direct);
        for (const pdfrenderers::Renderer& renderer : pdfrenderers::All()) {
            SCOPED_TRACE(renderer.name);
            const QString stem = mode + QLatin1Char('_') + QString::fromLatin1(renderer.name);
            const QImage page = pdfrenderers::Render(renderer, pdf, kDpi, folders.Path(stem));
            keep(page, stem);
            ExpectWholeShapes(page);
        }
    }
}
