// Text prints as the canvas shows it: a card opened in the window and drawn on the canvas, and
// the same card printed by the print switch through bitmaps and directly, give every text part
// and every frame's text the same size, width and place.
#include "AppTestSupport.h"
#include "CMainFrame.h"
#include "CSheetRenderer.h"
#include "PdfPrintSupport.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"

#include "ImageInk.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/StorableClasses.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "text/CTxTextParts.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace sheettest;

namespace {

constexpr int kDpi = 300;
constexpr double kScale = kDpi / 254.0; // pixels a design unit

// The three pictures of a saved card: its canvas in the window, and its pages printed by the
// print switch through bitmaps and directly (rasterised at kDpi). The card's one label is the
// middle of its sheet, so that a design point is at the same pixel in each.
struct Pictures {
    QImage canvas, bitmap, direct;
};

Pictures DrawAndPrint(const QString& card, const ScopedTestFolders& folders, double W, double H)
{
    Pictures out;
    {
        // Opened in the window as a user opens it; the canvas at kDpi.
        ScriptedApp app;
        app.EnsureMainFrame();
        CQuorvi3Doc& doc = *app.GetDocument();
        EXPECT_TRUE(doc.OnOpenDocument(card));
        CQuorvi3View& view = *app.GetMainFrame()->GetCanvasView();
        view.OnInitialUpdate();
        view.SetSheetMode(1);
        SheetImage screen(W, H, kScale, 96, false);
        CSheetRenderer(doc, view.GetSheetRenderOptions(&screen.dc)).DrawSheet(&screen.dc);
        out.canvas = screen.image;
    }
    for (int direct : {0, 1}) {
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        const QString pdf = folders.Path(QStringLiteral("printed%1.pdf").arg(direct));
        ScriptedApp app;
        testing::internal::CaptureStderr();
        app.InitInstance({QStringLiteral("/pt"), card, pdf});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.GetExitCode(), 0) << err;
        app.ExitInstance();
        (direct ? out.direct : out.bitmap) =
            pdfprint::Rasterise(pdf, kDpi, folders.Path(QStringLiteral("page%1").arg(direct)));
    }
    const QString stem = QFileInfo(card).completeBaseName();
    KeepPictureToLookAt(out.canvas, stem + QStringLiteral("-canvas.png"));
    KeepPictureToLookAt(out.bitmap, stem + QStringLiteral("-bitmap.png"));
    KeepPictureToLookAt(out.direct, stem + QStringLiteral("-direct.png"));
    return out;
}

// The pixels of a rectangle of design units on a picture of the W x H sheet.
QImage Cell(const QImage& picture, const DRect& r, double W, double H)
{
    return picture.copy(int((r.left + W / 2) * kScale), int((r.top + H / 2) * kScale),
                        int(r.Width() * kScale), int(r.Height() * kScale));
}

// The printed cell's ink lies in the canvas's box, within a few pixels.
void ExpectSameBox(const QImage& canvas, const QImage& printed, int slack, const std::string& what)
{
    const QRect a = InkBox(canvas), b = InkBox(printed);
    ASSERT_FALSE(a.isEmpty()) << what;
    ASSERT_FALSE(b.isEmpty()) << what;
    EXPECT_NEAR(b.left(), a.left(), slack) << what;
    EXPECT_NEAR(b.right(), a.right(), slack) << what;
    EXPECT_NEAR(b.top(), a.top(), slack) << what;
    EXPECT_NEAR(b.bottom(), a.bottom(), slack) << what;
}

// A part's cell on the sheet and what it shows, for the messages.
struct Placed {
    DRect cell;
    std::string what;
};

// Saves a card of one label in the middle of a W x H sheet (50 units from each edge) whose
// parts add puts on the label's page.
void SaveCard(const QString& path, double W, double H, const std::function<void(CTxPage*)>& add)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, W, H, {Block(1, 1, W - 100, H - 100, 50, 50)});
    add(doc.GetFrontPages()[0]);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

// Hands check each part's cell on the canvas with the same cell printed through bitmaps, then
// printed directly.
void CheckPrintedCells(const Pictures& p, const std::vector<Placed>& placed, double W, double H,
                       const std::function<void(const QImage& canvas, const QImage& printed,
                                                const std::string& what)>& check)
{
    ASSERT_FALSE(p.bitmap.isNull());
    ASSERT_FALSE(p.direct.isNull());
    for (const Placed& part : placed) {
        const QImage canvas = Cell(p.canvas, part.cell, W, H);
        check(canvas, Cell(p.bitmap, part.cell, W, H), part.what + ", bitmap");
        check(canvas, Cell(p.direct, part.cell, W, H), part.what + ", direct");
    }
}

TextStyleRecord Style(const std::string& face, int unit, int size)
{
    TextStyleRecord st;
    std::memcpy(st.face, face.data(), std::min<std::size_t>(face.size(), sizeof st.face - 1));
    st.unit = unit;
    st.size = WORD(size);
    st.widthPercent = st.heightPercent = 100;
    st.fillKind = 1;
    return st;
}

} // namespace

