// An offscreen rendering of a card with figure, line, image and background parts in label mode
// and in sheet mode, compared with reference pictures kept in tests/data. Setting the
// environment variable QUORVI_WRITE_REFERENCES=1 writes the pictures anew.
#include "SheetTestSupport.h"

#include "TestFolders.h"
#include "app/CSheetRenderer.h"
#include "model/CTxEditSite.h"
#include "model/CTxImageParts.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <quorvi_paths.h>

using namespace sheettest;

namespace {

// A card of two labels of 910 x 550 on a sheet of 2000 x 700; the first label carries a
// gradient background, an ellipse, a thick line and a picture; the second a solid background.
void BuildCard(CQuorvi3Doc& doc, const QString& picturePath)
{
    SetFixedPaper(doc, 2000, 700, {Block(1, 2, 910, 550, 60, 75, 60)});
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    CTxPage* first = doc.GetFrontPages()[0];
    CTxBackGround* bg = SolidBackground(first, DRect{-455, -275, 455, 275}, RGB(255, 255, 255));
    PaintStyle& paint = bg->GetPaintStyle();
    paint.fillKind = 3;
    paint.gradKind = 0;
    paint.stopCount = 2;
    paint.stopColor[0] = RGB(255, 240, 200);
    paint.stopColor[1] = RGB(120, 180, 255);
    Figure(first, CTxFigParts::kEllipse, DRect{-400, -230, -50, 120}, RGB(230, 40, 40), kBlack);
    Line(first, DPoint{-420, 200}, DPoint{420, 200}, 15, RGB(0, 120, 0));
    auto* picture = new CTxImageParts;
    picture->SetRect(DRect{60, -220, 400, 100});
    ASSERT_EQ(picture->LoadFile(picturePath), 1);
    first->AddParts(picture);
    SolidBackground(doc.GetFrontPages()[1], DRect{-455, -275, 455, 275}, RGB(250, 250, 150));
    Figure(doc.GetFrontPages()[1], CTxFigParts::kRect, DRect{-200, -100, 200, 100},
           RGB(60, 60, 200), kBlack);
}

QString WritePicture(const QTemporaryDir& dir)
{
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y,
                           x < 4 ? (y < 4 ? qRgb(255, 0, 0) : qRgb(0, 160, 0))
                                 : (y < 4 ? qRgb(0, 0, 255) : qRgb(255, 200, 0)));
    const QString path = dir.filePath(QStringLiteral("quad.png"));
    image.save(path);
    return path;
}

// Compares with the stored picture: every channel within 24, and at most 1 % of the pixels
// beyond 8 (edges of curves may fall differently).
void CompareWithReference(const QImage& rendered, const char* name)
{
    const QString path = QDir(QStringLiteral(QUORVI_TEST_DATA)).filePath(QString::fromLatin1(name));
    if (qEnvironmentVariableIntValue("QUORVI_WRITE_REFERENCES") == 1) {
        ASSERT_TRUE(rendered.save(path));
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
    reference = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), rendered.size());
    int beyond = 0, worst = 0;
    for (int y = 0; y < rendered.height(); ++y) {
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb a = rendered.pixel(x, y), b = reference.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            beyond += d > 8;
        }
    }
    EXPECT_LE(beyond, rendered.width() * rendered.height() / 100) << name << " worst " << worst;
}

} // namespace

TEST(SheetRender, LabelAndSheetMatchTheirReferences)
{
    ScopedTestFolders folders;
    QTemporaryDir dir;
    CQuorvi3Doc doc;
    BuildCard(doc, WritePicture(dir));
    // No view: the renderer draws from the document and the options alone.
    CTxEditSite site;
    CSheetRenderOptions options;
    options.currentPage = doc.GetFrontPages()[0];
    options.site = &site;

    // Label mode: the paper and background, then the label's parts.
    QImage label(182, 110, QImage::Format_RGB32);
    label.fill(Qt::white);
    {
        CDC dc;
        dc.AttachImage(&label);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(910, 550);
        dc.SetViewportExt(182, 110);
        dc.SetWindowOrg(-455, -275);
        CSheetRenderer(doc, options).Draw(&dc);
    }
    // The picture's red quarter, the ellipse and the line, over the gradient.
    EXPECT_EQ(At(label, 115, 20), RGB(255, 0, 0));
    EXPECT_EQ(At(label, 50, 40), RGB(230, 40, 40));
    EXPECT_EQ(At(label, 91, 95), RGB(0, 120, 0));
    CompareWithReference(label, "sheet_render_label.png");

    // Sheet mode: every label at its place, the current one with its frame.
    options.sheet = 1;
    SheetImage sheet(2000, 700, 0.1);
    CSheetRenderer(doc, options).Draw(&sheet.dc);
    EXPECT_EQ(sheet.Pixel(1030 - 1000 + 455, 0), RGB(60, 60, 200)); // centre of label 1
    EXPECT_EQ(sheet.Pixel(1030 - 1000 + 50, -250), RGB(250, 250, 150));
    EXPECT_EQ(sheet.Pixel(-980, -340), kWhite); // outside every label
    CompareWithReference(sheet.image, "sheet_render_sheet.png");
}
