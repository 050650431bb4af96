/*
 * Runs a browser page in which a tree picks a folder or album, a list and a thumbnail area show
 * its pictures, and one of them is chosen. Tree events turn an item into a path and load it;
 * clicks in the list or the area meet in ApplySelection, which records the file, refreshes an open
 * preview and hands the file on in background mode. m_items backs both views, so a list row and a
 * thumbnail share one index. m_bRebuilding mutes the handlers while code changes the widgets.
 * SetBackgroundMode must precede InitPage and SetBrowseMode, which use the settings it reads.
 */
#include "CViewerPage.h"

#include "CDriveList.h"
#include "CDriveWatcher.h"
#include "CNewAlbumObj.h"
#include "CThumbnailArea.h"
#include "CatalogueIndex.h"
#include "CataloguePackage.h"

#include "model/CTxBackGround.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/PackedDib.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDrag>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Gives the focus that its widget receives to another widget, while that one is shown.
class CFocusForward : public QObject {
public:
    // The filter is a child of the widget it watches and is deleted with it; the target is only
    // borrowed.
    CFocusForward(QObject* parent, QWidget* to) : QObject(parent), m_to(to) { }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && m_to->isVisible() && m_to->isEnabled())
            m_to->setFocus(Qt::OtherFocusReason);
        // The event is passed on even after the focus has moved, so the watched widget still does
        // its own focus handling.
        return false;
    }

private:
    QWidget* m_to;
};

} // namespace

// The mode stays -1 until SetBrowseMode runs, so the first call is never skipped as a repeat and
// watcher signals are ignored until then. Page numbers and suffix are still unset here, as the
// derived constructor assigns them later; settings therefore cannot be read at this point.
CViewerPage::CViewerPage(int mode, QWidget* parent) : QWidget(parent), m_nBrowseMode(-1)
{
    (void)mode;
    m_pWatcher = std::make_unique<CDriveWatcher>();
    connect(m_pWatcher.get(), &CDriveWatcher::DriveChanged, this, [this](const QString& root) {
        if (m_nBrowseMode == kFolderMode)
            RefreshDrive(root);
    });
    connect(m_pWatcher.get(), &CDriveWatcher::MountsChanged, this, [this] {
        if (m_nBrowseMode == kFolderMode)
            RefreshMounts();
    });
    BuildControls();
}

CViewerPage::~CViewerPage()
{
    // Positions are saved only after InitPage has run, so a page that was created but never set up
    // does not overwrite the stored layout.
    if (m_bInitialised)
        SavePositions();
    StopWatchers();
    m_albums.clear();
    m_items.clear();
    // Still possible here because the key suffix and background flag are members of this class,
    // not of the derived page, which is already destroyed.
    ExchangeSettings(1);
}

void CViewerPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_pTree = new QTreeWidget;
    m_pTree->setHeaderHidden(true);
    m_pTree->setMinimumWidth(100);
    m_pTree->setObjectName(QStringLiteral("tree"));
    m_pList = new QTreeWidget;
    m_pList->setObjectName(QStringLiteral("list"));
    m_pList->setRootIsDecorated(false);
    m_pList->setMinimumWidth(100);
    m_pList->setHeaderLabels(
        {QStringLiteral("ファイル名"), QStringLiteral("サイズ"), QStringLiteral("更新日時")});
    m_pTopSplit = new QSplitter(Qt::Horizontal);
    m_pTopSplit->addWidget(m_pTree);
    m_pTopSplit->addWidget(m_pList);
    m_pTopSplit->setChildrenCollapsible(false);

    auto* bottom = new QWidget;
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    m_pScroll = new QScrollBar(Qt::Vertical);
    m_pScroll->setObjectName(QStringLiteral("thumbScroll"));
    // The folder tree hands the keyboard focus on to the thumbnails' scroll bar, so that the
    // arrow keys and the wheel scroll the pictures of the folder just chosen.
    m_pScroll->setFocusPolicy(Qt::StrongFocus);
    // Needs m_pScroll to exist already. Whenever the tree gets the focus, also through FocusTree,
    // the filter passes it on while the scroll bar is visible and enabled.
    m_pTree->installEventFilter(new CFocusForward(m_pTree, m_pScroll));
    m_pArea = new CThumbnailArea(m_pScroll);
    m_pArea->setObjectName(QStringLiteral("thumbnails"));
    // The area keeps working on this one vector, which is refilled in place when a folder or album
    // is loaded and never replaced by another object.
    m_pArea->SetItems(&m_items);
    bottomLayout->addWidget(m_pArea, 1);
    bottomLayout->addWidget(m_pScroll);
    bottom->setMinimumHeight(100);
    m_pTree->setMinimumHeight(60);

    m_pSplit = new QSplitter(Qt::Vertical);
    m_pSplit->addWidget(m_pTopSplit);
    m_pSplit->addWidget(bottom);
    m_pSplit->setChildrenCollapsible(false);
    m_pSplit->setStretchFactor(1, 1);

    auto* row = new QHBoxLayout;
    m_pSizes = new QButtonGroup(this);
    // Thumbnail sizes in two rows, so that the box fits a narrow panel.
    auto* sizeBox = new QGroupBox(QStringLiteral("サイズ"));
    auto* sizeGrid = new QGridLayout(sizeBox);
    sizeGrid->setContentsMargins(6, 2, 6, 2);
    static const char* const labels[4] = {"60ドット", "90ドット", "120ドット", "180ドット"};
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(labels[i]));
        // The button id equals the size index, so idClicked can go straight to SetThumbSizeIndex.
        // Ids 0 and 1 fall in the first row, 2 and 3 in the second.
        radio->setObjectName(QStringLiteral("size%1").arg(i));
        m_pSizes->addButton(radio, i);
        sizeGrid->addWidget(radio, i / 2, i % 2);
    }
    row->addWidget(sizeBox);
    row->addStretch(1);
    m_pPreview = new QPushButton(QStringLiteral("プレビュー"));
    m_pPreview->setObjectName(QStringLiteral("preview"));
    m_pMode = new QPushButton(QStringLiteral("フォルダ選択"));
    m_pMode->hide(); // a page never changes its mode
    row->addWidget(m_pPreview);
    row->addWidget(m_pMode);

    m_pCaption = new QLabel;
    m_pCaption->setObjectName(QStringLiteral("caption"));
    layout->addWidget(m_pSplit, 1);
    layout->addLayout(row);
    layout->addWidget(m_pCaption);

    // idClicked comes from user clicks only, so the setChecked call in SetThumbSizeIndex does not
    // lead back here.
    connect(m_pSizes, &QButtonGroup::idClicked, this, [this](int id) { SetThumbSizeIndex(id); });
    connect(m_pPreview, &QPushButton::clicked, this, [this] { TogglePreview(); });
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnTreeCurrentChanged(item); });
    connect(m_pTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnTreeItemClicked(item); });
    connect(m_pTree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { OnTreeExpanded(item); });
    connect(m_pTree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnTreeCollapsed(item); });
    connect(m_pList, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                // The row number is used as an index into m_items, so rows must be added in the
                // order of the items and the list must stay unsorted.
                if (!m_bRebuilding && item)
                    ClickListRow(m_pList->indexOfTopLevelItem(item));
            });
    m_pArea->onClick = [this](int index) {
        // The area reports -2 to toggle the preview; other values go on to ClickThumbnail, which
        // ignores those outside the item range.
        if (index == -2)
            TogglePreview();
        else
            ClickThumbnail(index);
    };
    m_pArea->onRightClick = [this](int index) {
        if (index == -2)
            TogglePreview();
        else
            RightClickThumbnail(index);
    };
    m_pArea->onDoubleClick = [this](int index) {
        // Insertion by double click is for illustrations only; in background mode a single click
        // already hands the file to m_applyFile.
        if (index >= 0 && index < int(m_items.size()) && m_insertFile && !m_bBackground)
            m_insertFile(m_items[std::size_t(index)]->m_strName);
    };
    m_pArea->onDrag = [this](int index) { StartDrag(index); };
}

void CViewerPage::InitPage()
{
    m_bSaveAlbum =
        CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("SaveAlbum"), 1);
    RestorePositions();
    // Applies the size index that SetBackgroundMode read from the settings; reading it there
    // changes neither the radio buttons nor the area.
    SetThumbSizeIndex(m_nSizeIndex);
    m_bInitialised = true;
    UpdateButtons();
}

void CViewerPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Laid out again on each show, because the area may not have had its real size while the page
    // was hidden.
    m_pArea->LayoutThumbnails();
}

void CViewerPage::SetBackgroundMode(int background)
{
    m_bBackground = background ? 1 : 0;
    ExchangeSettings(0);
}

void CViewerPage::SetCatalogFolders(const QString& folder, const QString& altFolder,
                                    const QString& indexName)
{
    m_strFolder = folder;
    m_strAltFolder = altFolder;
    m_strIndexName = indexName;
}

// ---- Settings ---------------------------------------------------------------------------------

