// The file pages of the image and the background panel list a folder by the names of its
// pictures, without regard to case, whatever order the disk keeps them in: the list rows, the
// thumbnails and the thumbnail cache written into the folder alike, the same at every listing.
#include "CatalogueTestSupport.h"
#include "FilePageSupport.h"
#include "WindowInput.h"

#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CDriveList.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CThumbnailArea.h"
#include "catalog/ThumbCache.h"
#include "model/ModelClasses.h"

#include <QRadioButton>
#include <map>

namespace {

class FolderOrder : public cattest::FilePageTest {
protected:
    // Opens Panel's file page on folder and expects its pictures listed by name.
    template <class Panel>
    void ExpectListedByName(const QString& folder)
    {
        auto panel = cattest::OpenFilePage<Panel>();
        CViewerFilePage* page = panel->Browser()->FilePage();
        cattest::ClickFolder(page, folder);
        ASSERT_EQ(page->CurrentFolder().toStdString(), folder.toStdString());
        const QStringList& names = cattest::NamesInListingOrder();

        QStringList rows;
        for (int i = 0; i < page->List()->topLevelItemCount(); ++i)
            rows << page->List()->topLevelItem(i)->text(0);
        EXPECT_EQ(cattest::Joined(rows), cattest::Joined(names));

        // The smallest thumbnails, then the grid read row by row, the wheel turned over it
        // until it scrolls no further.
        UserClick(page->findChild<QRadioButton*>(QStringLiteral("size0")));
        CThumbnailArea* area = page->Area();
        const int box = area->ThumbSize() + 12, rowHeight = area->ThumbSize() + 28;
        std::map<int, QRgb> shown;
        for (int position = -1; area->ScrollPos() != position;) {
            position = area->ScrollPos();
            const QImage grid = area->grab().toImage();
            for (int r = 0; r < area->FullRows(); ++r)
                for (int c = 0; c < area->Columns(); ++c)
                    shown[area->FirstVisible() + r * area->Columns() + c] =
                        grid.pixel(1 + 4 + c * box + box / 2, 1 + 4 + r * rowHeight + box / 2);
            windowinput::WheelInWindow(panel.get(), area->mapTo(panel.get(), area->rect().center()),
                                       -1);
        }
        for (int i = 0; i < int(names.size()); ++i)
            EXPECT_EQ(shown[i], cattest::ListingColour(i)) << names[i].toStdString();

        EXPECT_EQ(cattest::Joined(cattest::CachedNames(catalogue::ThumbCachePath(folder))),
                  cattest::Joined(cattest::StoredNames(names)));
    }
};

} // namespace

// The background panel lists the folder after the image panel wrote its cache there: the cached
// thumbnails come in the same order.
TEST_F(FolderOrder, BothFilePagesListAFolderByItsNames)
{
    const QString folder = m_folders.Path(QStringLiteral("写真 アルバム"));
    cattest::WriteNamedPictures(folder);
    {
        SCOPED_TRACE("image panel");
        ExpectListedByName<CImageCataloguePanel>(folder);
    }
    SCOPED_TRACE("background panel");
    ExpectListedByName<CBackGroundCataloguePanel>(folder);
}
