#include "CatalogueTestSupport.h"
#include "NamedPipeWatch.h"
#include "PhotoCdFixture.h"
#include "WindowInput.h"

#include "catalog/CDriveList.h"
#include "catalog/CNewAlbumObj.h"
#include "catalog/CThumbnailArea.h"
#include "catalog/CViewerFilePage.h"
#include "catalog/CViewerThumbPage.h"
#include "catalog/CatalogueIndex.h"
#include "catalog/CataloguePackage.h"
#include "catalog/ThumbCache.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

class ViewerPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = m_folders.Path(QStringLiteral("ILLUST"));
        cattest::MakeCatalogue(m_root);
        CDriveList::SetListHome(false);
        CDriveList::SetMountTable(m_folders.Path(QStringLiteral("mounts")));
    }
    void TearDown() override
    {
        CDriveList::SetListHome(true);
        CDriveList::SetMountTable(QString());
    }
    ScopedTestFolders m_folders;
    QString m_root;
};

} // namespace

TEST_F(ViewerPages, TextsOfTheList)
{
    struct Case {
        qint64 bytes;
        const char* text;
    } cases[] = {{0, "0 KB"}, {1, "1 KB"}, {1048576, "1,024 KB"}, {1023999000, "1,000,000 KB"}};
    for (const Case& c : cases)
        EXPECT_EQ(CViewerPage::SizeText(c.bytes), QLatin1String(c.text));
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8));
    EXPECT_EQ(CViewerPage::DateText(t.toSecsSinceEpoch()), QStringLiteral("2024/03/05 07:08"));
    EXPECT_TRUE(CViewerPage::IsAcceptedName(QStringLiteral("a.Jpg")));
    EXPECT_FALSE(CViewerPage::IsAcceptedName(QStringLiteral("a.jpeg")));
    EXPECT_EQ(CViewerPage::ThumbPixels(0), 60);
    EXPECT_EQ(CViewerPage::ThumbPixels(7), 120);
}

TEST_F(ViewerPages, AlbumModeBrowsesTheIndexAndRemembersTheAlbum)
{
    {
        CViewerThumbPage page;
        page.SetBackgroundMode(0);
        page.SetCatalogFolders(m_root, QString(), QStringLiteral("ILLUST.IDX"));
        page.resize(400, 500);
        page.StartBrowsing();
        QTreeWidget* tree = page.Tree();
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        // The first group is an album by itself: it is selected and shown.
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
        ASSERT_EQ(page.Items().size(), 2u);
        EXPECT_EQ(page.List()->topLevelItemCount(), 2);
        // Selecting the group that has subgroups keeps the items but saves the group.
        tree->setCurrentItem(tree->topLevelItem(1));
        EXPECT_EQ(page.Items().size(), 2u);
        tree->topLevelItem(1)->setExpanded(true);
        QTreeWidgetItem* flowers = FindItem(tree, QStringLiteral("花"));
        ASSERT_NE(flowers, nullptr);
        tree->setCurrentItem(flowers);
        ASSERT_EQ(page.Items().size(), 3u);
        EXPECT_EQ(page.CurrentFolder(), m_root + QStringLiteral("/nature/flowers/"));
        EXPECT_EQ(page.List()->topLevelItem(1)->text(0), QStringLiteral("rose.png"));
        EXPECT_TRUE(page.List()->topLevelItem(1)->text(1).endsWith(QStringLiteral(" KB")));

        page.ClickThumbnail(1);
        EXPECT_EQ(page.GetChosenFile(), m_root + QStringLiteral("/nature/flowers/rose.png"));
        EXPECT_EQ(page.List()->currentItem(), page.List()->topLevelItem(1));
        page.SetThumbSizeIndex(3);
    }
    EXPECT_EQ(cp932::ToQString(CProfile::GetProfileString(QStringLiteral("ViewerDialog"),
                                                          QStringLiteral("illust_AlbumT"))),
              QStringLiteral("自然,花"));
    EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("ViewerDialog"),
                                      QStringLiteral("illust_ThumbSizeT"), 0),
              3);
    // The next page looks for the saved subgroup below its group; the group is not expanded
    // (an album came before it), so the group itself is selected and nothing is shown.
    CViewerThumbPage again;
    again.SetBackgroundMode(0);
    again.SetCatalogFolders(m_root, QString(), QStringLiteral("illust.idx"));
    again.StartBrowsing();
    ASSERT_NE(again.Tree()->currentItem(), nullptr);
    EXPECT_EQ(again.Tree()->currentItem()->text(0), QStringLiteral("自然"));
    EXPECT_TRUE(again.Items().empty());
    EXPECT_EQ(again.GetThumbSizeIndex(), 3);
    // Saved as a group album, it is shown again.
    CProfile::WriteProfileString(QStringLiteral("ViewerDialog"), QStringLiteral("illust_AlbumT"),
                                 cp932::FromUtf8("図形"));
    CViewerThumbPage third;
    third.SetBackgroundMode(0);
    third.SetCatalogFolders(m_root, QString(), QStringLiteral("illust.idx"));
    third.StartBrowsing();
    EXPECT_EQ(third.Items().size(), 2u);
}