QString CViewerPage::SettingKey(const char* name) const
{
    // Joins mode, name and page suffix, so each page keeps separate values for both catalogues.
    // The suffix F with the name Folder gives bg_FolderF or illust_FolderF.
    return (m_bBackground ? QStringLiteral("bg_") : QStringLiteral("illust_")) +
        QString::fromLatin1(name) + KeySuffix();
}

void CViewerPage::ExchangeSettings(int save)
{
    const QString section = QStringLiteral("ViewerDialog");
    if (save) {
        CProfile::WriteProfileInt(section, SettingKey("ThumbSize"), m_nSizeIndex);
        CProfile::WriteProfileText(section, SettingKey("Folder"), m_strSavedFolder);
        CProfile::WriteProfileString(section, SettingKey("Album"), m_strSavedAlbum);
        return;
    }
    m_nSizeIndex = CProfile::GetProfileInt(section, SettingKey("ThumbSize"), 2);
    // The folder goes through the text functions and the album through the string functions,
    // matching the writing side above; the two must be changed in pairs.
    m_strSavedFolder = CProfile::GetProfileText(section, SettingKey("Folder"));
    m_strSavedAlbum = CProfile::GetProfileString(section, SettingKey("Album"), "");
}

namespace {
constexpr const char* kPositionNames[3] = {"TreeRect", "ListRect", "ThumbRect"};
}

void CViewerPage::SavePositions()
{
    QWidget* controls[3] = {m_pTree, m_pList, m_pArea};
    for (int i = 0; i < 3; ++i) {
        // Rectangles are stored in page coordinates as left, top, right, bottom with the last two
        // exclusive. QRect::right() is the last column inside, hence the + 1: left 0 and width 200
        // are written as 0 and 200.
        const QRect r(controls[i]->mapTo(this, QPoint(0, 0)), controls[i]->size());
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.left(), r.top(), r.right() + 1,
                      r.bottom() + 1);
        CProfile::WriteProfileString(
            QStringLiteral("Settings"),
            QStringLiteral("%1%2Position").arg(QLatin1String(kPositionNames[i])).arg(PageNumber()),
            text);
    }
}

void CViewerPage::RestorePositions()
{
    QRect rects[3];
    for (int i = 0; i < 3; ++i) {
        const std::string text = CProfile::GetProfileString(
            QStringLiteral("Settings"),
            QStringLiteral("%1%2Position").arg(QLatin1String(kPositionNames[i])).arg(PageNumber()));
        int l, t, r, b;
        char rest;
        // Exactly four numbers are accepted. The extra %c catches trailing characters, which would
        // raise the count to 5, and a missing entry gives fewer than 4. Empty or reversed
        // rectangles are refused too.
        if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &l, &t, &r, &b, &rest) != 4 || r <= l ||
            b <= t)
            return; // the default placement
        rects[i] = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
    }
    // Only the sizes matter, not the origins: tree and list widths set the upper splitter, tree
    // and thumbnail heights the vertical one. Stored 0,0,200,300 gives a tree 200 wide and 300
    // high.
    m_pTopSplit->setSizes({rects[0].width(), rects[1].width()});
    m_pSplit->setSizes({rects[0].height(), rects[2].height()});
}

// ---- Browse mode ------------------------------------------------------------------------------

void CViewerPage::EmptyItems()
{
    m_items.clear();
    m_nSelected = -1;
    m_pArea->SetSelected(-1);
    // Clearing the list can change its current item; the flag keeps that from reaching
    // ClickListRow.
    m_bRebuilding = true;
    m_pList->clear();
    m_bRebuilding = false;
}

void CViewerPage::SetBrowseMode(int mode, bool forced)
{
    // Repeating the current mode does nothing unless forced, which also serves to rebuild the tree
    // and select the saved place again.
    if (mode == m_nBrowseMode && !forced)
        return;
    EmptyItems();
    if (m_bPreview)
        EndPreview();
    // The mute covers only the clearing. It must be off again before the tree is filled, since
    // FillAlbumTree relies on OnTreeExpanded to create the sub-albums.
    m_bRebuilding = true;
    m_pTree->clear();
    m_bRebuilding = false;
    m_nBrowseMode = mode;
    m_strCurFolder.clear();
    if (mode == kFolderMode) {
        FillDriveTree();
        // The button names the mode it would lead to, not the one now shown.
        m_pMode->setText(QStringLiteral("アルバム選択"));
    } else {
        FillAlbumTree();
        m_pMode->setText(QStringLiteral("フォルダ選択"));
    }
    // Has to follow the filling, because it looks the saved folder or album up in the new tree.
    RestoreSelection();
    RedrawArea();
}

