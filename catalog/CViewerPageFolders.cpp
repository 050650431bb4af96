// Folder mode of the catalogue pages: the tree of drives and folders, removable discs, the
// listing of one folder with its thumbnail cache, and the refresh that follows the disk.
#include "CViewerPage.h"

#include "CDriveList.h"
#include "CDriveWatcher.h"
#include "CNewAlbumObj.h"
#include "CThumbnailArea.h"
#include "ThumbCache.h"

#include "platform/FolderListing.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>

namespace {

QString WithSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Gives bare names, which the callers join to the path with WithSlash and sort themselves after
// adding the items.
QStringList Subfolders(const QString& path)
{
    QStringList names;
    for (const QFileInfo& entry : ListFolderEntries(path, QDir::Dirs | QDir::NoDotAndDotDot))
        names << entry.fileName();
    return names;
}

} // namespace

bool CViewerPage::HasSubfolders(const QString& path)
{
    // isEmpty takes its own filter (all entries by default), not the directory's.
    return !QDir(path).isEmpty(QDir::Dirs | QDir::NoDotAndDotDot);
}

// A plain file of that name answers false, as does a missing path.
bool CViewerPage::PathExists(const QString& path)
{
    return QFileInfo(path).isDir();
}

// Drives that cannot change discs always answer 1. For the others the serial just read replaces
// the stored one, so a change is reported once: with 5 stored and 7 read the answer is 0, and the
// next call finds 7 and answers 1.
int CViewerPage::IsSameDisc(const QString& path)
{
    const DriveInfo drive = CDriveList::DriveOf(path);
    if (drive.type != kDriveRemovable && drive.type != kDriveCdRom)
        return 1;
    const long long serial = CDriveList::VolumeSerial(drive.root);
    // A negative serial means there is no volume to compare. Storing -1 makes the next disc count
    // as the same one, whatever its serial, since -1 stands for "nothing known yet" below.
    if (serial < 0) {
        m_discSerial[drive.root] = -1;
        return 0;
    }
    const long long known = m_discSerial.value(drive.root, -1);
    m_discSerial[drive.root] = serial;
    return known == serial || known == -1 ? 1 : 0;
}

// The watchers are stopped while rows are added and started after the loop, because SyncWatches
// works out the folders to watch from the finished tree. Rows already in the tree are not removed
// here. The result counts only the drives for which AddDrive made a row.
int CViewerPage::FillDriveTree()
{
    StopWatchers();
    int added = 0;
    for (const DriveInfo& d : CDriveList::Drives())
        if (AddDrive(d.root))
            ++added;
    if (WatchesDrives())
        StartWatchers();
    return added;
}

// Returns null, with nothing added, for a drive type outside the switch. Otherwise the tree owns
// the new item.
QTreeWidgetItem* CViewerPage::AddDrive(const QString& root)
{
    const DriveInfo drive = CDriveList::DriveOf(root);
    QStyle::StandardPixmap icon;
    bool alwaysMark = false;
    switch (drive.type) {
    case kDriveRemovable:
        icon = QStyle::SP_DriveFDIcon;
        alwaysMark = true;
        break;
    case kDriveFixed: icon = QStyle::SP_DriveHDIcon; break;
    case kDriveRemote: icon = QStyle::SP_DriveNetIcon; break;
    case kDriveCdRom:
        icon = QStyle::SP_DriveCDIcon;
        alwaysMark = true;
        break;
    case kDriveRamDisk: icon = QStyle::SP_DriveHDIcon; break;
    default: return nullptr;
    }
    auto* item = new QTreeWidgetItem(m_pTree, {drive.root});
    item->setIcon(0, style()->standardIcon(icon));
    // Drives with changeable discs get their expand mark without a look at the folders, so an
    // empty drive can still be opened later. The serial recorded here is what IsSameDisc compares
    // with on the next refresh.
    if (alwaysMark) {
        m_discSerial[drive.root] = CDriveList::VolumeSerial(drive.root);
        GiveEmptyChild(item);
    } else if (HasSubfolders(drive.root)) {
        GiveEmptyChild(item);
    }
    return item;
}

