/*
 * Presents decorative frames as thumbnails and reports a chosen frame, its removal or a new colour
 * through the sheet's apply callback. An index fills the groups, a group leads to a subgroup or
 * straight to a folder, and the folder's package fills m_frames, which the grid displays. The
 * choice is kept as a path and a colour, which the sheet fetches back with GetChosenFrame while
 * apply runs. SetFolders has to come before Activate for those folders to be searched.
 */
#include "CPhotoFramePage.h"

#include "CAlbumButtonGrid.h"
#include "CatalogueIndex.h"
#include "CataloguePackage.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"
#include "sheets/CColorButton.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

CPhotoFramePage::CPhotoFramePage(QWidget* parent)
    : QWidget(parent), m_pNoFrame(new QPushButton(QStringLiteral("枠なし"), this)),
      m_pGroups(new QComboBox(this)), m_pSubgroups(new QComboBox(this)),
      m_pGrid(new CAlbumButtonGrid(this)), m_pColor(new CColorButton(this))
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("photoFramePage"));
    m_pNoFrame->setGeometry(4, 4, 72, 22);
    m_pGroups->setGeometry(80, 4, 190, 22);
    m_pGroups->hide(); // filled, never shown
    m_pSubgroups->setGeometry(80, 4, 190, 22);
    m_pSubgroups->hide();
    static const char* const kSizeNames[3] = {"小さく", "標準", "大きく"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_pSizes[i] = new QRadioButton(QString::fromUtf8(kSizeNames[i]), this);
        m_pSizes[i]->setGeometry(4 + i * 64, 32, 62, 22);
        group->addButton(m_pSizes[i], i);
    }
    m_pSizes[1]->setChecked(true);
    m_pGrid->move(4, 60);
    const int bottom = 60 + m_pGrid->height() + 6;
    auto* label = new QLabel(QStringLiteral("飾り枠の色"), this);
    label->setGeometry(4, bottom, 80, 22);
    m_pColor->setText(QStringLiteral("色指定"));
    m_pColor->setGeometry(90, bottom, 60, 22);
    setMinimumSize(280, bottom + 28);

    connect(group, &QButtonGroup::idClicked, this, [this](int id) { SetThumbSize(id); });
    connect(m_pGrid, &CAlbumButtonGrid::ItemClicked, this, [this](int i) { Choose(i); });
    connect(m_pNoFrame, &QPushButton::clicked, this, [this] { RemoveFrame(); });
    // activated fires for the user's picks and not for setCurrentIndex, so code that sets an index
    // calls ShowGroup or ShowSubgroup itself.
    connect(m_pGroups, &QComboBox::activated, this, [this](int i) { ShowGroup(i); });
    connect(m_pSubgroups, &QComboBox::activated, this, [this](int i) { ShowSubgroup(i); });
    connect(m_pColor, &CColorButton::colorChosen, this, [this](COLORREF c) { ColorChosen(c); });
    m_pColor->SetColor(0);
    m_bShown = true;
}

CPhotoFramePage::~CPhotoFramePage() = default;

void CPhotoFramePage::SetSheet(std::function<void(int)> apply, std::function<CTxParts*()> framePart)
{
    m_apply = std::move(apply);
    m_framePart = std::move(framePart);
    UpdateNoFrame();
}

void CPhotoFramePage::SetFolders(const QString& program, const QString& disc)
{
    m_strProgramFolder = program;
    m_strDiscFolder = disc;
}

// The answer is 0 (black) when there is no frame part or it is not an image part.
COLORREF CPhotoFramePage::FramePartColor() const
{
    auto* image = m_framePart ? dynamic_cast<CTxImageParts*>(m_framePart()) : nullptr;
    return image ? image->GetFrameColor() : 0;
}

void CPhotoFramePage::UpdateNoFrame()
{
    m_pNoFrame->setEnabled(m_framePart && m_framePart() != nullptr);
}

// A failed search leaves m_bIndexLoaded false, so the next activation searches again. The colour
// is read afresh because the frame part may have changed while another page was in front.
void CPhotoFramePage::Activate()
{
    m_pGrid->SetSelection(-1);
    if (!m_bIndexLoaded) {
        m_bIndexLoaded = FindIndex();
        if (!m_bIndexLoaded)
            m_pGrid->SetItems({}, -1);
    }
    UpdateNoFrame();
    SetFrameColor(FramePartColor());
}

// Tries the program folder, the disc folder, then "frame" on each CD-ROM root, and stops at the
// first index read. Yes in the message box repeats the whole search, so a disc inserted meanwhile
// is found; any other answer gives false.
bool CPhotoFramePage::FindIndex()
{
    for (;;) {
        {
            // The enclosing block ends the wait cursor before the message box opens.
            CWaitCursor wait;
            if (!m_strProgramFolder.isEmpty() && ReadIndexIn(m_strProgramFolder))
                return true;
            if (!m_strDiscFolder.isEmpty() && ReadIndexIn(m_strDiscFolder))
                return true;
            for (const QString& root : CTxBackGround::CdRomRoots())
                if (ReadIndexIn(QDir(root).filePath(QStringLiteral("frame"))))
                    return true;
        }
        if (AfxMessageBox(ResString(42247) + ResString(42154), MB_YESNO) != IDYES)
            return false;
    }
}