void CViewerPage::RedrawArea()
{
    m_pArea->SetSelected(m_nSelected);
    m_pArea->update();
}

// ---- Album mode -------------------------------------------------------------------------------

int CViewerPage::ReadIndex(const QString& folder, const QString& name)
{
    // The index name is matched without regard to case.
    const QString path = CProgramFolder::ResolveIn(folder, name);
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return catalogue::ReadIndex(info.absolutePath(), info.fileName(), m_albums);
}

int CViewerPage::LocateIndex()
{
    // Tries the main folder, then the alternative one, then the bg or illust folder on each CD-ROM
    // root, and returns at the first index that reads. If all fail the user may insert a disc and
    // answer yes to go through them again; any other answer returns 0.
    for (;;) {
        if (!m_strFolder.isEmpty() && ReadIndex(m_strFolder, m_strIndexName))
            return 1;
        if (!m_strAltFolder.isEmpty() && ReadIndex(m_strAltFolder, m_strIndexName))
            return 1;
        const QString sub = m_bBackground ? QStringLiteral("bg") : QStringLiteral("illust");
        for (const QString& root : CTxBackGround::CdRomRoots())
            if (const QString dir = CProgramFolder::ResolveIn(root, sub);
                !dir.isEmpty() && ReadIndex(dir, m_strIndexName))
                return 1;
        if (AfxMessageBox(ResString(42154), MB_YESNO) != IDYES)
            return 0;
    }
}

void CViewerPage::FillAlbumTree()
{
    // At most one group is opened, the first with sub-albums, and only if no childless group comes
    // before it. With groups A (none) and B (three), nothing opens; with B first, B does.
    bool leafBefore = false, expanded = false;
    for (const auto& group : m_albums) {
        auto* item = new QTreeWidgetItem(m_pTree, {cp932::ToQString(group->m_strName)});
        if (group->GetChildCount() == 0) {
            item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            leafBefore = true;
            continue;
        }
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        // The placeholder must be there before setExpanded, as it makes the group expandable;
        // OnTreeExpanded then swaps it for the real sub-albums.
        GiveEmptyChild(item);
        if (!leafBefore && !expanded) {
            expanded = true;
            item->setExpanded(true);
        }
    }
}

void CViewerPage::SelectAlbum(const QString& path)
{
    if (m_nBrowseMode == kFolderMode) {
        ShowFolder(path);
        return;
    }
    // The path is the group name, optionally followed by a comma and the sub-album name. Searching
    // the CP932 bytes for a comma works because the second byte of a double-byte character is
    // never that value.
    const std::string bytes = cp932::FromQString(path);
    const std::size_t comma = bytes.find(',');
    const std::string group = bytes.substr(0, comma);
    const std::string sub = comma == std::string::npos ? std::string() : bytes.substr(comma + 1);
    m_pCurAlbum = nullptr;
    CAlbumInfo* album = nullptr;
    if (CAlbumInfo* g = catalogue::FindGroup(m_albums, group)) {
        // A group with sub-albums is not an album itself: chosen alone it leaves album null, and
        // the items already listed stay. A group without any is loaded directly, whatever follows
        // the comma.
        if (g->GetChildCount() > 0)
            album = sub.empty() ? nullptr : g->FindChild(sub);
        else
            album = g;
    }
    if (!album)
        return;
    m_pCurAlbum = album;
    // The preview is closed before the items are replaced, since it shows a picture of the old
    // list.
    EndPreview();
    LoadAlbum(album);
    m_strCurFolder = album->PictureFolder();
    RedrawArea();
}

QString CViewerPage::PackageName() const
{
    // Only the album page with suffix T in background mode takes this name; the file page has
    // suffix F and so always gets the other one.
    if (m_nBrowseMode == kAlbumMode && m_bBackground && KeySuffix() == QLatin1String("T"))
        return ResString(42256);
    return ResString(42156);
}

void CViewerPage::LoadAlbum(CAlbumInfo* album)
{
    EmptyItems();
    const QString folder = album->PictureFolder();
    if (!folder.isEmpty()) {
        CWaitCursor wait;
        catalogue::OpenPackage(folder, PackageName(), m_bBackground != 0, m_items);
        m_bRebuilding = true;
        for (auto& item : m_items) {
            // The entry's name is matched against the real file without regard to case.
            const QString name = QFileInfo(item->m_strName).fileName();
            const QString real = CProgramFolder::ResolveIn(folder, name);
            // From here on the item carries the name as it is on disk, which the preview, the drag
            // and the chosen file use. If nothing matches, the package's own name is kept.
            if (!real.isEmpty())
                item->m_strName = real;
            const QFileInfo info(item->m_strName);
            // A row is added even for a missing file, with size and date left blank, so that row
            // numbers keep matching m_items.
            AddListRow(item->m_strName, info.size(),
                       info.exists() ? info.lastModified().toSecsSinceEpoch() : 0, info.exists());
        }
        m_bRebuilding = false;
    }
    // Also needed when the folder is empty or holds nothing, as the area must drop the thumbnails
    // it laid out before.
    m_pArea->LayoutThumbnails();
}

