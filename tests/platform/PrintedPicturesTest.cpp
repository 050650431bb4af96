// Pictures that keep their colours on a PDF printer: drawn as stand-ins that the joiner replaces
// by the job's own JPEG (colours at full resolution), or, without a job's pictures, compressed
// without loss; and stand-ins of another job are left alone. Shapes drawn again and again (bold
// glyphs) become forms the PDF holds once, and a code's cells part of the page, drawn as they
// would be directly.
#include "DcTestSupport.h"
#include "TestPictures.h"
#include "platform/CDC.h"
#include "platform/CPrintedPictures.h"
#include "platform/Cp932.h"
#include "platform/PdfJoin.h"
#include "tests/FullFileSystem.h"

#include <QFile>

#include <QPageSize>
#include <QPainterPath>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// White with a one-pixel blue line and a red square: what chroma subsampling spoils.
QImage Picture()
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 50, qRgb(0, 0, 255));
    for (int y = 100; y < 104; ++y)
        for (int x = 100; x < 104; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Prints the picture twice on a page of a PDF file, at 1:1 on a 96-dpi page.
bool PrintPicture(const QString& file, const QImage& picture, CPrintedPictures* pictures)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(96);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(400, 400), QPageSize::Point));
    CDC dc;
    if (!dc.AttachPrinter(&printer) || dc.StartDoc("pictures") < 0 || dc.StartPage() < 0)
        return false;
    dc.SetPrintedPictures(pictures);
    const bool drawn = dc.DrawPrintedPicture(0, 0, picture.width(), picture.height(), picture) &&
        dc.DrawPrintedPicture(0, 250, picture.width(), picture.height(), picture);
    dc.EndPage();
    return dc.EndDoc() >= 0 && drawn;
}

// "pdfimages -list" rows: encoding and colour of each picture drawn.
QStringList Pictures(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    p.waitForFinished(30000);
    QStringList rows;
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n');
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(' ');
        if (f.size() > 11)
            rows << f[8] + QLatin1Char(' ') + f[5] + QLatin1Char(' ') + f[3] + QLatin1Char('x') +
                    f[4] + QLatin1Char(' ') + f[10];
    }
    return rows;
}

// The first picture a PDF holds, as its pixels are stored (pdfimages).
QImage FirstPicture(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"),
            {QStringLiteral("-png"), QStringLiteral("-l"), QStringLiteral("1"), pdf, pdf});
    p.waitForFinished(30000);
    return QImage(pdf + QStringLiteral("-000.png")).convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
        std::abs(qGreen(a) - qGreen(b)) <= tolerance && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(PrintedPictures, StandInsBecomeTheJobsOwnJpegsKeepingColours)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty());
    QTemporaryDir dir;
    const QImage picture = Picture();
    CPrintedPictures pictures(dir.filePath(QStringLiteral("pictures")));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(PrintPicture(printed, picture, &pictures));
    // The same picture drawn twice has one stand-in, one picture of the file.
    EXPECT_EQ(pictures.Count(), 1);
    const QStringList standIns = Pictures(printed);
    ASSERT_EQ(standIns.size(), 2);
    EXPECT_TRUE(
        standIns[0].startsWith(QStringLiteral("image gray %1x1").arg(CPrintedPictures::kMinWidth)))
        << standIns[0].toStdString();
    EXPECT_EQ(standIns[0], standIns[1]);

    const QString joined = dir.filePath(QStringLiteral("joined.pdf"));
    CPdfJoiner joiner;
    QString why;
    ASSERT_TRUE(joiner.Add(printed, &pictures, &why)) << why.toStdString();
    ASSERT_TRUE(joiner.Write(joined, &why)) << why.toStdString();
    const QStringList rows = Pictures(joined);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("jpeg rgb 400x200"))) << rows[0].toStdString();
    EXPECT_EQ(rows[0], rows[1]);

    const QImage stored = FirstPicture(joined);
    ASSERT_EQ(stored.size(), picture.size());
    EXPECT_TRUE(Near(stored.pixel(200, 50), qRgb(0, 0, 255), 24))
        << std::hex << stored.pixel(200, 50);
    EXPECT_TRUE(Near(stored.pixel(101, 101), qRgb(255, 0, 0), 24))
        << std::hex << stored.pixel(101, 101);
    EXPECT_TRUE(Near(stored.pixel(300, 150), qRgb(255, 255, 255), 8));
}

