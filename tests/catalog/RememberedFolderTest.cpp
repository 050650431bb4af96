// The image panel's file page comes back, in a panel built afresh from the saved settings, to
// the folder chosen last, with its files and thumbnails, also when the folder was reached
// through a link; a click on the folder the tree highlights lists it.
#include "CatalogueTestSupport.h"
#include "FilePageSupport.h"
#include "TestTime.h"

#include "catalog/CDriveList.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CThumbnailArea.h"
#include "model/ModelClasses.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {

constexpr int kPictures = 30;
const QColor kThumbColour(20, 140, 200);

class RememberedFolder : public cattest::FilePageTest {
protected:
    // The page lists folder: its pictures, one list row each, thumbnails drawn.
    static void ExpectListed(CViewerPage* page, const QString& folder, int count)
    {
        EXPECT_EQ(page->CurrentFolder().toStdString(), folder.toStdString());
        ASSERT_EQ(int(page->Items().size()), count);
        EXPECT_EQ(page->List()->topLevelItemCount(), count);
        for (const auto& item : page->Items())
            EXPECT_TRUE(item->m_strName.startsWith(folder + QLatin1Char('/')))
                << item->m_strName.toStdString();
        const QImage shown = page->Area()->grab().toImage();
        bool thumbnail = false;
        for (int y = 0; y < shown.height() && !thumbnail; ++y)
            for (int x = 0; x < shown.width() && !thumbnail; ++x)
                thumbnail = QColor(shown.pixel(x, y)) == kThumbColour;
        EXPECT_TRUE(thumbnail) << "no thumbnail drawn";
    }
};

} // namespace

TEST_F(RememberedFolder, TheFilePageOpensOnTheLastFolderWithItsFilesAfterARestart)
{
    const QString pictures = m_folders.Path(QStringLiteral("pictures"));
    for (int i = 0; i < kPictures; ++i)
        cattest::WritePicture(pictures + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0')),
                              12, 10, kThumbColour);
    const QString link = m_folders.Path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(pictures, link));

    for (const QString& folder : {pictures, link}) {
        SCOPED_TRACE(folder.toStdString());
        {
            auto panel = cattest::OpenFilePage<CImageCataloguePanel>();
            CViewerFilePage* page = panel->Browser()->FilePage();
            cattest::ClickFolder(page, folder);
            ExpectListed(page, folder, kPictures);
        }
        // A restart: a new panel from the settings the last one saved.
        auto panel = cattest::OpenFilePage<CImageCataloguePanel>();
        CViewerFilePage* page = panel->Browser()->FilePage();
        ASSERT_NE(page->Tree()->currentItem(), nullptr);
        EXPECT_EQ(page->GetItemPath(page->Tree()->currentItem()).toStdString(),
                  folder.toStdString());
        ExpectListed(page, folder, kPictures);
        // A click on the highlighted folder keeps it listed.
        cattest::ClickFolder(page, folder);
        ExpectListed(page, folder, kPictures);
    }
}

// The folder listed is deleted: the tree drops it and highlights the folder beside it, whose
// files a click on it lists.
TEST_F(RememberedFolder, AClickOnTheHighlightedFolderListsIt)
{
    const QString gone = m_folders.Path(QStringLiteral("a"));
    const QString beside = m_folders.Path(QStringLiteral("b"));
    cattest::WritePicture(gone + QStringLiteral("/x.png"), 12, 10, kThumbColour);
    for (const char* name : {"/y.png", "/z.png"})
        cattest::WritePicture(beside + QLatin1String(name), 12, 10, kThumbColour);
    auto panel = cattest::OpenFilePage<CImageCataloguePanel>();
    CViewerFilePage* page = panel->Browser()->FilePage();
    cattest::ClickFolder(page, gone);
    ExpectListed(page, gone, 1);

    ASSERT_TRUE(QDir(gone).removeRecursively());
    const QDeadlineTimer deadline(testtime::Ms(30000));
    while (page->Tree()->currentItem() && page->GetItemPath(page->Tree()->currentItem()) == gone &&
           !deadline.hasExpired())
        QTest::qWait(20);
    QTreeWidgetItem* highlighted = page->Tree()->currentItem();
    ASSERT_NE(highlighted, nullptr);
    ASSERT_EQ(page->GetItemPath(highlighted).toStdString(), beside.toStdString());
    cattest::ClickFolder(page, beside);
    ExpectListed(page, beside, 2);
}
