// Direct printing (Config "PrintDirect" 1) prints every part and background the canvas shows,
// as printing through bitmaps does: a photo card's decorative frame and a background picture
// with a transparent colour, printed from the window and by the print switch.
#include "AppTestSupport.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "UserClick.h"
#include "WindowPrintSupport.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "PdfPrintSupport.h"
#include "catalog/CPhotoFilePage.h"
#include "catalog/CPhotoFramePage.h"
#include "catalog/CPhotoPanel.h"
#include "graphics/StorableClasses.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "quorvi_paths.h"
#include "res/CommandIds.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace sheettest;

namespace {

constexpr COLORREF kFrameColour = RGB(0, 90, 160);
constexpr QRgb kPhotoColour = qRgb(230, 120, 40);
constexpr QRgb kSeeThrough = qRgb(255, 0, 255);

// A photo of two halves: the left one orange, the right one of the colour made transparent.
QString WritePhoto(const QString& folder)
{
    QImage photo(200, 120, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, x < 100 ? kPhotoColour : kSeeThrough);
    const QString path = QDir(folder).filePath(QStringLiteral("half.png"));
    photo.save(path);
    return path;
}

// Pixels of a that differ by more than 40 in a channel from each pixel of b around the same
// place (the two prints may place an edge a pixel apart).
int Differing(const QImage& a, const QImage& b)
{
    int n = 0;
    const auto close = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))}) <= 40;
    };
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found =
                        u >= 0 && v >= 0 && u < w && v < h && close(a.pixel(x, y), b.pixel(u, v));
                }
            n += !found;
        }
    return n;
}

int Count(const QImage& image, const std::function<bool(QRgb)>& is)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += is(image.pixel(x, y));
    return n;
}

bool Near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
        std::abs(qGreen(a) - qGreen(b)) <= tolerance && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

int PrintSwitch(const QString& card, const QString& pdf, int direct)
{
    CProfile::WriteProfileInt("Config", "PrintDirect", direct);
    ScriptedApp app;
    const int started = app.InitInstance({QStringLiteral("/pt"), card, pdf});
    const int code = app.GetExitCode();
    app.ExitInstance();
    return started == 0 ? code : -1;
}

} // namespace