// Text parts in each size unit, written down the column and along the line, turned by 15 degrees,
// mirrored and squeezed together (letter spacing -20), in a face the card names and this
// machine has, and in one it lacks (the vertical form "@ＭＳ ゴシック" a Windows card may
// store): the window maps the missing face to the default one, and so does printing.
TEST(PrintedText, TextPartsPrintAtTheirCanvasSizeInEverySizeUnit)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty());
    ScopedTestFolders folders;
    RegisterStorableClasses();
    struct Row {
        const char* face;
        bool installed;
    };
    const Row rows[] = {{"ＭＳ ゴシック", true}, {"@ＭＳ ゴシック", false}};
    struct Unit {
        int unit, size; // about 4 mm each
    };
    const Unit units[] = {{0, 113}, {1, 40}, {2, 40}};
    const double W = 1800, H = 700, cell = 260;
    std::vector<Placed> placed;
    const QString card = folders.Path(QStringLiteral("texts.3zk"));
    SaveCard(card, W, H, [&](CTxPage* page) {
        int column = 0;
        for (bool horizontal : {false, true})
            for (const Unit& u : units) {
                for (int r = 0; r < 2; ++r) {
                    const DPoint c{-W / 2 + 110 + cell * (column + 0.5), (r - 0.5) * cell};
                    auto* part = new CTxTextParts;
                    part->Header().direction = horizontal ? 1 : 0;
                    part->Header().letterSpacing = -20;
                    const std::string text = cp932::FromUtf8("縦書きAB");
                    const std::string face = cp932::FromUtf8(rows[r].face);
                    EXPECT_TRUE(part->SetText(text, std::vector<BYTE>(text.size(), 0),
                                              {Style(face, u.unit, u.size)}));
                    part->SetBox(horizontal ? DRect{c.x - 100, c.y - 30, c.x + 100, c.y + 30}
                                            : DRect{c.x - 30, c.y - 100, c.x + 30, c.y + 100});
                    part->Expand();
                    part->ComputeAdvances(static_cast<CDC*>(nullptr));
                    part->Relayout(0);
                    part->FitAcross(1);
                    part->Compact();
                    part->SetAngle(15);
                    part->ToggleMirrorHorizontal();
                    page->AddParts(part);
                    placed.push_back(
                        {DRect{c.x - cell / 2, c.y - cell / 2, c.x + cell / 2, c.y + cell / 2},
                         std::string(horizontal ? "horizontal" : "vertical") + ", size unit " +
                             std::to_string(u.unit) + ", " +
                             (rows[r].installed ? "installed face" : "missing face")});
                }
                ++column;
            }
    });
    CheckPrintedCells(
        DrawAndPrint(card, folders, W, H), placed, W, H,
        [](const QImage& canvas, const QImage& printed, const std::string& what) {
            // On the canvas as large as the style says (about 4 mm across the
            // line); printed as large, in the same place, with about as much ink.
            const QRect ink = InkBox(canvas);
            EXPECT_GT(std::min(ink.width(), ink.height()), 35 * kScale) << what;
            ExpectSameBox(canvas, printed, 3, what);
            EXPECT_NEAR(DarkPixels(printed), DarkPixels(canvas), DarkPixels(canvas) / 5) << what;
        });
}

// Frames fitting "TEL:03-3333-4444" to boxes of several sizes in each size mode, in a fixed
// and a proportional face: the text is as wide, and starts and ends at the same place, on the
// canvas, through bitmaps and directly.
TEST(PrintedText, FrameTextKeepsItsCanvasWidthInPrint)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty());
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const double W = 1200, H = 800;
    std::vector<Placed> placed;
    const QString card = folders.Path(QStringLiteral("frames.3zk"));
    SaveCard(card, W, H, [&](CTxPage* page) {
        int i = 0;
        for (const char* face : {"ＭＳ ゴシック", "ＭＳ Ｐ明朝"})
            for (int mode : {0, 1, 2})
                for (const DPoint size : {DPoint{275, 30}, DPoint{180, 36}, DPoint{225, 42}}) {
                    const double x = -W / 2 + 90 + (i % 3) * 350, y = -H / 2 + 80 + (i / 3) * 110;
                    auto* frame = new CTxFrameParts(DRect{x, y, x + size.x, y + size.y});
                    frame->m_strOwnText = "TEL:03-3333-4444";
                    frame->m_style.sizeMode = FrameTextStyle::SizeMode(mode);
                    frame->m_style.fontSize = 100;
                    const std::string f = cp932::FromUtf8(face);
                    std::memcpy(frame->m_style.face1, f.data(), f.size());
                    std::memcpy(frame->m_style.face2, f.data(), f.size());
                    page->AddParts(frame);
                    placed.push_back({DRect{x - 10, y - 10, x + 340, y + size.y + 20},
                                      std::string(face) + ", size mode " + std::to_string(mode) +
                                          ", box " + std::to_string(int(size.x)) + " x " +
                                          std::to_string(int(size.y))});
                    ++i;
                }
    });
    CheckPrintedCells(DrawAndPrint(card, folders, W, H), placed, W, H,
                      [](const QImage& canvas, const QImage& printed, const std::string& what) {
                          ExpectSameBox(canvas, printed, 2, what);
                      });
}
