// A large picture as a card's background (背景 → ファイル) shows on the canvas, and prints from
// a fresh start of the program through bands and directly, as the same picture laid on the card
// as an image part. The background's see-through drawing is made a band of rows at a time (it
// used to copy the whole picture several times over for every band of a printed page); a band
// misplaced, left out or drawn twice shows here as stripes out of place.
#include "OneCardFixture.h"
#include "PdfPrintSupport.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "TestTime.h"

#include "app/CPreviewFileDialog.h"
#include "catalog/CBackGroundCataloguePanel.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"
#include "sheets/CBackGroundSheet.h"

#include <QAction>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using namespace sheettest;

// The card, and its centre on the sheet.
const QPoint kCardCentre(500, 350);
const DRect kCard{-455, -275, 455, 275};
constexpr int kPrintDpi = 254; // a pixel per design unit

// 3600 x 2200 (24 MB of pixels: drawn in several bands), stripes of 100 rows and 150 columns in
// strong colours and white (see-through on the background, as the paper beneath it).
constexpr int kPictureW = 3600, kPictureH = 2200;
QImage StripedPicture()
{
    const QRgb colours[5] = {qRgb(220, 40, 40), qRgb(40, 170, 70), qRgb(40, 70, 210),
                             qRgb(240, 200, 40), qRgb(255, 255, 255)};
    QImage image(kPictureW, kPictureH, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = colours[(y / 100 + 2 * (x / 150)) % 5];
    }
    return image;
}

bool Near(QRgb a, QRgb b)
{
    constexpr int kTolerance = 24;
    return std::abs(qRed(a) - qRed(b)) <= kTolerance &&
        std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
        std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

// The pixels of rect that differ between the two images (the first few, and how many),
// leaving out those next to an edge of the picture's stripes in either (where two samplings of
// the same picture may lie a pixel or two apart); empty when none.
std::string Differing(const QImage& a, const QImage& b, const QRect& rect)
{
    const auto edge = [](const QImage& image, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (!Near(image.pixel(x + dx, y + dy), image.pixel(x, y)))
                    return true;
        return false;
    };
    int differing = 0;
    std::string where;
    for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y)
        for (int x = rect.left() + 2; x < rect.right() - 1; ++x)
            if (!Near(a.pixel(x, y), b.pixel(x, y)) && !edge(a, x, y) && !edge(b, x, y) &&
                ++differing <= 8)
                where += " (" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                    QString::number(a.pixel(x, y), 16).toStdString() + " against " +
                    QString::number(b.pixel(x, y), 16).toStdString() + ";";
    return differing ? std::to_string(differing) + " pixels:" + where : std::string();
}

// How many pixels of rect are not white.
int Coloured(const QImage& image, const QRect& rect)
{
    int coloured = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            coloured += Near(image.pixel(x, y), qRgb(255, 255, 255)) ? 0 : 1;
    return coloured;
}

class BackgroundPicture : public OneCardFixture {
protected:
    QRect CanvasRect(const DRect& r)
    {
        POINT p[2] = {{LONG(r.left), LONG(r.top)}, {LONG(r.right), LONG(r.bottom)}};
        View().LPtoDP(p, 2);
        return QRect(QPoint(std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y)),
                     QPoint(std::max(p[0].x, p[1].x) - 1, std::max(p[0].y, p[1].y) - 1));
    }
    // The card printed by a fresh start of the program.
    QImage Printed(const QString& card, bool direct)
    {
        ProgramTestFolders folders;
        CProfile::WriteProfileInt("Config", "PrintDirect", direct ? 1 : 0);
        const QString pdf = folders.Path(QStringLiteral("printed.pdf"));
        const ProgramRun run =
            RunProgram(folders, {QStringLiteral("/pt"), card, pdf}, testtime::Ms(240000));
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return pdfprint::Rasterise(pdf, kPrintDpi, folders.Path(QStringLiteral("page")))
            .convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(BackgroundPicture, ALargeBackgroundShowsAndPrintsAsTheSamePictureAsAPart)
{
    ASSERT_TRUE(ShowFrame(1024, 700));
    CTxPage* card = View().GetCurrentPage();
    ASSERT_NE(card, nullptr);
    const QString file = m_folders.Path(QStringLiteral("stripes.png"));
    ASSERT_TRUE(StripedPicture().save(file));

    // The background, as the panel's file pages set it; white made see-through on its 透明
    // page (the default near-white is left out on the screen, this one is not).
    Frame().ShowPanel(CMainFrame::EPanel::BackGround);
    auto* panel = dynamic_cast<CBackGroundCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->BackGroundSheet()->ApplyFile(file), 1);
    auto* background = dynamic_cast<CTxBackGround*>(card->GetBackGround());
    ASSERT_NE(background, nullptr);
    background->GetPictureStyle().transparent[0] = 0xFFFFFF;
    View().InvalidateCanvas(true);
    const QImage withBackground = Canvas();
    KeepPictureToLookAt(withBackground, QStringLiteral("background_canvas.png"));
    const QString backgroundCard = m_folders.Path(QStringLiteral("background.3zk"));
    ASSERT_TRUE(Doc().OnSaveDocument(backgroundCard));

    // The same picture as an image part (作成 → イメージファイルの挿入) in the box the background
    // gives it, alone on the card.
    const DRect area = background->GetRect();
    const CTxBackGround::Placement placed = CTxBackGround::ComputePlacement(
        background->GetFitMode(), kPictureW, kPictureH, area.left, area.top, area.right,
        area.bottom, background->GetPictureStyle());
    card->SetBackGround(nullptr);
    CTxImageParts* part = InsertPicture(file);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(card->GetPartsCount(), 1);
    part->SetRect(DRect{placed.left, placed.top, placed.right, placed.bottom});
    card->Deselect(nullptr);
    View().InvalidateCanvas(true);
    const QImage withPart = Canvas();
    KeepPictureToLookAt(withPart, QStringLiteral("part_canvas.png"));
    const QString partCard = m_folders.Path(QStringLiteral("part.3zk"));
    ASSERT_TRUE(Doc().OnSaveDocument(partCard));

    // The part is cut to the card, as the background is.
    const QRect shown = CanvasRect(kCard) & withPart.rect();
    ASSERT_GT(shown.width(), 100);
    EXPECT_GT(Coloured(withBackground, shown), shown.width() * shown.height() / 2);
    EXPECT_EQ(Differing(withBackground, withPart, shown), "");
    ResetFrame();

    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "bands");
        const QImage asBackground = Printed(backgroundCard, direct);
        const QImage asPart = Printed(partCard, direct);
        ASSERT_FALSE(asBackground.isNull());
        ASSERT_EQ(asBackground.size(), asPart.size());
        KeepPictureToLookAt(asBackground,
                            direct ? QStringLiteral("background_direct.png")
                                   : QStringLiteral("background_bands.png"));
        const QRect paper(kCardCentre + QPoint(int(kCard.left), int(kCard.top)),
                          kCardCentre + QPoint(int(kCard.right) - 1, int(kCard.bottom) - 1));
        EXPECT_GT(Coloured(asBackground, paper), paper.width() * paper.height() / 2);
        EXPECT_EQ(Differing(asBackground, asPart, paper & asPart.rect()), "");
    }
}