// The item is appended behind its siblings; callers add a whole batch and then sort once.
QTreeWidgetItem* CViewerPage::AddFolderItem(QTreeWidgetItem* parent, const QString& name,
                                            const QString& path)
{
    auto* child = new QTreeWidgetItem(parent, {name});
    child->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    SetExpandMark(child, path);
    return child;
}

// An item shows an expand mark when it has a child, so a folder not yet listed gets an empty
// placeholder instead of its real subfolders.
void CViewerPage::SetExpandMark(QTreeWidgetItem* item, const QString& path)
{
    if (HasSubfolders(path))
        GiveEmptyChild(item);
}

// Corrects the mark after a change on disk. The child count test keeps a second placeholder from
// being added and leaves a folder that is already listed alone; when the last subfolder is gone,
// whatever children remain are deleted.
void CViewerPage::UpdateExpandMark(QTreeWidgetItem* item, const QString& path)
{
    const bool has = HasSubfolders(path);
    if (has && item->childCount() == 0) {
        GiveEmptyChild(item);
        m_pTree->update();
    } else if (!has && item->childCount() > 0) {
        DeleteChildren(item);
    }
}

// Adds one item per subfolder and returns their number. Children already present are kept, so a
// placeholder has to be gone before the call or it stays among the real folders.
int CViewerPage::ListSubfolders(QTreeWidgetItem* item, const QString& path)
{
    const QDir dir(path);
    // A drive root that cannot be read gets a placeholder so that it can be opened again later; a
    // folder further down is left without a mark.
    if (!dir.exists() || !dir.isReadable()) {
        if (!item->parent())
            GiveEmptyChild(item);
        return 0;
    }
    // The old value is put back at the end, not false, so a caller that had already set the flag
    // still finds it set.
    const bool was = m_bRebuilding;
    m_bRebuilding = true;
    int added = 0;
    for (const QString& name : Subfolders(path)) {
        AddFolderItem(item, name, WithSlash(path) + name);
        ++added;
    }
    item->sortChildren(0, Qt::AscendingOrder);
    m_bRebuilding = was;
    return added;
}

// Puts the drive back to the state of an unopened one: collapsed, with a placeholder as its only
// child. SyncWatches comes last because it reads the tree as it then stands.
void CViewerPage::CollapseDrive(QTreeWidgetItem* root)
{
    if (!root)
        return;
    const bool was = m_bRebuilding;
    m_bRebuilding = true;
    root->setExpanded(false);
    DeleteChildren(root);
    GiveEmptyChild(root);
    m_bRebuilding = was;
    SyncWatches();
}

// Drive roots are refused, as they are removed in RefreshDrive. Deleting the item also takes it
// out of its parent and destroys the items below it.
void CViewerPage::DeleteFolderItem(QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    const bool was = m_bRebuilding;
    m_bRebuilding = true;
    delete item;
    m_bRebuilding = was;
    SyncWatches();
}

// The comparison is exact, so the root must be spelled as DriveInfo gives it.
QTreeWidgetItem* CViewerPage::FindRoot(const QString& root) const
{
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        if (m_pTree->topLevelItem(i)->text(0) == root)
            return m_pTree->topLevelItem(i);
    return nullptr;
}

// Walks down one path component at a time: for "C:/Photos/2020" with the root "C:/" the components
// are "Photos" and "2020". Returns 0 when the drive or a component has no item; the levels opened
// up to then stay open.
int CViewerPage::ExpandToPath(const QString& path, bool select)
{
    const DriveInfo drive = CDriveList::DriveOf(path);
    if (drive.root.isEmpty())
        return 0;
    QTreeWidgetItem* current = FindRoot(drive.root);
    if (!current)
        return 0;
    QStringList rest = path.mid(drive.root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : rest) {
        // Expanding comes before the search, because an unopened folder may hold nothing but its
        // placeholder.
        current->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        // An exact match is tried over all children first, so where "Photos" and "photos" both
        // exist the right one is taken; only then is case ignored.
        for (int i = 0; i < current->childCount() && !next; ++i)
            if (current->child(i)->text(0) == component)
                next = current->child(i);
        for (int i = 0; i < current->childCount() && !next; ++i)
            if (current->child(i)->text(0).compare(component, Qt::CaseInsensitive) == 0)
                next = current->child(i);
        if (!next)
            return 0;
        current = next;
    }
    current->setExpanded(true);
    if (select) {
        m_pTree->setCurrentItem(current);
        m_pTree->scrollToItem(current);
    }
    return 1;
}