TEST(DirectPrint, PhotoFrameAndTransparentBackgroundPrintAsThroughBitmaps)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty());
    ScopedTestFolders folders;
    CProgramFolder::SetProgramDir(QString::fromUtf8(QUORVI_DATA_DIR));
    CMessageBoxScript::Clear();
    QTemporaryDir dir;
    WritePhoto(dir.path());
    CProfile::WriteProfileString(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"),
                                 cp932::FromQString(dir.path()));

    ScriptedApp app;
    app.EnsureMainFrame();
    CMainFrame* frame = app.GetMainFrame();
    CQuorvi3Doc& doc = *app.GetDocument();
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetPhotoCard(1).SetUseCardData(0));
    frame->resize(1024, 700);
    frame->show();
    frame->GetCanvasView()->OnInitialUpdate();

    // The photo and a decorative frame in its colour, from the photo panel.
    frame->OnCommand(ID_PANEL_DESIGN);
    QCoreApplication::processEvents();
    auto* panel = dynamic_cast<CPhotoPanel*>(frame->GetPanelView());
    ASSERT_NE(panel, nullptr);
    CPhotoSheet* sheet = panel->PhotoSheet();
    ASSERT_EQ(sheet->FilePage()->Entries().size(), 1u);
    sheet->FilePage()->Choose(0);
    sheet->setCurrentWidget(sheet->FramePage());
    ASSERT_FALSE(sheet->FramePage()->Frames().empty());
    sheet->FramePage()->Choose(0);
    sheet->FramePage()->ColorChosen(kFrameColour);
    auto* framePart = dynamic_cast<CTxImageParts*>(doc.GetFrameImageParts());
    ASSERT_NE(framePart, nullptr);
    ASSERT_EQ(framePart->GetFrameColor(), kFrameColour);

    // The photo's right half is made see-through (画像調整, 透明色).
    CQuorvi3View* view = frame->GetCanvasView();
    auto* background = dynamic_cast<CTxBackGround*>(view->GetCurrentPage()->GetBackGround());
    ASSERT_NE(background, nullptr);
    PictureStyle& style = background->GetPictureStyle();
    style.transparentSwitch = 1;
    style.transparent[0] = RGB(qRed(kSeeThrough), qGreen(kSeeThrough), qBlue(kSeeThrough));
    style.tolerance = 0;
    const QString card = dir.filePath(QStringLiteral("photo.3zk"));
    ASSERT_TRUE(doc.OnSaveDocument(card));

    // Printed from the window in direct mode, into a PDF file.
    CProfile::WriteProfileInt("Config", "PrintDirect", 1);
    ASSERT_TRUE(windowprint::ChoosePdfPrinter(app));
    const QString fromWindow = dir.filePath(QStringLiteral("window.pdf"));
    ASSERT_TRUE(windowprint::ClickPrintInto(app, *frame, fromWindow));

    // The saved card printed by the switch, through bitmaps and directly.
    const QString bitmap = dir.filePath(QStringLiteral("bitmap.pdf"));
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    ASSERT_EQ(PrintSwitch(card, bitmap, 0), 0);
    ASSERT_EQ(PrintSwitch(card, direct, 1), 0);

    const int dpi = 100;
    const QImage reference = pdfprint::Rasterise(bitmap, dpi, dir.filePath(QStringLiteral("b")));
    ASSERT_FALSE(reference.isNull());
    const int pixels = reference.width() * reference.height();
    const auto isFrame = [](QRgb p) {
        return Near(
            p, qRgb(GetRValue(kFrameColour), GetGValue(kFrameColour), GetBValue(kFrameColour)));
    };
    const auto isPhoto = [](QRgb p) { return Near(p, kPhotoColour); };
    const auto isSeeThrough = [](QRgb p) { return Near(p, kSeeThrough, 60); };
    // Through bitmaps: the frame, the photo's left half, and no trace of its right half.
    const int frameInk = Count(reference, isFrame);
    const int photoInk = Count(reference, isPhoto);
    ASSERT_GT(frameInk, pixels / 200);
    ASSERT_GT(photoInk, pixels / 20);
    EXPECT_EQ(Count(reference, isSeeThrough), 0);

    for (const QString& pdf : {fromWindow, direct}) {
        SCOPED_TRACE(pdf.toStdString());
        const QImage page = pdfprint::Rasterise(pdf, dpi, pdf + QStringLiteral("-page"));
        ASSERT_EQ(page.size(), reference.size());
        KeepPictureToLookAt(page, QFileInfo(pdf).baseName() + QStringLiteral(".png"));
        KeepPictureToLookAt(reference, QStringLiteral("bitmap.png"));
        EXPECT_NEAR(Count(page, isFrame), frameInk, frameInk / 10);
        EXPECT_NEAR(Count(page, isPhoto), photoInk, photoInk / 20);
        EXPECT_EQ(Count(page, isSeeThrough), 0);
        EXPECT_LT(Differing(page, reference), pixels / 100);
    }
}

