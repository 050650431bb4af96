// The photo panel: the photo page's folder listing with its thumbnail cache, the placement of
// the chosen photo as the card's background, the decorative frames, and the style page's blur,
// fit, trimming, rotation and fading.
#include "CatalogueTestSupport.h"
#include "UserClick.h"

#include "catalog/CAlbumButtonGrid.h"
#include "catalog/CAlbumCaptionButton.h"
#include "catalog/CDriveList.h"
#include "catalog/CPhotoFilePage.h"
#include "catalog/CPhotoFramePage.h"
#include "catalog/CPhotoPanel.h"
#include "catalog/CPhotoSheet.h"
#include "catalog/CPhotoStylePage.h"
#include "catalog/ThumbCache.h"
#include "graphics/CDIB.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "platform/PackedDib.h"
#include "res/StringTable.h"
#include "sheets/CTrackFrame.h"
#include "sheets/CTrimmingPreview.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace {

// The document side of the photo panel, as the canvas does it: one face with a background and
// parts.
struct PhotoCardFake {
    std::unique_ptr<CTxParts> background;
    std::vector<std::unique_ptr<CTxParts>> parts;
    int backgroundCalls = 0;
    std::vector<COLORREF> recoloured;

    static int Kind(CTxParts* p)
    {
        auto* b = dynamic_cast<CTxBackGround*>(p);
        return b ? b->GetPaintStyle().fillKind : 1;
    }

    PhotoTarget Target()
    {
        PhotoTarget t;
        t.getBackGround = [this] { return background.get(); };
        t.setBackGround = [this](CTxParts* p) {
            ++backgroundCalls;
            if (!p) {
                (void)background.release();
                return 0;
            }
            if (Kind(p) == 0) {
                if (!background || Kind(background.get()) == 0)
                    return 0;
                if (p != background.get())
                    delete p;
                background.reset();
                return 1;
            }
            if (p != background.get())
                background.reset(p);
            return 1;
        };
        t.getFrameParts = [this]() -> CTxParts* {
            for (auto& p : parts)
                if (auto* i = dynamic_cast<CTxImageParts*>(p.get()); i && i->IsDecorativeFrame())
                    return i;
            return nullptr;
        };
        t.insertFrameImage = [this](CTxParts* p) {
            auto* image = dynamic_cast<CTxImageParts*>(p);
            if (!image || !image->LoadFile(cp932::ToQString(image->GetPath())))
                return 0;
            parts.emplace_back(p);
            return 1;
        };
        t.deleteParts = [this](CTxParts* p) {
            for (auto it = parts.begin(); it != parts.end(); ++it)
                if (it->get() == p) {
                    parts.erase(it);
                    return 1;
                }
            return 0;
        };
        t.setFrameImageColor = [this](CTxParts* p, COLORREF c) {
            static_cast<CTxImageParts*>(p)->SetFrameColor(c);
            recoloured.push_back(c);
            return 1;
        };
        return t;
    }
    CTxBackGround* Background() const { return dynamic_cast<CTxBackGround*>(background.get()); }
};

class PhotoPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        CProgramFolder::SetProgramDir(cattest::DataDir());
        CDriveList::SetListHome(false);
        m_photos = m_folders.Path(QStringLiteral("photos"));
        QDir().mkpath(m_photos);
        // The temporary folder lies on a fixed disk, so the page writes its cache there.
        QFile table(m_folders.Path(QStringLiteral("mounts")));
        EXPECT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("/dev/sda1 " + cattest::MountTableField(m_folders.Path(QString())) +
                    " ext4 rw 0 0\n");
        table.close();
        CDriveList::SetMountTable(m_folders.Path(QStringLiteral("mounts")));
        // The photo page starts in the photos folder (not the process's current folder).
        CProfile::WriteProfileString(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"),
                                     cp932::FromQString(m_photos));
    }
    void TearDown() override
    {
        CDriveList::SetListHome(true);
        CDriveList::SetMountTable(QString());
    }
    QString Photo(const QString& name) const { return QDir(m_photos).filePath(name); }
    void WriteBroken(const QString& name) const
    {
        QFile f(Photo(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // Overwrites a photo with bytes that do not decode, keeping its size and time: only the
    // cache can then give its thumbnail.
    void SpoilKeepingStatus(const QString& name, bool keepTime) const
    {
        const QFileInfo info(Photo(name));
        const QDateTime time = info.lastModified();
        QFile f(Photo(name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(int(info.size()), 'x'));
        f.flush();
        f.setFileTime(keepTime ? time : time.addSecs(-100), QFileDevice::FileModificationTime);
    }

    ScopedTestFolders m_folders;
    QString m_photos;
};

QStringList Names(const catalogue::NewAlbumList& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << QFileInfo(e->m_strName).fileName();
    out.sort();
    return out;
}

} // namespace

TEST_F(PhotoPanel, FolderListingKeepsAndRebuildsItsCache)
{
    cattest::WritePicture(Photo("a.jpg"), 300, 200, Qt::red);
    cattest::WritePicture(Photo("b.JPG"), 100, 400, Qt::green);
    cattest::WritePicture(Photo("c.png"), 20, 20, Qt::blue);
    WriteBroken("broken.jpg");
    cattest::WritePicture(Photo("d.wmf"), 20, 20); // metafiles never shown
    WriteBroken("notes.txt");
    const QString cache = CPhotoFilePage::CachePath(m_photos);

    catalogue::NewAlbumList entries;
    CPhotoFilePage::ListFolder(m_photos, entries, true);
    EXPECT_EQ(Names(entries), QStringList({"a.jpg", "b.JPG", "c.png"}));
    for (const auto& e : entries) {
        EXPECT_LE(std::max(e->GetWidth(), e->GetHeight()), 128); // shrunk, never enlarged
        EXPECT_EQ(e->m_dwFileSize, DWORD(QFileInfo(e->m_strName).size()));
    }
    ASSERT_TRUE(QFileInfo::exists(cache));

    // A cached entry whose file keeps its name, size and time is taken from the cache (the file
    // no longer decodes); the same entry with another time is stale and the file is dropped.
    SpoilKeepingStatus("a.jpg", true);
    CPhotoFilePage::ListFolder(m_photos, entries, true);
    EXPECT_EQ(Names(entries), QStringList({"a.jpg", "b.JPG", "c.png"}));
    SpoilKeepingStatus("b.JPG", false);
    CPhotoFilePage::ListFolder(m_photos, entries, true);
    EXPECT_EQ(Names(entries), QStringList({"a.jpg", "c.png"}));

    // A renamed folder keeps its cache: the entries take the new full paths.
    const QString moved = m_folders.Path(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(m_photos, moved));
    CPhotoFilePage::ListFolder(moved, entries, true);
    ASSERT_EQ(Names(entries), QStringList({"a.jpg", "c.png"}));
    for (const auto& e : entries)
        EXPECT_TRUE(e->m_strName.startsWith(moved)) << e->m_strName.toStdString();

    // A damaged cache is ignored and written again whole; a.jpg (no longer decodable) is then
    // lost, c.png is made again.
    const QString movedCache = CPhotoFilePage::CachePath(moved);
    QFile f(movedCache);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() / 2);
    f.close();
    CPhotoFilePage::ListFolder(moved, entries, true);
    EXPECT_EQ(Names(entries), QStringList({"c.png"}));
    catalogue::NewAlbumList reread;
    EXPECT_EQ(catalogue::ReadThumbCache(movedCache, reread), 1);
    EXPECT_EQ(Names(reread), QStringList({"c.png"}));

    // A folder without pictures leaves its old cache alone; a missing folder lists nothing.
    QFile::remove(QDir(moved).filePath("c.png"));
    CPhotoFilePage::ListFolder(moved, entries, true);
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(QFileInfo::exists(movedCache));
    CPhotoFilePage::ListFolder(m_folders.Path(QStringLiteral("none")), entries, true);
    EXPECT_TRUE(entries.empty());
}

TEST_F(PhotoPanel, ScrollRangeByRows)
{
    struct Case {
        int count, size, selection, maximum, first;
        bool bar;
    } cases[] = {
        {30, 0, -1, 0, 0, false}, {31, 0, -1, 1, 0, true}, {31, 0, 30, 1, 5, true},
        {12, 1, -1, 0, 0, false}, {13, 1, -1, 1, 0, true}, {13, 1, 12, 1, 3, true},
        {4, 2, -1, 0, 0, false},  {9, 2, 8, 3, 6, true},   {0, 1, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " items, size " << c.size);
        const auto r = CAlbumButtonGrid::ComputeRange(c.count, c.size, c.selection);
        EXPECT_EQ(r.maximum, c.maximum);
        EXPECT_EQ(r.first, c.first);
        CAlbumButtonGrid grid;
        grid.SetSize(c.size);
        std::vector<CAlbumObj> items(std::size_t(c.count));
        std::vector<const CAlbumObj*> pointers;
        for (const auto& i : items)
            pointers.push_back(&i);
        grid.SetItems(pointers, c.selection);
        EXPECT_EQ(grid.ScrollBarShown(), c.bar);
        grid.ScrollTo(c.maximum + 5); // limited to the last row
        EXPECT_EQ(grid.FirstVisible(), c.maximum * CAlbumButtonGrid::Size(c.size).perRow);
    }
}

TEST_F(PhotoPanel, ThumbnailButtonCaptionAndMark)
{
    // An inner width of 78 pixels keeps names of up to 13 bytes whole.
    struct Case {
        const char* path;
        const char* caption;
    } cases[] = {
        {"C:\\photos\\photo0001.jpg", "photo0001.jpg"},
        {"/home/u/abcdefghijklmnop.jpg", "abcdefghij..."},
        {"写真写真写真.jpg", "写真写真写..."},
        {"a写真写真写真.jpg", "a写真写真..."}, // never half a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAlbumCaptionButton::Caption(QString::fromUtf8(c.path), 78),
                  QString::fromUtf8(c.caption));

    // A marked button shows the thumbnail on cyan; an unmarked one on the light face colour.
    cattest::WritePicture(Photo("a.png"), 20, 10, Qt::red);
    CNewAlbumObj item;
    ASSERT_EQ(item.LoadImageFile(Photo("a.png")), 0);
    item.m_strName = Photo("a.png");
    CAlbumCaptionButton button;
    button.resize(90, 90);
    button.SetItem(&item, true);
    QImage shown = button.grab().toImage();
    EXPECT_EQ(shown.pixelColor(4, 4), QColor(0, 255, 255));
    EXPECT_EQ(shown.pixelColor(45, 30), QColor(255, 0, 0)); // enlarged to the box width
    button.SetMarked(false);
    shown = button.grab().toImage();
    EXPECT_EQ(shown.pixelColor(4, 4), button.palette().color(QPalette::Light));
}

TEST_F(PhotoPanel, HistoryKeepsFiveFoldersNewestFirst)
{
    for (int n = 1; n <= 5; ++n)
        CProfile::WriteProfileString(
            QStringLiteral("Inport"),
            QStringLiteral("BackgrdFile%1").arg(n, 2, 10, QLatin1Char('0')),
            cp932::FromQString(m_folders.Path(QString("f%1").arg(n))));
    {
        CPhotoFilePage page;
        page.Initialise();
        EXPECT_EQ(page.Folder(), m_folders.Path("f1"));
        page.ShowFolder(m_photos, false);
        page.ShowFolder(m_folders.Path("f3"), false);
        // A folder whose name only begins like another's leaves that one alone.
        page.ShowFolder(m_folders.Path("f"), false);
        EXPECT_EQ(page.History(),
                  QStringList({m_folders.Path("f"), m_folders.Path("f3"), m_photos,
                               m_folders.Path("f1"), m_folders.Path("f2")}));
    }
    EXPECT_EQ(cp932::ToQString(CProfile::GetProfileString(QStringLiteral("Inport"),
                                                          QStringLiteral("BackgrdFile02"))),
              m_folders.Path("f3"));
}

TEST_F(PhotoPanel, ChosenPhotoBecomesTheBackground)
{
    cattest::WritePicture(Photo("a.jpg"), 60, 40, Qt::red);
    cattest::WritePicture(Photo("b.jpg"), 40, 60, Qt::blue);
    CProfile::WriteProfileString(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"),
                                 cp932::FromQString(m_photos));
    PhotoCardFake card;
    CPhotoSheet sheet(card.Target());
    sheet.OnInitDialog();
    CPhotoFilePage& page = *sheet.FilePage();
    ASSERT_EQ(page.Entries().size(), 2u);
    const int a = page.Entries()[0]->m_strName.endsWith("a.jpg") ? 0 : 1;

    page.Choose(a);
    ASSERT_TRUE(card.Background());
    EXPECT_EQ(card.Background()->GetPaintStyle().fillKind, 4);
    ASSERT_TRUE(card.Background()->GetPicture());
    const CTxImageItem* picture = card.Background()->GetPicture();

    // The same photo again (and a style change) keeps the picture: nothing is reloaded.
    page.Choose(a);
    EXPECT_EQ(card.Background()->GetPicture(), picture);
    sheet.WorkingBackGround()->SetFitMode(CTxBackGround::kStretch);
    sheet.ApplyToSelection(CPhotoSheet::kStyleChanged);
    EXPECT_EQ(card.Background()->GetPicture(), picture);
    EXPECT_EQ(card.Background()->GetFitMode(), CTxBackGround::kStretch);

    page.Choose(1 - a);
    EXPECT_NE(card.Background()->GetPicture(), picture);

    // Coming back to the page unmarks the thumbnail; the chosen photo stays.
    sheet.setCurrentIndex(1);
    sheet.setCurrentIndex(0);
    EXPECT_EQ(page.Grid()->Selection(), -1);
    EXPECT_FALSE(page.ChosenPath().isEmpty());

    // 写真削除 removes the background; again on a card without one changes nothing.
    page.DeletePhoto();
    EXPECT_FALSE(card.background);
    const int calls = card.backgroundCalls;
    page.DeletePhoto();
    EXPECT_FALSE(card.background);
    EXPECT_EQ(card.backgroundCalls, calls);
}

// The photo page shows a folder's photos by their names, as the file pages of the catalogue
// panels list them, whatever order the disk keeps them in, and keeps its cache in that order.
TEST_F(PhotoPanel, PhotosAreShownByTheirNames)
{
    cattest::WriteNamedPictures(m_photos);
    PhotoCardFake card;
    CPhotoSheet sheet(card.Target());
    sheet.OnInitDialog();
    sheet.show();
    CPhotoFilePage& page = *sheet.FilePage();
    for (QRadioButton* size : page.findChildren<QRadioButton*>())
        if (size->text() == QStringLiteral("小さく"))
            UserClick(size);
    ASSERT_GE(page.Grid()->ButtonCount(), int(cattest::NamesInListingOrder().size()));
    QStringList shown;
    for (int i = 0; i < page.Grid()->ButtonCount(); ++i)
        if (const CAlbumObj* item = page.Grid()->Button(i)->Item())
            shown << QFileInfo(item->m_strName).fileName();
    EXPECT_EQ(cattest::Joined(shown), cattest::Joined(cattest::NamesInListingOrder()));
    EXPECT_EQ(cattest::Joined(cattest::CachedNames(CPhotoFilePage::CachePath(m_photos))),
              cattest::Joined(cattest::StoredNames(cattest::NamesInListingOrder())));
}

// Photos in a folder whose name Shift-JIS cannot hold, with names it cannot hold either: each
// chosen photo becomes the background (two of one size are no longer taken for one photo by
// their stored names), and the folder is offered again by the page's history as it is named.
TEST_F(PhotoPanel, PhotosNamedBeyondShiftJisAreEachTheirOwn)
{
    const QString folder = m_folders.Path(QStringLiteral("写真 😀"));
    cattest::WritePicture(folder + QStringLiteral("/😀.png"), 60, 40, Qt::red);
    cattest::WritePicture(folder + QStringLiteral("/😁.png"), 60, 40, Qt::blue);
    CProfile::WriteProfileText(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"), folder);
    PhotoCardFake card;
    {
        CPhotoSheet sheet(card.Target());
        sheet.OnInitDialog();
        CPhotoFilePage& page = *sheet.FilePage();
        ASSERT_EQ(page.Entries().size(), 2u);
        const auto colourOf = [&] {
            const CDIB* dib = card.Background() && card.Background()->GetPicture()
                ? card.Background()->GetPicture()->GetDIB()
                : nullptr;
            return dib
                ? QColor(dib::PackedToImage(dib->GetHandle().Data(), dib->GetSize()).pixel(30, 20))
                : QColor();
        };
        for (int i : {0, 1, 0}) {
            page.Choose(i);
            EXPECT_EQ(colourOf(),
                      page.Entries()[std::size_t(i)]->m_strName.endsWith(QStringLiteral("😀.png"))
                          ? QColor(Qt::red)
                          : QColor(Qt::blue))
                << i;
        }
    }
    EXPECT_EQ(CProfile::GetProfileText(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01")),
              folder);
}

TEST_F(PhotoPanel, UnreadablePhotoLeavesNoPictureBackground)
{
    cattest::WritePicture(Photo("a.jpg"), 60, 40);
    CProfile::WriteProfileString(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"),
                                 cp932::FromQString(m_photos));
    PhotoCardFake card;
    CPhotoSheet sheet(card.Target());
    sheet.OnInitDialog();
    sheet.FilePage()->Choose(0);
    ASSERT_TRUE(card.Background());
    // The file goes bad after it was listed.
    QFile::remove(Photo("a.jpg"));
    WriteBroken("a.jpg");
    CMessageBoxScript::Push(IDOK);
    sheet.FilePage()->Choose(0);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text, ResString(42244));
    EXPECT_FALSE(card.background);
    // A later style change must not install a picture background without a picture.
    sheet.ApplyToSelection(CPhotoSheet::kStyleChanged);
    EXPECT_TRUE(!card.Background() || card.Background()->GetPaintStyle().fillKind != 4 ||
                card.Background()->GetPicture());
}

TEST_F(PhotoPanel, DecorativeFramesAreInsertedReplacedRecolouredAndRemoved)
{
    PhotoCardFake card;
    CPhotoSheet sheet(card.Target());
    sheet.OnInitDialog();
    CPhotoFramePage& page = *sheet.FramePage();
    sheet.setCurrentWidget(&page);
    ASSERT_TRUE(page.IndexLoaded());
    ASSERT_GE(page.Frames().size(), 2u);
    EXPECT_FALSE(page.NoFrameButton()->isEnabled());
    EXPECT_FALSE(page.SubgroupCombo()->isVisibleTo(&page)); // the sample group has no subgroups

    page.ColorChosen(0x0000FF); // no frame yet: nothing to recolour
    EXPECT_TRUE(card.parts.empty());

    page.Choose(0);
    ASSERT_EQ(card.parts.size(), 1u);
    auto* first = dynamic_cast<CTxImageParts*>(card.parts[0].get());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsDecorativeFrame());
    EXPECT_TRUE(first->IsMonochromeFrame());
    EXPECT_EQ(first->GetFrameColor(), COLORREF(0x0000FF));
    const PictureStyle& style = first->GetPictureStyle();
    EXPECT_EQ(style.transparentSwitch, 1);
    EXPECT_EQ(style.transparent[0], COLORREF(0xFEFEFE));
    EXPECT_EQ(style.transparent[1], PictureStyle::kNoColor);
    EXPECT_EQ(style.sizeX, 75);
    EXPECT_EQ(style.sizeY, 75);
    EXPECT_TRUE(page.NoFrameButton()->isEnabled());

    // Another frame replaces the first; a colour after a click inserts that frame again.
    const std::string firstPath = first->GetPath();
    page.Choose(1);
    ASSERT_EQ(card.parts.size(), 1u);
    EXPECT_NE(static_cast<CTxImageParts*>(card.parts[0].get())->GetPath(), firstPath);
    page.ColorChosen(0x00FF00);
    ASSERT_EQ(card.parts.size(), 1u);
    EXPECT_EQ(static_cast<CTxImageParts*>(card.parts[0].get())->GetFrameColor(),
              COLORREF(0x00FF00));
    EXPECT_TRUE(card.recoloured.empty());

    // Selecting the frame on the card: its colour shows, a colour recolours it in place.
    CTxParts* placed = card.parts[0].get();
    sheet.setCurrentIndex(0);
    sheet.OnSelectionChanged(placed);
    EXPECT_EQ(sheet.currentWidget(), &page);
    EXPECT_EQ(page.FrameColor(), COLORREF(0x00FF00));
    page.ColorChosen(0xFF0000);
    EXPECT_EQ(card.recoloured, std::vector<COLORREF>({0xFF0000}));
    EXPECT_EQ(card.parts[0].get(), placed);

    page.RemoveFrame();
    EXPECT_TRUE(card.parts.empty());
    EXPECT_FALSE(sheet.FramePart());
    EXPECT_FALSE(page.NoFrameButton()->isEnabled());
}

TEST_F(PhotoPanel, FrameIndexMissingAsksAgain)
{
    CProgramFolder::SetProgramDir(m_folders.Path(QStringLiteral("empty")));
    CTxBackGround::SetCdRomRootsForTest(nullptr);
    const QStringList none;
    CTxBackGround::SetCdRomRootsForTest(&none);
    PhotoCardFake card;
    CPhotoSheet sheet(card.Target());
    CMessageBoxScript::Push(IDYES);
    CMessageBoxScript::Push(IDNO);
    sheet.OnInitDialog();
    sheet.setCurrentIndex(1);
    EXPECT_FALSE(sheet.FramePage()->IndexLoaded());
    EXPECT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_TRUE(sheet.FramePage()->Frames().empty());
    CTxBackGround::SetCdRomRootsForTest(nullptr);
}

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
        "," + std::to_string(r.bottom);
}

void Mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const QPointF local(x, y);
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(PhotoPanel, TrimmingLayoutAndHandleDrags)
{
    // Preview area 150 x 112: the picture fits into 130 x 92.
    const QRect area(0, 0, 150, 112);
    CTrimmingPreview::Values full;
    CTrimmingPreview::Values half;
    half.sizeX = half.sizeY = 50;
    half.offsetX = 10;
    half.offsetY = -10;
    struct Case {
        int w, h;
        DRect label;
        const CTrimmingPreview::Values* style;
        RECT picture, whole, frame;
    } cases[] = {
        // A label twice as wide as high over a square photo: R0 as wide as P, half as high.
        {400,
         400,
         DRect{-455, -227.5, 455, 227.5},
         &full,
         {29, 10, 121, 102},
         {29, 33, 121, 79},
         {29, 33, 121, 79}},
        // A small photo is never enlarged; a narrower label is as high as the picture; the
        // frame at half size moved by 10 % of the picture.
        {40,
         20,
         DRect{-455, -275, 455, 275},
         &half,
         {55, 46, 95, 66},
         {63, 44, 96, 64},
         {71, 49, 87, 59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const auto t = CTrimmingPreview::LayoutFrames(area, c.w, c.h, c.label, *c.style);
        EXPECT_TRUE(Same(t.picture, c.picture)) << Text(t.picture);
        EXPECT_TRUE(Same(t.whole, c.whole)) << Text(t.whole);
        EXPECT_TRUE(Same(t.frame, c.frame)) << Text(t.frame);
        const CTrimmingPreview::Values back = CTrimmingPreview::FrameValues(
            t, t.frame, {}, false, CTrimmingPreview::Percents::kTruncated);
        EXPECT_EQ(back.offsetX, c.style->offsetX);
        EXPECT_EQ(back.offsetY, c.style->offsetY);
        EXPECT_NEAR(back.sizeX, c.style->sizeX, 3); // whole pixels lose a little
    }

    // Handles keep the aspect ratio and the opposite corner or edge.
    const RECT f{0, 0, 100, 50};
    struct Drag {
        int handle, x, y;
        RECT result;
    } drags[] = {
        {4, 60, 40, {0, 0, 60, 30}},    {4, 90, 20, {0, 0, 40, 20}},
        {0, 20, 5, {20, 10, 100, 50}},  {2, 80, 30, {0, 30, 40, 50}},
        {6, 50, 45, {50, 0, 100, 25}},  {1, 0, 10, {0, 10, 80, 50}},
        {3, 50, 0, {0, 0, 50, 25}},     {7, 60, 0, {60, 0, 100, 20}},
        {4, -10, -10, {0, 0, 100, 50}}, // turned inside out: not taken
    };
    for (const Drag& d : drags) {
        const RECT r = CTrimmingPreview::DragHandle(f, d.handle, QPoint(d.x, d.y)).value_or(f);
        EXPECT_TRUE(Same(r, d.result)) << "handle " << d.handle << ": " << Text(r);
    }
    EXPECT_EQ(CTrackFrame::HandleAt(f, QPoint(101, 51)), 4);
    EXPECT_EQ(CTrackFrame::HandleAt(f, QPoint(50, -2)), 1);
    EXPECT_EQ(CTrackFrame::HandleAt(f, QPoint(50, 25)), -1);
}

TEST_F(PhotoPanel, StylePageAppliesEachControlOnce)
{
    cattest::WritePicture(Photo("a.jpg"), 80, 80, Qt::red);
    cattest::WritePicture(Photo("b.jpg"), 60, 40, Qt::blue);
    PhotoCardFake card;
    CPhotoSheet sheet(card.Target());
    sheet.OnInitDialog();
    CPhotoStylePage& page = *sheet.StylePage();
    const int a = sheet.FilePage()->Entries()[0]->m_strName.endsWith("a.jpg") ? 0 : 1;

    // Before the page is shown nothing is stored; with no photo its controls are disabled.
    EXPECT_EQ(page.StoreToBackGround(), 0);
    sheet.setCurrentWidget(&page);
    EXPECT_FALSE(page.BlurBox()->isEnabled());
    EXPECT_FALSE(page.FitBox()->isEnabled());
    EXPECT_FALSE(page.Rotation()->isEnabled());

    sheet.FilePage()->Choose(a);
    ASSERT_TRUE(card.Background());
    const CTxImageItem* picture = card.Background()->GetPicture();
    sheet.setCurrentWidget(&page);
    page.Activate();
    EXPECT_TRUE(page.BlurBox()->isEnabled());
    EXPECT_FALSE(page.Side(0)->isEnabled());
    EXPECT_FALSE(page.Rotation()->isEnabled()); // trimming only in 切り抜き

    // Each control is one apply (one undo step) that reaches the face's background.
    auto calls = [&card] { return card.backgroundCalls; };
    int before = calls();
    page.LevelGroup()->button(3)->click(); // 強: width 15, every side
    EXPECT_EQ(calls(), before + 1);
    EXPECT_EQ(card.Background()->GetBlockEffect().blur, 15);
    EXPECT_EQ(card.Background()->GetBlockEffect().options & 15, 15);
    EXPECT_TRUE(page.Side(2)->isEnabled());
    page.Side(1)->click();
    EXPECT_EQ(card.Background()->GetBlockEffect().options & 15, 1 | 4 | 8);
    for (int i : {0, 2})
        page.Side(i)->click();
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    CMessageBoxScript::Push(IDOK);
    page.Side(3)->click(); // no side left: applied, then the warning
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(card.Background()->GetBlockEffect().options & 15, 0);
    page.LevelGroup()->button(0)->click();
    page.LevelGroup()->button(1)->click(); // from none: every side again
    EXPECT_EQ(card.Background()->GetBlockEffect().blur, 5);
    EXPECT_EQ(card.Background()->GetBlockEffect().options & 15, 15);

    before = calls();
    page.FadeGroup()->button(2)->click();
    page.FitGroup()->button(CTxBackGround::kCustom)->click();
    EXPECT_EQ(calls(), before + 2);
    EXPECT_EQ(card.Background()->GetPictureStyle().lightTone, 2);
    EXPECT_EQ(card.Background()->GetFitMode(), int(CTxBackGround::kCustom));
    EXPECT_TRUE(page.Rotation()->isEnabled());
    page.RotationSlider()->setValue(30); // the slider writes the box, which applies once
    EXPECT_EQ(calls(), before + 3);
    EXPECT_EQ(page.Rotation()->value(), 30);
    EXPECT_EQ(card.Background()->GetPictureStyle().rotation, 30.0);
    EXPECT_EQ(card.Background()->GetPicture(), picture); // never reloaded

    // The preview shows the photo in its picture rectangle on white, with the frame inverted
    // over it.
    CTrimmingPreview* preview = page.Preview();
    const RECT f = preview->Frame();
    const RECT p = preview->PictureRect();
    {
        const QImage shown = preview->grab().toImage();
        EXPECT_EQ(shown.pixelColor(4, 4), QColor(Qt::white));
        const QColor centre = shown.pixelColor((p.left + p.right) / 2, (p.top + p.bottom) / 2 + 5);
        EXPECT_GE(centre.red(), 240);
        EXPECT_LE(centre.green(), 20);
        EXPECT_NE(shown.pixelColor(f.left + 3, f.top), shown.pixelColor(f.left + 3, f.top + 3));
    }

    // Dragging the bottom-right handle towards the centre halves the frame: applied once, at
    // the release.
    before = calls();
    Mouse(preview, QEvent::MouseButtonPress, f.right, f.bottom);
    Mouse(preview, QEvent::MouseMove, (f.left + f.right) / 2, (f.top + f.bottom) / 2);
    EXPECT_EQ(calls(), before);
    Mouse(preview, QEvent::MouseButtonRelease, (f.left + f.right) / 2, (f.top + f.bottom) / 2);
    EXPECT_EQ(calls(), before + 1);
    const PictureStyle placed = card.Background()->GetPictureStyle();
    EXPECT_NEAR(placed.sizeX, 50, 2);
    EXPECT_NEAR(placed.sizeY, 50, 2);
    EXPECT_LT(placed.offsetX, 0); // the frame's top-left stayed: it moved up and left
    EXPECT_LT(placed.offsetY, 0);

    // The same photo again keeps the trimming; another photo resets it.
    sheet.FilePage()->Choose(a);
    EXPECT_EQ(card.Background()->GetPictureStyle().sizeX, placed.sizeX);
    EXPECT_EQ(card.Background()->GetPictureStyle().rotation, 30.0);
    sheet.FilePage()->Choose(1 - a);
    EXPECT_EQ(card.Background()->GetPictureStyle().sizeX, 100);
    EXPECT_EQ(card.Background()->GetPictureStyle().offsetX, 0);
    EXPECT_EQ(card.Background()->GetPictureStyle().rotation, 0.0);
    EXPECT_EQ(page.Rotation()->value(), 0);

    // リセット after a rotation: sizes 100, offsets 0, rotation 0, one apply.
    page.Rotation()->setValue(90);
    before = calls();
    page.ResetButton()->click();
    EXPECT_EQ(calls(), before + 1);
    EXPECT_EQ(card.Background()->GetPictureStyle().rotation, 0.0);
    EXPECT_EQ(page.RotationSlider()->value(), 0);

    // A width stored elsewhere above the photo page's levels still shows 強.
    BlockEffectStyle wide = sheet.WorkingBackGround()->GetBlockEffect();
    wide.blur = 20;
    sheet.WorkingBackGround()->SetBlockEffect(wide);
    page.Refresh();
    EXPECT_EQ(page.LevelGroup()->checkedId(), 3);
    page.FadeGroup()->button(0)->click();
    EXPECT_EQ(card.Background()->GetBlockEffect().blur, 15);
}