void CViewerPage::ShowFolder(const QString& path)
{
    // Set first, because ListFolder takes its folder from this member.
    m_strCurFolder = path;
    EndPreview();
    ListFolder();
    RedrawArea();
}

// Rebuilds m_items from the current folder. Each accepted entry takes its thumbnail from the cache
// when name, size and time still agree, and is otherwise loaded and reduced; entries that fail are
// left out. The pointers in listed stay valid because m_items owns the objects and moving a
// unique_ptr does not move its object.
void CViewerPage::ListFolder()
{
    CWaitCursor wait;
    EmptyItems();
    const QString folder = m_strCurFolder;
    catalogue::NewAlbumList cache;
    catalogue::ReadThumbCache(catalogue::ThumbCachePath(folder), cache);
    std::vector<const CNewAlbumObj*> listed;
    const QFileInfoList entries =
        ListFolderEntries(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    m_bRebuilding = true;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!IsAcceptedName(name))
            continue;
        const qint64 size = entry.size();
        const qint64 time = entry.lastModified().toSecsSinceEpoch();
        std::unique_ptr<CNewAlbumObj> item;
        // Size and time are compared by their low 32 bits, the width the cached size has: a file
        // of 5368709120 bytes is compared as 1073741824.
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            const CNewAlbumObj& c = **it;
            if (QFileInfo(c.m_strName).fileName().compare(name, Qt::CaseInsensitive) == 0 &&
                c.m_dwFileSize == DWORD(size) &&
                std::uint32_t(c.m_modified) == std::uint32_t(time)) {
                // The entry is moved out before the erase, and the loop must end there because the
                // erase invalidates the iterator. A used entry can no longer match a later file.
                item = std::move(*it);
                cache.erase(it);
                break;
            }
        }
        if (!item) {
            item = std::make_unique<CNewAlbumObj>();
            // A folder is never loaded as an image; without a cache match it is passed over.
            if (entry.isDir() || item->LoadImageFile(entry.filePath()) != 0)
                continue;
            if (item->MakeThumbnail(120, 120) == 1)
                continue;
            item->m_dwFileSize = DWORD(size);
            item->m_modified = time;
        }
        // Also set for cached items, which were matched by file name alone and may carry a
        // different folder in their stored path.
        item->m_strName = entry.filePath();
        item->m_strText.clear();
        item->m_bMetafile = IsMetafileName(name) ? 1 : 0;
        listed.push_back(item.get());
        AddListRow(entry.filePath(), size, time, true);
        m_items.push_back(std::move(item));
    }
    m_bRebuilding = false;
    cache.clear();
    // The cache is rewritten whole from the items now listed, so entries whose files have changed
    // or gone drop out. Nothing is written for an empty listing or on drives that are not fixed.
    if (!m_items.empty() && m_bSaveAlbum && CDriveList::DriveOf(folder).type == kDriveFixed)
        catalogue::WriteThumbCache(catalogue::ThumbCachePath(folder), listed);
    m_pArea->LayoutThumbnails();
}

// ---- Following the disk -----------------------------------------------------------------------

void CViewerPage::StartWatchers()
{
    // SyncWatches returns at once while the watcher is not running, so the start has to come
    // first.
    m_pWatcher->StartMounts();
    SyncWatches();
}

// FillDriveTree calls this on pages that watch nothing too, hence the test for null.
void CViewerPage::StopWatchers()
{
    if (m_pWatcher)
        m_pWatcher->Stop();
}