TEST_F(ViewerPages, NoIndexAsksForTheDiscAndStaysEmpty)
{
    CMessageBoxScript::Push(IDYES);
    CMessageBoxScript::Push(IDNO);
    CViewerThumbPage page;
    page.SetBackgroundMode(1);
    page.SetCatalogFolders(m_folders.Path(QStringLiteral("nothing")), QString(),
                           QStringLiteral("bkg.idx"));
    page.StartBrowsing();
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u); // Yes searched again
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral(
                  "データが見つかりません。\nカルセトニア３のＣＤを正しくセットしてください。"));
    EXPECT_EQ(page.Tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(page.Items().empty());
}

TEST_F(ViewerPages, BackgroundModeAppliesEveryChoiceAndReadsItsOwnPackage)
{
    const QString bkg = m_folders.Path(QStringLiteral("FRAME"));
    cattest::MakeCatalogue(bkg, QStringLiteral("BKGVIEW.MV1"), QStringLiteral("bkg.idx"));
    CViewerThumbPage page;
    page.SetBackgroundMode(1);
    page.SetCatalogFolders(bkg, QString(), QStringLiteral("bkg.idx"));
    QStringList applied;
    page.m_applyFile = [&](const QString& path) {
        applied << path;
        return 1;
    };
    page.StartBrowsing();
    EXPECT_EQ(page.PackageName(), QStringLiteral("BKGVIEW.MV1"));
    ASSERT_EQ(page.Items().size(), 2u);
    EXPECT_TRUE(page.PreviewButton()->isHidden());
    page.ClickThumbnail(0);
    page.ClickListRow(1);
    EXPECT_EQ(applied.size(), 2);
}

TEST_F(ViewerPages, PreviewFollowsTheSelection)
{
    CViewerThumbPage page;
    page.SetBackgroundMode(0);
    page.SetCatalogFolders(m_root, QString(), QStringLiteral("illust.idx"));
    page.StartBrowsing();
    ASSERT_EQ(page.Items().size(), 2u);
    page.RightClickThumbnail(0);
    ASSERT_TRUE(page.IsPreviewShown());
    EXPECT_EQ(page.PreviewButton()->text(), QStringLiteral("一覧表示"));
    const QSize first = page.PreviewImage().size();
    EXPECT_TRUE(page.CaptionText().contains(QStringLiteral("ドット")));
    page.ClickListRow(1);
    EXPECT_NE(page.PreviewImage().size(), first); // 40 x 30 then 30 x 30
    page.TogglePreview();
    EXPECT_FALSE(page.IsPreviewShown());
    EXPECT_EQ(page.PreviewButton()->text(), QStringLiteral("プレビュー"));
}

