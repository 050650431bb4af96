#include "CDesignSheet.h"

#include "CPhotoFramePage.h"
#include "CPhotoSheet.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"
#include "sheets/CDesignSelectDialog.h"

#include <QDir>
#include <memory>

CDesignSheet::CDesignSheet(const PhotoTarget& target, QWidget* parent)
    : QTabWidget(parent), m_target(target), m_pDesignPage(new CDesignSelectDialog),
      m_pFramePage(new CPhotoFramePage)
{
    setObjectName(QStringLiteral("designSheet"));
    addTab(m_pDesignPage, QStringLiteral("デザイン選択"));
    addTab(m_pFramePage, ResString(42247));
    // The design page keeps its own size; the sheet is as large as it plus the tabs.
    setFixedSize(m_pDesignPage->width() + 8, m_pDesignPage->height() + 32);
    m_pFramePage->SetSheet([this](int code) { ApplyToSelection(code); },
                           [this]() -> CTxParts* { return FramePart(); });
    connect(this, &QTabWidget::currentChanged, this, [this](int i) {
        if (widget(i) == m_pFramePage)
            m_pFramePage->Activate();
    });
}

CDesignSheet::~CDesignSheet() = default;

void CDesignSheet::OnInitDialog()
{
    // Frame folders: the program's FRAME folder and the disc's.
    const QString program = CProgramFolder::ProgramDir();
    const QString name = ResString(42245);
    QString programFrames = CProgramFolder::ResolveIn(program, name);
    if (programFrames.isEmpty())
        programFrames = QDir(program).filePath(name);
    QString root;
    const QStringList discs = CTxBackGround::CdRomRoots();
    if (!discs.isEmpty())
        root = discs.first();
    root = cp932::ToQString(CProfile::GetProfileString(
        QStringLiteral("File"), QStringLiteral("Image"), cp932::FromQString(root)));
    m_pFramePage->SetFolders(programFrames, root.isEmpty() ? QString() : QDir(root).filePath(name));

    const CTxImageParts* frame = FramePart();
    m_pFramePage->SetFrameColor(frame ? frame->GetFrameColor() : 0);
}

CTxImageParts* CDesignSheet::FramePart() const
{
    // Read from the face every time: a design loaded into the label, an undo or a deletion
    // on the card may have replaced the frame since.
    return dynamic_cast<CTxImageParts*>(m_target.getFrameParts ? m_target.getFrameParts()
                                                               : nullptr);
}

void CDesignSheet::OnSelectionChanged(CTxParts* part)
{
    auto* image = dynamic_cast<CTxImageParts*>(part);
    if (image && image->IsDecorativeFrame())
        setCurrentWidget(m_pFramePage);
    m_pFramePage->Refresh();
}

void CDesignSheet::Refresh()
{
    m_pDesignPage->Refresh();
}

void CDesignSheet::ApplyToSelection(int code)
{
    QString path;
    COLORREF color = 0;
    m_pFramePage->GetChosenFrame(path, color);
    CTxImageParts* present = FramePart();
    if (!path.isEmpty()) {
        if (present && m_target.deleteParts)
            m_target.deleteParts(present);
        auto part = std::make_unique<CTxImageParts>();
        part->SetPath(cp932::FromQString(path));
        part->SetDecorativeFrame(1);
        const PictureStyle style = CPhotoSheet::FramePictureStyle();
        part->SetAttribute(60, &style, 0);
        if (m_target.insertFrameImage && m_target.insertFrameImage(part.get()))
            part.release()->SetFrameColor(color); // the colour takes once the picture is loaded
        if (m_target.invalidate)
            m_target.invalidate();
    } else if (present) {
        if (code == kColorChanged) {
            if (m_target.setFrameImageColor)
                m_target.setFrameImageColor(present, color);
        } else {
            if (m_target.deleteParts)
                m_target.deleteParts(present);
            if (m_target.invalidate)
                m_target.invalidate();
        }
    }
}
