/*
 * Drives the catalogue panels as a user would, with clicks, tab changes and tree choices, and
 * looks at what arrives on the card. A FakeCard stands in for the document: its Target hands the
 * panel a set of callbacks that store parts and count calls. The fixture points the program folder
 * at the sample catalogue before a panel is built. A panel message then fills the thumbnail page,
 * which has to happen before anything can be clicked.
 */
#include "CatalogueTestSupport.h"
#include "TestPictures.h"

#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CDriveList.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CThumbnailArea.h"
#include "catalog/CViewerFilePage.h"
#include "catalog/CViewerThumbPage.h"
#include "graphics/CDIB.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "model/ModelClasses.h"
#include "platform/Cp932.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A card that records what the panels put on it.
struct FakeCard {
    std::vector<std::unique_ptr<CTxParts>> parts;
    std::unique_ptr<CTxParts> background;
    int undos = 0;
    int backgroundSets = 0; // each replacement is an undo step of the document's own
    bool refuse = false;

    // The callbacks hold a pointer to this card, so it must outlive the panel that gets them; the
    // tests declare the card first for that reason.
    CatalogueTarget Target()
    {
        CatalogueTarget t;
        // Answering 1 takes ownership of the part. Answering 0 leaves it with the caller, and
        // nothing is stored.
        t.insertImage = [this](CTxParts* p) {
            if (refuse)
                return 0;
            parts.emplace_back(p);
            return 1;
        };
        t.getBackGround = [this] { return background.get(); };
        // Storing the new background deletes the old one, so a pointer obtained earlier is dead
        // after this call.
        t.setBackGround = [this](CTxParts* p) {
            ++backgroundSets;
            background.reset(p);
            return 1;
        };
        t.saveUndo = [this] { ++undos; };
        t.labelRect = [] { return DRect{-455, -275, 455, 275}; };
        return t;
    }
};

// Delivers a press and a release straight to the widget. Both are handled before Click returns, so
// the result can be checked at once.
void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)),
                        button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class CataloguePanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterModelClasses();
        CProgramFolder::SetProgramDir(cattest::DataDir());
        CDriveList::SetListHome(false); // nothing of the real home folder is listed
    }
    // The setting is shared by the whole process and has to be put back for tests that run later.
    void TearDown() override { CDriveList::SetListHome(true); }
    ScopedTestFolders m_folders;
};

} // namespace

TEST_F(CataloguePanels, ImagePanelInsertsTheClickedPictureIntoTheCard)
{
    FakeCard card;
    CImageCataloguePanel panel(card.Target());
    panel.resize(320, 640);
    panel.show();
    panel.OnPanelMessage(0x402);
    CViewerThumbPage* page = panel.Browser()->ThumbPage();
    ASSERT_GT(page->Tree()->topLevelItemCount(), 0);
    ASSERT_EQ(page->Items().size(), 6u); // the sample shapes
    // Lets pending layout and paint events run, so the picture and the click positions below fit
    // the finished panel.
    QApplication::processEvents();
    KeepPictureToLookAt(&panel, QStringLiteral("catalogue_image_panel.png"));

    // Nothing chosen: 挿入 says so and inserts nothing.
    panel.Browser()->InsertButton()->click();
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42160u);
    EXPECT_TRUE(card.parts.empty());

    // A click on the second thumbnail, then 挿入.
    CThumbnailArea* area = page->Area();
    // One thumbnail takes its own size plus 12 pixels. Adding one cell to the first position
    // reaches the second thumbnail, and the further 10 pixels land inside it.
    const int cell = area->ThumbSize() + 12;
    Click(area, QPoint(1 + 4 + cell + 10, 1 + 4 + 10));
    ASSERT_EQ(page->GetSelected(), 1);
    panel.Browser()->InsertButton()->click();
    ASSERT_EQ(card.parts.size(), 1u);
    auto* image = dynamic_cast<CTxImageParts*>(card.parts[0].get());
    ASSERT_NE(image, nullptr);
    // The part names the chosen file in its stored form; the document reads it (see
    // CatalogueInsertTest).
    EXPECT_EQ(Cp932Path(image->GetPath()), page->GetChosenFile());

    // A double click inserts at once; a refused part is not kept.
    const QPointF at(1 + 4 + 10, 1 + 4 + 10);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, area->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Only the double-click event is sent, with no press before it, so it has to choose and insert
    // by itself.
    QApplication::sendEvent(area, &twice);
    EXPECT_EQ(card.parts.size(), 2u);
    card.refuse = true;
    EXPECT_EQ(panel.Browser()->OnInsert(), 0);
}

TEST_F(CataloguePanels, BackgroundPanelPutsEachChoiceOnTheCard)
{
    FakeCard card;
    CBackGroundCataloguePanel panel(card.Target());
    panel.resize(320, 640);
    panel.OnPanelMessage(0x402);
    CViewerThumbPage* page = panel.Browser()->ThumbPage();
    QTreeWidget* tree = page->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    tree->topLevelItem(0)->setExpanded(true);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    // Making the subgroup current is what loads its four backgrounds into the page.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    ASSERT_EQ(page->Items().size(), 4u);
    // There is no insert button here, because a click on a thumbnail already puts the background
    // on the card.
    EXPECT_EQ(panel.Browser()->InsertButton(), nullptr);
    page->ClickThumbnail(2);
    ASSERT_NE(card.background, nullptr);
    auto* bg = dynamic_cast<CTxBackGround*>(card.background.get());
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetPaintStyle().fillKind, 4);
    // The background spans the card, so its right edge is the 455 of labelRect.
    EXPECT_EQ(bg->GetRect().right, 455);
    page->ClickThumbnail(3);
    // One step per choice: the replacement is the step, no snapshot of its own besides.
    EXPECT_EQ(card.backgroundSets, 2);
    EXPECT_EQ(card.undos, 0);
    // The background is fetched again because the second click replaced the part that bg points
    // to.
    EXPECT_EQ(Cp932Path(dynamic_cast<CTxBackGround*>(card.background.get())->GetPicturePath()),
              page->GetChosenFile());
}

TEST_F(CataloguePanels, TheFilePageListsTheUsersFolderWhenShown)
{
    const QString pictures = m_folders.Path(QStringLiteral("mine"));
    cattest::WritePicture(pictures + QStringLiteral("/photo.png"), 80, 60, Qt::cyan);
    FakeCard card;
    CImageCataloguePanel panel(card.Target());
    panel.resize(320, 640);
    CViewerFilePage* files = panel.Browser()->FilePage();
    // The folder tree is filled only when its tab is first chosen, so building the panel does not
    // list any folders.
    EXPECT_EQ(files->Tree()->topLevelItemCount(), 0); // not before it is shown
    panel.Browser()->Tabs()->setCurrentIndex(1);
    ASSERT_GT(files->Tree()->topLevelItemCount(), 0);
    files->ShowFolder(pictures);
    // The folder holds a single picture, so index 0 can only be photo.png.
    files->ClickThumbnail(0);
    // The browser answers for the tab in front, here the file page, and OnInsert works from the
    // same choice.
    EXPECT_EQ(panel.Browser()->GetChosenFile(), pictures + QStringLiteral("/photo.png"));
    ASSERT_EQ(panel.Browser()->OnInsert(), 1);
    EXPECT_EQ(card.parts.size(), 1u);
}