void CViewerPage::AddListRow(const QString& path, qint64 size, qint64 time, bool known)
{
    auto* row = new QTreeWidgetItem(m_pList);
    row->setText(0, QFileInfo(path).fileName());
    if (known) {
        row->setText(1, SizeText(size));
        row->setText(2, DateText(time));
    }
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

// ---- Tree events ------------------------------------------------------------------------------

void CViewerPage::GiveEmptyChild(QTreeWidgetItem* item)
{
    // Qt draws the expand arrow only for items with children, so an empty one stands in until the
    // item is opened.
    if (item->childCount() == 0)
        item->addChild(new QTreeWidgetItem);
}

void CViewerPage::DeleteChildren(QTreeWidgetItem* item)
{
    // The earlier value is restored rather than set to false, so a caller that has already muted
    // the handlers stays muted.
    const bool was = m_bRebuilding;
    m_bRebuilding = true;
    for (QTreeWidgetItem* child : item->takeChildren())
        delete child;
    m_bRebuilding = was;
}

QTreeWidgetItem* CViewerPage::RootItemOf(QTreeWidgetItem* item) const
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

QString CViewerPage::GetItemPath(QTreeWidgetItem* item) const
{
    QString path;
    // Climbs from the item to its root and puts each name in front. Album mode joins with a comma.
    // Folder mode adds a slash only where the parent lacks one: user under home under a root named
    // / gives home/user, then /home/user.
    for (QTreeWidgetItem* i = item; i; i = i->parent()) {
        const QString component = i->text(0);
        if (m_nBrowseMode == kAlbumMode) {
            path = path.isEmpty() ? component : component + QLatin1Char(',') + path;
        } else if (path.isEmpty()) {
            path = component;
        } else {
            path = component.endsWith(QLatin1Char('/')) ? component + path
                                                        : component + QLatin1Char('/') + path;
        }
    }
    return path;
}

void CViewerPage::OnTreeExpanded(QTreeWidgetItem* item)
{
    if (m_bRebuilding)
        return;
    if (m_nBrowseMode == kAlbumMode) {
        // Children are created afresh on every opening, which also removes the placeholder.
        DeleteChildren(item);
        if (CAlbumInfo* g = catalogue::FindGroup(m_albums, cp932::FromQString(item->text(0)))) {
            for (int i = 0; i < g->GetChildCount(); ++i) {
                auto* child =
                    new QTreeWidgetItem(item, {cp932::ToQString(g->GetChild(i)->m_strName)});
                child->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            }
            item->sortChildren(0, Qt::AscendingOrder);
        }
        return;
    }
    const QString path = GetItemPath(item);
    auto refuse = [&] {
        const bool was = m_bRebuilding;
        // Collapsing under the flag keeps OnTreeCollapsed from running for an expansion that is
        // being taken back.
        m_bRebuilding = true;
        item->setExpanded(false);
        m_bRebuilding = was;
    };
    // The disc is checked before the folder, so after a disc change the whole drive is folded up
    // instead of one folder being taken for deleted.
    if (!IsSameDisc(path)) {
        CollapseDrive(RootItemOf(item));
        return;
    }
    if (!PathExists(path)) {
        // Return at once after this call, as the item may no longer exist.
        DeleteFolderItem(item);
        return;
    }
    DeleteChildren(item);
    if (ListSubfolders(item, path) == 0) {
        refuse();
        // A root keeps its arrow so that it can be tried again later; an ordinary folder without
        // subfolders loses it.
        if (!item->parent())
            GiveEmptyChild(item);
        return;
    }
    SyncWatches();
}

void CViewerPage::OnTreeCollapsed(QTreeWidgetItem* item)
{
    if (m_bRebuilding)
        return;
    // Dropping the children makes the next expansion read the folders again. In folder mode a root
    // always gets its arrow back, while a deeper folder has it decided by SetExpandMark.
    DeleteChildren(item);
    if (m_nBrowseMode == kAlbumMode) {
        GiveEmptyChild(item);
        return;
    }
    if (!item->parent())
        GiveEmptyChild(item);
    else
        SetExpandMark(item, GetItemPath(item));
    SyncWatches();
}

void CViewerPage::OnTreeCurrentChanged(QTreeWidgetItem* item)
{
    if (m_bRebuilding || m_bQuietSelect || !item)
        return;
    const QString path = GetItemPath(item);
    if (m_nBrowseMode == kAlbumMode) {
        // Stored before the album is looked up, so a group that loads nothing by itself is
        // remembered as well.
        if (!path.isEmpty())
            m_strSavedAlbum = cp932::FromQString(path);
        SelectAlbum(path);
        return;
    }
    // Remembered before the drive is checked, so a folder on an absent disc remains the saved one.
    m_strSavedFolder = path;
    if (!IsSameDisc(path)) {
        const DriveInfo drive = CDriveList::DriveOf(path);
        bool ready = false;
        // The condition does not change during the loop; it only limits the question to removable
        // and CD-ROM drives. The loop ends when the disc is accepted or the user gives up. Other
        // drive types skip it with ready still false and are collapsed without a message.
        while (drive.type == kDriveRemovable || drive.type == kDriveCdRom) {
            const QString text =
                QStringLiteral("%1 にｱｸｾｽできません。 \n\nﾃﾞﾊﾞｲｽの準備ができていません。")
                    .arg(drive.root);
            if (ShowCaptionedMessageBox(text, drive.root, MB_RETRYCANCEL | MB_ICONSTOP) != IDRETRY)
                break;
            if (IsSameDisc(path)) {
                ready = true;
                break;
            }
        }
        if (!ready) {
            CollapseDrive(RootItemOf(item));
            return;
        }
    }
    if (PathExists(path)) {
        // An open item with children already has its arrow, so only the others are checked for
        // subfolders.
        if (!item->isExpanded() || item->childCount() == 0)
            UpdateExpandMark(item, path);
        ShowFolder(path);
    } else {
        DeleteFolderItem(item);
    }
}

void CViewerPage::FocusTree()
{
    // A tree without a current item makes its first item current when it receives the focus.
    // That is no choice of the user's: it must neither list that item's folder nor become the
    // saved folder, and the tree keeps the current item it had.
    QTreeWidgetItem* before = m_pTree->currentItem();
    const bool was = m_bQuietSelect;
    m_bQuietSelect = true;
    m_pTree->setFocus();
    // Runs while m_bQuietSelect is still set, so putting the former item back lists nothing
    // either.
    if (m_pTree->currentItem() != before)
        m_pTree->setCurrentItem(before);
    m_bQuietSelect = was;
}

void CViewerPage::OnTreeItemClicked(QTreeWidgetItem* item)
{
    // A click on the folder the tree already highlights lists it when the list shows another.
    if (m_bRebuilding || !item || item != m_pTree->currentItem() || m_nBrowseMode != kFolderMode)
        return;
    // A click that changed the current item has normally been listed by then, so the paths agree
    // and the folder is not read twice.
    if (GetItemPath(item) != m_strCurFolder)
        OnTreeCurrentChanged(item);
}

void CViewerPage::SelectTreeItem(QTreeWidgetItem* item)
{
    // Focus first: otherwise the tree could make its first item current on its own and that folder
    // would be listed before the wanted one. setCurrentItem then triggers the loading, but only if
    // the item is not current already.
    FocusTree();
    m_pTree->setCurrentItem(item);
}

void CViewerPage::RestoreSelection()
{
    if (m_nBrowseMode == kFolderMode) {
        if (!m_strSavedFolder.isEmpty()) {
            const QString saved = m_strSavedFolder;
            // The folder is listed directly from its saved path, then the tree is opened down to
            // it with selection muted; without the mute the same folder would be listed a second
            // time.
            ShowFolder(saved);
            FocusTree();
            m_bQuietSelect = true; // the folder is listed already
            ExpandToPath(saved, true);
            m_bQuietSelect = false;
            return;
        }
    } else if (!m_strSavedAlbum.empty()) {
        const std::string& saved = m_strSavedAlbum;
        const std::size_t comma = saved.find(',');
        const QString group = cp932::ToQString(saved.substr(0, comma));
        const QString sub =
            comma == std::string::npos ? QString() : cp932::ToQString(saved.substr(comma + 1));
        QTreeWidgetItem* groupItem = nullptr;
        for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
            if (m_pTree->topLevelItem(i)->text(0) == group) {
                groupItem = m_pTree->topLevelItem(i);
                break;
            }
        FocusTree();
        if (!groupItem) {
            // The saved group is not in this index: nothing is selected, and the first group is
            // not chosen in its place.
            m_pTree->setCurrentItem(nullptr);
            return;
        }
        if (sub.isEmpty()) {
            SelectTreeItem(groupItem);
            return;
        }
        QTreeWidgetItem* found = nullptr;
        // Starts at the row shown below the group, which is its first child when the group is
        // open, and goes on through that row's siblings. The walk ends when child() or
        // topLevelItem() returns null past the last one.
        for (QTreeWidgetItem* i = m_pTree->itemBelow(groupItem); i;) {
            if (i->text(0) == sub) {
                found = i;
                break;
            }
            QTreeWidgetItem* parent = i->parent();
            const int at = parent ? parent->indexOfChild(i) : m_pTree->indexOfTopLevelItem(i);
            i = parent ? parent->child(at + 1) : m_pTree->topLevelItem(at + 1);
        }
        SelectTreeItem(found ? found : groupItem);
        return;
    }
    // Reached only when nothing was saved for the current mode; the first drive or group is then
    // selected and handled like a user's choice.
    if (m_pTree->topLevelItemCount() > 0)
        SelectTreeItem(m_pTree->topLevelItem(0));
}

// ---- Selection --------------------------------------------------------------------------------

void CViewerPage::ClickListRow(int index)
{
    // The upper bound matters while the list and the items may differ, and it also rejects -1 from
    // a row that is not found.
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_nSelected = index;
    UpdateButtons();
    ApplySelection();
    m_pArea->SetSelected(index);
    m_pArea->ScrollIntoView(index);
    m_pArea->update();
}

void CViewerPage::ClickThumbnail(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_nSelected = index;
    // Selecting the list row here would otherwise call ClickListRow and apply the same file a
    // second time.
    m_bRebuilding = true;
    if (QTreeWidgetItem* row = m_pList->topLevelItem(index)) {
        m_pList->setCurrentItem(row);
        m_pList->scrollToItem(row);
    }
    m_bRebuilding = false;
    UpdateButtons();
    ApplySelection();
    RedrawArea();
}

void CViewerPage::RightClickThumbnail(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    m_nSelected = index;
    UpdateButtons();
    // Applied before the toggle, so a preview that opens shows the picture under the pointer. If
    // one is already open, the toggle closes it.
    ApplySelection();
    TogglePreview();
}

void CViewerPage::ApplySelection()
{
    // Cleared first, so an invalid selection leaves no earlier file as the chosen one.
    m_strChosenFile.clear();
    if (m_nSelected < 0 || m_nSelected >= int(m_items.size()))
        return;
    m_strChosenFile = m_items[std::size_t(m_nSelected)]->m_strName;
    if (m_bPreview)
        LoadPreview(m_strChosenFile, true);
    if (m_bBackground && m_applyFile)
        m_applyFile(m_strChosenFile);
}

void CViewerPage::UpdateButtons()
{
    const bool valid = m_nSelected >= 0 && m_nSelected < int(m_items.size());
    m_pPreview->setEnabled(valid);
    m_pPreview->setVisible(!m_bBackground);
}

void CViewerPage::SetThumbSizeIndex(int index)
{
    m_nSizeIndex = index;
    // An index outside 0 to 3 from the settings is kept as it is but shown as size 2, which agrees
    // with the 120 pixels ThumbPixels returns for it.
    const int radio = index >= 0 && index <= 3 ? index : 2;
    if (QAbstractButton* b = m_pSizes->button(radio))
        b->setChecked(true);
    m_pArea->SetThumbSize(ThumbPixels(index));
    m_pArea->SetSelected(m_nSelected);
    m_pArea->LayoutThumbnails();
}

void CViewerPage::TogglePreview()
{
    if (m_bPreview) {
        EndPreview();
    } else if (m_nSelected >= 0 && m_nSelected < int(m_items.size())) {
        m_pPreview->setText(QStringLiteral("一覧表示"));
        // Set before loading, because LoadPreview passes its picture to the area only while the
        // flag is on.
        m_bPreview = true;
        LoadPreview(m_items[std::size_t(m_nSelected)]->m_strName, true);
    }
    UpdateButtons();
    // The size buttons affect thumbnails only, so they are locked during a preview.
    for (QAbstractButton* b : m_pSizes->buttons())
        b->setEnabled(!m_bPreview);
    m_pArea->SetPreview(m_bPreview, m_previewImage);
}

void CViewerPage::EndPreview()
{
    if (!m_bPreview)
        return;
    m_pPreview->setText(QStringLiteral("プレビュー"));
    m_bPreview = false;
    m_previewImage = QImage();
    m_pArea->SetPreview(false);
    for (QAbstractButton* b : m_pSizes->buttons())
        b->setEnabled(true);
    // Must come after the flag is cleared, since UpdateCaption empties the text only without a
    // preview or a picture.
    UpdateCaption();
}

int CViewerPage::LoadPreview(const QString& path, bool updateCaption)
{
    // Dropped before loading, so after a failure the area gets a null image and not the previous
    // picture.
    m_previewImage = QImage();
    CWaitCursor wait;
    CNewAlbumObj picture;
    if (picture.LoadImageFile(path, 3) != 0) { // a Photo CD image at 512 x 768
        if (m_bPreview)
            m_pArea->SetPreview(true, m_previewImage);
        return 0;
    }
    m_previewImage = picture.Image();
    if (m_bPreview)
        m_pArea->SetPreview(true, m_previewImage);
    if (updateCaption) {
        QString depth;
        // Metafiles have no meaningful colour depth, so theirs stays empty. A 24-bit a.jpg of 640
        // by 480 gives " : a.jpg  640x480ドット full color".
        if (!IsMetafileName(path)) {
            switch (picture.m_nBitCount) {
            case 1: depth = QStringLiteral("2 color"); break;
            case 4: depth = QStringLiteral("16 color"); break;
            case 8: depth = QStringLiteral("256 color"); break;
            case 16: depth = QStringLiteral("high color"); break;
            default: depth = QStringLiteral("full color"); break;
            }
        }
        m_strCaption = QStringLiteral(" : %1  %2x%3ドット %4")
                           .arg(QFileInfo(path).fileName())
                           .arg(picture.GetWidth())
                           .arg(picture.GetHeight())
                           .arg(depth);
        m_pCaption->setText(m_strCaption);
    }
    return 1;
}

void CViewerPage::UpdateCaption()
{
    if (!m_bPreview || m_previewImage.isNull())
        m_strCaption.clear();
    m_pCaption->setText(m_strCaption);
}

void CViewerPage::StartDrag(int index)
{
    if (index < 0 || index >= int(m_items.size()) || m_bBackground)
        return;
    // The dragged picture becomes the selected one first, so list, area and chosen file agree with
    // what is dropped.
    ClickThumbnail(index);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-quorvi-catalogue-picture"),
                  m_items[std::size_t(index)]->m_strName.toUtf8());
    // Created on the heap and not deleted here: Qt disposes of a QDrag after the drag, and the
    // QDrag owns the mime data.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QImage& image = m_items[std::size_t(index)]->Image();
    if (!image.isNull())
        drag->setPixmap(QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio)));
    // Does not return until the drag ends; the path and pixmap were copied beforehand, so the drag
    // no longer depends on m_items.
    drag->exec(Qt::CopyAction);
}