// Files printed on several threads each have pictures of their own: a picture that more than
// one of them printed is written once into the joined file, and another picture beside it.
TEST(PrintedPictures, PictureThatSeveralFilesPrintedIsWrittenOnce)
{
    QTemporaryDir dir;
    QImage other = Picture();
    other.setPixel(0, 0, qRgb(0, 255, 0));
    CPdfJoiner joiner;
    std::vector<std::unique_ptr<CPrintedPictures>> runs;
    for (int run = 0; run < 3; ++run) {
        runs.push_back(std::make_unique<CPrintedPictures>(dir.filePath(QString::number(run))));
        const QString printed = dir.filePath(QStringLiteral("run%1.pdf").arg(run));
        ASSERT_TRUE(PrintPicture(printed, run == 2 ? other : Picture(), runs.back().get()));
        QString why;
        ASSERT_TRUE(joiner.Add(printed, runs.back().get(), &why)) << why.toStdString();
    }
    const QString joined = dir.filePath(QStringLiteral("joined.pdf"));
    QString why;
    ASSERT_TRUE(joiner.Write(joined, &why)) << why.toStdString();
    const QStringList rows = Pictures(joined);
    ASSERT_EQ(rows.size(), 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i], rows[0]) << i;
    EXPECT_NE(rows[4], rows[0]);
    EXPECT_EQ(rows[5], rows[4]);
    EXPECT_TRUE(rows[4].startsWith(QStringLiteral("jpeg rgb 400x200"))) << rows[4].toStdString();
}

TEST(PrintedPictures, WithoutTheJobsPicturesColoursAreKeptWithoutLoss)
{
    QTemporaryDir dir;
    const QImage picture = Picture();
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(PrintPicture(printed, picture, nullptr));
    const QStringList rows = Pictures(printed);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("image rgb 400x200"))) << rows[0].toStdString();
    EXPECT_EQ(FirstPicture(printed), picture);

    // Another job's stand-ins (and anything else) are no pictures of these.
    CPrintedPictures other(dir.filePath(QStringLiteral("other")));
    CPrintedPictures mine(dir.filePath(QStringLiteral("mine")));
    const QImage standIn = mine.StandIn(picture);
    ASSERT_FALSE(standIn.isNull());
    EXPECT_TRUE(mine.Find(standIn.constScanLine(0), CPrintedPictures::kMarkBytes, nullptr));
    EXPECT_FALSE(other.Find(standIn.constScanLine(0), CPrintedPictures::kMarkBytes, nullptr));
    EXPECT_FALSE(mine.Find(standIn.constScanLine(0), CPrintedPictures::kMarkBytes - 1, nullptr));
    // Too narrow to carry the mark: drawn as it is.
    EXPECT_TRUE(mine.StandIn(picture.copy(0, 0, CPrintedPictures::kMinWidth - 1, 10)).isNull());
}

namespace {

// Red bold Japanese text (IPA Gothic has no bold face: emboldened outlines), the same word twice
// and once more, the word in a vertical face (outlines too) twice, and dark cells of a grid as a
// code draws them: rows of runs, touching the row above.
void DrawShapes(CDC& dc)
{
    const auto text = [&](const char* face, LONG weight, LONG escapement,
                          std::initializer_list<POINT> at) {
        CFont font;
        LOGFONT lf{};
        lf.lfHeight = -40;
        lf.lfWeight = weight;
        lf.lfEscapement = lf.lfOrientation = escapement;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        const std::string name = cp932::FromUtf8(face);
        std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        font.CreateFontIndirect(&lf);
        CFont* old = dc.SelectObject(&font);
        for (const POINT& p : at)
            dc.TextOut(p.x, p.y, cp932::FromUtf8("名刺名刺"));
        dc.SelectObject(old);
    };
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 0, 0));
    text("IPAGothic", FW_BOLD, 0, {{10, 10}, {13, 67}});
    dc.SetTextColor(RGB(0, 128, 0));
    text("@IPAGothic", FW_NORMAL, 2700, {{300, 10}, {353, 15}});
    std::vector<RECT> cells;
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 12; col += 3) {
            const int x = 20 + col * 9 + (row % 2) * 9, y = 130 + row * 9;
            cells.push_back(RECT{x, y, x + (row % 3 + 1) * 9 - 2, y + 9});
        }
    dc.FillSolidRects(cells, RGB(0, 0, 128));
}

