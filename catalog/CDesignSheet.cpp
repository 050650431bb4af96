#include "CDesignSheet.h"

#include "CPhotoFramePage.h"
#include "CPhotoSheet.h"

#include "model/CTxImageParts.h"
#include "res/StringTable.h"
#include "sheets/CDesignSelectDialog.h"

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
    CPhotoSheet::SetFrameFolders(*m_pFramePage);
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
    static_assert(int(kColorChanged) == int(CPhotoSheet::kColorChanged));
    CPhotoSheet::ApplyChosenFrame(m_target, *m_pFramePage, FramePart(), code);
}