// Every bundled design, and pictures with transparent colours, turned, cut to a shape and made
// translucent, on the labels of one sheet: the direct print shows each label as the print
// through bitmaps does.
TEST(DirectPrint, EveryBundledDesignAndPictureEffectPrintsAsThroughBitmaps)
{
    ScopedTestFolders folders;
    CProgramFolder::SetProgramDir(QString::fromUtf8(QUORVI_DATA_DIR));
    RegisterStorableClasses();
    QStringList designs;
    for (const char* branch : {"個人/横長", "会社/横長", "個人/縦長", "会社/縦長"}) {
        const QDir d(QString::fromUtf8(QUORVI_DATA_DIR "/Template/名刺/") +
                     QString::fromUtf8(branch));
        for (const QString& f : d.entryList({QStringLiteral("*.DSF")}, QDir::Files, QDir::Name))
            designs << d.filePath(f);
    }
    ASSERT_EQ(designs.size(), 12);

    // Six landscape cards above six portrait ones, and a label of pictures beneath, in the
    // window (whose QR code control the phone-book codes of the designs need).
    ScriptedApp app;
    app.EnsureMainFrame();
    CQuorvi3Doc& doc = *app.GetDocument();
    SetFixedPaper(doc, 3450, 2900,
                  {Block(2, 3, 910, 550, 50, 50, 50), Block(1, 6, 550, 910, 50, 1250, 10),
                   Block(1, 1, 910, 550, 50, 2250)});
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    CQuorvi3View& view = *app.GetMainFrame()->GetCanvasView();
    view.OnInitialUpdate();
    view.SetPaperCheck(0);
    ASSERT_EQ(doc.GetFrontPages().size(), 13u);
    for (int i = 0; i < 12; ++i) {
        view.SetCurrentPage(doc.GetFrontPages()[std::size_t(i)]);
        view.SetCurrentLabel(i);
        ASSERT_EQ(doc.LoadDesignIntoLabel(designs[i]), 1) << designs[i].toStdString();
    }
    QTemporaryDir dir;
    CTxPage* pictures = doc.GetFrontPages()[12];
    SolidBackground(pictures, DRect{-455, -275, 455, 275}, RGB(250, 250, 210));
    const QString photo = WritePhoto(dir.path());
    auto addPicture = [&](DRect box, double angle, int shape, int translucent) {
        auto* image = new CTxImageParts;
        image->SetRect(box);
        ASSERT_EQ(image->LoadFile(photo), 1);
        PictureStyle style;
        CTxBackGround::InitPictureStyle(style);
        style.transparentSwitch = 1;
        style.transparent[0] = RGB(qRed(kSeeThrough), qGreen(kSeeThrough), qBlue(kSeeThrough));
        style.dieCutShape = WORD(shape);
        image->SetAttribute(kAttrPictureStyle, &style, 0);
        image->SetAngle(angle);
        BlockEffectStyle effect;
        effect.transparency = translucent;
        image->SetAttribute(kAttrBlockEffect, &effect, 0);
        pictures->AddParts(image);
    };
    addPicture(DRect{-430, -250, -30, -10}, 0, 0, 0);
    addPicture(DRect{30, -250, 430, -10}, 30, 0, 0);
    addPicture(DRect{-430, 20, -30, 260}, 0, 1, 0);
    addPicture(DRect{30, 20, 430, 260}, 0, 0, 50);

    QImage pages[2];
    for (int direct : {0, 1}) {
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        const QString pdf = dir.filePath(QStringLiteral("sheet%1.pdf").arg(direct));
        CPrintInfo info;
        ASSERT_EQ(pdfprint::PrintToPdf(view, doc, pdf, 200, info), 1)
            << info.m_strError.toStdString();
        pages[direct] = pdfprint::Rasterise(pdf, 127, pdf); // 2 units a pixel
        ASSERT_FALSE(pages[direct].isNull());
        KeepPictureToLookAt(pages[direct], QStringLiteral("designs%1.png").arg(direct));
    }
    ASSERT_EQ(pages[0].size(), pages[1].size());
    for (int i = 0; i < 13; ++i) {
        DRect r;
        ASSERT_TRUE(doc.GetPaper().GetLabelRect(i, r));
        const QRect cell(int(r.left / 2), int(r.top / 2), int((r.right - r.left) / 2),
                         int((r.bottom - r.top) / 2));
        const QImage a = pages[0].copy(cell), b = pages[1].copy(cell);
        const int differing = Differing(a, b);
        EXPECT_LT(differing, cell.width() * cell.height() / 50)
            << "label " << i << (i < 12 ? " " + designs[i].toStdString() : std::string());
    }
}