// The page of DrawShapes printed at 150 dpi, with the shapes joined in when printed with
// pictures; the number of forms the file holds in formCount.
QImage PrintShapes(const QTemporaryDir& dir, const QString& name, CPrintedPictures* pictures,
                   QPrinter::ColorMode mode, int* formCount)
{
    const QImage page = PrintedPage(dir, name, QSizeF(260, 240), 150, [&](QPrinter& printer) {
        printer.setColorMode(mode);
        CDC dc;
        ASSERT_TRUE(dc.AttachPrinter(&printer));
        ASSERT_GT(dc.StartDoc("shapes"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        dc.SetPrintedPictures(pictures);
        DrawShapes(dc);
        dc.EndPage();
        ASSERT_GT(dc.EndDoc(), 0);
        if (pictures) {
            CPdfJoiner joiner;
            QString why;
            ASSERT_TRUE(joiner.Add(printer.outputFileName(), pictures, &why)) << why.toStdString();
            ASSERT_TRUE(joiner.Write(printer.outputFileName(), &why)) << why.toStdString();
        }
    });
    QFile file(dir.filePath(name + QStringLiteral(".pdf")));
    *formCount = file.open(QIODevice::ReadOnly) ? int(file.readAll().count("/Subtype /Form")) : -1;
    return page.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(PrintedPictures, ShapesDrawnAgainAreFormsWrittenOnceAndPrintAsDrawnDirectly)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QTemporaryDir dir;
    int forms = 0;
    const QImage direct =
        PrintShapes(dir, QStringLiteral("direct"), nullptr, QPrinter::Color, &forms);
    ASSERT_FALSE(direct.isNull());
    EXPECT_EQ(forms, 0);
    CPrintedPictures pictures(dir.filePath(QStringLiteral("pictures")));
    const QImage joined =
        PrintShapes(dir, QStringLiteral("joined"), &pictures, QPrinter::Color, &forms);
    ASSERT_EQ(joined.size(), direct.size());
    // Two bold glyphs and two vertical ones (名 and 刺, each drawn four times), and the cells,
    // drawn once, which go into the page itself.
    EXPECT_EQ(forms, 4);
    EXPECT_EQ(pictures.Count(), 5);
    // The same pixels but for the smoothing of a few edges; red and green text, navy cells.
    int differ = 0, red = 0, navy = 0, green = 0;
    for (int y = 0; y < direct.height(); ++y)
        for (int x = 0; x < direct.width(); ++x) {
            const QRgb a = direct.pixel(x, y), b = joined.pixel(x, y);
            if (!Near(a, b, 64))
                ++differ;
            red += b == qRgb(255, 0, 0);
            navy += b == qRgb(0, 0, 128);
            green += b == qRgb(0, 128, 0);
        }
    // An edge lying on a pixel boundary may fall a little to either side.
    EXPECT_LE(differ, (red + green + navy) / 100);
    EXPECT_GT(red, 1500);
    EXPECT_GT(navy, 1000);
    EXPECT_GT(green, 1000);
    KeepPictureToLookAt(direct, QStringLiteral("shapes_direct.png"));
    KeepPictureToLookAt(joined, QStringLiteral("shapes_joined.png"));

    // A job printed in grey draws the shapes as they are.
    CPrintedPictures grey(dir.filePath(QStringLiteral("grey")));
    PrintShapes(dir, QStringLiteral("grey"), &grey, QPrinter::GrayScale, &forms);
    EXPECT_EQ(forms, 0);
    EXPECT_EQ(grey.Count(), 0);
}

// A job's pictures file on a full disk: what the file cannot take gets no stand-in (it is drawn
// as it is), rather than a stand-in whose picture cannot be read when the file is joined.
TEST(PrintedPictures, AFullDiskGivesNoStandInThatCannotBeRead)
{
    ScopedFullFileSystem disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    ASSERT_TRUE(disk.Fill());
    CPrintedPictures pictures(disk.Path(QStringLiteral("job.pictures")));
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, 80, 40));
    const QImage shape = pictures.ShapeStandIn(CPrintedPictures::PathContent(path),
                                               QRectF(0, 0, 80, 40), qRgb(0, 0, 0));
    const QImage picture = pictures.StandIn(Picture());
    for (const QImage& standIn : {shape, picture}) {
        if (standIn.isNull())
            continue;
        CPrintedPictures::Encoded encoded;
        ASSERT_TRUE(
            pictures.Find(standIn.constScanLine(0), std::size_t(standIn.bytesPerLine()), &encoded));
        EXPECT_FALSE(pictures.Read(encoded).isEmpty()) << "a stand-in whose picture is lost";
    }
    EXPECT_TRUE(shape.isNull());
    EXPECT_TRUE(picture.isNull());
}