bool CPhotoFramePage::ReadIndexIn(const QString& folder)
{
    // Read into a local list, so that a failed attempt leaves m_groups and the combo boxes as they
    // were.
    CAlbumList groups;
    if (!catalogue::ReadIndex(folder, QStringLiteral("FRAME.idx"), groups))
        return false;
    m_groups = std::move(groups);
    m_pGroups->clear();
    for (const auto& g : m_groups)
        m_pGroups->addItem(cp932::ToQString(g->m_strName));
    m_pGroups->setCurrentIndex(0);
    ShowGroup(0);
    return true;
}

void CPhotoFramePage::ShowGroup(int index)
{
    if (index < 0 || index >= int(m_groups.size()))
        return;
    const CAlbumInfo& group = *m_groups[std::size_t(index)];
    m_pSubgroups->clear();
    if (group.GetChildCount() > 0) {
        for (int i = 0; i < group.GetChildCount(); ++i)
            m_pSubgroups->addItem(cp932::ToQString(group.GetChild(i)->m_strName));
        m_pSubgroups->setCurrentIndex(0);
        m_pSubgroups->show();
        ShowSubgroup(0);
    } else {
        m_pSubgroups->hide();
        ShowFolder(group.PictureFolder());
    }
}

// The group comes from the groups combo, not from the last ShowGroup call, so the combo must
// already stand on the group whose subgroups are listed.
void CPhotoFramePage::ShowSubgroup(int index)
{
    const int g = m_pGroups->currentIndex();
    if (g < 0 || g >= int(m_groups.size()))
        return;
    const CAlbumInfo& group = *m_groups[std::size_t(g)];
    if (index >= 0 && index < group.GetChildCount())
        ShowFolder(group.GetChild(index)->PictureFolder());
}

void CPhotoFramePage::ReadFrames(const QString& folder,
                                 std::vector<std::unique_ptr<CAlbumObj>>& frames)
{
    frames.clear();
    if (folder.isEmpty())
        return;
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The reader in background mode keeps no metafile entries.
    catalogue::OpenPackage(base, ResString(42257), true, frames);
    for (auto& frame : frames)
        frame->m_bMetafile = 0;
}

// The grid gets bare pointers to objects that m_frames owns, so a refill of m_frames must be
// followed by SetItems.
void CPhotoFramePage::ShowFolder(const QString& folder)
{
    CWaitCursor wait;
    ReadFrames(folder, m_frames);
    std::vector<const CAlbumObj*> items;
    for (const auto& f : m_frames)
        items.push_back(f.get());
    m_pGrid->SetItems(std::move(items), -1);
}

bool CPhotoFramePage::GetChosenFrame(QString& path, COLORREF& color) const
{
    if (!m_bShown)
        return false;
    path = m_strChosen;
    color = m_color;
    return true;
}

void CPhotoFramePage::SetFrameColor(COLORREF color)
{
    m_color = color;
    m_pColor->SetColor(color);
}

void CPhotoFramePage::Refresh()
{
    m_pGrid->SetSelection(-1);
    // With a path still set, a later colour change would insert that frame anew instead of
    // recolouring the selected part.
    m_strChosen.clear();
    SetFrameColor(FramePartColor());
    UpdateNoFrame();
}

// The path is set before apply because the sheet reads it back during that call; the button is
// updated afterwards because the call may have changed the frame part. An index out of range, such
// as -1, leaves an empty path, which the sheet treats as a removal.
void CPhotoFramePage::Choose(int index)
{
    m_pGrid->SetSelection(index);
    m_strChosen = index >= 0 && index < int(m_frames.size())
        ? m_frames[std::size_t(index)]->m_strName
        : QString();
    if (m_apply)
        m_apply(1);
    UpdateNoFrame();
}

void CPhotoFramePage::RemoveFrame()
{
    m_pGrid->SetSelection(-1);
    m_strChosen.clear();
    if (m_apply)
        m_apply(1);
    UpdateNoFrame();
}

void CPhotoFramePage::ColorChosen(COLORREF color)
{
    // Stored before apply, since the sheet takes the new colour from GetChosenFrame.
    SetFrameColor(color);
    auto* image = m_framePart ? dynamic_cast<CTxImageParts*>(m_framePart()) : nullptr;
    // Frames of more colours keep their colours.
    if (image && image->IsMonochromeFrame() && m_apply)
        m_apply(3);
    UpdateNoFrame();
}

void CPhotoFramePage::SetThumbSize(int size)
{
    m_pSizes[std::clamp(size, 0, 2)]->setChecked(true);
    const int selection = m_pGrid->Selection();
    m_pGrid->SetSize(size);
    m_pGrid->SetSelection(selection);
    m_pGrid->setFocus();
}