// Works out the wanted folders afresh from the tree, drops the watches no longer wanted and then
// asks for the rest. It can therefore be called after any change to the tree.
void CViewerPage::SyncWatches()
{
    if (!WatchesDrives() || m_nBrowseMode != kFolderMode || !m_pWatcher->IsRunning())
        return;
    // Watched: every expanded folder of a fixed or RAM-disk drive, and the collapsed folders
    // shown inside them (their expand marks follow their subfolders).
    QSet<QString> wanted;
    QHash<QString, QString> rootOf;
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* item,
                                                                     const QString& root) {
        const QString path = GetItemPath(item);
        if (path.isEmpty())
            return;
        wanted.insert(path);
        rootOf.insert(path, root);
        // A collapsed folder is itself watched but not entered. With C:/ and A open and B closed,
        // the set holds C:/, A, B and the folders directly in A, but none in B.
        if (!item->isExpanded())
            return;
        for (int i = 0; i < item->childCount(); ++i)
            if (!item->child(i)->text(0).isEmpty())
                walk(item->child(i), root);
    };
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = m_pTree->topLevelItem(i);
        const int type = CDriveList::DriveOf(root->text(0)).type;
        if (type == kDriveFixed || type == kDriveRamDisk)
            walk(root, root->text(0));
    }
    for (const QString& f : m_pWatcher->WatchedFolders())
        if (!wanted.contains(f))
            m_pWatcher->UnwatchFolder(f);
    for (const QString& f : wanted)
        m_pWatcher->WatchFolder(f, rootOf.value(f));
}

// Takes the drives present together with the roots shown, so that both new and vanished drives are
// handled. The names are collected beforehand because RefreshDrive adds and deletes top-level
// items.
void CViewerPage::RefreshMounts()
{
    QSet<QString> roots;
    for (const DriveInfo& d : CDriveList::Drives())
        roots.insert(d.root);
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        roots.insert(m_pTree->topLevelItem(i)->text(0));
    for (const QString& root : roots)
        RefreshDrive(root);
}

// Four cases: a row whose drive is gone is deleted, a row with the same disc is compared with the
// disk, a row with another disc or none is collapsed, and a drive without a row gets one.
void CViewerPage::RefreshDrive(const QString& root)
{
    bool present = false;
    for (const DriveInfo& d : CDriveList::Drives())
        if (d.root == root)
            present = true;
    QTreeWidgetItem* item = FindRoot(root);
    const bool was = m_bRebuilding;
    if (item && !present) {
        m_bRebuilding = true;
        item->setExpanded(false);
        delete item;
        m_bRebuilding = was;
    } else if (item && IsSameDisc(root)) {
        RefreshFolderItem(item, root);
    } else if (item) {
        // IsSameDisc has already stored the new serial, so the next refresh keeps what has been
        // listed from this disc by then.
        CollapseDrive(item);
    } else if (present) {
        AddDrive(root);
    }
    SyncWatches();
}

// Brings an open folder into line with the disk by removing and adding single items, so that
// unchanged subfolders keep their expanded state. Calls itself for each child.
void CViewerPage::RefreshFolderItem(QTreeWidgetItem* item, const QString& path)
{
    const bool was = m_bRebuilding;
    m_bRebuilding = true;
    // A first child with empty text is the placeholder, which means the folder has not been
    // listed.
    const bool hasRealChildren = item->childCount() > 0 && !item->child(0)->text(0).isEmpty();
    if (item->isExpanded() && hasRealChildren) {
        QSet<QString> known;
        // Runs backwards because a deletion shifts the index of the items after it.
        for (int i = item->childCount() - 1; i >= 0; --i) {
            QTreeWidgetItem* child = item->child(i);
            const QFileInfo info(WithSlash(path) + child->text(0));
            if (!info.exists() || !info.isDir())
                delete child;
            else
                known.insert(child->text(0));
        }
        bool added = false;
        for (const QString& name : Subfolders(path))
            if (!known.contains(name)) {
                AddFolderItem(item, name, WithSlash(path) + name);
                known.insert(name);
                added = true;
            }
        if (added)
            item->sortChildren(0, Qt::AscendingOrder);
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            RefreshFolderItem(child, WithSlash(path) + child->text(0));
        }
    } else if (item->parent()) {
        // Only folders below a root come here; an unopened drive root keeps its mark without being
        // read.
        UpdateExpandMark(item, path);
        item->setExpanded(false);
    }
    m_bRebuilding = was;
}
