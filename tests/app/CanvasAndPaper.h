// A card saved to a file, as the canvas shows it in sheet mode and as it comes out of the
// command-line print (through bands or directly), each a picture of the whole sheet at the same
// resolution, for tests that hold the paper against the canvas.
#pragma once

#include "AppTestSupport.h"
#include "CSheetRenderer.h"
#include "PdfPrintSupport.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"

#include "TestFolders.h"
#include "platform/Profile.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace canvasandpaper {

// The card as the canvas shows it in sheet mode, at dpi.
inline QImage Canvas(const QString& path, int dpi)
{
    ScriptedApp app;
    app.CreateQrControl();
    app.FillScreenFonts(); // as the window does: faces this machine lacks map to installed ones
    CQuorvi3Doc doc;
    EXPECT_TRUE(doc.OnOpenDocument(path));
    CQuorvi3View view(&doc);
    view.SetSheetMode(1);
    view.SetCurrentPage(doc.GetFrontPages()[0]);
    const DPoint size = doc.GetLabelSize();
    sheettest::SheetImage screen(size.x, size.y, dpi / 254.0, dpi, false);
    CSheetRenderer(doc, view.GetSheetRenderOptions(&screen.dc)).DrawSheet(&screen.dc);
    return screen.image;
}

// The card printed through the command line (/pt) into pdf, through bands or directly.
inline void PrintCard(const QString& card, const QString& pdf, bool direct)
{
    CProfile::WriteProfileInt("Config", "PrintDirect", direct ? 1 : 0);
    ScriptedApp app;
    testing::internal::CaptureStderr();
    app.InitInstance({QStringLiteral("/pt"), card, pdf});
    const std::string err = testing::internal::GetCapturedStderr();
    const int exitCode = app.GetExitCode();
    app.ExitInstance();
    EXPECT_EQ(exitCode, 0) << err;
}

// The card printed through the command line into a PDF, through bands or directly; its first
// page rasterised at dpi.
inline QImage Printed(ScopedTestFolders& folders, const QString& card, bool direct, int dpi)
{
    const QString pdf =
        folders.Path(direct ? QStringLiteral("direct.pdf") : QStringLiteral("bands.pdf"));
    PrintCard(card, pdf, direct);
    return pdfprint::Rasterise(pdf, dpi, pdf + QStringLiteral("-page"));
}

// The card on the canvas and printed through bands and directly, at dpi. With QUORVI_SHOTS set
// to a folder, the three pictures and the card are kept there, named after stem.
struct Sheets {
    QImage canvas, bands, direct;
};

inline Sheets CanvasAndPrints(ScopedTestFolders& folders, const QString& card, const QString& stem,
                              int dpi)
{
    Sheets s{Canvas(card, dpi), Printed(folders, card, false, dpi),
             Printed(folders, card, true, dpi)};
    EXPECT_FALSE(s.bands.isNull());
    EXPECT_FALSE(s.direct.isNull());
    // The page is the sheet (within the rounding of its size to whole pixels).
    for (const QImage* paper : {&s.bands, &s.direct}) {
        EXPECT_NEAR(paper->width(), s.canvas.width(), 2);
        EXPECT_NEAR(paper->height(), s.canvas.height(), 2);
    }
    KeepPictureToLookAt(s.canvas, stem + QStringLiteral("_canvas.png"));
    KeepPictureToLookAt(s.bands, stem + QStringLiteral("_bands.png"));
    KeepPictureToLookAt(s.direct, stem + QStringLiteral("_direct.png"));
    KeepFileToLookAt(card, stem + QStringLiteral(".3zk"));
    return s;
}

} // namespace canvasandpaper
