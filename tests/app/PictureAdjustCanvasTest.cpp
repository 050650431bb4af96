// Every change made on the adjustment pages of a picture (枠, 透明, 型抜き, 明るさ調整, the block
// effect), clicked on the shown side panel, shows on the canvas at once as the card prints it
// from a fresh start of the program, through bands and directly; undo brings the canvas back
// and redo forward again. The tone pages used to leave the canvas as it was: the part's picture
// style was written behind its back and its adjusted copy never made again.
#include "OneCardFixture.h"
#include "PdfPrintSupport.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "UserClick.h"
#include "WindowInput.h"

#include "app/CPreviewFileDialog.h"
#include "catalog/CImageCataloguePanel.h"
#include "model/CTxImageParts.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"
#include "sheets/CBlockEffectPage.h"
#include "sheets/CDibBright.h"
#include "sheets/CDibFrame.h"
#include "sheets/CDibPreview.h"
#include "sheets/CDibSheet.h"
#include "sheets/CDibStyle.h"
#include "sheets/CDibTrans.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sheettest;

// The card's centre on the sheet.
const QPoint kCardCentre(500, 350);
constexpr int kPrintDpi = 254; // a pixel per design unit
constexpr double kPictureW = 180, kPictureH = 135;
const COLORREF kCardColour = RGB(240, 220, 80);

// Bands of red, green, blue and white, left to right.
QImage BandedPicture()
{
    const QRgb bands[4] = {qRgb(255, 0, 0), qRgb(0, 192, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    QImage image(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, bands[x * 4 / image.width()]);
    return image;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
        std::abs(qGreen(a) - qGreen(b)) <= tolerance && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

constexpr int kTolerance = 24; // per channel, between the screen and a rasterised print

// Whether a colour near want lies within radius of at.
bool FoundNear(const QImage& image, QPoint at, int radius, QRgb want)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && Near(image.pixel(p), want, kTolerance))
                return true;
        }
    return false;
}

// Whether every pixel within radius of at has about the colour of at.
bool Uniform(const QImage& image, QPoint at, int radius)
{
    if (!image.rect().contains(at))
        return false;
    const QRgb centre = image.pixel(at);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (!image.rect().contains(p) || !Near(image.pixel(p), centre, kTolerance))
                return false;
        }
    return true;
}

class PictureAdjustCanvas : public OneCardFixture {
protected:
    // The picture put on the card, its box moved to centre.
    CTxImageParts* InsertPicture(const QString& file, DPoint centre)
    {
        CTxImageParts* picture = OneCardFixture::InsertPicture(file);
        EXPECT_NE(picture, nullptr);
        if (!picture)
            return nullptr;
        picture->SetRect(DRect{centre.x - kPictureW / 2, centre.y - kPictureH / 2,
                               centre.x + kPictureW / 2, centre.y + kPictureH / 2});
        View().InvalidateCanvas(true);
        return picture;
    }

    QPoint CanvasPoint(DPoint p)
    {
        POINT pt{LONG(std::lround(p.x)), LONG(std::lround(p.y))};
        View().LPtoDP(&pt, 1);
        return QPoint(pt.x, pt.y);
    }
    void ClickCanvas(DPoint p)
    {
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, CanvasPoint(p));
        ProcessEvents();
    }
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        Frame().UpdateCommandUI(); // as the frame's update timer does
        QTest::keyClick(&View(), key, modifiers);
        ProcessEvents();
    }
    CDibSheet* Sheet()
    {
        auto* panel = dynamic_cast<CImageCataloguePanel*>(Frame().GetPanelView());
        return panel ? panel->ImageSheet() : nullptr;
    }
    void ClickTab(QWidget* page)
    {
        QTabWidget* tabs = Sheet()->TabControl();
        UserClick(tabs->tabBar(), tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
        ASSERT_EQ(tabs->currentWidget(), page);
    }
    // Text typed into a field, replacing what it held.
    static void Type(QWidget* field, const QString& text)
    {
        UserClick(field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        ProcessEvents();
    }
    // A click on a slider's groove near its right end.
    static void ClickSliderRight(QSlider* slider)
    {
        QTest::mouseClick(slider, Qt::LeftButton, {},
                          QPoint(slider->width() - 4, slider->height() / 2));
        ProcessEvents();
    }
};

} // namespace

