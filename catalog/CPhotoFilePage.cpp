/*
 * Lets the user pick a folder and one of its photos, and tells the owner through m_apply when the
 * choice changes. ShowFolder is the centre: it records the folder in the history, has ListFolder
 * build the thumbnails and passes them to the grid. Initialise must run first, as it loads the
 * history from the profile and makes the first listing. m_entries owns the thumbnails, while the
 * grid and the cache writer receive plain pointers to them.
 */
#include "CPhotoFilePage.h"

#include "CAlbumButtonGrid.h"
#include "CDriveList.h"

#include "platform/DialogHelp.h"
#include "platform/FolderListing.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/WaitCursor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

namespace {
constexpr int kHistory = 5;
const QString kSection = QStringLiteral("Inport");
QString HistoryKey(int n)
{
    // Two digits with a leading zero, so entry 1 is "BackgrdFile01".
    return QStringLiteral("BackgrdFile%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

CPhotoFilePage::CPhotoFilePage(QWidget* parent)
    : QWidget(parent), m_pFolders(new QComboBox(this)),
      m_pBrowse(new QPushButton(QStringLiteral("参照"), this)),
      m_pDelete(new QPushButton(QStringLiteral("写真削除"), this)),
      m_pGrid(new CAlbumButtonGrid(this)), m_strFolder(QDir::currentPath())
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("photoFilePage"));
    m_pFolders->setGeometry(4, 4, 200, 22);
    m_pBrowse->setGeometry(208, 4, 64, 22);
    m_pDelete->setGeometry(4, 32, 80, 22);
    static const char* const kSizeNames[3] = {"小さく", "標準", "大きく"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_pSizes[i] = new QRadioButton(QString::fromUtf8(kSizeNames[i]), this);
        m_pSizes[i]->setGeometry(86 + i * 64, 32, 62, 22);
        group->addButton(m_pSizes[i], i);
    }
    m_pSizes[1]->setChecked(true);
    m_pGrid->move(4, 60);
    setMinimumSize(280, 60 + m_pGrid->height() + 4);

    connect(group, &QButtonGroup::idClicked, this, [this](int id) { SetThumbSize(id); });
    connect(m_pGrid, &CAlbumButtonGrid::ItemClicked, this, [this](int i) { Choose(i); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { DeletePhoto(); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { Browse(); });
    // This signal comes only from the user's choice, so the setCurrentIndex call in AddHistory
    // does not lead back into ShowFolder.
    connect(m_pFolders, &QComboBox::activated, this,
            [this](int i) { ShowFolder(m_pFolders->itemText(i), false); });
}

CPhotoFilePage::~CPhotoFilePage()
{
    // A page that was never initialised has not loaded the history, so it has nothing to save.
    if (m_bShown)
        SaveHistory();
}

QString CPhotoFilePage::CachePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Quorvi3.alb"));
}

bool CPhotoFilePage::IsPhotoName(const QString& name)
{
    static const char* const kKinds[] = {".BMP", ".JPG", ".PCD", ".PNG", ".TIF", ".GIF"};
    // Compares four characters, as LoadImageFile does, so ".jpeg" and ".tiff" names are not
    // listed. Metafiles are left out although LoadImageFile could read them.
    const QString tail = name.right(4);
    for (const char* kind : kKinds)
        if (tail.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void CPhotoFilePage::ListFolder(const QString& folder, catalogue::NewAlbumList& entries,
                                bool saveCache)
{
    CWaitCursor wait;
    entries.clear();
    catalogue::NewAlbumList candidates;
    // Cached thumbnails are candidates only: a file takes one over when name, size and time agree,
    // and the remaining ones are discarded on return.
    catalogue::ReadThumbCache(CachePath(folder), candidates);
    const QFileInfoList files = ListFolderEntries(folder, QDir::Files);
    std::vector<const CNewAlbumObj*> listed;
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!IsPhotoName(name))
            continue;
        const qint64 size = file.size();
        const qint64 time = file.lastModified().toSecsSinceEpoch();
        std::unique_ptr<CNewAlbumObj> item;
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            const CNewAlbumObj& c = **it;
            // The cache keeps times as unsigned 32-bit seconds since 1970, so times after
            // January 2038 are still kept exactly (until February 2106). Later times wrap; the
            // low 32 bits are compared, which still matches the same file, and a wrong match
            // would need the same name and size with a time exactly 2^32 seconds away.
            const QString cachedName =
                QFileInfo(QString(c.m_strName).replace('\\', '/')).fileName();
            if (cachedName.compare(name, Qt::CaseInsensitive) == 0 &&
                c.m_dwFileSize == DWORD(size) &&
                std::uint32_t(c.m_modified) == std::uint32_t(time)) {
                // The entry is moved out and erased so that it serves one file only. The loop must
                // end here, because the erase invalidates the iterator and the reference c.
                item = std::move(*it);
                candidates.erase(it);
                break;
            }
        }
        if (!item) {
            item = std::make_unique<CNewAlbumObj>();
            // A file that cannot be loaded or shrunk is left out of the list, and the others are
            // still shown.
            if (item->LoadImageFile(file.filePath()) != 0 || item->MakeThumbnail(128, 128) != 0)
                continue;
            item->m_dwFileSize = DWORD(size);
            item->m_modified = time;
        }
        // Set for cached entries too, since their stored path may be that of an earlier location.
        item->m_strName = file.filePath();
        item->m_strText.clear();
        item->m_bMetafile = 0;
        // The pointer stays valid after the move below, which transfers ownership without
        // relocating the object.
        listed.push_back(item.get());
        entries.push_back(std::move(item));
    }
    // Writes only to fixed drives, leaving removable, optical and network ones untouched. The new
    // cache holds just the listed photos, so entries of deleted files disappear, but a folder
    // without photos keeps its old cache.
    if (!entries.empty() && saveCache && CDriveList::DriveOf(folder).type == kDriveFixed)
        catalogue::WriteThumbCache(CachePath(folder), listed);
}

void CPhotoFilePage::Initialise()
{
    if (m_bShown) {
        // Coming back to the page: no thumbnail marked; the chosen photo stays.
        m_pGrid->SetSelection(-1);
        return;
    }
    for (int n = 1; n <= kHistory; ++n) {
        const QString value = CProfile::GetProfileText(kSection, HistoryKey(n));
        if (value.isEmpty())
            continue;
        m_pFolders->addItem(value);
        // Entry 1 is the most recent folder. If it is empty, the current directory set in the
        // constructor stays the starting folder.
        if (n == 1)
            m_strFolder = value;
    }
    const int found = m_pFolders->findText(m_strFolder, Qt::MatchFixedString);
    if (found >= 0)
        m_pFolders->setCurrentIndex(found);
    else
        AddHistory(m_strFolder);
    m_bShown = true;
    // The argument is m_strFolder itself, so ShowFolder sees no change and needs the true to make
    // the first listing.
    ShowFolder(m_strFolder, true);
}

QStringList CPhotoFilePage::History() const
{
    QStringList out;
    for (int i = 0; i < m_pFolders->count(); ++i)
        out << m_pFolders->itemText(i);
    return out;
}

void CPhotoFilePage::AddHistory(const QString& folder)
{
    // Runs backwards because removing an item shifts those after it. Taking out equal names first
    // makes a known folder move to the top instead of appearing twice.
    for (int i = m_pFolders->count() - 1; i >= 0; --i)
        if (m_pFolders->itemText(i).compare(folder, Qt::CaseInsensitive) == 0)
            m_pFolders->removeItem(i);
    m_pFolders->insertItem(0, folder);
    while (m_pFolders->count() > kHistory)
        m_pFolders->removeItem(m_pFolders->count() - 1);
    m_pFolders->setCurrentIndex(0);
}

void CPhotoFilePage::SaveHistory()
{
    for (int i = 0; i < m_pFolders->count(); ++i) {
        const QString text = m_pFolders->itemText(i);
        if (!text.isEmpty())
            CProfile::WriteProfileText(kSection, HistoryKey(i + 1), text);
    }
}

void CPhotoFilePage::ShowFolder(const QString& folder, bool always)
{
    // Must be worked out before m_strFolder is overwritten. Choosing the current folder again in
    // the box then only updates the history.
    const bool changed = folder != m_strFolder;
    m_strFolder = folder;
    AddHistory(folder);
    if (!changed && !always)
        return;
    ListFolder(folder, m_entries, true);
    // The grid is given pointers into m_entries, so each refill of that list has to be followed by
    // SetItems.
    std::vector<const CAlbumObj*> items;
    for (const auto& e : m_entries)
        items.push_back(e.get());
    m_pGrid->SetItems(std::move(items), -1);
}

void CPhotoFilePage::Browse()
{
    const QString start =
        m_pFolders->currentIndex() >= 0 ? m_pFolders->currentText() : CProgramFolder::ProgramDir();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("フォルダの選択"),
                                                             start, QFileDialog::ShowDirsOnly);
    // Cancelling returns an empty path and changes nothing. Picking the same folder again lists it
    // afresh, which brings in files added since.
    if (!folder.isEmpty())
        ShowFolder(QDir::toNativeSeparators(folder), true);
}

void CPhotoFilePage::Choose(int index)
{
    m_pGrid->SetSelection(index);
    // An index outside the list, such as -1, clears the choice, and the owner is still told.
    m_strChosen = index >= 0 && index < int(m_entries.size())
        ? m_entries[std::size_t(index)]->m_strName
        : QString();
    if (m_apply)
        m_apply();
}

// Removes the photo from the choice, not from the disk: the path is emptied and the owner applies
// that.
void CPhotoFilePage::DeletePhoto()
{
    m_pGrid->SetSelection(-1);
    m_strChosen.clear();
    if (m_apply)
        m_apply();
}

void CPhotoFilePage::SetThumbSize(int size)
{
    // The clamp keeps the array index within the three buttons. Checking a button in code does not
    // emit idClicked, so this does not call itself again.
    m_pSizes[std::clamp(size, 0, 2)]->setChecked(true);
    // Read before the size changes and set again afterwards, so the marked photo stays marked.
    const int selection = m_pGrid->Selection();
    m_pGrid->SetSize(size);
    m_pGrid->SetSelection(selection);
    m_pGrid->setFocus();
}
