// The catalogue panels of the main frame put pictures and backgrounds on the card.
#include "FrameTestSupport.h"
#include "quorvi_paths.h"

#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CThumbnailArea.h"
#include "catalog/CViewerThumbPage.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "res/CommandIds.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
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
    EXPECT_NE(dynamic_cast<CTxImageParts*>(card->GetPartsList().front()), nullptr);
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