TEST_F(ViewerPages, FolderListingKeepsAThumbnailCache)
{
    const QString pictures = m_folders.Path(QStringLiteral("pictures"));
    cattest::WritePicture(pictures + QStringLiteral("/cat.png"), 300, 200, Qt::darkGreen);
    cattest::WritePicture(pictures + QStringLiteral("/dog.bmp"), 20, 20, Qt::blue);
    QDir().mkpath(pictures + QStringLiteral("/folder.png")); // a folder named like a picture
    QFile notes(pictures + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    const QString cache = catalogue::ThumbCachePath(pictures);

    CViewerFilePage page;
    page.SetBackgroundMode(0);
    page.Initialise();
    page.ShowFolder(pictures);
    ASSERT_EQ(page.Items().size(), 2u);
    for (const auto& item : page.Items())
        EXPECT_LE(std::max(item->GetWidth(), item->GetHeight()), 120);
    ASSERT_TRUE(QFileInfo::exists(cache));

    // A cache entry under another case of the name serves the file; one whose size differs
    // does not.
    catalogue::NewAlbumList cached;
    ASSERT_EQ(catalogue::ReadThumbCache(cache, cached), 1);
    ASSERT_EQ(cached.size(), 2u);
    for (auto& c : cached) {
        c->m_strName = c->m_strName.toUpper();
        if (c->m_strName.endsWith(QStringLiteral("DOG.BMP")))
            c->m_dwFileSize += 1;
        // A mark that only a reused entry can carry: a one-pixel thumbnail.
        const auto dib = cattest::Dib24(1, 1);
        CGlobalMem block = CGlobalMem::FromBytes(dib.data(), dib.size());
        const DWORD size = c->m_dwFileSize;
        const auto time = c->m_modified;
        c->AttachDIB(block);
        c->m_dwFileSize = size;
        c->m_modified = time;
    }
    ASSERT_TRUE(catalogue::WriteThumbCache(cache, {cached[0].get(), cached[1].get()}));
    page.ShowFolder(pictures);
    ASSERT_EQ(page.Items().size(), 2u);
    for (const auto& item : page.Items()) {
        const bool cat = item->m_strName.endsWith(QStringLiteral("cat.png"));
        EXPECT_EQ(item->GetWidth() == 1, cat) << qPrintable(item->m_strName);
        EXPECT_TRUE(item->m_strName.startsWith(pictures)); // the path of the file found
    }
}

// A named pipe in a folder the user browses, or in place of a catalogue's index or package,
// would hold the program: it is not read, and the folder is listed all the same.
TEST_F(ViewerPages, NamedPipesInAFolderOrACatalogueAreNotRead)
{
    const QString pictures = m_folders.Path(QStringLiteral("pictures"));
    cattest::WritePicture(pictures + QStringLiteral("/cat.png"), 30, 20, Qt::darkGreen);
    std::vector<std::unique_ptr<NamedPipeWatch>> pipes;
    for (const QString& path :
         {catalogue::ThumbCachePath(pictures), pictures + QStringLiteral("/pipe.png"),
          m_folders.Path(QStringLiteral("INDEX.idx")),
          m_folders.Path(QStringLiteral("PACKAGE.fpb"))}) {
        pipes.push_back(std::make_unique<NamedPipeWatch>(path));
        ASSERT_TRUE(pipes.back()->Made()) << path.toStdString();
    }
    CViewerFilePage page;
    page.SetBackgroundMode(0);
    page.Initialise();
    page.ShowFolder(pictures);
    ASSERT_EQ(page.Items().size(), 1u);
    EXPECT_TRUE(page.Items().front()->m_strName.endsWith(QStringLiteral("cat.png")));
    CNewAlbumObj picture;
    EXPECT_NE(picture.LoadImageFile(pictures + QStringLiteral("/pipe.png")), 0);

    CAlbumList albums;
    EXPECT_EQ(catalogue::ReadIndex(m_folders.Path(QString()), QStringLiteral("INDEX.idx"), albums),
              0);
    std::vector<std::unique_ptr<CAlbumObj>> items;
    EXPECT_FALSE(catalogue::OpenPackage(m_folders.Path(QString()), QStringLiteral("PACKAGE.fpb"),
                                        false, items));
    for (const auto& pipe : pipes)
        EXPECT_EQ(pipe->Openings(), 0) << pipe->Path().toStdString();
}

TEST_F(ViewerPages, NoCacheForEmptyFoldersOrWhenSwitchedOff)
{
    const QString empty = m_folders.Path(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString pictures = m_folders.Path(QStringLiteral("pictures"));
    cattest::WritePicture(pictures + QStringLiteral("/a.png"), 10, 10);
    {
        CViewerFilePage page;
        page.Initialise();
        page.ShowFolder(empty);
        EXPECT_TRUE(page.Items().empty());
        EXPECT_FALSE(QFileInfo::exists(catalogue::ThumbCachePath(empty)));
    }
    {
        // A folder on a network volume is listed, but no cache is written there.
        QFile table(m_folders.Path(QStringLiteral("mounts")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("srv:/x " + cattest::MountTableField(pictures) + " nfs rw 0 0\n");
        table.close();
        CViewerFilePage page;
        page.Initialise();
        page.ShowFolder(pictures);
        EXPECT_EQ(page.Items().size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(catalogue::ThumbCachePath(pictures)));
        QFile::remove(m_folders.Path(QStringLiteral("mounts")));
    }
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("SaveAlbum"), 0);
    CViewerFilePage page;
    page.Initialise();
    page.ShowFolder(pictures);
    EXPECT_EQ(page.Items().size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(catalogue::ThumbCachePath(pictures)));
}

TEST_F(ViewerPages, FolderTreeExpandsToTheSavedFolder)
{
    const QString deep = m_folders.Path(QStringLiteral("a/b/c"));
    QDir().mkpath(deep);
    cattest::WritePicture(deep + QStringLiteral("/x.png"), 10, 10);
    CProfile::WriteProfileString(QStringLiteral("ViewerDialog"), QStringLiteral("illust_FolderF"),
                                 cp932::FromQString(deep));
    CViewerFilePage page;
    page.SetBackgroundMode(0);
    page.Initialise();
    ASSERT_NE(page.Tree()->currentItem(), nullptr);
    EXPECT_EQ(page.GetItemPath(page.Tree()->currentItem()), deep);
    EXPECT_EQ(page.Items().size(), 1u);
    EXPECT_EQ(page.Tree()->topLevelItem(0)->text(0), QStringLiteral("/"));
}

// The folder chosen last is the one the page comes back to, also when its name holds
// characters Shift-JIS lacks.
TEST_F(ViewerPages, FolderTreeComesBackToAFolderNamedBeyondShiftJis)
{
    const QString folder = m_folders.Path(QStringLiteral("絵 😀/𠮷"));
    cattest::WritePicture(folder + QStringLiteral("/한글.png"), 10, 10);
    {
        CViewerFilePage page;
        page.SetBackgroundMode(0);
        page.Initialise();
        ASSERT_EQ(page.ExpandToPath(folder, true), 1);
        EXPECT_EQ(page.Items().size(), 1u);
    }
    CViewerFilePage page;
    page.SetBackgroundMode(0);
    page.Initialise();
    ASSERT_NE(page.Tree()->currentItem(), nullptr);
    EXPECT_EQ(page.GetItemPath(page.Tree()->currentItem()), folder);
    ASSERT_EQ(page.Items().size(), 1u);
    EXPECT_EQ(page.Items()[0]->m_strName, folder + QStringLiteral("/한글.png"));
}

TEST_F(ViewerPages, OnlyFoldersWithSubfoldersGetAnExpandMark)
{
    const QString top = m_folders.Path(QStringLiteral("marks"));
    QDir().mkpath(top + QStringLiteral("/files"));
    QDir().mkpath(top + QStringLiteral("/nested/inner"));
    QDir().mkpath(top + QStringLiteral("/empty"));
    cattest::WritePicture(top + QStringLiteral("/files/x.png"), 10, 10);
    CProfile::WriteProfileString(QStringLiteral("ViewerDialog"), QStringLiteral("illust_FolderF"),
                                 cp932::FromQString(top));
    CViewerFilePage page;
    page.SetBackgroundMode(0);
    page.Initialise();
    QTreeWidgetItem* marks = page.Tree()->currentItem();
    ASSERT_NE(marks, nullptr);
    page.Tree()->expandItem(marks);
    struct Case {
        const char* name;
        bool mark;
    } cases[] = {{"files", false}, {"nested", true}, {"empty", false}};
    for (const Case& c : cases) {
        QTreeWidgetItem* item = FindItem(page.Tree(), QString::fromLatin1(c.name));
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->childCount() > 0, c.mark) << c.name;
    }
}

TEST_F(ViewerPages, APhotoCdPreviewIsReadLargerThanItsThumbnail)
{
    const QString path = m_folders.Path(QStringLiteral("IMG0001.PCD"));
    ASSERT_TRUE(PhotoCdFixture().Write(path));
    CViewerFilePage page;
    ASSERT_EQ(page.LoadPreview(path, true), 1);
    EXPECT_EQ(page.PreviewImage().size(), QSize(768, 512));
    EXPECT_TRUE(page.CaptionText().contains(QStringLiteral("768x512ドット")));
}

TEST_F(ViewerPages, TheFolderTreeHandsTheFocusToTheThumbnailScrollBar)
{
    CViewerThumbPage page;
    page.SetBackgroundMode(0);
    page.SetCatalogFolders(m_root, QString(), QStringLiteral("illust.idx"));
    page.resize(220, 420);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(windowinput::WaitFor([&] { return page.isActiveWindow(); }));
    page.StartBrowsing();
    // Large thumbnails in a narrow page: more than the area shows, so the bar is there.
    page.findChild<QRadioButton*>(QStringLiteral("size3"))->click();
    auto* scroll = page.findChild<QScrollBar*>(QStringLiteral("thumbScroll"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->isVisible());
    // From the file list (the focus the page gave the tree at the start went on already).
    page.findChild<QTreeWidget*>(QStringLiteral("list"))->setFocus(Qt::MouseFocusReason);
    page.Tree()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), scroll);
}

TEST_F(ViewerPages, ADiscThatIsNotReadyIsAskedForWithRetryUnderTheDrivesName)
{
    const QString root =
        QStringLiteral("/mnt/quorvi-no-disc-%1/").arg(QCoreApplication::applicationPid());
    QFile table(m_folders.Path(QStringLiteral("mounts")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("/dev/sr0 " + cattest::MountTableField(root) + " iso9660 ro 0 0\n");
    table.close();
    CViewerFilePage page;
    page.Initialise();
    QTreeWidgetItem* drive = FindItem(page.Tree(), root);
    ASSERT_NE(drive, nullptr);
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDRETRY); // still no disc: asked again
    CMessageBoxScript::Push(IDCANCEL);
    page.Tree()->setCurrentItem(drive);
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    const CMessageBoxScript::Shown& asked = CMessageBoxScript::History()[0];
    EXPECT_EQ(asked.text,
              QStringLiteral("%1 にｱｸｾｽできません。 \n\nﾃﾞﾊﾞｲｽの準備ができていません。").arg(root));
    EXPECT_EQ(asked.caption, root);
    EXPECT_EQ(asked.type & 0xF, MB_RETRYCANCEL);
    EXPECT_TRUE(page.Items().empty());
    QFile::remove(m_folders.Path(QStringLiteral("mounts")));
}