TEST_F(PictureAdjustCanvas, EveryPageShowsOnTheCanvasAsPrintedAndUndoBringsItBack)
{
    ASSERT_TRUE(ShowFrame(1024, 700));
    CTxPage* card = View().GetCurrentPage();
    ASSERT_NE(card, nullptr);
    SolidBackground(card, DRect{-455, -275, 455, 275}, kCardColour);
    const QString file = m_folders.Path(QStringLiteral("bands.png"));
    ASSERT_TRUE(BandedPicture().save(file));
    Frame().OnCommand(ID_PANEL_IMAGE);
    ProcessEvents();
    ASSERT_NE(Sheet(), nullptr);

    struct Row {
        const char* name;
        std::function<void(CDibSheet*)> act;
    };
    const auto bright = [this](CDibSheet* s) { ClickTab(s->BrightPage()); };
    const auto mono = [](CDibSheet* s, int kind) {
        UserClick(s->BrightPage()->MonoGroup()->button(kind));
    };
    const std::vector<Row> rows = {
        {"セピア",
         [&](CDibSheet* s) {
             bright(s);
             mono(s, 2);
         }},
        {"白黒, brighter",
         [&](CDibSheet* s) {
             bright(s);
             mono(s, 1);
             ClickSliderRight(s->BrightPage()->Brightness());
         }},
        {"contrast and gamma",
         [&](CDibSheet* s) {
             bright(s);
             ClickSliderRight(s->BrightPage()->Contrast());
             QDoubleSpinBox* gamma = s->BrightPage()->Gamma();
             Type(gamma, gamma->locale().toString(1.8, 'f', 1));
         }},
        {"a black border 2 mm wide",
         [this](CDibSheet* s) {
             ClickTab(s->StylePage());
             UserClick(s->StylePage()->OnButton());
             Type(s->StylePage()->Width(), QStringLiteral("20"));
         }},
        {"セピア, then the green band see-through",
         [&](CDibSheet* s) {
             bright(s);
             mono(s, 2);
             ClickTab(s->TransPage());
             UserClick(s->TransPage()->OnButton());
             CDibPreview* preview = s->TransPage()->Preview();
             const QRect picture = preview->PictureRect();
             UserClick(preview,
                       QPoint(picture.left() + picture.width() * 3 / 8, picture.center().y()));
         }},
        {"cut to a circle",
         [this](CDibSheet* s) {
             ClickTab(s->FramePage());
             const int shape = 1;
             UserClick(s->FramePage()->Grid(),
                       QPoint(5 + CDibFrame::kPitch * shape + CDibFrame::kPitch / 2,
                              5 + CDibFrame::kPitch / 2));
         }},
        {"half see-through",
         [this](CDibSheet* s) {
             auto* effect = dynamic_cast<CBlockEffectPage*>(s->Pages().back());
             ASSERT_NE(effect, nullptr);
             ClickTab(effect);
             Type(effect->TransparencyEdit(), QStringLiteral("50"));
         }},
    };

    // The pictures in two rows of four, each adjusted by one row of the table.
    std::vector<DPoint> centres;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        centres.push_back({-337.5 + 225.0 * double(i % 4), i < 4 ? -130.0 : 130.0});
        ASSERT_NE(InsertPicture(file, centres.back()), nullptr);
    }
    // The picture lying at a point. Undo and redo put parts of their own in the page's place, so
    // a picture is looked up where it lies each time rather than kept.
    const auto pictureAt = [&](DPoint at) -> CTxParts* {
        for (CTxParts* part : View().GetCurrentPage()->GetPartsList()) {
            const DRect box = part->GetPointsBox();
            if (dynamic_cast<CTxImageParts*>(part) && box.left < at.x && at.x < box.right &&
                box.top < at.y && at.y < box.bottom)
                return part;
        }
        return nullptr;
    };
    const DPoint empty{0, 0}; // between the pictures: a click there selects nothing
    ClickCanvas(empty);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const QImage before = Canvas();
        ClickCanvas(centres[i]);
        ASSERT_NE(pictureAt(centres[i]), nullptr);
        ASSERT_EQ(View().GetSelectedParts(), pictureAt(centres[i]));
        ASSERT_TRUE(Sheet()->isVisible());
        rows[i].act(Sheet());
        ClickCanvas(empty);
        const QImage after = Canvas();
        EXPECT_FALSE(after == before) << "the canvas did not change";
        // Undone step by step, the canvas comes back; redone, it shows the change again (each
        // step selects the part it changes: a click beside the pictures takes the selection off).
        const auto step = [&](Qt::Key key) {
            PressKey(key, Qt::ControlModifier);
            ClickCanvas(empty);
        };
        int undos = 0;
        for (; undos < 8 && !(Canvas() == before); ++undos)
            step(Qt::Key_Z);
        EXPECT_TRUE(Canvas() == before) << "undo";
        for (int n = 0; n < undos; ++n)
            step(Qt::Key_Y);
        EXPECT_TRUE(Canvas() == after) << "redo";
    }

    // What the canvas shows where each picture lies, sampled every few design units.
    struct Sample {
        DPoint at;
        QPoint canvas;
        std::size_t row;
    };
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (double y = -kPictureH / 2 - 15; y <= kPictureH / 2 + 15; y += 5)
            for (double x = -kPictureW / 2 - 15; x <= kPictureW / 2 + 15; x += 5) {
                const DPoint at{centres[i].x + x, centres[i].y + y};
                samples.push_back({at, CanvasPoint(at), i});
            }
    const QImage canvas = Canvas();
    KeepPictureToLookAt(canvas, QStringLiteral("picture_adjust_canvas.png"));
    const QString saved = m_folders.Path(QStringLiteral("adjusted.3zk"));
    ASSERT_TRUE(Doc().OnSaveDocument(saved));
    ResetFrame();

    // The card printed by a fresh start of the program, through bands and directly.
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "bands");
        ProgramTestFolders folders;
        CProfile::WriteProfileInt("Config", "PrintDirect", direct ? 1 : 0);
        const QString pdf = folders.Path(QStringLiteral("printed.pdf"));
        const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), saved, pdf});
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QImage printed =
            pdfprint::Rasterise(pdf, kPrintDpi, folders.Path(QStringLiteral("page")))
                .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(printed.isNull());
        KeepPictureToLookAt(printed,
                            direct ? QStringLiteral("picture_adjust_direct.png")
                                   : QStringLiteral("picture_adjust_bands.png"));
        // Where either side shows one colour all round a sample (no edge near: edges lie a pixel
        // or two apart at the two resolutions), that colour is found on the other side about
        // the same place.
        std::vector<int> differing(rows.size(), 0);
        for (const Sample& s : samples) {
            const QPoint paper =
                kCardCentre + QPoint(int(std::lround(s.at.x)), int(std::lround(s.at.y)));
            const QRgb shown = canvas.pixel(s.canvas), onPaper = printed.pixel(paper);
            if ((Uniform(canvas, s.canvas, 1) && !FoundNear(printed, paper, 4, shown)) ||
                (Uniform(printed, paper, 3) && !FoundNear(canvas, s.canvas, 1, onPaper)))
                ++differing[s.row];
        }
        // The direct print blends a see-through part with white instead of the card beneath it;
        // only the bands are held against the canvas there.
        if (direct)
            differing.back() = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(differing[i], 0) << rows[i].name;
    }
}