// ---- Texts ------------------------------------------------------------------------------------

QString CViewerPage::SizeText(qint64 bytes)
{
    // Adding 1023 rounds up: 0 bytes stay 0 KB, 1 byte gives 1 KB and 1025 bytes give 2 KB.
    qint64 kb = (bytes + 1023) / 1024;
    QString digits = QString::number(kb);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 at position 4, then 1,234,567 at position 1.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits + QStringLiteral(" KB");
}

QString CViewerPage::DateText(qint64 seconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    char text[64];
    // Month, day, hour and minute are padded to two digits and the year is not; second 0 in a UTC
    // zone reads 1970/01/01 00:00.
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d", t.date().year(), t.date().month(),
                  t.date().day(), t.time().hour(), t.time().minute());
    return QString::fromLatin1(text);
}

int CViewerPage::ThumbPixels(int index)
{
    switch (index) {
    case 0: return 60;
    case 1: return 90;
    case 3: return 180;
    default: return 120;
    }
}

bool CViewerPage::IsAcceptedName(const QString& name)
{
    static const char* const kinds[] = {".BMP", ".JPG", ".PCD", ".PNG",
                                        ".TIF", ".GIF", ".EMF", ".WMF"};
    // Exactly four characters are compared, dot included, so photo.jpg passes while photo.jpeg and
    // scan.tiff do not.
    const QString ext = name.right(4).toUpper();
    for (const char* k : kinds)
        if (ext == QLatin1String(k))
            return true;
    return false;
}

bool CViewerPage::IsMetafileName(const QString& name)
{
    const QString ext = name.right(4).toUpper();
    return ext == QLatin1String(".EMF") || ext == QLatin1String(".WMF");
}
