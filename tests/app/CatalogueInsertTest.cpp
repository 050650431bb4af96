// The catalogue panels of the main frame put pictures and backgrounds on the card; a clip-art
// picture printed on a coloured card shows no box around it.
#include "FrameTestSupport.h"
#include "PdfPrintSupport.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "UserClick.h"
#include "quorvi_paths.h"

#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CThumbnailArea.h"
#include "catalog/CViewerThumbPage.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "model/CTxWmfParts.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

class CatalogueInsert : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        CProgramFolder::SetProgramDir(QString::fromUtf8(QUORVI_DATA_DIR));
    }
};

} // namespace

TEST_F(CatalogueInsert, ThePictureChosenInTheImagePanelIsInsertedIntoTheCard)
{
    Frame().OnCommand(ID_PANEL_IMAGE);
    ProcessEvents();
    auto* panel = dynamic_cast<CImageCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CViewerThumbPage* page = panel->Browser()->ThumbPage();
    ASSERT_FALSE(page->Items().empty()); // the sample catalogue
    CTxPage* card = View().GetCurrentPage();
    ASSERT_NE(card, nullptr);
    const int before = card->GetPartsCount();

    page->ClickThumbnail(0);
    panel->Browser()->InsertButton()->click();
    ASSERT_EQ(card->GetPartsCount(), before + 1);
    // The sample clip-art is drawn as metafiles.
    EXPECT_NE(dynamic_cast<CTxWmfParts*>(card->GetPartsList().front()), nullptr);
    EXPECT_TRUE(Doc().IsModified());

    // A thumbnail dropped on the main window is inserted as well.
    QMimeData mime;
    mime.setData(QString::fromLatin1(catalogue::PictureMimeType()),
                 page->Items()[1]->m_strName.toUtf8());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the frame's handler (the application routes drops of a real drag only).
    static_cast<QObject&>(Frame()).event(&drop);
    EXPECT_EQ(card->GetPartsCount(), before + 2);
}

TEST_F(CatalogueInsert, TheBackgroundPanelPutsTheChosenPictureBehindTheCard)
{
    Frame().OnCommand(ID_PANEL_BACKGROUND);
    ProcessEvents();
    auto* panel = dynamic_cast<CBackGroundCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CViewerThumbPage* page = panel->Browser()->ThumbPage();
    QTreeWidget* tree = page->Tree();
    ASSERT_GT(tree->topLevelItemCount(), 0);
    tree->topLevelItem(0)->setExpanded(true);
    ASSERT_GT(tree->topLevelItem(0)->childCount(), 0);
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    ASSERT_FALSE(page->Items().empty());
    page->ClickThumbnail(0);
    auto* background = dynamic_cast<CTxBackGround*>(View().GetCurrentPage()->GetBackGround());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetPaintStyle().fillKind, 4);
    EXPECT_NE(background->GetPicture(), nullptr);
}

// A clip-art picture of the catalogue on a coloured card: printed, the card's colour shows all
// round the picture's shape up to the corners of its box.
TEST_F(CatalogueInsert, ClipArtOnAColouredCardPrintsWithoutABox)
{
    using namespace sheettest;
    Frame().resize(1024, 700);
    Frame().show();
    Frame().OnCommand(ID_PANEL_IMAGE);
    ProcessEvents();
    auto* panel = dynamic_cast<CImageCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CViewerThumbPage* page = panel->Browser()->ThumbPage();
    ASSERT_FALSE(page->Items().empty());
    CTxPage* card = View().GetCurrentPage();
    ASSERT_NE(card, nullptr);
    const DPoint label = Doc().GetPageLabelSize(card);
    const COLORREF green = RGB(30, 120, 60);
    SolidBackground(card, DRect{-label.x / 2, -label.y / 2, label.x / 2, label.y / 2}, green);

    page->ClickThumbnail(0);
    QPushButton* insert = panel->Browser()->InsertButton();
    UserClick(insert, insert->rect().center());
    auto* picture = dynamic_cast<CTxWmfParts*>(card->GetPartsList().front());
    ASSERT_NE(picture, nullptr);
    const DRect box = picture->GetRect();
    ASSERT_GT(box.right - box.left, 100);

    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(0));
    View().SetPaperCheck(0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    CPrintInfo info;
    ASSERT_EQ(pdfprint::PrintToPdf(View(), Doc(), pdf, 300, info), 1)
        << info.m_strError.toStdString();
    const int dpi = 254; // 1/10 mm a pixel
    const QImage printed = pdfprint::Rasterise(pdf, dpi, dir.filePath(QStringLiteral("page")));
    ASSERT_FALSE(printed.isNull());
    KeepPictureToLookAt(printed, QStringLiteral("clip_art_card.png"));
    KeepPictureToLookAt(&Frame(), QStringLiteral("clip_art_frame.png"));

    // The card's label on the sheet (the whole sheet when the paper has no labels).
    DRect first{0, 0, Doc().GetLabelSize().x, Doc().GetLabelSize().y};
    Doc().GetPaper().GetLabelRect(0, first);
    const double cx = (first.left + first.right) / 2, cy = (first.top + first.bottom) / 2;
    auto at = [&](double x, double y) { return printed.pixel(int(cx + x), int(cy + y)); };
    auto isGreen = [&](QRgb c) {
        return std::abs(qRed(c) - 30) <= 10 && std::abs(qGreen(c) - 120) <= 10 &&
            std::abs(qBlue(c) - 60) <= 10;
    };
    // The four corners of the picture's box, just inside it: the card's colour.
    const double in = 8;
    for (DPoint p :
         {DPoint{box.left + in, box.top + in}, DPoint{box.right - in, box.top + in},
          DPoint{box.left + in, box.bottom - in}, DPoint{box.right - in, box.bottom - in}})
        EXPECT_TRUE(isGreen(at(p.x, p.y))) << p.x << "," << p.y;
    // Its middle: the picture.
    const DPoint mid{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    EXPECT_FALSE(isGreen(at(mid.x, mid.y)));
}
